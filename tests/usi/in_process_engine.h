#ifndef ZUK_TESTS_USI_IN_PROCESS_ENGINE_H
#define ZUK_TESTS_USI_IN_PROCESS_ENGINE_H

#include "support/own_home.h"
#include "usi/engine.h"

#include <string>
#include <vector>

namespace zuk::test {

// The engine run in the test's own process over the player maker given (a test double, or the
// stand-in for instant answers), its output lines captured instead of written to standard output.
// Lines may be read at any time, the search thread still writing.
// While it lives, HOME is a directory of its own.
class InProcessEngine {
 public:
  // The clock is the engine's and the one each "go" line is read on; the preparation is what the
  // engine's first "isready" runs on the first game's thread, the loading what it loads.
  explicit InProcessEngine(front_end::PlayerMaker makePlayer,
                           front_end::RequestClock clock = zuk::misc::steadyMilliseconds,
                           front_end::SearchPreparation prepareSearch = front_end::prepareFirstSearch,
                           front_end::DataLoading loadData = front_end::loadPlayingData);
  ~InProcessEngine();
  InProcessEngine(const InProcessEngine&) = delete;
  InProcessEngine& operator=(const InProcessEngine&) = delete;

  front_end::Engine& engine() { return engine_; }
  // Hands the engine the position and a "go" line and waits for the answer; returns the lines
  // written since the last call.
  std::vector<std::string> answer(const front_end::UsiGameRecord& position, const std::string& go);
  // The whole lines written since the last call.
  std::vector<std::string> takeLines();

 private:
  // Set before the engine exists and cleared after it is gone, so every line it writes is kept.
  struct Capture {
    explicit Capture(std::string* sink);
    ~Capture();
  };

  front_end::RequestClock clock_;
  OwnHome home_;  // the option file that "setoption" writes lands there
  std::string output_;
  std::size_t taken_ = 0;
  Capture capture_;
  front_end::Engine engine_;
};

}  // namespace zuk::test

#endif
