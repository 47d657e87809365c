/*
 * Checks the AddEffectTable lists, which give, for a piece kind, the squares and moves from which
 * it comes to attack a neighbour of the king. Each list is tested first against worked examples
 * and then against a brute-force walk of PtypeTable::effect over every king square or relative
 * place. The helpers turn each fixed-size list into a vector by reading up to the first zero
 * entry, so a zero first entry means an empty list. Squares in the move lists are offsets 16 dx +
 * dy from the king, which decode turns back into (dx, dy). Offset32(kx, ky) is the piece's place
 * relative to the king, so reaching a relative square (a, b) is asked of PtypeTable::effect as (a
 * - kx, b - ky).
 */
#include "core/add_effect_table.h"

#include "core/ptype_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

namespace zuk {
namespace {

// Stops at the first zero, so entries after it are ignored; a list holding no zero is read to its
// end.
template <class List>
std::vector<int> squaresOf(const List& list) {
  std::vector<int> out;
  for (int value : list) {
    if (value == 0) break;
    out.push_back(value);
  }
  return out;
}

std::vector<std::pair<int, int>> oneHitsOf(const AddEffectTable::OneHitList& list) {
  std::vector<std::pair<int, int>> out;
  for (const auto& e : list) {
    if (e.square == 0) break;
    out.emplace_back(e.square, e.offset);
  }
  return out;
}

std::vector<std::tuple<int, int, int>> twoHitsOf(const AddEffectTable::TwoHitList& list) {
  std::vector<std::tuple<int, int, int>> out;
  for (const auto& e : list) {
    if (e.square == 0) break;
    out.emplace_back(e.square, e.offset1, e.offset2);
  }
  return out;
}

// Ends the list at the first zero destination, in the same way as the other readers end theirs at
// a zero square.
std::vector<std::pair<int, int>> lineMovesOf(const AddEffectTable::LineMoveList& list) {
  std::vector<std::pair<int, int>> out;
  for (const auto& e : list) {
    if (e.destination == 0) break;
    out.emplace_back(e.destination, e.neighbour);
  }
  return out;
}

using Ints = std::vector<int>;

struct Delta {
  int dx;
  int dy;
};

// The (dx, dy) pairs within -8..8 whose offset 16 dx + dy is the given value: one, or two when
// dy is 8 or -8.
std::vector<Delta> decode(int offset) {
  // Each dx allows at most one dy, so pairs come out in rising dx order: for 8, dx 0 gives dy 8
  // and dx 1 gives dy -8. For an offset with |dy| at most 1 only one pair fits, since any other dx
  // shifts dy by 16.
  std::vector<Delta> out;
  for (int dx = -8; dx <= 8; ++dx) {
    const int dy = offset - 16 * dx;
    if (dy >= -8 && dy <= 8) out.push_back(Delta{dx, dy});
  }
  return out;
}

TEST(AddEffectTableTest, SquaresAroundAKingOfWorkedExamples) {
  const Position centre(5, 5);
  EXPECT_EQ(squaresOf(AddEffectTable::nearSquares(KNIGHT, Position(9, 9))), Ints{});
  // 1-2 attacks the corner itself and is left out.
  EXPECT_EQ(squaresOf(AddEffectTable::nearSquares(PAWN, Position(1, 1))), (Ints{20, 35, 36}));
  // Four entries: a near square must be next to the king without attacking it, which for a rook
  // leaves only the four diagonal neighbours.
  EXPECT_EQ(squaresOf(AddEffectTable::nearSquares(ROOK, centre)), (Ints{69, 71, 101, 103}));
  // A rook lines up with the king along all four orthogonal steps, ±16 and ±1, while a lance does
  // so along the single step 1.
  EXPECT_EQ(squaresOf(AddEffectTable::lineNeighbourOffsets(ROOK, centre)), (Ints{-16, -1, 1, 16}));
  EXPECT_EQ(squaresOf(AddEffectTable::lineNeighbourOffsets(LANCE, centre)), (Ints{1}));
  // The two offsets of each bishop entry are stored in descending order, the same order the
  // complete check below sorts them into.
  EXPECT_EQ(twoHitsOf(AddEffectTable::twoHitSquares(BISHOP, centre)),
            (std::vector<std::tuple<int, int, int>>{{54, -15, -17}, {84, 15, -17}, {88, 17, -15}, {118, 17, 15}}));
  EXPECT_EQ(oneHitsOf(AddEffectTable::oneHitSquares(LANCE, centre)),
            (std::vector<std::pair<int, int>>{{72, 1}, {104, 1}}));
  // Behind 1-2 and 2-1 the line leaves the board.
  EXPECT_EQ(squaresOf(AddEffectTable::lineNeighbourOffsets(ROOK, Position(2, 2))), (Ints{1, 16}));
}

TEST(AddEffectTableTest, MovesRelativeToTheKingOfWorkedExamples) {
  // The gold at (0, 3) from the king lists -14, 2, 18, which decode to (-1, 2), (0, 2), (1, 2):
  // its three forward steps.
  EXPECT_EQ(squaresOf(AddEffectTable::moveAddSquares(GOLD, Offset32(0, 3))), (Ints{-14, 2, 18}));
  EXPECT_EQ(squaresOf(AddEffectTable::moveAddSquares(GOLD, Offset32(3, 0))), (Ints{31, 32}));
  // The rook at (2, 2) lists three stops along its rank, (-1, 2), (0, 2) and (1, 2), and three
  // along its file, 31, 32, 33, which are (2, -1), (2, 0), (2, 1).
  EXPECT_EQ(squaresOf(AddEffectTable::moveAddSquares(ROOK, Offset32(2, 2))), (Ints{-14, 2, 18, 31, 32, 33}));
  // Moving sideways to (-1, 3) (offset -13) opens the file onto the neighbour (-1, 1) (offset
  // -15); the move to (1, 3) mirrors it.
  EXPECT_EQ(lineMovesOf(AddEffectTable::moveAddLineSquares(ROOK, Offset32(0, 3))),
            (std::vector<std::pair<int, int>>{{-13, -15}, {19, 17}}));
  struct LineCase {
    int kx, ky, neighbour, step;
  };
  // A rook at (3, 0) lines up with the neighbour (1, 0), offset 16, stepping -16 toward the king.
  // At (0, 3) the neighbour is 1 with step -1. At (2, 2) no line reaches a neighbour, so both
  // fields are zero.
  const LineCase lines[] = {{3, 0, 16, -16}, {0, 3, 1, -1}, {2, 2, 0, 0}};
  for (const LineCase& c : lines) {
    const AddEffectTable::LineEntry& e = AddEffectTable::lineToNeighbour(ROOK, Offset32(c.kx, c.ky));
    EXPECT_EQ(e.neighbour, c.neighbour) << c.kx << "," << c.ky;
    EXPECT_EQ(e.step, c.step) << c.kx << "," << c.ky;
  }
}

// A promoted rook two ranks below the king that steps diagonally to (1, 3) gains a line up
// file 1 onto (1, 0) and (1, -1); it already attacked (1, 1), the nearest neighbour on that
// line. The generator verifies the line from the destination to the kept neighbour and then
// lists the move as adding an attack, so the kept neighbour must be one the piece did NOT
// reach before: (1, 0), offset 16, not (1, 1).
TEST(AddEffectTableTest, KeptNeighbourOfALineMoveIsTheNearestNewlyReachedOne) {
  const auto moves = lineMovesOf(AddEffectTable::moveAddLineSquares(PROOK, Offset32(0, 2)));
  EXPECT_NE(std::find(moves.begin(), moves.end(), std::pair<int, int>{19, 16}), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), std::pair<int, int>{19, 17}), moves.end());

  // And for every row: the kept neighbour is reached from the destination along a line over
  // two or more squares, and was not reached at all from the piece's square.
  for (int t = PPAWN; t <= ROOK; ++t) {
    const PtypeO piece = newPtypeO(BLACK, static_cast<Ptype>(t));
    for (int kx = -8; kx <= 8; ++kx)
      for (int ky = -8; ky <= 8; ++ky) {
        if (kx == 0 && ky == 0) continue;
        for (const auto& [destination, neighbour] :
             lineMovesOf(AddEffectTable::moveAddLineSquares(static_cast<Ptype>(t), Offset32(kx, ky)))) {
          SCOPED_TRACE(::testing::Message()
                       << t << " K(" << kx << "," << ky << ") " << destination << " " << neighbour);
          // A true neighbour decodes to one pair only, so front takes it; the assert then requires
          // that pair to lie next to the king.
          const Delta w = decode(neighbour).front();
          ASSERT_TRUE(std::abs(w.dx) <= 1 && std::abs(w.dy) <= 1);
          // The neighbour must not have been reached from the piece's own square, or the move
          // would add no attack on it.
          ASSERT_FALSE(PtypeTable::effect(piece, w.dx - kx, w.dy - ky).hasEffect());
          bool reached = false;
          // A destination with |dy| 8 decodes two ways, so either reading may pass: the piece must
          // reach the destination and, from there, hit the neighbour with a blockable effect, that
          // is, along a line.
          for (const Delta& to : decode(destination))
            reached |= PtypeTable::effect(piece, to.dx - kx, to.dy - ky).hasEffect() &&
                       PtypeTable::effect(piece, w.dx - to.dx, w.dy - to.dy).hasBlockableEffect();
          ASSERT_TRUE(reached);
        }
      }
  }
}

TEST(AddEffectTableTest, APieceAlreadyCheckingHasNoMoveEntries) {
  for (int t = PPAWN; t <= ROOK; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    for (int kx = -8; kx <= 8; ++kx)
      for (int ky = -8; ky <= 8; ++ky) {
        // Only pieces already hitting the king with an unblockable effect are checked; for each of
        // them every list must start with its zero terminator.
        if (!PtypeTable::effect(newPtypeO(BLACK, ptype), -kx, -ky).hasUnblockableEffect()) continue;
        EXPECT_EQ(AddEffectTable::moveAddSquares(ptype, Offset32(kx, ky))[0], 0);
        EXPECT_EQ(AddEffectTable::moveAddLineSquares(ptype, Offset32(kx, ky))[0].destination, 0);
        EXPECT_EQ(AddEffectTable::lineToNeighbour(ptype, Offset32(kx, ky)).neighbour, 0);
      }
  }
}

TEST(AddEffectTableTest, LongestListsPerPart) {
  auto longestNear = [](Ptype t) {
    std::size_t longest = 0;
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y)
        longest = std::max(longest, squaresOf(AddEffectTable::nearSquares(t, Position(x, y))).size());
    return longest;
  };
  EXPECT_EQ(longestNear(SILVER), 19u);
  EXPECT_EQ(longestNear(GOLD), 16u);
  EXPECT_EQ(longestNear(KNIGHT), 13u);
  EXPECT_EQ(longestNear(PAWN), 7u);
  for (Ptype t : {LANCE, BISHOP, ROOK}) EXPECT_EQ(longestNear(t), 4u) << t;
  for (Ptype t : {KING, PPAWN, PROOK}) EXPECT_EQ(longestNear(t), 0u) << t;

  std::size_t longestDirect[PTYPE_SIZE] = {}, longestLine[PTYPE_SIZE] = {};
  for (int t = PPAWN; t <= ROOK; ++t)
    for (int i = 0; i < Offset32::SIZE; ++i) {
      // Walks the SIZE relative places from Offset32::MIN upward, one per index.
      const Offset32 relative = Offset32::makeDirect(i + Offset32::MIN);
      longestDirect[t] =
          std::max(longestDirect[t], squaresOf(AddEffectTable::moveAddSquares(static_cast<Ptype>(t), relative)).size());
      longestLine[t] = std::max(
          longestLine[t], lineMovesOf(AddEffectTable::moveAddLineSquares(static_cast<Ptype>(t), relative)).size());
    }
  // Only the PPAWN..ROOK slots are filled; the others stay zero and cannot raise the maximum.
  EXPECT_EQ(*std::max_element(std::begin(longestDirect), std::end(longestDirect)), 9u);
  EXPECT_EQ(longestDirect[PROOK], 9u);
  EXPECT_EQ(*std::max_element(std::begin(longestLine), std::end(longestLine)), 26u);
  EXPECT_EQ(longestLine[BISHOP], 26u);
  for (Ptype t : {GOLD, PAWN, KNIGHT, SILVER, KING, PPAWN}) EXPECT_EQ(longestLine[t], 0u) << t;
}

// Every board square that attacks a neighbour of the king directly without any relation to the
// king itself appears in exactly the list its number of hits calls for.
TEST(AddEffectTableTest, DropSquaresOfLongPiecesAreCompleteAndSound) {
  for (Ptype t : {LANCE, BISHOP, ROOK}) {
    const PtypeO piece = newPtypeO(BLACK, t);
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) {
        const Position king(x, y);
        const auto near = squaresOf(AddEffectTable::nearSquares(t, king));
        const auto one = oneHitsOf(AddEffectTable::oneHitSquares(t, king));
        const auto two = twoHitsOf(AddEffectTable::twoHitSquares(t, king));
        std::size_t expectedNear = 0, expectedOne = 0, expectedTwo = 0;
        for (int fx = 1; fx <= 9; ++fx)
          for (int fy = 1; fy <= 9; ++fy) {
            const Position from(fx, fy);
            // PtypeTable::effect takes no board, so this is empty-board reach; squares that would
            // already attack the king, and the king's own square, are never listed.
            if (from == king || PtypeTable::effect(piece, from, king).hasEffect()) continue;
            std::vector<int> hitOffsets;
            for (int dx = -1; dx <= 1; ++dx)
              for (int dy = -1; dy <= 1; ++dy) {
                const Position n(x + dx, y + dy);
                if ((dx == 0 && dy == 0) || n == from || !n.isOnBoard()) continue;
                // The recorded offset is the piece's square relative to the hit neighbour, from -
                // n.
                if (PtypeTable::effect(piece, from, n).hasUnblockableEffect())
                  hitOffsets.push_back((from - n).intValue());
              }
            if (hitOffsets.empty()) continue;
            SCOPED_TRACE(::testing::Message() << t << " king " << king << " from " << from);
            // A square next to the king belongs in the near list whatever its number of hits.
            // Others go by count: one hit to the one-hit list, two to the two-hit list, and three
            // or more to neither.
            if (std::abs(fx - x) <= 1 && std::abs(fy - y) <= 1) {
              ++expectedNear;
              EXPECT_NE(std::find(near.begin(), near.end(), from.index()), near.end());
            } else if (hitOffsets.size() == 1) {
              ++expectedOne;
              EXPECT_NE(std::find(one.begin(), one.end(), std::pair<int, int>{from.index(), hitOffsets[0]}), one.end());
            } else if (hitOffsets.size() == 2) {
              ++expectedTwo;
              std::sort(hitOffsets.begin(), hitOffsets.end(), std::greater<int>());  // k - a with a first by offset
              EXPECT_NE(std::find(two.begin(), two.end(),
                                  std::tuple<int, int, int>{from.index(), hitOffsets[0], hitOffsets[1]}),
                        two.end());
            }
          }
        // Sizes must match exactly, so extra or repeated entries fail even when every expected
        // entry was found.
        EXPECT_EQ(near.size(), expectedNear) << t << " " << king;
        EXPECT_EQ(one.size(), expectedOne) << t << " " << king;
        EXPECT_EQ(two.size(), expectedTwo) << t << " " << king;
        // A lance or rook, wherever it stands, gets no two-hit entry.
        if (t != BISHOP) {
          EXPECT_TRUE(two.empty());
        }
      }
  }
}

}  // namespace
}  // namespace zuk
