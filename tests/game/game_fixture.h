#ifndef ZUK_TESTS_GAME_GAME_FIXTURE_H
#define ZUK_TESTS_GAME_GAME_FIXTURE_H

#include "game/game_state.h"
#include "record/usi.h"
#include "state/simple_state.h"
#include "support/sfen_fixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace zuk::test {

// The move of a USI text ("7g7f", "P*1b") in the game's current position.
inline Move usiMove(const game_playing::GameState& game, const std::string& text) {
  return record::usi::strToMove(text, game.state());
}

// The words of a blank-separated list.
inline std::vector<std::string> words(const std::string& text) {
  std::istringstream is(text);
  std::vector<std::string> out;
  for (std::string word; is >> word;) out.push_back(word);
  return out;
}

}  // namespace zuk::test

#endif
