/*
 * Answers legality, check and mate questions by exhaustive search over SimpleState, as a reference
 * for the library's generators and mate search. Candidate moves come from the brute-force step
 * tables, are filtered by the library's isValidMove and by the brute-force king-attack test on a
 * copy after makeMove, and legal moves further exclude pawn drops that mate. attackerWins and
 * defenderLoses call each other one ply apiece over these moves, and the public queries are built
 * on them or on the legal-move walk. randomEndgame builds fixture positions for the queries by
 * drawing and rejecting.
 */
#include "support/mate_reference.h"

#include "support/brute_force_moves.h"

#include "core/ptype_table.h"

#include <cstdlib>
#include <initializer_list>
#include <sstream>

namespace zuk::test {
namespace {

bool canPromote(Ptype t) { return isBasic(t) && t != KING && t != GOLD; }

// Works on a copy, so the caller's position is untouched; each search step plays its move this way
// instead of making and unmaking.
state::SimpleState after(const state::SimpleState& s, Move m) {
  state::SimpleState next = s;
  next.makeMove(m);
  return next;
}

// Calls sink for each move that passes isValidMove and leaves the mover's king safe (pawn drops
// that mate included); stops and returns true when sink does.
template <class Sink>
bool forEachSafeMove(const state::SimpleState& s, Sink&& sink) {
  const Player p = s.turn();
  const int sign = p == BLACK ? 1 : -1;
  // Because && short-circuits, sink sees only moves the library accepts that leave the mover's
  // king unattacked, and its true result ends the walk.
  auto offer = [&](Move m) { return s.isValidMove(m, false) && !isKingAttacked(after(s, m), p) && sink(m); };
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s.isPieceInUse(number)) continue;
    const Piece piece = s.pieceWord(number);
    if (!piece.isOnBoard() || piece.owner() != p) continue;
    for (const PieceStep& step : stepsOf(piece.ptype())) {
      int x = piece.square().x() + sign * step.dx;
      int y = piece.square().y() + sign * step.dy;
      while (onBoard(x, y)) {
        const Position to(x, y);
        const Piece target = s.boardWord(to);
        // An own piece blocks the step and the rest of the slide; an enemy piece is offered as a
        // capture and then ends the slide below.
        if (target.isPlayerPiece(p)) break;
        const Ptype captured = target.isPiece() ? target.ptype() : PTYPE_EMPTY;
        // Both forms are offered wherever the type can promote; which of them is allowed on this
        // square is decided by isValidMove, not here.
        for (bool promotion : {false, true}) {
          if (promotion && !canPromote(piece.ptype())) continue;
          const Ptype moved = promotion ? promote(piece.ptype()) : piece.ptype();
          if (offer(Move(piece.square(), to, moved, captured, promotion, p))) return true;
        }
        if (!step.slides || !target.isEmptyCell()) break;
        x += sign * step.dx;
        y += sign * step.dy;
      }
    }
  }
  // Drops are offered on every empty square; the pawn file rule and the rank rules are left to
  // isValidMove.
  for (Ptype t : {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK}) {
    if (!s.hasPieceOnStand(p, t)) continue;
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y)
        if (s.boardWord(Position(x, y)).isEmptyCell() && offer(Move(Position(x, y), t, p))) return true;
  }
  return false;
}

bool hasReferenceLegalMove(const state::SimpleState& s);

bool isPawnDropMate(const state::SimpleState& s, Move m) {
  if (!m.isDrop() || m.ptype() != PAWN) return false;
  const state::SimpleState next = after(s, m);
  // Recursive through hasReferenceLegalMove, so the defender's own replies are filtered by this
  // same test.
  return isKingAttacked(next, next.turn()) && !hasReferenceLegalMove(next);
}

template <class Sink>
bool forEachLegalMove(const state::SimpleState& s, Sink&& sink) {
  return forEachSafeMove(s, [&](Move m) { return !isPawnDropMate(s, m) && sink(m); });
}

bool hasReferenceLegalMove(const state::SimpleState& s) {
  // A sink that accepts the first legal move, so the walk stops as soon as one exists.
  return forEachLegalMove(s, [](Move) { return true; });
}

bool defenderLoses(const state::SimpleState& s, int plies);

// The side to move gives a check that wins within `plies` plies.
bool attackerWins(const state::SimpleState& s, int plies) {
  const Player defender = alt(s.turn());
  // With plies 1 this asks for a check after which defenderLoses(next, 0) finds no legal reply, a
  // mate in one; with plies 3 every reply must in turn allow attackerWins(1).
  return forEachLegalMove(s, [&](Move m) {
    const state::SimpleState next = after(s, m);
    return isKingAttacked(next, defender) && defenderLoses(next, plies - 1);
  });
}

// The side to move is in check and loses within `plies` more plies whatever it plays.
bool defenderLoses(const state::SimpleState& s, int plies) {
  // The defender is in check here, so having no legal move at the end of the depth means mate.
  if (plies <= 0) return !hasReferenceLegalMove(s);
  bool anyMove = false;
  const bool escapes = forEachLegalMove(s, [&](Move m) {
    anyMove = true;
    return !attackerWins(after(s, m), plies - 1);
  });
  // The defender loses when none of its moves escapes, which covers having no move at all.
  return !escapes || !anyMove;
}

}  // namespace

std::vector<Move> referenceLegalMoves(const state::SimpleState& s) {
  std::vector<Move> moves;
  forEachLegalMove(s, [&](Move m) {
    moves.push_back(m);
    return false;
  });
  return moves;
}

bool isReferenceLegal(const state::SimpleState& s, Move m) {
  // Stops at the first legal move equal to m.
  return forEachLegalMove(s, [m](Move legal) { return legal == m; });
}

std::vector<Move> referenceChecks(const state::SimpleState& s) {
  std::vector<Move> checks;
  const Player defender = alt(s.turn());
  forEachLegalMove(s, [&](Move m) {
    // Legal moves after which the opponent's king is attacked, in walk order.
    if (isKingAttacked(after(s, m), defender)) checks.push_back(m);
    return false;
  });
  return checks;
}

bool isReferenceCheckmated(const state::SimpleState& s) {
  // No legal move while not in check is not counted as mate.
  return isKingAttacked(s, s.turn()) && !hasReferenceLegalMove(s);
}

bool referenceMatesWithin(const state::SimpleState& s, int plies) { return attackerWins(s, plies); }

int referenceMateLength(const state::SimpleState& s, int maxPlies) {
  // Only odd lengths 1, 3, 5 and so on are tried, since a mate ends on an attacker move; with
  // maxPlies 5 it tries 1, 3 and 5, returns the first that wins and 0 when none does.
  for (int plies = 1; plies <= maxPlies; plies += 2)
    if (attackerWins(s, plies)) return plies;
  return 0;
}

bool referenceMoveMatesWithin(const state::SimpleState& s, Move m, int plies) {
  bool legal = false;
  // The same test attackerWins makes for a single move, after first requiring m to be among the
  // legal moves.
  for (Move candidate : referenceLegalMoves(s)) legal = legal || candidate == m;
  if (!legal) return false;
  const state::SimpleState next = after(s, m);
  return isKingAttacked(next, next.turn()) && defenderLoses(next, plies - 1);
}

std::vector<Move> referenceMatingMoves(const state::SimpleState& s, int plies) {
  std::vector<Move> moves;
  for (Move m : referenceChecks(s)) {
    // Every entry of referenceChecks already gives check, so only the defender's side remains to
    // test.
    if (defenderLoses(after(s, m), plies - 1)) moves.push_back(m);
  }
  return moves;
}

// Moves alternate attacker and defender from the attacker; defender moves need only be legal, not
// best; why, when non-null, receives the first failure.
bool isMatingLine(const state::SimpleState& s, const std::vector<Move>& line, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  if (line.empty()) return fail("empty line");
  const Player attacker = s.turn();
  state::SimpleState current = s;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::vector<Move> legal = referenceLegalMoves(current);
    bool found = false;
    for (Move m : legal) found = found || m == line[i];
    std::ostringstream os;
    os << "ply " << i << " ";
    line[i].print(os);
    if (!found) return fail(os.str() + " is not legal");
    current.makeMove(line[i]);
    // The turn has passed to the defender exactly after an attacker move, which must give check.
    if (current.turn() != attacker && !isKingAttacked(current, alt(attacker)))
      return fail(os.str() + " gives no check");
  }
  // The last move must be the attacker's and leave the defender mated, so an accepted line has odd
  // length.
  if (!isReferenceCheckmated(current) || current.turn() == attacker) return fail("the line ends without mate");
  return true;
}

state::SimpleState randomEndgame(std::mt19937& rng, const EndgameOptions& options) {
  static constexpr Ptype BOARD_TYPES[] = {PAWN, LANCE, KNIGHT,  SILVER,  GOLD, BISHOP,
                                          ROOK, PPAWN, PSILVER, PBISHOP, PROOK};
  static constexpr Ptype HAND_TYPES[] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};
  // A draw in 0 to n - 1; n must be positive, which the + 1 on the option counts gives for
  // non-negative options.
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Each try starts from an empty position and repeats until one survives construction and the
  // final check test.
  for (;;) {
    const Player attacker = below(2) == 0 ? BLACK : WHITE;
    const Player defender = alt(attacker);
    state::SimpleState s;
    // Free slots per basic type, so that setPiece never runs out (and never complains).
    int freeSlots[PTYPE_SIZE] = {};
    // Only basic types that can be in hand are counted; the kings go straight to setPiece and use
    // no slot.
    for (Ptype t : HAND_TYPES) freeSlots[t] = PtypeTable::indexLimit(t) - PtypeTable::indexMin(t);
    auto place = [&](Player owner, Position square, Ptype t) {
      if (freeSlots[unpromote(t)]-- <= 0) return;
      s.setPiece(owner, square, t);
    };
    try {
      // The defender's king mostly near its own edge, as the attacker sees the board.
      const int kx = 1 + below(9);
      // Three times in four the king stands within three ranks of the edge, otherwise on any rank:
      // below(4) picks the range, then 1 + below(range) the depth.
      const int depth = 1 + below(below(4) == 0 ? 9 : 3);
      // For a WHITE attacker the square is turned round: kx 3 and depth 2 give (3,2) against BLACK
      // or (7,8) against WHITE.
      const Position king = attacker == BLACK ? Position(kx, depth) : Position(10 - kx, 10 - depth);
      s.setPiece(defender, king, KING);
      if (below(100) < options.attackerKingPercent) {
        Position own;
        // Drawn again until the square is empty and not next to the defender's king, so the kings
        // never touch.
        do own = Position(1 + below(9), 1 + below(9));
        while (!s.boardWord(own).isEmptyCell() ||
               (std::abs(own.x() - king.x()) <= 1 && std::abs(own.y() - king.y()) <= 1));
        s.setPiece(attacker, own, KING);
      }
      const int extra = below(options.maxExtraPieces + 1);
      for (int i = 0; i < extra; ++i) {
        // One extra piece in four is the defender's, each aimed at the 5 by 5 block round the
        // king; draws off the board or onto a taken square are skipped, so fewer than extra pieces
        // may appear.
        const Player owner = below(4) == 0 ? defender : attacker;
        const Ptype t = BOARD_TYPES[below(std::size(BOARD_TYPES))];
        const int x = king.x() + below(5) - 2;
        const int y = king.y() + below(5) - 2;
        if (!onBoard(x, y) || !s.boardWord(Position(x, y)).isEmptyCell()) continue;
        // An unpromoted piece only where it still has a move.
        if (isBasic(t) &&
            (owner == BLACK ? y < PtypeTable::standLimit(BLACK, t) : y > PtypeTable::standLimit(WHITE, t)))
          continue;
        place(owner, Position(x, y), t);
      }
      const int hand = below(options.maxHandPieces + 1);
      for (int i = 0; i < hand; ++i)
        place(below(5) == 0 ? defender : attacker, Position::STAND(), HAND_TYPES[below(std::size(HAND_TYPES))]);
      s.setTurn(attacker);
      // The turn and the derived hand and pawn-file state are set only after every placement.
      s.recomputeHandsAndPawnFiles();
    } catch (const std::exception&) {
      // Any exception while building abandons this try and draws a new position.
      continue;
    }
    // A defender already in check with the attacker to move could not arise in play, so such a
    // draw is rejected.
    if (isKingAttacked(s, defender)) continue;
    return s;
  }
}

}  // namespace zuk::test
