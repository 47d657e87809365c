#ifndef ZUK_CHECKMATE_PROOF_NUMBER_TABLE_H
#define ZUK_CHECKMATE_PROOF_NUMBER_TABLE_H

#include "checkmate/proof_disproof.h"
#include "core/basic_type.h"
#include "core/global_tables.h"
#include "state/king8_info.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::checkmate {

// First proof and disproof numbers for positions and checks that were not searched, read from
// the defending king's neighbourhood instead of searched: how many liberties a piece on (or two
// squares from) a neighbour leaves, how far a drop of each kind in hand brings the liberties
// down, and how far the attacker's supported moves onto the neighbours do.
//
// Everything is driven by the defender's King8Info, whose bits name the neighbours as the
// defender sees them; a neighbour in direction d that way is the square from which the
// attacker's step d reaches the king, so one layout serves both attackers and nothing is
// mirrored. The tables are built at start-up (about 0.85 MB of small counts) and only read.
class ProofNumberTable {
 public:
  struct CheckLiberty {
    std::uint8_t libertiesLeft;  // liberties a piece there leaves (at least 1 where filled)
    std::uint8_t givesCheck;     // 0 or 1
  };
  // Relative places of a piece: UL..DR on the neighbour, LONG_UL..LONG_DR two squares out on
  // that line (the knight places are unused).
  static constexpr int PLACES = 18;

  static CheckLiberty checkLiberty(unsigned liberties, Ptype t, int place) {
    return checkLiberties_[liberties][t][place];
  }
  // Byte m of a pattern (low 16 bits of a King8Info): the hand kinds (bit t - GOLD) whose best
  // safe drop with check leaves at most m liberties.
  static std::uint8_t dropReduction(unsigned pattern, int m) { return dropReduction_[pattern][m]; }
  static std::uint8_t majorMoveLiberties(unsigned liberties, unsigned moves) {
    return majorMoveLiberties_[liberties][moves];
  }
  static std::uint8_t moveLiberties(unsigned liberties, unsigned moves) { return moveLiberties_[liberties][moves]; }
  static std::uint8_t moveLibertiesNoGoldHead(unsigned liberties, unsigned moves) {
    return moveLibertiesNoGoldHead_[liberties][moves];
  }

  // The estimate of a position with `attacker` to move against the king on `king` described by
  // `info`.
  static ProofDisproof estimateProofDisproof(const state::NumEffectState& state, Player attacker, state::King8Info info,
                                             Position king);
  // The drop scan alone (1 with two liberties or fewer).
  static unsigned estimateProofByDrops(const state::NumEffectState& state, Player attacker, state::King8Info info);
  // The attacker's supported moves onto the neighbours.
  static unsigned estimateProofByMoves(const state::NumEffectState& state, Player attacker, state::King8Info info,
                                       Position king);
  // Never 0.
  static unsigned estimateDisproof(const state::NumEffectState& state, Player attacker, state::King8Info info);
  // The proof estimate of a check of the move's owner, not made yet, before the corrections for
  // recaptures.
  static unsigned estimateCheckProof(const state::NumEffectState& state, Move move);

  // The same with the side to move as attacker.
  static ProofDisproof estimateProofDisproofOfTurn(const state::NumEffectState& state);
  static unsigned estimateProofOfTurn(const state::NumEffectState& state);
  static unsigned estimateProofByMovesOfTurn(const state::NumEffectState& state);
  static unsigned estimateProofByDropsOfTurn(const state::NumEffectState& state);

 private:
  friend void zuk::setUpGlobalTables();
  static void init();

  static CheckLiberty checkLiberties_[256][PTYPE_SIZE][PLACES];
  static std::uint8_t dropReduction_[65536][8];
  static std::uint8_t majorMoveLiberties_[256][256];
  static std::uint8_t moveLiberties_[256][256];
  static std::uint8_t moveLibertiesNoGoldHead_[256][256];
};

// The first numbers of `attacker`'s check `move` (not made yet) against the king described by
// `info`.
void estimateCheckProofNumber(Player attacker, const state::NumEffectState& state, state::King8Info info, Move move,
                              std::uint32_t& proof, std::uint32_t& disproof);

}  // namespace zuk::checkmate

#endif
