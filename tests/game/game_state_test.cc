/*
 * Tests the game state, which keeps a position together with its move stack, repetition counter,
 * hash history and per-move values. Snapshot records everything a game shows, and expectSame
 * compares a game with it after random pushes and pops, take-backs and clones. Other tests check
 * move order, passes, refusal of invalid moves without any change, the fourfold repetition
 * verdicts, and isIllegal against brute-force reference lists of legal moves. MoveStack is also
 * checked on its own: its dump text and the entries that stay below the pushed moves.
 */
#include "game/game_state.h"

#include "game_fixture.h"
#include "move_generation/all_moves.h"
#include "record/csa.h"
#include "support/brute_force_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zuk::game_playing {
namespace {

using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

// Everything a game state shows, taken at one moment.
struct Snapshot {
  // Copies every observable part, so later changes to the game cannot alter the snapshot.
  explicit Snapshot(const GameState& game)
      : position(game.state()),
        key(HashKey::fromState(game.state())),
        counter(game.counter()),
        stack(game.moveStack()),
        values(game.moveValues()),
        moveCount(game.moveCount()) {}

  NumEffectState position;
  HashKey key;
  RepetitionCounter counter;
  MoveStack stack;
  std::vector<int> values;
  int moveCount;
};

void expectSame(const GameState& game, const Snapshot& expected) {
  // The key covers the hands, which the position comparison leaves out.
  EXPECT_TRUE(game.state() == expected.position);
  EXPECT_EQ(HashKey::fromState(game.state()), expected.key);
  // The position must also pass its own consistency check after pops and replays.
  EXPECT_TRUE(game.state().isConsistent(true));
  EXPECT_EQ(game.counter(), expected.counter);
  EXPECT_EQ(game.moveStack(), expected.stack);
  EXPECT_EQ(game.moveValues(), expected.values);
  EXPECT_EQ(game.moveCount(), expected.moveCount);
  // hasMoves must follow moveCount in both directions.
  EXPECT_EQ(game.hasMoves(), expected.moveCount > 0);
  // The counter's last key is always the current position's.
  EXPECT_EQ(game.hashHistory().back(), expected.key);
  // The history holds one key per move plus one for the initial position: after three moves it has
  // four keys.
  EXPECT_EQ(game.hashHistory().size(), static_cast<std::size_t>(expected.moveCount) + 1);
}

// Draws from the full legal move list. It returns MOVE_INVALID when there is no legal move, for
// example at mate, so the caller can skip that step.
Move randomLegalMove(const NumEffectState& position, std::mt19937& random) {
  move_generation::MoveVector moves;
  move_generation::generateAllLegalMoves(position, moves);
  if (moves.empty()) return MOVE_INVALID;
  return moves[random() % moves.size()];
}

TEST(GameStateTest, NewGameHoldsOnlyTheInitialPosition) {
  const SimpleState initial(state::HIRATE);
  const GameState game(initial);
  EXPECT_EQ(game.moveCount(), 0);
  EXPECT_FALSE(game.hasMoves());
  // lastMove on an empty stack yields MOVE_INVALID rather than failing, also one step further
  // back.
  EXPECT_EQ(game.moveStack().lastMove(), MOVE_INVALID);
  EXPECT_EQ(game.moveStack().lastMove(1), MOVE_INVALID);
  ASSERT_EQ(game.hashHistory().size(), 1u);
  EXPECT_EQ(game.hashHistory()[0], HashKey::fromState(initial));
  EXPECT_TRUE(game.state() == NumEffectState(initial));
  EXPECT_TRUE(game.initialState() == NumEffectState(initial));
  EXPECT_TRUE(game.moveValues().empty());
}

// Random walks forward and back: after any sequence of pushes and pops the game shows exactly
// what it showed when it last stood at that move, also right after a take-back (when the
// position has to be replayed) and in clones taken along the way.
TEST(GameStateTest, PushAndPopRestoreTheExactState) {
  // The standard start, a midgame with a bishop in each hand, and a board of two kings with pieces
  // in both hands, where drops dominate.
  const char* starts[] = {
      "startpos",
      "lnsgk2nl/1r4gs1/p1pppp1pp/1p4p2/7P1/2P6/PP1PPPP1P/1SG4R1/LN2KGSNL b Bb 1",
      "8k/9/9/9/4K4/9/9/9/9 b RBGSNLPrbgsnlp 1",
  };
  // A fixed seed, so a failing walk repeats exactly.
  std::mt19937 random(7);
  for (const char* sfen : starts) {
    SCOPED_TRACE(sfen);
    // The second argument receives the pieces the SFEN leaves out.
    GameState game(test::stateFromSfen(sfen, BLACK));
    std::vector<Snapshot> history;
    // history[i] is the snapshot after i moves. It grows on each push and shrinks on each pop, so
    // its back always describes the game.
    history.emplace_back(game);
    for (int step = 0; step < 300; ++step) {
      // About four steps in ten take a move back, and never when the game has no moves.
      const bool back = game.moveCount() > 0 && random() % 10 < 4;
      if (back) {
        // Read before the pop so that popMove's return value can be checked against it.
        const Move expectedMove = game.moveStack().lastMove();
        history.pop_back();
        ASSERT_EQ(game.popMove(), expectedMove);
        // Every other time, read through a clone of the stale game first.
        if (step % 2 == 0) expectSame(*game.clone(), history.back());
        expectSame(game, history.back());
      } else {
        const Move move = randomLegalMove(game.state(), random);
        // With no legal move the step is skipped, and only take-backs can continue the walk.
        if (move == MOVE_INVALID) continue;
        // The step number is stored as the move's value, so each push gets a distinct value and
        // its restoration is checked.
        game.pushMove(move, step);
        EXPECT_EQ(game.moveStack().lastMove(), move);
        history.emplace_back(game);
      }
      // Stops at the first failure so that a broken state does not flood the output with follow-on
      // failures.
      if (::testing::Test::HasFailure()) return;
    }
    // All the way back to the start.
    while (game.moveCount() > 0) {
      history.pop_back();
      game.popMove();
    }
    expectSame(game, history.front());
  }
}

// Taking back a promoting capture must return the captured bishop to the board and leave a game
// equal to one that never played the move.
TEST(GameStateTest, PushThreePopOneEqualsPushTwo) {
  GameState three(SimpleState(state::HIRATE));
  GameState two(SimpleState(state::HIRATE));
  const std::vector<std::string> moves = {"7g7f", "3c3d", "8h2b+"};
  for (const std::string& m : moves) three.pushMove(test::usiMove(three, m));
  for (int i = 0; i < 2; ++i) two.pushMove(test::usiMove(two, moves[i]));
  // The text is parsed in two, where the position is the one before 8h2b+, so it yields the same
  // move that three pops.
  EXPECT_EQ(three.popMove(), test::usiMove(two, "8h2b+"));
  EXPECT_TRUE(three.state() == two.state());
  EXPECT_EQ(three.hashHistory(), two.hashHistory());
  EXPECT_EQ(three.moveStack(), two.moveStack());
  // The position is usable for the next move after the take-back.
  three.pushMove(test::usiMove(three, "2g2f"));
  two.pushMove(test::usiMove(two, "2g2f"));
  EXPECT_TRUE(three.state() == two.state());
  EXPECT_EQ(three.counter(), two.counter());
}

TEST(GameStateTest, MovesComeBackInTheOrderTheyWerePlayed) {
  GameState game(SimpleState(state::HIRATE));
  std::vector<Move> played;
  for (const char* m : {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"}) {
    played.push_back(test::usiMove(game, m));
    game.pushMove(played.back());
  }
  // lastMove(1) is one move before the last: with five moves played, the fourth.
  EXPECT_EQ(game.moveStack().lastMove(1), played[3]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game.moveStack().move(i), played[i]);
  for (int i = 4; i >= 0; --i) EXPECT_EQ(game.popMove(), played[i]);
  // Popping an empty game throws logic_error and leaves the count at zero.
  EXPECT_THROW(game.popMove(), std::logic_error);
  EXPECT_EQ(game.moveCount(), 0);
}

TEST(GameStateTest, PassFlipsTheSideToMoveOnly) {
  GameState game(SimpleState(state::HIRATE));
  const HashKey before = game.hashHistory().back();
  // A pass gives the NORMAL verdict and changes only the turn. Board and hands stay, and the key
  // differs only by flipTurn.
  EXPECT_EQ(game.pushMove(Move::makePass(BLACK)), NORMAL);
  EXPECT_EQ(game.state().turn(), WHITE);
  SimpleState expected(state::HIRATE);
  expected.setTurn(WHITE);
  EXPECT_TRUE(static_cast<const SimpleState&>(game.state()) == expected);
  HashKey flipped = before;
  flipped.flipTurn();
  EXPECT_EQ(game.hashHistory().back(), flipped);
  // A pass of the side not to move is refused.
  EXPECT_THROW(game.pushMove(Move::makePass(BLACK)), std::invalid_argument);
  // The refused pass left the stack alone, so the pop returns the first pass.
  EXPECT_EQ(game.popMove(), Move::makePass(BLACK));
  EXPECT_EQ(game.state().turn(), BLACK);
}

// After 7g7f it is WHITE to move; each refused word is judged in that position.
TEST(GameStateTest, WordsThatAreNoMoveOfThePositionAreRefusedWithoutChange) {
  GameState game(SimpleState(state::HIRATE));
  game.pushMove(test::usiMove(game, "7g7f"));
  const Snapshot before(game);
  const Move refused[] = {
      MOVE_INVALID,
      MOVE_DECLARE_WIN,
      Move(Position(3, 7), Position(3, 6), PAWN, PTYPE_EMPTY, false, BLACK),  // BLACK again
      Move(Position(5, 5), Position(5, 6), PAWN, PTYPE_EMPTY, false, WHITE),  // empty origin
      Move(Position(5, 5), PAWN, WHITE),                                      // nothing in hand
  };
  for (Move move : refused) {
    SCOPED_TRACE(move.intValue());
    EXPECT_THROW(game.pushMove(move), std::invalid_argument);
    // Each refusal throws invalid_argument, and the snapshot proves that nothing changed, not even
    // the hash history.
    expectSame(game, before);
  }
}

struct LoopCase {
  const char* name;
  const char* sfen;
  const char* cycle;  // four USI moves that come back to the start
  // The verdict expected on the twelfth ply, when the start position arises a fourth time.
  Sennichite expected;
};

// Short move loops played until the start position arises a fourth time.
TEST(GameStateTest, FourthArrivalGivesTheRepetitionVerdict) {
  // The verdict names the winner. When one side checks with every move of the cycle, the other
  // side wins, so BLACK's rook checking gives WHITE_WINS. When only some moves check, the result
  // is DRAW.
  const LoopCase cases[] = {
      {"black rook checks every move", "8k/4R4/9/9/9/9/9/9/K8 b - 1", "5b5a 1a1b 5a5b 1b1a", WHITE_WINS},
      {"white rook checks every move", "k8/9/9/9/9/9/9/4r4/8K w - 1", "5h5i 1i1h 5i5h 1h1i", BLACK_WINS},
      {"kings shuffle", "8k/9/9/9/9/9/9/9/K8 b - 1", "9i9h 1a1b 9h9i 1b1a", DRAW},
      {"every other black move checks", "8k/4R4/9/9/9/9/9/9/K8 b - 1", "5b5c 1a1b 5c5b 1b1a", DRAW},
      {"the checker makes the arriving move", "8k/9/9/9/9/9/9/9/K3r4 b - 1", "9i9h 5i5h 9h9i 5h5i", BLACK_WINS},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameState game(test::stateFromSfen(c.sfen));
    const std::vector<std::string> cycle = test::words(c.cycle);
    // Three laps of four moves bring back the start position after plies 3, 7 and 11. Counting the
    // initial position, ply 11 gives its fourth occurrence.
    for (int ply = 0; ply < 12; ++ply) {
      const Move move = test::usiMove(game, cycle[ply % 4]);
      // Confirms each cycle move is legal, so a wrong verdict cannot come from a bad move text.
      ASSERT_EQ(game.isIllegal(move), GameState::LEGAL) << cycle[ply % 4];
      const Sennichite verdict = game.pushMove(move);
      EXPECT_EQ(verdict, ply == 11 ? c.expected : NORMAL) << "ply " << ply;
    }
    EXPECT_EQ(game.counter().occurrenceCount(game.hashHistory().back()), 4);
    // Taken back and played again, the verdict is the same.
    const Move last = game.popMove();
    EXPECT_EQ(game.pushMove(last), c.expected);
  }
}

struct IllegalCase {
  const char* name;
  const char* sfen;
  const char* move;
  // A GameState verdict code: LEGAL or the reason for refusal.
  int expected;
};

TEST(GameStateTest, IsIllegalClassifiesMoves) {
  // Pawn-drop mate is told apart from ordinary drop checks, including the case where the only
  // piece that could take is pinned. Leaving or stepping into check is KING_LEFT_IN_CHECK rather
  // than INVALID_MOVE.
  const IllegalCase cases[] = {
      {"ordinary move", "startpos", "7g7f", GameState::LEGAL},
      {"move of the side not to move", "startpos", "3c3d", GameState::INVALID_MOVE},
      {"piece cannot move so", "startpos", "7g7e", GameState::INVALID_MOVE},
      {"drop without the piece in hand", "startpos", "P*5e", GameState::INVALID_MOVE},
      {"second pawn on a file", "8k/9/9/9/9/9/4P4/9/K8 b P 1", "P*5c", GameState::INVALID_MOVE},
      // White king on 1a hemmed in by its knight and lance, the gold on 1c defends 1b.
      {"pawn drop mate", "7nk/7l1/8G/9/9/9/9/9/K8 b P 1", "P*1b", GameState::PAWN_DROP_CHECKMATE},
      {"undefended pawn drop: the king takes it", "7nk/7l1/9/9/9/9/9/9/K8 b P 1", "P*1b", GameState::LEGAL},
      {"another piece takes the pawn", "7nk/7l1/7sG/9/9/9/9/9/K8 b P 1", "P*1b", GameState::LEGAL},
      {"the only taker is pinned off the pawn's square", "7nk/7g1/8G/9/4B4/9/9/9/K8 b P 1", "P*1b",
       GameState::PAWN_DROP_CHECKMATE},
      {"the taker unpinned", "7nk/7g1/8G/9/9/9/9/9/K8 b P 1", "P*1b", GameState::LEGAL},
      {"pawn drop check with an escape", "8k/9/8G/9/9/9/9/9/K8 b P 1", "P*1b", GameState::LEGAL},
      {"white's pawn drop mate", "k8/9/9/9/9/9/g8/1L7/KN7 w p 1", "P*9h", GameState::PAWN_DROP_CHECKMATE},
      {"gold steps off the rook's file", "4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", "5h4h", GameState::KING_LEFT_IN_CHECK},
      {"gold stays on the rook's file", "4r3k/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", GameState::LEGAL},
      {"king steps onto an attacked square", "3r4k/9/9/9/9/9/9/9/4K4 b - 1", "5i6i", GameState::KING_LEFT_IN_CHECK},
      {"check left unanswered", "4r3k/9/9/9/9/9/9/9/4K3P b - 1", "1i1h", GameState::KING_LEFT_IN_CHECK},
      {"bishop pin, white", "4k4/5s3/9/9/8B/9/9/9/4K4 w - 1", "4b4c", GameState::KING_LEFT_IN_CHECK},
  };
  for (const IllegalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The pieces the text leaves out go to the side not to move, where they change no verdict.
    const Player toMove = test::stateFromSfen(c.sfen).turn();
    // Built again with the left-out pieces given to the side not to move.
    GameState game(test::stateFromSfen(c.sfen, alt(toMove)));
    const Snapshot before(game);
    const Move move = test::usiMove(game, c.move);
    EXPECT_EQ(game.isIllegal(move), c.expected);
    // isIllegal must not change the game.
    expectSame(game, before);
    // The verdict agrees with the reference list of legal moves.
    const std::vector<Move> legal = test::bruteForceLegalMoves(game.state());
    const bool listed = std::find(legal.begin(), legal.end(), move) != legal.end();
    // Only LEGAL moves may appear in the list; every refusal verdict must be absent from it.
    EXPECT_EQ(listed, c.expected == GameState::LEGAL);
  }
}

// Over random games every candidate word is judged as the reference enumerator judges it.
TEST(GameStateTest, IsIllegalAgreesWithTheReferenceOnRandomGames) {
  std::mt19937 random(11);
  for (int game_index = 0; game_index < 4; ++game_index) {
    GameState game(SimpleState(state::HIRATE));
    for (int ply = 0; ply < 80; ++ply) {
      // Every valid move the reference gives is judged, and isIllegal must accept exactly those
      // that are also in the legal list.
      const std::vector<Move> valid = test::bruteForceValidMoves(game.state());
      const std::vector<Move> legal = test::bruteForceLegalMoves(game.state());
      for (Move move : valid) {
        const bool isLegal = std::find(legal.begin(), legal.end(), move) != legal.end();
        ASSERT_EQ(game.isIllegal(move) == GameState::LEGAL, isLegal) << record::csa::moveToStr(move);
      }
      // A game with no legal move ends early.
      if (legal.empty()) break;
      game.pushMove(legal[random() % legal.size()]);
    }
  }
}

TEST(GameStateTest, CloneIsIndependent) {
  GameState game(SimpleState(state::HIRATE));
  for (const char* m : {"7g7f", "3c3d", "2g2f"}) game.pushMove(test::usiMove(game, m));
  game.popMove();  // leaves the source stale
  // Cloned in the stale state, so the copy must show the position after the pop.
  const std::shared_ptr<GameState> copy = game.clone();
  const Snapshot source(game);
  expectSame(*copy, source);
  EXPECT_TRUE(copy->initialState() == game.initialState());

  copy->pushMove(test::usiMove(*copy, "8h2b+"));
  copy->popMove();
  copy->popMove();
  // The copy pushes and pops past the source's history, yet the source must still match its
  // snapshot and the copy must be left with one move.
  expectSame(game, source);
  EXPECT_EQ(copy->moveCount(), 1);
}

// Entries equal to MOVE_INVALID print as %TORYO, and the expected texts fix what each n writes for
// a two-move stack.
TEST(MoveStackTest, DumpWritesTheLastEntries) {
  MoveStack stack;
  const Move a(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move b(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);
  stack.push(a);
  stack.push(b);
  struct Case {
    int n;
    const char* text;
  };
  const Case cases[] = {
      {0, "move stack %TORYO +7776FU -3334FU\n"},
      {1, "move stack +7776FU -3334FU\n"},
      {2, "move stack %TORYO +7776FU -3334FU\n"},
      {3, "move stack\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    stack.dump(os, c.n);
    EXPECT_EQ(os.str(), c.text) << c.n;
  }
  std::ostringstream empty;
  MoveStack().dump(empty, 0);
  EXPECT_EQ(empty.str(), "move stack %TORYO\n");
}

TEST(MoveStackTest, BottomEntriesStayThrough) {
  MoveStack stack;
  EXPECT_EQ(stack.size(), 0);
  // A new stack already holds two entries while size is 0. They stay under pushes and pops, so
  // lastMove(1) with one move pushed finds MOVE_INVALID.
  EXPECT_EQ(stack.entries().size(), 2u);
  const Move a(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  stack.push(a);
  EXPECT_EQ(stack.size(), 1);
  EXPECT_EQ(stack.lastMove(), a);
  EXPECT_EQ(stack.lastMove(1), MOVE_INVALID);
  stack.pop();
  EXPECT_EQ(stack.lastMove(), MOVE_INVALID);
  stack.push(a);
  stack.clear();
  // clear returns the stack to the same state as a new one, bottom entries included.
  EXPECT_EQ(stack, MoveStack());
}

}  // namespace
}  // namespace zuk::game_playing
