#ifndef ZUK_EVAL_KING_AREA_PROGRESS_H
#define ZUK_EVAL_KING_AREA_PROGRESS_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::eval {

// The stage of the game in 16 steps, 0 (opening) .. 15 (both kings under heavy attack).
class Progress16 {
 public:
  explicit constexpr Progress16(int value) : value_(value) {}
  constexpr int value() const { return value_; }
  constexpr bool operator==(const Progress16&) const = default;

 private:
  int value_;
};

// "progress 7"
std::ostream& operator<<(std::ostream& os, Progress16 p);

// How far the game has gone toward an attack on each king, measured by what the opponent holds
// in hand and how strongly it attacks the five-files-by-three-ranks area around the king, both
// with fixed weights. The measure is cheap enough to keep after every move of a search: a move
// changes a stand weight by one look-up, and an area sum is recomputed only for a king whose
// area the move's changed attacks touch. Index 0 of every pair belongs to BLACK's king (the
// pressure WHITE puts on it), index 1 to WHITE's king.
//
// A record belongs to one position: build it from the position, call update after each move
// made on it, and restore a saved copy to take a move back (there is no undo).
class KingAreaProgress {
 public:
  KingAreaProgress() = default;
  explicit KingAreaProgress(const state::NumEffectState& state);
  // A record holding these values (the pressures are their sums), for owners that keep the
  // values elsewhere.
  KingAreaProgress(const int stand[2], const int area[2]);

  // The state is the position after the move: the mover's opponent to move and the change
  // sets describing exactly this move. A pass changes nothing.
  void update(const state::NumEffectState& state, Move move);
  // This record as it would be after the move, counting only what a capture brings to the
  // mover's hand; the board is not looked at.
  KingAreaProgress estimateAfterMove(Move move) const;

  // Index of a king by its owner.
  int progress(int king) const { return progress_[king]; }
  int stand(int king) const { return stand_[king]; }
  int area(int king) const { return area_[king]; }

  Progress16 progress16() const;
  // Each king's share saturates at 15 apart: 0..30.
  int progress16BothSides() const;
  // value scaled by the attack progress of p against the opponent's king: (value * a) / 16 * 4
  // with a = min(pressure on that king / 8, 15).
  int scaleByAttackProgress(int value, Player p) const;

  bool operator==(const KingAreaProgress&) const = default;

 protected:
  template <Player P>
  void updateAfter(const state::NumEffectState& state, Move move);
  void sumUp() {
    progress_[0] = stand_[0] + area_[0];
    progress_[1] = stand_[1] + area_[1];
  }

  int progress_[2] = {0, 0};
  int stand_[2] = {0, 0};
  int area_[2] = {0, 0};
};

// The progress measure with, for each king, how firmly the opponent controls its area: squares
// attacked more often than defended count double, cheap attackers (pawns, lances, knights that
// a defender would gladly trade for) discount a square where the king has left its home ranks,
// a file whose three squares are all controlled is a wall that counts twice and ends the scan,
// and the whole is capped by 4n^2 for n attacking pieces, so that one strong piece cannot make
// an area look lost. Also keeps, per king, the OR of the attack words of its area.
class KingAreaProgressWithControl : public KingAreaProgress {
 public:
  KingAreaProgressWithControl() = default;
  explicit KingAreaProgressWithControl(const state::NumEffectState& state);

  void update(const state::NumEffectState& state, Move move);
  KingAreaProgressWithControl estimateAfterMove(Move move) const;

  int control(int king) const { return control_[king]; }
  std::uint64_t attackers(int king) const { return attackers_[king]; }
  // min((control + stand) / 8, 15) for p's king.
  int controlProgress16(Player p) const;

  bool operator==(const KingAreaProgressWithControl&) const = default;

 private:
  template <Player D>
  void recomputeControl(const state::NumEffectState& state);

  int control_[2] = {0, 0};
  std::uint64_t attackers_[2] = {0, 0};
};

// The weighted attack of alt(D) on D's king area, halved; 0 without D's king on the board.
template <Player D>
int kingAreaAttack(const state::NumEffectState& state);
// The area-control value of D's king on `king` before the cap.
int kingAreaControl(const state::NumEffectState& state, Player defender, Position king);
template <Player D>
int kingAreaControl(const state::NumEffectState& state, Position king);
// The OR of the attack words of the fifteen squares of D's king area.
std::uint64_t attackersOfKingArea(const state::NumEffectState& state, Player defender);
// 0..2: whether attacker has a pawn or lance in front of `square` (or a lance attacking it along
// an open line), plus whether it has a knight that jumps onto it.
int cheapAttackCount(const state::NumEffectState& state, Player attacker, Position square);

}  // namespace zuk::eval

#endif
