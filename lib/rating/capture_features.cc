/*
 * Turns a move into capture-related feature indices: the scaled static exchange value and its
 * class, drops of the kind the mover captured last time, continued captures, recaptures and hidden
 * supporters. Each group pushes its features in the order its findMatch counts them, so a move
 * maps straight to an index. Where features repeat per progress class, that class is the innermost
 * digit of the index.
 */
#include "rating/capture_features.h"

#include "eval/see.h"
#include "rating/count_effect2.h"
#include "rating/move_rating_context.h"
#include "rating/shadow_effect.h"
#include "state/num_effect_state.h"

#include <algorithm>

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;
constexpr int UNBOUNDED = 999999;
// Fourteen edges give 13 half-open intervals [BOUNDS[c], BOUNDS[c+1]), one per exchange class
// 0..12. exchangeClass puts a value in the same interval: for example, -251 lies in [-450, -250)
// and gets class (-251 + 1250) / 200 = 4.
constexpr int BOUNDS[14] = {-UNBOUNDED, -1050, -850, -650, -450, -250, -50, 51, 251, 451, 651, 851, 1051, UNBOUNDED};

const game_playing::MoveStack& history(const MoveRatingContext& context) { return context.history; }

// The mover's previous move, when the history holds at least two moves: the kind it captured
// with its high bit set (unpromoted), PTYPE_EMPTY when it captured nothing or is missing.
Ptype kindCapturedLastTime(const MoveRatingContext& context) {
  if (history(context).size() < 2) return PTYPE_EMPTY;
  const Move previous = history(context).lastMove(1);
  if (previous.to().isPieceStand() || !previous.isCapture()) return PTYPE_EMPTY;
  // Unpromoted so that a promoted piece taken last time matches the basic kind a drop uses.
  return unpromote(previous.capturePtype());
}

// A board capture by the piece the mover moved last time, that is, one starting where that move
// landed.
bool continuesCapture(Move move, const MoveRatingContext& context) {
  return history(context).size() >= 2 && !move.isDrop() && move.isCapture() &&
         move.from() == history(context).lastMove(1).to();
}

}  // namespace

int scaledExchangeValue(const state::NumEffectState& state, Move move, const MoveRatingContext& context) {
  return scaleExchangeValue(eval::computeSee(state, move, context.myPinned, context.opPinned));
}

// Truncates toward zero: 640 gives 500, and -200 gives -156.
int scaleExchangeValue(int see) { return see * 100 / 128; }

// Values -50..50 are class 6. Each 200 above adds one, up to 12 (51..250 is 7, and 1051 and up is
// 12). Each 200 below takes one away, down to 0 (-51..-250 is 5). The clamp catches values under
// -1250, whose quotient would otherwise go negative.
int exchangeClass(int value) {
  if (value > 50) return std::min(7 + (value - 51) / 200, 12);
  if (value < -50) return std::max((value + 1250) / 200, 0);
  return 6;
}

Capture::Capture(int min, int max) : Feature(makeRangeName(min, max)), min_(min), max_(max) {}

// Only the lower bound is named, so the progress copies of one interval share the name.
std::string Capture::makeRangeName(int min, int) {
  return "(" + (min == -UNBOUNDED ? std::string("-inf") : std::to_string(min)) + " <= )";
}

bool Capture::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  const int value = scaledExchangeValue(state, move, context);
  return min_ <= value && value < max_;
}

DropCaptured::DropCaptured(Ptype ptype) : Feature(csaCode(ptype)), ptype_(ptype) {}

bool DropCaptured::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return move.isDrop() && move.ptype() == ptype_ && kindCapturedLastTime(context) == ptype_;
}

bool ContinueCapture::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return continuesCapture(move, context);
}

bool TakeBack::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return history(context).size() >= 1 && move.to() == history(context).lastMove().to();
}

bool TakeBack2::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  // Also needs the mover's previous move on that square, so the last three moves all landed on one
  // square.
  return history(context).size() >= 2 && move.to() == history(context).lastMove().to() &&
         move.to() == history(context).lastMove(1).to();
}

bool ShadowEffect1::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  return countShadowEffect(state, move.to(), move.player()) == 1;
}

bool ShadowEffect2::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  return countShadowEffect(state, move.to(), move.player()) == 2;
}

// Interval outer, progress class inner, so feature c x BANDS + band is the copy findMatch returns.
CaptureGroup::CaptureGroup() : Group("Capture"), bounds_(std::begin(BOUNDS), std::end(BOUNDS)) {
  for (std::size_t c = 0; c + 1 < bounds_.size(); ++c)
    for (int band = 0; band < BANDS; ++band) push_back(new Capture(bounds_[c], bounds_[c + 1]));
}

void CaptureGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int CaptureGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  // Every value has a class, so this group always matches. For example, a value of 300 in progress
  // class 2 gives class 8 and index 8 x BANDS + 2.
  return exchangeClass(scaledExchangeValue(state, move, context)) * BANDS + context.progressClass();
}

DropCapturedGroup::DropCapturedGroup() : Group("DropCaptured") {
  for (int t = KING; t <= ROOK; ++t)
    for (int band = 0; band < BANDS; ++band) push_back(new DropCaptured(static_cast<Ptype>(t)));
}

void DropCapturedGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                             const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int DropCapturedGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  const Ptype captured = kindCapturedLastTime(context);
  // A board move, no capture last time, or a drop of another kind gives -1.
  if (!move.isDrop() || captured == PTYPE_EMPTY || move.ptype() != captured) return -1;
  return (captured - KING) * BANDS + context.progressClass();
}

ContinueCaptureGroup::ContinueCaptureGroup() : Group("Cont.Capture") {
  for (int band = 0; band < BANDS; ++band) push_back(new ContinueCapture());
}

void ContinueCaptureGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                                const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int ContinueCaptureGroup::findMatch(const state::NumEffectState& state, Move move,
                                    const MoveRatingContext& context) const {
  return front().match(state, move, context) ? context.progressClass() : -1;
}

TakeBackGroup::TakeBackGroup() : Group("TakeBack") {
  push_back(new TakeBack());
  push_back(new TakeBack2());
}

void TakeBackGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                         const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int TakeBackGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  const game_playing::MoveStack& moves = history(context);
  // The result is 0 for TakeBack and 1 for TakeBack2. A one-move history can only give 0, and
  // lastMove(1) is read only once a second move exists.
  if (moves.empty() || move.to() != moves.lastMove().to()) return -1;
  if (moves.size() == 1) return 0;
  return moves.lastMove(1).to() == move.to() ? 1 : 0;
}

ShadowEffectGroup::ShadowEffectGroup() : Group("ShadowEffect") {
  push_back(new ShadowEffect1());
  push_back(new ShadowEffect2());
}

void ShadowEffectGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                             const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int ShadowEffectGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  // One hidden supporter gives index 0 and two give 1; none gives -1, meaning no match.
  return countShadowEffect(state, move.to(), move.player()) - 1;
}

}  // namespace zuk::rating
