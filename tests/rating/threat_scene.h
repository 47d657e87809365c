#ifndef ZUK_TESTS_RATING_THREAT_SCENE_H
#define ZUK_TESTS_RATING_THREAT_SCENE_H

#include "rating/group.h"
#include "rating/move_rating_context.h"
#include "rating/standard_groups.h"
#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::test {

// A position to rate a move in, with the context the threat features read: the opponent's last
// move on the history (none, or a pass, as a row asks), the pinned pieces of both sides as the
// position has them, and a chosen progress. The position is not const: the mate-threat tests
// make and undo moves on it.
struct ThreatScene {
  state::NumEffectState state;
  rating::MoveRatingContext context;
  Move move;
};

// The last-move text of a row that has no last move, and of one whose last move was a pass.
inline constexpr const char* NO_LAST_MOVE = "";
inline constexpr const char* PASS = "pass";

// A row is written for BLACK: `sfen` is the position before the opponent's last move `last`
// (with WHITE to move), or, without a last move, the position itself (BLACK to move). The scene
// is built for BLACK and for the board turned round (WHITE to move the mirrored move), and
// check(scene, "BLACK" or "WHITE") runs on each.
template <class Check>
void forBothPlayers(const std::string& sfen, const std::string& last, const std::string& move, int progress,
                    Check&& check) {
  state::SimpleState position = stateFromSfen(sfen);
  Move lastMove = Move::INVALID();
  if (last == PASS) {
    lastMove = Move::makePass(position.turn());
    position.changeTurn();
  } else if (!last.empty()) {
    lastMove = record::usi::strToMove(last, position);
    position.makeMove(lastMove);
  }
  const Move blackMove = record::usi::strToMove(move, position);
  for (const bool white : {false, true}) {
    ThreatScene scene{state::NumEffectState(white ? flipped(position) : position), rating::MoveRatingContext(),
                      white ? flipped(blackMove) : blackMove};
    const Player turn = scene.state.turn();
    scene.context.make(scene.state, scene.state.pinnedPieces(turn), scene.state.pinnedPieces(alt(turn)), progress);
    if (!last.empty()) scene.context.history.push(white ? flipped(lastMove) : lastMove);
    check(scene, white ? "WHITE" : "BLACK");
  }
}

// The size of the group's row in the standard composition (-1 when it has none): every group
// must fit its weight file.
inline int standardSize(const std::string& name) {
  for (const rating::StandardGroupRow& row : rating::standardGroupTable())
    if (name == row.name) return row.featureCount;
  return -1;
}

struct ThreatIndexRow {
  const char* label;
  const char* sfen;
  const char* last;
  const char* move;
  int index;  // before the progress class is added; -1: none
};

// Runs every row for both players at a few progress values: the group's index, and each
// feature's own test holds exactly within the matching run of progress copies (run = 8) or at
// the index alone (run = 1).
inline void expectIndices(const rating::Group& group, const std::vector<ThreatIndexRow>& rows, int run) {
  for (const ThreatIndexRow& row : rows) {
    for (const int progress : {0, 9, 15}) {
      forBothPlayers(row.sfen, row.last, row.move, progress, [&](ThreatScene& scene, const char* player) {
        const std::string where =
            std::string(row.label) + " (" + player + ", progress " + std::to_string(progress) + ")";
        const int band = run == 8 ? progress / 2 : 0;
        const int expected = row.index < 0 ? -1 : row.index + band;
        EXPECT_EQ(group.findMatch(scene.state, scene.move, scene.context), expected) << where;
        for (int i = 0; i < static_cast<int>(group.size()); ++i) {
          const bool inRun = row.index >= 0 && i >= row.index && i < row.index + run;
          if (inRun != group[i].match(scene.state, scene.move, scene.context))
            ADD_FAILURE() << where << ": feature " << i << " " << group[i].name() << (inRun ? " fails" : " holds");
        }
      });
    }
  }
}

}  // namespace zuk::test

#endif
