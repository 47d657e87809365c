#include "move_generation/attack_to_square.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using state::SimpleState;
using test::square;

const auto attacksOnSquare = []<Player P>(const NumEffectState& s, Position target, Position, MoveStore& store) {
  generateMovesAttackingSquare<P>(s, target, store);
};

struct Row {
  const char* label;
  const char* pieces;
  int target;
  const char* expected;
};

void expectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), square(row.target), Position(), row.expected,
                               attacksOnSquare, row.label);
}

// The kings stand far from the action in every row (K99 for BLACK, k19 or k11 for WHITE) unless a
// row is about them. Squares are file then rank; BLACK's U line of a target runs toward rank 9.
TEST(MovesAttackingSquare, LineBelowTheTarget) {
  expectRows({
      {"gold steps up, pawn and lance drop on the neighbour; then its diagonal steps from the other lines",
       "K99 k19 G55 P* L*", 53, "5554 P*54 L*54 5544 5564"},
      {"target on the last rank of BLACK's side: nothing below it", "K99 k11 P* L*", 59, ""},
      {"own pawn on the file: no pawn drop, lance drops still", "K99 k19 P57 P* L*", 53, "L*56 L*55 L*54"},
      {"lance behind an opponent attacker takes it; lance drops around it, farthest first", "K99 k19 r55 L58 L*", 53,
       "5855 L*57 L*56 L*54"},
      {"no lance behind: lance drops down to the last rank", "K99 k19 r55 L*", 53, "L*59 L*58 L*57 L*56 L*54"},
      {"opponent piece two squares below, not attacking: lance takes plain, the rook promotes", "K99 k19 g53 L57 R83",
       51, "5753 8353+ 8381+"},
      {"a lance pinned along the file does not take, even the piece pinning it", "K59 k19 l53 L57 R83", 51,
       "8353+ 8381+"},
      {"the same piece on the D line: rooks only", "K99 k19 g53 R83", 55, "8353+ 8385+"},
      {"U line: lance then rook take the piece at the end", "K99 k19 g57 L59 R87", 55, "5957 8757 8785"},
      {"opponent piece on the neighbour: only the moves onto it", "K99 k19 p52 L57 G42", 51, "5752+"},
      {"own rook behind an own attacker: the line reaches on behind both", "K99 k19 G52 R55 b57 R*", 51,
       "5557 R*56 R*54 R*53 R*11 R*21 R*31 R*41 R*91 R*81 R*71 R*61"},
  });
}

TEST(MovesAttackingSquare, OtherLinesAndPieces) {
  expectRows({
      {"the piece on the target never moves", "K99 k19 G55 P* L*", 55, "P*56 L*59 L*58 L*57 L*56"},
      {"a piece that attacks the target already is not moved onto a neighbour", "K99 k19 G54", 53, ""},
      {"knight jumps, each followed by the drop", "K99 k19 N57 N*", 53, "5745 N*45 5765 N*65"},
      {"gold and silver drops after the board moves, then bishop drops", "K99 k11 G* S* B*", 55,
       "G*56 G*46 G*66 G*45 G*65 G*54 S*44 S*64 S*56 S*46 S*66 B*22 B*33 B*44 B*91 B*82 B*73 B*64 B*19 B*28 "
       "B*37 B*46 B*88 B*77 B*66"},
      {"occupied neighbour gets no gold drop", "K99 k11 p56 G*", 55, "G*46 G*66 G*45 G*65 G*54"},
      {"own blocker in front of own bishop: direct moves, then its moves off the diagonal", "K99 k19 S53 B75 R*", 31,
       "5342+ 5342 5362+ 5362 5344+ 5344 5352+ 5352 R*39 R*38 R*37 R*36 R*35 R*34 R*33 R*32 R*11 R*21 R*91 R*81 "
       "R*71 R*61 R*51 R*41"},
      {"a rook that blocks an own bishop and can go behind an own attacker is listed twice", "K19 k11 G56 R77 B99", 55,
       "7776 7774 7773+ 7772+ 7771+ 7778 7779 7787 7797 7767 7757 7747 7737 7727 7717 7775 7757"},
  });
}

// ---------------------------------------------------------------------------------------------
// The property behind the generator, checked against plain board walks on many positions.
//
// A piece X of P attacks t "in the exchange sense" on a board when it reaches t directly, or it
// slides toward t and the pieces between are either all P's, each attacking t in that sense, or
// a single opponent piece that attacks t directly.

int sign(int v) { return (v > 0) - (v < 0); }

bool slidesToward(Piece piece, int ux, int uy) {
  const int bx = piece.owner() == BLACK ? ux : -ux;
  const int by = piece.owner() == BLACK ? uy : -uy;
  const bool diagonal = bx != 0 && by != 0;
  switch (piece.ptype()) {
    case LANCE: return bx == 0 && by == -1;
    case BISHOP:
    case PBISHOP: return diagonal;
    case ROOK:
    case PROOK: return !diagonal;
    default: return false;
  }
}

bool exchangeAttacks(const SimpleState& s, Piece piece, Position target) {
  if (test::pieceAttacks(s, piece, target)) return true;
  const int dx = target.x() - piece.square().x(), dy = target.y() - piece.square().y();
  if ((dx == 0 && dy == 0) || (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))) return false;
  const int ux = sign(dx), uy = sign(dy);
  if (!slidesToward(piece, ux, uy)) return false;
  std::vector<Piece> between;
  for (Position p = piece.square() + Offset(ux, uy); p != target; p += Offset(ux, uy))
    if (!s.boardWord(p).isEmptyCell()) between.push_back(s.boardWord(p));
  if (between.size() == 1 && between[0].owner() != piece.owner()) return test::pieceAttacks(s, between[0], target);
  for (const Piece b : between)
    if (b.owner() != piece.owner() || !exchangeAttacks(s, b, target)) return false;
  return true;
}

std::string describeAttackToSquare(const SimpleState& s, Position target, Move m) {
  std::ostringstream os;
  os << s << "target " << target << " move " << m;
  return os.str();
}

// Checks one position and player on a set of targets.
class AttackProperty {
 public:
  AttackProperty(const SimpleState& position, Player p) : before_(position), p_(p), state_(position) {
    before_.setTurn(p);
    for (const Move m : test::bruteForceValidMoves(before_)) {
      if (!isPseudoLegal(m)) continue;
      SimpleState after = before_;
      after.makeMove(m);
      candidates_.push_back({m, after});
    }
  }

  void check(Position target) {
    std::vector<Move> listed;
    {
      MoveVector out;
      MoveStore store(out);
      if (p_ == BLACK)
        generateMovesAttackingSquare<BLACK>(state_, target, store);
      else
        generateMovesAttackingSquare<WHITE>(state_, target, store);
      store.flush();
      listed.assign(out.begin(), out.end());
    }
    bool longBefore[Piece::SIZE] = {};
    for (int n = 32; n < Piece::SIZE; ++n) {
      const Piece piece = before_.pieceWord(n);
      longBefore[n] = before_.isPieceInUse(n) && piece.isOnBoard() && piece.owner() == p_ &&
                      exchangeAttacks(before_, piece, target);
    }
    // Every listed move is pseudo-legal, kept by the promotion policy, never a move of the piece
    // on the target, and makes P attack the target.
    for (const Move m : listed) {
      const auto it =
          std::find_if(candidates_.begin(), candidates_.end(), [&](const Candidate& c) { return c.move == m; });
      ASSERT_TRUE(it != candidates_.end()) << "not pseudo-legal: " << describeAttackToSquare(before_, target, m);
      EXPECT_TRUE(test::keptByGeneratorPolicy(m)) << "promotion form: " << describeAttackToSquare(before_, target, m);
      EXPECT_NE(m.from(), target) << describeAttackToSquare(before_, target, m);
      EXPECT_TRUE(movedPieceAttacks(*it, target) || opensLongPiece(*it, target, longBefore, false))
          << "does not attack: " << describeAttackToSquare(before_, target, m);
    }
    // Every pseudo-legal move that makes P attack the target is listed, less what the generator
    // leaves out on purpose.
    for (const Candidate& c : candidates_) {
      const Move m = c.move;
      if (m.from() == target || !test::keptByGeneratorPolicy(m)) continue;
      if (m.ptype() == KING && test::isKingAttacked(c.after, p_)) continue;
      const bool byMover = movedPieceAttacks(c, target) && !moverAttackedBefore(m, target) && !isPinnedLance(m);
      if (!byMover && !opensLongPiece(c, target, longBefore, true)) continue;
      EXPECT_TRUE(std::find(listed.begin(), listed.end(), m) != listed.end())
          << "missing: " << describeAttackToSquare(before_, target, m);
    }
  }

 private:
  struct Candidate {
    Move move;
    SimpleState after;
  };

  // Valid, pinned pieces on their pin line, the king only onto squares not attacked as the board
  // stands.
  bool isPseudoLegal(Move m) const {
    if (m.isDrop()) return true;
    const Piece mover = before_.boardWord(m.from());
    if (mover.ptype() == KING) return !test::isSquareAttacked(before_, alt(p_), m.to());
    return !state_.pinnedPieces(p_).test(mover.number()) ||
           test::moveLine(m.from(), state_.kingSquareOf(p_)) == test::moveLine(m.from(), m.to());
  }

  bool movedPieceAttacks(const Candidate& c, Position target) const {
    return exchangeAttacks(c.after, c.after.boardWord(c.move.to()), target);
  }
  bool moverAttackedBefore(Move m, Position target) const {
    return !m.isDrop() && exchangeAttacks(before_, before_.boardWord(m.from()), target);
  }
  // A pinned lance does not take at the end of the target's file.
  bool isPinnedLance(Move m) const {
    return !m.isDrop() && before_.boardWord(m.from()).ptype() == LANCE &&
           state_.pinnedPieces(p_).test(before_.boardWord(m.from()).number());
  }
  // Some long-range piece of P other than the mover attacks the target only after the move.
  // With `vacatedOnly`, only as a discovered attack: the slider reached the square the mover
  // left and the mover does not land on the slider's line again. (A mover that already attacked
  // the target and lands in front of an own slider is not moved for that, and a slider whose
  // line to the mover's square was blocked is not looked for behind it.)
  bool opensLongPiece(const Candidate& c, Position target, const bool* longBefore, bool vacatedOnly) const {
    if (c.move.isDrop()) return false;
    const int moverNumber = before_.boardWord(c.move.from()).number();
    for (int n = 32; n < Piece::SIZE; ++n) {
      if (n == moverNumber || longBefore[n] || !c.after.isPieceInUse(n)) continue;
      const Piece piece = c.after.pieceWord(n);
      if (!piece.isOnBoard() || piece.owner() != p_ || !exchangeAttacks(c.after, piece, target)) continue;
      if (!vacatedOnly) return true;
      // A discovered attack proper: the slider stood right behind the mover's square.
      if (isStrictlyBetween(c.move.from(), piece.square(), target) &&
          test::pieceAttacks(before_, before_.pieceWord(n), c.move.from()) &&
          !isStrictlyBetween(c.move.to(), piece.square(), target))
        return true;
    }
    return false;
  }

  static bool isStrictlyBetween(Position square, Position a, Position b) {
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int k = 1; k < n; ++k)
      if (Position(a.x() + k * sign(dx), a.y() + k * sign(dy)) == square) return true;
    return false;
  }

  SimpleState before_;
  Player p_;
  NumEffectState state_;
  std::vector<Candidate> candidates_;
};

std::vector<Position> targetsFor(const SimpleState& s, Player p, std::mt19937& rng) {
  std::vector<Position> targets;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Piece piece = s.boardWord(Position(x, y));
      if (piece.isPiece() && piece.owner() != p) targets.push_back(Position(x, y));
    }
  for (int i = 0; i < 6; ++i)
    targets.push_back(Position(1 + static_cast<int>(rng() % 9), 1 + static_cast<int>(rng() % 9)));
  return targets;
}

TEST(MovesAttackingSquare, MatchesTheExchangeSenseInGamePositions) {
  std::mt19937 rng(7);
  for (const test::RandomCase& c : test::randomCases()) {
    AttackProperty property(c.position, c.position.turn());
    for (const Position target : targetsFor(c.position, c.position.turn(), rng)) {
      property.check(target);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(MovesAttackingSquare, MatchesTheExchangeSenseInCrowdedPositions) {
  std::mt19937 rng(20261214);
  int checked = 0;
  while (checked < 150) {
    const SimpleState s = test::randomPosition(rng);
    const Player p = s.turn();
    // A move of P could take the opponent king, which no move list of a real game holds.
    if (test::isKingAttacked(s, alt(p))) continue;
    ++checked;
    AttackProperty property(s, p);
    for (const Position target : targetsFor(s, p, rng)) {
      property.check(target);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace zuk::move_generation
