// The learned terms that follow long lines: what the lines of rooks and bishops reach, how far
// lances, bishops and rooks can move, and pieces pinned against their own king.
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/mobility.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/rook_bishop_lines.h"
#include "eval/ml/weight_file_format.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

using test::blockNamed;
using test::clear;
using test::negated;
using test::position;

// Zeroes the four tables of one family. kingOffset is cleared as one flat run starting at [0][0],
// so ROLES * OFFSET_ENTRIES must cover the whole two-level array.
template <Ptype T>
void clearLineTables() {
  using Term = LongLineTerm<T>;
  clear(&Term::kingOffset[0][0], Term::ROLES * Term::OFFSET_ENTRIES);
  clear(Term::base, 32);
  clear(Term::line, Term::ROLES * Term::LINES * Term::LINE_ENTRIES);
  clear(Term::self, Term::ROLES * Term::SELF_ENTRIES);
}

// Every table of this file is zero while a test runs.
class LongLineTest : public test::ZeroedTablesTest {
 protected:
  // Counts are whole table sizes, not just the entries a set-up fills. RookMobility::x is cleared
  // to 324 though setUpX fills 180, and MobilitySetUps relies on that when it expects x[180] to
  // stay zero.
  void clearTables() override {
    clearLineTables<ROOK>();
    clearLineTables<BISHOP>();
    clear(LanceMobility::table, 9);
    clear(BishopMobility::table, 36);
    clear(BishopMobility::diagonal, 18);
    clear(RookMobility::vertical, 18);
    clear(RookMobility::horizontal, 18);
    clear(RookMobility::sum, 34);
    clear(RookMobility::x, 324);
    clear(RookMobility::y, 324);
    clear(PinnedPiece::table, 80);
    clear(PinnedPiece::distance, 560);
    clear(PinnedPiece::threat, 48);
  }
};

// The raw weights of one family's three kinds of block, and the value they give a piece, summed
// by walking its lines square by square: the reference for the folded tables.
template <Ptype T>
struct LineWeights {
  // Each stage's offset block holds 2 roles of 612 cells, matching offset(). base holds 3 stages
  // of 32 cells, as baseEntry reads them. pieces holds 3 stages of 39168 cells, each split into 2
  // roles of 19584.
  Weights offsets[3] = {Weights(1224), Weights(1224), Weights(1224)};  // per stage
  Weights base{96};
  Weights pieces{3 * 39168};

  // Every raw weight is drawn in -128..127, so the folded sums of a whole line stay well inside
  // the int16 range of the raw blocks.
  void randomize(std::mt19937& random) {
    auto fill = [&](Weights& w) {
      for (std::size_t i = 0; i < w.dimension(); ++i) w.setValue(i, static_cast<std::int16_t>(random() % 256) - 128);
    };
    for (Weights& w : offsets) fill(w);
    fill(base);
    fill(pieces);
  }
  // Hands the raw blocks to the family's set-up functions, which fold them into the kingOffset,
  // base and line tables that eval reads.
  void install() const {
    for (int stage = 0; stage < 3; ++stage) LongLineTerm<T>::setUpKingOffset(offsets[stage], stage);
    LongLineTerm<T>::setUpBase(base);
    LongLineTerm<T>::setUp(pieces);
  }
  // Index layout: 612 per role, 306 per promotion, 153 per kind, 17 per file distance, and the
  // rank difference plus 8. For example, role 1, p 0, kind 1, adx 2 and dy -3 give 612 + 153 + 34
  // + 5 = 804.
  MultiInt offset(int role, int p, int kind, int adx, int dy) const {
    MultiInt v;
    for (int s = 0; s < 3; ++s)
      v[s] = offsets[s][static_cast<std::size_t>(612 * role + 306 * p + 153 * kind + 17 * adx + dy + 8)];
    return v;
  }
  // Unlike offset(), the rank enters as 8 - dy. Role 0, p 0, kind 1, index 1, adx 0 and dy 8 give
  // 4896 + 153 = 5049, which is the EDGE_SLOT of the test below.
  MultiInt piece(int role, int p, int kind, int ptypeOIndex, int adx, int dy) const {
    MultiInt v;
    const int i = 19584 * role + 9792 * p + 4896 * kind + 153 * ptypeOIndex + 17 * adx + (8 - dy);
    for (int s = 0; s < 3; ++s) v[s] = pieces[static_cast<std::size_t>(39168 * s + i)];
    return v;
  }
  // The three stages of base entry i lie 32 apart in the raw block.
  MultiInt baseEntry(int i) const { return MultiInt(base[i], base[32 + i], base[64 + i]); }
};

// Positions 1 and 2 hold the rook's L and R lines. walkedValue's edgeKind uses them for the bishop
// too, where they are UR and DL.
constexpr Direction ROOK_DIRECTIONS[4] = {U, L, R, D};
constexpr Direction BISHOP_DIRECTIONS[4] = {UL, UR, DL, DR};

// The value of BLACK's piece on `square`, by walking its four lines.
template <Ptype T>
MultiInt walkedValue(const LineWeights<T>& w, const NumEffectState& state, Position square, int p) {
  const Position kings[2] = {state.kingSquareOf(WHITE), state.kingSquareOf(BLACK)};
  MultiInt sum;
  for (int role = 0; role < 2; ++role) {
    const Position k = kings[role];
    for (int l = 0; l < 4; ++l) {
      const Direction d = T == ROOK ? ROOK_DIRECTIONS[l] : BISHOP_DIRECTIONS[l];
      const Offset step = blackOffset(d);
      Position s = square + step;
      // The walk stops at the first cell that is not empty, which may be a piece or the board's
      // frame, so a piece right next to the square adds no offset at all.
      for (; state.boardWord(s).isEmptyCell(); s += step) {
        const int dx = s.x() - k.x(), dy = s.y() - k.y();
        // Kind of a square passed over: the rank for a rook's L and R lines; for a bishop, the
        // side of the king's file, counted differently on the two diagonals.
        const bool firstDiagonal = d == UL || d == DR;
        const int kind = T == ROOK ? (d == L || d == R ? 1 : 0) : firstDiagonal ? (dx < 0 ? 1 : 0) : (dx >= 0 ? 1 : 0);
        sum += w.offset(role, p, kind, std::abs(dx), dy);
      }
      // The cell that ends the line is judged from the same king, with the same signed distances
      // as a passed square.
      const int dx = s.x() - k.x(), dy = s.y() - k.y();
      const int q = state.boardWord(s).ptypeO();
      // A rook's end kind depends only on the line. A bishop's end kind depends on the side of the
      // king's file, with the comparison set differently on its two diagonals.
      const int edgeKind = l == 1 || l == 2 ? 1 : 0;
      int kind = edgeKind;
      if (T == ROOK)
        kind = edgeKind;
      else if (l == 0 || l == 3)
        kind = dx > 0 ? 1 : 0;
      else
        kind = dx <= 0 ? 1 : 0;
      // An ending cell whose q is -15, or one 9 files or ranks from the king, reads the single
      // edge slot (end kind by line, index 1, distances 0 and 8), whatever its real distance.
      const bool edge = q == -15 || std::abs(dx) == 9 || std::abs(dy) == 9;
      sum += edge ? w.piece(role, p, edgeKind, 1, 0, 8) : w.piece(role, p, kind, q + 16, std::abs(dx), dy);
      // Added only in role 0, so each line counts its base entry once rather than once per king.
      if (role == 0) sum += w.baseEntry(q == -15 ? 1 : q + 16);
    }
  }
  return sum;
}

// Sums the value over the family's piece numbers as BLACK minus WHITE, which is the sign the
// folded eval gives.
template <Ptype T>
MultiInt walkedFamily(const LineWeights<T>& w, const NumEffectState& state) {
  const PieceNumberRange numbers = T == ROOK ? ROOK_NUMBER_RANGE : BISHOP_NUMBER_RANGE;
  // Turned once rather than per piece. A WHITE piece is walked on the turned board at its square
  // rotated by 180 degrees, where it stands as BLACK's.
  const NumEffectState turned(test::flipped(state));
  MultiInt sum;
  for (int n = numbers.first; n < numbers.limit; ++n) {
    const Piece piece = state.pieceWord(n);
    // Pieces in hand have no lines and add nothing, which the "rooks in hand" case below also
    // expects of the folded table.
    if (!piece.isOnBoard()) continue;
    const int p = piece.isPromoted() ? 1 : 0;
    if (piece.owner() == BLACK)
      sum += walkedValue(w, state, piece.square(), p);
    else
      sum -= walkedValue(w, turned, piece.square().rotate180(), p);
  }
  return sum;
}

// Random raw weights (seed 42) against random play of up to 80 plies from four starts. Before each
// move the folded eval of both families must equal the walked reference; a position with no legal
// move ends its game.
TEST_F(LongLineTest, TheFoldedTablesEqualWalkingTheLines) {
  std::mt19937 random(42);
  LineWeights<ROOK> rook;
  LineWeights<BISHOP> bishop;
  rook.randomize(random);
  bishop.randomize(random);
  rook.install();
  bishop.install();
  const char* const starts[] = {
      "startpos",
      "4k4/9/1+r5+b1/9/9/9/1+B5+R1/9/4K4 b - 1",
      "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
      "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL b RBrb 1",
  };
  int checked = 0;
  for (const char* start : starts) {
    NumEffectState state = position(start);
    for (int ply = 0; ply < 80; ++ply) {
      SCOPED_TRACE(std::string(start) + " ply " + std::to_string(ply));
      ASSERT_EQ(LongLineTerm<ROOK>::eval(state), walkedFamily(rook, state));
      ASSERT_EQ(LongLineTerm<BISHOP>::eval(state), walkedFamily(bishop, state));
      ++checked;
      move_generation::MoveVector moves;
      move_generation::generateAllLegalMoves(state, moves);
      if (moves.empty()) break;
      state.makeMove(moves[random() % moves.size()]);
    }
  }
  // The walk must reach more than 200 positions, so that a start that failed to parse or games
  // that ended early could not let the test pass on a few positions.
  EXPECT_GT(checked, 200);
}

TEST_F(LongLineTest, LineEndsOnTheFrameOnPiecesAndNextToThePiece) {
  // Role 0, not promoted, kind 1 times 4896, plus index 1 times 153, with both distance parts 0,
  // as piece() lays them out.
  constexpr int EDGE_SLOT = 4896 + 153;  // kind 1, PtypeO index 1, first cell
  struct Case {
    const char* sfen;  // BLACK's rook; the flipped fixture checks WHITE's, negated
    const char* block;
    int weight;
    int expected;
    const char* why;
  } const cases[] = {
      {"4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "pieces", EDGE_SLOT, 2, "both rank lines run to the frame"},
      {"4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "base", 1, 2, "with the frame's base entry"},
      {"4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "pieces", 19584 + EDGE_SLOT, 2, "and for the own king"},
      {"4k4/9/9/9/4RR3/9/9/9/4K4 b - 1", "base", 31, 2, "two rooks end on each other"},
      {"4k4/9/9/9/4+R4/9/9/9/4K4 b - 1", "pieces", 9792 + EDGE_SLOT, 2, "a dragon reads the promoted half"},
      {"4k4/9/9/9/4+R4/9/9/9/4K4 b - 1", "pieces", EDGE_SLOT, 0, "not the other"},
      {"4k4/9/9/9/9/9/9/9/4K4 b R 1", "base", 1, 0, "rooks in hand"},
  };
  // Each case sets a single raw weight to 1 in stage 0 of a fresh, otherwise zero LineWeights. The
  // expected value is the number of lines that read that weight, and on the flipped board it is
  // negated. For the lone rook on 5e, the L and R lines reach the frame, and the up and down lines
  // end on the kings, so the edge slot is read 2 times.
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      LineWeights<ROOK> w;
      (std::string(c.block) == "base" ? w.base : w.pieces).setValue(static_cast<std::size_t>(c.weight), 1);
      w.install();
      const MultiInt value = LongLineTerm<ROOK>::eval(position(c.sfen, flip));
      EXPECT_EQ(value[0], flip ? -c.expected : c.expected);
    }
  // A rook whose four lines end next to it: the square weights cancel, its own square included.
  std::mt19937 random(5);
  LineWeights<ROOK> w;
  for (Weights& stage : w.offsets)
    for (std::size_t i = 0; i < stage.dimension(); ++i)
      stage.setValue(i, static_cast<std::int16_t>(random() % 200) - 100);
  w.install();
  for (bool flip : {false, true})
    EXPECT_EQ(LongLineTerm<ROOK>::eval(position("4k4/9/9/4g4/3sRs3/4g4/9/9/4K4 b - 1", flip)), MultiInt()) << flip;
}

// One table entry set to 1 in lane 0; the family's value read on the fixture.
struct MobilityCase {
  // entry points into a live mobility table and is set to (1, 0, 0) only for its own case.
  const char* sfen;  // BLACK's piece; the flipped fixture checks WHITE's, negated
  MultiInt* entry;
  int expected;
  const char* why;
};

// The three mobility terms are summed, so a case need not say which term its entry feeds.
TEST_F(LongLineTest, MobilityByReachFileAndRank) {
  const MobilityCase cases[] = {
      {"4k4/9/9/9/9/9/9/9/L3K4 b - 1", &LanceMobility::table[8], 1, "a lance on rank 9 with an open file"},
      {"4k4/9/9/9/9/9/9/P8/L3K4 b - 1", &LanceMobility::table[0], 1, "its own piece ahead"},
      {"4k4/9/9/9/9/9/9/p8/L3K4 b - 1", &LanceMobility::table[1], 1, "an opponent's piece ahead"},
      {"4k4/9/9/9/+L8/9/9/9/4K4 b - 1", &LanceMobility::table[0], 0, "a promoted lance"},
      {"4k4/9/9/9/9/9/9/9/L3K4 b - 1", &LanceMobility::table[0], 0, "nor its reach 0"},
      // A rook on 7e: files 7 and 3 share fx 3, entries 2 and 12; rank 5: entries 4 and 22.
      {"4k4/9/9/9/2R6/9/9/9/4K4 b - 1", &RookMobility::x[2], 1, "file 7"},
      {"4k4/9/9/9/6R2/9/9/9/4K4 b - 1", &RookMobility::x[12], 1, "file 3"},
      {"4k4/9/9/9/6+R2/9/9/9/4K4 b - 1", &RookMobility::x[5 + 2], 1, "promoted"},
      {"4k4/9/9/9/9/9/9/6R2/4K4 b - 1", &RookMobility::y[7], 1, "rank 8"},
      {"4k4/9/9/9/9/9/9/6R2/4K4 b - 1", &RookMobility::y[18 + 7], 1, "rank 8, second entry"},
      // The rook on 3h: up to 3a (7), down to 3i (1), left to 4h..9h (6), right 2h, 1h (2).
      {"4k4/9/9/9/9/9/9/6R2/4K4 b - 1", &RookMobility::vertical[8], 1, "vertical reach 8"},
      {"4k4/9/9/9/9/9/9/6R2/4K4 b - 1", &RookMobility::horizontal[8], 1, "horizontal reach 8"},
      {"4k4/9/9/9/9/9/9/6R2/4K4 b - 1", &RookMobility::sum[16], 1, "sum 16"},
      {"4k4/9/9/9/9/9/9/4g1R2/4K4 b - 1", &RookMobility::horizontal[4], 1, "4h and the gold on 5h, 2h and 1h"},
      {"4k4/9/9/9/4B4/9/9/9/4K4 b - 1", &BishopMobility::table[16], 1, "a bishop on 5e: 8 + 8"},
      {"4k4/9/9/9/4B4/9/9/9/4K4 b - 1", &BishopMobility::diagonal[8], 2, "both diagonals reach 8"},
      {"4k4/9/9/9/4+B4/9/9/9/4K4 b - 1", &BishopMobility::table[18 + 16], 1, "a horse, one-step moves left out"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2R2B 1", &RookMobility::sum[0], 0, "rooks in hand"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2R2B 1", &BishopMobility::table[0], 0, "bishops in hand"},
  };
  // The entry is reset to zero after each evaluation, so a case sees only its own entry among the
  // tables this fixture zeroes.
  for (const MobilityCase& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      *c.entry = MultiInt(1, 0, 0);
      const NumEffectState state = position(c.sfen, flip, false);
      const OpenMidEndingEval eval(state);
      const MultiInt value = eval.lance_mobility + eval.rook_mobility + eval.bishop_mobility;
      EXPECT_EQ(value[0], flip ? -c.expected : c.expected);
      *c.entry = MultiInt();
    }
}

// Rook mobility takes its 36 weights for one stage as four runs of 9: vertical, horizontal, then
// the second halves of vertical and of horizontal. Weight 28 + i therefore lands in horizontal[9 +
// i].
TEST_F(LongLineTest, MobilitySetUps) {
  Weights rook(36);
  for (int i = 0; i < 36; ++i) rook.setValue(i, static_cast<std::int16_t>(i + 1));
  RookMobility::setUp(rook, 2);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(RookMobility::vertical[i][2], i + 1);
    EXPECT_EQ(RookMobility::horizontal[i][2], 10 + i);
    EXPECT_EQ(RookMobility::vertical[9 + i][2], 19 + i);
    EXPECT_EQ(RookMobility::horizontal[9 + i][2], 28 + i);
  }
  Weights lance(9), bishop(36);
  lance.setValue(4, 7);
  bishop.setValue(35, 8);
  LanceMobility::setUp(lance, 1);
  BishopMobility::setUp(bishop, 0);
  EXPECT_EQ(LanceMobility::table[4], MultiInt(0, 7, 0));
  EXPECT_EQ(BishopMobility::table[35], MultiInt(8, 0, 0));
  // These set-ups take all three stages at once, stage-major: the weight for stage s of entry i
  // sits at s * entries + i, and each table entry receives the three stages as one MultiInt.
  struct StageMajor {
    std::function<void(const Weights&)> setUp;
    MultiInt* table;
    int entries;
  } const tables[] = {
      {BishopMobility::setUpDiagonal, BishopMobility::diagonal, 18},
      {RookMobility::setUpSum, RookMobility::sum, 34},
      {RookMobility::setUpX, RookMobility::x, 180},
      {RookMobility::setUpY, RookMobility::y, 324},
      {PinnedPiece::setUp, PinnedPiece::table, 80},
      {PinnedPiece::setUpDistance, PinnedPiece::distance, 560},
      {PinnedPiece::setUpPawnThreat, PinnedPiece::threat, 48},
  };
  for (const StageMajor& t : tables) {
    Weights w(static_cast<std::size_t>(3 * t.entries));
    for (int i = 0; i < 3 * t.entries; ++i) w.setValue(i, static_cast<std::int16_t>(i + 1));
    t.setUp(w);
    for (int i = 0; i < t.entries; ++i)
      EXPECT_EQ(t.table[i], MultiInt(i + 1, t.entries + i + 1, 2 * t.entries + i + 1)) << t.entries << " " << i;
  }
  EXPECT_EQ(RookMobility::x[180], MultiInt()) << "the file's 180 entries, the rest kept zero";
}

// Table index is 16 per pin case plus the piece type. Distance is 112 per case, 7 per type, plus
// distance minus 1. Threat is 16 per case plus the type. The first two rows differ only in the
// gold on 4h, so an undefended pinned silver adds nothing.
TEST_F(LongLineTest, PinnedPiecesByLineDistanceAndPawnThreat) {
  // The enum values are held as ints so that they can enter the index arithmetic.
  constexpr int SILVER_T = SILVER, GOLD_T = GOLD;
  struct Case {
    const char* sfen;  // BLACK's piece pinned; the flipped fixture checks WHITE's, negated
    MultiInt* entry;
    int expected;
    const char* why;
  } const cases[] = {
      // Silver on 5g, king on 5i; a gold on 4h defends it.
      {"k3r4/9/9/9/9/9/4S4/9/4K4 b - 1", &PinnedPiece::table[16 * 0 + SILVER_T], 0, "undefended: nothing"},
      {"k3r4/9/9/9/9/9/4S4/5G3/4K4 b - 1", &PinnedPiece::table[16 * 0 + SILVER_T], 1, "by a rook: case 0"},
      {"k3r4/9/9/9/9/9/4S4/5G3/4K4 b - 1", &PinnedPiece::distance[112 * 0 + 7 * SILVER_T + 1], 1, "distance 2"},
      {"k3l4/9/9/9/9/9/4S4/5G3/4K4 b - 1", &PinnedPiece::table[16 * 4 + SILVER_T], 1, "by a lance: case 4"},
      {"k3l4/9/9/9/9/9/4S4/5G3/4K4 b - 1", &PinnedPiece::distance[112 * 4 + 7 * SILVER_T + 1], 1, "distance 2"},
      {"k3r4/9/9/9/9/9/4+S4/5G3/4K4 b - 1", &PinnedPiece::table[16 * 0 + PSILVER], 1, "promoted type"},
      // Gold on 3i pinned along rank 9 by a rook on 1i; a silver on 2h defends it.
      {"k8/9/9/9/9/9/9/7S1/4K1G1r b - 1", &PinnedPiece::table[16 * 1 + GOLD_T], 1, "rank: case 1"},
      {"k8/9/9/9/9/9/9/7S1/4K1G1r b - 1", &PinnedPiece::threat[16 * 0 + GOLD_T], 1,
       "empty front, no pawn on its file, none in hand: the threat"},
      {"k8/9/6p2/9/9/9/9/7S1/4K1G1r b - 1", &PinnedPiece::threat[16 * 0 + GOLD_T], 0, "a pawn on its file"},
      {"k8/9/9/9/9/9/6p2/7S1/4K1G1r b - 1", &PinnedPiece::threat[16 * 0 + GOLD_T], 1, "a pawn attacks the front"},
      {"k8/9/9/9/9/9/9/6PS1/4K1G1r b - 1", &PinnedPiece::threat[16 * 0 + GOLD_T], 0, "front occupied"},
      // Gold on 3g pinned on the diagonal in front of the king on 5i by a bishop on 1e, defended
      // from 2h.
      {"k8/9/9/9/8b/9/6G2/7S1/4K4 b - 1", &PinnedPiece::table[16 * 2 + GOLD_T], 1, "diagonal in front: case 2"},
      {"k8/9/9/9/8b/9/6G2/7S1/4K4 b - 1", &PinnedPiece::distance[112 * 2 + 7 * GOLD_T + 1], 1, "distance 2"},
      {"k8/9/9/9/8b/9/6G2/7S1/4K4 b - 1", &PinnedPiece::threat[16 * 1 + GOLD_T], 1, "threat, case 2"},
      // Behind: BLACK's king on 5e, the gold on 3g defended from 4h, a bishop on 1i.
      {"k8/9/9/9/4K4/9/6G2/5S3/8b b - 1", &PinnedPiece::table[16 * 3 + GOLD_T], 1, "diagonal behind: case 3"},
  };
  for (const auto& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      *c.entry = MultiInt(1, 0, 0);
      const NumEffectState state = position(c.sfen, flip, false);
      // PinnedPiece::eval reads from the state and from a fresh evaluation of it, and with its
      // entry set to lane 0 its result is compared lane 0 only.
      EXPECT_EQ(PinnedPiece::eval(state, OpenMidEndingEval(state))[0], flip ? -c.expected : c.expected);
      *c.entry = MultiInt();
    }
}

// A plain TEST, so it zeroes both tables again at its end. The 2142 weights are 153 cells for each
// type counted from GOLD - 2. The weight is set through stage 1, so it appears in the middle lane.
// MaskedPtypeValue adds a type's value for pieces in the first mask and subtracts it for the
// second.
TEST(PieceKingRelativeTest, TypesByOffsetFromTheirKing) {
  Weights w(2142);
  w.setValue(153 * (GOLD - 2) + 17 * 1 + (1 + 8), 5);  // a gold one file off, one rank in front
  PieceKingRelative::setUp(w, 1);
  const NumEffectState state = position("4k4/9/9/9/9/9/9/3G5/4K4 b - 1", false, false);
  PieceMask golds;
  golds.set(state.boardWord(Position(6, 8)).number());
  EXPECT_EQ(PieceKingRelative::eval(state, golds, PieceMask()), MultiInt(0, 5, 0));
  EXPECT_EQ(PieceKingRelative::eval(state, PieceMask(), PieceMask()), MultiInt());
  PieceKingRelative::setUp(Weights(2142), 1);
  Weights values(16);
  values.setValue(GOLD, 3);
  MaskedPtypeValue::setUp(values);
  EXPECT_EQ(MaskedPtypeValue::eval(state, golds, PieceMask()), 3);
  EXPECT_EQ(MaskedPtypeValue::eval(state, PieceMask(), golds), -3);
  MaskedPtypeValue::setUp(Weights(16));
}

TEST_F(LongLineTest, TheLoaderHandsEachBlockToItsTable) {
  test::TemporaryDirectory directory;
  GeneratedDataOptions options;
  options.mode = GeneratedDataMode::Index;
  generateLearnedData(directory.path(), options);
  ASSERT_TRUE(OpenMidEndingEval::load(directory.file("data/test-eval.txt")));
  // In an index-coded file integer i of the block at position n holds 100 n + i % 100.
  auto coded = [](const std::string& name, int integer, int stage = 0) {
    return 100 * blockNamed(name, stage).position + integer % 100;
  };
  struct Case {
    const char* what;
    int actual, expected;
  } const cases[] = {
      {"lance", LanceMobility::table[8][2], coded("LanceMobility", 8, 2)},
      {"bishop", BishopMobility::table[35][1], coded("BishopMobility", 35, 1)},
      {"rook, promoted horizontal", RookMobility::horizontal[17][0], coded("RookMobility", 35, 0)},
      {"rook king offset, own", LongLineTerm<ROOK>::kingOffset[1][611][1], coded("RookEffectKingOffset", 1223, 1)},
      {"bishop king offset", LongLineTerm<BISHOP>::kingOffset[0][3][2], coded("BishopEffectKingOffset", 3, 2)},
      {"rook base", LongLineTerm<ROOK>::base[31][2], coded("RookEffectBase", 64 + 31)},
      {"bishop diagonal", BishopMobility::diagonal[17][1], coded("BishopMobilityDiagonal", 18 + 17)},
      {"rook sum", RookMobility::sum[33][2], coded("RookMobilitySum", 68 + 33)},
      {"rook x", RookMobility::x[179][0], coded("RookMobilityX", 179)},
      {"rook y", RookMobility::y[323][1], coded("RookMobilityY", 324 + 323)},
      {"pinned", PinnedPiece::table[79][2], coded("PinnedPiece", 160 + 79)},
      {"pinned distance", PinnedPiece::distance[100][0], coded("PinnedPieceDistance", 100)},
      {"pinned threat", PinnedPiece::threat[47][1], coded("PinnedPiecePawnThreat", 48 + 47)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
  // A line entry holds its piece weight, its base entry and the partial sum of its line: checked
  // whole by the walking reference above; here only that the piece block arrived.
  EXPECT_NE(LongLineTerm<ROOK>::line[LongLineTerm<ROOK>::lineIndex(0, 0, 0, 0, -3, 16 + ROOK)], MultiInt());
}

using LongLineRandomTest = test::RandomLearnedDataTest<42>;

const char* const LONG_LINES_FIXTURES[] = {
    "startpos",
    "4k4/9/1+r5+b1/9/9/9/1+B5+R1/9/4K4 b - 1",
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
    "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
    "k3l4/9/9/9/9/9/4S4/5G3/4K4 b - 1",
    "k8/9/9/9/8b/9/6G2/7S1/4K4 b - 1",
};

// Every rook, bishop and lance mobility term and the pinned-piece value must negate on the turned
// position. reached guards against the random tables leaving the line terms zero on every fixture,
// where negation would hold trivially.
TEST_F(LongLineRandomTest, TurningTheBoardRoundNegatesTheTerms) {
  bool reached = false;
  for (const char* sfen : LONG_LINES_FIXTURES) {
    SCOPED_TRACE(sfen);
    const NumEffectState state = position(sfen), flippedState = position(sfen, true);
    const OpenMidEndingEval eval(state), flipped(flippedState);
    EXPECT_EQ(flipped.rook_effect, negated(eval.rook_effect));
    EXPECT_EQ(flipped.bishop_effect, negated(eval.bishop_effect));
    EXPECT_EQ(flipped.rook_mobility, negated(eval.rook_mobility));
    EXPECT_EQ(flipped.bishop_mobility, negated(eval.bishop_mobility));
    EXPECT_EQ(flipped.lance_mobility, negated(eval.lance_mobility));
    EXPECT_EQ(PinnedPiece::eval(flippedState, flipped), negated(PinnedPiece::eval(state, eval)));
    reached = reached || !(eval.rook_effect == MultiInt()) || !(eval.bishop_effect == MultiInt());
  }
  EXPECT_TRUE(reached) << "the random tables reach the fixtures";
}

using LongLinesUpdated = test::BeforeAndAfter;

// The USI move is parsed against the position it is played from, and the before/after pair comes
// back after test::updatedAndChecked.
LongLinesUpdated updatedAfterLongLines(const std::string& sfen, const std::string& usi) {
  const NumEffectState state = position(sfen);
  return test::updatedAndChecked(state, record::usi::strToMove(usi, state));
}

// A drop on 5e touches none of the rook's lines, so both terms carry over unchanged. A drop on 2e
// cuts the rook's file and changes its mobility. A BLACK king move changes the term even with the
// lines untouched, since every passed and ending square is weighted by its place relative to the
// kings.
TEST_F(LongLineRandomTest, UpdatesKeepOrRecomputeTheLineTerms) {
  // BLACK's rook on 2h, lance on 9i; WHITE's king on 5a.
  const char* sfen = "4k4/9/9/9/9/9/9/7R1/L3K4 b P 1";
  const LongLinesUpdated far = updatedAfterLongLines(sfen, "P*5e");
  EXPECT_EQ(far.after.rook_effect, far.before.rook_effect) << "nothing on the rook's lines";
  EXPECT_EQ(far.after.rook_mobility, far.before.rook_mobility);
  const LongLinesUpdated onLine = updatedAfterLongLines(sfen, "P*2e");
  EXPECT_NE(onLine.after.rook_mobility, onLine.before.rook_mobility) << "the rook's file is cut";
  const LongLinesUpdated king = updatedAfterLongLines(sfen, "5i6h");
  EXPECT_NE(king.after.rook_effect, king.before.rook_effect) << "a king move recomputes";
}

}  // namespace
}  // namespace zuk::eval::ml
