#ifndef ZUK_TESTS_MOVE_GENERATION_GENERATOR_FIXTURE_H
#define ZUK_TESTS_MOVE_GENERATION_GENERATOR_FIXTURE_H

#include "move_generation/move_list.h"
#include "state/num_effect_state.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::test {

// Fixtures for the generator tests: positions and expected lists written compactly in table
// rows, and a runner that checks every row for BLACK on the fixture and for WHITE on the
// flipped fixture, so that the mirrored code of the two players is tested alike.

// A position from a list of pieces: "K59 +r58 b75 P*" places a BLACK king on file 5 rank 9, a
// WHITE promoted rook on 58, a WHITE bishop on 75 and puts a pawn into BLACK's hand (upper case
// BLACK, lower case WHITE, USI letters). Pieces get their numbers in the order of the list, so a
// row can fix which of two bishops is number 36.
state::SimpleState positionFromPieces(const std::string& pieces, Player turn = BLACK);

// Expected move lists: "5751+" moves the piece on file 5 rank 7 to file 5 rank 1 promoting;
// "P*55" drops a pawn of `player`. The moved and captured types are read from the position.
std::vector<Move> movesFromText(const state::SimpleState& s, Player player, const std::string& text);
// The same text form, for failure messages.
std::string movesToText(const std::vector<Move>& moves);

// A square written as two digits, file then rank.
inline Position square(int fileRank) { return Position(fileRank / 10, fileRank % 10); }

// Runs a generator on a fresh MoveVector through a MoveStore and returns what it appended.
template <class Generator>
std::vector<Move> collect(Generator&& generate) {
  move_generation::MoveVector out;
  {
    move_generation::MoveStore store(out);
    generate(store);
  }
  return std::vector<Move>(out.begin(), out.end());
}

// The same for a player chosen at run time, still through the generator's fixed-player instance:
// generate is a template lambda called as generate.template operator()<P>(store).
template <class Generator>
std::vector<Move> collectFor(Player p, Generator&& generate) {
  return collect([&](move_generation::MoveStore& store) {
    if (p == BLACK)
      generate.template operator()<BLACK>(store);
    else
      generate.template operator()<WHITE>(store);
  });
}

// Checks that `generate` lists `expected` (moves of BLACK written for `s`) in order, and that its
// WHITE instance lists the flipped moves on the flipped position. The generator is a template
// lambda called as generate.template operator()<P>(state, a, b, store), where a and b are the
// squares of the row (flipped for WHITE; 0 stays 0).
template <class Generator>
void expectForBothPlayers(const state::SimpleState& s, Position a, Position b, const std::string& expected,
                          Generator&& generate, const std::string& label) {
  const std::vector<Move> black = movesFromText(s, BLACK, expected);
  const state::NumEffectState blackState(s);
  const std::vector<Move> gotBlack =
      collect([&](move_generation::MoveStore& store) { generate.template operator()<BLACK>(blackState, a, b, store); });
  EXPECT_EQ(movesToText(gotBlack), movesToText(black)) << label << " (BLACK)";
  EXPECT_EQ(gotBlack, black) << label << " (BLACK)";

  const state::NumEffectState whiteState(flipped(s));
  const std::vector<Move> gotWhite = collect([&](move_generation::MoveStore& store) {
    generate.template operator()<WHITE>(whiteState, flipped(a), flipped(b), store);
  });
  EXPECT_EQ(movesToText(gotWhite), movesToText(flipped(black))) << label << " (WHITE)";
  EXPECT_EQ(gotWhite, flipped(black)) << label << " (WHITE)";
}

}  // namespace zuk::test

#endif
