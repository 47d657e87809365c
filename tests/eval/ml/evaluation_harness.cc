/*
 * Runs the differential check and also supplies seeded random positions to other tests. For each
 * start and game, a seeded generator picks legal moves. checkedUpdate copies the running object,
 * updates it inside the make-and-undo callback, and compares it with one built from scratch on the
 * position after the move, field by field and by score. The updated copy becomes the next ply's
 * parent, and only then is the move made for real, so the state and the object advance together.
 * randomGamePositions plays the same kind of games but only collects each position reached.
 */
#include "eval/ml/evaluation_harness.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::test {

using eval::ml::OpenMidEndingEval;
using state::NumEffectState;

std::vector<std::string> harnessStarts() {
  return {
      "startpos",
      // Handicap boards, WHITE to move (the pieces given wait in WHITE's hand).
      "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL w - 1",
      "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL w - 1",
      "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      // Middle games with pieces in hand on both sides.
      "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
      "l6nl/1r2gkg2/3p1s1p1/p1pspp2p/1p5P1/P1PPSPP1P/1PS1P4/2G1G4/LN1K3RL w BNPbn 1",
      // King attacks: promoted pieces and drops around the kings.
      "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
      "4k4/9/4P4/9/9/9/9/9/4K4 b GSNLRB 1",
      "3gkg3/9/9/4N4/9/9/9/9/4K4 b RBGSNLP 1",
  };
}

namespace {

std::string line(const std::string& start, const std::vector<Move>& moves, Move last) {
  std::string text = start + " moves";
  for (Move m : moves) text += " " + record::usi::moveToStr(m);
  // The text is a replayable line: the start, "moves", each played move, then the checked move or
  // "pass". A failure message thus names the exact path to the mismatch.
  return text + " " + (last.isPass() ? std::string("pass") : record::usi::moveToStr(last));
}

// Updates a copy of `parent` after `move`, compares it with a fresh object and returns it.
OpenMidEndingEval checkedUpdate(NumEffectState& state, const OpenMidEndingEval& parent, Move move,
                                const std::string& start, const std::vector<Move>& played) {
  OpenMidEndingEval updated = parent;
  // The comparison runs inside the callback, where the state is the position after the move. The
  // state is restored when the callback returns, so the caller must still make the move itself.
  state::makeUnmakeMove(state, move, [&](Position) {
    updated.update(state, move);
    const OpenMidEndingEval fresh(state);
    const std::string difference = eval::ml::firstDifference(updated, fresh, state);
    EXPECT_EQ(difference, "") << line(start, played, move);
    EXPECT_EQ(updated.value(), fresh.value()) << line(start, played, move);
  });
  return updated;
}

}  // namespace

int expectUpdatesMatchConstruction(const HarnessOptions& options) {
  // An empty list falls back to the fixture starts.
  const std::vector<std::string> starts = options.starts.empty() ? harnessStarts() : options.starts;
  std::mt19937 random(options.seed);
  int checked = 0;
  for (const std::string& start : starts) {
    for (int game = 0; game < options.gamesPerStart; ++game) {
      NumEffectState state(stateFromSfen(start, WHITE));
      OpenMidEndingEval current(state);
      std::vector<Move> played;
      for (int ply = 0; ply < options.plies; ++ply) {
        move_generation::MoveVector moves;
        move_generation::generateAllLegalMoves(state, moves);
        if (moves.empty()) break;
        // About one ply in 16 also checks a pass from the parent, and that result is discarded.
        // The draw comes before the move choice, so the seed fixes both.
        if (random() % 16 == 0) checkedUpdate(state, current, Move::makePass(state.turn()), start, played);
        const Move move = moves[random() % moves.size()];
        current = checkedUpdate(state, current, move, start, played);
        // The check stops at the first failure, so one mismatch does not spread into a cascade of
        // later ones.
        if (::testing::Test::HasFailure()) return checked;
        // The move is made only now, because makeUnmakeMove left the state as it was before the
        // move.
        state.makeMove(move);
        played.push_back(move);
        ++checked;
      }
    }
  }
  return checked;
}

std::vector<NumEffectState> randomGamePositions(std::uint32_t seed, int gamesPerStart, int plies) {
  // A single generator runs over all starts and games, so the same seed always yields the same
  // list. A game ends early at a position with no legal move.
  std::mt19937 random(seed);
  std::vector<NumEffectState> positions;
  for (const std::string& start : harnessStarts()) {
    for (int game = 0; game < gamesPerStart; ++game) {
      NumEffectState state(stateFromSfen(start, WHITE));
      positions.push_back(state);
      for (int ply = 0; ply < plies; ++ply) {
        move_generation::MoveVector moves;
        move_generation::generateAllLegalMoves(state, moves);
        if (moves.empty()) break;
        state.makeMove(moves[random() % moves.size()]);
        positions.push_back(state);
      }
    }
  }
  return positions;
}

}  // namespace zuk::test
