// Speed of the check generator of the checkmate searches on fixed seeded positions with many
// pieces in hand (mate-search-like: drops make up most checks). Both players attack on every
// position. Reports the median of several repetitions: generator calls and checks per second,
// ns per call and the mean number of checks per call; the checksum keeps the work from being
// optimised away and changes only when the generated lists do.
#include "move_generation/generate_checks.h"
#include "state/num_effect_state.h"
#include "state/simple_state.h"

#include "median_timing.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

using namespace zuk;
using namespace zuk::state;
using zuk::bench::medianNanosecondsPerOp;
using namespace zuk::move_generation;

namespace {

constexpr int POSITIONS = 64;

// Kings on their own three ranks; each other piece goes to a hand with probability handPercent,
// else to a random empty square it may stand on (one unpromoted pawn per file and player).
SimpleState seededPosition(unsigned seed, int handPercent) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  SimpleState s;
  s.setPiece(BLACK, Position(1 + pick(9), 7 + pick(3)), KING);
  s.setPiece(WHITE, Position(1 + pick(9), 1 + pick(3)), KING);
  bool pawnOnFile[2][10] = {};
  const struct {
    Ptype type;
    int count;
  } kinds[] = {{PAWN, 18}, {LANCE, 4}, {KNIGHT, 4}, {SILVER, 4}, {GOLD, 4}, {BISHOP, 2}, {ROOK, 2}};
  for (const auto& kind : kinds)
    for (int i = 0; i < kind.count; ++i) {
      const Player owner = pick(2) == 0 ? BLACK : WHITE;
      if (pick(100) < handPercent) {
        s.setPiece(owner, Position::STAND(), kind.type);
        continue;
      }
      const bool promoted = kind.type != GOLD && pick(5) == 0;
      for (int attempt = 0;; ++attempt) {
        const Position square(1 + pick(9), 1 + pick(9));
        const int rank = owner == BLACK ? square.y() : 10 - square.y();
        const bool rankOk = promoted || (!((kind.type == PAWN || kind.type == LANCE) && rank == 1) &&
                                         !(kind.type == KNIGHT && rank <= 2));
        const bool fileOk = promoted || kind.type != PAWN || !pawnOnFile[playerToIndex(owner)][square.x()];
        if (s.boardWord(square).isEmptyCell() && rankOk && fileOk) {
          if (kind.type == PAWN && !promoted) pawnOnFile[playerToIndex(owner)][square.x()] = true;
          s.setPiece(owner, square, promoted ? promote(kind.type) : kind.type);
          break;
        }
        if (attempt > 200) {
          s.setPiece(owner, Position::STAND(), kind.type);
          break;
        }
      }
    }
  s.recomputeHandsAndPawnFiles();
  return s;
}

bool neitherKingAttacked(const NumEffectState& s) {
  return !s.hasEffectAt(WHITE, s.kingSquareOf(BLACK)) && !s.hasEffectAt(BLACK, s.kingSquareOf(WHITE));
}

// Every check of both players on every position, appended to one reused list.
template <class Consume>
void generateAll(const std::vector<NumEffectState>& states, MoveVector& moves, Consume&& consume) {
  for (const NumEffectState& s : states) {
    bool flag = false;
    moves.clear();
    generateChecks<BLACK>(s, s.kingSquareOf(WHITE), moves, flag);
    consume(moves);
    moves.clear();
    generateChecks<WHITE>(s, s.kingSquareOf(BLACK), moves, flag);
    consume(moves);
  }
}

void measure(const char* label, const std::vector<NumEffectState>& states) {
  MoveVector moves;
  long checksPerPass = 0;
  std::uint64_t checksum = 0;
  generateAll(states, moves, [&](const MoveVector& list) {
    checksPerPass += static_cast<long>(list.size());
    for (const Move m : list) checksum = checksum * 31 + static_cast<std::uint32_t>(m.intValue());
  });
  const long loops = 2000;
  const long calls = loops * 2 * static_cast<long>(states.size());
  std::uint64_t sink = 0;
  const double nsPerCall = medianNanosecondsPerOp(calls, [&] {
    for (long i = 0; i < loops; ++i) generateAll(states, moves, [&](const MoveVector& list) { sink += list.size(); });
  });
  const double checksPerCall = static_cast<double>(checksPerPass) / (2.0 * static_cast<double>(states.size()));
  std::printf(
      "%-22s %3zu positions  %5.1f checks/call  %6.1f ns/call  %6.2f M calls/s  %6.1f M checks/s  "
      "checksum %016llx\n",
      label, states.size(), checksPerCall, nsPerCall, 1e3 / nsPerCall, 1e3 * checksPerCall / nsPerCall,
      static_cast<unsigned long long>(checksum));
  // Keeps the timed lists alive.
  volatile std::uint64_t keep = sink;
  (void)keep;
}

}  // namespace

int main() {
  for (const int handPercent : {30, 60, 85}) {
    std::vector<NumEffectState> states;
    for (unsigned seed = 1; static_cast<int>(states.size()) < POSITIONS; ++seed) {
      NumEffectState s(seededPosition(seed, handPercent));
      if (neitherKingAttacked(s)) states.push_back(s);
    }
    char label[64];
    std::snprintf(label, sizeof(label), "checks, %d%% in hand", handPercent);
    measure(label, states);
  }
  return 0;
}
