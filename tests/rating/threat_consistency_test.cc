#include "rating/chase_features.h"
#include "rating/checkmate_if_capture.h"
#include "rating/escape_features.h"
#include "rating/karanari_features.h"
#include "rating/pin_attack_features.h"
#include "rating/rating_consistency.h"
#include "rating/send_off_features.h"
#include "rating/threatmate_features.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

constexpr int BANDS = 8;

// Each group's index agrees with its features' own tests over the corpus, and the corpus meets
// each group at least once.
TEST(ThreatConsistency, EscapeGroups) {
  const ConsistencySummary kingEscape = checkGroupConsistency(rating::KingEscapeGroup());
  EXPECT_GT(kingEscape.selected, 0);
  const ConsistencySummary immediate =
      checkGroupConsistency(rating::ImmediateEscapeGroup(), {.bandCopies = BANDS, .mayAlsoHold = {}});
  EXPECT_GT(immediate.selected, 0);
  // Every pinned type holds; the group takes the first in its order, which is feature order.
  const ConsistencySummary escapePin = checkGroupConsistency(
      rating::EscapePinGroup(),
      {.bandCopies = BANDS, .mayAlsoHold = [](int selected, int other) { return other / BANDS > selected / BANDS; }});
  EXPECT_GT(escapePin.selected, 0);
}

TEST(ThreatConsistency, PinChaseAndKaranariGroups) {
  // Per moved type 14 pinned types of 16 features (8 for an opponent's pinned piece, then 8 for
  // an own one). Beside the selected feature, any other pinned piece the move attacks may hold:
  // the opponent's pieces before the own ones, so an opponent's feature only beside another.
  constexpr int perMovedType = 14 * 2 * BANDS;
  const auto opponents = [](int index) { return index % (2 * BANDS) < BANDS; };
  const ConsistencySummary pin =
      checkGroupConsistency(rating::PinGroup(), {.bandCopies = BANDS, .mayAlsoHold = [&](int selected, int other) {
                                                   return other / perMovedType == selected / perMovedType &&
                                                          (!opponents(other) || opponents(selected));
                                                 }});
  EXPECT_GT(pin.selected, 0);
  EXPECT_GT(checkGroupConsistency(rating::ChaseGroup()).selected, 0);
  EXPECT_GT(checkGroupConsistency(rating::KaranariGroup()).selected, 0);
}

TEST(ThreatConsistency, MateThreatAndSendOffGroups) {
  EXPECT_GT(checkGroupConsistency(rating::ThreatmateGroup(), {.bandCopies = BANDS, .mayAlsoHold = {}}).selected, 0);
  EXPECT_GT(checkGroupConsistency(rating::CheckmateIfCaptureGroup(), {.bandCopies = BANDS, .mayAlsoHold = {}}).selected,
            0);
  EXPECT_GT(checkGroupConsistency(rating::SendOffGroup(), {.bandCopies = BANDS, .mayAlsoHold = {}}).selected, 0);
}

}  // namespace
}  // namespace zuk::test
