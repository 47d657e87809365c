/*
 * GameState holds the game's position history, repetition counter, move stack and per-move values
 * in one Impl. pushMove and popMove change all four in step. isIllegal judges a move against the
 * current position without touching the game, checking in turn validity, pawn-drop checkmate and a
 * king left in check. clone copies the whole Impl, so the copy and the original advance
 * independently.
 */
#include "game/game_state.h"

#include "core/board_table.h"
#include "game/state_history.h"
#include "record/csa.h"
#include "state/king8_info.h"
#include "state/position_classifiers.h"

#include <stdexcept>
#include <string>

namespace zuk::game_playing {

struct GameState::Impl : misc::Align16New {
  // counter is built from history.current(), which works only because history is declared before
  // counter; reordering the fields would hand the counter an unconstructed history.
  explicit Impl(const state::SimpleState& initial) : history(initial), counter(history.current()) {
    stack.reserve(RESERVED_MOVES);
  }
  Impl(const Impl&) = default;

  static constexpr int RESERVED_MOVES = 1024;

  StateHistory history;
  RepetitionCounter counter;
  MoveStack stack;
  std::vector<int> values;
};

namespace {

// Whether a piece of `defender` other than its king can take on `square` without exposing its
// king: an unpinned attacker can, a pinned one only when the square lies on its pin line.
bool hasLegalCapturerOtherThanKing(const state::NumEffectState& state, Player defender, Position square) {
  const Position king = state.kingSquareOf(defender);
  PieceMask attackers = state.attackersOf(defender, square);
  // Only non-king defenders are asked here, so the king's own bit is cleared.
  attackers.reset(Piece::kingNumber(defender));
  const PieceMask pinned = state.pinMask(defender);
  for (; attackers.any();) {
    const int number = attackers.takeOneBit();
    if (!pinned.test(number)) return true;
    const Position from = state.pieceWord(number).square();
    // A pinned piece may still capture when the target square lies in the same long direction from
    // the king as the piece, so the capture stays on its pin line.
    if (BoardTable::longDirection(king, from) == BoardTable::longDirection(king, square)) return true;
  }
  return false;
}

template <Player P>
bool isPawnDropCheckmate(const state::NumEffectState& state, Position to) {
  constexpr Player O = alt(P);
  const Position king = state.kingSquareOf(O);
  // The opponent's king stands right in front of the pawn.
  if (!king.isOnBoard() || king != Position::makeDirect(to.index() + (P == BLACK ? -1 : 1))) return false;
  // The dropped pawn must be supported, otherwise the king could simply take it.
  if (state.countEffect(P, to) == 0) return false;
  // Any flight square for the king means the drop is not mate.
  if (state::King8Info(state.king8Info(O)).liberties() != 0) return false;
  if (hasLegalCapturerOtherThanKing(state, O, to)) return false;
  return state::isKingTrappedByPawnDrop<P>(state, king, to);
}

}  // namespace

GameState::GameState(const state::SimpleState& initial) : impl_(std::make_unique<Impl>(initial)) {}

GameState::GameState(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GameState::~GameState() = default;

const state::NumEffectState& GameState::state() const { return impl_->history.current(); }

const state::NumEffectState& GameState::initialState() const { return impl_->history.initial(); }

Sennichite GameState::pushMove(Move move, int value) {
  // A pass is judged only by whose turn it is, because isValidMove is not asked about it.
  const state::NumEffectState& before = impl_->history.current();
  // A word that does not fit the position would corrupt the bookkeeping of every part, so it is
  // refused before anything changes.
  if (move.isPass() ? move.player() != before.turn() : !before.isValidMove(move, false))
    throw std::invalid_argument("GameState::pushMove: invalid move " + record::csa::moveToStr(move));
  impl_->stack.push(move);
  // The verdict is asked before counter.pushMove, so the move is judged against the history
  // without it.
  const Sennichite verdict = impl_->counter.isSennichite(before, move);
  impl_->counter.pushMove(before, move);
  impl_->history.pushMove(move);
  impl_->values.push_back(value);
  return verdict;
}

Move GameState::popMove() {
  // The parts are undone in reverse order of pushMove, which keeps all four the same length.
  if (impl_->stack.empty()) throw std::logic_error("GameState::popMove: no move to take back");
  const Move move = impl_->stack.lastMove();
  impl_->stack.pop();
  impl_->counter.pop();
  impl_->history.popMove();
  impl_->values.pop_back();
  return move;
}

int GameState::isIllegal(Move move) const {
  const state::NumEffectState& position = state();
  if (!position.isValidMove(move, false)) return INVALID_MOVE;
  const Player mover = position.turn();
  if (move.isDrop() && move.ptype() == PAWN) {
    const bool mates = mover == BLACK ? isPawnDropCheckmate<BLACK>(position, move.to())
                                      : isPawnDropCheckmate<WHITE>(position, move.to());
    if (mates) return PAWN_DROP_CHECKMATE;
  }
  // Played on a copy: the game itself stays current, so no replay is owed afterwards.
  state::NumEffectState after(position);
  after.makeMove(move);
  const Position king = after.kingSquareOf(mover);
  // A position without the mover's king on the board skips the check test and counts as legal.
  if (king.isOnBoard() && after.countEffect(alt(mover), king) != 0) return KING_LEFT_IN_CHECK;
  return LEGAL;
}

std::shared_ptr<GameState> GameState::clone() const {
  return std::shared_ptr<GameState>(new GameState(std::make_unique<Impl>(*impl_)));
}

const RepetitionCounter& GameState::counter() const { return impl_->counter; }

const std::vector<hash::HashKey>& GameState::hashHistory() const { return impl_->counter.hashHistory(); }

const MoveStack& GameState::moveStack() const { return impl_->stack; }

int GameState::moveCount() const { return impl_->stack.size(); }

bool GameState::hasMoves() const { return !impl_->history.moves().empty(); }

const std::vector<int>& GameState::moveValues() const { return impl_->values; }

}  // namespace zuk::game_playing
