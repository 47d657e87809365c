#include "game_context.h"

namespace front_end {

using zuk::Player;
using zuk::state::SimpleState;

bool sameStart(const SimpleState& a, const SimpleState& b) {
  // The board comparison leaves the hands out; a game started with other pieces in hand is
  // another game all the same.
  if (!(a == b)) return false;
  constexpr zuk::Ptype handTypes[] = {zuk::PAWN, zuk::LANCE,  zuk::KNIGHT, zuk::SILVER,
                                      zuk::GOLD, zuk::BISHOP, zuk::ROOK};
  for (Player player : {zuk::BLACK, zuk::WHITE})
    for (zuk::Ptype type : handTypes)
      if (a.handCount(player, type) != b.handCount(player, type)) return false;
  return true;
}

bool continuesGame(const UsiGameRecord& running, const UsiGameRecord& next, Player engineSide) {
  if (next.moves.size() != running.moves.size() + 1) return false;
  if (!sameStart(next.initialState, running.initialState)) return false;
  for (std::size_t i = 0; i < running.moves.size(); ++i)
    if (running.moves[i] != next.moves[i]) return false;
  // After an answer that entered nothing (a resignation), one more move would be the engine's own.
  return next.moves.back().player() != engineSide;
}

Player engineSideOf(const UsiGameRecord& record) {
  if (record.moves.empty()) return record.initialState.turn();
  return zuk::alt(record.moves.back().player());
}

GameContext::GameContext(const UsiGameRecord& gameRecord, std::unique_ptr<zuk::game_playing::ComputerPlayer> gamePlayer,
                         Player side)
    : record(gameRecord), gameState(gameRecord.initialState), player(std::move(gamePlayer)), engineSide(side) {}

}  // namespace front_end
