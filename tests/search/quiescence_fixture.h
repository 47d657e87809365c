// Fixtures of the quiescence move generator tests: positions placed piece by piece, and a check
// that runs an operation on a fixture and on the fixture turned round, where the same moves turned
// round must come out in the same order.

#pragma once

#include "search/quiescence_move_generator.h"

#include "record/usi.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace zuk::search::quiescence_fixture {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;

inline SimpleState place(const std::vector<PlacedPiece>& pieces, Player turn = BLACK) {
  SimpleState s;
  s.clear();
  for (const PlacedPiece& p : pieces) {
    if (p.x == 0)
      s.setPiece(p.owner, Position::STAND(), p.type);
    else
      s.setPiece(p.owner, Position(p.x, p.y), p.type);
  }
  s.setTurn(turn);
  s.recomputeHandsAndPawnFiles();
  return s;
}

// A square of a fixture, turned round with it.
inline Position at(bool turned, int x, int y) { return turned ? zuk::test::flipped(Position(x, y)) : Position(x, y); }

inline std::vector<std::string> texts(const MoveVector& moves, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < moves.size(); ++i) out.push_back(record::usi::moveToStr(moves[i]));
  return out;
}

// What a case expects: the moves appended (by text, as BLACK plays them in the fixture), in
// order or as a set, and the result of the operations that return one.
struct Expected {
  std::vector<std::string> moves;
  bool ordered = true;
  std::optional<bool> result = std::nullopt;
};

// Runs `run(generatorTag, state, out, turned)` on the fixture (BLACK to move) and on the fixture
// turned round (WHITE to move), where the same moves turned round are expected. `prefill`
// moves are in the list before the call and are not part of the comparison.
template <class Run>
void expectBoth(const char* name, const SimpleState& fixture, const Expected& expected, Run run,
                const std::vector<std::string>& prefill = {}) {
  for (bool turned : {false, true}) {
    const SimpleState position = turned ? zuk::test::flipped(fixture) : fixture;
    const NumEffectState state(position);
    auto moveOf = [&](const std::string& text) {
      const Move move = record::usi::strToMove(text, fixture);
      return turned ? zuk::test::flipped(move) : move;
    };
    MoveVector out;
    for (const std::string& text : prefill) out.push_back(moveOf(text));
    const bool result = turned ? run(static_cast<QuiescenceMoveGenerator<WHITE>*>(nullptr), state, out, true)
                               : run(static_cast<QuiescenceMoveGenerator<BLACK>*>(nullptr), state, out, false);
    std::vector<std::string> want;
    for (const std::string& text : expected.moves) want.push_back(record::usi::moveToStr(moveOf(text)));
    std::vector<std::string> got = texts(out, prefill.size());
    if (!expected.ordered) {
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
    }
    EXPECT_EQ(got, want) << name << (turned ? " (WHITE)" : "");
    if (expected.result) {
      EXPECT_EQ(result, *expected.result) << name << (turned ? " (WHITE)" : "");
    }
  }
}

template <class G>
using GeneratorOf = std::remove_pointer_t<G>;

inline std::vector<PlacedPiece> withKings(std::vector<PlacedPiece> pieces) {
  pieces.insert(pieces.begin(), {{BLACK, 9, 9, KING}, {WHITE, 1, 1, KING}});
  return pieces;
}

}  // namespace zuk::search::quiescence_fixture
