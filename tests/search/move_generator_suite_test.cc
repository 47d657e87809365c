// The staged move generator over positions from seeded random games: every move it hands out is
// valid, none comes twice except the mate-threat answers, every move the rating model can afford
// comes out (the table move apart) at the cost the model and the forcing-move rule give it, and
// the root list holds the legal moves, each once.
#include "search/move_generator.h"

#include "move_generation/all_moves.h"
#include "rating/rating_data_writer.h"
#include "rating/standard_feature_set.h"
#include "rating/standard_set_fixture.h"
#include "record/usi.h"
#include "search/move_generator_fixture.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using move_generator_fixture::HandedMove;
using move_generator_fixture::Node;

// Ratings spread from -400 to 1500 by a hash of the move word: orders and costs vary from move to
// move and from node to node, as with a learned model, but every run rates alike.
class HashedModel : public rating::test::TestFeatureSet {
 public:
  static constexpr int FEATURES = 20;
  HashedModel() {
    const auto script = [](const state::NumEffectState&, Move move) {
      const std::uint32_t h = static_cast<std::uint32_t>(move.intValue()) * 2654435761u;
      return static_cast<int>((h >> 16) % FEATURES);
    };
    add(std::make_unique<rating::test::ScriptedGroup>("Hashed", FEATURES, script, true));
    addFinished();
    for (int f = 0; f < FEATURES; ++f) setWeight(f, rating::test::weightForRating(-400 + 100 * f));
  }
};

bool givesCheckByMaking(const NumEffectState& state, Move move) {
  NumEffectState after(state);
  after.makeMove(move);
  return zuk::test::isKingAttacked(after, after.turn());
}

struct SuiteNode {
  state::SimpleState before;
  Move lastMove;
  Move tableMove;
  Move threat;
};

// A move of the opponent of the side to move, drawn at random, to stand as a recorded mate threat;
// MOVE_INVALID when the opponent has none.
Move randomThreat(const NumEffectState& position, std::mt19937& rng) {
  state::SimpleState opponentToMove(position);
  opponentToMove.changeTurn();
  MoveVector threats;
  move_generation::generateAllMoves(opponentToMove.turn(), NumEffectState(opponentToMove), threats);
  return threats.empty() ? MOVE_INVALID : threats[rng() % threats.size()];
}

// Positions along seeded random games, each with the move that led there (a check at every
// other node when one is on offer), mostly a table move, and at every other node not in check a
// move of the opponent recorded as a mate threat.
std::vector<SuiteNode> suiteNodes() {
  std::vector<SuiteNode> nodes;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    NumEffectState state;
    for (int ply = 1; ply <= 110; ++ply) {
      MoveVector legal;
      move_generation::generateAllLegalMoves(state, legal);
      if (legal.empty()) break;
      Move move = legal[rng() % legal.size()];
      const bool sample = ply >= 8 && ply % 9 == 0;
      if (sample && ply % 2 == 1) {
        // Every other sampled node is in check when a check is on offer.
        std::vector<Move> checks;
        for (const Move m : legal)
          if (givesCheckByMaking(state, m)) checks.push_back(m);
        if (!checks.empty()) move = checks[rng() % checks.size()];
      }
      if (sample) {
        NumEffectState after(state);
        after.makeMove(move);
        MoveVector replies;
        move_generation::generateAllLegalMoves(after, replies);
        if (!replies.empty()) {
          SuiteNode node{state, move, MOVE_INVALID, MOVE_INVALID};
          if (rng() % 3 != 0) node.tableMove = replies[rng() % replies.size()];
          if (ply % 2 == 0 && !rating::FeatureSet::isInCheck(after)) node.threat = randomThreat(after, rng);
          nodes.push_back(node);
        }
      }
      state.makeMove(move);
    }
  }
  return nodes;
}

// The costs ALL would give, worked out from the model and the forcing-move rule directly.
std::map<int, int> affordableCosts(const rating::FeatureSet& model, const NumEffectState& state, int limit,
                                   bool relaxCosts) {
  rating::MoveRatingContext context;
  context.make(state, state.pinnedPieces(state.turn()), state.pinnedPieces(alt(state.turn())), 0);
  rating::LogProbVector rated;
  model.generateLogProb(state, context, limit, rated, relaxCosts);
  std::map<int, int> costs;
  for (const rating::MoveLogProb& entry : rated) {
    int cost = entry.logProb;
    const Move m = entry.move;
    if (limit >= 400 && (m.isCapture() || m.isPromotion() || (relaxCosts && givesCheckByMaking(state, m))))
      cost = std::min(cost, 400);
    if (cost <= limit) costs[m.intValue()] = cost;
  }
  return costs;
}

void checkNode(const rating::FeatureSet& model, const SuiteNode& suiteNode, int limit, bool relaxCosts,
               const std::string& label) {
  Node node(suiteNode.before, suiteNode.lastMove);
  node.record.qrecord.threatmate.threatmate_move[playerToIndex(node.state.turn())] = suiteNode.threat;
  auto generator = std::make_unique<MoveGenerator>();
  node.initGenerator(*generator, limit, relaxCosts, suiteNode.tableMove);
  const std::vector<HandedMove> handed = move_generator_fixture::drainNode(*generator, *node.search);

  std::vector<Move> threatAnswers;
  std::vector<Move> others;
  for (const HandedMove& h : handed) {
    ASSERT_TRUE(node.state.isValidMove(h.move, false)) << label << " " << h.move;
    (h.phase == MoveGenerator::BREAK_THREATMATE ? threatAnswers : others).push_back(h.move);
    if (h.move == suiteNode.tableMove) {
      EXPECT_TRUE(h.phase == MoveGenerator::KING_ESCAPE || h.phase == MoveGenerator::BREAK_THREATMATE)
          << label << " table move from phase " << h.phase;
    }
    if (h.phase > MoveGenerator::BREAK_THREATMATE) {
      EXPECT_EQ(std::count(threatAnswers.begin(), threatAnswers.end(), h.move), 0) << label << " " << h.move;
    }
  }
  std::sort(others.begin(), others.end());
  EXPECT_TRUE(std::adjacent_find(others.begin(), others.end()) == others.end()) << label;

  const std::map<int, int> affordable = affordableCosts(model, node.state, limit, relaxCosts);
  for (const auto& [word, cost] : affordable) {
    const Move move = Move::makeDirect(word);
    if (move == suiteNode.tableMove) continue;
    EXPECT_TRUE(std::any_of(handed.begin(), handed.end(), [&](const HandedMove& h) { return h.move == move; }))
        << label << " missing " << move << " at cost " << cost;
  }
  for (const HandedMove& h : handed) {
    if (h.phase != MoveGenerator::ALL) continue;
    const auto found = affordable.find(h.move.intValue());
    ASSERT_NE(found, affordable.end()) << label << " " << h.move;
    EXPECT_EQ(h.cost, found->second) << label << " " << h.move;
  }
}

void checkRootList(const SuiteNode& suiteNode, const std::string& label) {
  const Node node(suiteNode.before, suiteNode.lastMove);
  auto generator = std::make_unique<MoveGenerator>();
  node.initGenerator(*generator, 1000, true, suiteNode.tableMove);
  rating::LogProbVector out;
  generator->generateAll(node.state.turn(), *node.search, out);
  std::vector<Move> legal = zuk::test::bruteForceLegalMoves(node.state);
  std::sort(legal.begin(), legal.end());
  for (const rating::MoveLogProb& entry : out) {
    EXPECT_TRUE(std::binary_search(legal.begin(), legal.end(), entry.move)) << label << " " << entry.move;
    EXPECT_GT(entry.logProb, 0) << label;
  }
}

// Every node of the tree must only hand out legal moves from phase ALL, and the root list must be
// the legal moves, each once, even where the threat-breaking stage repeats moves. A model that
// rates every move alike at a generous limit lets every move through, so the lists can be compared
// whole.
void checkLegality(Node& node, Move threat, const std::string& label, bool& sawPawnDropMate) {
  node.record.qrecord.threatmate.threatmate_move[playerToIndex(node.state.turn())] = threat;
  const std::vector<Move> legal = move_generator_fixture::legalAsGenerated(node.state);
  auto generator = std::make_unique<MoveGenerator>();

  node.initGenerator(*generator, 1200);
  for (const HandedMove& h : move_generator_fixture::drainNode(*generator, *node.search)) {
    if (h.phase != MoveGenerator::ALL) continue;
    EXPECT_TRUE(std::binary_search(legal.begin(), legal.end(), h.move)) << label << " ALL " << h.move;
  }

  node.initGenerator(*generator, 1200);
  rating::LogProbVector root;
  generator->generateAll(node.state.turn(), *node.search, root);
  std::vector<Move> got;
  for (const rating::MoveLogProb& entry : root) got.push_back(entry.move);
  std::sort(got.begin(), got.end());
  const auto repeated = std::adjacent_find(got.begin(), got.end());
  EXPECT_TRUE(repeated == got.end()) << label << " repeats " << *repeated;
  got.erase(std::unique(got.begin(), got.end()), got.end());
  std::vector<Move> extra;
  std::vector<Move> missing;
  std::set_difference(got.begin(), got.end(), legal.begin(), legal.end(), std::back_inserter(extra));
  std::set_difference(legal.begin(), legal.end(), got.begin(), got.end(), std::back_inserter(missing));
  EXPECT_TRUE(extra.empty()) << label << " illegal " << extra.front();
  EXPECT_TRUE(missing.empty()) << label << " missing " << missing.front();

  MoveVector pseudo;
  move_generation::generateAllMoves(node.state.turn(), node.state, pseudo);
  for (const Move m : pseudo)
    if (m.isDrop() && m.ptype() == PAWN && !std::binary_search(legal.begin(), legal.end(), m)) sawPawnDropMate = true;
}

TEST(MoveGeneratorLegality, PhaseAllAndTheRootListHoldLegalMovesOnlyAndTheRootListEachOnce) {
  const move_generator_fixture::ScriptedModel model({}, 200);
  const move_generator_fixture::ModelScope scope(model);
  bool sawPawnDropMate = false;
  // The position where a mating pawn drop (P*7b) came out of both lists.
  const state::SimpleState known =
      zuk::test::stateFromSfen("+L1k2pb2/4+L1p2/2+B4P1/NppG2sp1/1n7/P1K1GP2p/1P2l1n1n/6g1+r/2S1+r1g2 b 2SL5P3p 1");
  Node knownNode(known);
  checkLegality(knownNode, MOVE_INVALID, "known", sawPawnDropMate);
  EXPECT_TRUE(sawPawnDropMate);

  sawPawnDropMate = false;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    NumEffectState state;
    for (int ply = 1; ply <= 300; ++ply) {
      MoveVector legal;
      move_generation::generateLegalMoves(state, legal);
      if (legal.empty()) break;
      const Move move = legal[rng() % legal.size()];
      if (ply >= 40) {
        NumEffectState after(state);
        after.makeMove(move);
        Move threat = MOVE_INVALID;
        if (!rating::FeatureSet::isInCheck(after) && rng() % 2 == 0) threat = randomThreat(after, rng);
        Node node(state, move);
        checkLegality(node, threat, "seed " + std::to_string(seed) + " ply " + std::to_string(ply), sawPawnDropMate);
        if (HasFailure()) return;
      }
      state.makeMove(move);
    }
  }
  // The sample must hold positions where a pawn drop would mate, or it proves nothing.
  EXPECT_TRUE(sawPawnDropMate);
}

// Runs the whole suite over one rating model.
void checkSuite(const rating::FeatureSet& model) {
  const move_generator_fixture::ModelScope scope(model);
  const std::vector<SuiteNode> nodes = suiteNodes();
  ASSERT_GE(nodes.size(), 100u);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (const int limit : {300, 450, 800, 1400}) {
      for (const bool relax : {true, false}) {
        const std::string label =
            "node " + std::to_string(i) + " limit " + std::to_string(limit) + (relax ? " relaxed" : " strict");
        checkNode(model, nodes[i], limit, relax, label);
      }
    }
    checkRootList(nodes[i], "root " + std::to_string(i));
  }
}

TEST(MoveGeneratorSuite, HashedRatings) {
  const HashedModel model;
  checkSuite(model);
}

// The engine's own model with the weights the data generator writes: every rating 0, so the costs
// come from the ranks and classes alone.
TEST(MoveGeneratorSuite, StandardModelWithGeneratedData) { checkSuite(zuk::test::neutralStandardSet()); }

// initOnce sets the engine's model, built from the library's home, unless one is set already; a
// model that cannot be loaded sets nothing.
TEST(MoveGeneratorSuite, InitOnceSetsTheEngineModelOnlyWhenNoneIsSet) {
  if (MoveGenerator::ratingModel() != nullptr) GTEST_SKIP() << "the process set a model before: run it alone";
  const zuk::test::TemporaryDirectory emptyHome;
  {
    const zuk::test::LibraryHomeScope home(emptyHome.path());
    zuk::test::StderrCapture errors;
    EXPECT_THROW(MoveGenerator::initOnce(), std::runtime_error);
    EXPECT_EQ(MoveGenerator::ratingModel(), nullptr);
  }
  const HashedModel hashed;
  {
    const move_generator_fixture::ModelScope scope(hashed);
    MoveGenerator::initOnce();
    EXPECT_EQ(MoveGenerator::ratingModel(), &hashed);
  }
  const zuk::test::TemporaryDirectory home;
  rating::writeNeutralRatingData(home.path() + "/data/rating");
  const zuk::test::LibraryHomeScope scope(home.path());
  MoveGenerator::initOnce();
  EXPECT_EQ(MoveGenerator::ratingModel(), &rating::StandardFeatureSet::instance());
  MoveGenerator::setRatingModel(nullptr);
}

}  // namespace
}  // namespace zuk::search
