#ifndef ZUK_SEARCH_TABLE_PREPARATION_H
#define ZUK_SEARCH_TABLE_PREPARATION_H

#include "core/basic_type.h"
#include "game/computer_player.h"
#include "state/hash_key.h"

#include <array>

namespace zuk::game_playing {
class GameState;
}

namespace zuk::search {

class SimpleHashTable;

// What a search player writes into its cleared table before a search: what the game so far
// already says about positions the search may reach.
//
// The search state's own repetition bookkeeping only covers positions after the root; earlier
// positions of the game get their repetition value here as bounds that hold at every limit
// (9998, quiescence depth 126), so the search meets them like any other stored value. A position
// that differs from a game position only by one piece passed between the hands is counted a win
// for the side that gains the piece: such a position can only arise if the other side gave the
// piece away for nothing.

// The search results a player keeps, one per ply of the game modulo 8.
using SearchResultRing = std::array<game_playing::MoveWithComment, 8>;

// Repetition values of every earlier game position (draw × occurrences, or the perpetual-check
// winner's value), and the hand variants of every game position. Values are from BLACK's side.
// TableFull from the table passes on; what was written stays.
void recordRepetitionValues(const game_playing::GameState& game, SimpleHashTable& table, int blackWinValue,
                            int drawValue, int whiteWinValue);

// The hand variants of one position: a piece moved from BLACK's hand to WHITE's gets whiteWin, one
// moved the other way blackWin. The move played from the position is stored as the variant's best
// move when the gaining side is to move there.
void recordHandVariants(const hash::HashKey& key, SimpleHashTable& table, int blackWinValue, int whiteWinValue,
                        Move played);

// Replays the game and, at each ply where the engine was to move and a kept result was searched
// from that very position, stores the result's expected line as best moves (cost 100), so that the
// new search starts along it. Problems are written to the error stream: a game move that cannot be
// replayed ends the replay ("setPV failed "), a result whose moves do not fit is skipped
// ("setPV failed (corrupt pv) "). At a table verbosity above 0 each line used is written too.
void setPV(const SearchResultRing& ring, const game_playing::GameState& game, SimpleHashTable& table);

}  // namespace zuk::search

#endif
