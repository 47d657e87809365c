// A NumEffectState is a SimpleState, so without guards it would bind to every SimpleState&
// that a set-up or a reader mutates, and its attack bookkeeping would silently describe the old
// position. These checks fail to compile when such a call becomes possible again; the
// SimpleState forms must stay callable.

#include "record/record_visitor.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk {
namespace {

template <class State>
concept UsiReadable = requires(State& position, const std::string& text, std::vector<Move>& moves) {
  record::usi::parse(text, position, moves);
};
template <class State>
concept UsiReadableWithoutMoves = requires(State& position, const std::string& text) {
  record::usi::parse(text, position);
};
template <class State>
concept UsiBoardReadable = requires(State& position, const std::string& text) {
  record::usi::parseBoard(text, position);
};
template <class State>
concept VisitorPlayable = requires(State& position, record::RecordVisitor& visitor) {
  visitor.setState(&position);
};
template <class State>
concept SetUpByPieces = requires(State& position) {
  position.clear();
  position.setPiece(BLACK, Position(5, 9), KING);
  position.putRemainingPiecesInHand(BLACK);
  position.recomputeHandsAndPawnFiles();
};
template <class State>
concept SetUpByHandicap = requires(State& position) {
  position.setUpHandicap(state::HIRATE);
};

static_assert(UsiReadable<state::SimpleState> && !UsiReadable<state::NumEffectState>);
static_assert(UsiReadableWithoutMoves<state::SimpleState> && !UsiReadableWithoutMoves<state::NumEffectState>);
static_assert(UsiBoardReadable<state::SimpleState> && !UsiBoardReadable<state::NumEffectState>);
static_assert(VisitorPlayable<state::SimpleState> && !VisitorPlayable<state::NumEffectState>);
static_assert(SetUpByPieces<state::SimpleState> && !SetUpByPieces<state::NumEffectState>);
static_assert(SetUpByHandicap<state::SimpleState> && !SetUpByHandicap<state::NumEffectState>);

// The supported way: read into a SimpleState, then build the attack bookkeeping from it.
TEST(SetUpBindingTest, ParsedPositionConvertsWithFreshBookkeeping) {
  state::SimpleState position;
  record::usi::parse("startpos moves 7g7f 3c3d 8h2b+", position);
  const state::NumEffectState withEffects(position);
  EXPECT_TRUE(withEffects.isConsistent(true));
  EXPECT_EQ(withEffects.handCount(BLACK, BISHOP), 1);
  EXPECT_EQ(withEffects.countEffect(WHITE, Position(2, 2)), 2);  // silver and rook take back
}

}  // namespace
}  // namespace zuk
