/*
 * Builds the rating corpus once. It starts from hand-written SFEN fixtures, each replayed through
 * its USI moves, and adds three seeded random games. Every entry is then paired with a copy turned
 * round to the other side. Each entry keeps its start position, the played moves as its history
 * and the position they reach, plus a progress value spread so that the corpus meets every
 * progress class. corpusMoves asks the brute-force enumerator for the legal moves each time it is
 * called.
 */
#include "rating/rating_corpus.h"

#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <random>
#include <sstream>

namespace zuk::test {
namespace {

// One hand-written position: its label, the SFEN it starts from and the moves that lead to the
// position to be rated.
struct Fixture {
  const char* label;
  const char* sfen;
  const char* moves;  // USI moves played from the SFEN, separated by blanks
};

// Written for BLACK to move after the listed moves.
const Fixture FIXTURES[] = {
    {"initial position", "startpos", ""},
    {"bishops exchanged", "startpos", "7g7f 3c3d 8h2b+ 3a2b"},
    {"opening with a pawn exchange", "startpos", "2g2f 8c8d 2f2e 8d8e 2e2d 2c2d 2h2d 8e8f 8g8f 8b8f"},
    {"in check from a rook", "3gk4/9/9/9/9/9/9/9/3GK4 w r2P 1", "R*5h"},
    {"in check from a promoting knight", "4k4/9/9/9/9/2n6/9/9/4K4 w GS 1", "7f6h+"},
    {"pins on both sides", "4k4/5g3/6B2/9/4r4/9/4S4/9/4K4 b GP 1", ""},
    {"promoted pieces", "+R2gk4/9/2+P1g4/9/4+B4/1+l7/9/1+N3+S3/4K4 b GL2p 1", ""},
    {"kings on the edge files", "k1g6/1s7/p8/9/9/9/8P/7S1/6G1K b RBrb 1", ""},
    {"pieces on the first and last ranks", "lnsg1gsnl/9/4k4/9/9/4K4/9/9/LNSG1GSNL b RBrb 1", ""},
    {"two lances on one line, the promoted one lower-numbered", "4k4/9/9/3+ll4/9/9/4G4/9/4K4 b RS 1", ""},
    {"long pieces on open lines", "1r5k1/9/9/4b4/2B6/9/9/9/K5R2 b LNP 1", ""},
    {"the mover's rook and lance hidden behind an opponent gold", "k8/9/9/9/9/9/4g4/4R4/4L3K b P 1", ""},
    {"a problem without the mover's king", "7nl/6gk1/7pp/9/9/9/9/9/9 b RG2S 1", ""},
    {"a position without the opponent king", "9/9/9/9/4p4/9/9/9/4K4 b RGS 1", ""},
};

// Each word is parsed against the position as it stands after the earlier words, so the order of
// the words matters. The parsed moves are returned as the entry's history.
std::vector<Move> playMoves(state::SimpleState& s, const std::string& text) {
  std::vector<Move> played;
  std::istringstream is(text);
  std::string word;
  while (is >> word) {
    const Move move = record::usi::strToMove(word, s);
    s.makeMove(move);
    played.push_back(move);
  }
  return played;
}

// A game of random legal moves from the initial position, seeded, so the corpus holds busy
// middle-game positions with captures and drops in their histories.
CorpusPosition randomGame(unsigned seed, int plies) {
  // A fixed seed gives the same game, and so the same corpus, on every run.
  std::mt19937 rng(seed);
  CorpusPosition entry{"random game " + std::to_string(seed) + " after " + std::to_string(plies) + " plies",
                       state::SimpleState(state::HIRATE),
                       {},
                       state::SimpleState(state::HIRATE)};
  for (int i = 0; i < plies; ++i) {
    const std::vector<Move> moves = bruteForceLegalMoves(entry.position);
    if (moves.empty()) break;
    // Prefer captures now and then, so that pieces reach the hands.
    Move chosen = moves[rng() % moves.size()];
    // On about one draw in three, the first capture in the enumerator's order replaces the random
    // pick; when there is no capture the random pick stays.
    if (rng() % 3 == 0)
      for (const Move m : moves)
        if (m.isCapture()) {
          chosen = m;
          break;
        }
    entry.position.makeMove(chosen);
    entry.history.push_back(chosen);
  }
  return entry;
}

// The start, the history and the position are all flipped, so the turned entry's history still
// leads from its start to its position. Progress is mirrored as well, so 3 becomes 12.
CorpusPosition turnedRound(const CorpusPosition& entry) {
  return CorpusPosition{entry.label + " (turned round)", flipped(entry.start), flipped(entry.history),
                        flipped(entry.position), 15 - entry.progress};
}

std::vector<CorpusPosition> buildCorpus() {
  std::vector<CorpusPosition> black;
  for (const Fixture& fixture : FIXTURES) {
    CorpusPosition entry{fixture.label, stateFromSfen(fixture.sfen), {}, stateFromSfen(fixture.sfen)};
    entry.history = playMoves(entry.position, fixture.moves);
    black.push_back(entry);
  }
  // Three games of 40, 71 and 100 plies; a game stops early when it runs out of legal moves.
  for (const auto& [seed, plies] : {std::pair{11u, 40}, std::pair{23u, 71}, std::pair{37u, 100}})
    black.push_back(randomGame(seed, plies));
  std::vector<CorpusPosition> corpus;
  for (std::size_t i = 0; i < black.size(); ++i) {
    // The 14 fixtures and 3 games make 17 entries. Multiplying by 5 modulo 16 steps through all 16
    // classes for i = 0..15 (0, 5, 10, 15, 4, ...), and i = 16 wraps back to 0. The turned copies
    // get 15 minus these values.
    black[i].progress = static_cast<int>((i * 5) % 16);
    corpus.push_back(black[i]);
    corpus.push_back(turnedRound(black[i]));
  }
  return corpus;
}

}  // namespace

const std::vector<CorpusPosition>& ratingCorpus() {
  // A function-local static, so the corpus is built on the first call and shared by every later
  // call.
  static const std::vector<CorpusPosition> corpus = buildCorpus();
  return corpus;
}

// Not cached: every call enumerates the moves again.
std::vector<Move> corpusMoves(const CorpusPosition& entry) { return bruteForceLegalMoves(entry.position); }

}  // namespace zuk::test
