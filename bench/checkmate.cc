// Speed of the shallow checkmate questions on a fixed seeded corpus of small endgames (the
// defending king near its edge, the attacker's king, up to four more pieces near the defending
// king and a few in hand; neither king attacked): mate-in-one calls per second with the share
// of positions it mates, and nanoseconds per path-key push over a recorded stream of moves.
// Each figure is the median of several repetitions; the checksums keep the work from being
// optimised away and change only when the answers do.
// The df-pn table: stores and probes per second over a fixed seeded stream of keys.
#include "bench_arguments.h"
#include "checkmate/dfpn_table.h"
#include "checkmate/fixed_depth_searcher.h"
#include "checkmate/immediate_checkmate.h"
#include "checkmate/path_encoding.h"
#include "core/ptype_table.h"
#include "move_generation/all_moves.h"
#include "state/num_effect_state.h"

#include "median_timing.h"
#include "support/mate_reference.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

using namespace zuk;
using namespace zuk::state;
using zuk::bench::medianNanosecondsPerOp;

namespace {

constexpr int CORPUS_SIZE = 2000;
// Passes over the corpus per timed run: the corpus is small enough to stay in the caches, as a
// search's positions do.
constexpr int PASSES = 10;

// Seeded endgames with both kings and the attacker to move, neither king attacked.
std::vector<NumEffectState> seededCorpus() {
  std::mt19937 rng(11);
  std::vector<NumEffectState> corpus;
  while (corpus.size() < CORPUS_SIZE) {
    const NumEffectState s(test::randomEndgame(rng, {4, 3, 100}));
    if (!s.hasEffectAt(alt(s.turn()), s.kingSquareOf(s.turn()))) corpus.push_back(s);
  }
  return corpus;
}

// The moves of seeded random games (with passes), played one after another.
std::vector<Move> recordedMoves() {
  std::mt19937 rng(12);
  std::vector<Move> moves;
  for (int game = 0; game < 20; ++game) {
    NumEffectState state;
    for (int ply = 0; ply < 200; ++ply) {
      move_generation::MoveVector legal;
      move_generation::generateLegalMoves(state, legal);
      const Move move = legal.empty() || rng() % 16 == 0 ? Move::makePass(state.turn()) : legal[rng() % legal.size()];
      state.makeMove(move);
      moves.push_back(move);
    }
  }
  return moves;
}

void benchMateInOne(const std::vector<NumEffectState>& corpus) {
  int mates = 0;
  std::uint64_t checksum = 0;
  const long calls = static_cast<long>(corpus.size()) * PASSES;
  const double yesNo = medianNanosecondsPerOp(calls, [&] {
    mates = 0;
    for (int pass = 0; pass < PASSES; ++pass)
      for (const NumEffectState& state : corpus)
        mates += checkmate::ImmediateCheckmate::hasCheckmateMove(state.turn(), state);
  });
  const double withMove = medianNanosecondsPerOp(calls, [&] {
    checksum = 0;
    for (int pass = 0; pass < PASSES; ++pass)
      for (const NumEffectState& state : corpus) {
        Move best;
        if (checkmate::ImmediateCheckmate::hasCheckmateMoveWithBest(state.turn(), state, best))
          checksum = checksum * 31 + best.uintValue();
      }
  });
  mates /= PASSES;
  std::printf("mate in one (yes/no)    %10.0f calls/s  %7.1f ns/call  hit rate %.2f%% (%d of %zu)\n", 1e9 / yesNo,
              yesNo, 100.0 * mates / static_cast<double>(corpus.size()), mates, corpus.size());
  std::printf("mate in one (with move) %10.0f calls/s  %7.1f ns/call  checksum %016llx\n", 1e9 / withMove, withMove,
              static_cast<unsigned long long>(checksum));
}

void benchFixedDepth(std::vector<NumEffectState>& corpus) {
  int proofs = 0, disproofs = 0;
  std::uint64_t nodes = 0;
  const double perAttack = medianNanosecondsPerOp(static_cast<long>(corpus.size()), [&] {
    proofs = disproofs = 0;
    nodes = 0;
    for (NumEffectState& state : corpus) {
      checkmate::FixedDepthSearcher searcher(state);
      Move best;
      const checkmate::ProofDisproof result = searcher.attackOfTurn(2, best);
      proofs += result.isProven();
      disproofs += result.isDisproven();
      nodes += searcher.nodeCount();
    }
  });
  std::printf(
      "fixed depth 2 attack    %10.0f calls/s  %7.1f us/call  %.1f nodes/call  proven %d  disproven %d of %zu\n",
      1e9 / perAttack, perAttack / 1000.0, static_cast<double>(nodes) / static_cast<double>(corpus.size()), proofs,
      disproofs, corpus.size());
}

void benchPathPush(const std::vector<Move>& moves) {
  std::uint64_t checksum = 0;
  const double push = medianNanosecondsPerOp(static_cast<long>(moves.size()) * 10, [&] {
    for (int round = 0; round < 10; ++round) {
      checkmate::PathEncoding path(BLACK);
      for (Move move : moves) path.pushMove(move);
      checksum += path.code();
    }
  });
  std::printf("path key push           %10.2f ns/push over %zu moves  checksum %016llx\n", push, moves.size(),
              static_cast<unsigned long long>(checksum));
}

// A stream of positions spread over 20000 boards with up to 16 hands each, as a search revisits
// boards with other pieces in hand; every store writes an unsolved record, a tenth of them proofs.
void benchDfpnTable() {
  constexpr int STREAM = 200000;
  std::mt19937 rng(13);
  std::vector<hash::HashKey> keys;
  for (int i = 0; i < STREAM; ++i) {
    const std::uint32_t board = rng() % 20000;
    PieceStand black;
    black.add(PAWN, rng() % 4);
    black.add(GOLD, rng() % 2);
    black.add(SILVER, rng() % 2);
    keys.emplace_back(hash::BoardKey(board << 1, board * 2654435761u, board ^ 0x5bd1e995u, ~board), black.getFlags());
  }
  checkmate::DfpnTable table(BLACK);
  const double store = medianNanosecondsPerOp(STREAM, [&] {
    table.clear();
    std::uint32_t n = 0;
    for (const hash::HashKey& key : keys) {
      checkmate::DfpnRecord record(key.blackStand(), PieceStand());
      record.proof_disproof = ++n % 10 == 0 ? checkmate::ProofDisproof(0, 1) : checkmate::ProofDisproof(n % 50 + 1, 7);
      table.store(key, record);
    }
  });
  std::uint64_t checksum = 0;
  const double probe = medianNanosecondsPerOp(STREAM, [&] {
    checksum = 0;
    for (const hash::HashKey& key : keys)
      checksum = checksum * 31 + table.probe<BLACK>(key, PieceStand()).proof_disproof.uint64Value();
  });
  std::printf("df-pn table store        %10.0f stores/s %7.1f ns/store  %u records on %u boards\n", 1e9 / store, store,
              table.size(), table.boardCount());
  std::printf("df-pn table probe        %10.0f probes/s %7.1f ns/probe  checksum %016llx\n", 1e9 / probe, probe,
              static_cast<unsigned long long>(checksum));
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "checkmate");
  std::vector<NumEffectState> corpus = seededCorpus();
  benchMateInOne(corpus);
  benchFixedDepth(corpus);
  benchPathPush(recordedMoves());
  benchDfpnTable();
  return 0;
}
