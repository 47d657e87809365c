#ifndef ZUK_CHECKMATE_PROOF_DISPROOF_H
#define ZUK_CHECKMATE_PROOF_DISPROOF_H

#include <cstdint>
#include <iosfwd>

namespace zuk::checkmate {

// The answer of every checkmate search: a proof number (the work still needed to show that the
// attacker mates; 0 once it is shown) and a disproof number (the work still needed to show that
// no mate exists; 0 once it is shown).
//
// The pair is one 64-bit word, proof in the high half, disproof in the low half, so that it is
// copied, stored and compared as a single integer; a record holding it therefore has the disproof
// word first in memory. Numbers from PROOF_NUMBER_LIMIT upwards are reserved for the named
// final answers below, which carry the reason of a result; the minimum over children starts at
// PROOF_NUMBER_INFINITY, and since the disproof reasons are ordered by their proof numbers,
// a minimum over disproven children keeps the most specific reason. Sums are plain unsigned
// additions: callers that add many numbers take care of the range themselves.
class ProofDisproof {
 public:
  static constexpr std::uint32_t PROOF_NUMBER_INFINITY = 0xfffffff;  // 268435455
  static constexpr std::uint32_t PROOF_NUMBER_LIMIT = 0xffffffa;     // 268435450, the first reserved number

  // The fresh, unsearched pair (1, 1).
  constexpr ProofDisproof() : value_(makeValue(1, 1)) {}
  constexpr ProofDisproof(std::uint32_t proof, std::uint32_t disproof) : value_(makeValue(proof, disproof)) {}
  static constexpr ProofDisproof makeDirect(std::uint64_t value) {
    ProofDisproof result;
    result.value_ = value;
    return result;
  }

  // The named answers.
  static constexpr ProofDisproof Checkmate() { return ProofDisproof(0, 0xffffffd); }
  static constexpr ProofDisproof NoEscape() { return ProofDisproof(0, 0xffffffe); }
  static constexpr ProofDisproof NoCheckmate() { return ProofDisproof(0xffffffe, 0); }
  static constexpr ProofDisproof PawnCheckmate() { return ProofDisproof(0xffffffd, 0); }
  static constexpr ProofDisproof LoopDetection() { return ProofDisproof(0xffffffc, 0); }
  static constexpr ProofDisproof AttackBack() { return ProofDisproof(0xffffffb, 0); }

  constexpr std::uint32_t proof() const { return static_cast<std::uint32_t>(value_ >> 32); }
  constexpr std::uint32_t disproof() const { return static_cast<std::uint32_t>(value_); }
  constexpr std::uint64_t uint64Value() const { return value_; }

  constexpr bool isProven() const { return proof() == 0; }
  constexpr bool isDisproven() const { return disproof() == 0; }
  constexpr bool isSolved() const { return isProven() || isDisproven(); }
  constexpr bool isLoop() const { return *this == LoopDetection(); }

  constexpr bool operator==(const ProofDisproof&) const = default;

 private:
  static constexpr std::uint64_t makeValue(std::uint32_t proof, std::uint32_t disproof) {
    return (static_cast<std::uint64_t>(proof) << 32) | disproof;
  }

  std::uint64_t value_;
};

inline constexpr std::uint32_t PROOF_NUMBER_INFINITY = ProofDisproof::PROOF_NUMBER_INFINITY;
inline constexpr std::uint32_t PROOF_NUMBER_LIMIT = ProofDisproof::PROOF_NUMBER_LIMIT;

// The name of a named answer ("Checkmate", "NoEscape", "NoCheckmate", "PawnCheckmate",
// "LoopDetection", "AttackBack"), otherwise "pdp-" proof "," disproof in decimal; no newline.
std::ostream& printProofDisproof(std::ostream& os, ProofDisproof pdp);
std::ostream& operator<<(std::ostream& os, ProofDisproof pdp);

}  // namespace zuk::checkmate

#endif
