#include "state/num_effect_state.h"

#include "state/effect_reference.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

namespace zuk::state {
namespace {

using test::referenceEffects;

// Expected masks of a position, from its piece words.
struct PieceMasks {
  PieceMask onBoard[2];
  PieceMask promoted;
};

PieceMasks piecesOf(const SimpleState& s) {
  PieceMasks m;
  for (int n = 0; n < 40; ++n) {
    const Piece p = s.pieceWord(n);
    if (!p.isOnBoard()) continue;
    m.onBoard[playerToIndex(p.owner())].set(n);
    if (p.isPromoted()) m.promoted.set(n);
  }
  return m;
}

void expectBuiltFrom(const NumEffectState& state, const SimpleState& source, const char* what) {
  const test::ReferenceEffects ref = referenceEffects(source);
  EXPECT_TRUE(test::matchesReference(state.effectTable(), ref)) << what;
  const PieceMasks masks = piecesOf(source);
  for (const Player p : {BLACK, WHITE}) {
    EXPECT_EQ(state.onBoardMask(p), masks.onBoard[playerToIndex(p)]) << what;
    EXPECT_EQ(state.effectedChanged(p), state.effectedMask(p)) << what;
    // Fresh positions read as "everything changed" in the squares of word 0.
    EXPECT_EQ(state.changedEffects(p).words[0], ~std::uint64_t{0}) << what;
  }
  EXPECT_EQ(state.promotedMask(), masks.promoted) << what;
  // The rebuild's record names every piece on the board.
  EXPECT_EQ(PieceMask(state.changedPieces().toU64() & EffectSet::PIECE_BITS), masks.onBoard[0] | masks.onBoard[1])
      << what;
  // The position part is copied unchanged.
  for (int i = 0; i < Position::SIZE; ++i)
    ASSERT_EQ(state.boardWord(Position::makeDirect(i)), source.boardWord(Position::makeDirect(i))) << what;
  EXPECT_EQ(state.turn(), source.turn());
  // Pins, king lines and the neighbourhood summaries are compared with their rebuild by the
  // self-check, which also needs a consistent plain position (random placements leave the hands
  // as they fall).
  if (source.isConsistent(false)) {
    EXPECT_TRUE(state.isConsistent(true)) << what;
  }
}

TEST(NumEffectStateConstruction, InitialPosition) {
  const SimpleState initial(HIRATE);
  const NumEffectState state(initial);
  expectBuiltFrom(state, initial, "initial");
  // In front of each pawn: its own side once, the other side not at all.
  for (int x = 1; x <= 9; ++x) {
    EXPECT_EQ(state.countEffect(BLACK, Position(x, 6)), 1) << x;
    EXPECT_EQ(state.countEffect(WHITE, Position(x, 6)), 0) << x;
    EXPECT_EQ(state.countEffect(WHITE, Position(x, 4)), 1) << x;
    EXPECT_EQ(state.countEffect(BLACK, Position(x, 4)), 0) << x;
  }
}

TEST(NumEffectStateConstruction, DefaultIsTheInitialPosition) {
  const NumEffectState state;
  EXPECT_TRUE(state.effectTable() == NumEffectState(SimpleState(HIRATE)).effectTable());
}

TEST(NumEffectStateConstruction, RandomPlacementsAndOneKingPositions) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const SimpleState s = test::randomPlacement(rng);
    expectBuiltFrom(NumEffectState(s), s, "random");
  }
  const SimpleState oneKing = test::stateFromSfen("4k4/9/9/9/4R4/9/9/9/9 b -");
  expectBuiltFrom(NumEffectState(oneKing), oneKing, "one king");
}

TEST(NumEffectStateQueries, AgreeWithTheEffectSets) {
  std::mt19937 rng(11);
  const SimpleState s = test::randomPlacement(rng);
  const NumEffectState state(s);
  const test::ReferenceEffects ref = referenceEffects(s);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Position p(x, y);
      for (const Player player : {BLACK, WHITE}) {
        EXPECT_EQ(state.countEffect(player, p), ref.count(player, x, y));
        EXPECT_EQ(state.hasEffectAt(player, p), ref.count(player, x, y) != 0);
        const PieceMask attackers = state.attackersOf(player, p);
        attackers.forEach([&](int n) {
          EXPECT_EQ(state.pieceWord(n).owner(), player);
          EXPECT_TRUE(state.hasEffectByNumber(n, p));
        });
        EXPECT_EQ(attackers.countBit(), ref.count(player, x, y));
      }
      EXPECT_EQ(state.hasEffectAt<BLACK>(p), state.hasEffectAt(BLACK, p));
      EXPECT_EQ(state.hasEffectAt<WHITE>(p), state.hasEffectAt(WHITE, p));
    }
}

// A state that a test may change in place, to show that copies do not share anything.
class MutableNumEffectState : public NumEffectState {
 public:
  using NumEffectState::NumEffectState;
  void scribble() {
    effectTable_.effects[Position(5, 5).index()].add(EffectSet::shortContribution(BLACK, 1));
    effectTable_.changedEffects[1].words[2] = 0x5a5a;
    onBoardMask_[0].reset(0);
    pinMask_[1].set(3);
    kingLineEnds_[0][2] = 77;
    king8Infos_[1] = 99;
  }
};

TEST(NumEffectStateCopy, CopiesEveryWordAndSharesNothing) {
  std::mt19937 rng(5);
  MutableNumEffectState source(test::randomPlacement(rng));
  const NumEffectState copy(source);
  for (const Player p : {BLACK, WHITE})
    EXPECT_EQ(std::memcmp(copy.changedEffects(p).words, source.changedEffects(p).words, sizeof(SquareSet)), 0);
  EXPECT_EQ(copy.changedPieces(), source.changedPieces());
  EXPECT_TRUE(copy.effectTable() == source.effectTable());
  NumEffectState assigned;
  assigned = source;
  EXPECT_TRUE(assigned.effectTable() == source.effectTable());
  EXPECT_EQ(std::memcmp(assigned.changedEffects(WHITE).words, source.changedEffects(WHITE).words, sizeof(SquareSet)),
            0);

  source.scribble();
  EXPECT_FALSE(copy.effectTable() == source.effectTable());
  EXPECT_NE(copy.changedEffects(WHITE).words[2], source.changedEffects(WHITE).words[2]);
  EXPECT_NE(copy.onBoardMask(BLACK), source.onBoardMask(BLACK));
  EXPECT_NE(copy.pinMask(WHITE), source.pinMask(WHITE));
  EXPECT_NE(copy.kingLineEnd(BLACK, UR), source.kingLineEnd(BLACK, UR));
  EXPECT_NE(copy.king8Info(WHITE), source.king8Info(WHITE));
}

TEST(NumEffectStateAlignment, OnSixteenByteBoundariesOnTheHeapAndInsideObjects) {
  static_assert(alignof(NumEffectState) == 16);
  for (int i = 0; i < 8; ++i) {
    std::unique_ptr<char[]> padding(new char[i + 1]);  // disturb the allocator a little
    std::unique_ptr<SimpleState> state(new NumEffectState());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(state.get()) % 16, 0u);
    // Destroyed through the base pointer: the deleting destructor gives the block back.
  }
  struct Holder {
    char c;
    NumEffectState state;
  };
  std::unique_ptr<Holder> holder(new Holder());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&holder->state) % 16, 0u);
}

}  // namespace
}  // namespace zuk::state
