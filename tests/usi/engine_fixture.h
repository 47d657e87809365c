#ifndef ZUK_TESTS_USI_ENGINE_FIXTURE_H
#define ZUK_TESTS_USI_ENGINE_FIXTURE_H

#include "usi/engine_process.h"

#include "core/basic_type.h"
#include "eval/ml/generated_data.h"
#include "state/simple_state.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuk::test {

// Our generated learned data (the default kind), made once per test program under "data/" of
// this directory; and the names of its files.
const TemporaryDirectory& generatedLearnedDataHome();
const std::vector<std::string>& learnedDataFileNames();

// A world of its own for each engine run: HOME (where the option file lives) and the library's
// home (where the opening book, our generated learned data and move-rating data live) in a fresh
// temporary directory. The program run is the stand-in engine unless another is given: the front end's
// tests want instant answers, and only those of the engine program itself need its player.
class EngineWorld {
 public:
  explicit EngineWorld(std::string program = standInEnginePath());

  const TemporaryDirectory& directory() const { return directory_; }
  std::string file(const std::string& name) const { return directory_.file(name); }
  std::string optionFile() const { return directory_.file("dravik.conf"); }
  std::map<std::string, std::string> environment() const;

  // Writes an opening book at the library's home: one line of USI moves from the initial
  // position, each with weight 1, so that the book's answers are certain.
  void installBook(const std::vector<std::string>& line);
  // Writes our own learned data of another kind at the library's home over the world's own.
  void installLearnedData(eval::ml::GeneratedDataMode mode = eval::ml::GeneratedDataMode::Material);

  std::unique_ptr<EngineProcess> start(const std::vector<std::string>& arguments = {}) const;
  EngineRun run(const std::string& input, const std::vector<std::string>& arguments = {}) const;

 private:
  std::string program_;
  TemporaryDirectory directory_;
};

// The lines of a handshake answer, with the option defaults given.
std::vector<std::string> handshakeLines(int limitDepth = 10, int bookDepth = 30, int multiPVWidth = 0,
                                        const std::string& csaFile = "<empty>",
                                        const std::string& inputLogFile = "<empty>");

// The move word of a "bestmove" line (or any USI move text) in the position, if it is one of
// the position's legal moves.
bool isLegalUsiMove(const state::SimpleState& position, const std::string& text, Move* move = nullptr);

// The position after the moves of a "position" argument text such as "startpos moves 7g7f".
state::SimpleState positionAfter(const std::string& text);

// Some legal move of the position, in USI text.
std::string someLegalMove(const state::SimpleState& position);

// "stand-in search: limit L elapsed E byoyomi B increment I" of an info line, as "L E B I".
std::string clockOfInfoLine(const std::string& line);

}  // namespace zuk::test

#endif
