/*
 * Checks what marking a position of the game history does to the shared df-pn searcher. The
 * position's record in the table is replaced whole by a disproven one whose disproof pieces are
 * the defender's hand. The path entry for exactly its BLACK hand is put on the path at distance 0,
 * while other hands and boards keep what they held. Each test first calls use() to give the
 * searcher a new table for the chosen attacker and an empty path table, and TearDown undoes both.
 * The last test checks that such a mark still lets a mate by a dropped piece be found.
 */
#include <gtest/gtest.h>

#include <memory>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using hash::BoardKey;
using hash::HashKey;
using test::stand;

// Every test works on this one searcher, so a table or path entry left by one test would be seen
// by the next unless use() and TearDown reset them.
Dfpn& dfpn() { return test::sharedDfpn(); }

// Keys are plain numbers here: marking a position reads only its key and WHITE's hand.
HashKey keyOfDfpnHistory(std::uint32_t board, Player turn, PieceStand black) {
  // Different board numbers give different board words, and BLACK's hand goes in as its flags,
  // which key.blackStand() gives back in the tests below.
  HashKey key(BoardKey(board * 2, board, 7, 9), black.getFlags());
  // The turn is set apart from the board words, so one board number can be asked with either side
  // to move, as DisproofPiecesAreTheDefendersHand does.
  key.setTurn(turn);
  return key;
}

// The record a marked position must hold, written out field by field.
DfpnRecord markedRecord(const HashKey& key, PieceStand white, PieceStand defenderHand) {
  // Every field is written, so the equality checks fail on any field that marking leaves as an
  // earlier search wrote it. BLACK's hand comes from the key, WHITE's from the argument, and the
  // disproof pieces from defenderHand.
  DfpnRecord r;
  r.proof_disproof = ProofDisproof::NoCheckmate();
  r.solved_children = 0;
  r.repeated_path_children = 0;
  r.best_move = MOVE_INVALID;
  r.proof_disproof_pieces = defenderHand;
  r.node_count = 0;
  r.oracle_level = 0;
  r.last_move = MOVE_INVALID;
  r.pieces_candidate = PieceStand();
  r.min_solved_child = PROOF_NUMBER_INFINITY;
  r.working_threads = 0;
  r.interposition_square = Position();
  r.solved_state = DfpnRecord::DISPROVEN;
  r.all_escapes = 0;
  r.defense_flag = 0;
  r.repeated_path_marked = 0;
  r.black_hand = key.blackStand();
  r.white_hand = white;
  return r;
}

class DfpnHistoryTest : public ::testing::Test {
 protected:
  // A new table per call, with the path table emptied, so each pass of a loop that calls this
  // again starts with no record or entry from the pass before.
  void use(Player attacker) {
    table_ = std::make_unique<DfpnTable>(attacker);
    dfpn().setTable(table_.get());
    dfpn().pathTable().clear();
  }
  // The table is detached before table_ is destroyed along with the fixture. The path table is
  // emptied so the next test sees none of this test's entries.
  void TearDown() override {
    dfpn().setTable(nullptr);
    dfpn().pathTable().clear();
  }
  DfpnRecord stored(const HashKey& key) const { return table_->probe(key, PieceStand()); }

  std::unique_ptr<DfpnTable> table_;
};

TEST_F(DfpnHistoryTest, NewBoardGetsOneEntryOnThePathAtDistanceZero) {
  use(BLACK);
  const HashKey key = keyOfDfpnHistory(1, BLACK, stand({{GOLD, 1}}));
  dfpn().markHistoryPosition(key, stand({{PAWN, 2}}));
  const DfpnPathEntry* head = dfpn().pathTable().entries(key);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->black_hand, key.blackStand());
  EXPECT_TRUE(head->on_path);
  EXPECT_EQ(head->distance, 0);
  EXPECT_EQ(table_->size(), 1u);
}

TEST_F(DfpnHistoryTest, OnlyTheEntryWithTheSameHandIsMarked) {
  use(BLACK);
  const HashKey key = keyOfDfpnHistory(2, WHITE, stand({{GOLD, 1}}));
  DfpnPathTable& paths = dfpn().pathTable();
  // Held by reference so addEntry can move the head. own is added last and so becomes the head; if
  // marking added an entry of its own, head would no longer equal own.
  DfpnPathEntry*& head = paths.entries(key);
  // Entries of the board: more pieces (dominating), fewer (dominated), another kind, on the path
  // or not; and the position's own entry at distance 7, off the path.
  DfpnPathEntry* more = paths.addEntry(head, stand({{GOLD, 2}}));
  more->distance = 3;
  DfpnPathEntry* fewer = paths.addEntry(head, PieceStand());
  fewer->distance = 5;
  fewer->on_path = true;
  DfpnPathEntry* other = paths.addEntry(head, stand({{SILVER, 1}}));
  other->distance = 9;
  DfpnPathEntry* own = paths.addEntry(head, key.blackStand());
  own->distance = 7;

  // Of the four entries only own has the key's BLACK hand. The dominating, dominated and
  // other-kind entries must keep their flags and distances.
  dfpn().markHistoryPosition(key, PieceStand());
  EXPECT_TRUE(own->on_path);
  EXPECT_EQ(own->distance, 0);
  EXPECT_EQ(head, own);  // no new entry
  EXPECT_FALSE(more->on_path);
  EXPECT_EQ(more->distance, 3);
  EXPECT_TRUE(fewer->on_path);
  EXPECT_EQ(fewer->distance, 5);
  EXPECT_FALSE(other->on_path);
  EXPECT_EQ(other->distance, 9);

  // An entry already on the path at distance 0 stays so.
  dfpn().markHistoryPosition(key, PieceStand());
  EXPECT_TRUE(own->on_path);
  EXPECT_EQ(own->distance, 0);
}

// Three records are stored first: the position, the same board with one more pawn in BLACK's hand,
// and another board with the same hand. The size stays 3 afterwards, so marking overwrites the
// position's record in place, and every field of it is checked.
TEST_F(DfpnHistoryTest, TheRecordIsReplacedWholeAndOtherHandsStay) {
  use(BLACK);
  const HashKey key = keyOfDfpnHistory(3, BLACK, stand({{GOLD, 1}}));
  const PieceStand white = stand({{PAWN, 1}});
  DfpnRecord searched(key.blackStand(), white);
  searched.proof_disproof = ProofDisproof::Checkmate();
  searched.solved_children = 5;
  searched.repeated_path_children = 6;
  searched.best_move = Move(Position(5, 2), GOLD, BLACK);
  searched.proof_disproof_pieces = stand({{GOLD, 1}});
  searched.node_count = 1234;
  searched.oracle_level = 3;
  searched.last_move = Move(Position(5, 8), PAWN, WHITE);
  searched.pieces_candidate = stand({{ROOK, 1}});
  searched.min_solved_child = 17;
  searched.interposition_square = Position(5, 3);
  searched.solved_state = DfpnRecord::PROVEN;
  searched.all_escapes = 1;
  searched.defense_flag = 1;
  searched.repeated_path_marked = 1;
  table_->store(key, searched);
  HashKey otherHand = key;
  otherHand.setBlackStand(stand({{GOLD, 1}, {PAWN, 1}}));
  DfpnRecord neighbour(otherHand.blackStand(), PieceStand());
  neighbour.proof_disproof = ProofDisproof(4, 6);
  neighbour.node_count = 40;
  table_->store(otherHand, neighbour);
  const HashKey otherBoard = keyOfDfpnHistory(4, BLACK, key.blackStand());
  DfpnRecord elsewhere(otherBoard.blackStand(), white);
  elsewhere.proof_disproof = ProofDisproof(2, 8);
  table_->store(otherBoard, elsewhere);
  ASSERT_EQ(table_->size(), 3u);

  dfpn().markHistoryPosition(key, white);
  EXPECT_EQ(table_->size(), 3u);
  EXPECT_EQ(stored(key), markedRecord(key, white, white));
  EXPECT_EQ(stored(otherHand), neighbour);
  EXPECT_EQ(table_->probe(otherBoard, white), elsewhere);
}

// The disproof pieces are the defender's hand, whichever side is to move in the position: WHITE's
// hand when BLACK attacks, word 4 of the key when WHITE attacks.
TEST_F(DfpnHistoryTest, DisproofPiecesAreTheDefendersHand) {
  const PieceStand black = stand({{GOLD, 1}, {PAWN, 2}});
  const PieceStand white = stand({{SILVER, 1}});
  // Four passes, two attackers times two turns; the expected pieces depend only on the attacker.
  for (const Player attacker : {BLACK, WHITE}) {
    for (const Player turn : {BLACK, WHITE}) {
      use(attacker);
      const HashKey key = keyOfDfpnHistory(5, turn, black);
      dfpn().markHistoryPosition(key, white);
      const PieceStand defender = attacker == BLACK ? white : black;
      // The two ints name the failing pass, attacker first.
      EXPECT_EQ(stored(key), markedRecord(key, white, defender))
          << static_cast<int>(attacker) << static_cast<int>(turn);
    }
  }
}

TEST_F(DfpnHistoryTest, MarkingTwiceIsMarkingOnce) {
  use(WHITE);
  const HashKey key = keyOfDfpnHistory(6, BLACK, stand({{KNIGHT, 1}}));
  const PieceStand white = stand({{LANCE, 2}});
  dfpn().markHistoryPosition(key, white);
  const DfpnRecord once = stored(key);
  // Copied by value, because the second marking works on the same entry through its pointer and
  // would change a reference as well.
  const DfpnPathEntry onceEntry = *dfpn().pathTable().find(key);
  dfpn().markHistoryPosition(key, white);
  EXPECT_EQ(stored(key), once);
  EXPECT_EQ(table_->size(), 1u);
  const DfpnPathEntry* head = dfpn().pathTable().entries(key);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->on_path, onceEntry.on_path);
  EXPECT_EQ(head->distance, onceEntry.distance);
}

// A position of the game with the attacker to move and nothing in its hand must not refute the
// same board where the attacker holds a piece: here the gold that mates by a drop, which the
// defender held in the marked position.
TEST_F(DfpnHistoryTest, AMateByAPieceInHandOnAMarkedBoardIsStillFound) {
  // The two boards are the same. In marked WHITE holds the gold; in asked BLACK holds it and mates
  // by dropping it on 5b, next to the pawn on 5c.
  const state::SimpleState marked = test::stateFromSfen("3lkl3/9/4P4/9/9/9/9/9/4K4 b g 1");
  const state::SimpleState asked = test::stateFromSfen("3lkl3/9/4P4/9/9/9/9/9/4K4 b G 1");
  for (const bool turned : {false, true}) {
    // Turned, both positions are flipped so that WHITE attacks, and the same rule is checked for
    // the other side.
    const state::NumEffectState history(turned ? test::flipped(marked) : marked);
    const state::NumEffectState position(turned ? test::flipped(asked) : asked);
    // The side to move in the asked position is the attacker, so the table is built for it.
    use(position.turn());
    dfpn().markHistoryPosition(HashKey::fromState(history), PieceStand::fromState(WHITE, history));
    Move best;
    const ProofDisproof answer = dfpn().hasCheckmateMove(position, HashKey::fromState(position),
                                                         PathEncoding(position.turn()), 1000, best, MOVE_INVALID);
    EXPECT_TRUE(answer.isProven()) << turned << " " << answer;
    // The expected mate is the gold drop on 5b, flipped when WHITE attacks.
    EXPECT_EQ(best, turned ? test::flipped(Move(Position(5, 2), GOLD, BLACK)) : Move(Position(5, 2), GOLD, BLACK));
  }
}

}  // namespace
}  // namespace zuk::checkmate
