/*
 * Checks reading whole CSA records through CsaString, CsaFile, InputStream and csaParseLine:
 * header, set-up, turn, move, time, comment, search-information and end-of-game lines. recordText
 * flattens everything a record holds into one string, so two readings of the same game, with LF or
 * CRLF line ends, or from a file or a string, can be compared at once. Diagnostics written to
 * stderr are caught with StderrCapture and compared as well as the CsaIOError messages, and set-up
 * errors are shown to surface only when the initial state is requested.
 */
#include "record/csa_record.h"

#include "record/csa.h"
#include "support/initial_position_text.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

using state::SimpleState;

// A set-up with promoted pieces on the board and pieces in both hands, whose printed board must
// equal this text exactly.
const std::string BENCHMARK_PROBLEM =
    "P1-KY-KE *  *  *  *  * -KE-OU\n"
    "P2 *  *  * +UM-KY-GI * -GI-KY\n"
    "P3 *  *  *  *  * -FU *  *  * \n"
    "P4 *  * -FU-FU-FU *  *  * -FU\n"
    "P5-FU+KE * +FU *  *  *  *  * \n"
    "P6 *  *  *  *  * +FU+FU * +FU\n"
    "P7+FU+FU *  * +KI * +KE+FU * \n"
    "P8 *  *  *  * +FU * +GI+OU * \n"
    "P9-RY-HI *  *  * +KI *  * +KY\n"
    "P+00KA00KI00KI00FU00FU\n"
    "P-00GI00FU00FU\n"
    "+\n";

// The player names carry trailing spaces that reading drops, the two "'*" lines join into one
// comment of the first move, and "%TORYO" comes with WHITE to move, so BLACK wins.
const std::string GAME =
    "V2.2\n"
    "N+sente  \n"
    "N-gote\n"
    "$EVENT:test\n"
    "$SITE:here\n"
    "PI\n"
    "+\n"
    "+7776FU\n"
    "T12\n"
    "'* opening\n"
    "'* second line\n"
    "-3334FU\n"
    "T3\n"
    "+2726FU\n"
    "T5\n"
    "'** 85 -8384FU +2625FU\n"
    "%TORYO\n";

// Board text as printed by the state's stream operator, used to compare positions byte for byte.
std::string boardText(const SimpleState& s) {
  std::ostringstream os;
  os << s;
  return os.str();
}

// Everything a record holds, as text, so that two readings can be compared at once.
std::string recordText(const Record& record) {
  std::ostringstream os;
  os << "V=" << record.version() << "|B=" << record.player(BLACK) << "|W=" << record.player(WHITE)
     << "|A=" << record.attributeText() << "|R=" << record.result() << "\n"
     << boardText(record.initialState());
  // getMoves fills four parallel vectors, one entry per move, so index i of each describes the
  // same move.
  std::vector<Move> moves;
  std::vector<int> seconds;
  std::vector<std::string> comments;
  std::vector<SearchInfo> infos;
  record.getMoves(moves, seconds, comments, infos);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    os << csa::moveToStr(moves[i]) << " T" << seconds[i] << " '" << comments[i] << "' " << infos[i].value;
    for (Move m : infos[i].moves) os << " " << csa::moveToStr(m);
    os << "\n";
  }
  return os.str();
}

// The message of the CsaIOError that reading text raises, or a note that it raised none.
std::string csaErrorOfCsaRecord(const std::string& text) {
  test::StderrCapture err;
  try {
    // Constructing the reader parses the whole text, so any error is thrown here.
    csa::CsaString record(text.c_str());
  } catch (const csa::CsaIOError& e) {
    return e.what();
  }
  return "(no error)";
}

// Puts "\r" before every "\n", turning LF text into CRLF text.
std::string withCrlf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

TEST(CsaRecordTest, InitialPositionReadsAndWritesByteForByte) {
  const std::string initialText = test::INITIAL_POSITION_CSA;
  EXPECT_EQ(boardText(SimpleState(state::HIRATE)), initialText);
  const csa::CsaString fromRows(initialText.c_str());
  EXPECT_EQ(boardText(fromRows.initialState()), initialText);
  EXPECT_TRUE(fromRows.initialState() == SimpleState(state::HIRATE));
  // "PI" followed by a turn line alone gives the same standard opening as the full rows.
  EXPECT_EQ(boardText(csa::CsaString("PI\n+\n").initialState()), initialText);
}

TEST(CsaRecordTest, BenchmarkProblemReadsBackToTheSameBoardText) {
  const csa::CsaString problem(BENCHMARK_PROBLEM.c_str());
  const state::NumEffectState initial = problem.initialState();
  EXPECT_EQ(boardText(initial), BENCHMARK_PROBLEM);
  EXPECT_EQ(initial.turn(), BLACK);
  EXPECT_EQ(initial.handCount(BLACK, BISHOP), 1);
  EXPECT_EQ(initial.handCount(BLACK, GOLD), 2);
  EXPECT_EQ(initial.handCount(BLACK, PAWN), 2);
  EXPECT_EQ(initial.handCount(WHITE, SILVER), 1);
  EXPECT_EQ(initial.handCount(WHITE, PAWN), 2);
  // Row P2 lists files from 9 down, so its fourth cell, "+UM", stands on file 6; row P9's first
  // cell, "-RY", stands on file 9.
  EXPECT_EQ(initial.boardWord(Position(6, 2)).ptypeO(), newPtypeO(BLACK, PBISHOP));
  EXPECT_EQ(initial.boardWord(Position(9, 9)).ptypeO(), newPtypeO(WHITE, PROOK));
  EXPECT_TRUE(problem.record().moves().empty());
}

TEST(CsaRecordTest, GameWithHeaderMovesTimesCommentsAndResult) {
  const csa::CsaString game(GAME.c_str());
  const Record& record = game.record();
  EXPECT_EQ(record.version(), "2.2");
  EXPECT_EQ(record.player(BLACK), "sente");
  EXPECT_EQ(record.player(WHITE), "gote");
  EXPECT_EQ(record.attributeText(), "EVENT:test\nSITE:here");
  EXPECT_EQ(record.result(), RESULT_BLACK_WIN);
  EXPECT_EQ(boardText(game.initialState()), boardText(SimpleState(state::HIRATE)));
  // Cutting at the first move skips the header and board part; each "T" value belongs to the move
  // before it, and only the third move has search information.
  EXPECT_EQ(recordText(record).substr(recordText(record).find("+7776FU")),
            "+7776FU T12 'opening\nsecond line' 0\n"
            "-3334FU T3 '' 0\n"
            "+2726FU T5 '' 85 -8384FU +2625FU\n");
}

TEST(CsaRecordTest, CrlfLineEndsReadLikeLineFeeds) {
  for (const std::string& text : {GAME, BENCHMARK_PROBLEM}) {
    const csa::CsaString lf(text.c_str());
    const csa::CsaString crlf(withCrlf(text).c_str());
    EXPECT_EQ(recordText(crlf.record()), recordText(lf.record()));
  }
}

TEST(CsaRecordTest, FileAndStringReadersAgree) {
  const std::string path = ::testing::TempDir() + "csa_record_test_game.csa";
  // The stream is a temporary, so it is closed at the end of this statement, before CsaFile opens
  // the file; the file gets CRLF text while the string reader gets LF text.
  std::ofstream(path, std::ios::binary) << withCrlf(GAME);
  const csa::CsaFile file(path);
  const csa::CsaString text(GAME.c_str());
  EXPECT_EQ(recordText(file.record()), recordText(text.record()));
  EXPECT_EQ(boardText(file.initialState()), boardText(text.initialState()));
  std::remove(path.c_str());
}

TEST(CsaRecordTest, MissingFileIsReportedAndThrown) {
  test::StderrCapture err;
  try {
    csa::CsaFile file("/nonexistent/dir/game.csa");
    FAIL() << "no exception";
  } catch (const csa::CsaIOError& e) {
    // The message names the path that could not be opened.
    EXPECT_STREQ(e.what(), "CsaFile::CsaFile file cannot read /nonexistent/dir/game.csa");
  }
  // The same message is also written to stderr, followed by a newline.
  EXPECT_EQ(err.text(), "CsaFile::CsaFile file cannot read /nonexistent/dir/game.csa\n");
}

TEST(CsaRecordTest, FailedStreamIsRefusedInsteadOfEndingTheProcess) {
  std::istringstream is("PI\n+\n");
  // The stream is already failed before the reader sees it, so construction must throw a
  // CsaIOError.
  is.setstate(std::ios::failbit);
  test::StderrCapture err;
  EXPECT_THROW(csa::InputStream reader(is), csa::CsaIOError);
  EXPECT_EQ(err.text(), "InputStream::InputStream cannot read \n");
}

TEST(CsaRecordTest, BlankLinesAndTrailingSpaceAreIgnored) {
  // Trailing spaces, tabs and "\r" are cut, but the name's leading space is kept; whitespace-only
  // and empty lines are skipped, and "+  " still reads as a turn line.
  const csa::CsaString record("N+ name \t \n \t \n\nPI\n+  \n+7776FU \r\n");
  EXPECT_EQ(record.record().player(BLACK), " name");
  EXPECT_EQ(record.record().moves().size(), 1u);
}

TEST(CsaRecordTest, AttributeAndVersionLines) {
  // Attributes are joined with newlines; an empty "$" line before any attribute leaves no trace,
  // while one between two attributes leaves an empty line.
  EXPECT_EQ(csa::CsaString("$\n$A\n$B\n").record().attributeText(), "A\nB");
  EXPECT_EQ(csa::CsaString("$A\n$\n$B\n").record().attributeText(), "A\n\nB");
  EXPECT_EQ(csa::CsaString("V1\nV\n").record().version(), "");
  // The last "V" line sets the version, even when it is empty.
  EXPECT_EQ(csa::CsaString("V1\nV2\n").record().version(), "2");
}

TEST(CsaRecordTest, SetUpLines) {
  // "PI" ignores the handicap pieces listed after it.
  EXPECT_EQ(boardText(csa::CsaString("PI82HI22KA\n+\n").initialState()), boardText(SimpleState(state::HIRATE)));
  // Hand groups of four characters; a shorter rest is ignored; "AL" gives the rest of the set.
  const csa::CsaString hands("P1 *  *  *  * -OU\nP9 *  *  *  * +OU\nP+00KA00KI00F\nP-00AL\n-\n");
  const state::NumEffectState s = hands.initialState();
  EXPECT_EQ(s.handCount(BLACK, BISHOP), 1);
  EXPECT_EQ(s.handCount(BLACK, GOLD), 1);
  EXPECT_EQ(s.handCount(BLACK, PAWN), 0);
  EXPECT_EQ(s.handCount(WHITE, BISHOP), 1);
  EXPECT_EQ(s.handCount(WHITE, GOLD), 3);
  EXPECT_EQ(s.handCount(WHITE, PAWN), 18);
  EXPECT_EQ(s.turn(), WHITE);
  EXPECT_EQ(s.kingSquareOf(BLACK), Position(5, 9));
  // Pieces by square on "P+" / "P-" lines.
  const csa::CsaString squares("P+59OU55KA\nP-51OU00AL\n+\n");
  EXPECT_EQ(squares.initialState().boardWord(Position(5, 5)).ptypeO(), newPtypeO(BLACK, BISHOP));
  // Lines of other kinds after "P" are ignored.
  EXPECT_EQ(csaErrorOfCsaRecord("PX anything\n"), "(no error)");
}

TEST(CsaRecordTest, WithoutTurnLineTheRecordKeepsItsStandardPosition) {
  // With no turn line after the "P" rows, the set-up is not applied, and the move is checked
  // against the standard opening, where 57 holds BLACK's pawn.
  const csa::CsaString record("P1 *  *  *  * -OU\nP7 *  *  *  * +FU\nP9 *  *  *  * +OU\n+5756FU\n");
  EXPECT_EQ(boardText(record.initialState()), boardText(SimpleState(state::HIRATE)));
  EXPECT_EQ(record.record().moves().size(), 1u);
}

TEST(CsaRecordTest, EndOfGameLines) {
  // The result depends on who is to move at the "%" line: "%TORYO" and "%ILLEGAL_MOVE" lose for
  // the side to move, and "%KACHI" wins for it, while "+" and "-" in "%ILLEGAL_ACTION" name the
  // side that loses.
  const std::vector<std::tuple<std::string, std::string, RecordResult>> cases = {
      {"", "%TORYO", RESULT_WHITE_WIN},
      {"+7776FU\n", "%TORYO", RESULT_BLACK_WIN},
      {"", "%TORYO and more", RESULT_WHITE_WIN},
      {"", "%ILLEGAL_MOVE", RESULT_WHITE_WIN},
      {"", "%KACHI", RESULT_BLACK_WIN},
      {"+7776FU\n", "%KACHI", RESULT_WHITE_WIN},
      {"", "%SENNICHITE", RESULT_SENNICHITE},
      {"", "%JISHOGI", RESULT_JISHOGI},
      {"", "%HIKIWAKE", RESULT_JISHOGI},
      {"", "%+ILLEGAL_ACTION", RESULT_WHITE_WIN},
      {"", "%-ILLEGAL_ACTION", RESULT_BLACK_WIN},
      {"", "%CHUDAN", RESULT_UNKNOWN},
      {"", "%MATTA", RESULT_UNKNOWN},
      {"", "%", RESULT_UNKNOWN},
  };
  for (const auto& [moves, line, result] : cases) {
    SCOPED_TRACE(line);
    const std::string text = "PI\n+\n" + moves + line + "\n";
    EXPECT_EQ(csa::CsaString(text.c_str()).record().result(), result);
  }
  // A later "%CHUDAN" does not replace the earlier "%SENNICHITE" result.
  EXPECT_EQ(csa::CsaString("PI\n+\n%SENNICHITE\n%CHUDAN\n").record().result(), RESULT_SENNICHITE);
}

TEST(CsaRecordTest, TimeLines) {
  // A leading space is skipped, trailing text is ignored, a minus sign is kept, text with no
  // digits gives 0, a value too large for int becomes 2147483647, and a second "T" line replaces
  // the first.
  const std::vector<std::pair<std::string, int>> cases = {
      {"T", 0}, {"T12", 12}, {"T 7x", 7}, {"T-3", -3}, {"Tabc", 0}, {"T99999999999", 2147483647}, {"T5\nT9", 9},
  };
  for (const auto& [lines, seconds] : cases) {
    SCOPED_TRACE(lines);
    const std::string text = "PI\n+\n+7776FU\n" + lines + "\n";
    EXPECT_EQ(csa::CsaString(text.c_str()).record().moveRecord(0)->time(), seconds);
  }
}

TEST(CsaRecordTest, LinesBeforeTheFirstMoveHaveNothingToAttachToAndAreSkipped) {
  // Time, comment and search-information lines before the turn line and first move are dropped, so
  // the first move keeps its defaults.
  const csa::CsaString record("PI\nT10\n'* early\n'** 50 +7776FU\n+\n+7776FU\n");
  const MoveRecord* first = record.record().moveRecord(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->time(), 0);
  EXPECT_EQ(first->comment(), "");
  EXPECT_EQ(first->info().value, 0);
}

TEST(CsaRecordTest, CommentLines) {
  // Only "'* " followed by text adds to the comment; "'plain", a bare "'*" and "'*x" are skipped.
  const csa::CsaString record("PI\n+\n+7776FU\n'* a\n'plain\n'*\n'*x\n'* b\n");
  EXPECT_EQ(record.record().moveRecord(0)->comment(), "a\nb");
}

// One search-information line with its expected value, variation moves joined by spaces, and
// stderr text, where "*" means any non-empty output.
struct SearchInfoCase {
  std::string line;
  int value;
  std::string moves;
  std::string diagnostics;
};

TEST(CsaRecordTest, SearchInformationIsReplayedAfterTheLastMove) {
  const std::vector<SearchInfoCase> cases = {
      {"'** 85 -8384FU +2625FU", 85, "-8384FU +2625FU", ""},
      // The variation may repeat the move it belongs to.
      {"'** 85 +2726FU -8384FU +2625FU", 85, "-8384FU +2625FU", ""},
      {"'**-20 -8384FU", -20, "-8384FU", ""},
      {"'** 10 %PASS +2625FU", 10, "%PASS +2625FU", ""},
      // A move that is not possible where it stands is skipped; the next is read in the same place.
      {"'** 10 -8382FU -8384FU", 10, "-8384FU", "*"},
      // Text that is no move at all ends the variation.
      {"'** 10 -8384FU xyz +2625FU", 10, "-8384FU", "oops 120\ndrop illegal move in comment xyz\n"},
      {"'** 10 -8384FU -83 +2625FU", 10, "-8384FU", "drop illegal move in comment -83\n"},
      {"'** 10 -8384FU +7A76FU", 10, "-8384FU", "drop illegal move in comment +7A76FU\n"},
      // "%TORYO" is the text of MOVE_INVALID, which the reference becomes after the first move read.
      {"'** 10 -8384FU %TORYO +2625FU", 10, "-8384FU +2625FU", ""},
      {"'** abc -8384FU", 0, "", ""},
      {"'** 99999999999 -8384FU", 0, "", ""},
      {"'**", 0, "", ""},
  };
  for (const SearchInfoCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each text already has "'** 1 -4132KI" for the third move, so c.line must replace it; the
    // cases with value 0 and no moves show that a line with a bad value leaves nothing behind.
    const std::string text = "PI\n+\n+7776FU\n-3334FU\n+2726FU\n'** 1 -4132KI\n" + c.line + "\n";
    test::StderrCapture err;
    const csa::CsaString record(text.c_str());
    const SearchInfo& info = record.record().moveRecord(2)->info();
    EXPECT_EQ(info.value, c.value);
    std::string moves;
    for (Move m : info.moves) moves += (moves.empty() ? "" : " ") + csa::moveToStr(m);
    EXPECT_EQ(moves, c.moves);
    if (c.diagnostics == "*")
      EXPECT_FALSE(err.text().empty());
    else
      EXPECT_EQ(err.text(), c.diagnostics);
    // The reader's own position is untouched by the replay: the next move is WHITE's.
    EXPECT_EQ(record.record().moves().size(), 3u);
  }
  // The "'**" line does not advance the reader's position, so "-3334FU" is still read as WHITE's
  // move.
  const csa::CsaString record("PI\n+\n+7776FU\n'** 5 -3334FU\n-3334FU\n");
  EXPECT_EQ(record.record().moves().size(), 2u);
}

TEST(CsaRecordTest, EveryReaderErrorNamesItsText) {
  const std::string pi = "PI\n+\n";
  // "2FU!" is the error for two unmoved BLACK pawns on file 5, and the "P0" and tenth-cell cases
  // fail on rank and file counts rather than on square text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" PI", "unknown character in csaParseLine  PI"},
      {"\tPI  ", "unknown character in csaParseLine \tPI"},
      {"pi", "unknown character in csaParseLine pi"},
      {"#comment", "unknown character in csaParseLine #comment"},
      {"Xyz", "unknown character in csaParseLine Xyz"},
      {"N*name", "illegal csa line N*name"},
      {pi + "+7776FU\n+2726FU", "illegal move +2726FU"},
      {pi + "-3334FU", "illegal move -3334FU"},
      {pi + "+7775FU", "illegal move +7775FU"},
      {pi + "+0055KA", "illegal move +0055KA"},
      {pi + "+7776TO", "illegal move +7776TO"},
      {pi + "+7776KA", "bad promotion in csa::strToMove +7776KA"},
      {pi + "+0055TO", "drop with promote ?! in csa::strToMove +0055TO"},
      {pi + "+7776F", "unknown std::string in csa::strToPtype F"},
      {"P1-XY", "unknown std::string in csa::strToPtype XY"},
      {"P1*KY", "not a csa PlayerCharacter *"},
      {"P5 *  *  *  * +FU\nP7 *  *  *  * +FU\n+", "2FU!"},
      // Lines too short for their fields.
      {"N", "illegal csa line N"},
      {"P", "illegal csa line P"},
      {pi + "+77", "illegal csa line +77"},
      {pi + "+7776", "unknown std::string in csa::strToPtype "},
      // Squares off the board and pieces the set cannot hold.
      {"P0+FU", "square off the board in csa line P0+FU"},
      {"P1 *  *  *  *  *  *  *  *  * +FU", "square off the board in csa line P1 *  *  *  *  *  *  *  *  * +FU"},
      {"P+10FU", "square off the board in csa line P+10FU"},
      {"P+05FU", "square off the board in csa line P+05FU"},
      {"P+50FU", "square off the board in csa line P+50FU"},
      {"P+5AFU", "not a square in csa::strToPosition 5A"},
      {"P+00OU", "a king cannot be in hand in csa line P+00OU"},
      {"P+00TO", "a promoted piece cannot be in hand in csa line P+00TO"},
      {"P+00..", "not a piece in csa line P+00.."},
      {"P1+..", "not a piece in csa line P1+.."},
      {"P+00HI00HI00HI", "too many pieces of a kind in csa line P+00HI00HI00HI"},
      {"P+59OU\nP-58OU\nP+11OU", "too many pieces of a kind in csa line P+11OU"},
      {"PI\nP+00FU", "too many pieces of a kind in csa line P+00FU"},
      {"PI\nP+55KA", "too many pieces of a kind in csa line P+55KA"},
      {"PI\nP+77KI", "square already occupied in csa line P+77KI"},
      {pi + "+0000FU", "square off the board in csa::strToMove +0000FU"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // Each case gets a closing newline, so the last line is read like any other.
    EXPECT_EQ(csaErrorOfCsaRecord(text + "\n"), message);
  }
}

TEST(CsaRecordTest, RefusedLinesWriteTheirDiagnostics) {
  {
    test::StderrCapture err;
    EXPECT_THROW(csa::CsaString("N*name\n"), csa::CsaIOError);
    // The stderr line starts with a capital letter, unlike the exception message for the same
    // line.
    EXPECT_EQ(err.text(), "Illegal csa line N*name\n");
  }
  {
    test::StderrCapture err;
    EXPECT_THROW(csa::CsaString("PI\n+\n+7776FU\n+2726FU\n"), csa::CsaIOError);
    const std::string text = err.text();
    // The illegal move writes several diagnostic lines; only the first line's start and the last
    // line are fixed.
    EXPECT_EQ(text.rfind("invalid player move : ", 0), 0u) << text;
    const std::string last = "Illegal move Move(+,PAWN,Position(27)->Position(26))\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
  }
  {
    test::StderrCapture err;
    EXPECT_THROW(csa::CsaString("P1*KY\n"), csa::CsaIOError);
    // A bad player character on a set-up row writes "oops 42" to stderr before the exception.
    EXPECT_EQ(err.text(), "oops 42\n");
  }
}

TEST(CsaRecordTest, PartialSetUpIsReadButIsNoConsistentInitialPosition) {
  // Problems list every piece or hand the rest out with "AL"; a set-up with missing pieces
  // fails the position's full check when the record is asked for it.
  const csa::CsaString partial("P1 *  *  *  * -OU\nP9 *  *  *  * +OU\n+\n");
  test::StderrCapture err;
  try {
    (void)partial.initialState();
    FAIL() << "no exception";
  } catch (const csa::CsaIOError& e) {
    EXPECT_STREQ(e.what(), "Record: bad initial state");
  }
}

TEST(CsaRecordTest, ParseLineSharesTheCallersVisitor) {
  Record record;
  SimpleState position(state::HIRATE);
  auto visitor = std::make_shared<RecordVisitor>();
  visitor->setRecord(&record);
  visitor->setState(&position);
  // Each call reads one line into the caller's record and position; the "\r" and the tab are cut,
  // and the blank line is skipped.
  csa::csaParseLine(visitor, "+7776FU\r");
  csa::csaParseLine(visitor, "   ");
  csa::csaParseLine(visitor, "T4\t");
  EXPECT_EQ(record.moves().size(), 1u);
  EXPECT_EQ(record.moveRecord(0)->time(), 4);
  // The move was applied to the caller's position, so WHITE is now to move.
  EXPECT_EQ(position.turn(), WHITE);

  std::istringstream is("-3334FU\n");
  // The reader is built on the visitor already in use, rather than a new one.
  csa::InputStream reader(is, visitor);
  Record other;
  // load starts from an empty position: the move has no piece to move.
  EXPECT_THROW(reader.load(&other), csa::CsaIOError);
  // load points the shared visitor at the new record, replacing the one set above.
  EXPECT_EQ(visitor->record(), &other);
  EXPECT_TRUE(other.moves().empty());
}

}  // namespace
}  // namespace zuk::record
