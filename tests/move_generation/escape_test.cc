/*
 * Tests the escape and interposition generators in two ways. Table rows placed with
 * positionFromPieces are each handed to expectForBothPlayers together with an expected move text.
 * Sweeps over fixture positions from random games and checks compare generator output with
 * referenceEscapes, which builds its list from ReferenceMoves queries in a fixed order: captures
 * of a single attacker, the piece's own moves, then moves and drops onto each square between the
 * piece and its attacker. Check escapes are also held against bruteForceLegalMoves, and the simple
 * and cheapest king forms are compared with the vector form and the cheapest composition.
 */
#include "move_generation/escape.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"
#include "support/brute_force_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace zuk::move_generation {
namespace {

using test::expectForBothPlayers;
using test::positionFromPieces;
using test::square;

// Which operation a row runs; a and b are the row's squares.
enum class EscapeEntry {
  KingEscapes,           // generateEscapeMoves on the side to move
  PieceEscapes,          // generateEscapeMoves<P> for the piece on a
  PieceEscapesCheapest,  // generateEscapeMovesAgainstCheapest<P> for the piece on a and its attacker
  KingEscapesCheapest,   // generateEscapeMovesSimpleCheapest<P>
  Blocking,              // generateBlockingMoves<P> for the piece on a toward b
  SupportedBlocks,       // generateSupportedBlocks<P> from a to b
  CheapestMove,          // generateCheapestMoveToSquare<P> onto a
  Drops,                 // generateDropsToSquare<P> onto a
  CheapestDrop,          // generateCheapestDropToSquare<P> onto a
};

// a and b are square numbers for square(); 0 leaves the default Position, and expected is move
// text in generator order.
struct EscapeCase {
  const char* name;
  const char* pieces;
  EscapeEntry entry;
  int a;
  int b;
  const char* expected;
};

template <Player P>
void runEntry(EscapeEntry entry, const state::NumEffectState& s, Position a, Position b, MoveStore& store) {
  switch (entry) {
    case EscapeEntry::KingEscapes: {
      // The vector form writes back on its own; copy what it appended into the store.
      MoveVector out;
      generateEscapeMoves(s, out);
      for (const Move m : out) store.push(m);
      break;
    }
    case EscapeEntry::PieceEscapes: generateEscapeMoves<P>(s, s.boardWord(a), store); break;
    case EscapeEntry::PieceEscapesCheapest:
      // findSingleAttacker supplies the attacker that the cheapest form blocks and captures
      // against.
      generateEscapeMovesAgainstCheapest<P>(s, s.boardWord(a), findSingleAttacker<P>(s, a), store);
      break;
    case EscapeEntry::KingEscapesCheapest: generateEscapeMovesSimpleCheapest<P>(s, store); break;
    case EscapeEntry::Blocking: generateBlockingMoves<P>(s, s.boardWord(a), b, store); break;
    case EscapeEntry::SupportedBlocks: generateSupportedBlocks<P>(s, PIECE_EMPTY, a, b, store); break;
    case EscapeEntry::CheapestMove: generateCheapestMoveToSquare<P>(s, a, store); break;
    case EscapeEntry::Drops: generateDropsToSquare<P>(s, a, store); break;
    case EscapeEntry::CheapestDrop: generateCheapestDropToSquare<P>(s, a, store); break;
  }
}

void runCases(const std::vector<EscapeCase>& cases) {
  for (const EscapeCase& c : cases) {
    // A generic lambda, so expectForBothPlayers can instantiate it for each player; the row's
    // entry is captured by reference.
    const auto generate = [&]<Player P>(const state::NumEffectState& s, Position a, Position b, MoveStore& store) {
      runEntry<P>(c.entry, s, a, b, store);
    };
    expectForBothPlayers(positionFromPieces(c.pieces), c.a ? square(c.a) : Position(), c.b ? square(c.b) : Position(),
                         c.expected, generate, c.name);
  }
}

TEST(Escapes, CheckEscapesInOrder) {
  // In the first row the capture of the checking rook (4756) comes first, then king moves, then
  // each square from the king outward, 58 before 57, with moves onto it followed by drops, pawn
  // before gold. With two checkers only king moves remain.
  runCases({
      {"rook three squares up the file", "K59 r56 G68 S47 P* G*", EscapeEntry::KingEscapes, 0, 0,
       "4756 5948 5969 5949 4758 6858 P*58 G*58 6857 P*57 G*57"},
      {"double check", "K59 r51 b95 G48", EscapeEntry::KingEscapes, 0, 0, "5969 5949"},
      {"no check", "K59 G48 r11", EscapeEntry::KingEscapes, 0, 0, "5968 5958 5969 5949"},
      {"checking knight", "K59 n67 G58 S78", EscapeEntry::KingEscapes, 0, 0, "7867 5867 5968 5948 5969 5949"},
      {"adjacent checker taken by the king", "K59 g58 G49 P*", EscapeEntry::KingEscapes, 0, 0, "4958 5958"},
      {"pinned gold may neither capture nor interpose off its pin line", "K59 r57 G68 b77 P*", EscapeEntry::KingEscapes,
       0, 0, "5948 5969 5949 P*58"},
      {"no pawn drop on a file holding an own pawn", "K59 r55 P54 P* L* G*", EscapeEntry::KingEscapes, 0, 0,
       "5968 5948 5969 5949 L*58 G*58 L*57 G*57 L*56 G*56"},
      {"cheapest drops only", "K59 r55 P54 P* L* G*", EscapeEntry::KingEscapesCheapest, 0, 0,
       "5968 5948 5969 5949 L*58 L*57 L*56"},
      {"no pawn, lance or knight drop on rank 1", "K51 r91 P* L* N* S*", EscapeEntry::KingEscapes, 0, 0,
       "5142 5152 5162 S*61 S*71 S*81"},
      {"no knight drop on rank 2", "K52 r92 P* L* N*", EscapeEntry::KingEscapes, 0, 0,
       "5261 5243 5251 5253 5241 5263 P*62 L*62 P*72 L*72 P*82 L*82"},
      // The interposing pawn drop on 55 mates (the rook that could take it is pinned), yet it is
      // listed: the legal-move listing filters pawn-drop mates.
      {"an interposing pawn drop that mates is listed", "K95 k54 r45 l64 l44 p43 p53 p63 G56 B27 P*",
       EscapeEntry::KingEscapes, 0, 0, "5645 2745 9586 9594 9596 9584 P*85 P*75 5665 P*65 5655 P*55"},
      {"a king that is not on the board has no escapes", "k51 r59 G58", EscapeEntry::KingEscapes, 0, 0, ""},
  });
}

TEST(Escapes, EscapesOfAttackedPieces) {
  // The last row differs from the first only on the blocking squares: the cheapest form keeps 6554
  // and G*54 on 54 but lists nothing on 53, following the defender counts in referenceEscapes.
  runCases({
      {"gold attacked by a lance from afar", "G55 l52 B74 S65 G*", EscapeEntry::PieceEscapes, 55, 0,
       "7452+ 5564 5544 5545 6554 G*54 G*53"},
      {"pinned knight attacked by its pinner", "K59 N57 r51 B73 G45 P*", EscapeEntry::PieceEscapes, 57, 0,
       "7351+ P*56 4555 7355+ P*55 4554 P*54 P*53 P*52"},
      {"piece attacked twice: its own safe moves only", "G55 l52 n43 B74", EscapeEntry::PieceEscapes, 55, 0,
       "5564 5544 5565 5545"},
      {"piece not attacked: its own safe moves only", "S55 r11", EscapeEntry::PieceEscapes, 55, 0,
       "5564 5546 5544 5566 5554"},
      {"supported blocks instead of every interposition", "G55 l52 B74 S65 G*", EscapeEntry::PieceEscapesCheapest, 55,
       0, "7452+ 5564 5544 5545 6554 G*54"},
  });
}

TEST(Escapes, InterpositionHelpers) {
  // The cheapest-mover rows fix both the kind order and the promotion forms: where both forms are
  // listed the promoted move comes first, and several rows list only the promoted move. A pinned
  // cheapest mover yields nothing, and no dearer mover is tried instead.
  runCases({
      {"blocking moves and drops between a piece and a square", "K59 G68 S47 P*", EscapeEntry::Blocking, 59, 56,
       "4758 6858 P*58 6857 P*57"},
      {"cheapest mover pinned off the line: nothing, the next is not tried", "K78 P56 b34 G65 P* L*",
       EscapeEntry::CheapestMove, 55, 0, ""},
      {"supported square whose cheapest mover is pinned: the drop only", "K78 P56 b34 G65 P* L*",
       EscapeEntry::SupportedBlocks, 45, 65, "L*55"},
      {"square covered once: drop only; not covered: nothing", "G64 L*", EscapeEntry::SupportedBlocks, 35, 75, "L*65"},
      {"square covered twice: cheapest move, then drop", "G64 S76 L*", EscapeEntry::SupportedBlocks, 35, 75,
       "7665 L*65"},
      {"lance onto rank 2", "L57", EscapeEntry::CheapestMove, 52, 0, "5752+"},
      {"lance onto rank 3", "L57", EscapeEntry::CheapestMove, 53, 0, "5753+ 5753"},
      {"silver in the zone", "S64", EscapeEntry::CheapestMove, 53, 0, "6453+ 6453"},
      {"pawn into the zone", "P54", EscapeEntry::CheapestMove, 53, 0, "5453+"},
      {"bishop leaving the zone", "B32", EscapeEntry::CheapestMove, 54, 0, "3254+"},
      {"rook into the zone", "R57", EscapeEntry::CheapestMove, 53, 0, "5753+"},
      {"knights before silvers", "S44 N65", EscapeEntry::CheapestMove, 53, 0, "6553+ 6553"},
      {"silvers before golds", "G43 S44", EscapeEntry::CheapestMove, 53, 0, "4453+ 4453"},
      {"bishops before rooks", "R58 B75", EscapeEntry::CheapestMove, 53, 0, "7553+"},
      {"lances before knights", "N65 L57", EscapeEntry::CheapestMove, 53, 0, "5753+ 5753"},
      {"a promoted pawn counts as a pawn", "L57 +P44", EscapeEntry::CheapestMove, 53, 0, "4453"},
      {"the king is never the cheapest mover", "K54", EscapeEntry::CheapestMove, 53, 0, ""},
      {"every held kind that may stand there", "P* L* N* S* G* B* R*", EscapeEntry::Drops, 55, 0,
       "P*55 L*55 N*55 S*55 G*55 B*55 R*55"},
      {"no knight on rank 2", "P* L* N* S* G* B* R*", EscapeEntry::Drops, 52, 0, "P*52 L*52 S*52 G*52 B*52 R*52"},
      {"no pawn, lance or knight on rank 1", "P* L* N* S* G* B* R*", EscapeEntry::Drops, 51, 0, "S*51 G*51 B*51 R*51"},
      {"no pawn on a file holding an own pawn", "P57 P* N*", EscapeEntry::Drops, 55, 0, "N*55"},
      {"an opponent pawn on the file does not stop the drop", "p57 P*", EscapeEntry::Drops, 55, 0, "P*55"},
      {"cheapest drop on rank 1", "P* L* N* S* G*", EscapeEntry::CheapestDrop, 51, 0, "S*51"},
      {"cheapest drop beside an own pawn", "P57 P* L* G*", EscapeEntry::CheapestDrop, 55, 0, "L*55"},
      {"nothing in hand", "P57", EscapeEntry::CheapestDrop, 55, 0, ""},
  });
}

// Reference escapes, composed in the documented order from the reference's moves onto a square,
// king moves, safe moves and drops.
enum class Variant { Full, Cheapest };

// Squares strictly between two aligned squares, starting next to from; unaligned or adjacent pairs
// give none. For example, from (5, 9) to (5, 6): dx = 0, dy = -3, the step is (0, -1), giving (5,
// 8) and (5, 7).
std::vector<Position> squaresBetween(Position from, Position to) {
  std::vector<Position> squares;
  const int dx = to.x() - from.x(), dy = to.y() - from.y();
  if (!(dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))) return squares;
  // Each step component is the sign of the difference: -1, 0 or 1.
  const int ux = (dx > 0) - (dx < 0), uy = (dy > 0) - (dy < 0);
  for (Position p(from.x() + ux, from.y() + uy); p != to; p = Position(p.x() + ux, p.y() + uy)) squares.push_back(p);
  return squares;
}

void append(std::vector<Move>& to, const std::vector<Move>& moves) { to.insert(to.end(), moves.begin(), moves.end()); }

// The cheapest mover's moves onto the square: pawns, lances, knights, silvers, golds, bishops,
// rooks by number, never the king; nothing when it is pinned off the line to the square.
std::vector<Move> referenceCheapestMove(const test::ReferenceMoves& ref, Player p, Position square) {
  // Number ranges are tried in table order; the first range that holds any attacker decides, and
  // within it the first such attacker in attackersOf order.
  static const int groups[][2] = {{0, 17}, {32, 35}, {18, 21}, {22, 25}, {26, 29}, {36, 37}, {38, 39}};
  const std::vector<Piece> attackers = ref.attackersOf(p, square);
  for (const auto& g : groups) {
    for (const Piece piece : attackers) {
      if (piece.number() < g[0] || piece.number() > g[1]) continue;
      std::vector<Move> moves;
      for (const Move m : ref.movesToSquare(p, square))
        if (m.from() == piece.square()) moves.push_back(m);
      // Returned even when empty, so a later range is never tried.
      return moves;  // empty when the piece is pinned off the line
    }
  }
  return {};
}

// Builds the expected escapes for one attacked piece in the order the generators are checked
// against.
std::vector<Move> referenceEscapes(const test::ReferenceMoves& ref, Piece attacked, Variant variant) {
  const Player p = attacked.owner();
  const bool king = attacked.ptype() == KING;
  // The king uses all its own moves, any other piece only its safe moves.
  const std::vector<Move> own = king ? ref.pieceMoves(attacked.square()) : ref.safeMoves(attacked.square());
  const std::vector<Piece> attackers = ref.attackersOf(alt(p), attacked.square());
  // With no attacker or with more than one, only the piece's own moves are listed, as the
  // double-check and not-attacked rows show.
  if (attackers.size() != 1) return own;
  const Position a = attackers[0].square();
  // Captures of the attacker come first; the attacked piece's number is passed along to the query.
  std::vector<Move> moves = ref.movesToSquare(p, a, attacked.number());
  append(moves, own);
  for (const Position between : squaresBetween(attacked.square(), a)) {
    // The king, and any piece in the Full variant, gets every move onto each between square; in
    // the king's Cheapest case only the first drop on that square is added.
    if (variant == Variant::Full || king) {
      append(moves, ref.movesToSquare(p, between, attacked.number()));
      const std::vector<Move> drops = ref.dropsToSquare(p, between);
      if (variant == Variant::Full)
        append(moves, drops);
      else if (!drops.empty())
        moves.push_back(drops.front());
    } else {
      const int defenders = static_cast<int>(ref.attackersOf(p, between).size());
      if (defenders >= 2) append(moves, referenceCheapestMove(ref, p, between));
      const std::vector<Move> drops = ref.dropsToSquare(p, between);
      if (defenders >= 1 && !drops.empty()) moves.push_back(drops.front());
    }
  }
  return moves;
}

template <Player P>
std::vector<Move> escapesOf(const state::NumEffectState& s, Piece attacked, Variant variant) {
  return test::collect([&](MoveStore& store) {
    if (variant == Variant::Full)
      generateEscapeMoves<P>(s, attacked, store);
    else
      generateEscapeMovesAgainstCheapest<P>(s, attacked, findSingleAttacker<P>(s, attacked.square()), store);
  });
}

// Dispatches on the attacked piece's owner, which must be the player the generators are
// instantiated for.
std::vector<Move> escapesOf(const state::NumEffectState& s, Piece attacked, Variant variant) {
  return attacked.owner() == BLACK ? escapesOf<BLACK>(s, attacked, variant) : escapesOf<WHITE>(s, attacked, variant);
}

// A pawn drop after which the side now to move is in check and has no legal move; these are the
// only moves outside the legal list that a check-escape listing may contain.
bool isPawnDropMate(const state::SimpleState& s, Move m) {
  if (!m.isDrop() || m.ptype() != PAWN) return false;
  state::SimpleState next = s;
  next.makeMove(m);
  return test::isKingAttacked(next, next.turn()) && !test::hasLegalMove(next);
}

// In every position in check (single, double, adjacent, knight and long-range checks of random
// games and random placements, both players): the escapes are the documented composition, every
// listed escape is legal but for interposing pawn-drop mates, and every legal move in the forms
// the generators use is listed.
TEST(Escapes, CheckEscapesAreExactlyTheLegalMovesOnRandomChecks) {
  // Counters showing the fixtures really contain each kind of check.
  int doubleChecks = 0, distantChecks = 0, adjacentChecks = 0;
  for (const test::RandomCase& c : test::checkCases()) {
    const state::NumEffectState s(c.position);
    const Player p = c.position.turn();
    const Piece king = s.kingPiece(p);
    MoveVector out;
    generateEscapeMoves(s, out);
    const std::vector<Move> got(out.begin(), out.end());
    const std::vector<Move> composed = referenceEscapes(c.reference, king, Variant::Full);
    // Move text is compared first so a failure prints readable lists; the second assert compares
    // the Move values themselves.
    ASSERT_EQ(test::movesToText(got), test::movesToText(composed)) << c.position;
    ASSERT_EQ(got, composed) << c.position;

    const std::vector<Move> legal = test::bruteForceLegalMoves(c.position);
    const std::set<Move> listed(got.begin(), got.end());
    // A set smaller than the list means some move was listed twice.
    ASSERT_EQ(listed.size(), got.size()) << "duplicates in " << c.position;
    for (const Move m : got) {
      if (std::find(legal.begin(), legal.end(), m) != legal.end()) continue;
      ASSERT_TRUE(isPawnDropMate(c.position, m)) << m << " is not legal in " << c.position;
    }
    for (const Move m : legal) {
      // Legal moves in forms the generators do not use are not required to be listed.
      if (!test::keptByGeneratorPolicy(m)) continue;
      ASSERT_TRUE(listed.count(m)) << m << " is missing in " << c.position;
    }

    const std::vector<Piece> checkers = c.reference.attackersOf(alt(p), king.square());
    if (checkers.size() >= 2) ++doubleChecks;
    // A knight check is neither aligned nor adjacent, so it adds to neither counter.
    if (checkers.size() == 1) {
      const Position checker = checkers[0].square();
      if (!squaresBetween(king.square(), checker).empty())
        ++distantChecks;
      else if (std::abs(checker.x() - king.square().x()) <= 1 && std::abs(checker.y() - king.square().y()) <= 1)
        ++adjacentChecks;
    }

    // The simple cheapest form must equal the king's Cheapest composition, which keeps only the
    // first drop on each between square.
    const std::vector<Move> cheapest =
        test::collectFor(p, [&]<Player P>(MoveStore& store) { generateEscapeMovesSimpleCheapest<P>(s, store); });
    ASSERT_EQ(cheapest, referenceEscapes(c.reference, king, Variant::Cheapest)) << c.position;
    const std::vector<Move> simple =
        test::collectFor(p, [&]<Player P>(MoveStore& store) { generateEscapeMovesSimple<P>(s, store); });
    // The simple form must produce the same list, in the same order, as the vector form.
    ASSERT_EQ(simple, got) << c.position;
  }
  // The fixtures reach the cases this test is about.
  EXPECT_GT(doubleChecks, 0);
  EXPECT_GT(distantChecks, 0);
  EXPECT_GT(adjacentChecks, 0);
}

// Every attacked piece but the kings, of both players, in the positions of random games and
// random checks: full and cheapest escapes equal their compositions.
TEST(Escapes, EscapesOfAttackedPiecesOnRandomPositions) {
  int attackedSeen = 0;
  // Both fixture sets are swept, so attacked pieces appear in ordinary games as well as in check
  // positions.
  for (const auto* cases : {&test::randomCases(), &test::checkCases()}) {
    for (const test::RandomCase& c : *cases) {
      const state::NumEffectState s(c.position);
      // Every piece number is tried; unused numbers, pieces in hand, kings and pieces with no
      // opposing attacker are skipped.
      for (int number = 0; number < Piece::SIZE; ++number) {
        const Piece piece = s.pieceWord(number);
        if (!c.position.isPieceInUse(number) || !piece.isOnBoard() || piece.ptype() == KING) continue;
        if (c.reference.attackersOf(alt(piece.owner()), piece.square()).empty()) continue;
        ++attackedSeen;
        for (const Variant v : {Variant::Full, Variant::Cheapest}) {
          const std::vector<Move> got = escapesOf(s, piece, v);
          const std::vector<Move> expected = referenceEscapes(c.reference, piece, v);
          ASSERT_EQ(test::movesToText(got), test::movesToText(expected)) << c.position << piece;
          ASSERT_EQ(got, expected) << c.position << piece;
        }
      }
    }
  }
  // Ensures the sweep actually reached at least one attacked piece.
  EXPECT_GT(attackedSeen, 0);
}

}  // namespace
}  // namespace zuk::move_generation
