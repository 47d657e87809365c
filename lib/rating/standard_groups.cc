/*
 * Holds the fixed composition table of the standard feature set and checks at compile time that
 * its feature counts add up to the declared total.
 */
#include "rating/standard_groups.h"

namespace zuk::rating {

namespace {

using R = FeatureSet::Registration;
// Most rows register normally; the short name keeps those rows aligned while the three special
// registrations stand out.
constexpr R NORMAL = R::NORMAL;

// Fields per row: name, feature count, registration, rated in check, and optionally the
// lone-feature flag, which only RookDefense sets.
constexpr std::array<StandardGroupRow, STANDARD_GROUP_COUNT> TABLE = {{
    {"Capture", 104, R::CAPTURE, true},
    {"PositionY", 1512, NORMAL, true},
    {"KingRelAX", 10080, NORMAL, true},
    {"PositionX", 840, NORMAL, true},
    {"TakeBack", 2, NORMAL, true},
    {"KingRelAY", 34272, NORMAL, true},
    {"FromEffect", 72, NORMAL, true},
    {"PatternU", 3780, NORMAL, true},
    {"KingRelDX", 10080, NORMAL, true},
    {"PatternD", 3780, NORMAL, true},
    {"PatLong0", 2615, NORMAL, true},
    {"Check", 32, NORMAL, true},
    {"Block", 16, NORMAL, true},
    {"PtypeAttacked", 1792, NORMAL, true},
    {"PatternUU", 3780, NORMAL, true},
    {"ImmediateAddSupport", 1568, NORMAL, true},
    {"PatternDR", 3780, NORMAL, true},
    {"KingRelDY", 34272, NORMAL, true},
    {"DefenseKing8", 1120, NORMAL, false},
    {"PatternL", 3780, NORMAL, true},
    {"PatternUL", 3780, NORMAL, true},
    {"ToSupported", 8, NORMAL, true},
    {"PatternUR", 3780, NORMAL, true},
    {"PatternBlockHI", 7308, NORMAL, false},
    {"AttackKing8", 29232, NORMAL, true},
    {"PatternR", 3780, NORMAL, true},
    {"PatternDL", 3780, NORMAL, true},
    {"PatternRR", 3780, NORMAL, true},
    {"PatLong3", 2092, NORMAL, true},
    {"PatternUUL", 3780, NORMAL, true},
    {"PatternUUR", 3780, NORMAL, true},
    {"PatternLL", 3780, NORMAL, true},
    {"PatLong2", 2092, NORMAL, true},
    {"Open", 16, NORMAL, true},
    {"PatternBlockKY", 7308, NORMAL, false},
    {"Chase", 1232, NORMAL, false},
    {"PatLong1", 2092, NORMAL, true},
    {"PatLong21", 116, NORMAL, true},
    {"PatternBlockKA", 7308, NORMAL, false},
    {"PatternURR", 3780, NORMAL, true},
    {"PatLong20", 145, NORMAL, true},
    {"PatternULL", 3780, NORMAL, true},
    {"ImmediateEscape", 1568, NORMAL, false},
    {"PatLong23", 116, NORMAL, true},
    {"PatLong22", 116, NORMAL, true},
    {"Karanari", 4, NORMAL, false},
    {"BigramA=X", 3125, NORMAL, false},
    {"BigramA!X", 3125, NORMAL, false},
    {"BigramA=Y", 3125, NORMAL, false},
    {"BigramA!Y", 3125, NORMAL, false},
    {"DropCaptured", 64, NORMAL, false},
    {"Cont.Capture", 8, NORMAL, false},
    {"PawnAttack", 8, NORMAL, false},
    {"Threatmate", 8, NORMAL, false},
    {"BadLance", 2, NORMAL, false},
    {"CheckmateCap", 8, R::CHECKMATE_IF_CAPTURE, false},
    {"RookDefense", 1, NORMAL, false, true},
    {"SendOff", 16, R::SEND_OFF, false},
    {"PinAttack", 3136, NORMAL, false},
    {"KingEscape", 14, NORMAL, true},
    {"EscapePin", 56, NORMAL, false},
}};

// Constexpr so that static_assert can check the sum; it runs over all 61 rows.
constexpr int totalFeatures() {
  int sum = 0;
  for (const StandardGroupRow& row : TABLE) sum += row.featureCount;
  return sum;
}
// Changing any row's count without updating STANDARD_FEATURE_COUNT stops the build.
static_assert(totalFeatures() == STANDARD_FEATURE_COUNT);

}  // namespace

// The table has static storage, so the returned reference stays valid for the whole program; the
// rating-data writer iterates over it.
const std::array<StandardGroupRow, STANDARD_GROUP_COUNT>& standardGroupTable() { return TABLE; }

}  // namespace zuk::rating
