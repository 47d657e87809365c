#ifndef ZUK_EVAL_SEE_H
#define ZUK_EVAL_SEE_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

namespace zuk::eval {

// Static exchange evaluation: what a move wins or loses on its destination square when both
// sides then capture there in turn, each with its cheapest remaining capturer, and each may stop
// whenever going on would leave it worse off. Values are in material units (a pawn is 128; the
// capture of a pawn gains 256, since it also enters the capturer's hand); every intermediate
// value is BLACK's balance relative to the position before the move, so one exchange routine
// serves both players with the min and max steps fixed per template.
//
// Two evaluators. computeSee counts the mover's x-ray supporters (long pieces lined up behind
// its capturers and behind the opponent's) and lets the caller bar opponent pieces from
// recapturing; it looks for x-rays only when the opponent has more capturers than the mover.
// computeSeeWithPins finds pinned capturers itself and drops them, and counts the one piece (of
// either side) that the moving piece uncovers behind it, but no x-ray chains.
//
// Both only read the position and build their lists on the stack.

using ExchangeList = FixedVector<PtypeOSquare, 40>;

// The mover's gain for a legal board move or drop (not a pass). opponentMask names opponent
// pieces that may not recapture; ownMask is accepted and not read: all of the mover's capturers
// take part.
int computeSee(const state::NumEffectState& state, Move move, const PieceMask& ownMask, const PieceMask& opponentMask);

// BLACK's balance after the exchange that P's move starts.
template <Player P>
int exchangeBalance(const state::NumEffectState& state, Move move, const PieceMask& ownMask,
                    const PieceMask& opponentMask);

// BLACK's balance after the exchange that P's move starts, pinned capturers left out. Not
// negated for WHITE: the caller does that to get the mover's gain.
template <Player P>
int computeSeeWithPins(const state::NumEffectState& state, Move move);

// The steps of computeSee, one function per mover where the mover matters.
//
// The two capturer lists of a drop and of a board move: the opponent's direct capturers (less
// the masked ones), cheapest first, and the mover's capturers after the moving piece, with x-ray
// pieces appended behind the sorted direct ones when the mover would otherwise run short.
template <Player P>
void collectCapturersOfDrop(const state::NumEffectState& state, Position to, const PieceMask& opponentMask,
                            ExchangeList& mover, ExchangeList& opponent);
template <Player P>
void collectCapturers(const state::NumEffectState& state, Move move, const PieceMask& opponentMask, ExchangeList& mover,
                      ExchangeList& opponent);
// Appends player's pieces lined up behind `square` (seen from `target`) that reach the target
// along that line once the pieces in front have gone, nearest first.
void collectXrayPieces(const state::NumEffectState& state, Player player, Position target, Position square,
                       ExchangeList& out);
// BLACK's balance of the recapture sequence on `to`, where `onSquare` stands after P's move;
// 0 when the opponent has no capturer.
template <Player P>
int exchangeValue(Position to, PtypeO onSquare, const ExchangeList& mover, const ExchangeList& opponent);

}  // namespace zuk::eval

#endif
