/*
 * Tests the escape rating features: which piece type answers a check, a piece stepping away from
 * the piece the opponent just moved to attack it, and a king move made while own pieces are
 * pinned. Rows run through threat scenes for both players. Each row gives a position, the
 * opponent's last move if any, the move and the expected index.
 */
#include "rating/escape_features.h"

#include "threat_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::expectIndices;
using zuk::test::forBothPlayers;
using zuk::test::NO_LAST_MOVE;
using zuk::test::standardSize;
using zuk::test::ThreatScene;

TEST(EscapeFeatures, GroupLayoutNamesAndInCheckAnswers) {
  KingEscapeGroup kingEscape;
  ImmediateEscapeGroup immediate;
  EscapePinGroup escapePin;
  for (const Group* g : std::vector<const Group*>{&kingEscape, &immediate, &escapePin})
    EXPECT_EQ(static_cast<int>(g->size()), standardSize(g->name())) << g->name();
  EXPECT_EQ(kingEscape[0].name(), "TO");
  EXPECT_EQ(kingEscape[6].name(), "OU");
  EXPECT_EQ(kingEscape[13].name(), "HI");
  EXPECT_EQ(immediate[166 * 8].name(), "GI<KA");
  EXPECT_EQ(immediate[166 * 8 + 7].name(), "GI<KA");
  // Immediate-escape names repeat across eight bands. The mover's type is the outer loop and the
  // attacker's type the inner one.
  EXPECT_EQ(immediate[8].name(), "TO<NY") << "the attacker is the inner loop";
  const char* pinNames[7] = {"KI", "FU", "KY", "KE", "GI", "KA", "HI"};
  // Pin features come in blocks of eight, one block per type in the order KI, FU, KY, KE, GI, KA,
  // HI.
  for (int i = 0; i < 56; ++i) EXPECT_EQ(escapePin[i].name(), pinNames[i / 8]) << i;
  EXPECT_TRUE(kingEscape.effectiveInCheck());
  EXPECT_TRUE(kingEscape[0].effectiveInCheck());
  EXPECT_FALSE(immediate.effectiveInCheck());
  EXPECT_FALSE(escapePin.effectiveInCheck());
}

TEST(EscapeFeatures, KingEscapeNamesThePieceThatAnswersACheck) {
  // A WHITE gold on 5c checks BLACK's king on 5d; BLACK's bishop on 3a can take it.
  const char* inCheck = "k5B2/9/4g4/4K4/9/9/9/9/9 b S 1";
  // The index is the moving piece's type after the move minus 2, so the promoting bishop gives
  // PBISHOP - 2 and the unpromoted one gives BISHOP - 2.
  expectIndices(KingEscapeGroup(),
                {
                    {"king steps away", inCheck, NO_LAST_MOVE, "5d4e", KING - 2},
                    {"bishop takes the checker and promotes", inCheck, NO_LAST_MOVE, "3a5c+", PBISHOP - 2},
                    {"bishop takes the checker without promoting", inCheck, NO_LAST_MOVE, "3a5c", BISHOP - 2},
                    {"not in check", "k5B2/9/9/4K4/9/9/9/9/9 b - 1", NO_LAST_MOVE, "5d4e", -1},
                    {"no own king", "k5B2/9/4g4/9/9/9/9/9/9 b - 1", NO_LAST_MOVE, "3a5c+", -1},
                },
                1);
}

TEST(EscapeFeatures, ImmediateEscapeFromTheLastMovedPiece) {
  // WHITE's bishop comes from 1a to 2b and attacks BLACK's silver on 5e over 3c and 4d.
  const char* bishopArrives = "4k3b/9/9/9/4S4/9/9/9/4K4 w S 1";
  // The moved type is the outer factor of 14 and the attacker's type the inner one, each offset by
  // 2, times eight bands.
  const int giKa = ((SILVER - 2) * 14 + (BISHOP - 2)) * 8;
  ASSERT_EQ(giKa, 166 * 8);
  // Only a piece that the last-moved piece reaches along an open line matches. Drops, a blocked
  // line, no last move and a pass all give -1, and a promoting escape uses its promoted type.
  expectIndices(ImmediateEscapeGroup(),
                {
                    {"the attacked silver steps away", bishopArrives, "1a2b", "5e5d", giKa},
                    {"the silver steps away and promotes", "4k3b/9/9/5S3/9/9/9/9/4K4 w - 1", "1a2b", "4d4c+",
                     ((PSILVER - 2) * 14 + (BISHOP - 2)) * 8},
                    {"a drop never escapes", bishopArrives, "1a2b", "S*5f", -1},
                    {"a piece the bishop does not reach", bishopArrives, "1a2b", "5i4h", -1},
                    {"a blocked line reaches nothing", "4k3b/9/6P2/9/4S4/9/9/9/4K4 w - 1", "1a2b", "5e5d", -1},
                    {"no last move", "4k4/9/9/9/4S4/9/9/9/4K4 b - 1", NO_LAST_MOVE, "5e5d", -1},
                    {"after a pass", "4k4/1b7/9/9/4S4/9/9/9/4K4 w - 1", zuk::test::PASS, "5e5d", -1},
                },
                8);
  // The attacker is the type after its move: a bishop promoting on 6f makes the feature GI<UM.
  expectIndices(ImmediateEscapeGroup(),
                {{"a horse attacks", "4k4/9/9/9/4S4/9/9/9/4K1b2 w - 1", "3i6f+", "5e5d",
                  ((SILVER - 2) * 14 + (PBISHOP - 2)) * 8}},
                8);
}

TEST(EscapeFeatures, EscapePinTakesTheFirstPinnedTypeInItsOrder) {
  // WHITE's rook on 5a pins the gold on 5h; WHITE's bishop on 1e pins the rook on 4h.
  const char* goldAndRookPinned = "4r3k/9/9/9/8b/9/9/4GR3/4K4 b - 1";
  // The index is (pinned type - GOLD)*8 + band, with a promoted pawn counting as PAWN; only king
  // moves qualify.
  expectIndices(EscapePinGroup(),
                {
                    {"rook pinned", "8k/9/9/9/8b/9/9/4GR3/4K4 b - 1", NO_LAST_MOVE, "5i6i", (ROOK - GOLD) * 8},
                    {"a promoted pawn counts as a pawn", "4r3k/9/9/9/9/9/9/4+P4/4K4 b - 1", NO_LAST_MOVE, "5i6i",
                     (PAWN - GOLD) * 8},
                    {"not a king move", goldAndRookPinned, NO_LAST_MOVE, "5h5g", -1},
                    {"nothing pinned", "8k/9/9/9/9/9/9/4GR3/4K4 b - 1", NO_LAST_MOVE, "5i6i", -1},
                },
                8);
  // Several features hold when several types are pinned; the group picks the gold.
  forBothPlayers(goldAndRookPinned, NO_LAST_MOVE, "5i6i", 4, [](ThreatScene& scene, const char* player) {
    // Gold and rook are both pinned, and each EscapePin holds on its own. The group still returns
    // the gold's entry, 0*8 + 4/2 = 2, because gold comes first in its order.
    EXPECT_EQ(EscapePinGroup().findMatch(scene.state, scene.move, scene.context), 2) << player;
    EXPECT_TRUE(EscapePin(GOLD).match(scene.state, scene.move, scene.context)) << player;
    EXPECT_TRUE(EscapePin(ROOK).match(scene.state, scene.move, scene.context)) << player;
    EXPECT_FALSE(EscapePin(BISHOP).match(scene.state, scene.move, scene.context)) << player;
  });
}

}  // namespace
}  // namespace zuk::rating
