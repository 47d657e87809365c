#include "checkmate/proof_disproof.h"

#include <ostream>

namespace zuk::checkmate {

// Writes a pair to a stream by matching it against the six named answers with whole-word equality.
// A pair such as (0, 5), proven but not named, therefore prints as pdp-0,5.
std::ostream& printProofDisproof(std::ostream& os, ProofDisproof pdp) {
  struct Named {
    ProofDisproof value;
    const char* text;
  };
  static constexpr Named NAMED[] = {
      {ProofDisproof::Checkmate(), "Checkmate"},         {ProofDisproof::NoEscape(), "NoEscape"},
      {ProofDisproof::NoCheckmate(), "NoCheckmate"},     {ProofDisproof::PawnCheckmate(), "PawnCheckmate"},
      {ProofDisproof::LoopDetection(), "LoopDetection"}, {ProofDisproof::AttackBack(), "AttackBack"},
  };
  for (const Named& named : NAMED)
    if (pdp == named.value) return os << named.text;
  return os << "pdp-" << pdp.proof() << ',' << pdp.disproof();
}

std::ostream& operator<<(std::ostream& os, ProofDisproof pdp) { return printProofDisproof(os, pdp); }

}  // namespace zuk::checkmate
