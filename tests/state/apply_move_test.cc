#include "state/apply_move.h"

#include "state/full_state_comparison.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::state {
namespace {

using test::sameFullState;

// ---------------------------------------------------------------------------------------------
// Checks shared by the perft, the random positions and the fixtures.

// The position after `move` as a fresh rebuild: the plain position's one-way move (which shares
// no code with the in-place make), then a full construction.
NumEffectState rebuiltAfter(const NumEffectState& before, Move move) {
  SimpleState plain = before;
  plain.makeMove(move);
  return NumEffectState(plain);
}

bool kingAttackedBy(const NumEffectState& s, Player attacker) {
  const Position king = s.kingSquareOf(alt(attacker));
  return !king.isPieceStand() && s.hasEffectAt(attacker, king);
}

// Everything the callback may rely on, against a rebuild of the position after the move.
testing::AssertionResult exactAfterMake(const NumEffectState& s, const NumEffectState& before, Move move, Position to) {
  if (to != move.to()) return testing::AssertionFailure() << "callback got " << to;
  if (s.turn() != alt(move.player())) return testing::AssertionFailure() << "turn not flipped";
  const testing::AssertionResult same = sameFullState(s, rebuiltAfter(before, move), false);
  if (!same) return same;
  // The position's self-check wants all forty pieces in use; handicap positions lack some.
  if (s.usedMask().countBit() == Piece::SIZE && !s.isConsistent(true))
    return testing::AssertionFailure() << "isConsistent";
  if (!s.isConsistentAfterMove(before, move, true)) return testing::AssertionFailure() << "isConsistentAfterMove";
  // The moved piece's attacked flags are fresh, and named as changed for both players.
  const int moved = s.pieceAt(move.to()).number();
  for (const Player p : {BLACK, WHITE})
    if (!s.effectedChanged(p).test(moved)) return testing::AssertionFailure() << "moved piece not in effectedChanged";
  // The king-safety answer that legality filters read from the effects agrees with a board walk.
  for (const Player p : {BLACK, WHITE})
    if (kingAttackedBy(s, alt(p)) != test::isKingAttacked(s, p))
      return testing::AssertionFailure() << "king attack of " << p << " disagrees with a board walk";
  return testing::AssertionSuccess();
}

// After the undo: the saved copy in every field (hands, piece numbers, King8Infos, attacked-piece
// change mask included), with the change sets marked all changed.
testing::AssertionResult exactAfterUndo(const NumEffectState& s, const NumEffectState& before) {
  const testing::AssertionResult same = sameFullState(s, before, true);
  if (!same) return same;
  return test::changeSetsMarkedAllChanged(s);
}

// Make, callback and undo of `move`, checked inside and after; `inside` may add checks of its own.
void checkMakeUnmake(NumEffectState& state, Move move, const std::function<void(const NumEffectState&)>& inside = {}) {
  const NumEffectState before = state;
  int calls = 0;
  makeUnmakeMove(state, move, [&](Position to) {
    ++calls;
    EXPECT_TRUE(exactAfterMake(state, before, move, to)) << move;
    if (inside) inside(state);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(exactAfterUndo(state, before)) << move;
}

// ---------------------------------------------------------------------------------------------
// Perft over make-callback-undo alone: every candidate that the validity check accepts is made,
// and the callback decides legality from the new position's attack sets. No move generator is
// involved, so the counts test nothing but the make, the undo and the attack bookkeeping.

struct PerftRun {
  bool check = false;
  int failures = 0;
  std::vector<Move> path;

  void report(const testing::AssertionResult& r, const char* where) {
    if (r) return;
    if (failures++ >= 5) return;
    std::ostringstream os;
    for (Move m : path) os << m << ' ';
    ADD_FAILURE() << where << " after " << os.str() << ": " << r.message();
  }
};

bool isLegalAfter(NumEffectState& s, Move move, PerftRun& run);

// Whether the side to move has a legal move, each candidate tried by a nested make.
bool hasLegalMove(NumEffectState& s, PerftRun& run) {
  for (Move m : test::bruteForceValidMoves(s)) {
    bool legal = false;
    makeUnmakeMove(s, m, [&](Position) { legal = isLegalAfter(s, m, run); });
    if (legal) return true;
  }
  return false;
}

// Called on the position after `move`: the mover's king is safe, and a pawn drop does not mate.
bool isLegalAfter(NumEffectState& s, Move move, PerftRun& run) {
  const Player mover = alt(s.turn());
  if (kingAttackedBy(s, s.turn())) return false;
  if (move.isDrop() && move.ptype() == PAWN && kingAttackedBy(s, mover)) return hasLegalMove(s, run);
  return true;
}

std::uint64_t perft(NumEffectState& s, int depth, PerftRun& run) {
  const std::vector<Move> moves = test::bruteForceValidMoves(s);
  const NumEffectState before = run.check ? s : NumEffectState();
  std::uint64_t leaves = 0;
  for (Move m : moves) {
    run.path.push_back(m);
    makeUnmakeMove(s, m, [&](Position to) {
      if (run.check) run.report(exactAfterMake(s, before, m, to), "make");
      if (!isLegalAfter(s, m, run)) return;
      leaves += depth == 1 ? 1 : perft(s, depth - 1, run);
    });
    if (run.check) run.report(exactAfterUndo(s, before), "undo");
    run.path.pop_back();
  }
  return leaves;
}

struct PerftCase {
  const char* name;
  const char* sfen;
  int depth;
  std::uint64_t leaves;
};

// Published counts (every legal move, promotions and legal non-promotions alike, pawn-drop mates
// excluded), at depths the suite can check node by node.
const PerftCase PERFT_CASES[] = {
    {"initial depth 1", "startpos", 1, 30},
    {"initial depth 2", "startpos", 2, 900},
    {"initial depth 3", "startpos", 3, 25470},
    {"middle game with drops and promotions", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
     2, 28684},
    {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1, 593},
    {"two-piece handicap", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 3, 22076},
    {"interposing pawn drop that mates", "9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1", 3, 3112},
    {"pinned defender against a pawn check", "3lkl3/3n1n3/4gS3/9/9/9/9/9/K3R4 b P 1", 3, 27418},
};

TEST(MakeUnmakePerft, CountsAndExactBookkeepingAtEveryNode) {
  for (const PerftCase& c : PERFT_CASES) {
    NumEffectState state(test::stateFromSfen(c.sfen));
    PerftRun run;
    run.check = true;
    EXPECT_EQ(perft(state, c.depth, run), c.leaves) << c.name;
    EXPECT_EQ(run.failures, 0) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Every legal move of positions met in random games, checked as above: captures of promoted
// pieces, promotions, drops of every kind and king moves in crowded positions.

TEST(MakeUnmakeRandomPositions, EveryLegalMoveIsExactInsideAndAfter) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    std::mt19937 rng(seed);
    NumEffectState state;
    for (int ply = 0; ply < 140; ++ply) {
      const std::vector<Move> moves = test::bruteForceLegalMoves(state);
      if (moves.empty()) break;
      for (Move m : moves) checkMakeUnmake(state, m);
      if (HasFailure()) return;
      state.makeMove(moves[rng() % moves.size()]);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fixtures.

Move boardMove(const SimpleState& s, Position from, Position to, bool promote = false) {
  const Piece piece = s.pieceAt(from);
  const Piece target = s.pieceAt(to);
  const Ptype after = promote ? zuk::promote(piece.ptype()) : piece.ptype();
  return Move(from, to, after, target.isPiece() ? target.ptype() : PTYPE_EMPTY, promote, piece.owner());
}

int numberAt(const NumEffectState& s, int x, int y) { return s.pieceAt(Position(x, y)).number(); }

// The previous move's change sets must not leak into the pass: inside the call they read empty,
// as after the one-way pass, and after it "everything changed", as after any undo.
TEST(MakeUnmakePass, CallbackSeesTheOpponentWithEmptyChangeSets) {
  NumEffectState state;
  state.makeMove(boardMove(state, Position(7, 7), Position(7, 6)));
  ASSERT_TRUE(state.changedPieces().any());
  const NumEffectState before = state;
  int calls = 0;
  makeUnmakeMove(state, Move::makePass(WHITE), [&](Position to) {
    ++calls;
    EXPECT_EQ(to, Position::STAND());
    EXPECT_EQ(state.turn(), BLACK);
    for (const Player p : {BLACK, WHITE}) {
      EXPECT_EQ(state.changedEffects(p).words[0], 0u);
      EXPECT_EQ(state.changedEffects(p).words[1], 0u);
      EXPECT_TRUE(state.effectedChanged(p).none());
    }
    EXPECT_TRUE(state.changedPieces().none());
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sameFullState(state, before, true));
  EXPECT_TRUE(test::changeSetsMarkedAllChanged(state));
}

TEST(OneWayMakeMove, PassFlipsTheTurnAndEmptiesTheChangeSets) {
  NumEffectState state;
  state.makeMove(boardMove(state, Position(2, 7), Position(2, 6)));
  const NumEffectState before = state;
  state.makeMove(Move::makePass(WHITE));
  EXPECT_EQ(state.turn(), BLACK);
  for (const Player p : {BLACK, WHITE}) {
    EXPECT_EQ(state.changedEffects(p).words[0], 0u);
    EXPECT_EQ(state.changedEffects(p).words[1], 0u);
    EXPECT_TRUE(state.effectedChanged(p).none());
  }
  EXPECT_TRUE(state.changedPieces().none());
  state.setTurn(WHITE);
  EXPECT_TRUE(sameFullState(state, before, false));
}

// The pawn files inside the callback and after it: exactly the listed bits change, and only
// while the callback runs.
struct PawnFileCase {
  const char* name;
  const char* sfen;
  int fromX, fromY;  // fromX 0: a pawn drop on (toX, toY)
  int toX, toY;
  bool promote;
  struct Flip {
    Player owner;
    int file;
  } flips[2];
  int flipCount;
};

const PawnFileCase PAWN_FILE_CASES[] = {
    {"WHITE pawn drop on file 5", "4k4/9/9/9/9/9/9/9/4K4 w p", 0, 0, 5, 5, false, {{WHITE, 5}}, 1},
    {"BLACK pawn promoting on file 3", "4k4/9/9/6P2/9/9/9/9/4K4 b -", 3, 4, 3, 3, true, {{BLACK, 3}}, 1},
    {"silver promoting leaves the files alone", "4k4/9/9/6S2/9/9/9/9/4K4 b -", 3, 4, 3, 3, true, {}, 0},
    {"capture of an unpromoted pawn", "4k4/9/6p2/6S2/9/9/9/9/4K4 b -", 3, 4, 3, 3, false, {{WHITE, 3}}, 1},
    {"capture of a promoted pawn", "4k4/9/6+p2/6S2/9/9/9/9/4K4 b -", 3, 4, 3, 3, false, {}, 0},
    {"pawn capturing a silver and promoting", "4k4/9/6s2/6P2/9/9/9/9/4K4 b -", 3, 4, 3, 3, true, {{BLACK, 3}}, 1},
    {"pawn capturing a pawn and promoting",
     "4k4/9/6p2/6P2/9/9/9/9/4K4 b -",
     3,
     4,
     3,
     3,
     true,
     {{BLACK, 3}, {WHITE, 3}},
     2},
    {"WHITE pawn capturing a pawn and promoting",
     "4k4/9/9/9/9/2p6/2P6/9/4K4 w -",
     7,
     6,
     7,
     7,
     true,
     {{WHITE, 7}, {BLACK, 7}},
     2},
    {"silver capturing with promotion", "4k4/9/6p2/6S2/9/9/9/9/4K4 b -", 3, 4, 3, 3, true, {{WHITE, 3}}, 1},
};

TEST(MakeUnmakePawnFiles, BitsChangeOnlyWhileTheCallbackRuns) {
  for (const PawnFileCase& c : PAWN_FILE_CASES) {
    NumEffectState state(test::stateFromSfen(c.sfen, BLACK));
    const Move move = c.fromX == 0 ? Move(Position(c.toX, c.toY), PAWN, state.turn())
                                   : boardMove(state, Position(c.fromX, c.fromY), Position(c.toX, c.toY), c.promote);
    std::uint32_t expected[2] = {state.pawnFileMask(BLACK), state.pawnFileMask(WHITE)};
    for (int i = 0; i < c.flipCount; ++i) expected[playerToIndex(c.flips[i].owner)] ^= 1u << c.flips[i].file;
    checkMakeUnmake(state, move, [&](const NumEffectState& s) {
      EXPECT_EQ(s.pawnFileMask(BLACK), expected[0]) << c.name;
      EXPECT_EQ(s.pawnFileMask(WHITE), expected[1]) << c.name;
    });
  }
}

TEST(MakeUnmakeDrop, TakesTheLowestNumberedPieceOfTheKind) {
  // Pawns are numbered in the order they are placed: 3 and 7 go to BLACK's hand.
  SimpleState s;
  s.setPiece(BLACK, Position(5, 9), KING);
  s.setPiece(WHITE, Position(5, 1), KING);
  const int boardFiles[] = {1, 2, 3, 0, 4, 5, 6, 0};
  for (int file : boardFiles) s.setPiece(BLACK, file == 0 ? Position::STAND() : Position(file, 7), PAWN);
  s.putRemainingPiecesInHand(WHITE);
  s.recomputeHandsAndPawnFiles();
  NumEffectState state(s);
  ASSERT_TRUE(state.standMask(BLACK).test(3) && state.standMask(BLACK).test(7));
  checkMakeUnmake(state, Move(Position(9, 5), PAWN, BLACK), [](const NumEffectState& after) {
    EXPECT_EQ(numberAt(after, 9, 5), 3);
    EXPECT_TRUE(after.standMask(BLACK).test(7));
    EXPECT_EQ(after.handCount(BLACK, PAWN), 1);
  });
  EXPECT_EQ(state.handCount(BLACK, PAWN), 2);
}

// Pins and king lines after one move, checked inside the callback on top of the rebuild.
struct PinCase {
  const char* name;
  const char* sfen;
  int fromX, fromY;  // 0: a drop of dropType
  Ptype dropType;
  int toX, toY;
  bool promote;
  Player king;  // the king whose pins are checked
  struct Square {
    int x, y;
  } pinned[2];  // pieces (by square after the move) that must be in king's pinMask
  int pinnedCount;
  Square notPinned[2];  // and pieces that must not
  int notPinnedCount;
  Direction line;  // a king line whose end is checked, with its expected end
  Square lineEnd;
};

const PinCase PIN_CASES[] = {
    {"own drop between king and rook is pinned",
     "k3r4/9/9/9/9/9/9/9/4K4 b G",
     0,
     0,
     GOLD,
     5,
     5,
     false,
     BLACK,
     {{5, 5}},
     1,
     {},
     0,
     D,
     {5, 5}},
    {"opponent drop between king and its own rook can uncover",
     "k3r4/9/9/9/9/9/9/9/4K4 w s",
     0,
     0,
     SILVER,
     5,
     5,
     false,
     BLACK,
     {{5, 5}},
     1,
     {},
     0,
     D,
     {5, 5}},
    {"drop next to the king takes the line and the old end loses its pin",
     "k3r4/9/9/9/9/9/4S4/9/4K4 b G",
     0,
     0,
     GOLD,
     5,
     8,
     false,
     BLACK,
     {},
     0,
     {{5, 8}, {5, 7}},
     2,
     D,
     {5, 8}},
    {"drop beyond the first piece keeps the line end and the pin",
     "k8/4r4/9/9/9/9/4S4/9/4K4 b G",
     0,
     0,
     GOLD,
     5,
     1,
     false,
     BLACK,
     {{5, 7}},
     1,
     {},
     0,
     D,
     {5, 7}},
    {"drop between the pinned piece and the rook ends the pin",
     "k3r4/9/9/9/9/9/4S4/9/4K4 b G",
     0,
     0,
     GOLD,
     5,
     4,
     false,
     BLACK,
     {},
     0,
     {{5, 7}, {5, 4}},
     2,
     D,
     {5, 7}},
    {"pinned rook sliding along its pin line keeps its pin",
     "4k4/4l4/9/9/9/9/4R4/9/4K4 b -",
     5,
     7,
     PTYPE_EMPTY,
     5,
     4,
     false,
     BLACK,
     {{5, 4}},
     1,
     {},
     0,
     D,
     {5, 4}},
    {"pinned rook towards its own king: one line, still pinned",
     "4k4/4l4/9/9/9/9/4R4/9/4K4 b -",
     5,
     7,
     PTYPE_EMPTY,
     5,
     8,
     false,
     BLACK,
     {{5, 8}},
     1,
     {},
     0,
     D,
     {5, 8}},
    {"rook leaving the line leaves the next piece pinned",
     "k3r4/9/9/4S4/9/9/4R4/9/4K4 b -",
     5,
     7,
     PTYPE_EMPTY,
     3,
     7,
     false,
     BLACK,
     {{5, 4}},
     1,
     {{3, 7}},
     1,
     D,
     {5, 4}},
    {"WHITE king move recomputes its pins",
     "5k3/9/4s4/9/9/9/9/9/4R3K w -",
     4,
     1,
     PTYPE_EMPTY,
     5,
     1,
     false,
     WHITE,
     {{5, 3}},
     1,
     {},
     0,
     U,
     {5, 3}},
    {"king stepping off the pin line frees the piece",
     "4k4/9/4s4/9/9/9/9/9/4R3K w -",
     5,
     1,
     PTYPE_EMPTY,
     4,
     1,
     false,
     WHITE,
     {},
     0,
     {{5, 3}},
     1,
     U,
     {4, 10}},
    {"capture on a king line pins the capturer",
     "k3r4/9/9/9/3Rg4/9/9/9/4K4 b -",
     6,
     5,
     PTYPE_EMPTY,
     5,
     5,
     false,
     BLACK,
     {{5, 5}},
     1,
     {},
     0,
     D,
     {5, 5}},
    {"capture of the pinned piece by its pinner",
     "k3r4/9/9/9/9/9/4S4/9/4K4 w -",
     5,
     1,
     PTYPE_EMPTY,
     5,
     7,
     false,
     BLACK,
     {},
     0,
     {{5, 7}},
     1,
     D,
     {5, 7}},
    {"king capture recomputes pins",
     "k2l5/9/9/9/9/3G5/3s5/4K4/9 b -",
     5,
     8,
     PTYPE_EMPTY,
     6,
     7,
     false,
     BLACK,
     {{6, 6}},
     1,
     {},
     0,
     D,
     {6, 6}},
};

TEST(MakeUnmakePins, LinesThroughTheMovedSquaresFollowTheMove) {
  for (const PinCase& c : PIN_CASES) {
    NumEffectState state(test::stateFromSfen(c.sfen, alt(test::stateFromSfen(c.sfen).turn())));
    const Move move = c.fromX == 0 ? Move(Position(c.toX, c.toY), c.dropType, state.turn())
                                   : boardMove(state, Position(c.fromX, c.fromY), Position(c.toX, c.toY), c.promote);
    checkMakeUnmake(state, move, [&](const NumEffectState& s) {
      for (int i = 0; i < c.pinnedCount; ++i)
        EXPECT_TRUE(s.pinMask(c.king).test(numberAt(s, c.pinned[i].x, c.pinned[i].y))) << c.name << " pinned " << i;
      for (int i = 0; i < c.notPinnedCount; ++i)
        EXPECT_FALSE(s.pinMask(c.king).test(numberAt(s, c.notPinned[i].x, c.notPinned[i].y)))
            << c.name << " not pinned " << i;
      EXPECT_EQ(s.kingLineEnd(c.king, c.line), Position(c.lineEnd.x, c.lineEnd.y)) << c.name;
    });
  }
}

// Promotions and captures of promoted pieces: the promoted mask and the hand inside the callback.
TEST(MakeUnmakeCapture, PromotionsAndPromotedPiecesInsideTheCallback) {
  {
    SCOPED_TRACE("silver capturing and promoting");
    NumEffectState state(test::stateFromSfen("4k4/9/6p2/6S2/9/9/9/9/4K4 b -", WHITE));
    const int silver = numberAt(state, 3, 4);
    checkMakeUnmake(state, boardMove(state, Position(3, 4), Position(3, 3), true), [&](const NumEffectState& s) {
      EXPECT_EQ(s.pieceAt(Position(3, 3)).ptypeO(), newPtypeO(BLACK, PSILVER));
      EXPECT_TRUE(s.promotedMask().test(silver));
      EXPECT_EQ(s.handCount(BLACK, PAWN), 1);
    });
    EXPECT_FALSE(state.promotedMask().test(silver));
  }
  {
    SCOPED_TRACE("gold capturing a promoted rook");
    NumEffectState state(test::stateFromSfen("4k4/9/9/9/4+r4/4G4/9/9/4K4 b -", WHITE));
    const int rook = numberAt(state, 5, 5);
    ASSERT_TRUE(state.promotedMask().test(rook));
    const int rooksInHand = state.handCount(BLACK, ROOK);
    checkMakeUnmake(state, boardMove(state, Position(5, 6), Position(5, 5)), [&](const NumEffectState& s) {
      EXPECT_FALSE(s.promotedMask().test(rook));
      EXPECT_EQ(s.handCount(BLACK, ROOK), rooksInHand + 1);
      EXPECT_EQ(s.pieceOf(rook).ptypeO(), newPtypeO(BLACK, ROOK));
      EXPECT_TRUE(s.pieceOf(rook).square().isPieceStand());
    });
    EXPECT_TRUE(state.promotedMask().test(rook));
    EXPECT_EQ(state.pieceAt(Position(5, 5)).ptypeO(), newPtypeO(WHITE, PROOK));
  }
}

TEST(MakeUnmakeNesting, InnerUndoLeavesTheChangeSetsMarkedAllChanged) {
  NumEffectState state;
  const NumEffectState before = state;
  const Move outer = boardMove(state, Position(7, 7), Position(7, 6));
  int innerCalls = 0;
  makeUnmakeMove(state, outer, [&](Position) {
    const NumEffectState afterOuter = state;
    // Outer change sets describe the pawn move: far from file 9, nothing changed there.
    EXPECT_FALSE(state.changedEffects(BLACK).test(Position(9, 1)));
    makeUnmakeMove(state, boardMove(state, Position(3, 3), Position(3, 4)), [&](Position) {
      ++innerCalls;
      makeUnmakeMove(state, boardMove(state, Position(8, 8), Position(2, 2), true), [&](Position) { ++innerCalls; });
    });
    EXPECT_TRUE(sameFullState(state, afterOuter, true));
    EXPECT_TRUE(test::changeSetsMarkedAllChanged(state));
  });
  EXPECT_EQ(innerCalls, 2);
  EXPECT_TRUE(sameFullState(state, before, true));
}

TEST(MakeUnmakeOneKing, TheMissingKingIsSkipped) {
  // Only BLACK has a king: WHITE's pins and King8Info stay as built.
  NumEffectState state(test::stateFromSfen("9/9/9/5r3/9/9/9/9/4K4 w G", BLACK));
  ASSERT_TRUE(state.kingSquareOf(WHITE).isPieceStand());
  for (Move m : test::bruteForceValidMoves(state))
    checkMakeUnmake(state, m, [&](const NumEffectState& s) {
      EXPECT_EQ(s.king8Info(WHITE), 0u);
      EXPECT_TRUE(s.pinMask(WHITE).none());
    });
}

// A king left en prise and taken (checkmate problems may reach such positions): the king goes to
// the hand like any piece, and its owner's king lines and King8Info keep their last values,
// which is what the searches expect of a king that is off the board.
TEST(MakeUnmakeKingCapture, TheTakenKingKeepsItsSummaries) {
  NumEffectState state(test::stateFromSfen("4k4/4R4/9/9/9/9/9/9/4K4 b -", BLACK));
  const NumEffectState before = state;
  makeUnmakeMove(state, boardMove(state, Position(5, 2), Position(5, 1)), [&](Position) {
    EXPECT_EQ(state.handCount(BLACK, KING), 1);
    EXPECT_TRUE(state.kingSquareOf(WHITE).isPieceStand());
    EXPECT_TRUE(state.pinMask(WHITE).none());
    EXPECT_EQ(state.king8Info(WHITE), before.king8Info(WHITE));
    for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d)
      EXPECT_EQ(state.kingLineEnd(WHITE, static_cast<Direction>(d)),
                before.kingLineEnd(WHITE, static_cast<Direction>(d)));
    EXPECT_TRUE(state.effectTable() ==
                rebuiltAfter(before, boardMove(before, Position(5, 2), Position(5, 1))).effectTable());
  });
  EXPECT_TRUE(exactAfterUndo(state, before));
}

// ---------------------------------------------------------------------------------------------
// A throwing callback: the searches stop this way. Nothing is undone; the move stays made with
// the turn flipped and the pawn files of the new position, and the catcher restores its copy.

struct SearchStopped {};

TEST(MakeUnmakeThrow, TheMoveStaysMadeAndTheCatcherRestores) {
  struct Row {
    const char* name;
    const char* sfen;
    int fromX, fromY, toX, toY;  // fromX 0: pawn drop
    bool promote;
  };
  const Row rows[] = {
      {"pawn drop", "4k4/9/9/9/9/9/9/9/4K4 b P", 0, 0, 5, 5, false},
      {"pawn promoting", "4k4/9/9/6P2/9/9/9/9/4K4 b -", 3, 4, 3, 3, true},
      {"capture of a pawn", "4k4/9/6p2/6S2/9/9/9/9/4K4 b -", 3, 4, 3, 3, false},
      {"WHITE capture promoting", "4k4/9/9/9/9/2p6/2P6/9/4K4 w -", 7, 6, 7, 7, true},
  };
  for (const Row& r : rows) {
    NumEffectState state(test::stateFromSfen(r.sfen, BLACK));
    const NumEffectState saved = state;
    const Move move = r.fromX == 0 ? Move(Position(r.toX, r.toY), PAWN, state.turn())
                                   : boardMove(state, Position(r.fromX, r.fromY), Position(r.toX, r.toY), r.promote);
    EXPECT_THROW(makeUnmakeMove(state, move, [](Position) { throw SearchStopped(); }), SearchStopped) << r.name;
    EXPECT_TRUE(sameFullState(state, rebuiltAfter(saved, move), false)) << r.name;
    EXPECT_TRUE(state.isConsistent(true)) << r.name;
    state = saved;
    EXPECT_TRUE(sameFullState(state, saved, true)) << r.name;
    // The restored copy plays on normally.
    checkMakeUnmake(state, move);
  }
}

// A callback that is a plain function object with state of its own, as the searches build them:
// it runs the same body for every kind and both players and reports through a pointer.
struct CountRepliesCallback {
  NumEffectState* state;
  int* replies;
  void operator()(Position) { *replies = static_cast<int>(test::bruteForceLegalMoves(*state).size()); }
};

TEST(MakeUnmakeCallbacks, FunctionObjectsReportThroughPointers) {
  NumEffectState state;
  int replies = -1;
  CountRepliesCallback callback{&state, &replies};
  makeUnmakeSimpleMove<BLACK>(state, Position(7, 7), Position(7, 6), 0, callback);
  EXPECT_EQ(replies, 30);
  makeUnmakeMove(state, boardMove(state, Position(2, 7), Position(2, 6)), callback);
  EXPECT_EQ(replies, 30);
}

}  // namespace
}  // namespace zuk::state
