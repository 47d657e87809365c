/*
 * Tests generateDiscoveredAttacks, which lists the moves of a blocker standing on a line that an
 * own long piece would open toward a target square. Each row gives a piece list, the blocker and
 * target squares, and the lines whose moves are excluded. A lambda builds a
 * DiscoveredAttackContext from the store's cursor and the target and calls the generator on the
 * blocker's board word. test::expectForBothPlayers runs that for both players and compares the
 * result with the expected move text. The rows cover each piece type, plain and promoted forms,
 * the walks of long pieces, the filter on moves that attack the target themselves, and pinned
 * blockers.
 */
#include "move_generation/discovered_attack.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// One blocker (square a) and a target (square b): the dispatch as the attack generator calls it,
// with the excluded lines of the row.
struct DiscoveredAttackRow {
  const char* label;
  const char* pieces;
  // blocker and target are file-then-rank squares; excluded holds lines along which no moves are
  // listed, in these rows the line being opened, so moves that stay on it are absent.
  int blocker;
  int target;
  LineMask excluded;
  const char* expected;
};

void expectRowsDiscoveredAttack(const std::vector<DiscoveredAttackRow>& rows) {
  for (const DiscoveredAttackRow& row : rows) {
    // A generic lambda templated on the player, so expectForBothPlayers can run it for each side
    // with the squares it passes.
    const auto discovered = [&row]<Player P>(const NumEffectState& s, Position blocker, Position target,
                                             MoveStore& store) {
      // The context carries the state, the place where the store writes next and the target; the
      // generator is given the blocker's board word.
      const DiscoveredAttackContext context{s, store.cursor(), target};
      generateDiscoveredAttacks<P>(s, s.boardWord(blocker), context, row.excluded);
    };
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), square(row.blocker), square(row.target),
                               row.expected, discovered, row.label);
  }
}

// Squares are file then rank; in these rows the target is a WHITE king on 51 or an empty square.
TEST(DiscoveredAttacks, KnightsAndSilvers) {
  // In the first row a plain knight landing on 63 or 43 would itself attack the king on 51, so
  // only the promoted jumps stay. The silver rows show both forms where promotion is allowed and
  // plain moves where it is not.
  expectRowsDiscoveredAttack({
      {"knight on rank 5 in front of a rook: only the promoted jumps leave the target alone", "K99 k51 R59 N55", 55, 51,
       LINE_FILE, "5563+ 5543+"},
      {"silver on rank 5: plain only, U is on the opened file", "K99 k51 L59 S55", 55, 51, LINE_FILE,
       "5564 5546 5544 5566"},
      {"silver on rank 3 on the UR-DL diagonal: both forms of UL, DR and U", "K99 k51 B95 S73", 73, 51, LINE_UR_DL,
       "7382+ 7382 7364+ 7364 7372+ 7372"},
      {"silver on the UL-DR diagonal: a promoted silver on 41 would attack 51 sideways", "K99 k51 B15 S42", 42, 51,
       LINE_UL_DR, "4231+ 4231 4253+ 4253 4241"},
      {"silver in front of the king: its forward steps attack it in both forms", "K99 k51 R58 S53", 53, 51, LINE_FILE,
       "5344+ 5344 5364+ 5364"},
      {"knight far from the target: both forms on rank 5", "K99 k11 N55 R75", 55, 35, LINE_RANK,
       "5563+ 5563 5543+ 5543"},
  });
}

TEST(DiscoveredAttacks, PawnsLancesKingsAndGoldLikes) {
  // Lance walks to ranks 1 and 2 appear only promoted, to rank 3 in both forms, and further back
  // plain. A walk stops on an opponent piece, listing the capture first, or just before an own
  // one. Pawn rows list a single form, promoted from rank 4, and nothing when that form would
  // attack the target.
  expectRowsDiscoveredAttack({
      {"lance on rank 9 of an open file", "K91 k11 R79 L59", 59, 39, LINE_RANK,
       "5951+ 5952+ 5953+ 5953 5954 5955 5956 5957 5958"},
      {"lance line ending on an opponent piece: the capture first", "K91 k11 R79 L59 p55", 59, 39, LINE_RANK,
       "5955 5956 5957 5958"},
      {"lance line ending on an own piece", "K91 k11 R79 L59 G55", 59, 39, LINE_RANK, "5956 5957 5958"},
      {"own piece right in front of the lance", "K91 k11 R79 L59 G58", 59, 39, LINE_RANK, ""},
      {"lance on rank 3 against a piece on rank 2: promoted capture only", "K91 k11 R73 L53 p52", 53, 33, LINE_RANK,
       "5352+"},
      {"lance on the opened file", "K91 k11 L59 L55", 55, 51, LINE_FILE, ""},
      {"pawn on rank 4: promoted only", "K91 k11 R74 P54", 54, 34, LINE_RANK, "5453+"},
      {"pawn on rank 4 whose promoted form attacks the target: nothing, no plain move instead", "K91 k11 B65 P54", 54,
       43, LINE_UR_DL, ""},
      {"pawn on rank 5: plain", "K91 k11 R75 P55", 55, 35, LINE_RANK, "5554"},
      {"pawn with an own piece in front", "K91 k11 R75 P55 G54", 55, 35, LINE_RANK, ""},
      {"pawn taking in front", "K91 k11 R75 P55 s54", 55, 35, LINE_RANK, "5554"},
      {"promoted pawn moves as a gold and stays promoted", "K91 k11 R75 +P55", 55, 35, LINE_RANK,
       "5564 5544 5554 5556"},
      {"king: only onto liberties, and not next to the target", "K55 k11 R75 p63", 55, 35, LINE_RANK, "5554 5556 5566"},
  });
}

TEST(DiscoveredAttacks, BishopsAndRooks) {
  // A rook on 56 walking forward gives plain moves to 55 and 54 and promoted ones from 53 on, and
  // a walk ends on a capture or just before an own piece. A bishop starting on rank 2 promotes on
  // every move, and excluding both diagonals leaves a plain bishop nothing.
  expectRowsDiscoveredAttack({
      {"bishop on rank 4: forward lines promoted from rank 3 on, backward plain", "K99 k11 R74 B54", 54, 34, LINE_RANK,
       "5463+ 5472+ 5481+ 5436 5427 5418 5432+ 5421+ 5465 5476 5487 5498"},
      {"rook on rank 6: ranks 5 and 4 plain, 3 to 1 promoted", "K99 k11 B78 R56 p44", 56, 34, LINE_UR_DL,
       "5655 5654 5653+ 5652+ 5651+ 5657 5658 5659 5666 5676 5686 5696 5646 5626 5616"},
      {"the walk ends with a promoted capture, recording the promoted rook taken", "K99 k11 B78 R56 p44 +r52", 56, 34,
       LINE_UR_DL, "5655 5654 5653+ 5652+ 5657 5658 5659 5666 5676 5686 5696 5646 5626 5616"},
      {"the walk ends before an own piece", "K99 k11 B78 R56 p44 P52", 56, 34, LINE_UR_DL,
       "5655 5654 5653+ 5657 5658 5659 5666 5676 5686 5696 5646 5626 5616"},
      {"bishop on rank 2: every move promoted, also out of the zone", "K99 k19 R59 B52", 52, 51, LINE_FILE,
       "5243+ 5234+ 5225+ 5216+ 5263+ 5274+ 5285+ 5296+"},
      {"both classes of a bishop excluded", "K99 k11 R74 B54", 54, 34, LINE_RANK | LINE_UL_DR | LINE_UR_DL, ""},
  });
}

// The target filter: a move is left out when the moved piece, with its type after the move,
// attacks the target from its destination over empty squares; a piece between keeps it.
TEST(DiscoveredAttacks, TargetFilter) {
  // In the first row the bishop's moves to 75 and 35 are missing because from there it would reach
  // 53 over empty squares. The pieces on 64 and 44 in the second row block those diagonals and
  // bring both moves back.
  expectRowsDiscoveredAttack({
      {"bishop moves onto the target's diagonals over empty squares are left out", "K99 k11 L59 B57", 57, 53, LINE_FILE,
       "5766 5784 5793+ 5748 5739 5746 5724 5713+ 5768 5779"},
      {"a piece of either side between keeps them", "K99 k11 L59 B57 p64 P44", 57, 53, LINE_FILE,
       "5766 5775 5784 5793+ 5748 5739 5746 5735 5724 5713+ 5768 5779"},
      {"plain bishop next to the target outside the zone stays", "K99 k11 R85 B65", 65, 55, LINE_RANK,
       "6574 6583+ 6592+ 6556 6547 6538 6529 6554 6543+ 6532+ 6521+ 6576 6587 6598"},
      {"promoted bishop orthogonally next to the target is left out, no plain form instead", "K99 k11 R83 B63", 63, 53,
       LINE_RANK, "6372+ 6381+ 6345+ 6336+ 6327+ 6318+ 6341+ 6374+ 6385+ 6396+"},
      {"promoted bishop stepping onto a diagonal of the target, open", "K99 k11 +B55", 55, 83,
       LINE_UL_DR | LINE_UR_DL | LINE_RANK, "5554"},
      {"promoted bishop stepping onto a diagonal of the target, blocked", "K99 k11 +B55 p74", 55, 83,
       LINE_UL_DR | LINE_UR_DL | LINE_RANK, "5554 5556"},
      {"promoted rook stepping onto the target's file, open", "K99 k11 +R55", 55, 41,
       LINE_FILE | LINE_RANK | LINE_UL_DR, "5566"},
      {"promoted rook stepping onto the target's file, blocked", "K99 k11 +R55 P42", 55, 41,
       LINE_FILE | LINE_RANK | LINE_UL_DR, "5544 5566"},
  });
}

// Pinned blockers keep their pin line only; the opened line is the file (rook or lance on 79,
// target 74).
TEST(DiscoveredAttacks, PinnedBlockers) {
  // A pinned blocker moves only along its pin line, so a bishop pinned on a rank or a rook pinned
  // on a diagonal has nothing. A promoted piece keeps its one-step moves when they fall on the pin
  // line.
  expectRowsDiscoveredAttack({
      {"bishop pinned on a diagonal: the two walks of that diagonal", "K99 k11 R79 B77 b55", 77, 74, LINE_FILE,
       "7766 7755 7788"},
      {"bishop pinned on a rank: nothing", "K97 k11 R79 B77 r57", 77, 74, LINE_FILE, ""},
      {"rook pinned on a diagonal: nothing", "K99 k11 L79 R77 b55", 77, 74, LINE_FILE, ""},
      {"rook pinned on a rank: the two walks of that rank", "K97 k11 L79 R77 r57", 77, 74, LINE_FILE, "7787 7767 7757"},
      {"promoted bishop pinned on a diagonal: the two walks", "K99 k11 L79 +B77 b55", 77, 74, LINE_FILE,
       "7766 7755 7788"},
      {"promoted bishop pinned on a rank: the two steps", "K97 k11 L79 +B77 r57", 77, 74, LINE_FILE, "7787 7767"},
      {"promoted rook pinned on a diagonal: the two steps", "K99 k11 L79 +R77 b55", 77, 74, LINE_FILE, "7766 7788"},
      {"promoted rook pinned on a rank: the two walks", "K97 k11 L79 +R77 r57", 77, 74, LINE_FILE, "7787 7767 7757"},
      {"gold pinned on its file, opening a rank: U and D only", "K59 k11 r51 G55 R75", 55, 35, LINE_RANK, "5554 5556"},
      {"pawn pinned on a diagonal: nothing", "K77 k11 b33 P55 R75", 55, 35, LINE_RANK, ""},
      {"knight pinned: nothing", "K59 k11 r51 N55 R75", 55, 35, LINE_RANK, ""},
      {"silver pinned on a diagonal moves along it, here once (the other step attacks the target)",
       "K77 k11 b33 S55 R75", 55, 35, LINE_RANK, "5566"},
  });
}

}  // namespace
}  // namespace zuk::move_generation
