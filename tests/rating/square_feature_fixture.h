#ifndef ZUK_TESTS_RATING_SQUARE_FEATURE_FIXTURE_H
#define ZUK_TESTS_RATING_SQUARE_FEATURE_FIXTURE_H

#include "rating/group.h"
#include "rating/move_rating_context.h"
#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::test {

// One worked example: a position written for BLACK to move, a USI move, the progress of the
// context, and the index the group must give (also on the turned-round board for WHITE).
struct IndexRow {
  const char* label;
  const char* sfen;
  const char* move;
  int progress;
  int index;
  const char* name = nullptr;  // the selected feature's name, when the row pins it
};

inline rating::MoveRatingContext contextWithProgress(const state::NumEffectState& state, int progress) {
  rating::MoveRatingContext context;
  const Player turn = state.turn();
  context.make(state, state.pinnedPieces(turn), state.pinnedPieces(alt(turn)), progress);
  return context;
}

// Runs the row on its position and on the turned-round one.
inline void expectIndexForBothPlayers(const rating::Group& group, const IndexRow& row) {
  const state::SimpleState black = stateFromSfen(row.sfen);
  const Move blackMove = record::usi::strToMove(row.move, black);
  for (const bool turned : {false, true}) {
    const state::NumEffectState state(turned ? flipped(black) : black);
    const Move move = turned ? flipped(blackMove) : blackMove;
    const rating::MoveRatingContext context = contextWithProgress(state, row.progress);
    const int index = group.findMatch(state, move, context);
    const std::string where = group.name() + ": " + row.label + (turned ? " (WHITE)" : " (BLACK)");
    EXPECT_EQ(index, row.index) << where;
    if (index >= 0 && index < static_cast<int>(group.size())) {
      EXPECT_TRUE(group[index].match(state, move, context)) << where;
      if (row.name != nullptr) {
        EXPECT_EQ(group[index].name(), row.name) << where;
      }
    }
  }
}

// A worked example that needs a history: the USI moves in `played` are made from the SFEN
// (and pushed onto the context's history) before `move` is rated.
struct HistoryRow {
  const char* label;
  const char* sfen;
  const char* played;
  const char* move;
  int progress;
  int index;
  const char* name = nullptr;
  // The index on the turned-round board when it differs (features that keep the file
  // difference unmirrored).
  std::optional<int> turnedIndex = std::nullopt;
};

inline void expectIndexAfterMoves(const rating::Group& group, const HistoryRow& row) {
  state::SimpleState black = stateFromSfen(row.sfen);
  std::vector<Move> history;
  std::istringstream words(row.played);
  for (std::string word; words >> word;) {
    history.push_back(record::usi::strToMove(word, black));
    black.makeMove(history.back());
  }
  const Move blackMove = record::usi::strToMove(row.move, black);
  for (const bool turned : {false, true}) {
    const state::NumEffectState state(turned ? flipped(black) : black);
    const Move move = turned ? flipped(blackMove) : blackMove;
    rating::MoveRatingContext context = contextWithProgress(state, row.progress);
    for (const Move m : history) context.history.push(turned ? flipped(m) : m);
    const int index = group.findMatch(state, move, context);
    const std::string where = group.name() + ": " + row.label + (turned ? " (turned round)" : "");
    EXPECT_EQ(index, turned && row.turnedIndex ? *row.turnedIndex : row.index) << where;
    if (index >= 0 && index < static_cast<int>(group.size())) {
      EXPECT_TRUE(group[index].match(state, move, context)) << where;
      if (row.name != nullptr && !(turned && row.turnedIndex)) {
        EXPECT_EQ(group[index].name(), row.name) << where;
      }
    }
    if (index < 0) {
      for (int i = 0; i < static_cast<int>(group.size()); ++i)
        EXPECT_FALSE(group[i].match(state, move, context)) << where << ": " << group[i].name() << " holds";
    }
  }
}

}  // namespace zuk::test

#endif
