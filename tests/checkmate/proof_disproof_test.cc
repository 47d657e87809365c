/*
 * Tests ProofDisproof, a pair of proof and disproof numbers held in one 64-bit word. Named values
 * carry fixed number pairs and print their names, while any other pair prints as
 * "pdp-proof,disproof". A zero proof number means proven and a zero disproof number means
 * disproven, so (0,0) is both and the infinite pair is neither. The tests also fix the ordering of
 * the disproof reasons against the constants, and the packing of the word.
 */
#include "checkmate/proof_disproof.h"

#include "support/text_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace zuk::checkmate {
namespace {

using test::textOf;

struct ValueCase {
  ProofDisproof value;
  std::uint32_t proof;
  std::uint32_t disproof;
  const char* text;
  bool proven;
  bool disproven;
  bool loop;
};

// Only LoopDetection reports isLoop; AttackBack is disproven without being a loop.
const ValueCase VALUE_CASES[] = {
    {ProofDisproof::Checkmate(), 0, 268435453, "Checkmate", true, false, false},
    {ProofDisproof::NoEscape(), 0, 268435454, "NoEscape", true, false, false},
    {ProofDisproof::NoCheckmate(), 268435454, 0, "NoCheckmate", false, true, false},
    {ProofDisproof::PawnCheckmate(), 268435453, 0, "PawnCheckmate", false, true, false},
    {ProofDisproof::LoopDetection(), 268435452, 0, "LoopDetection", false, true, true},
    {ProofDisproof::AttackBack(), 268435451, 0, "AttackBack", false, true, false},
    {ProofDisproof(), 1, 1, "pdp-1,1", false, false, false},
    {ProofDisproof(0, 5), 0, 5, "pdp-0,5", true, false, false},
    {ProofDisproof(7, 0), 7, 0, "pdp-7,0", false, true, false},
    {ProofDisproof(0, 0), 0, 0, "pdp-0,0", true, true, false},
    {ProofDisproof(PROOF_NUMBER_INFINITY, PROOF_NUMBER_INFINITY), 268435455, 268435455, "pdp-268435455,268435455",
     false, false, false},
    // One number off a named value is an ordinary pair, printed with its numbers.
    {ProofDisproof(0, 268435452), 0, 268435452, "pdp-0,268435452", true, false, false},
    {ProofDisproof(268435454, 1), 268435454, 1, "pdp-268435454,1", false, false, false},
};

TEST(ProofDisproofTest, NumbersTextAndPredicatesOfNamedAndOrdinaryValues) {
  for (const ValueCase& c : VALUE_CASES) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.proof(), c.proof);
    EXPECT_EQ(c.value.disproof(), c.disproof);
    EXPECT_EQ(textOf(c.value), c.text);
    EXPECT_EQ(c.value.isProven(), c.proven);
    EXPECT_EQ(c.value.isDisproven(), c.disproven);
    EXPECT_EQ(c.value.isSolved(), c.proven || c.disproven);
    EXPECT_EQ(c.value.isLoop(), c.loop);
  }
}

// AttackBack is left out of the sorted list of reasons and is only checked to be above the limit.
TEST(ProofDisproofTest, ConstantsAndTheOrderOfDisproofReasons) {
  EXPECT_EQ(PROOF_NUMBER_INFINITY, 268435455u);
  EXPECT_EQ(PROOF_NUMBER_LIMIT, 268435450u);
  // A minimum over disproven children keeps the most specific reason, and every reason lies
  // between the limit and the infinite start value of a minimum.
  const std::uint32_t reasons[] = {ProofDisproof::LoopDetection().proof(), ProofDisproof::PawnCheckmate().proof(),
                                   ProofDisproof::NoCheckmate().proof()};
  EXPECT_TRUE(std::is_sorted(std::begin(reasons), std::end(reasons)));
  for (std::uint32_t reason : reasons) {
    EXPECT_GT(reason, PROOF_NUMBER_LIMIT);
    EXPECT_LT(reason, PROOF_NUMBER_INFINITY);
  }
  EXPECT_GT(ProofDisproof::AttackBack().proof(), PROOF_NUMBER_LIMIT);
}

// The proof number fills the high 32 bits of the word, so (0x12345, 0x6789a) packs as
// 0x000123450006789a; makeDirect must rebuild the same value from that word.
TEST(ProofDisproofTest, OneWordWithTheDisproofFirstInMemory) {
  const ProofDisproof value(0x12345, 0x6789a);
  EXPECT_EQ(value.uint64Value(), 0x000123450006789aull);
  EXPECT_EQ(ProofDisproof::makeDirect(value.uint64Value()), value);
  static_assert(sizeof(ProofDisproof) == 8);
  std::uint32_t words[2];
  std::memcpy(words, &value, sizeof(words));
  EXPECT_EQ(words[0], 0x6789au);
  EXPECT_EQ(words[1], 0x12345u);
}

}  // namespace
}  // namespace zuk::checkmate
