/*
 * Runs the USI engine inside the test process and collects its output lines in a string instead of
 * standard output. Capture diverts those lines for the object's whole life. answer sets a
 * position, parses the "go" on the engine's own clock and waits. takeLines then returns only the
 * text past the taken_ offset.
 */
#include "usi/in_process_engine.h"

#include "misc/line_output.h"
#include "usi/go_request.h"

#include <sstream>

namespace zuk::test {

InProcessEngine::Capture::Capture(std::string* sink) { misc::captureOutputLinesForTesting(sink); }

InProcessEngine::Capture::~Capture() { misc::captureOutputLinesForTesting(nullptr); }

// Members start in declaration order, so clock_ copies clock before the engine takes it by move,
// and output_ receives lines before the engine exists.
InProcessEngine::InProcessEngine(front_end::PlayerMaker makePlayer, front_end::RequestClock clock,
                                 front_end::SearchPreparation prepareSearch, front_end::DataLoading loadData)
    : clock_(clock),
      capture_(&output_),
      engine_(std::move(makePlayer), true, std::move(clock), std::move(prepareSearch), std::move(loadData)) {}

InProcessEngine::~InProcessEngine() { engine_.quit(); }

std::vector<std::string> InProcessEngine::answer(const front_end::UsiGameRecord& position, const std::string& go) {
  engine_.setPosition(position);
  engine_.go(front_end::parseGo(go, clock_()));
  engine_.waitForAnswer();
  return takeLines();
}

std::vector<std::string> InProcessEngine::takeLines() {
  const std::string fresh = misc::capturedOutputFromForTesting(output_, taken_);
  taken_ += fresh.size();
  std::istringstream text(fresh);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

}  // namespace zuk::test
