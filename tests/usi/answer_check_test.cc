// The last net before an answer reaches the GUI: a player's answer that cannot be played is
// replaced by a legal move (a resignation when there is none), said on standard error; playable
// answers, "win" where the win can be declared and resignations pass unchanged.

#include "usi/answer_check.h"

#include "usi/engine_fixture.h"

#include "record/usi.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

using game_playing::GameState;
using game_playing::MoveWithComment;

// BLACK's king on 9i is checked by a gold that a lance defends: taking the gold with the rook
// (1h9h) is BLACK's only legal move.
constexpr const char* OneReplyBoard = "l3k4/9/9/9/9/9/9/g7R/K8 b - 1";
// The same without the rook: mate, no legal move.
constexpr const char* MatedBoard = "l3k4/9/9/9/9/9/9/g8/K8 b - 1";
// P*1b would mate (the gold guards the pawn and 2b, the knight 2a): BLACK must not drop it.
constexpr const char* PawnDropMate = "8k/9/6N1G/9/9/9/9/9/K8 b P 1";
// BLACK's king has entered with ten pieces and 30 points: BLACK may declare the win.
constexpr const char* EnteredKing = "RRBB1GGGG/SS2K4/9/9/9/9/9/9/4k4 b 4P 1";

Move answerWord(const std::string& text, const state::SimpleState& position) {
  if (text == "pass") return Move::makePass(position.turn());
  if (text == "win") return MOVE_DECLARE_WIN;
  if (text == "resign") return MOVE_INVALID;
  return record::usi::strToMove(text, position);
}

TEST(PlayableAnswerTest, ReplacesWhatCannotBePlayedAndKeepsTheRest) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* answer;
    // The move played: "" for any legal move but the answer.
    const char* played;
  };
  const Case cases[] = {
      {"legal move", OneReplyBoard, "1h9h", "1h9h"},
      {"king walks into the gold's attack", OneReplyBoard, "9i8i", "1h9h"},
      {"the check is left standing", OneReplyBoard, "1h2h", "1h9h"},
      {"no piece to move", OneReplyBoard, "7g7f", "1h9h"},
      {"pass", OneReplyBoard, "pass", "1h9h"},
      {"win without an entered king", OneReplyBoard, "win", "1h9h"},
      {"pawn dropped to mate", PawnDropMate, "P*1b", ""},
      {"win with an entered king", EnteredKing, "win", "win"},
      {"illegal move when mated", MatedBoard, "9i8i", "resign"},
      {"resignation", OneReplyBoard, "resign", "resign"},
  };
  for (const Case& c : cases) {
    const state::SimpleState position = stateFromSfen(c.sfen);
    const GameState game(position);
    MoveWithComment answer(answerWord(c.answer, position));
    answer.value = 1234;
    answer.moves = {answer.move};
    ::testing::internal::CaptureStderr();
    const MoveWithComment played = front_end::playableAnswer(game, answer);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string playedText = record::usi::moveToStr(played.move);
    const bool kept = playedText == c.answer;
    if (*c.played != '\0') {
      EXPECT_EQ(playedText, c.played) << c.name;
    } else {
      EXPECT_FALSE(kept) << c.name;
      EXPECT_TRUE(isLegalUsiMove(position, playedText)) << c.name << ": " << playedText;
    }
    if (kept) {
      // The player's own answer goes out with what its search said of it.
      EXPECT_EQ(played.value, 1234) << c.name;
      EXPECT_TRUE(errors.empty()) << c.name << ": " << errors;
    } else {
      EXPECT_EQ(played.value, 0) << c.name;
      EXPECT_TRUE(played.moves.empty()) << c.name;
      EXPECT_NE(errors.find(std::string("answer ") + c.answer + " "), std::string::npos) << c.name << ": " << errors;
      EXPECT_NE(errors.find("playing " + playedText), std::string::npos) << c.name << ": " << errors;
    }
  }
}

}  // namespace
}  // namespace zuk::test
