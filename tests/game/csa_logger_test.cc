/*
 * Checks the CSA game log writer. A scripted five-move game is played with each possible ending,
 * compared byte for byte with the expected text, and then parsed back with the CSA reader. Other
 * tests check the exact lines each single call emits, how null texts and bad verdicts are handled,
 * and, through a recording stream buffer, how much of the log has been flushed after each call.
 * Date lines depend on the clock, so they are masked before any comparison, and the mask also
 * checks their form.
 */
#include "game/csa_logger.h"

#include "game/computer_player.h"
#include "game/time_keeper.h"
#include "game_fixture.h"
#include "record/csa.h"
#include "record/csa_record.h"
#include "support/initial_position_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <streambuf>

namespace zuk::game_playing {
namespace {

using state::SimpleState;

// Parses a CSA move text such as "+7776FU" in the given position, which must be the position the
// move is played from.
Move csaMove(const SimpleState& position, const std::string& text) { return record::csa::strToMove(text, position); }

// The log with every date line checked for the calendar form and replaced by "'<date>".
std::string withDatesMasked(const std::string& log) {
  // Static, so the pattern is compiled once. It must match the whole line: a weekday, a month, a
  // day padded to two characters, a time and a four-digit year. A date inside other text is left
  // alone.
  static const std::regex date(
      "^'(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
      "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}$");
  // Splits the log into lines and joins them again after masking.
  std::istringstream is(log);
  std::string out;
  for (std::string line; std::getline(is, line);) {
    out += std::regex_match(line, date) ? std::string("'<date>") : line;
    // A newline is added only when getline stopped before the end of the stream, so a log without
    // a final newline stays that way and the comparison stays byte-exact.
    if (!is.eof()) out += "\n";
  }
  return out;
}

// A short game as the front end logs it: two moves replayed at the start, then the engine's
// moves with their search results and the opponent's replies with their measured times.
struct ScriptedGame {
  // Every move in play order, including the two replayed opening moves, for comparing with what
  // the reader returns.
  std::vector<Move> moves;
  std::string log;

  // The ending callback writes the last lines, a result or a break-off, before the stream text is
  // copied into log.
  explicit ScriptedGame(void (*ending)(CsaGameLogger&)) {
    std::ostringstream os;
    CsaGameLogger logger(os);
    // Follows the board so each CSA text is parsed in the position it is played from. The play
    // lambda both records the move and applies it.
    SimpleState position(state::HIRATE);
    logger.writeHeader("velmora", "human", position);
    const auto play = [&](const char* text) {
      moves.push_back(csaMove(position, text));
      position.makeMove(moves.back());
      return moves.back();
    };
    // Replayed moves are logged with zero seconds, which gives the T0 lines.
    logger.pushMove(play("+7776FU"), 0);
    logger.pushMove(play("-3334FU"), 0);
    MoveWithComment answer(play("+2726FU"));
    answer.value = 85;
    // The line is parsed on a copy, so position stays at the move just played. The line starts
    // with the opponent's reply.
    SimpleState after(position);
    answer.moves.push_back(csaMove(after, "-8384FU"));
    after.makeMove(answer.moves.back());
    answer.moves.push_back(csaMove(after, "+2625FU"));
    // Writes the move, then T5, then the comment line holding value 85 and the two-move line.
    logger.pushMoveWithComment(answer, 5);
    logger.pushMove(play("-8384FU"), 12);
    MoveWithComment quiet(play("+2625FU"));
    quiet.value = -310;  // written only with an expected line
    // The expected text shows only +2625FU and T1 here, with no comment line, even though a value
    // is set.
    logger.pushMoveWithComment(quiet, 1);
    logger.writeComment("opponent thinks");
    ending(logger);
    log = os.str();
  }
};

// The middle of every expected log: what the constructor writes after the header and before the
// ending.
const char* const SCRIPTED_MOVES =
    "+7776FU\nT0\n"
    "-3334FU\nT0\n"
    "+2726FU\nT5\n"
    "'** 85 -8384FU +2625FU\n"
    "-8384FU\nT12\n"
    "+2625FU\nT1\n"
    "'opponent thinks\n";

// One ending of the scripted game: the logger call, the lines it adds once dates are masked, and
// the result the CSA reader should then report.
struct EndingCase {
  const char* name;
  void (*ending)(CsaGameLogger&);
  const char* lines;
  record::RecordResult result;
};

TEST(CsaGameLoggerTest, ScriptedGameIsWrittenByteForByteAndReadsBack) {
  // Repetition verdicts name the winner, so WHITE_WINS is written as "- win". The reader reports
  // every repetition ending as RESULT_SENNICHITE whoever wins, while a declared win maps to a win
  // for that side.
  const EndingCase cases[] = {
      {"white resigns", [](CsaGameLogger& l) { l.resign(WHITE); }, "%TORYO\n'+ win\n'<date>\n",
       record::RESULT_BLACK_WIN},
      {"draw by repetition", [](CsaGameLogger& l) { l.sennichite(DRAW); },
       "%SENNICHITE\n'sennichite draw\n'draw\n'<date>\n", record::RESULT_SENNICHITE},
      {"perpetual check by black", [](CsaGameLogger& l) { l.sennichite(WHITE_WINS); },
       "%SENNICHITE\n'sennichite - win\n'- win\n'<date>\n", record::RESULT_SENNICHITE},
      {"perpetual check by white", [](CsaGameLogger& l) { l.sennichite(BLACK_WINS); },
       "%SENNICHITE\n'sennichite + win\n'+ win\n'<date>\n", record::RESULT_SENNICHITE},
      {"white declares the win", [](CsaGameLogger& l) { l.declareWin(WHITE); }, "%KACHI\n'declared by -\n'<date>\n",
       record::RESULT_WHITE_WIN},
      {"broken off", [](CsaGameLogger& l) { l.breakOff(); }, "%CHUDAN\n", record::RESULT_UNKNOWN},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptedGame game(c.ending);
    // The header is the two names, the initial position in CSA form and a date line.
    const std::string expected =
        std::string("N+velmora\nN-human\n") + test::INITIAL_POSITION_CSA + "'<date>\n" + SCRIPTED_MOVES + c.lines;
    EXPECT_EQ(withDatesMasked(game.log), expected);

    // Reads the unmasked log, so the real date lines must parse too.
    const record::csa::CsaString read(game.log.c_str());
    const record::Record& record = read.record();
    EXPECT_EQ(record.player(BLACK), "velmora");
    EXPECT_EQ(record.player(WHITE), "human");
    EXPECT_TRUE(static_cast<const SimpleState&>(record.initialState()) == SimpleState(state::HIRATE));
    std::vector<Move> moves;
    std::vector<int> seconds;
    std::vector<std::string> comments;
    std::vector<record::SearchInfo> infos;
    record.getMoves(moves, seconds, comments, infos);
    EXPECT_EQ(moves, game.moves);
    // One time per move, taken from the T lines.
    EXPECT_EQ(seconds, (std::vector<int>{0, 0, 5, 12, 1}));
    // Search info is kept per move. The third move has value 85 and a line equal to the game's
    // fourth and fifth moves. The fifth move has none because its comment was never written.
    ASSERT_EQ(infos.size(), 5u);
    EXPECT_EQ(infos[2].value, 85);
    EXPECT_EQ(infos[2].moves, (std::vector<Move>{game.moves[3], game.moves[4]}));
    EXPECT_TRUE(infos[4].moves.empty());
    EXPECT_EQ(record.result(), c.result);
  }
}

// Runs one write on a fresh logger over a string stream and returns everything it wrote.
std::string logOf(void (*write)(CsaGameLogger&)) {
  std::ostringstream os;
  CsaGameLogger logger(os);
  write(logger);
  return os.str();
}

TEST(CsaGameLoggerTest, SingleOperationsWriteTheirLines) {
  struct Case {
    const char* name;
    void (*write)(CsaGameLogger&);
    const char* text;
  };
  // Special moves map to CSA words: MOVE_INVALID to %TORYO, MOVE_DECLARE_WIN to %KACHI and a pass
  // to %PASS. Each is still followed by its time line.
  const Case cases[] = {
      {"no move is a resignation", [](CsaGameLogger& l) { l.pushMove(MOVE_INVALID, 3); }, "%TORYO\nT3\n"},
      {"declared win", [](CsaGameLogger& l) { l.pushMove(MOVE_DECLARE_WIN, 2); }, "%KACHI\nT2\n"},
      {"pass", [](CsaGameLogger& l) { l.pushMove(Move::makePass(WHITE), 1); }, "%PASS\nT1\n"},
      {"negative value",
       [](CsaGameLogger& l) {
         // Positions are (file, rank), so this pawn goes from 7g to 7f and is written +7776FU.
         MoveWithComment answer(Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK));
         answer.value = -310;
         answer.moves.push_back(Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE));
         l.pushMoveWithComment(answer, 4);
       },
       "+7776FU\nT4\n'** -310 -3334FU\n"},
      {"promotion and drop in the line",
       [](CsaGameLogger& l) {
         // A bishop capture from 8h to 2b with promotion is written with the promoted type UM. The
         // drop in the line is written with origin 00.
         MoveWithComment answer(Move(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, BLACK));
         answer.moves.push_back(Move(Position(5, 5), BISHOP, WHITE));
         l.pushMoveWithComment(answer, 0);
       },
       "+8822UM\nT0\n'** 0 -0055KA\n"},
      {"take-back", [](CsaGameLogger& l) { l.popMove(); }, "%MATTA\n"},
      {"black resigns", [](CsaGameLogger& l) { l.resign(BLACK); }, "%TORYO\n'- win\n'<date>\n"},
      {"winner", [](CsaGameLogger& l) { l.writeWinner(WHITE); }, "'- win\n"},
      {"input error", [](CsaGameLogger& l) { l.inputError("7g7x"); }, "'!!! input error: 7g7x\n"},
      {"line", [](CsaGameLogger& l) { l.writeLine("$EVENT:test"); }, "$EVENT:test\n"},
      {"string comment", [](CsaGameLogger& l) { l.writeComment(std::string("a b")); }, "'a b\n"},
      {"date", [](CsaGameLogger& l) { l.writeCurrentDate(); }, "'<date>\n"},
      {"time left",
       [](CsaGameLogger& l) {
         // Both sides start with 600 seconds. After 30 and 45 seconds are spent, the line shows
         // 570 and 555, BLACK first.
         TimeKeeper keeper(600, 600);
         keeper.pushMove(BLACK, 30);
         keeper.pushMove(WHITE, 45);
         l.showTimeLeft(keeper);
       },
       "'time left 570 555\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(withDatesMasked(logOf(c.write)), c.text) << c.name;
}

TEST(CsaGameLoggerTest, NullTextsAreWrittenEmptyAndTheLogGoesOn) {
  const std::string log = logOf([](CsaGameLogger& l) {
    // Each null text is written as empty, not skipped. The header keeps its N+ and N- prefixes,
    // the comment is a bare quote, the error keeps its label, and the raw line becomes an empty
    // line.
    l.writeHeader(nullptr, static_cast<const char*>(nullptr), SimpleState(state::HIRATE));
    l.writeComment(static_cast<const char*>(nullptr));
    l.inputError(nullptr);
    l.writeLine(static_cast<const char*>(nullptr));
    // The move after the null texts shows that the logger still works.
    l.pushMove(Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK), 1);
  });
  EXPECT_EQ(withDatesMasked(log),
            std::string("N+\nN-\n") + test::INITIAL_POSITION_CSA + "'<date>\n'\n'!!! input error: \n\n+7776FU\nT1\n");
}

TEST(CsaGameLoggerTest, BadVerdictWritesNothing) {
  std::ostringstream os;
  CsaGameLogger logger(os);
  // Sennichite(7) is not one of the verdicts. The logger throws before writing anything, so the
  // stream stays empty.
  EXPECT_THROW(logger.sennichite(Sennichite(7)), std::runtime_error);
  EXPECT_EQ(os.str(), "");
}

// Keeps what reached the device at each flush, so a test can see what a crash would leave.
class FlushRecorder : public std::stringbuf {
 public:
  // Copy of the whole buffer taken at the last sync, that is, what has been flushed so far.
  std::string flushed;

 protected:
  // Called by the stream when it flushes. It saves the buffer contents and returns 0 for success.
  int sync() override {
    flushed = str();
    return 0;
  }
};

TEST(CsaGameLoggerTest, EveryMoveReachesTheFileAtOnce) {
  FlushRecorder buffer;
  std::ostream os(&buffer);
  CsaGameLogger logger(os);
  logger.pushMove(Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK), 2);
  // The flushed copy already holds the move and its time line, so the logger flushes after each
  // move and not only at the end.
  EXPECT_EQ(buffer.flushed, "+7776FU\nT2\n");
  MoveWithComment answer(Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE));
  answer.moves.push_back(Move(Position(2, 7), Position(2, 6), PAWN, PTYPE_EMPTY, false, BLACK));
  logger.pushMoveWithComment(answer, 1);
  EXPECT_EQ(buffer.flushed, "+7776FU\nT2\n-3334FU\nT1\n'** 0 +2726FU\n");
  logger.resign(BLACK);
  // The flushed copy ends before the date line that resign writes after these two lines.
  EXPECT_EQ(buffer.flushed, "+7776FU\nT2\n-3334FU\nT1\n'** 0 +2726FU\n%TORYO\n'- win\n");
}

}  // namespace
}  // namespace zuk::game_playing
