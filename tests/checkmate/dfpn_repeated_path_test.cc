/*
 * Tests Dfpn::markRepeatedPath on scripted search frames and table records rather than on played
 * positions. From the current frame, the walk follows a recorded line of unsolved table records
 * back step by step. It looks for an ancestor frame that holds the key of an earlier position at a
 * matching parity of distance. In that ancestor it sets bits of repeated_path_children for the
 * move on the path and the recorded move, and it sets repeated_path_marked on the current record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"

namespace zuk::checkmate {
namespace {

using hash::BoardKey;
using hash::HashKey;

// Scripted frames and table records: keys are plain numbers, and the position before a move is
// only its key arithmetic, so lines of any length are written without positions.
class DfpnRepeatedPathTest : public ::testing::Test {
 protected:
  // Index of the current frame; every frame from 0 up to it is rewritten by reset.
  static constexpr int DEPTH = 100;

  void SetUp() override { reset(BLACK); }

  // The Dfpn is shared between tests, so each frame field a test reads is overwritten here before
  // use.
  void reset(Player attacker) {
    table_ = std::make_unique<DfpnTable>(attacker);
    dfpn().setTable(table_.get());
    dfpn().tree().depth = DEPTH;
    for (int i = 0; i <= DEPTH; ++i) {
      DfpnFrame& frame = dfpn().tree().frames[i];
      // Each frame gets its own key, so an ancestor matches only where placeAncestor puts one.
      frame.key = HashKey(BoardKey(0, 0, 0, static_cast<std::uint32_t>(i) + 1000), 0);
      frame.record = DfpnRecord();
      frame.white_hand = PieceStand();
      frame.clearLists();
      // The side of each frame's last move follows its index parity, even frames BLACK and odd
      // frames WHITE.
      frame.last_move = Move(Position(1, 1 + i % 9), PAWN, i % 2 == 0 ? BLACK : WHITE);
    }
    // Differs from every frame key; the recorded line is derived backwards from this key.
    current().key = HashKey(BoardKey(12, 34, 56, 78), 0);
  }

  static Dfpn& dfpn() { return test::sharedDfpn(); }
  DfpnFrame& frame(int i) { return dfpn().tree().frames[i]; }
  DfpnFrame& current() { return frame(DEPTH); }

  // The recorded line from the current node back: line[0] led to it, line[1] to the position
  // before, and so on. Each earlier position gets an unsolved record whose best move is the move
  // of the line and whose last move is the next one back. Returns the keys, key[s] before s + 1
  // moves back.
  std::vector<HashKey> recordLine(const std::vector<Move>& line, PieceStand white = PieceStand()) {
    std::vector<HashKey> keys;
    HashKey key = current().key;
    // The walk begins from the current record's last move, which must be the first move back.
    current().record.last_move = line[0];
    for (std::size_t s = 0; s < line.size(); ++s) {
      key = key.computeHashBeforeMove(line[s]);
      // WHITE's hand is rolled back with the key, so each record holds the hand from before its
      // move.
      white = white.previousStand(WHITE, line[s]);
      DfpnRecord record(key.blackStand(), white);
      // Neither proven nor disproven; a settled record stops the walk (see the cases below).
      record.proof_disproof = ProofDisproof(3, 4);
      record.best_move = line[s];
      // The oldest record has no move behind it, which ends the recorded line.
      record.last_move = s + 1 < line.size() ? line[s + 1] : MOVE_INVALID;
      table_->store(key, record);
      keys.push_back(key);
    }
    return keys;
  }

  // An ancestor at index i with that key and its moves.
  void placeAncestor(int i, const HashKey& key, const std::vector<Move>& moves) {
    frame(i).key = key;
    // The bit index of repeated_path_children equals the move's position in this list.
    for (Move m : moves) frame(i).moves.pushBack(m);
  }

  // Owned here; the shared Dfpn only holds the raw pointer that reset hands it.
  std::unique_ptr<DfpnTable> table_;
};

const Move GOLD_UP = Move(Position(5, 8), Position(5, 7), GOLD, PTYPE_EMPTY, false, BLACK);
const Move GOLD_DOWN = Move(Position(4, 2), Position(4, 3), GOLD, PTYPE_EMPTY, false, WHITE);
const Move SILVER_UP = Move(Position(3, 8), Position(3, 7), SILVER, PTYPE_EMPTY, false, BLACK);
const Move OTHER = Move(Position(9, 9), Position(9, 8), LANCE, PTYPE_EMPTY, false, BLACK);

TEST_F(DfpnRepeatedPathTest, OneStepBackMarksBothMovesAtTheAncestorFiveFramesUp) {
  const std::vector<HashKey> keys = recordLine({GOLD_UP});
  const Move onPath = frame(DEPTH - 4).last_move;
  // onPath is the move from the ancestor to the next frame; it is at index 1 and GOLD_UP at index
  // 3, so the expected mask is 0b1010 and OTHER gets no bit.
  placeAncestor(DEPTH - 5, keys[0], {OTHER, onPath, OTHER, GOLD_UP});
  dfpn().markRepeatedPath();
  EXPECT_EQ(frame(DEPTH - 5).record.repeated_path_children, 0b1010u);
  EXPECT_EQ(current().record.repeated_path_marked, 1);
}

TEST_F(DfpnRepeatedPathTest, NothingIsMarkedWhenTheWalkMustStop) {
  struct Case {
    const char* name;
    int ancestor;  // frame holding the key one move back
    bool marked;   // the flag set before
    ProofDisproof previous;
    Move previousBest;
  };
  const Case cases[] = {
      {"the flag already set", DEPTH - 5, true, ProofDisproof(3, 4), GOLD_UP},
      {"the position before is proven", DEPTH - 5, false, ProofDisproof(0, 100), GOLD_UP},
      {"the position before is disproven", DEPTH - 5, false, ProofDisproof(100, 0), GOLD_UP},
      {"the position before has another best move", DEPTH - 5, false, ProofDisproof(3, 4), OTHER},
      {"an odd step compared at four frames up", DEPTH - 4, false, ProofDisproof(3, 4), GOLD_UP},
      {"three frames up is never compared", DEPTH - 3, false, ProofDisproof(3, 4), GOLD_UP},
      {"two frames up is never compared", DEPTH - 2, false, ProofDisproof(3, 4), GOLD_UP},
      {"one frame up is never compared", DEPTH - 1, false, ProofDisproof(3, 4), GOLD_UP},
  };
  for (const Case& c : cases) {
    reset(BLACK);
    const std::vector<HashKey> keys = recordLine({GOLD_UP});
    DfpnRecord previous = table_->probe(keys[0], PieceStand());
    previous.proof_disproof = c.previous;
    previous.best_move = c.previousBest;
    table_->store(keys[0], previous);
    // Both listed moves would be marked if the walk reached the ancestor, so a zero mask means the
    // walk stopped.
    placeAncestor(c.ancestor, keys[0], {GOLD_UP, frame(c.ancestor + 1).last_move});
    current().record.repeated_path_marked = c.marked ? 1 : 0;
    dfpn().markRepeatedPath();
    EXPECT_EQ(frame(c.ancestor).record.repeated_path_children, 0u) << c.name;
    EXPECT_EQ(current().record.repeated_path_marked, c.marked ? 1 : 0) << c.name;
  }
}

// The cases show a match is tried only at a distance of at least four frames with the parity of
// the steps back: one step matches at five frames, two at four or six, three at seven or at frame
// 1.
TEST_F(DfpnRepeatedPathTest, TheAncestorIsLookedForAtTheParityOfTheStepsBack) {
  struct Case {
    const char* name;
    int steps;
    int ancestor;
    bool found;
  };
  const Case cases[] = {
      {"two steps back: four frames up", 2, DEPTH - 4, true},
      {"two steps back: six frames up", 2, DEPTH - 6, true},
      {"two steps back: five frames up is skipped", 2, DEPTH - 5, false},
      {"three steps back: seven frames up", 3, DEPTH - 7, true},
      {"three steps back: frame 0", 3, DEPTH % 2 == 1 ? 0 : 1, true},
      {"sixty-three steps back: the last step taken", 63, DEPTH - 5, true},
      {"sixty-four steps back: beyond the walk", 64, DEPTH - 4, false},
  };
  for (const Case& c : cases) {
    reset(BLACK);
    // A line of identical moves; keys.back() is the key steps moves back.
    const std::vector<Move> line(c.steps, GOLD_UP);
    const std::vector<HashKey> keys = recordLine(line);
    const Move onPath = frame(c.ancestor + 1).last_move;
    placeAncestor(c.ancestor, keys.back(), {onPath, OTHER, GOLD_UP});
    dfpn().markRepeatedPath();
    // 0b101 is onPath at index 0 plus GOLD_UP at index 2.
    EXPECT_EQ(frame(c.ancestor).record.repeated_path_children, c.found ? 0b101u : 0u) << c.name;
    EXPECT_EQ(current().record.repeated_path_marked, c.found ? 1 : 0) << c.name;
  }
}

TEST_F(DfpnRepeatedPathTest, OnlyTheFirstSixtyFourMovesOfTheAncestorAreMarked) {
  const std::vector<HashKey> keys = recordLine({SILVER_UP, GOLD_UP});
  std::vector<Move> moves(70, OTHER);
  // Indices 63 and 2 fall inside a 64-bit mask, while the copies at 66 and 69 fall outside it and
  // give no bit.
  moves[63] = GOLD_UP;
  moves[66] = GOLD_UP;
  moves[69] = frame(DEPTH - 3).last_move;
  moves[2] = frame(DEPTH - 3).last_move;
  // keys[1] is two steps back, where the record's best move is GOLD_UP, so a match is four frames
  // up.
  placeAncestor(DEPTH - 4, keys[1], moves);
  dfpn().markRepeatedPath();
  EXPECT_EQ(frame(DEPTH - 4).record.repeated_path_children, (std::uint64_t{1} << 63) | 0b100u);
}

TEST_F(DfpnRepeatedPathTest, OneBitWhenThePathAndTheRecordedLineShareTheMove) {
  const std::vector<HashKey> keys = recordLine({GOLD_DOWN});
  frame(DEPTH - 4).last_move = GOLD_DOWN;
  // The path move and the recorded move are the same, so only index 1 is set.
  placeAncestor(DEPTH - 5, keys[0], {OTHER, GOLD_DOWN, OTHER});
  dfpn().markRepeatedPath();
  EXPECT_EQ(frame(DEPTH - 5).record.repeated_path_children, 0b10u);
}

// WHITE attacks; a proven relative one step back needs one piece of WHITE's hand. Whether it
// answers the probe (and stops the walk) depends on WHITE's hand before the recorded move.
TEST_F(DfpnRepeatedPathTest, WhiteCapturesAndDropsChangeTheHandOfTheNextProbe) {
  struct Case {
    const char* name;
    Move move;
    PieceStand whiteNow;
    Ptype proofPiece;
    bool marked;
  };
  PieceStand onePawn;
  onePawn.add(PAWN);
  const Case cases[] = {
      {"WHITE dropped the gold: held it before", Move(Position(5, 5), GOLD, WHITE), PieceStand(), GOLD, false},
      {"BLACK dropped the gold: WHITE's hand unchanged", Move(Position(5, 5), GOLD, BLACK), PieceStand(), GOLD, true},
      {"WHITE captured the pawn: did not hold it before",
       Move(Position(5, 4), Position(5, 5), SILVER, PAWN, false, WHITE), onePawn, PAWN, true},
      {"BLACK captured a pawn: WHITE's hand unchanged",
       Move(Position(5, 6), Position(5, 5), SILVER, PAWN, false, BLACK), onePawn, PAWN, false},
  };
  for (const Case& c : cases) {
    reset(WHITE);
    current().white_hand = c.whiteNow;
    const HashKey before = current().key.computeHashBeforeMove(c.move);
    // The relative differs from the position before the move only in its black stand.
    DfpnRecord relative(PieceStand(0x1), PieceStand());
    // It is proven and needs one piece of WHITE's hand. When WHITE held that piece before the
    // move, the relative answers the probe and the walk stops unmarked.
    relative.proof_disproof = ProofDisproof::Checkmate();
    relative.proof_disproof_pieces.add(c.proofPiece);
    HashKey relativeKey = before;
    relativeKey.setBlackStand(relative.black_hand);
    table_->store(relativeKey, relative);
    const std::vector<HashKey> keys = recordLine({c.move}, c.whiteNow);
    // Confirms the recorded key is the board before the move, the one the relative shares.
    ASSERT_EQ(keys[0], before);
    placeAncestor(DEPTH - 5, before, {c.move});
    dfpn().markRepeatedPath();
    EXPECT_EQ(current().record.repeated_path_marked, c.marked ? 1 : 0) << c.name;
    // c.move sits at index 0, so a completed walk sets only bit 0.
    EXPECT_EQ(frame(DEPTH - 5).record.repeated_path_children, c.marked ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace zuk::checkmate
