/*
 * Checks the drop generators against plainDrops, a direct loop over every file, rank and held
 * kind, and against fixed lists for chosen boards. Each generator writes through a Move pointer
 * into a fixed MoveList and leaves the pointer just past its last move, so every helper turns the
 * written span into a vector. The expected order throughout is file 9 down to file 1, each file
 * from the player's far rank inward, and on each square the kinds in SQUARE_ORDER. Held sets are
 * unions of HELD_* bits; heldKinds reads one from a hand, while the whole-board writers are run on
 * empty hands and still write the kinds they are given.
 */
#include "move_generation/drop.h"

#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using state::SimpleState;

// Room for the longest drop list.
using MoveList = std::array<Move, 600>;

// The hand kinds in the order one square receives its drops.
constexpr Ptype SQUARE_ORDER[] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

// Maps a hand kind to its HELD_* bit; any other kind maps to 0, so heldSet & heldBitOf(t) is false
// for it whatever the set holds.
unsigned heldBitOf(Ptype t) {
  switch (t) {
    case PAWN: return HELD_PAWN;
    case LANCE: return HELD_LANCE;
    case KNIGHT: return HELD_KNIGHT;
    case SILVER: return HELD_SILVER;
    case GOLD: return HELD_GOLD;
    case BISHOP: return HELD_BISHOP;
    case ROOK: return HELD_ROOK;
    default: return 0;
  }
}

// Whether p has an unpromoted pawn on the file, read from the board itself.
bool hasOwnPawnOnFile(const SimpleState& s, Player p, int file) {
  // Scans the board itself rather than any cached pawn-file data, so plainDrops does not share
  // what the generator reads; only pieces whose ptype is PAWN count.
  for (int rank = 1; rank <= 9; ++rank) {
    const Piece piece = s.boardWord(Position(file, rank));
    if (piece.isPiece() && piece.owner() == p && piece.ptype() == PAWN) return true;
  }
  return false;
}

// The drops of one held set written the plain way: every file, rank and kind, one test each.
std::vector<Move> plainDrops(const SimpleState& s, Player p, unsigned heldSet) {
  std::vector<Move> moves;
  // The pawn-file flag is read once per file, before any drop on that file is written, so drops
  // already pushed cannot affect it.
  for (int file = 9; file >= 1; --file) {
    const bool pawnFile = hasOwnPawnOnFile(s, p, file);
    for (int relativeRank = 1; relativeRank <= 9; ++relativeRank) {
      // relativeRank counts from the player's far side: BLACK visits board rank 1 first, WHITE
      // visits 10 - 1 = 9 first, so both players list their last rank before the others.
      const Position square(file, p == BLACK ? relativeRank : 10 - relativeRank);
      // An occupied square receives no drop of any kind, whoever owns the piece on it.
      if (!s.boardWord(square).isEmptyCell()) continue;
      for (Ptype t : SQUARE_ORDER) {
        if (!(heldSet & heldBitOf(t))) continue;
        // A knight needs two ranks ahead, so relative ranks 1 and 2 are skipped: BLACK knights
        // start on rank 3, WHITE knights on rank 7.
        if (t == KNIGHT && relativeRank <= 2) continue;
        // Lances and pawns lose only the far rank, so on relative rank 2 they follow the four
        // unrestricted kinds.
        if ((t == LANCE || t == PAWN) && relativeRank == 1) continue;
        // A pawn on the file blocks pawn drops there but not lance or knight drops on the same
        // squares.
        if (t == PAWN && pawnFile) continue;
        moves.push_back(Move(square, t, p));
      }
    }
  }
  return moves;
}

// Runs generateDropsOfHeldSet for one player and set into a 600-move buffer; since the generator
// moves out forward as it writes, [list.data(), out) is exactly its output.
std::vector<Move> dropsOfHeldSet(const NumEffectState& s, Player p, unsigned heldSet) {
  MoveList list;
  Move* out = list.data();
  if (p == BLACK)
    generateDropsOfHeldSet<BLACK>(s, out, heldSet);
  else
    generateDropsOfHeldSet<WHITE>(s, out, heldSet);
  return std::vector<Move>(list.data(), out);
}

// Same for generateDrops, which gets no set; the Situations test matches its output against
// plainDrops with the set heldKinds reads from the hand.
std::vector<Move> drops(const NumEffectState& s, Player p) {
  MoveList list;
  Move* out = list.data();
  if (p == BLACK)
    generateDrops<BLACK>(s, out);
  else
    generateDrops<WHITE>(s, out);
  return std::vector<Move>(list.data(), out);
}

// Every hand kind, several pieces of some, for the player; the other hand empty.
NumEffectState allKindsInHand(Player p, const std::string& board = "9/9/9/9/9/9/9/9/9") {
  // The SFEN always has black to move; only the case of the hand letters changes, so the player p
  // named gets the same counts, and callers ask for p's drops explicitly.
  const std::string hand = p == BLACK ? "R2BGS3NLP" : "r2bgs3nlp";
  return NumEffectState(test::stateFromSfen(board + " b " + hand + " 1"));
}

// Builds expected moves for one player from (kind, square) pairs in the order given.
std::vector<Move> movesOf(Player p, std::initializer_list<std::pair<Ptype, Position>> drops) {
  std::vector<Move> moves;
  for (auto [t, square] : drops) moves.push_back(Move(square, t, p));
  return moves;
}

// With every kind held on an empty board each file gives 59 drops: 4 on the far rank (rook,
// bishop, gold, silver), 6 on the next (adding lance and pawn) and 7 on each of the other seven
// ranks; 9 × 59 = 531.
TEST(DropGeneration, EveryKindOnAnEmptyBoardGivesAllDropsInOrder) {
  for (Player p : {BLACK, WHITE}) {
    const NumEffectState s = allKindsInHand(p);
    const std::vector<Move> got = drops(s, p);
    ASSERT_EQ(got.size(), 531u) << p;
    EXPECT_EQ(got, plainDrops(s, p, HELD_SET_COUNT - 1)) << p;
  }
  // The opening of each list, and where the second file starts.
  const std::vector<Move> black = drops(allKindsInHand(BLACK), BLACK);
  // Compared as a raw integer so the encoding itself is pinned, not just equality of Move values.
  EXPECT_EQ(black[0].intValue(), 0x0F000092);
  // The first ten drops cover file 9's first two squares: 4 on rank 1, then 6 on rank 2, where
  // lance and pawn join but the knight is still excluded.
  EXPECT_EQ(std::vector<Move>(black.begin(), black.begin() + 10), movesOf(BLACK, {{ROOK, Position(9, 1)},
                                                                                  {BISHOP, Position(9, 1)},
                                                                                  {GOLD, Position(9, 1)},
                                                                                  {SILVER, Position(9, 1)},
                                                                                  {ROOK, Position(9, 2)},
                                                                                  {BISHOP, Position(9, 2)},
                                                                                  {GOLD, Position(9, 2)},
                                                                                  {SILVER, Position(9, 2)},
                                                                                  {LANCE, Position(9, 2)},
                                                                                  {PAWN, Position(9, 2)}}));
  // Rank 3 is the first square that takes all seven kinds, knight included.
  EXPECT_EQ(std::vector<Move>(black.begin() + 10, black.begin() + 17), movesOf(BLACK, {{ROOK, Position(9, 3)},
                                                                                       {BISHOP, Position(9, 3)},
                                                                                       {GOLD, Position(9, 3)},
                                                                                       {SILVER, Position(9, 3)},
                                                                                       {KNIGHT, Position(9, 3)},
                                                                                       {LANCE, Position(9, 3)},
                                                                                       {PAWN, Position(9, 3)}}));
  // Index 58 is the 59th drop, the last one on file 9; index 59 opens file 8 with a rook on the
  // far rank.
  EXPECT_EQ(black[58], Move(Position(9, 9), PAWN, BLACK));
  EXPECT_EQ(black[59], Move(Position(8, 1), ROOK, BLACK));

  // WHITE mirrors BLACK: its far rank is board rank 9, so file 9 starts at square (9, 9) and moves
  // toward rank 1.
  const std::vector<Move> white = drops(allKindsInHand(WHITE), WHITE);
  EXPECT_EQ(white[0].uintValue(), 0xFF00009Au);
  EXPECT_EQ(std::vector<Move>(white.begin(), white.begin() + 10), movesOf(WHITE, {{ROOK, Position(9, 9)},
                                                                                  {BISHOP, Position(9, 9)},
                                                                                  {GOLD, Position(9, 9)},
                                                                                  {SILVER, Position(9, 9)},
                                                                                  {ROOK, Position(9, 8)},
                                                                                  {BISHOP, Position(9, 8)},
                                                                                  {GOLD, Position(9, 8)},
                                                                                  {SILVER, Position(9, 8)},
                                                                                  {LANCE, Position(9, 8)},
                                                                                  {PAWN, Position(9, 8)}}));
  EXPECT_EQ(white[58], Move(Position(9, 1), PAWN, WHITE));
  EXPECT_EQ(white[59], Move(Position(8, 9), ROOK, WHITE));
}

// Pins dropBase's raw words for both players and two kinds, then one complete silver drop word, so
// a change in the drop encoding fails here even if move equality still holds.
TEST(DropGeneration, DropWordLayout) {
  EXPECT_EQ(dropBase<BLACK>(GOLD).uintValue(), 0x09000000u);
  EXPECT_EQ(dropBase<BLACK>(ROOK).uintValue(), 0x0F000000u);
  EXPECT_EQ(dropBase<WHITE>(GOLD).uintValue(), 0xF9000000u);
  EXPECT_EQ(dropBase<WHITE>(ROOK).uintValue(), 0xFF000000u);
  const std::vector<Move> silver = drops(NumEffectState(test::stateFromSfen("9/9/9/9/9/9/9/9/9 b S 1")), BLACK);
  EXPECT_EQ(silver[40].uintValue(), 0x0D000056u);  // file 5, rank 5: 4 files of 9 then rank 5
}

// Situations on a board whose outcome the table gives whole.
struct DropCase {
  // Printed with each failed expectation so the failing row can be found.
  const char* name;
  const char* sfen;
  Player player;
  // Only the first drops are listed; expectedCount and the plainDrops comparison cover the rest.
  std::vector<std::pair<Ptype, Position>> expectedPrefix;  // the first drops, in order
  size_t expectedCount;
};

// Counts by row: a lone knight gets 9 files × 7 ranks = 63; own pawns on every file leave gold on
// 81 - 9 = 72 squares; opponent pawns on rank 3 leave pawns 81 - 9 occupied - 9 on rank 1 = 63, so
// 9,3 is skipped between 9,2 and 9,4; pawn, knight and gold give 1 + 2 + 7 × 3 = 24 per file; the
// full file leaves the rook 81 - 9 = 72, starting on file 8.
TEST(DropGeneration, Situations) {
  const std::vector<DropCase> cases = {
      {"nothing in hand", "4k4/9/9/9/9/9/9/9/4K4 b - 1", BLACK, {}, 0},
      {"lone knight stays off the last two ranks",
       "9/9/9/9/9/9/9/9/9 b N 1",
       BLACK,
       {{KNIGHT, Position(9, 3)}, {KNIGHT, Position(9, 4)}},
       63},
      {"lone white knight stays off ranks 8 and 9",
       "9/9/9/9/9/9/9/9/9 w n 1",
       WHITE,
       {{KNIGHT, Position(9, 7)}, {KNIGHT, Position(9, 6)}},
       63},
      {"own pawn on every file: no pawn drop",
       "9/9/9/9/9/9/PPPPPPPPP/9/9 b PG 1",
       BLACK,
       {{GOLD, Position(9, 1)}, {GOLD, Position(9, 2)}},
       72},
      {"opponent pawns do not block pawn drops",
       "9/9/ppppppppp/9/9/9/9/9/9 b P 1",
       BLACK,
       {{PAWN, Position(9, 2)}, {PAWN, Position(9, 4)}},
       63},
      {"pawn, knight and gold on a free file",
       "9/9/9/9/9/9/9/9/9 b PNG 1",
       BLACK,
       {{GOLD, Position(9, 1)},
        {GOLD, Position(9, 2)},
        {PAWN, Position(9, 2)},
        {GOLD, Position(9, 3)},
        {KNIGHT, Position(9, 3)},
        {PAWN, Position(9, 3)}},
       9 * (1 + 2 + 7 * 3)},
      {"occupied squares receive nothing", "R8/9/9/9/9/9/9/9/9 b G 1", BLACK, {{GOLD, Position(9, 2)}}, 80},
      {"a full file receives nothing", "s8/s8/s8/s8/g8/g8/g8/g8/b8 w r 1", WHITE, {{ROOK, Position(8, 9)}}, 72},
  };
  for (const DropCase& c : cases) {
    const NumEffectState s{test::stateFromSfen(c.sfen)};
    const std::vector<Move> got = drops(s, c.player);
    EXPECT_EQ(got.size(), c.expectedCount) << c.name;
    std::vector<Move> expectedPrefix;
    for (auto [t, square] : c.expectedPrefix) expectedPrefix.push_back(Move(square, t, c.player));
    // Guards the prefix slice below, which would read past the end of a shorter result.
    ASSERT_GE(got.size(), expectedPrefix.size()) << c.name;
    EXPECT_EQ(std::vector<Move>(got.begin(), got.begin() + expectedPrefix.size()), expectedPrefix) << c.name;
    // The set comes from the row's hand, so each row also checks heldKinds against the plain loop.
    const unsigned held = c.player == BLACK ? heldKinds<BLACK>(s) : heldKinds<WHITE>(s);
    EXPECT_EQ(got, plainDrops(s, c.player, held)) << c.name;
  }
}

// Generators append rather than overwrite: starting out one past a pass, the 81 gold drops land
// behind it, out ends 82 entries in and the pass is untouched.
TEST(DropGeneration, AppendsBehindWhatTheListHolds) {
  const NumEffectState s{test::stateFromSfen("9/9/9/9/9/9/9/9/9 b G 1")};
  MoveList list;
  list[0] = Move::makePass(BLACK);
  Move* out = list.data() + 1;
  generateDrops<BLACK>(s, out);
  EXPECT_EQ(out - list.data(), 82);
  EXPECT_EQ(list[0], Move::makePass(BLACK));
  EXPECT_EQ(list[1], Move(Position(9, 1), GOLD, BLACK));
}

// A random position without kings: each of the other 38 pieces on a random empty square with a
// random owner and promotion, or in a random hand. At most one unpromoted pawn per player and file, so the pawn
// files are those of a real position.
SimpleState randomBoard(std::mt19937& random, int piecesOnBoard) {
  // 18 pawns, 4 each of knights, silvers, golds and lances, 2 bishops and 2 rooks: 38 pieces, with
  // no kings.
  static constexpr Ptype kinds[] = {PAWN,   PAWN,   PAWN,   PAWN,   PAWN,   PAWN,   PAWN, PAWN, PAWN,   PAWN,
                                    PAWN,   PAWN,   PAWN,   PAWN,   PAWN,   PAWN,   PAWN, PAWN, KNIGHT, KNIGHT,
                                    KNIGHT, KNIGHT, SILVER, SILVER, SILVER, SILVER, GOLD, GOLD, GOLD,   GOLD,
                                    LANCE,  LANCE,  LANCE,  LANCE,  BISHOP, BISHOP, ROOK, ROOK};
  SimpleState s;
  s.clear();
  std::vector<int> order(std::size(kinds));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Shuffling the order varies which kinds reach the board before piecesOnBoard is reached.
  std::shuffle(order.begin(), order.end(), random);
  int placed = 0;
  for (int index : order) {
    const Ptype t = kinds[index];
    const Player owner = random() % 2 ? BLACK : WHITE;
    bool inHand = true;
    // Up to 100 tries to find a usable empty square; after piecesOnBoard placements, or when every
    // try fails, the piece goes to the owner's hand instead.
    for (int attempt = 0; placed < piecesOnBoard && inHand && attempt < 100; ++attempt) {
      const Position square(1 + random() % 9, 1 + random() % 9);
      if (!s.boardWord(square).isEmptyCell()) continue;
      // Golds are never promoted; any other kind is promoted on about one try in four.
      const bool promoted = t != GOLD && random() % 4 == 0;
      // Only an unpromoted pawn is kept off a file that already holds an unpromoted pawn of the
      // same owner, so the board never has two on one file.
      if (!promoted && t == PAWN && hasOwnPawnOnFile(s, owner, square.x())) continue;
      s.setPiece(owner, square, promoted ? promote(t) : t);
      ++placed;
      inHand = false;
    }
    if (inHand) s.setPiece(owner, Position::STAND(), t);
  }
  // Called once, after every piece has been set and before the state is returned.
  s.recomputeHandsAndPawnFiles();
  return s;
}

TEST(DropGeneration, EveryHeldSetMatchesThePlainLoop) {
  // A fixed seed makes the random boards, and so any failure, reproducible.
  std::mt19937 random(20240611);
  std::vector<SimpleState> boards = {test::stateFromSfen("9/9/9/9/9/9/9/9/9 b - 1"), test::stateFromSfen("startpos"),
                                     // Pawns of one player on the odd files, of the other on the even ones.
                                     test::stateFromSfen("9/9/1p1p1p1p1/9/9/9/P1P1P1P1P/9/9 b - 1")};
  // Boards from 4 to all 38 pieces placed, the last one usually leaving the hands nearly empty.
  for (int density : {4, 12, 20, 30, 38}) boards.push_back(randomBoard(random, density));
  for (const SimpleState& board : boards) {
    const NumEffectState s(board);
    for (Player p : {BLACK, WHITE}) {
      // Every held set is tried for both players whatever the position's hands hold, and the loop
      // stops at the first mismatch.
      for (unsigned set = 0; set < HELD_SET_COUNT; ++set)
        ASSERT_EQ(dropsOfHeldSet(s, p, set), plainDrops(board, p, set)) << "player " << p << " set " << set;
    }
  }
}

TEST(DropGeneration, HeldSetFollowsTheHandCounts) {
  const NumEffectState s{test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b 3PN2Gr2b 1")};
  // Counts above one still give one bit per kind: three pawns and two golds add nothing beyond
  // HELD_PAWN and HELD_GOLD.
  EXPECT_EQ(heldKinds<BLACK>(s), HELD_PAWN | HELD_KNIGHT | HELD_GOLD);
  EXPECT_EQ(heldKinds<WHITE>(s), HELD_ROOK | HELD_BISHOP);
}

// The whole-board writers on the layouts where their pawn-file test matters.
TEST(DropWriters, WholeBoardWritersFollowThePawnFiles) {
  {
    // The hand is empty, so only the kinds the writer is given are written; the black pawn on file
    // 5 rank 5 removes pawn drops from that file.
    const NumEffectState s{test::stateFromSfen("9/9/9/9/4P4/9/9/9/9 b - 1")};
    MoveList list;
    Move* out = list.data();
    generatePawnAndPieceDrops<BLACK>(s, out, dropBase<BLACK>(GOLD));
    EXPECT_EQ(std::vector<Move>(list.data(), out), plainDrops(s, BLACK, HELD_PAWN | HELD_GOLD));
    // File 5: gold on each of its eight empty squares, no pawn.
    int goldsOnFile5 = 0, pawnsOnFile5 = 0;
    for (Move* m = list.data(); m != out; ++m) {
      if (m->to().x() != 5) continue;
      (m->ptype() == GOLD ? goldsOnFile5 : pawnsOnFile5)++;
    }
    EXPECT_EQ(goldsOnFile5, 8);
    EXPECT_EQ(pawnsOnFile5, 0);
  }
  {
    // Pawn on file 3 rank 6. Each free file gives nothing on rank 1, a pawn on rank 2 and pawn
    // plus knight on ranks 3 to 9: 1 + 14 = 15; file 3 keeps only knights on ranks 3 to 9 minus
    // its occupied rank 6: 6. So 8 × 15 + 6 = 126.
    const NumEffectState s{test::stateFromSfen("9/9/9/9/9/6P2/9/9/9 b - 1")};
    MoveList list;
    Move* out = list.data();
    generatePawnAndKnightDrops<BLACK>(s, out);
    const std::vector<Move> got(list.data(), out);
    EXPECT_EQ(got, plainDrops(s, BLACK, HELD_PAWN | HELD_KNIGHT));
    EXPECT_EQ(got.front(), Move(Position(9, 2), PAWN, BLACK));
    EXPECT_EQ(got.size(), 8u * (1 + 14) + 6u);
  }
  {
    // WHITE starts on file 9 rank 9 (pawn and piece) and rank 8 or 7 (pawn and knight).
    const NumEffectState free{test::stateFromSfen("9/9/9/9/9/9/9/9/9 w - 1")};
    const NumEffectState pawnOnFile9{test::stateFromSfen("9/9/9/p8/9/9/9/9/9 w - 1")};
    MoveList list;
    Move* out = list.data();
    generatePawnAndPieceDrops<WHITE>(free, out, dropBase<WHITE>(SILVER));
    EXPECT_EQ(list[0], Move(Position(9, 9), SILVER, WHITE));
    // out is reset before each call so every writer starts at list[0] and its first move can be
    // read there.
    out = list.data();
    generatePawnAndKnightDrops<WHITE>(free, out);
    EXPECT_EQ(list[0], Move(Position(9, 8), PAWN, WHITE));
    out = list.data();
    generatePawnAndKnightDrops<WHITE>(pawnOnFile9, out);
    // The white pawn on file 9 removes the pawn drop on 9,8, and rank 8 is too far forward for a
    // white knight, so the first move is a knight on rank 7.
    EXPECT_EQ(list[0], Move(Position(9, 7), KNIGHT, WHITE));
  }
}

// One member per combination of written kinds on one file, against the plain loop for that file.
template <Player P, bool Knight, bool Lance, bool Pawn, int K>
void expectFileWriterMatches(const NumEffectState& s, int file) {
  // K takes unrestricted kinds from the front of this list, so K = 2 means rook and bishop and K =
  // 4 adds gold and silver.
  static constexpr Ptype unrestricted[] = {ROOK, BISHOP, GOLD, SILVER};
  unsigned set = (Knight ? HELD_KNIGHT : 0u) | (Lance ? HELD_LANCE : 0u) | (Pawn ? HELD_PAWN : 0u);
  for (int i = 0; i < K; ++i) set |= heldBitOf(unrestricted[i]);
  MoveList list;
  Move* out = list.data();
  // The bases for rook, bishop and gold are passed on every call, whatever K is.
  generateDropsOnFile<P, Knight, Lance, Pawn, K>(s, out, file, dropBase<P>(ROOK), dropBase<P>(BISHOP),
                                                 dropBase<P>(GOLD));
  std::vector<Move> expected;
  // The plain loop covers the whole board, so only its drops on the tested file are kept, in their
  // original order.
  for (Move m : plainDrops(s, P, set))
    if (m.to().x() == file) expected.push_back(m);
  EXPECT_EQ(std::vector<Move>(list.data(), out), expected)
      << "player " << P << " knight " << Knight << " lance " << Lance << " pawn " << Pawn << " k " << K;
}

template <Player P>
void expectAllFileWriters(const NumEffectState& s, int file) {
  // With no knight, lance or pawn, K runs from 1 to 4, since K = 0 would write nothing; the other
  // seven combinations run K from 0 to 4, giving 4 + 7 × 5 = 39 members per player and file.
  [&]<int... K>(std::integer_sequence<int, K...>) {
    (expectFileWriterMatches<P, false, false, false, K + 1>(s, file), ...);
  }
  (std::integer_sequence<int, 0, 1, 2, 3>());
  [&]<int... K>(std::integer_sequence<int, K...>) {
    (expectFileWriterMatches<P, true, false, false, K>(s, file), ...);
    (expectFileWriterMatches<P, false, true, false, K>(s, file), ...);
    (expectFileWriterMatches<P, true, true, false, K>(s, file), ...);
    (expectFileWriterMatches<P, false, false, true, K>(s, file), ...);
    (expectFileWriterMatches<P, true, false, true, K>(s, file), ...);
    (expectFileWriterMatches<P, false, true, true, K>(s, file), ...);
    (expectFileWriterMatches<P, true, true, true, K>(s, file), ...);
  }
  (std::integer_sequence<int, 0, 1, 2, 3, 4>());
}

TEST(DropWriters, EveryFileMemberMatchesThePlainLoop) {
  // File 7 is empty (59 drops for the member with everything); file 3 has pieces on both last
  // ranks and in the middle, and no pawn of either player.
  const NumEffectState s{test::stateFromSfen("6s2/6N2/9/6g2/9/9/9/6r2/6L2 b - 1")};
  // File 3 is occupied on ranks 1, 2, 4, 8 and 9, so both players' restricted far ranks meet
  // occupied squares.
  for (int file : {7, 3}) {
    expectAllFileWriters<BLACK>(s, file);
    expectAllFileWriters<WHITE>(s, file);
  }
}

}  // namespace
}  // namespace zuk::move_generation
