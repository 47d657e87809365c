#ifndef ZUK_SEARCH_SHOWN_SCORE_H
#define ZUK_SEARCH_SHOWN_SCORE_H

#include "core/basic_type.h"
#include "core/shown_score.h"

namespace zuk::state {
class NumEffectState;
}

namespace zuk::search {

// How a search value becomes the score of a shown line. Values are on BLACK's scale in the
// evaluation's units; a shown score is in hundredths of a pawn (200 × value / the capture value
// of a pawn, which is twice a pawn), seen from the side whose pawn capture value is given. A value
// at or beyond the search's proven mate (CHECKMATE_VALUE_BLACK) is shown as a mate. The
// evaluation's units come from learned data, whose pawn may be worth as little as a few units:
// then a value short of a mate in hundredths of a pawn lies beyond any int, and is held at the
// largest int of its sign instead of being cast out of range.

// Hundredths of a pawn held within ±the largest int (NaN reads 0).
int heldCentipawns(double centipawns);

// Whether a search value is a proven mate (or a decided game) for either side.
bool isProvenMate(int value);

// The score of value seen from the side whose capture of the opponent's pawn is worth
// pawnCapture (positive for BLACK, negative for WHITE; not 0), in hundredths of a pawn even for a
// mate (what a record that has no mate notation writes). matePlies is the length of the
// line from that side's move to a position whose side to move has no legal move, 0 when the line
// reaches none; it is the mate's length when it agrees with the winner (odd when the viewing side
// mates, even when it is mated), else the length counts as not known.
ShownScore shownScore(int value, int pawnCapture, int matePlies);

// The number of moves of [first, last) when, played from root, each is legal and they reach a
// position whose side to move has no legal move; 0 otherwise (also for a pass in the line).
int pliesToNoLegalMove(const state::NumEffectState& root, const Move* first, const Move* last);

}  // namespace zuk::search

#endif
