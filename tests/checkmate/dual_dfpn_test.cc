#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "checkmate/dual_dfpn.h"
#include "game/move_stack.h"
#include "game/repetition_counter.h"
#include "mate_fixtures.h"
#include "record/usi.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using hash::BoardKey;
using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;
using test::stand;

SimpleState orientedDualDfpn(const char* sfen, bool turned) {
  const SimpleState s = test::stateFromSfen(sfen);
  return turned ? test::flipped(s) : s;
}

Move orientedDualDfpn(Move m, bool turned) { return turned ? test::flipped(m) : m; }

// The defending king at 5a between its lances, a pawn of the attacker on 5c: a gold or a rook
// dropped on 5b mates, and so does a dragon reaching 5b from 9b, outside the king's surroundings.
constexpr const char* GOLD_MATE = "3lkl3/9/4P4/9/9/9/9/9/4K4 b G 1";
constexpr const char* ROOK_MATE = "3lkl3/9/4P4/9/9/9/9/9/4K4 b R 1";
constexpr const char* DRAGON_MATE = "3lkl3/+R8/4P4/9/9/9/9/9/4K4 b - 1";
// The gold mate with a pawn of the attacker far from both kings.
constexpr const char* GOLD_MATE_FAR_PAWN = "3lkl3/9/4P4/9/9/9/P8/9/4K4 b G 1";
// A mate of seven plies that no short try finds.
constexpr const char* LONG_MATE = "k8/9/9/9/9/9/9/2K6/9 b RBL 1";
constexpr const char* NO_MATE = "4k4/9/9/9/9/9/9/9/4K4 b G 1";

// One question: the position with its key and a path at the root of a search.
struct Question {
  explicit Question(const SimpleState& s) : state(s), key(HashKey::fromState(s)), path(s.turn()) {}
  Question(const SimpleState& s, const PathEncoding& p) : state(s), key(HashKey::fromState(s)), path(p) {}

  NumEffectState state;
  HashKey key;
  PathEncoding path;
};

bool wins(DualDfpn& service, const Question& q, int limit, Move* best = nullptr) {
  Move move;
  const bool answer = service.isWinningState(limit, q.state, q.key, q.path, move, MOVE_INVALID);
  if (best != nullptr) *best = move;
  return answer;
}

bool wins(DualDfpn& service, const SimpleState& s, int limit, Move* best = nullptr) {
  return wins(service, Question(s), limit, best);
}

const DualDfpn::OracleStore::List* oracleList(DualDfpn& service, const NumEffectState& s, bool wide) {
  const Player attacker = s.turn();
  const Position king = s.kingSquareOf(alt(attacker));
  const HashKey region = wide ? DualDfpn::regionKey5x3(s, king) : DualDfpn::regionKey3x3(s, king);
  const auto& entries = service.shared().oracle_stores[playerToIndex(attacker)].entries;
  const auto found = entries.find(region);
  return found == entries.end() ? nullptr : &found->second;
}

// Distinct boards with fresh records; every third proven and every third searched past the
// collection threshold, so that a collection shows which records it keeps.
void fillTable(DfpnTable& table, std::uint32_t count, std::uint32_t first) {
  for (std::uint32_t i = first; i < first + count; ++i) {
    const HashKey key(BoardKey(i * 2 + 2, i, i ^ 0x5555, 11), 0);
    DfpnRecord record;
    if (i % 3 == 1) record.proof_disproof = ProofDisproof::Checkmate();
    if (i % 3 == 2) record.node_count = DualDfpn::GC_THRESHOLD;
    table.store(key, record);
  }
}

// A poll that counts its calls and says stop once it has been called `stopAt` times (0: never).
struct CountingPoll {
  int calls = 0;
  int stopAt = 0;
  static bool poll(void* context) {
    auto* self = static_cast<CountingPoll*>(context);
    ++self->calls;
    return self->stopAt != 0 && self->calls >= self->stopAt;
  }
};

TEST(DualDfpnTest, AStopPollEndsTheSearchUnsolvedAndNoPollChangesNoAnswer) {
  const Question q(test::stateFromSfen(LONG_MATE));
  DualDfpn reference;
  ASSERT_TRUE(wins(reference, q, 100000));
  const std::uint32_t fullCount = reference.totalNodeCount();

  DualDfpn stopped;
  CountingPoll stopAtOnce{0, 1};
  stopped.setStopPoll(&CountingPoll::poll, &stopAtOnce, 16);
  EXPECT_FALSE(wins(stopped, q, 100000)) << "stopped before the proof";
  EXPECT_EQ(stopAtOnce.calls, 1);
  EXPECT_LT(stopped.totalNodeCount(), fullCount);
  stopped.setStopPoll(nullptr, nullptr, 0);
  EXPECT_TRUE(wins(stopped, q, 100000)) << "without the poll the same service proves the mate";
  EXPECT_EQ(stopAtOnce.calls, 1) << "a cleared poll is not called";

  DualDfpn polled;
  CountingPoll never{0, 0};
  polled.setStopPoll(&CountingPoll::poll, &never, 16);
  Move best = MOVE_INVALID, referenceBest = MOVE_INVALID;
  EXPECT_TRUE(wins(polled, q, 100000, &best));
  wins(reference, q, 100000, &referenceBest);
  EXPECT_EQ(best, referenceBest);
  EXPECT_GT(never.calls, 0);
  EXPECT_EQ(polled.totalNodeCount(), fullCount);
}

TEST(DualDfpnTest, ANewServiceHasCountedNothingAndHasEmptyStores) {
  DualDfpn service(-1, -1);
  EXPECT_EQ(service.totalNodeCount(), 0u);
  EXPECT_EQ(service.mainNodeCount(), 0u);
  for (const Player p : {BLACK, WHITE}) {
    EXPECT_EQ(service.tableFor(p).size(), 0u);
    EXPECT_EQ(service.tableFor(p).attack(), p);
    EXPECT_EQ(service.smallTableFor(p).attack(), p);
    EXPECT_EQ(service.shared().oracle_stores[playerToIndex(p)].defender, alt(p));
  }
}

// A proof found by a search is kept as an oracle under both surroundings keys; a later question
// whose defending king stands in the same surroundings is answered by replaying it, and the
// replay's nodes count in the total but not in the main count.
TEST(DualDfpnTest, AProofAnswersAPositionWithTheSameKingSurroundings) {
  for (const bool turned : {false, true}) {
    DualDfpn service;
    const Question first(orientedDualDfpn(GOLD_MATE, turned));
    Move best;
    ASSERT_TRUE(wins(service, first, 1000, &best));
    EXPECT_EQ(best, orientedDualDfpn(Move(Position(5, 2), GOLD, BLACK), turned));
    const std::uint32_t mainNodes = service.mainNodeCount();
    EXPECT_GT(mainNodes, 0u);
    EXPECT_EQ(service.totalNodeCount(), mainNodes);
    for (const bool wide : {true, false}) {
      const DualDfpn::OracleStore::List* list = oracleList(service, first.state, wide);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->size(), 1u);
      const DualDfpn::OracleEntry& entry = (*list)[0];
      EXPECT_EQ(entry.key, first.key);
      EXPECT_EQ(entry.white_hand, PieceStand::fromState(WHITE, first.state));
      EXPECT_EQ(entry.proof_pieces, stand({{GOLD, 1}}));
      EXPECT_EQ(entry.serial, 0u);
      EXPECT_FALSE(entry.attacker_in_check);
    }

    const Question similar(orientedDualDfpn(GOLD_MATE_FAR_PAWN, turned));
    ASSERT_TRUE(wins(service, similar, 1000, &best));
    EXPECT_EQ(best, orientedDualDfpn(Move(Position(5, 2), GOLD, BLACK), turned));
    EXPECT_EQ(service.mainNodeCount(), mainNodes);
    EXPECT_GT(service.totalNodeCount(), mainNodes);
    EXPECT_EQ(service.totalNodeCount(), mainNodes + service.shared().oracle_node_count);
  }
}

// Budgets up to 20 replay oracles without writing the table, larger ones store what the replay
// proves.
TEST(DualDfpnTest, SmallBudgetsReplayOraclesWithoutWriting) {
  struct Case {
    int limit;
    bool writes;
  };
  for (const Case c : {Case{1, false}, Case{20, false}, Case{21, true}, Case{1000, true}}) {
    for (const bool turned : {false, true}) {
      DualDfpn service;
      const SimpleState first = orientedDualDfpn(GOLD_MATE, turned);
      ASSERT_TRUE(wins(service, first, 1000));
      const Question similar(orientedDualDfpn(GOLD_MATE_FAR_PAWN, turned));
      DfpnTable& table = service.tableFor(similar.state.turn());
      const std::uint32_t size = table.size();
      EXPECT_TRUE(wins(service, similar, c.limit)) << c.limit;
      EXPECT_EQ(table.size() > size, c.writes) << c.limit;
      EXPECT_GT(service.shared().oracle_node_count, 0u) << c.limit;
    }
  }
}

// Budgets up to 79 search the worker's private table, larger ones the shared table. A proof on
// the private table is searched again there with proof pieces, and the oracle carries them.
TEST(DualDfpnTest, BudgetsBelowEightySearchThePrivateTable) {
  for (const int limit : {1, 79, 80, 1000}) {
    for (const bool turned : {false, true}) {
      DualDfpn service;
      const Question q(orientedDualDfpn(GOLD_MATE, turned));
      const Player attacker = q.state.turn();
      ASSERT_TRUE(wins(service, q, limit)) << limit;
      const bool small = limit <= 79;
      EXPECT_EQ(service.smallTableFor(attacker).size() > 0, small) << limit;
      EXPECT_EQ(service.tableFor(attacker).size() > 0, !small) << limit;
      const DualDfpn::OracleStore::List* list = oracleList(service, q.state, true);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ((*list)[0].proof_pieces, stand({{GOLD, 1}})) << limit;
    }
  }
}

TEST(DualDfpnTest, APrivateTableIsEmptiedAtFortyThousandRecords) {
  for (const std::uint32_t records : {39999u, 40000u}) {
    DualDfpn service;
    DfpnTable& small = service.smallTableFor(BLACK);
    fillTable(small, records, 0);
    EXPECT_TRUE(wins(service, test::stateFromSfen(GOLD_MATE), 20));
    if (records < DualDfpn::SMALL_TABLE_CLEAR_SIZE)
      EXPECT_GT(small.size(), records);
    else
      EXPECT_LT(small.size(), 10u);
    EXPECT_EQ(service.smallTableFor(WHITE).size(), 0u);
  }
}

// A list keeps its first entry; later proofs under the same surroundings take the second place.
// Each proof here needs a piece the earlier proofs' pieces do not cover, so that no replay answers
// it and each is found by a search.
TEST(DualDfpnTest, AnOracleListKeepsItsFirstEntryAndReplacesItsSecond) {
  for (const bool turned : {false, true}) {
    DualDfpn service;
    const Question gold(orientedDualDfpn(GOLD_MATE, turned));
    const Question rook(orientedDualDfpn(ROOK_MATE, turned));
    const Question dragon(orientedDualDfpn(DRAGON_MATE, turned));
    for (const Question* q : {&gold, &rook, &dragon}) ASSERT_TRUE(wins(service, *q, 1000));
    EXPECT_EQ(service.shared().oracle_node_count, 0u);
    for (const bool wide : {true, false}) {
      const DualDfpn::OracleStore::List* list = oracleList(service, gold.state, wide);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->size(), 2u);
      EXPECT_EQ((*list)[0].key, gold.key);
      EXPECT_EQ((*list)[0].serial, 0u);
      EXPECT_EQ((*list)[1].key, dragon.key);
      EXPECT_EQ((*list)[1].serial, 2u);
      EXPECT_EQ((*list)[1].proof_pieces, PieceStand());
    }
  }
}

// With budget 0 an oracle try that stays unsolved answers false before the cheap searches; a
// skipped entry is no try. The private table holds a proof that the budget-0 search would find.
// The list under the wide surroundings key is the one used whenever that key is present.
TEST(DualDfpnTest, BudgetZeroEndsAfterAnUnsolvedOracleTry) {
  struct Entry {
    bool present;
    PieceStand proofPieces;
    bool inCheck;
  };
  const Entry none{false, PieceStand(), false};
  const Entry tried{true, PieceStand(), false};
  struct Case {
    const char* name;
    Entry wide;
    Entry narrow;
    bool answer;
  };
  const Case cases[] = {
      {"no list", none, none, true},
      {"tried", tried, none, false},
      {"pieces not held", {true, stand({{GOLD, 1}}), false}, none, true},
      {"other check state", {true, PieceStand(), true}, none, true},
      {"tried under the narrow key", none, tried, false},
      {"wide list skipped, narrow list not read", {true, stand({{GOLD, 1}}), false}, tried, true},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      DualDfpn service;
      const Question q(orientedDualDfpn(LONG_MATE, turned));
      const Player attacker = q.state.turn();
      Move best;
      ASSERT_TRUE(service.prepareDfpnSmall(attacker)
                      .hasCheckmateMove(q.state, q.key, q.path, 100000, best, MOVE_INVALID)
                      .isProven());
      const Position king = q.state.kingSquareOf(alt(attacker));
      auto& entries = service.shared().oracle_stores[playerToIndex(attacker)].entries;
      const std::pair<Entry, HashKey> slots[] = {{c.wide, DualDfpn::regionKey5x3(q.state, king)},
                                                 {c.narrow, DualDfpn::regionKey3x3(q.state, king)}};
      for (const auto& [entry, region] : slots) {
        if (!entry.present) continue;
        DualDfpn::OracleEntry unrelated;
        unrelated.key = HashKey::fromState(orientedDualDfpn(NO_MATE, turned));
        unrelated.proof_pieces = entry.proofPieces;
        unrelated.attacker_in_check = entry.inCheck;
        entries[region].pushBack(unrelated);
      }
      EXPECT_EQ(wins(service, q, 0), c.answer) << c.name;
      EXPECT_EQ(service.shared().oracle_node_count > 0, c.answer == false) << c.name;
    }
  }
}

// An oracle try that finds the position disproven in the table (here: a position of the game's
// history) ends the question at once, before any search.
TEST(DualDfpnTest, AnOracleDisproofEndsTheQuestion) {
  for (const bool turned : {false, true}) {
    DualDfpn service;
    ASSERT_TRUE(wins(service, orientedDualDfpn(GOLD_MATE, turned), 1000));
    ASSERT_TRUE(wins(service, orientedDualDfpn(ROOK_MATE, turned), 1000));
    const Question marked(orientedDualDfpn(GOLD_MATE_FAR_PAWN, turned));
    const Player attacker = marked.state.turn();
    service.prepareDfpn(attacker).markHistoryPosition(marked.key, PieceStand::fromState(WHITE, marked.state));
    const std::uint32_t mainNodes = service.mainNodeCount();
    EXPECT_FALSE(wins(service, marked, 1000));
    EXPECT_EQ(service.mainNodeCount(), mainNodes);
    EXPECT_TRUE(service.shared().loop_keys.empty());
    EXPECT_EQ(service.smallTableFor(attacker).size(), 0u);
  }
}

// A position whose search ended in a loop is refused at a path with the same code, whatever its
// depth, and only after the table had no proof.
TEST(DualDfpnTest, ALoopPathRefusesOnlyTheSameCode) {
  const PathEncoding looped(BLACK, 4);
  PathEncoding other(BLACK, 4);
  other.pushMove(Move(Position(1, 7), Position(1, 6), PAWN, PTYPE_EMPTY, false, BLACK));
  other.pushMove(Move(Position(9, 3), Position(9, 4), PAWN, PTYPE_EMPTY, false, WHITE));
  struct Case {
    const char* name;
    PathEncoding asked;
    bool provenBefore;
    bool answer;
  };
  const Case cases[] = {
      {"same path", looped, false, false},
      {"same code, other depth", PathEncoding(BLACK, 9), false, false},
      {"other code", other, false, true},
      {"proven in the table", looped, true, true},
  };
  for (const Case& c : cases) {
    DualDfpn service;
    const SimpleState s = test::stateFromSfen(GOLD_MATE);
    if (c.provenBefore) {
      Move best;
      ASSERT_TRUE(service.prepareDfpn(BLACK)
                      .hasCheckmateMove(NumEffectState(s), HashKey::fromState(s), looped, 1000, best, MOVE_INVALID)
                      .isProven());
    }
    service.shared().loop_keys[HashKey::fromState(s)].push_back(looped);
    EXPECT_EQ(wins(service, Question(s, c.asked), 1000), c.answer) << c.name;
  }
}

TEST(DualDfpnTest, ANegativeBudgetIsBudgetZero) {
  for (const int limit : {-1, INT_MIN}) {
    for (const bool turned : {false, true}) {
      DualDfpn zero;
      DualDfpn negative;
      const Question q(orientedDualDfpn(LONG_MATE, turned));
      EXPECT_FALSE(wins(zero, q, 0));
      EXPECT_FALSE(wins(negative, q, limit));
      EXPECT_EQ(negative.totalNodeCount(), zero.totalNodeCount());
      EXPECT_LE(negative.totalNodeCount(), 2u);
      const Question mated(orientedDualDfpn("3lkl3/4G4/4P4/9/9/9/9/9/4K4 w - 1", turned));
      EXPECT_EQ(negative.isLosingState(limit, mated.state, mated.key, mated.path, MOVE_INVALID),
                zero.isLosingState(0, mated.state, mated.key, mated.path, MOVE_INVALID));
      EXPECT_EQ(negative.totalNodeCount(), zero.totalNodeCount());
    }
  }
}

TEST(DualDfpnTest, NoDefendingKingMeansNoMate) {
  DualDfpn service;
  EXPECT_FALSE(wins(service, test::stateFromSfen("9/9/9/9/9/9/9/9/4K4 b RG 1"), 1000));
  EXPECT_EQ(service.totalNodeCount(), 0u);
  EXPECT_TRUE(service.shared().oracle_stores[0].entries.empty());
}

TEST(DualDfpnTest, LosingStateNeedsAProvenMateOtherThanByAPawnDrop) {
  // WHITE's king on 5a between its lances; BLACK's pawn on 5b, supported by golds on 4c and 6c.
  const char* pawnMated = "3lkl3/4P4/3G1G3/9/9/9/9/9/4K4 w - 1";
  struct Case {
    const char* name;
    const char* sfen;
    Move lastMove;
    bool lost;
  };
  const Case cases[] = {
      {"mated by a pawn push", pawnMated, Move(Position(5, 3), Position(5, 2), PAWN, PTYPE_EMPTY, false, BLACK), true},
      {"mated by a pawn drop", pawnMated, Move(Position(5, 2), PAWN, BLACK), false},
      {"not in check", "3lkl3/9/3GPG3/9/9/9/9/9/4K4 w - 1", MOVE_INVALID, false},
      {"in check with an escape", "4k4/4P4/3G5/9/9/9/9/9/4K4 w - 1", MOVE_INVALID, false},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      DualDfpn service;
      const Question q(orientedDualDfpn(c.sfen, turned));
      EXPECT_EQ(service.isLosingState(1000, q.state, q.key, q.path, orientedDualDfpn(c.lastMove, turned)), c.lost)
          << c.name;
      EXPECT_TRUE(service.shared().oracle_stores[0].entries.empty());
      EXPECT_TRUE(service.shared().oracle_stores[1].entries.empty());
      EXPECT_EQ(service.smallTableFor(BLACK).size() + service.smallTableFor(WHITE).size(), 0u);
    }
  }
  // Only searches count: a question on a side not in check adds nothing, after another search too.
  DualDfpn service;
  const Question mated(test::stateFromSfen(pawnMated));
  ASSERT_TRUE(service.isLosingState(1000, mated.state, mated.key, mated.path, MOVE_INVALID));
  const std::uint32_t nodes = service.mainNodeCount();
  EXPECT_GT(nodes, 0u);
  const Question free(test::stateFromSfen(cases[2].sfen));
  EXPECT_FALSE(service.isLosingState(1000, free.state, free.key, free.path, MOVE_INVALID));
  EXPECT_EQ(service.mainNodeCount(), nodes);
}

TEST(DualDfpnTest, CopiesShareTablesAndCountersButNotWorkers) {
  DualDfpn first;
  DualDfpn other(first);
  EXPECT_EQ(&first.shared(), &other.shared());
  const SimpleState mate = test::stateFromSfen(GOLD_MATE);
  ASSERT_TRUE(wins(first, mate, 1000));
  EXPECT_EQ(other.tableFor(BLACK).size(), first.tableFor(BLACK).size());
  EXPECT_EQ(other.totalNodeCount(), first.totalNodeCount());
  // The other copy's budget-0 question is answered by what the first found.
  EXPECT_TRUE(wins(other, mate, 0));
  const std::uint32_t total = first.totalNodeCount();
  ASSERT_TRUE(wins(other, test::stateFromSfen(ROOK_MATE), 50));
  EXPECT_GT(first.totalNodeCount(), total);
  EXPECT_GT(other.smallTableFor(BLACK).size(), 0u);
  EXPECT_EQ(first.smallTableFor(BLACK).size(), 0u);
}

TEST(DualDfpnTest, CollectionStartsAtThreeHundredTwentyThousandRecords) {
  DualDfpn service;
  fillTable(service.tableFor(BLACK), 200000, 0);
  fillTable(service.tableFor(WHITE), 119999, 200000);
  service.runGC();
  EXPECT_EQ(service.tableFor(BLACK).size() + service.tableFor(WHITE).size(), 319999u);
  fillTable(service.tableFor(WHITE), 1, 319999);
  service.runGC();
  // Kept: the proven records and those searched with at least 10 nodes, in both tables.
  EXPECT_EQ(service.tableFor(BLACK).size(), 133333u);
  EXPECT_EQ(service.tableFor(WHITE).size(), 80000u);
}

// A game in which BLACK checks on moves 1, 3, 5 and 7 while WHITE steps aside, interposes a
// dropped gold (move 4) and takes the rook with its king (move 6).
struct Game {
  std::vector<SimpleState> positions;  // positions[n]: after n moves
  std::vector<Move> moves;
};

Game historyGame(bool turned) {
  const char* texts[] = {"R*5e", "5a6a", "5e6e", "G*6b", "6e6b", "6a6b", "G*6c"};
  NumEffectState s(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b RGg 1"));
  Game game;
  game.positions.push_back(s);
  for (const char* text : texts) {
    const Move m = record::usi::strToMove(text, s);
    s.makeMove(m);
    game.moves.push_back(m);
    game.positions.push_back(s);
  }
  if (turned) {
    for (SimpleState& p : game.positions) p = test::flipped(p);
    for (Move& m : game.moves) m = test::flipped(m);
  }
  return game;
}

// Marks the history after `played` moves for the attacker, with the counter and the move stack
// of those moves.
void markHistory(DualDfpn& service, const Game& game, int played, Player attacker) {
  NumEffectState s(game.positions[0]);
  game_playing::RepetitionCounter counter(s);
  game_playing::MoveStack stack;
  for (int i = 0; i < played; ++i) {
    counter.pushMove(s, game.moves[static_cast<std::size_t>(i)]);
    stack.push(game.moves[static_cast<std::size_t>(i)]);
    s.makeMove(game.moves[static_cast<std::size_t>(i)]);
  }
  service.markGameHistory(counter, stack, game.positions[static_cast<std::size_t>(played)], attacker);
}

// The attacker's run of c checks marks the c - 1 positions before the current one, newest first,
// each with WHITE's hand of that position as the moves in between left it.
TEST(DualDfpnTest, GameHistoryMarksThePositionsOfTheAttackersRunOfChecks) {
  struct Case {
    int played;
    std::vector<int> marked;
  };
  const Case cases[] = {
      {0, {}}, {1, {}}, {2, {}}, {3, {2}}, {5, {4, 3}}, {6, {5, 4}}, {7, {6, 5, 4}},
  };
  for (const bool turned : {false, true}) {
    const Game game = historyGame(turned);
    const Player attacker = turned ? WHITE : BLACK;
    for (const Case& c : cases) {
      DualDfpn service;
      markHistory(service, game, c.played, attacker);
      markHistory(service, game, c.played, alt(attacker));  // no run of checks: nothing
      const DfpnTable& table = service.tableFor(attacker);
      EXPECT_EQ(table.size(), c.marked.size()) << c.played;
      EXPECT_EQ(service.tableFor(alt(attacker)).size(), 0u) << c.played;
      for (std::size_t n = 0; n < game.positions.size(); ++n) {
        const SimpleState& p = game.positions[n];
        const DfpnRecord r = table.probe(HashKey::fromState(p), PieceStand::fromState(WHITE, p));
        const bool expected = std::find(c.marked.begin(), c.marked.end(), static_cast<int>(n)) != c.marked.end();
        EXPECT_EQ(r.proof_disproof == ProofDisproof::NoCheckmate(), expected) << c.played << " " << n;
        if (!expected) continue;
        EXPECT_EQ(r.white_hand, PieceStand::fromState(WHITE, p)) << c.played << " " << n;
        EXPECT_EQ(r.proof_disproof_pieces, PieceStand::fromState(alt(attacker), p)) << c.played << " " << n;
      }
    }
  }
}

// Searches of the attacker take a marked position as no mate: here the position after the drop
// on 6b, where BLACK's capture 6e6b checks again.
TEST(DualDfpnTest, AMarkedPositionIsNoMateForTheAttacker) {
  const Game game = historyGame(false);
  DualDfpn service;
  markHistory(service, game, 5, BLACK);
  const Question q(game.positions[4]);
  EXPECT_FALSE(wins(service, q, 1000));
  EXPECT_EQ(service.mainNodeCount(), 1u);
}

// One service answers a seeded corpus: its verdicts agree with a plain search on a fresh table,
// and a mate found once answers, by a replay alone, the same position with a pawn added far
// from the defender's king.
TEST(DualDfpnTest, SeededEndgamesAgreeWithTheSearchAndProofsAnswerSimilarPositions) {
  constexpr int LIMIT = 3000;
  std::mt19937 rng(2707);
  DualDfpn service;
  Dfpn& reference = test::sharedDfpn();
  const auto verdict = [&](const SimpleState& s) {
    DfpnTable table(s.turn());
    reference.setTable(&table);
    const Question q(s);
    Move best;
    const ProofDisproof answer = reference.hasCheckmateMove(q.state, q.key, q.path, LIMIT, best, MOVE_INVALID);
    reference.setTable(nullptr);
    return answer;
  };
  int proofs = 0, disproofs = 0, replayed = 0, searchedAgain = 0;
  for (int i = 0; i < 300; ++i) {
    const SimpleState s = test::randomEndgame(rng);
    const ProofDisproof expected = verdict(s);
    Move best;
    const bool answer = wins(service, s, LIMIT, &best);
    if (expected.isProven()) {
      ++proofs;
      ASSERT_TRUE(answer) << i;
      const std::vector<Move> checks = test::referenceChecks(s);
      ASSERT_NE(std::find(checks.begin(), checks.end(), best), checks.end()) << i;
    } else if (expected.isDisproven() && !expected.isLoop()) {
      ++disproofs;
      ASSERT_FALSE(answer) << i;
    }
    if (!answer) continue;
    const std::vector<SimpleState> similar = test::farPawnVariants(s, 1);
    if (similar.empty() || !verdict(similar[0]).isProven()) continue;
    const std::uint32_t mainNodes = service.mainNodeCount();
    const std::uint32_t oracleNodes = service.shared().oracle_node_count;
    ASSERT_TRUE(wins(service, similar[0], LIMIT, &best)) << i;
    if (service.mainNodeCount() == mainNodes && service.shared().oracle_node_count > oracleNodes)
      ++replayed;
    else
      ++searchedAgain;
  }
  EXPECT_GT(proofs, 15);
  EXPECT_GT(disproofs, 100);
  // A replay may fail where the added pawn changes the mate (it can shut a lane the proof used);
  // on this corpus one does.
  EXPECT_GT(replayed, 15);
  EXPECT_LE(searchedAgain, replayed / 10);
  RecordProperty("replayed", replayed);
  RecordProperty("searched again", searchedAgain);
}

// The kings' surroundings: a block of three ranks by five (or three) files around the defender's
// king, moved inward at the edges.
TEST(DualDfpnTest, RegionKeysCoverTheBlockAroundTheKing) {
  struct Case {
    Position king;
    Position changed;
    bool wideChanges;
    bool narrowChanges;
  };
  const Case cases[] = {
      {Position(5, 5), Position(5, 4), true, true},   {Position(5, 5), Position(3, 5), true, false},
      {Position(5, 5), Position(7, 6), true, false},  {Position(5, 5), Position(2, 5), false, false},
      {Position(5, 5), Position(5, 7), false, false}, {Position(1, 1), Position(3, 3), true, true},
      {Position(1, 1), Position(5, 3), true, false},  {Position(1, 1), Position(6, 1), false, false},
      {Position(1, 1), Position(1, 4), false, false}, {Position(9, 9), Position(5, 7), true, false},
      {Position(9, 9), Position(7, 7), true, true},   {Position(9, 9), Position(4, 9), false, false},
      {Position(2, 5), Position(1, 6), true, true},   {Position(2, 5), Position(5, 5), true, false},
  };
  for (const Case& c : cases) {
    SimpleState base = test::stateFromSfen("9/9/9/9/9/9/9/9/9 b - 1");
    base.setPiece(WHITE, c.king, KING);
    base.setPiece(BLACK, Position(9, 1) == c.king ? Position(8, 1) : Position(9, 1), KING);
    SimpleState changed = base;
    changed.setPiece(BLACK, c.changed, GOLD);
    const bool wide = DualDfpn::regionKey5x3(changed, c.king) != DualDfpn::regionKey5x3(base, c.king);
    const bool narrow = DualDfpn::regionKey3x3(changed, c.king) != DualDfpn::regionKey3x3(base, c.king);
    EXPECT_EQ(wide, c.wideChanges) << c.king << " " << c.changed;
    EXPECT_EQ(narrow, c.narrowChanges) << c.king << " " << c.changed;
  }
  // Neither the side to move nor the hands take part.
  const SimpleState a = test::stateFromSfen("3lkl3/9/4P4/9/9/9/9/9/4K4 b G 1");
  const SimpleState b = test::stateFromSfen("3lkl3/9/4P4/9/9/9/9/9/4K4 w R2p 1");
  EXPECT_EQ(DualDfpn::regionKey5x3(a, Position(5, 1)), DualDfpn::regionKey5x3(b, Position(5, 1)));
  EXPECT_EQ(DualDfpn::regionKey3x3(a, Position(5, 1)), DualDfpn::regionKey3x3(b, Position(5, 1)));
}

// What a service tells of one question: the answer, the mate's first move, and every count and
// size that a later question could depend on.
struct Told {
  bool answer = false;
  Move best;
  std::uint32_t total = 0, main = 0, oracle = 0;
  std::uint32_t tables[2] = {0, 0}, small[2] = {0, 0};
  std::size_t oracles[2] = {0, 0};
  std::size_t loops = 0;
  int distance = -1;
  bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Told& t) {
  return os << (t.answer ? "yes " : "no ") << t.best << " nodes " << t.total << "/" << t.main << "/" << t.oracle
            << " tables " << t.tables[0] << "," << t.tables[1] << " small " << t.small[0] << "," << t.small[1]
            << " oracles " << t.oracles[0] << "," << t.oracles[1] << " loops " << t.loops << " distance " << t.distance;
}

bool sideToMoveInCheck(const NumEffectState& s) {
  const Position king = s.kingSquareOf(s.turn());
  return king.isOnBoard() && s.hasEffectAt(alt(s.turn()), king);
}

// Asks the side to move's question: mated when in check, else mating.
Told ask(DualDfpn& service, const SimpleState& s, int limit) {
  const Question q(s);
  const Player turn = s.turn();
  const bool inCheck = sideToMoveInCheck(q.state);
  Told told;
  if (inCheck) {
    told.answer = service.isLosingState(limit, q.state, q.key, q.path, MOVE_INVALID);
  } else {
    told.answer = wins(service, q, limit, &told.best);
    if (!told.answer) told.best = Move();
  }
  told.total = service.totalNodeCount();
  told.main = service.mainNodeCount();
  told.oracle = service.shared().oracle_node_count;
  for (const Player p : {BLACK, WHITE}) {
    const int i = playerToIndex(p);
    told.tables[i] = service.tableFor(p).size();
    told.small[i] = service.smallTableFor(p).size();
    told.oracles[i] = service.shared().oracle_stores[i].entries.size();
  }
  told.loops = service.shared().loop_keys.size();
  told.distance = service.distance(inCheck ? alt(turn) : turn, q.key);
  return told;
}

// The positions of the questions: mates and no mates, a rook that checks for ever (a loop), a
// mated king and one in check with an escape, then the frozen seeded endgames; each as it is and
// turned round, so that both players attack.
std::vector<SimpleState> sequencePositions() {
  std::vector<const char*> sfens = {GOLD_MATE,
                                    GOLD_MATE_FAR_PAWN,
                                    ROOK_MATE,
                                    DRAGON_MATE,
                                    LONG_MATE,
                                    NO_MATE,
                                    "9/9/3K5/9/9/9/7k1/9/9 b R 1",
                                    "3lkl3/4G4/4P4/9/9/9/9/9/4K4 w - 1",
                                    "4k4/4P4/3G5/9/9/9/9/9/4K4 w - 1"};
  for (const test::MateFixture& f : test::MATE_FIXTURES) sfens.push_back(f.sfen);
  std::vector<SimpleState> positions;
  for (const char* sfen : sfens)
    for (const bool turned : {false, true}) positions.push_back(orientedDualDfpn(sfen, turned));
  return positions;
}

// A search's use of its service: the history of a game with a run of checks marked for each
// attacker, then every position at every budget, and the game's positions too. With `poison`
// the worker's tree is filled with values no search writes before each question.
std::vector<Told> askSequence(DualDfpn& service, bool poison) {
  const Game games[] = {historyGame(false), historyGame(true)};
  markHistory(service, games[0], 5, BLACK);
  markHistory(service, games[1], 7, WHITE);
  std::vector<SimpleState> positions = sequencePositions();
  for (const Game& game : games) positions.insert(positions.end(), game.positions.begin(), game.positions.end());
  std::vector<Told> told;
  // Before any search: what the marking left, and only that, is met at distance 0.
  for (const SimpleState& s : positions) {
    Told distances;
    distances.distance = service.distance(BLACK, HashKey::fromState(s));
    told.push_back(distances);
  }
  for (const int limit : {0, 20, 79, 200, 1000, 5000}) {
    for (const SimpleState& s : positions) {
      // Any entry point attaches the worker to a table before it searches, so reaching the tree
      // this way changes no answer.
      if (poison) test::poisonTree(service.prepareDfpn(BLACK));
      told.push_back(ask(service, s, limit));
    }
    service.runGC();
  }
  return told;
}

// Everything a service can hold: seeded endgames at three budgets, tables filled past several
// growths of their bucket arrays, a loop path, the escape check turned off, the attackers'
// tables swapped, a history marked.
void useHard(DualDfpn& service) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 60; ++i) {
    const SimpleState s = test::randomEndgame(rng);
    for (const int limit : {20, 300, 3000}) wins(service, s, limit);
  }
  fillTable(service.tableFor(BLACK), 5000, 1000000);
  fillTable(service.tableFor(WHITE), 5000, 2000000);
  fillTable(service.smallTableFor(BLACK), 3000, 3000000);
  fillTable(service.smallTableFor(WHITE), 3000, 4000000);
  const SimpleState gold = test::stateFromSfen(GOLD_MATE);
  service.shared().loop_keys[HashKey::fromState(gold)].push_back(PathEncoding(BLACK));
  service.shared().verify_full_escapes[1] = false;
  service.tableFor(BLACK).setAttack(WHITE);
  service.smallTableFor(WHITE).setAttack(BLACK);
  service.shared().oracle_stores[0].defender = BLACK;
  markHistory(service, historyGame(false), 7, BLACK);
}

// A service cleared after heavy use answers a search's sequence of questions exactly as a new
// one does (answers, mating moves, node counts, what its tables and stores hold), even with its
// tree filled with junk before every question, and again when cleared after that sequence. It
// keeps its bucket arrays and its tree.
TEST(DualDfpnTest, AClearedServiceAnswersAsANewOne) {
  std::vector<Told> expected;
  {
    DualDfpn fresh(-1, -1);
    expected = askSequence(fresh, false);
  }
  // The sequence reaches every source of answers: searches of both tables, replays, loops.
  const auto count = [&](auto what) { return std::count_if(expected.begin(), expected.end(), what); };
  EXPECT_GT(count([](const Told& t) { return t.answer; }), 50);
  EXPECT_GT(count([](const Told& t) { return !t.answer; }), 50);
  EXPECT_GT(expected.back().oracle, 0u);
  EXPECT_GT(expected.back().loops, 0u);
  EXPECT_GT(count([](const Told& t) { return t.small[0] > 0 && t.small[1] > 0; }), 0);
  EXPECT_GT(count([](const Told& t) { return t.distance >= 0; }), 50);
  DualDfpn service(-1, -1);
  useHard(service);
  const std::size_t buckets = service.tableFor(BLACK).bucketCount();
  const DfpnSearchTree* tree = &service.prepareDfpn(BLACK).tree();
  test::poisonTree(service.prepareDfpn(BLACK));
  service.clear();
  EXPECT_EQ(service.tableFor(BLACK).bucketCount(), buckets);
  EXPECT_EQ(&service.prepareDfpn(BLACK).tree(), tree);
  for (const bool poison : {true, false}) {
    const std::vector<Told> told = askSequence(service, poison);
    ASSERT_EQ(told.size(), expected.size());
    for (std::size_t i = 0; i < told.size(); ++i) ASSERT_EQ(told[i], expected[i]) << "question " << i;
    service.clear();
  }
  EXPECT_EQ(service.totalNodeCount(), 0u);
  for (const Player p : {BLACK, WHITE}) {
    EXPECT_EQ(service.tableFor(p).attack(), p);
    EXPECT_EQ(service.smallTableFor(p).attack(), p);
    EXPECT_EQ(service.shared().oracle_stores[playerToIndex(p)].defender, alt(p));
  }
}

// Copies share the Shared block, so clearing one empties it for all; the other copies' workers
// keep their private tables until they are cleared too. Then the pair answers as a new pair.
TEST(DualDfpnTest, ClearingACopyEmptiesWhatTheCopiesShareAndOnlyItsOwnWorker) {
  const auto askInTurn = [](DualDfpn& first, DualDfpn& second) {
    std::vector<Told> told;
    const std::vector<SimpleState> positions = sequencePositions();
    for (const int limit : {50, 1000})
      for (std::size_t i = 0; i < positions.size(); ++i)
        told.push_back(ask(i % 2 == 0 ? first : second, positions[i], limit));
    return told;
  };
  std::vector<Told> expected;
  {
    DualDfpn fresh;
    DualDfpn freshCopy(fresh);
    expected = askInTurn(fresh, freshCopy);
  }
  DualDfpn first;
  DualDfpn copy(first);
  askInTurn(first, copy);
  ASSERT_GT(first.smallTableFor(BLACK).size() + first.smallTableFor(WHITE).size(), 0u);
  ASSERT_GT(copy.smallTableFor(BLACK).size() + copy.smallTableFor(WHITE).size(), 0u);
  const std::uint32_t firstSmall = first.smallTableFor(BLACK).size() + first.smallTableFor(WHITE).size();
  copy.clear();
  EXPECT_EQ(first.totalNodeCount(), 0u);
  for (const Player p : {BLACK, WHITE}) {
    EXPECT_EQ(first.tableFor(p).size(), 0u);
    EXPECT_TRUE(first.shared().oracle_stores[playerToIndex(p)].entries.empty());
    EXPECT_EQ(copy.smallTableFor(p).size(), 0u);
  }
  EXPECT_TRUE(first.shared().loop_keys.empty());
  EXPECT_EQ(first.smallTableFor(BLACK).size() + first.smallTableFor(WHITE).size(), firstSmall);
  first.clear();
  const std::vector<Told> told = askInTurn(first, copy);
  ASSERT_EQ(told.size(), expected.size());
  for (std::size_t i = 0; i < told.size(); ++i) ASSERT_EQ(told[i], expected[i]) << "question " << i;
}

}  // namespace
}  // namespace zuk::checkmate
