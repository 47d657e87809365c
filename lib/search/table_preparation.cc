/*
 * Seeds a search table with what the game so far says about positions. recordRepetitionValues pops
 * the game's position keys newest first, each with the move played from it, and writes the hand
 * variants of every position. It then gives each earlier position its repetition value as an exact
 * bound. setPV replays the game from its initial position, keeping the hash key in step, and
 * stores kept search results' lines as best moves where they were rooted.
 */
#include "search/table_preparation.h"

#include "game/game_state.h"
#include "record/csa.h"
#include "search/simple_hash_table.h"
#include "state/num_effect_state.h"

#include <iostream>
#include <vector>

namespace zuk::search {
namespace {

constexpr int VALUE_RECORD_LIMIT = 9998;
constexpr std::int8_t VALUE_RECORD_DEPTH = 126;
// The limit at which the expected line is stored: deep enough to create records in any table.
constexpr int PV_RECORD_LIMIT = 1000;

// Equal lower and upper bounds make the value exact in both the main and the quiescence part; the
// best move is reset to MOVE_INVALID, so this overwrites any best move the record held.
void writeValueRecord(SimpleHashRecord& record, int value) {
  record.lower_bound = record.upper_bound = value;
  record.lower_limit = record.upper_limit = VALUE_RECORD_LIMIT;
  record.best_move = rating::MoveLogProb(MOVE_INVALID, 0);
  record.qrecord.upper_bound = record.qrecord.lower_bound = value;
  record.qrecord.upper_depth = record.qrecord.lower_depth = VALUE_RECORD_DEPTH;
}

// Passes and other non-normal moves go into best_move only; just normal moves are added to the
// quiescence record.
void storeBestMove(SimpleHashRecord& record, Move move) {
  record.best_move = rating::MoveLogProb(move, STORED_MOVE_COST);
  if (move.isNormal()) record.qrecord.addBestMove(move);
}

void writeHandVariant(SimpleHashTable& table, const hash::HashKey& variant, int value, Move played, bool gainerToMove) {
  SimpleHashRecord* record = table.allocate(variant, VALUE_RECORD_LIMIT);
  if (record == nullptr) return;
  writeValueRecord(*record, value);
  // Must come after writeValueRecord, which clears best_move; the move is kept only when the side
  // that gains the piece is to move there.
  if (gainerToMove && played.isNormal()) storeBestMove(*record, played);
}

// Stores one kept result's line, starting from the game position `position` (key `key`).
void storeResultLine(const game_playing::MoveWithComment& result, const state::NumEffectState& position,
                     const hash::HashKey& key, int ply, SimpleHashTable& table) {
  if (!result.move.isNormal() || !position.isValidMove(result.move, false)) {
    std::cerr << "setPV failed (corrupt pv) ";
    result.move.print(std::cerr) << "\n";
    return;
  }
  state::NumEffectState line(position);
  line.makeMove(result.move);
  hash::HashKey lineKey = key.newHashWithMove(result.move);
  for (Move move : result.moves) {
    SimpleHashRecord* record = table.allocate(lineKey, PV_RECORD_LIMIT);
    // A pass by the side to move skips the validity test; every other move must pass it.
    const bool passOfSideToMove = move.isPass() && move.player() == line.turn();
    if (!passOfSideToMove && !line.isValidMove(move, true)) {
      std::cerr << "setPV failed (corrupt pv) " << ply << " ";
      move.print(std::cerr) << "\n";
      return;
    }
    if (record != nullptr) storeBestMove(*record, move);
    // Position and key advance together, so the next record is allocated under the key of the
    // position the next move is played from.
    line.makeMove(move);
    lineKey = lineKey.newHashWithMove(move);
  }
}

}  // namespace

void recordRepetitionValues(const game_playing::GameState& game, SimpleHashTable& table, int blackWinValue,
                            int drawValue, int whiteWinValue) {
  std::vector<hash::HashKey> keys = game.hashHistory();
  std::vector<Move> moves = game.moveStack().entries();
  // There is one key per game position and one move per played move, so this padding makes each
  // pop pair a key with the move played from it: with keys k0 k1 k2 and moves m0 m1, k2 gets
  // MOVE_INVALID, k1 gets m1 and k0 gets m0.
  moves.push_back(MOVE_INVALID);
  const hash::HashKey current = hash::HashKey::fromState(game.state());

  // Newest first, so that the current position pairs with no move and every earlier one with the
  // move played from it; an older position's write wins.
  std::vector<hash::HashKey> earlier;
  while (!keys.empty()) {
    const hash::HashKey key = keys.back();
    keys.pop_back();
    const Move played = moves.back();
    moves.pop_back();
    // Every key equal to the current position's key is left out of the repetition values, not only
    // the last one.
    if (key != current) earlier.push_back(key);
    recordHandVariants(key, table, blackWinValue, whiteWinValue, played);
  }

  for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
    SimpleHashRecord* record = table.allocate(*it, VALUE_RECORD_LIMIT);
    if (record == nullptr) continue;
    const auto [verdict, occurrences] = game.counter().repetitionStatus(*it);
    // Draws scale with the count: drawValue 10 seen 3 times gives 30. A status that is neither a
    // draw nor a win leaves the record as allocated.
    if (verdict.isDraw())
      writeValueRecord(*record, drawValue * occurrences);
    else if (verdict.hasWinner())
      writeValueRecord(*record, verdict.winner() == BLACK ? blackWinValue : whiteWinValue);
  }
}

void recordHandVariants(const hash::HashKey& key, SimpleHashTable& table, int blackWinValue, int whiteWinValue,
                        Move played) {
  const PieceStand stand = key.blackStand();
  for (Ptype kind : PieceStand::order) {
    if (stand.get(kind) > 0) {
      PieceStand less = stand;
      less.sub(kind);
      hash::HashKey variant = key;
      variant.setBlackStand(less);
      writeHandVariant(table, variant, whiteWinValue, played, key.isTurnOf(WHITE));
    }
    if (stand.canAdd(kind)) {
      PieceStand more = stand;
      more.add(kind);
      hash::HashKey variant = key;
      variant.setBlackStand(more);
      writeHandVariant(table, variant, blackWinValue, played, key.isTurnOf(BLACK));
    }
  }
}

void setPV(const SearchResultRing& ring, const game_playing::GameState& game, SimpleHashTable& table) {
  const Player engine = game.state().turn();
  state::NumEffectState position(game.initialState());
  const std::vector<Move>& stack = game.moveStack().entries();
  const int n = static_cast<int>(stack.size());
  hash::HashKey key = hash::HashKey::fromState(position);
  // r counts back from the end: stack indices run from 2 to n-1 and ring slots from 0 upward
  // modulo 8. With n 12, r 10 reads stack[2] and ring[0], and r 1 reads stack[11] and ring[1].
  // Fewer than three entries run no step.
  for (int r = n - 2; r >= 1; --r) {
    const Move played = stack[static_cast<std::size_t>(n - r)];
    if (!played.isNormal() || !position.isValidMove(played, true)) {
      std::cerr << "setPV failed " << r << " ";
      played.print(std::cerr) << "\n" << static_cast<const state::SimpleState&>(position);
      return;
    }
    const game_playing::MoveWithComment& result = ring[static_cast<std::size_t>((n - r - 2) % 8)];
    if (result.root_key == key && position.turn() == engine && !result.moves.empty()) {
      if (table.verboseLevel() != 0) {
        std::cerr << "setPV " << record::csa::moveToStr(played) << " ";
        for (Move move : result.moves) std::cerr << record::csa::moveToStr(move);
        std::cerr << "\n";
      }
      storeResultLine(result, position, key, r, table);
    }
    key = key.newHashWithMove(played);
    position.makeMove(played);
  }
}

}  // namespace zuk::search
