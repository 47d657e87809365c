/*
 * Builds reference answers for the board-move generator tests from the brute-force enumerator. The
 * constructor stores each side's valid moves, then caches, for each square holding a board piece,
 * that piece's candidates: its valid moves plus any capture of the opponent king. The query
 * methods filter these candidates by keptByGeneratorPolicy, the pin rule and king safety, and sort
 * them into the order the generators use. Free functions supply the shared case lists: seeded
 * random games and random check placements, each built once in a function-local static on first
 * call.
 */
#include "move_generation/reference_moves.h"

#include "core/ptype_table.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zuk::test {
namespace {

// Returns -1, 0 or 1 according to the sign of v.
int signReferenceMoves(int v) { return (v > 0) - (v < 0); }
int ownerSign(Player p) { return p == BLACK ? 1 : -1; }
// Rank as the player sees it: a WHITE piece on y = 7 has relative rank 3, so it is in the zone.
int relativeRank(Player p, Position square) { return p == BLACK ? square.y() : 10 - square.y(); }
bool inZone(Player p, Position square) { return relativeRank(p, square) <= 3; }
// Only the six unpromoted kinds that can promote; gold, king and promoted kinds give false.
bool isPromotable(Ptype t) { return t == PAWN || t == LANCE || t == KNIGHT || t == SILVER || t == BISHOP || t == ROOK; }

// Where the move stands in its piece's list: direction, then distance (the lance walks back from
// the far end), then the promoting form first.
int orderKey(Piece piece, Move m) {
  // Offsets are multiplied by the owner's sign so WHITE moves match the step table in the piece's
  // own frame.
  const int s = ownerSign(piece.owner());
  const int dx = s * (m.to().x() - piece.square().x());
  const int dy = s * (m.to().y() - piece.square().y());
  const std::vector<PieceStep>& steps = stepsOf(piece.ptype());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PieceStep& st = steps[i];
    for (int k = 1; k <= (st.slides ? 8 : 1); ++k) {
      if (dx != k * st.dx || dy != k * st.dy) continue;
      const int distance = piece.ptype() == LANCE ? 10 - k : k;
      // Key = step index * 100 + distance * 2, plus 1 for the plain form. A rook's step 2 at k = 3
      // gives 206 promoting and 207 plain. For a lance, distance = 10 - k, so k = 8 gives 4 and k
      // = 1 gives 18, and the far end sorts first. The largest in-step value is 19, so steps never
      // overlap.
      return static_cast<int>(i) * 100 + distance * 2 + (m.isPromotion() ? 0 : 1);
    }
  }
  // A move that matches no step of its piece is reported as a test failure.
  ADD_FAILURE_AT(__FILE__, __LINE__);
  return 0;
}

// Drop order by kind; ROOK and any other kind share the last rank, 6.
int dropOrder(Ptype t) {
  switch (t) {
    case PAWN: return 0;
    case LANCE: return 1;
    case KNIGHT: return 2;
    case SILVER: return 3;
    case GOLD: return 4;
    case BISHOP: return 5;
    default: return 6;
  }
}

}  // namespace

int moveLine(Position from, Position to) {
  const int dx = to.x() - from.x();
  const int dy = to.y() - from.y();
  if (dx == 0) return 1;
  if (dy == 0) return 3;
  if (dx == -dy) return 0;  // UL (+1, -1) and DR
  if (dx == dy) return 2;   // UR (-1, -1) and DL
  return -1;
}

// valid_ holds both sides' valid moves, each taken on a copy with that side to move. candidates_
// is filled only for squares holding an in-use board piece; other entries stay empty.
ReferenceMoves::ReferenceMoves(const state::SimpleState& s) : s_(s) {
  for (const Player p : {BLACK, WHITE}) {
    state::SimpleState copy = s;
    copy.setTurn(p);
    valid_[playerToIndex(p)] = bruteForceValidMoves(copy);
  }
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s_.isPieceInUse(number)) continue;
    const Piece piece = s_.pieceWord(number);
    if (piece.isOnBoard()) candidates_[piece.square().index()] = computeCandidateMoves(piece.square());
  }
}

bool ReferenceMoves::isPinned(Position from) const {
  const Piece piece = s_.boardWord(from);
  if (!piece.isPiece() || piece.ptype() == KING) return false;
  const Player p = piece.owner();
  // With no king in use or none on the board, nothing counts as pinned.
  if (!s_.isPieceInUse(Piece::kingNumber(p))) return false;
  const Position king = s_.kingSquareOf(p);
  if (!king.isOnBoard()) return false;
  const int dx = from.x() - king.x();
  const int dy = from.y() - king.y();
  // Only a piece on a file, rank or diagonal through the king can be pinned.
  if (!(dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))) return false;
  const int ux = signReferenceMoves(dx), uy = signReferenceMoves(dy);
  // Every square between the king and the piece must be empty; any blocker means no pin.
  for (int x = king.x() + ux, y = king.y() + uy; Position(x, y) != from; x += ux, y += uy)
    if (!s_.boardWord(Position(x, y)).isEmptyCell()) return false;
  int x = from.x() + ux, y = from.y() + uy;
  while (onBoard(x, y) && s_.boardWord(Position(x, y)).isEmptyCell()) x += ux, y += uy;
  if (!onBoard(x, y)) return false;
  const Piece beyond = s_.boardWord(Position(x, y));
  // The loop stopped on an occupied square, so this rejects only the mover's own piece.
  if (beyond.owner() == p) return false;
  // The piece beyond slides toward the king.
  const int sg = ownerSign(beyond.owner());
  for (const PieceStep& step : stepsOf(beyond.ptype()))
    if (step.slides && sg * step.dx == -ux && sg * step.dy == -uy) return true;
  return false;
}

bool ReferenceMoves::keptByPin(Piece piece, Position to) const {
  if (!isPinned(piece.square())) return true;
  const Position king = s_.kingSquareOf(piece.owner());
  const int ux = signReferenceMoves(piece.square().x() - king.x()),
            uy = signReferenceMoves(piece.square().y() - king.y());
  // A pinned piece keeps only destinations on the ray from the king through it (k = 1..8). That
  // covers the squares between the king and the piece, and capturing the pinner.
  const int tx = to.x() - king.x(), ty = to.y() - king.y();
  for (int k = 1; k <= 8; ++k)
    if (tx == k * ux && ty == k * uy) return true;
  return false;
}

bool keptByGeneratorPolicy(Move m) {
  // Drops and promoting forms always stay; only plain forms of promotable kinds are filtered.
  if (m.isDrop() || m.isPromotion()) return true;
  const Ptype t = m.ptype();
  const Player p = m.player();
  // Promotion is open when the origin or the destination is in the zone; otherwise the plain form
  // stays.
  if (!isPromotable(t) || !(inZone(p, m.from()) || inZone(p, m.to()))) return true;
  if (t == PAWN || t == BISHOP || t == ROOK) return false;
  // Example: a BLACK lance moving 59 to 52 loses its plain form, while moving to 53 it keeps both
  // forms. Knight and silver plain forms always stay.
  if (t == LANCE && relativeRank(p, m.to()) == 2) return false;
  return true;
}

std::vector<Move> ReferenceMoves::computeCandidateMoves(Position from) const {
  const Piece piece = s_.boardWord(from);
  const Player p = piece.owner();
  std::vector<Move> moves;
  for (const Move m : valid_[playerToIndex(p)])
    if (!m.isDrop() && m.from() == from) moves.push_back(m);
  // The generators list captures of a king like any capture; make sure the reference has them.
  const Player o = alt(p);
  if (s_.isPieceInUse(Piece::kingNumber(o))) {
    const Position king = s_.kingSquareOf(o);
    if (king.isOnBoard() && s_.boardWord(king).owner() == o && pieceAttacks(s_, piece, king)) {
      const Ptype t = piece.ptype();
      const int rank = relativeRank(p, king);
      // The plain form is added only where the piece could still move from: not a pawn or lance on
      // relative rank 1, not a knight on ranks 1–2.
      const bool plainStands = !((t == PAWN || t == LANCE) && rank == 1) && !(t == KNIGHT && rank <= 2);
      auto add = [&](Move m) {
        // Adds the move only if it is not already in the list, so no capture is listed twice.
        if (std::find(moves.begin(), moves.end(), m) == moves.end()) moves.push_back(m);
      };
      if (plainStands) add(Move(from, king, t, KING, false, p));
      if (isPromotable(t) && (inZone(p, from) || inZone(p, king))) add(Move(from, king, promote(t), KING, true, p));
    }
  }
  return moves;
}

std::vector<Move> ReferenceMoves::pieceMoves(Position from) const {
  const Piece piece = s_.boardWord(from);
  std::vector<Move> moves;
  for (const Move m : candidates_[from.index()]) {
    if (!keptByGeneratorPolicy(m)) continue;
    // A king move is kept only if the king is not attacked after the move is made on a copy; other
    // pieces go through the pin rule.
    if (piece.ptype() == KING) {
      state::SimpleState next = s_;
      next.setTurn(piece.owner());
      next.makeMove(m);
      if (isKingAttacked(next, piece.owner())) continue;
    } else if (!keptByPin(piece, m.to())) {
      continue;
    }
    moves.push_back(m);
  }
  // The stable sort keeps the enumerator's order among moves with equal keys.
  std::stable_sort(moves.begin(), moves.end(), [&](Move a, Move b) { return orderKey(piece, a) < orderKey(piece, b); });
  return moves;
}

std::vector<Move> ReferenceMoves::pieceMovesMasked(Position from, int mask) const {
  std::vector<Move> moves;
  for (const Move m : pieceMoves(from)) {
    const int line = moveLine(from, m.to());
    // Knights are never masked. For others, a set bit removes moves on that line: mask 0b0010
    // drops file moves. Jumps (line -1) always stay.
    if (line >= 0 && s_.boardWord(from).ptype() != KNIGHT && ((mask >> line) & 1)) continue;
    moves.push_back(m);
  }
  return moves;
}

std::vector<Move> ReferenceMoves::movesToSquare(Player p, Position target, int excluded) const {
  std::vector<Move> moves;
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (number == excluded || !s_.isPieceInUse(number)) continue;
    const Piece piece = s_.pieceWord(number);
    if (!piece.isOnBoard() || piece.owner() != p) continue;
    // The king is excluded when the target is attacked in the current position, not after the
    // move.
    if (piece.ptype() == KING && isSquareAttacked(s_, alt(p), target)) continue;
    for (const Move m : candidates_[piece.square().index()]) {
      if (m.to() != target || !keptByGeneratorPolicy(m)) continue;
      if (piece.ptype() != KING && !keptByPin(piece, target)) continue;
      moves.push_back(m);
    }
  }
  std::stable_sort(moves.begin(), moves.end(), [&](Move a, Move b) {
    const int na = s_.boardWord(a.from()).number(), nb = s_.boardWord(b.from()).number();
    // By piece number, then the promoting form before the plain one.
    return na != nb ? na < nb : a.isPromotion() > b.isPromotion();
  });
  return moves;
}

std::vector<Move> ReferenceMoves::safeMoves(Position from) const {
  const Player p = s_.boardWord(from).owner();
  std::vector<Move> moves;
  // Starts from pieceMoves, so the policy and pin filters already apply before the attack test.
  for (const Move m : pieceMoves(from)) {
    state::SimpleState next = s_;
    next.setTurn(p);
    next.makeMove(m);
    // Kept only if no opponent piece attacks the destination after the move.
    if (!isSquareAttacked(next, alt(p), m.to())) moves.push_back(m);
  }
  return moves;
}

std::vector<Move> ReferenceMoves::dropsToSquare(Player p, Position square) const {
  std::vector<Move> moves;
  for (const Move m : valid_[playerToIndex(p)])
    if (m.isDrop() && m.to() == square) moves.push_back(m);
  // The stable sort keeps the enumerator's order within one kind.
  std::stable_sort(moves.begin(), moves.end(),
                   [](Move a, Move b) { return dropOrder(a.ptype()) < dropOrder(b.ptype()); });
  return moves;
}

std::vector<Piece> ReferenceMoves::attackersOf(Player attacker, Position square) const {
  std::vector<Piece> pieces;
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s_.isPieceInUse(number)) continue;
    const Piece piece = s_.pieceWord(number);
    // Only on-board pieces count; scanning by number gives ascending numbers.
    if (piece.isOnBoard() && piece.owner() == attacker && pieceAttacks(s_, piece, square)) pieces.push_back(piece);
  }
  return pieces;
}

const std::vector<RandomCase>& randomCases() {
  // Built on first call and then shared by every test in the program, since building
  // ReferenceMoves for each position is costly.
  static const std::vector<RandomCase> cases = [] {
    std::vector<RandomCase> result;
    for (const state::SimpleState& s : randomGamePositions(20261214, RandomGameOptions()))
      result.push_back(RandomCase{s, ReferenceMoves(s)});
    return result;
  }();
  return cases;
}

std::vector<state::SimpleState> randomCheckPositions(unsigned seed, int count) {
  std::mt19937 rng(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const Ptype kinds[] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};
  std::vector<state::SimpleState> positions;
  while (static_cast<int>(positions.size()) < count) {
    state::SimpleState s;
    // The BLACK king goes first, and the WHITE king is redrawn until it is not on or next to the
    // BLACK king's square.
    s.setPiece(BLACK, Position(uniform(1, 9), uniform(1, 9)), KING);
    const Position blackKing = s.kingSquareOf(BLACK);
    Position whiteKing;
    do whiteKing = Position(uniform(1, 9), uniform(1, 9));
    while (std::abs(whiteKing.x() - blackKing.x()) <= 1 && std::abs(whiteKing.y() - blackKing.y()) <= 1);
    s.setPiece(WHITE, whiteKing, KING);
    // This is a count of attempts; skipped draws place nothing, so positions may hold fewer
    // pieces.
    const int pieces = uniform(4, 24);
    int placed[PTYPE_SIZE] = {};
    for (int i = 0; i < pieces; ++i) {
      const Player owner = uniform(0, 1) ? BLACK : WHITE;
      Ptype t = kinds[uniform(0, 6)];
      // One draw in four promotes a non-gold piece; only basic kinds may go in hand, so pieces in
      // hand are never promoted.
      if (t != GOLD && uniform(0, 3) == 0) t = promote(t);
      const bool inHand = uniform(0, 4) == 0 && isBasic(t);
      const Position square(uniform(1, 9), uniform(1, 9));
      if (!inHand && !s.boardWord(square).isEmptyCell()) continue;
      if (!inHand) {
        const int rank = relativeRank(owner, square);
        // Rejects pieces with no move left from their square, and a second unpromoted pawn on a
        // file.
        if ((t == PAWN || t == LANCE) && rank == 1) continue;
        if (t == KNIGHT && rank <= 2) continue;
        if (t == PAWN && s.isPawnMaskSet(owner, square.x())) continue;
      }
      // Only as many pieces of a kind as the game has.
      const int limit = PtypeTable::indexLimit(unpromote(t)) - PtypeTable::indexMin(unpromote(t));
      if (placed[unpromote(t)] == limit) continue;
      ++placed[unpromote(t)];
      s.setPiece(owner, inHand ? Position::STAND() : square, t);
    }
    // Called after all placements so hands and pawn files match the board.
    s.recomputeHandsAndPawnFiles();
    s.setTurn(BLACK);
    // Rejection sampling: only positions with BLACK in check and WHITE not in check are kept, so
    // the loop runs until count such positions are found.
    if (!isKingAttacked(s, BLACK) || isKingAttacked(s, WHITE)) continue;
    positions.push_back(s);
  }
  return positions;
}

const std::vector<RandomCase>& checkCases() {
  static const std::vector<RandomCase> cases = [] {
    std::vector<RandomCase> result;
    // Only game positions whose side to move is in check are kept.
    for (const state::SimpleState& s : randomGamePositions(20261214, RandomGameOptions()))
      if (isKingAttacked(s, s.turn())) result.push_back(RandomCase{s, ReferenceMoves(s)});
    const std::vector<state::SimpleState> placed = randomCheckPositions(1214, 300);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      // Half of them with WHITE in check.
      const state::SimpleState s = i % 2 ? flipped(placed[i]) : placed[i];
      result.push_back(RandomCase{s, ReferenceMoves(s)});
    }
    return result;
  }();
  return cases;
}

std::vector<state::SimpleState> randomGamePositions(unsigned seed, const RandomGameOptions& options) {
  std::mt19937 rng(seed);
  std::vector<state::SimpleState> positions;
  for (int game = 0; game < options.games; ++game) {
    state::SimpleState s(state::HIRATE);
    for (int ply = 0; ply < options.plies; ++ply) {
      const std::vector<Move> legal = bruteForceLegalMoves(s);
      if (legal.empty()) break;
      // A uniform legal move is always drawn first, so the random stream advances the same way
      // whether or not the bias applies.
      Move chosen = legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
      if (std::uniform_real_distribution<double>(0, 1)(rng) < options.checkBias) {
        std::vector<Move> checks, doubleChecks;
        for (const Move m : legal) {
          state::SimpleState next = s;
          next.makeMove(m);
          // After the move, next.turn() is the side that may now be in check.
          const Player defender = next.turn();
          if (!isKingAttacked(next, defender)) continue;
          checks.push_back(m);
          int checkers = 0;
          // Counts the opponent's on-board pieces that attack the defender's king; two or more
          // make a double check.
          for (int number = 0; number < Piece::SIZE; ++number) {
            const Piece piece = next.pieceWord(number);
            if (next.isPieceInUse(number) && piece.isOnBoard() && piece.owner() != defender &&
                pieceAttacks(next, piece, next.kingSquareOf(defender)))
              ++checkers;
          }
          if (checkers >= 2) doubleChecks.push_back(m);
        }
        // Double checks are rare in random play; take one whenever the game offers it.
        if (!doubleChecks.empty()) checks = doubleChecks;
        if (!checks.empty()) chosen = checks[std::uniform_int_distribution<std::size_t>(0, checks.size() - 1)(rng)];
      }
      s.makeMove(chosen);
      // Every position after each ply is recorded; a game ends early when no legal move remains.
      positions.push_back(s);
    }
  }
  return positions;
}

}  // namespace zuk::test
