#ifndef ZUK_SEARCH_SHOWN_SCORE_H
#define ZUK_SEARCH_SHOWN_SCORE_H

#include "core/basic_type.h"
#include "core/shown_score.h"

namespace zuk::state {
class NumEffectState;
}

namespace zuk::search {

// How a search value becomes the score of a shown line: the one conversion behind every line a
// GUI reads (the root's lines, multi-PV lines, the reply line of the pondering player). Values are
// on BLACK's scale in the evaluation's units; a shown score is in hundredths of a pawn (200 × value
// / the capture value of a pawn, which is twice a pawn), seen from one side.
//
// Three kinds of value leave the evaluation's range, and a GUI reads each differently:
// - a value past the capture of a king on the evaluation's scale, or at the search's proven mate
//   (CHECKMATE_VALUE_BLACK): the king is taken or mated, shown as a mate;
// - a value beyond the proven mate (WIN_VALUE_BLACK): a game decided by the game's history (a
//   repetition, the same board with a hand that dominates), which the search counts as a win or a
//   loss but which mates nobody; shown as a mate only when its line ends in a mate, else as the
//   largest hundredths of a pawn that the evaluation reaches (the value's own when a king is
//   worth nothing), with the sign of the winner;
// - everything else: hundredths of a pawn.
// A mate's length in plies is shown when the line played out ends in a position without a legal
// move and its parity agrees with the winner; otherwise the length counts as not known. The
// evaluation's units come from learned data, whose pawn may be worth as little as a few units:
// then hundredths of a pawn may lie beyond any int, and are held at the largest int of its sign.

// What a shown score is measured with, seen from one side: that side's capture of the opponent's
// pawn and of the opponent's king on the evaluation's scale (positive for BLACK, negative for
// WHITE). The pawn's is never 0; the king's is 0 on learned data that value the king at nothing:
// then only the search's own mates show as mates, and a game the history decides shows as the
// value's own hundredths of a pawn, with the winner's sign.
struct ShownScale {
  int pawnCapture;
  int kingCapture;
};

// Hundredths of a pawn held within ±the largest int (NaN reads 0).
int heldCentipawns(double centipawns);

// Whether the value says that a king is taken or mated, or that the game's history decided the
// game: the values whose line tells how they are shown (pliesToNoLegalMove).
bool isDecisive(int value, const ShownScale& scale);

// The score of value seen from the scale's side. matePlies is the length of the line from that
// side's move to a position whose side to move has no legal move, 0 when the line reaches none.
// For a mate, centipawns holds 200 × value / the pawn capture as it is (what a record that has no
// mate notation writes).
ShownScore shownScore(int value, const ShownScale& scale, int matePlies);

// The number of moves of [first, last) when, played from root, each is legal and they reach a
// position whose side to move has no legal move; 0 otherwise (also for a pass in the line).
int pliesToNoLegalMove(const state::NumEffectState& root, const Move* first, const Move* last);

}  // namespace zuk::search

#endif
