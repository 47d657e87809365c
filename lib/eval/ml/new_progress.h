#ifndef ZUK_EVAL_ML_NEW_PROGRESS_H
#define ZUK_EVAL_ML_NEW_PROGRESS_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

#include <array>
#include <cstdint>
#include <string>

namespace zuk::eval::ml {

// Both kings stand on the board. A position set up without a king ("position sfen" accepts one)
// has no king area to measure: the learned terms of the kings are then left at 0, where their
// tables would be read at the square of a king in hand.
inline bool bothKingsOnBoard(const state::NumEffectState& state) {
  return !state.kingSquareOf(BLACK).isPieceStand() && !state.kingSquareOf(WHITE).isPieceStand();
}

// The learned weights of the progress measure, as read from the progress file, plus the two
// tables derived from them at load. The eight effect tables of the file are folded, per king
// square, into one attack and one defence table of 15 area squares x 10 slots (slot 0 the
// weight per effect, slot 1 + c the weight of a count c clamped to 8), so that each area square
// costs one multiplication and two lookups.
struct NewProgressTables {
  static constexpr int AREA_SQUARES = 15;
  static constexpr int SLOTS = 10;
  static constexpr int DERIVED_SIZE = 81 * AREA_SQUARES * SLOTS;

  std::int32_t attackRelative[25];
  std::int32_t attackRelativeX[225];
  std::int32_t attackRelativeY[225];
  std::int32_t defenseRelative[25];
  std::int32_t attackCount[225];
  std::int32_t defenseCount[225];
  std::int32_t attackCountY[2025];
  std::int32_t attackCountX[2025];
  std::int32_t stand[40];
  std::int32_t attackMaterial[1125];
  std::int32_t effectBalance[75];
  // The file's table with attackMaterial added in at load: handAndKingTerm reads the sum.
  std::int32_t attackMaterialX[5625];
  std::int32_t attackMaterialY[10125];
  std::int32_t kingRelative[4284];
  std::int32_t maxProgress;

  // Index 150 k + 10 j + e: k = 9 (x - 1) + (y - 1) the king square in its owner's frame, j the
  // area square, e the slot.
  std::int32_t attackTable[DERIVED_SIZE];
  std::int32_t defenseTable[DERIVED_SIZE];
};

// How far the game has gone, from the danger around both kings and the material that can reach
// them: the measure that blends the learned evaluation's three stages. One lives inside every
// evaluation object, built with it and brought up to date after each move; it keeps 24 plain
// integers, 14 of them summed into the raw value and 10 attacker counts that the hand-and-king
// term reads. The update recomputes an area term only when the move changed effects inside that
// area (or moved that king), which the position's changed-effect sets tell exactly.
//
// The weights come from the progress file, loaded once per process. Its loaded flag is final;
// a failed load can be repeated and reads the whole file again into fresh tables.
class NewProgress {
 public:
  static constexpr int FIELD_COUNT = 24;
  static constexpr int FILE_INTEGERS = 26275;

  // Loads home + "/data/test-progress.txt".
  static bool setUp();
  // True when the weights are in place, now or from an earlier call. A failure (missing, short
  // or malformed file, more integers than the format holds, or a progress maximum below 2) writes "Failed to load NewProgress data
  // 26275" and a line naming the file and where reading stopped on std::cerr.
  static bool load(const std::string& path);
  static bool initialized();
  // The second line of the last failure's report (file, place, reason); empty after a success.
  static const std::string& lastFailure();
  static const NewProgressTables& tables() { return tables_; }
  static int maxProgress() { return tables_.maxProgress; }
  // Test-only: clears the loaded flag and the tables, so that tests can load other files.
  static void resetForTesting();

  // Without both kings on the board only the pieces in hand count (bothKingsOnBoard).
  explicit NewProgress(const state::NumEffectState& state);

  // Brings the fields up to date after P's move; `state` is the position right after the move,
  // with that move's change records.
  template <Player P>
  void update(const state::NumEffectState& state, Move move);
  void update(const state::NumEffectState& state, Move move) {
    if (move.player() == BLACK)
      update<BLACK>(state, move);
    else
      update<WHITE>(state, move);
  }

  // The sum of fields 0-9 and 20-23.
  int rawValue() const;
  // The raw value clamped to 0..maxProgress - 2, halved.
  int progress() const;

  // The term of P's king: the attacking material P's opponent holds in hand and near P's king,
  // looked up with the king's folded file and its rank counted from P's side.
  template <Player P>
  static int handAndKingTerm(const NewProgress& progress, const state::NumEffectState& state);

  // The 24 fields in their fixed order (see fields()).
  std::array<int, FIELD_COUNT> fields() const;
  bool operator==(const NewProgress&) const = default;

  // Attacker kinds of attackerCount, in field order.
  enum AttackerKind { ROOK_ATTACKERS, BISHOP_ATTACKERS, GOLD_ATTACKERS, SILVER_ATTACKERS, PROMOTED_ATTACKERS };
  static constexpr int ATTACKER_KINDS = 5;

  // The fields by name; a player argument names the king (or, for the stand, placement and
  // attacker terms, the player) the field belongs to.
  int kingAreaAttack(Player king) const { return king_area_attack_[playerToIndex(king)]; }
  int handAttack(Player king) const { return hand_attack_[playerToIndex(king)]; }
  int opponentStand(Player p) const { return opponent_stand_[playerToIndex(p)]; }
  int kingAreaBalance(Player king) const { return king_area_balance_[playerToIndex(king)]; }
  int kingAreaDefense(Player king) const { return king_area_defense_[playerToIndex(king)]; }
  // attacker's pieces of that kind that attack the 5 x 5 area of the other king.
  int attackerCount(AttackerKind kind, Player attacker) const { return attacker_count_[kind][playerToIndex(attacker)]; }
  int opponentKingRelative(Player p) const { return opponent_king_relative_[playerToIndex(p)]; }
  int ownKingRelative(Player p) const { return own_king_relative_[playerToIndex(p)]; }

 private:
  template <Player P>
  void kingAreaEffectSums(const state::NumEffectState& state);
  template <Player P>
  void kingAreaFeatures(const state::NumEffectState& state);
  template <Player O>
  void countAttackers(const state::NumEffectState& state, PieceMask attackers);
  template <Player P>
  void updateOpponentStand(const state::NumEffectState& state, Move move);
  void kingRelativeFeatures(const state::NumEffectState& state);
  template <Player P>
  void adjustKingRelative(const state::NumEffectState& state, Move move);

  static NewProgressTables tables_;

  int king_area_attack_[PLAYER_SIZE] = {};
  int hand_attack_[PLAYER_SIZE] = {};
  int opponent_stand_[PLAYER_SIZE] = {};
  int king_area_balance_[PLAYER_SIZE] = {};
  int king_area_defense_[PLAYER_SIZE] = {};
  int attacker_count_[ATTACKER_KINDS][PLAYER_SIZE] = {};
  int opponent_king_relative_[PLAYER_SIZE] = {};
  int own_king_relative_[PLAYER_SIZE] = {};
};

}  // namespace zuk::eval::ml

#endif
