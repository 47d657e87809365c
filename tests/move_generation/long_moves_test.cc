/*
 * Table tests of the long-range move generators, each row run by runPieceCase with a square, an
 * entry kind and a line mask. Plain rows fix the order: each line is walked nearest square first
 * and ends with the capture of an opponent piece on it. A bishop or rook move that may promote
 * appears only in promoted form, while promoted pieces never carry '+'. Restricted rows show which
 * lines a mask removes, including for short-range pieces.
 */
#include "move_generation/long_moves.h"

#include "move_generation/piece_case.h"

#include <gtest/gtest.h>

namespace zuk::move_generation {
namespace {

using test_support::Entry;
using test_support::PieceCase;
using test_support::runPieceCase;

// The long-range pieces: lines nearest first, the capture last, one promotion form.
TEST(LongMoves, LinesNearestFirstCaptureLastOnePromotionForm) {
  // For B55 the first line gives 5564, then 5573+ and onwards, since moves ending on ranks 1 to 3
  // promote; the bishop on 53 promotes on every move because it starts in the zone.
  const PieceCase cases[] = {
      {"bishop in the centre", "B55", 55, Entry::Plain, 0,
       "5564 5573+ 5582+ 5591+ 5546 5537 5528 5519 5544 5533+ 5522+ 5511+ 5566 5577 5588 5599"},
      {"bishop in the zone promotes on every move", "B53", 53, Entry::Plain, 0,
       "5362+ 5371+ 5344+ 5335+ 5326+ 5317+ 5342+ 5331+ 5364+ 5375+ 5386+ 5397+"},
      {"bishop on rank 4", "B54", 54, Entry::Plain, 0,
       "5463+ 5472+ 5481+ 5445 5436 5427 5418 5443+ 5432+ 5421+ 5465 5476 5487 5498"},
      {"rook on rank 2 promotes on every move", "R52", 52, Entry::Plain, 0,
       "5251+ 5253+ 5254+ 5255+ 5256+ 5257+ 5258+ 5259+ 5262+ 5272+ 5282+ 5292+ 5242+ 5232+ 5222+ 5212+"},
      {"rook on rank 7", "R57", 57, Entry::Plain, 0,
       "5756 5755 5754 5753+ 5752+ 5751+ 5758 5759 5767 5777 5787 5797 5747 5737 5727 5717"},
      {"promoted rook in the corner", "+R11", 11, Entry::Plain, 0,
       "1122 1112 1113 1114 1115 1116 1117 1118 1119 1121 1131 1141 1151 1161 1171 1181 1191"},
      {"promoted bishop on rank 2", "+B52", 52, Entry::Plain, 0,
       "5261 5243 5234 5225 5216 5241 5263 5274 5285 5296 5251 5253 5262 5242"},
      {"bishop with a rook, an own pawn and the king on its lines", "B55 r82 P44 k37", 55, Entry::Plain, 0,
       "5564 5573+ 5582+ 5546 5537 5566 5577 5588 5599"},
      {"opponent piece on the first square", "R55 p54 P56 G65 g45", 55, Entry::Plain, 0, "5554 5545"},
  };
  for (const PieceCase& c : cases) runPieceCase(c);
}

TEST(LongMoves, RestrictedWorkersSkipMaskedLines) {
  const char* const blocked = "B55 r82 P44 k37";
  // A mask bit removes its line: on B55, LINE_UL_DR drops 5564 through 5537, and its complement,
  // as for a piece pinned on that line, keeps only those moves.
  const PieceCase cases[] = {
      {"bishop, no mask", blocked, 55, Entry::Restricted, 0, "5564 5573+ 5582+ 5546 5537 5566 5577 5588 5599"},
      {"bishop, UL-DR masked", blocked, 55, Entry::Restricted, LINE_UL_DR, "5566 5577 5588 5599"},
      {"bishop, UR-DL masked", blocked, 55, Entry::Restricted, LINE_UR_DL, "5564 5573+ 5582+ 5546 5537"},
      {"bishop, pinned on UL-DR", blocked, 55, Entry::Restricted, ~LINE_UL_DR, "5564 5573+ 5582+ 5546 5537"},
      {"bishop, every line", blocked, 55, Entry::Restricted, ALL_LINES, ""},
      {"promoted rook, file masked", "+R55", 55, Entry::Restricted, LINE_FILE,
       "5564 5546 5544 5566 5565 5575 5585 5595 5545 5535 5525 5515"},
      {"promoted bishop, both diagonals masked", "+B55", 55, Entry::Restricted, LINE_UL_DR | LINE_UR_DL,
       "5554 5556 5565 5545"},
      {"lance, file masked", "L57", 57, Entry::Restricted, LINE_FILE, ""},
      {"pawn, rank masked", "P57", 57, Entry::Restricted, LINE_RANK, "5756"},
      {"knight, every line", "N55", 55, Entry::Restricted, ALL_LINES, "5563+ 5563 5543+ 5543"},
      {"king, UL-DR and rank masked", "K55", 55, Entry::Restricted, LINE_UL_DR | LINE_RANK, "5554 5556 5544 5566"},
      {"silver in the zone, UR-DL masked", "S53", 53, Entry::Restricted, LINE_UR_DL,
       "5362+ 5362 5344+ 5344 5352+ 5352"},
  };
  // Masks only remove line moves: the knight still jumps with every line masked, the pawn still
  // steps with its rank masked, and the lance with its file masked has no move left.
  for (const PieceCase& c : cases) runPieceCase(c);
}

}  // namespace
}  // namespace zuk::move_generation
