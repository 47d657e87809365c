// Lines are carried out in the order they were written: a "quit" and the end of the input wait
// their turn behind the lines before them. The one "quit" acted on ahead is a GUI's giving up on
// the first "isready": the line right behind it, read while its loading runs, with nothing written
// behind the "isready" as the loading began. It ends the engine without "readyok", and a search
// answer held for "stop" still goes out. Any other line between them, or a session written ahead
// (in one read or split over several, piped or from a file), keeps the quit in its turn. The end of
// the input is a script's last line: a timed search runs to its answer, one held for "stop" is
// stopped, and the move answered stands in the record as it does for "quit". The cases run
// in-process on a pipe, over an engine whose first "isready" holds its loading until the test lets
// it go, so that every later write surely comes during the loading; and as the engine program
// itself, piped as a script or a GUI pipes it. Nothing is timed but the bounds on hangs.
#include "usi/in_process_engine.h"

#include "core/platform.h"
#include "misc/input_lines.h"
#include "rating/standard_set_fixture.h"
#include "record/csa_record.h"
#include "record/usi.h"
#include "support/hold_point.h"
#include "support/temporary_directory.h"
#include "usi/engine_fixture.h"
#include "usi/engine_process.h"
#include "usi/stand_in_player.h"
#include "usi/usi_loop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

constexpr auto PauseBetweenWrites = 20ms;

long count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

std::vector<std::string> bestmoves(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind("bestmove ", 0) == 0) found.push_back(line.substr(9));
  return found;
}

// Games started by the player maker.
struct Games {
  std::atomic<int> started{0};
  std::promise<void> first;
  std::future<void> firstStarted = first.get_future();
};

std::shared_ptr<HoldPoint> armed(std::shared_ptr<HoldPoint> hold) {
  hold->arm();
  return hold;
}

// Whether a search of the double below was told to stop before its time was up.
struct Stops {
  std::atomic<int> searches{0};
  std::atomic<int> stopped{0};
};

// The stand-in, thinking for the whole of its byoyomi unless it is told to stop, and counting the
// searches that were stopped: a search cut short by the end of the input is seen, not timed.
class ThinkingPlayer : public front_end::StandInSearchPlayer {
 public:
  explicit ThinkingPlayer(std::shared_ptr<Stops> stops) : stops_(std::move(stops)) {}
  game_playing::MoveWithComment selectBestMove(const game_playing::GameState& game,
                                               const game_playing::MoveClock& clock) override {
    ++stops_->searches;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      thinking_ = true;
      if (changed_.wait_for(lock, std::chrono::milliseconds(clock.byoyomi), [this] { return stopped_; }))
        ++stops_->stopped;
      thinking_ = false;
      stopped_ = false;
    }
    game_playing::MoveClock instant = clock;
    instant.byoyomi = 0;
    return front_end::StandInSearchPlayer::selectBestMove(game, instant);
  }
  bool stopSearchNow() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thinking_) return false;
    stopped_ = true;
    changed_.notify_all();
    return true;
  }

 private:
  std::shared_ptr<Stops> stops_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool thinking_ = false;
  bool stopped_ = false;
};

// How the loop's input is given: a pipe the test writes to as it goes, or the text given written
// ahead, before the loop reads a byte (into the pipe, or as a file).
enum class Input { Pipe, WrittenAhead, File };

// The command loop in-process, over an engine over the stand-in player (or the thinking one) whose
// first "isready" holds its loading until the test lets it go. At its end the loading is let go and
// the input ended, so that a loop still running ends too (before its future is waited for, and
// before the engine, whose destruction waits for the loading).
class HeldLoop {
 public:
  explicit HeldLoop(Input input = Input::Pipe, const std::string& ahead = "", bool thinking = false)
      : thinking_(thinking) {
    int readEnd = -1;
    if (input == Input::File) {
      const std::string name = world_.file("session.txt");
      writeFile(name, ahead);
      readEnd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (readEnd < 0) throw std::runtime_error("cannot open the session file");
    } else {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
      readEnd = ends[0];
      writeEnd_ = ends[1];
      if (input == Input::WrittenAhead) write(ahead);
    }
    // The loop's reader takes the reading end and closes it.
    loop_ =
        std::async(std::launch::async, [this, readEnd] { return front_end::usiLoop(run_.engine(), readEnd, false); });
  }
  ~HeldLoop() {
    letTheLoadingGo();
    closeInput();
    if (loop_.valid()) loop_.wait();
  }
  HeldLoop(const HeldLoop&) = delete;
  HeldLoop& operator=(const HeldLoop&) = delete;

  void write(const std::string& text) const { ASSERT_TRUE(misc::writeAll(writeEnd_, text.data(), text.size())); }
  void closeInput() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
  }
  bool waitLoadingBegun() { return hold_->waitUntilHeld(60s); }
  void letTheLoadingGo() { hold_->release(); }
  // Whether the loop returned within a generous wait, and what it returned.
  bool ended(std::chrono::milliseconds wait) { return loop_.wait_for(wait) == std::future_status::ready; }
  bool result() { return loop_.get(); }
  std::vector<std::string> lines() { return run_.takeLines(); }
  Games& games() { return *games_; }
  const Stops& stops() const { return *stops_; }
  const front_end::OptionValues& options() { return run_.engine().options(); }
  std::string file(const std::string& name) const { return world_.file(name); }

 private:
  std::unique_ptr<game_playing::ComputerPlayer> makePlayer(const front_end::NewGame& game) const {
    if (games_->started++ == 0) games_->first.set_value();
    if (thinking_) return front_end::underBook(game, std::make_unique<ThinkingPlayer>(stops_));
    return front_end::makeStandInPlayer(game);
  }

  const bool thinking_;
  EngineWorld world_{enginePath()};
  LibraryHomeScope home_{world_.file("home")};
  // Armed from the start: the first "isready"'s loading holds there until the test lets it go.
  std::shared_ptr<HoldPoint> hold_ = armed(std::make_shared<HoldPoint>());
  std::shared_ptr<Games> games_ = std::make_shared<Games>();
  std::shared_ptr<Stops> stops_ = std::make_shared<Stops>();
  InProcessEngine run_{[this](const front_end::NewGame& game) { return makePlayer(game); },
                       zuk::misc::steadyMilliseconds, front_end::prepareFirstSearch,
                       [hold = hold_] {
                         hold->pass();
                         front_end::loadPlayingData();
                       }};
  int writeEnd_ = -1;
  std::future<bool> loop_;
};

// A GUI giving up: the "quit" written alone once the first "isready" loads. It is acted on at once:
// the loop returns while the loading still holds, without "readyok", and no game starts on data
// being loaded; an answer held for "stop" ("go infinite" before the "isready") still goes out.
TEST(QuitTest, AGuiGivingUpOnTheFirstIsreadyEndsTheLoopAtOnce) {
  const struct {
    const char* label;
    const char* beforeLoading;
    int games;
  } cases[] = {
      {"a quit behind isready", "usi\nisready\n", 0},
      {"a quit behind isready, a go held for stop before it", "usi\nposition startpos\ngo infinite\nisready\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HeldLoop loop;
    loop.write(c.beforeLoading);
    ASSERT_TRUE(loop.waitLoadingBegun()) << "the loading did not start";
    std::this_thread::sleep_for(PauseBetweenWrites);
    loop.write("quit\n");
    ASSERT_TRUE(loop.ended(60s)) << "the quit waited for the loading";
    EXPECT_TRUE(loop.result());
    const std::vector<std::string> lines = loop.lines();
    EXPECT_EQ(count(lines, "readyok"), 0);
    EXPECT_EQ(loop.games().started.load(), c.games) << "a game started on data being loaded";
    const std::vector<std::string> answers = bestmoves(lines);
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(c.games)) << "every go answers, a held one too";
    for (const std::string& answer : answers) EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), answer)) << answer;
  }
}

// Any line read between the first "isready" and the "quit" keeps the quit in its turn, however the
// lines came: each here is a write of its own while the loading holds, in a later read than the
// "isready". Nothing runs before the loading is done; then every line is carried out in order:
// "readyok", the "go"'s "bestmove", the option kept.
TEST(QuitTest, AnyLineBetweenTheFirstIsreadyAndTheQuitKeepsTheQuitInItsTurn) {
  const struct {
    const char* label;
    std::vector<std::string> between;
    long readyoks;
    long bestmoves;
    int bookDepth;
  } cases[] = {
      {"a position and a go", {"position startpos\n", "go btime 0 wtime 0 byoyomi 100\n"}, 1, 1, 30},
      {"a setoption", {"setoption name BookDepth value 7\n"}, 1, 0, 7},
      {"a second isready", {"isready\n"}, 2, 0, 30},
      {"usinewgame", {"usinewgame\n"}, 1, 0, 30},
      {"a sleep", {"sleep\n"}, 1, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HeldLoop loop;
    loop.write("usi\nisready\n");
    ASSERT_TRUE(loop.waitLoadingBegun()) << "the loading did not start";
    for (const std::string& line : c.between) {
      std::this_thread::sleep_for(PauseBetweenWrites);
      loop.write(line);
    }
    std::this_thread::sleep_for(PauseBetweenWrites);
    loop.write("quit\n");
    EXPECT_FALSE(loop.ended(100ms)) << "the quit was acted on ahead of the lines before it";
    EXPECT_EQ(loop.games().started.load(), 0) << "a go ran on data being loaded";
    loop.letTheLoadingGo();
    ASSERT_TRUE(loop.ended(60s));
    EXPECT_TRUE(loop.result());
    const std::vector<std::string> lines = loop.lines();
    EXPECT_EQ(count(lines, "readyok"), c.readyoks);
    EXPECT_EQ(static_cast<long>(bestmoves(lines).size()), c.bestmoves);
    EXPECT_EQ(loop.options().bookDepth, c.bookDepth);
  }
}

// "position startpos" lines that fill the first block read with "usi" up to the end of the
// "isready" behind them, so that the next line lies in the next read.
std::string fillerUpToABlockEnd() {
  const std::string head = "usi\n";
  const std::string ready = "isready\n";
  const std::string line = "position startpos\n";
  std::string filler;
  while (head.size() + filler.size() + ready.size() + 2 * line.size() <= misc::LineReader::BlockBytes) filler += line;
  const std::size_t blanks = misc::LineReader::BlockBytes - head.size() - filler.size() - ready.size() - line.size();
  filler += "position" + std::string(blanks + 1, ' ') + "startpos\n";
  return head + filler + ready;
}

// Sessions written ahead of the loading, as a script writes them: the "quit", or the end of the
// input, waits its turn behind the loading and every line before it, whether it came in the read
// of its "isready", in the next read, or from a file.
TEST(QuitTest, ASessionWrittenAheadIsCarriedOutInOrderHoweverItIsRead) {
  const std::string blockEnd = fillerUpToABlockEnd();
  ASSERT_EQ(blockEnd.size(), misc::LineReader::BlockBytes);
  const struct {
    const char* label;
    Input input;
    std::string text;
    bool endsInput;  // the input ends behind it
    long readyoks;
    long bestmoves;
  } cases[] = {
      {"a quit before any isready", Input::WrittenAhead, "usi\nsetoption name BookDepth value 7\nquit\n", false, 0, 0},
      {"usi, isready and quit in one read", Input::WrittenAhead, "usi\nisready\nquit\n", false, 1, 0},
      {"the quit in the read after its isready's", Input::WrittenAhead, blockEnd + "quit\n", false, 1, 0},
      {"the quit in the read after its isready's, from a file", Input::File, blockEnd + "quit\n", true, 1, 0},
      {"a quit behind isready from a file", Input::File, "usi\nisready\nquit\n", true, 1, 0},
      {"the end of the input behind isready", Input::WrittenAhead, "usi\nisready\n", true, 1, 0},
      {"a go and a quit behind isready", Input::WrittenAhead,
       "usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n", false, 1, 1},
      {"a go and the end of the input behind isready", Input::WrittenAhead,
       "usi\nisready\nposition startpos\ngo infinite\n", true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HeldLoop loop(c.input, c.text);
    if (c.endsInput) loop.closeInput();
    if (c.readyoks > 0) {
      ASSERT_TRUE(loop.waitLoadingBegun()) << "the loading did not start";
      EXPECT_FALSE(loop.ended(100ms)) << "the loop ended ahead of the loading";
      loop.letTheLoadingGo();
    }
    ASSERT_TRUE(loop.ended(60s));
    EXPECT_TRUE(loop.result());
    const std::vector<std::string> lines = loop.lines();
    EXPECT_EQ(count(lines, "usiok"), 1);
    EXPECT_EQ(count(lines, "readyok"), c.readyoks);
    EXPECT_EQ(static_cast<long>(bestmoves(lines).size()), c.bestmoves);
  }
}

// "sleep" holds the commands behind it for a minute, but a "quit" or the end of the input ends it,
// whether it came during the sleep or was read before the sleep began.
TEST(QuitTest, AQuitOrTheEndOfTheInputEndsASleep) {
  const struct {
    const char* label;
    bool quit;  // or the end of the input
    bool duringTheSleep;
  } cases[] = {
      {"a quit during the sleep", true, true},
      {"a quit read before the sleep began", true, false},
      {"the end of the input during the sleep", false, true},
      {"the end of the input before the sleep began", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HeldLoop loop;
    loop.letTheLoadingGo();
    loop.write("sleep\n");
    if (c.duringTheSleep) {
      EXPECT_FALSE(loop.ended(50ms));
    }
    if (c.quit)
      loop.write("quit\n");
    else
      loop.closeInput();
    ASSERT_TRUE(loop.ended(30s)) << "the sleep held it";
    EXPECT_TRUE(loop.result());
  }
}

// The end of the input is a script's last line, not a GUI giving up: a timed search runs its time
// out and answers, and one held for "stop" is stopped; "quit" stops every search at once. Either
// way a timed search's move stands in the record before it is closed, and a held one's does not.
TEST(QuitTest, TheEndOfTheInputLetsATimedSearchAnswerAndTheRecordKeepsTheMove) {
  const struct {
    const char* label;
    const char* go;
    bool quit;  // or the end of the input
    bool stopped;
    bool recorded;
  } cases[] = {
      {"a timed go, then the end of the input", "go btime 0 wtime 0 byoyomi 300", false, false, true},
      {"a timed go, then quit", "go btime 0 wtime 0 byoyomi 60000", true, true, true},
      {"go infinite, then the end of the input", "go infinite", false, true, false},
      {"go infinite, then quit", "go infinite", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HeldLoop loop(Input::Pipe, "", true);
    loop.letTheLoadingGo();
    const std::string record = loop.file("game.csa");
    loop.write("usi\nsetoption name CSAFile value " + record + "\nisready\nposition startpos\n" + c.go + "\n");
    ASSERT_EQ(loop.games().firstStarted.wait_for(60s), std::future_status::ready);
    if (c.quit)
      loop.write("quit\n");
    else
      loop.closeInput();
    ASSERT_TRUE(loop.ended(60s));
    const std::vector<std::string> answers = bestmoves(loop.lines());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(loop.stops().searches.load(), 1);
    EXPECT_EQ(loop.stops().stopped.load(), c.stopped ? 1 : 0);
    std::vector<std::string> recorded;
    for (Move move : record::csa::CsaFile(record).record().moves()) recorded.push_back(record::usi::moveToStr(move));
    EXPECT_EQ(recorded, c.recorded ? std::vector<std::string>{answers.front()} : std::vector<std::string>{});
  }
}

// The engine program: a GUI's "quit" alone, 200 ms after "usiok" (the test cannot hold the program's
// loading, which our data make longer than that on any machine but a quick one), ends the process
// with status 0 without "readyok", and a "go infinite" held before the "isready" still answers. On a
// machine quick to load, "readyok" is out first and the quit comes in its turn: the answer all the
// same.
TEST(QuitTest, AGuiGivingUpEndsTheEngineProgram) {
  for (const std::string before : {"", "position startpos\ngo infinite"}) {
    SCOPED_TRACE(before);
    const EngineWorld world(enginePath());
    const std::unique_ptr<EngineProcess> engine = world.start();
    engine->send(before.empty() ? "usi\nisready" : "usi\n" + before + "\nisready");
    ASSERT_TRUE(engine->waitForPrefix("usiok", 30s)) << engine->errorText();
    std::this_thread::sleep_for(200ms);
    engine->send("quit");
    EXPECT_EQ(engine->waitExit(30s), 0);
    std::vector<std::string> lines = engine->remainingLines();
    lines.insert(lines.begin(), engine->skipped().begin(), engine->skipped().end());
    const std::vector<std::string> answers = bestmoves(lines);
    EXPECT_EQ(answers.size(), before.empty() ? 0u : 1u);
    for (const std::string& answer : answers) EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), answer)) << answer;
  }
}

// The engine program, driven as a script drives it: one line at a time, a little apart, while
// the first "isready" loads. Every line is carried out in its turn, whatever the timing.
TEST(QuitTest, LinesWrittenOneAtATimeAreAllCarriedOutByTheEngineProgram) {
  const struct {
    const char* label;
    std::vector<std::string> lines;
    std::chrono::milliseconds apart;
    long bestmoves;
  } cases[] = {
      {"a go", {"usi", "isready", "position startpos", "go btime 0 wtime 0 byoyomi 1000", "quit"}, 50ms, 1},
      {"a setoption", {"usi", "isready", "setoption name BookDepth value 12", "quit"}, 20ms, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const EngineWorld world(enginePath());
    const std::unique_ptr<EngineProcess> engine = world.start();
    for (const std::string& line : c.lines) {
      engine->send(line);
      std::this_thread::sleep_for(c.apart);
    }
    EXPECT_EQ(engine->waitExit(60s), 0);
    const std::vector<std::string> lines = engine->remainingLines();
    EXPECT_EQ(count(lines, "readyok"), 1);
    const std::vector<std::string> answers = bestmoves(lines);
    ASSERT_EQ(static_cast<long>(answers.size()), c.bestmoves);
    for (const std::string& answer : answers) EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), answer)) << answer;
    if (c.bestmoves == 0) {
      EXPECT_NE(readFile(world.optionFile()).find("BookDepth 12\n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zuk::test
