#include "game/state_history.h"

#include "core/assert.h"

namespace zuk::game_playing {

StateHistory::StateHistory() : StateHistory(state::SimpleState(state::HIRATE)) {}

StateHistory::StateHistory(const state::SimpleState& initial) : initial_(initial), current_(initial), stale_(false) {}

void StateHistory::apply(state::NumEffectState& position, Move move) {
  // NumEffectState::makeMove flips the turn and, for a pass, clears the change sets that the
  // previous move left, so that readers of those sets see a position nothing changed in.
  position.makeMove(move);
}

void StateHistory::pushMove(Move move) {
  if (stale_) rebuild();
  moves_.push_back(move);
  apply(current_, move);
}

void StateHistory::popMove() {
  ZUK_ASSERT(!moves_.empty());
  stale_ = true;
  moves_.pop_back();
}

void StateHistory::pushPass() {
  if (stale_) rebuild();
  pushMove(Move::makePass(current_.turn()));
}

void StateHistory::popPass() {
  ZUK_ASSERT(!moves_.empty());
  moves_.pop_back();
  if (!stale_) current_.changeTurn();
}

void StateHistory::rebuild() {
  current_ = initial_;
  for (Move move : moves_) apply(current_, move);
  stale_ = false;
}

void StateHistory::reset(const state::SimpleState& initial) {
  current_ = state::NumEffectState(initial);
  initial_ = current_;
  moves_.clear();
  stale_ = false;
}

}  // namespace zuk::game_playing
