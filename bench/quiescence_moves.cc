// Quiescence move sources: calls per second of each source on a fixed set of positions from
// seeded random games (middle game, where quiescence nodes spend their time), and ns per
// threatened-piece list for the last move's destination. Each source is called for the side
// to move with an empty list, as the quiescence search does.

#include "bench_arguments.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/piece_pair_file.h"
#include "eval/progress_eval.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "search/quiescence_move_generator.h"
#include "search/threatened_pieces.h"
#include "seeded_random_games.h"
#include "support/temporary_directory.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zuk::BLACK;
using zuk::Move;
using zuk::WHITE;
using zuk::move_generation::MoveVector;
using zuk::search::QuiescenceMoveGenerator;
using zuk::state::NumEffectState;

// The position a seeded game reached, paired with the move it yielded; that move's destination and
// piece feed listThreatenedPieces, and the whole move feeds escapeFromLastMove and the default
// threat chosen further down.
struct Sample {
  NumEffectState state;
  Move lastMove;
};

// Keeps every position whose ply is at least 40 and a multiple of 5 (plies 40, 45, 50, ...), so
// the earlier plies of each game never enter the set; the seeded games give the same set on every
// run.
std::vector<Sample> middleGamePositions() {
  std::vector<Sample> samples;
  zuk::bench::playSeededRandomGames(16, 90, [&](const NumEffectState& state, Move move, int ply) {
    if (ply >= 40 && ply % 5 == 0) samples.push_back(Sample{state, move});
  });
  return samples;
}

// Adding each result into a volatile object keeps the compiler from dropping the timed calls,
// whose lists would otherwise go unused.
volatile std::size_t sink = 0;

// Times ROUNDS passes over every sample and divides by samples × ROUNDS, so the median is per
// single call (100 samples give 20000 calls per timed run). The null pointer only carries the side
// to move as a type: the lambda's auto parameter becomes QuiescenceMoveGenerator<BLACK>* or
// <WHITE>*, Gen strips the pointer, and the sources are reached as static members, so the pointer
// is never used.
template <class Source>
void report(const char* name, const std::vector<Sample>& samples, Source source) {
  constexpr int ROUNDS = 200;
  const long calls = static_cast<long>(samples.size()) * ROUNDS;
  const double ns = zuk::bench::medianNanosecondsPerOp(calls, [&] {
    for (int r = 0; r < ROUNDS; ++r) {
      for (const Sample& s : samples) {
        // Declared inside the loop, so building the list is part of each timed call.
        MoveVector out;
        if (s.state.turn() == BLACK)
          source(static_cast<QuiescenceMoveGenerator<BLACK>*>(nullptr), s, out);
        else
          source(static_cast<QuiescenceMoveGenerator<WHITE>*>(nullptr), s, out);
        // Written as a plain assignment rather than +=, since compound assignment to a volatile
        // object is deprecated in C++20.
        sink = sink + out.size();
      }
    }
  });
  // 1e9 / ns turns nanoseconds per call into calls per second: 250 ns per call prints 4000000
  // calls/s.
  std::printf("%-28s %12.0f calls/s  %8.1f ns/call\n", name, 1e9 / ns, ns);
}

// Times listThreatenedPieces for the destination and piece of each sample's last move, with ten
// times report's rounds, and prints only nanoseconds per call.
template <class Eval>
void reportThreatLists(const char* name, const std::vector<Sample>& samples) {
  constexpr int ROUNDS = 2000;
  const double ns = zuk::bench::medianNanosecondsPerOp(static_cast<long>(samples.size()) * ROUNDS, [&] {
    for (int r = 0; r < ROUNDS; ++r) {
      for (const Sample& s : samples) {
        zuk::PieceVector threatened;
        zuk::search::listThreatenedPieces<Eval>(s.state, s.lastMove.to(), s.lastMove.ptypeO(), threatened);
        sink = sink + threatened.size();
      }
    }
  });
  std::printf("%-28s %12.1f ns/call\n", name, ns);
}

// Turns the pointer type deduced for a lambda's auto parameter back into the generator class.
template <class G>
using Gen = std::remove_pointer_t<G>;

}  // namespace

// Both evaluations are set up before any timing, because escapeFromLastMove and
// listThreatenedPieces below are run with each of them.
int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "quiescence_moves");
  // The classic evaluation's capture values weigh the threats; its set-up needs a pair file,
  // whose values play no part here, so one of zeros is written for it.
  zuk::test::TemporaryDirectory directory;
  // The file lives in directory, which stays alive until main returns, so it still exists when
  // setUp reads it.
  const std::string pairFile = directory.file("zero.pair");
  {
    std::ofstream out(pairFile, std::ios::binary);
    // The value function returns 0 for every entry.
    zuk::eval::writePiecePairFile(out, [](int, int, int, int) { return std::int8_t{0}; });
  }
  // A failed set-up ends the run with status 1 before anything is timed.
  if (!zuk::eval::ProgressEval::setUp(pairFile)) {
    std::fprintf(stderr, "classic evaluation set-up failed\n");
    return 1;
  }
  // The learned evaluation's threat values come from its piece values and the progress maximum:
  // learned data of the material kind serves.
  zuk::eval::ml::generateLearnedData(directory.path(), zuk::eval::ml::GeneratedDataOptions{});
  const std::string data = directory.path() + "/data/";
  // Either load failing ends the run with status 1.
  if (!zuk::eval::ml::OpenMidEndingEval::load(data + zuk::eval::ml::WEIGHT_FILE_NAME) ||
      !zuk::eval::ml::NewProgress::load(data + zuk::eval::ml::PROGRESS_FILE_NAME)) {
    std::fprintf(stderr, "learned evaluation set-up failed\n");
    return 1;
  }
  const std::vector<Sample> samples = middleGamePositions();
  std::printf("%zu middle-game positions\n", samples.size());
  // Each source runs over the same samples in the order printed, and each lambda forwards only
  // what that source takes.
  report("generateCaptures<PAWN>", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::template generateCaptures<zuk::PAWN>(s.state, out);
  });
  report("generateCaptures<KNIGHT>", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::template generateCaptures<zuk::KNIGHT>(s.state, out);
  });
  report("generateCaptures<ROOK>", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::template generateCaptures<zuk::ROOK>(s.state, out);
  });
  report("generatePromotions", samples, [](auto g, const Sample& s, MoveVector& out) {
    // Every source that takes a mask gets a default-constructed PieceMask.
    Gen<decltype(g)>::generatePromotions(s.state, zuk::PieceMask(), out);
  });
  report("generateKingMoves", samples,
         [](auto g, const Sample& s, MoveVector& out) { Gen<decltype(g)>::generateKingMoves(s.state, out); });
  report("escapeKing", samples,
         [](auto g, const Sample& s, MoveVector& out) { Gen<decltype(g)>::escapeKing(s.state, out); });
  report("escapeKingForTakeBack", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::escapeKingForTakeBack(s.state, out, false);
  });
  report("escapeFromLastMove", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::template escapeFromLastMove<zuk::eval::ProgressEval>(s.state, s.lastMove, out);
  });
  report("escapeFromLastMove<learned>", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::template escapeFromLastMove<zuk::eval::ml::OpenMidEndingEval>(s.state, s.lastMove, out);
  });
  report("escapeAttackedPieces", samples,
         [](auto g, const Sample& s, MoveVector& out) { Gen<decltype(g)>::escapeAttackedPieces(s.state, out); });
  report("attackMajorPiece", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::attackMajorPiece(s.state, zuk::PieceMask(), out);
  });
  report("attackPinnedPieces", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::attackPinnedPieces(s.state, zuk::PieceMask(), out);
  });
  report("checkAroundKing", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::checkAroundKing(s.state, zuk::PieceMask(), out, false);
  });
  report("attackKingNeighbourhood", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::attackKingNeighbourhood(s.state, zuk::PieceMask(), out);
  });

  reportThreatLists<zuk::eval::ProgressEval>("listThreatenedPieces", samples);
  reportThreatLists<zuk::eval::ml::OpenMidEndingEval>("listThreatenedPieces<learned>", samples);

  // Replies to a mating threat, quiet moves and attacks on minor pieces. The threat of a sample
  // is the opponent's first move onto a square beside the king of the side to move (else the
  // last move), chosen before the timing.
  std::vector<Move> threats;
  // Chosen outside report so that the search for a threat is not timed. The opponent's moves are
  // generated for alt(turn), and the first whose destination lies within one file and one rank of
  // the king, other than the king's own square, becomes the threat. With the king at (5,9), a move
  // to (4,8) gives dx = -1, dy = -1 and is taken; one to (5,7) gives dy = -2 and is not. If no
  // move qualifies, the last move stays.
  for (const Sample& s : samples) {
    MoveVector moves;
    zuk::move_generation::generateAllMoves(zuk::alt(s.state.turn()), s.state, moves);
    const zuk::Position king = s.state.kingSquareOf(s.state.turn());
    Move threat = s.lastMove;
    for (const Move move : moves) {
      const int dx = move.to().x() - king.x(), dy = move.to().y() - king.y();
      if (move.to() != king && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        threat = move;
        break;
      }
    }
    // threats[i] belongs to samples[i]; the two vectors stay aligned.
    threats.push_back(threat);
  }
  report("breakThreatmate", samples, [&](auto g, const Sample& s, MoveVector& out) {
    // report iterates samples itself by reference, so &s - samples.data() is the index of the
    // sample being timed and picks its threat.
    Gen<decltype(g)>::breakThreatmate(s.state, threats[&s - samples.data()], zuk::PieceMask(), out);
  });
  report("advanceBishop", samples,
         [](auto g, const Sample& s, MoveVector& out) { Gen<decltype(g)>::advanceBishop(s.state, out); });
  report("dropMajorPieceInCamp", samples,
         [](auto g, const Sample& s, MoveVector& out) { Gen<decltype(g)>::dropMajorPieceInCamp(s.state, out); });
  report("movesOfPromotedPiece (all)", samples, [](auto g, const Sample& s, MoveVector& out) {
    // The side to move's promoted pieces on the board; one timed call runs movesOfPromotedPiece
    // once per such piece, and none at all when the side has no promoted piece.
    const zuk::PieceMask promoted = s.state.onBoardMask(s.state.turn()) & s.state.promotedMask();
    promoted.forEach(
        [&](int number) { Gen<decltype(g)>::movesOfPromotedPiece(s.state, s.state.pieceWord(number), out); });
  });
  report("attackGold", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::attackGold(s.state, zuk::PieceMask(), out);
  });
  report("attackSilver", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::attackSilver(s.state, zuk::PieceMask(), out);
  });
  report("attackKnightWithPawn", samples, [](auto g, const Sample& s, MoveVector& out) {
    Gen<decltype(g)>::attackKnightWithPawn(s.state, zuk::PieceMask(), out);
  });
  return 0;
}
