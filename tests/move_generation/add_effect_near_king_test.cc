/*
 * Tests the generator of moves that bring squares next to the opponent king into the mover's reach
 * without capturing, promoting or checking. Table rows give a position as piece text (capital
 * letters for BLACK, small for WHITE, "*" for a piece in hand) and the expected moves in order.
 * expectForBothPlayers runs each row for BLACK and again turned round for WHITE, through a lambda
 * templated on the player. Random positions then check every generated move against a brute-force
 * legal list and against a rule-based reference for short-moving pieces. A last test checks that a
 * nearly full list is filled only up to its end.
 */
#include "move_generation/add_effect_near_king.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using state::SimpleState;
using test::expectForBothPlayers;
using test::positionFromPieces;
using test::square;

// One row for a generator that needs no square from the row: its name is the failure label, pieces
// the position text and expected the space-separated moves in generation order.
struct AddEffectCase {
  const char* name;
  const char* pieces;
  const char* expected;
};

// Like AddEffectCase, with piece naming the square of the piece to move as two digits, file then
// rank (55 is file 5, rank 5), as passed to square().
struct AddEffectNearKingPieceCase {
  const char* name;
  const char* pieces;
  int piece;
  const char* expected;
};

// addEffectPieceMoves for the piece on a square, the member chosen by its type.
template <Player P>
void pieceMoves(const NumEffectState& s, Piece piece, MoveStore& store) {
  // Every generator here aims at the opponent king, so its square is the target passed to each
  // instantiation.
  const Position king = s.kingSquareOf(alt(P));
  // Turns the run-time type into the template argument; a king or an empty square lands in default
  // and fails the test.
  switch (piece.ptype()) {
    case PAWN: addEffectPieceMoves<P, PAWN>(s, piece, king, store); break;
    case LANCE: addEffectPieceMoves<P, LANCE>(s, piece, king, store); break;
    case KNIGHT: addEffectPieceMoves<P, KNIGHT>(s, piece, king, store); break;
    case SILVER: addEffectPieceMoves<P, SILVER>(s, piece, king, store); break;
    case GOLD: addEffectPieceMoves<P, GOLD>(s, piece, king, store); break;
    case BISHOP: addEffectPieceMoves<P, BISHOP>(s, piece, king, store); break;
    case ROOK: addEffectPieceMoves<P, ROOK>(s, piece, king, store); break;
    case PPAWN: addEffectPieceMoves<P, PPAWN>(s, piece, king, store); break;
    case PLANCE: addEffectPieceMoves<P, PLANCE>(s, piece, king, store); break;
    case PKNIGHT: addEffectPieceMoves<P, PKNIGHT>(s, piece, king, store); break;
    case PSILVER: addEffectPieceMoves<P, PSILVER>(s, piece, king, store); break;
    case PBISHOP: addEffectPieceMoves<P, PBISHOP>(s, piece, king, store); break;
    case PROOK: addEffectPieceMoves<P, PROOK>(s, piece, king, store); break;
    default: FAIL() << "no piece";
  }
}

// The second position is unused; the signature matches what expectForBothPlayers calls, and from
// is the square of the row's piece.
const auto PIECE_MOVES = []<Player P>(const NumEffectState& s, Position from, Position, MoveStore& store) {
  pieceMoves<P>(s, s.boardWord(from), store);
};

// Moves of single pieces (the king is always WHITE's, the mover BLACK's; each row also runs
// turned round for WHITE).
TEST(AddEffectNearKing, BoardMovesOfOnePiece) {
  // Example of the first row: BLACK's pawn on 55 steps to 54, from where its one-step reach covers
  // 53, a neighbour of the king on 52. The pawn on 54 could only go to 53, inside the zone, so it
  // gives nothing.
  const AddEffectNearKingPieceCase cases[] = {
      {"pawn onto rank 5 reaches a neighbour", "k52 P55", 55, "5554"},
      {"pawn on rank 4 would have to enter the zone", "k51 P54", 54, ""},
      {"knight on rank 4 would land on rank 2", "k51 N54", 54, ""},
      {"knight jumps in destination order", "k53 N56", 56, "5644 5664"},
      {"silver moves into the zone unpromoted", "k51 S44", 44, "4433 4443 4453"},
      {"gold next to the king's block", "k13 G35", 35, "3524 3525 3534"},
      {"gold pinned on the file keeps to it", "k35 K59 G57 r51", 57, "5756"},
      {"the same gold unpinned", "k35 K59 G57", 57, "5746 5747 5756"},
      {"destination taken", "k35 G57 p56 P47", 57, "5746"},
      {"a piece that checks from its square adds nothing", "k46 G57", 57, ""},
      {"lance blocked by one own piece: its moves off the file", "k52 L58 G56", 58, "5665 5645 5666 5646"},
      {"lance blocked by two own pieces", "k52 L58 G56 S55", 58, ""},
      {"an own piece reaching the entry square is passed", "k52 L58 R55 G56", 58, "5665 5645 5666 5646"},
      {"lance blocked by an opponent piece", "k52 L58 g56", 58, ""},
      {"pinned knight blocker does not move", "k52 L58 N56 K78 b34", 58, ""},
      {"knight blocker jumps, ignoring the line", "k52 L58 N56", 58, "5664 5644"},
      {"bishop blocker: its forward lines stop before the zone", "k52 L58 B56", 58,
       "5665 5674 5647 5638 5629 5645 5634 5667 5678 5689"},
      {"rook blocker in the zone does not move", "k51 B84 R73", 84, "8475"},
      {"bishop on rank 3 produces nothing", "k51 B33", 33, ""},
      {"bishop on rank 4: lines reaching a neighbour, not into the zone", "k52 B94", 94, "9476 9485"},
      {"bishop with a blocker on its line to a neighbour", "k52 B94 S83", 94, "8392 8374 8382 9476 9485"},
      {"an own piece reaching the neighbour leaves the new line open", "k52 B94 G54", 94, "9476 9485"},
      {"an own piece not reaching it closes the new line", "k52 B94 S65", 94, "9485"},
  };
  // The piece square is given and the second position is left empty.
  for (const AddEffectNearKingPieceCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), square(c.piece), Position(), c.expected, PIECE_MOVES, c.name);
}

// Both positions are ignored; the drops are aimed at the opponent king's square.
const auto LANCE_DROPS = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
  addEffectLanceDrops<P>(s, s.kingSquareOf(alt(P)), store);
};

TEST(AddEffectNearKing, LanceDrops) {
  // In the last row nothing drops on file 5: 59, the only square below the king, would give check,
  // so only 48, 49, 68 and 69 reach a neighbour.
  const AddEffectCase cases[] = {
      {"empty board: inside the block, then the lines reaching one neighbour", "k53 L*",
       "L*43 L*44 L*63 L*64 L*45 L*46 L*47 L*48 L*49 L*65 L*66 L*67 L*68 L*69"},
      {"occupied square under the king: the file below it", "k53 p54 S46 S66 L*",
       "L*43 L*44 L*63 L*64 L*55 L*56 L*57 L*58 L*59 L*45 L*65"},
      {"an own gold guarding the square under the king", "k53 G55 S46 S66 L*",
       "L*43 L*44 L*63 L*64 L*56 L*57 L*58 L*59 L*45 L*65"},
      {"an own knight not guarding it", "k53 N55 S46 S66 L*", "L*43 L*44 L*63 L*64 L*45 L*65"},
      {"own lance reaching the neighbour is passed, a silver is not", "k53 L47 S67 L*",
       "L*43 L*44 L*63 L*64 L*45 L*46 L*48 L*49 L*65 L*66"},
      {"king on rank 8: no drops on its file", "k58 L*", "L*48 L*49 L*68 L*69"},
  };
  for (const AddEffectCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), Position(), Position(), c.expected, LANCE_DROPS, c.name);
}

// A line from target through start: the unit step between them gives the direction, and count caps
// how many drops are made on that line.
struct LineDropCase {
  const char* name;
  const char* pieces;
  int target;
  int start;
  int count;
  const char* expected;
};

// In the third row g34 attacks 33, so 33 is passed over uncounted and the two drops go to 22 and
// 11.
TEST(AddEffectNearKing, BishopAndRookLineDrops) {
  const LineDropCase cases[] = {
      {"two unattacked squares", "k55 p44 B*", 44, 33, 2, "B*33 B*22"},
      {"count one", "k55 p44 B*", 44, 33, 1, "B*33"},
      {"an attacked square is skipped without counting", "k55 p44 g34 B*", 44, 33, 2, "B*22 B*11"},
      {"an own piece reaching the target is passed", "k55 p44 S33 B*", 44, 33, 2, "B*22 B*11"},
      {"an own piece not reaching it ends the line", "k55 p44 G33 B*", 44, 33, 2, ""},
      {"an opponent piece ends the line", "k55 p44 p22 B*", 44, 33, 2, "B*33"},
      {"the edge ends the line", "k55 p44 B*", 44, 11, 2, "B*11"},
      {"rook on a file, the square the pawn attacks skipped", "k53 p54 R*", 54, 55, 2, "R*56 R*57"},
  };
  for (const LineDropCase& c : cases) {
    // Captures the row by reference, so count comes from the row being run; the hand decides
    // whether bishop or rook drops are asked for.
    const auto generate = [&]<Player P>(const NumEffectState& s, Position target, Position start, MoveStore& store) {
      const Offset unit = BoardTable::unitStep(target, start);
      // A zero step means start is not on a line from target, so the row itself would be wrong.
      ASSERT_FALSE(unit.isZero());
      if (s.hasPieceOnStand(P, BISHOP))
        addEffectLineDrops<P, BISHOP>(s, target, start, unit, c.count, store);
      else
        addEffectLineDrops<P, ROOK>(s, target, start, unit, c.count, store);
    };
    expectForBothPlayers(positionFromPieces(c.pieces), square(c.target), square(c.start), c.expected, generate, c.name);
  }
}

const auto MAJOR_DROPS = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
  generateAddEffectMajorDrops<P>(s, store);
};

TEST(AddEffectNearKing, BishopAndRookDrops) {
  const AddEffectCase cases[] = {
      // King on 11: the squares of its block are all attacked by the king itself, so nothing
      // is dropped there; the diagonal through 22 needs 22 occupied; 13, 23, 31 and 32 each
      // reach one neighbour (22, 12, 22, 21).
      {"bishop, corner king, empty board", "k11 B*", "B*13 B*23 B*34 B*31 B*32 B*43"},
      {"bishop, corner king, occupied diagonal neighbour", "k11 p22 B*", "B*33 B*44 B*13 B*34 B*45 B*31 B*32 B*43"},
      {"rook, corner king, empty board", "k11 R*", "R*23 R*24 R*32 R*42"},
      {"rook, corner king, occupied neighbours", "k11 p12 p21 R*", "R*14 R*15 R*31 R*41 R*23 R*24 R*32 R*42"},
      // King on 51: 53 reaches the two neighbours 42 and 62.
      {"bishop, empty square reaching two neighbours", "k51 B*",
       "B*31 B*32 B*23 B*43 B*34 B*63 B*74 B*71 B*72 B*83 B*53 B*64 B*44"},
      {"bishop, own piece on that square reaching both", "k51 G53 B*",
       "B*31 B*32 B*23 B*43 B*34 B*63 B*74 B*71 B*72 B*83 B*64 B*75 B*44 B*35"},
      {"bishop, opponent piece on that square", "k51 p53 B*", "B*31 B*32 B*23 B*43 B*34 B*63 B*74 B*71 B*72 B*83"},
      {"bishop and rook: bishop drops first", "k11 B* R*", "B*13 B*23 B*34 B*31 B*32 B*43 R*23 R*24 R*32 R*42"},
  };
  for (const AddEffectCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), Position(), Position(), c.expected, MAJOR_DROPS, c.name);
}

// When both are in hand, bishop drops come before rook drops.
const auto AREA_DROPS = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
  const Position king = s.kingSquareOf(alt(P));
  if (s.hasPieceOnStand(P, BISHOP)) addEffectAreaDrops<P, BISHOP>(s, king, store);
  if (s.hasPieceOnStand(P, ROOK)) addEffectAreaDrops<P, ROOK>(s, king, store);
};

// The opponent king attacks every square of its own block, so drops there are made only when
// that attack does not count: when the king itself stands alone between P's king and one of its
// own long-range pieces, and the squares have no other attacker.
TEST(AddEffectNearKing, AreaDropsNextToAKingPinnedAgainstItsOwnRook) {
  // In the third row the rook on 51 makes the king on 55 stand alone against P's king on 59, so
  // 45, 56 and 65 are dropped on; s67 also attacks 56, which the last row leaves out.
  const AddEffectCase cases[] = {
      {"bishop: the king's attacks count", "K59 k55 B*", ""},
      {"rook: the king's attacks count", "K59 k55 R*", ""},
      {"bishop: the king between P's king and its rook", "K59 k55 r51 B*", "B*45 B*56 B*65"},
      {"rook: the king between P's king and its rook", "K59 k55 r51 R*", "R*44 R*46 R*64 R*66"},
      {"a square that another piece attacks is left out", "K59 k55 r51 s67 B*", "B*45 B*65"},
  };
  for (const AddEffectCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), Position(), Position(), c.expected, AREA_DROPS, c.name);
}

const auto WHOLE_LIST = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
  generateAddEffectNearKing<P>(s, store);
};

// In the second row 1625 appears twice, once as the blocking gold's move for the lance and once as
// the gold's own move, so the whole list may repeat a move across its groups.
TEST(AddEffectNearKing, WholeListInGroupOrder) {
  const AddEffectCase cases[] = {
      {"pawn move, pawn drop, lance drops, gold moves, gold drops", "k13 P26 G35 P* L* G*",
       "2625 P*15 L*23 L*24 L*25 3524 3525 3534 G*11 G*15 G*21 G*22 G*25 G*32 G*33 G*34"},
      {"a blocker's move and the same move of its own", "k13 L19 G16", "1625 1626 1615 1625"},
      {"no opponent king", "K59 G57 B* R*", ""},
  };
  for (const AddEffectCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), Position(), Position(), c.expected, WHOLE_LIST, c.name);
}

// The run-time entry point must give the list of the template one. So must the no-major-drops part
// followed by the major drops, which fixes how the whole list splits.
TEST(AddEffectNearKing, PlayerChosenAtRunTime) {
  const NumEffectState s(positionFromPieces("k13 K97 P26 G35 g75 p86 P* G* B* r*"));
  for (const Player p : {BLACK, WHITE}) {
    const auto fixed = test::collectFor(p, [&]<Player P>(MoveStore& store) { generateAddEffectNearKing<P>(s, store); });
    const auto atRunTime = test::collect([&](MoveStore& store) { generateAddEffectNearKing(p, s, store); });
    const auto parts = test::collect([&](MoveStore& store) {
      generateAddEffectNearKingNoMajorDrops(p, s, store);
      generateAddEffectMajorDrops(p, s, store);
    });
    EXPECT_FALSE(fixed.empty());
    EXPECT_EQ(atRunTime, fixed);
    EXPECT_EQ(parts, fixed);
  }
}

// ---------------------------------------------------------------------------------------------
// Properties on random positions.

bool isShortKind(Ptype t) {
  // Pieces that reach only adjacent squares or jump like a knight; lance, bishop, rook, king and
  // their long-range promotions are left out.
  return t == PAWN || t == KNIGHT || t == SILVER || t == GOLD || t == PPAWN || t == PLANCE || t == PKNIGHT ||
         t == PSILVER;
}

// True when a piece of this type and owner reaches the square (dx, dy) away in one step, whatever
// stands between.
bool oneStep(PtypeO v, int dx, int dy) { return PtypeTable::effect(v, dx, dy).hasUnblockableEffect(); }

// The moves of a short-moving piece that bring a neighbour of the opponent king (on or off the
// board) into its one-step reach, worked out from the rules on true board coordinates.
std::set<int32_t> shortPieceReference(const SimpleState& s, const std::vector<Move>& valid, Piece piece,
                                      Position king) {
  std::set<int32_t> moves;
  const Player p = piece.owner();
  const PtypeO v = piece.ptypeO();
  const Position from = piece.square();
  // A piece already reaching the king's own square in one step gives check, and such a piece
  // yields no move, as the row "a piece that checks from its square" expects.
  if (oneStep(v, king.x() - from.x(), king.y() - from.y())) return moves;
  for (const Move m : valid) {
    // Only plain moves of this piece count: drops, other pieces' moves, promotions and captures
    // are skipped.
    if (m.isDrop() || m.from() != from || m.isPromotion() || m.isCapture()) continue;
    const Position to = m.to();
    // Rank counted from the mover's side: for WHITE, y = 7 gives rank 3.
    const int rank = p == BLACK ? to.y() : 10 - to.y();
    // A pawn moving onto ranks 1 to 3 and a knight onto ranks 1 and 2 are left out of the
    // reference.
    if (piece.ptype() == PAWN && rank < 4) continue;
    if (piece.ptype() == KNIGHT && rank < 3) continue;
    bool adds = false;
    // Neighbours off the board count here too, as offsets only, since oneStep never looks at the
    // board.
    for (int nx = -1; nx <= 1; ++nx) {
      for (int ny = -1; ny <= 1; ++ny) {
        if (nx == 0 && ny == 0) continue;
        const int x = king.x() + nx, y = king.y() + ny;
        // A move adds effect when its destination reaches a neighbour that the origin did not
        // already reach.
        if (oneStep(v, x - to.x(), y - to.y()) && !oneStep(v, x - from.x(), y - from.y())) adds = true;
      }
    }
    // Moves are kept as integer values so they can be compared with the generator's output as a
    // set.
    if (adds) moves.insert(m.intValue());
  }
  return moves;
}

// Whether the dropped piece reaches a neighbour of the king on the board through empty squares
// and P's own pieces only.
bool dropReachesNeighbour(const SimpleState& s, Move drop, Position king) {
  const PtypeO v = drop.ptypeO();
  const Position at = drop.to();
  for (int nx = -1; nx <= 1; ++nx) {
    for (int ny = -1; ny <= 1; ++ny) {
      const Position n(king.x() + nx, king.y() + ny);
      // Unlike the short-piece reference, only neighbours on the board are tried.
      if ((nx == 0 && ny == 0) || !n.isOnBoard()) continue;
      const EffectContent e = PtypeTable::effect(v, n.x() - at.x(), n.y() - at.y());
      if (!e.hasEffect()) continue;
      bool open = true;
      // A long-range reach is open unless an opponent piece stands strictly between; the mover's
      // own pieces are not counted as blocking in this check.
      if (!e.hasUnblockableEffect()) {
        // sx and sy are the signs of the direction, each -1, 0 or 1.
        const int sx = (n.x() > at.x()) - (n.x() < at.x()), sy = (n.y() > at.y()) - (n.y() < at.y());
        for (int x = at.x() + sx, y = at.y() + sy; Position(x, y) != n; x += sx, y += sy) {
          const Piece w = s.boardWord(Position(x, y));
          if (!w.isEmptyCell() && !w.isPlayerPiece(drop.player())) open = false;
        }
      }
      if (open) return true;
    }
  }
  return false;
}

template <Player P>
std::vector<Move> wholeList(const NumEffectState& s) {
  // Collects the whole template generator's output into a vector for one fixed player.
  return test::collect([&](MoveStore& store) { generateAddEffectNearKing<P>(s, store); });
}

void checkProperties(SimpleState s, Player p, const std::string& label) {
  const Position king = s.kingSquareOf(alt(p));
  // The turn is set so the brute-force legal list is made for p.
  s.setTurn(p);
  const NumEffectState state(s);
  const std::vector<Move> list = p == BLACK ? wholeList<BLACK>(state) : wholeList<WHITE>(state);
  // The generator must never write more than a move list can hold.
  ASSERT_LE(list.size(), static_cast<std::size_t>(Move::MAX_UNIQ_MOVES)) << label;
  // Without an opponent king on the board nothing is generated.
  if (!king.isOnBoard()) {
    EXPECT_TRUE(list.empty()) << label;
    return;
  }
  const std::vector<Move> valid = test::bruteForceValidMoves(s);
  const std::set<int32_t> validSet = [&] {
    std::set<int32_t> v;
    for (const Move m : valid) v.insert(m.intValue());
    return v;
  }();
  // Every generated move must be legal and neither capture nor promote.
  for (const Move m : list) {
    ASSERT_TRUE(validSet.count(m.intValue())) << label << ": not a valid move " << test::movesToText({m});
    EXPECT_FALSE(m.isCapture()) << label;
    EXPECT_FALSE(m.isPromotion()) << label;
    if (m.isDrop()) {
      // The drop is played on a copy to see whether the dropped piece would then attack the king.
      SimpleState after = s;
      after.makeMove(m);
      EXPECT_FALSE(test::pieceAttacks(after, after.boardWord(m.to()), king))
          << label << ": drop checks " << test::movesToText({m});
      EXPECT_TRUE(dropReachesNeighbour(s, m, king))
          << label << ": drop reaches no neighbour " << test::movesToText({m});
    } else {
      // An unpromoted pawn, bishop or rook that could promote is never moved plain.
      const Ptype t = m.ptype();
      // Touching the zone at either end means the piece could have promoted.
      const bool zone = m.from().isPromotionZone(p) || m.to().isPromotionZone(p);
      EXPECT_FALSE(zone && (t == PAWN || t == BISHOP || t == ROOK)) << label << " " << test::movesToText({m});
    }
  }
  // Short-moving pieces: exactly the moves the rules give, in any order.
  const test::ReferenceMoves reference(s);
  // Walks all piece numbers and keeps P's short-moving pieces on the board; unused slots, pieces
  // in hand and the other kinds are skipped.
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = s.pieceWord(number);
    if (!s.isPieceInUse(number) || !piece.isOnBoard() || piece.owner() != p || !isShortKind(piece.ptype())) continue;
    const auto got =
        test::collectFor(p, [&]<Player P>(MoveStore& store) { pieceMoves<P>(state, state.pieceWord(number), store); });
    std::set<int32_t> gotSet;
    for (const Move m : got) gotSet.insert(m.intValue());
    // One piece's own moves must hold no duplicate, unlike the whole list.
    EXPECT_EQ(gotSet.size(), got.size()) << label << ": duplicate move of one short piece";
    std::set<int32_t> expected = shortPieceReference(s, valid, piece, king);
    // A pinned piece keeps to its pin line; the reference leaves that to this filter.
    if (reference.isPinned(piece.square())) {
      const Position own = s.kingSquareOf(p);
      std::erase_if(expected, [&](int32_t w) {
        return test::moveLine(piece.square(), Move::makeDirect(w).to()) != test::moveLine(piece.square(), own);
      });
    }
    EXPECT_EQ(gotSet, expected) << label << ": piece " << number << " " << test::movesToText(got);
  }
  // BLACK on the position and WHITE on the position turned round list the same moves in the
  // same order.
  const NumEffectState turned(test::flipped(s));
  const std::vector<Move> mirrored = p == BLACK ? wholeList<WHITE>(turned) : wholeList<BLACK>(turned);
  EXPECT_EQ(test::movesToText(mirrored), test::movesToText(test::flipped(list))) << label;
}

TEST(AddEffectNearKing, PropertiesOnRandomPositions) {
  // Positions from games first, then random ones; the test returns at the first failure so one
  // fault does not flood the output.
  for (const test::RandomCase& c : test::randomCases()) {
    for (const Player p : {BLACK, WHITE}) {
      checkProperties(c.position, p, "game position");
      if (HasFailure()) return;
    }
  }
  // A fixed seed makes every run draw the same positions.
  std::mt19937 rng(1108);
  for (const int handPercent : {10, 50, 90}) {
    test::RandomPositionOptions options;
    options.handPercent = handPercent;
    for (int i = 0; i < 150; ++i) {
      const SimpleState s = test::randomPosition(rng, options);
      const std::string label = "random placement " + std::to_string(handPercent) + "/" + std::to_string(i);
      // Even i checks BLACK and odd i WHITE, so both players are covered on each handPercent
      // setting.
      checkProperties(s, i % 2 == 0 ? BLACK : WHITE, label);
      if (HasFailure()) return;
    }
  }
}

// A list that is nearly full takes only what fits, and the moves already in it stay.
TEST(AddEffectNearKing, StopsAtTheEndOfAFullList) {
  // This position gives more than ten moves, so the five free slots cannot hold them all.
  const NumEffectState s(positionFromPieces("k13 P26 G35 P* L* G* B* R*"));
  const std::vector<Move> alone = wholeList<BLACK>(s);
  ASSERT_GT(alone.size(), 10u);
  const Move filler(Position(9, 9), PAWN, BLACK);
  MoveVector out;
  // Leaves exactly five free slots in the list.
  for (int i = 0; i < Move::MAX_UNIQ_MOVES - 5; ++i) out.pushBack(filler);
  {
    MoveStore store(out);
    generateAddEffectNearKing<BLACK>(s, store);
  }
  // The list ends full: only five of the generated moves were taken.
  ASSERT_EQ(out.size(), static_cast<std::size_t>(Move::MAX_UNIQ_MOVES));
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + (Move::MAX_UNIQ_MOVES - 5), [&](Move m) { return m == filler; }));
  // The five taken moves are the first five the generator gives alone, so it stops in order rather
  // than skipping.
  EXPECT_TRUE(std::equal(out.begin() + (Move::MAX_UNIQ_MOVES - 5), out.end(), alone.begin()));
}

}  // namespace
}  // namespace zuk::move_generation
