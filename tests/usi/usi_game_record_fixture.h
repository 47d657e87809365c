#ifndef ZUK_TESTS_USI_USI_GAME_RECORD_FIXTURE_H
#define ZUK_TESTS_USI_USI_GAME_RECORD_FIXTURE_H

#include "usi/game_context.h"

#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/sfen_fixture.h"

#include <string>
#include <vector>

namespace zuk::test {

// The game a GUI would give with "position sfen <sfen> moves <moves>", as the front end keeps it.
inline front_end::UsiGameRecord usiGameRecord(const std::string& sfen, const std::vector<std::string>& moves = {}) {
  front_end::UsiGameRecord record;
  record.initialState = stateFromSfen(sfen);
  state::NumEffectState position(record.initialState);
  for (const std::string& text : moves) {
    const Move move = record::usi::strToMove(text, position);
    record.moves.push_back(move);
    position.makeMove(move);
  }
  return record;
}

}  // namespace zuk::test

#endif
