/*
 * Builds test positions: random consistent layouts, positions reached by random legal play,
 * hand-written fixtures, copies with one piece removed, and copies with one more far pawn. The
 * builders that start from an empty SimpleState place every piece with setPiece, then set the turn
 * and call recomputeHandsAndPawnFiles, so the hand counts and pawn files match what was placed.
 */
#include "support/position_builder.h"

#include "support/brute_force_moves.h"

namespace zuk::test {
namespace {

// rng() % 100 gives 0..99, so percent 20 holds for about a fifth of draws, 0 never holds and 100
// always does.
bool chance(std::mt19937& rng, int percent) { return static_cast<int>(rng() % 100) < percent; }

// Whether an unpromoted piece of this type may stand on the rank (it still has a move).
bool mayStand(Player owner, Ptype t, int rank) {
  // BLACK on rank 1 and WHITE on rank 9 both give forward 1, so a pawn or lance needs at least 2
  // and a knight at least 3.
  const int forward = owner == BLACK ? rank : 10 - rank;  // 1 is the last rank ahead
  if (t == PAWN || t == LANCE) return forward >= 2;
  if (t == KNIGHT) return forward >= 3;
  return true;
}

// Draws squares until an empty one turns up; randomPosition places at most 40 pieces on 81
// squares, so a free square always remains.
Position randomEmptySquare(std::mt19937& rng, const state::SimpleState& s) {
  for (;;) {
    const Position p(1 + static_cast<int>(rng() % 9), 1 + static_cast<int>(rng() % 9));
    if (s.boardWord(p).isEmptyCell()) return p;
  }
}

bool canPromote(Ptype t) { return t != GOLD && t != KING; }

}  // namespace

state::SimpleState randomPosition(std::mt19937& rng, const RandomPositionOptions& options) {
  state::SimpleState s;
  if (options.blackKing) s.setPiece(BLACK, randomEmptySquare(rng, s), KING);
  if (options.whiteKing) s.setPiece(WHITE, randomEmptySquare(rng, s), KING);
  // The non-king pieces of both players together; each is handed to BLACK or WHITE at random, so
  // one side may hold more than its usual share.
  const struct {
    Ptype type;
    int count;
  } kinds[] = {{PAWN, 18}, {KNIGHT, 4}, {SILVER, 4}, {GOLD, 4}, {LANCE, 4}, {BISHOP, 2}, {ROOK, 2}};
  // Indexed by player and by file 1..9 (index 0 unused); marks files that already hold an
  // unpromoted pawn.
  bool pawnOnFile[2][10] = {};
  for (const auto& kind : kinds) {
    for (int i = 0; i < kind.count; ++i) {
      const Player owner = rng() % 2 == 0 ? BLACK : WHITE;
      // A piece sent to a hand takes no square, so no empty square is drawn for it.
      if (chance(rng, options.handPercent)) {
        s.setPiece(owner, Position::STAND(), kind.type);
        continue;
      }
      const Position square = randomEmptySquare(rng, s);
      bool promoted = canPromote(kind.type) && chance(rng, options.promotedPercent);
      // A piece that could never move from its square is promoted instead: a BLACK pawn drawn on
      // rank 1 becomes a promoted pawn.
      if (!promoted && !mayStand(owner, kind.type, square.y())) promoted = canPromote(kind.type);
      // A second unpromoted pawn of one player on a file is promoted rather than moved elsewhere,
      // which keeps the two-pawn rule.
      if (kind.type == PAWN && !promoted) {
        bool& taken = pawnOnFile[playerToIndex(owner)][square.x()];
        if (taken) promoted = true;
        taken = true;
      }
      s.setPiece(owner, square, promoted ? promote(kind.type) : kind.type);
    }
  }
  s.setTurn(rng() % 2 == 0 ? BLACK : WHITE);
  s.recomputeHandsAndPawnFiles();
  return s;
}

state::SimpleState randomGamePosition(std::mt19937& rng, int plies) {
  state::SimpleState s(state::HIRATE);
  for (int i = 0; i < plies; ++i) {
    const std::vector<Move> moves = bruteForceLegalMoves(s);
    if (moves.empty()) break;
    // Each legal move is equally likely; the loop stops early when the side to move has none.
    s.makeMove(moves[rng() % moves.size()]);
  }
  return s;
}

state::SimpleState placePieces(std::initializer_list<PlacedPiece> pieces, Player turn) {
  return placePieces(std::vector<PlacedPiece>(pieces), turn);
}

state::SimpleState placePieces(const std::vector<PlacedPiece>& pieces, Player turn) {
  state::SimpleState s;
  for (const PlacedPiece& piece : pieces)
    s.setPiece(piece.owner, piece.x == 0 ? Position::STAND() : Position(piece.x, piece.y), piece.type);
  s.setTurn(turn);
  s.recomputeHandsAndPawnFiles();
  return s;
}

state::SimpleState placePiecesRestInHand(std::initializer_list<PlacedPiece> pieces, Player restTo, Player turn) {
  state::SimpleState s;
  for (const PlacedPiece& piece : pieces)
    s.setPiece(piece.owner, piece.x == 0 ? Position::STAND() : Position(piece.x, piece.y), piece.type);
  // Runs after the listed pieces, so they take their slots first and only the slots still unused
  // go to restTo's hand.
  s.putRemainingPiecesInHand(restTo);
  s.setTurn(turn);
  s.recomputeHandsAndPawnFiles();
  return s;
}

state::SimpleState withoutPieceAt(const state::SimpleState& s, Position square) {
  state::SimpleState result;
  // Rebuilds the position from scratch by replaying every used slot except the one on square, so
  // later pieces may get lower numbers.
  for (int n = 0; n < Piece::SIZE; ++n) {
    if (!s.isPieceInUse(n)) continue;
    const Piece piece = s.pieceWord(n);
    if (piece.isOnBoard() && piece.square() == square) continue;
    // A king is never held in hand; an unused king slot may still show up in a stand mask.
    if (piece == PIECE_EMPTY || (!piece.isOnBoard() && piece.ptype() == KING)) continue;
    result.setPiece(piece.owner(), piece.square(), piece.ptype());
  }
  result.setTurn(s.turn());
  result.recomputeHandsAndPawnFiles();
  return result;
}

std::vector<state::SimpleState> farPawnVariants(const state::SimpleState& s, int count) {
  std::vector<state::SimpleState> result;
  const Player attacker = s.turn();
  const Position king = s.kingSquareOf(alt(attacker));
  const Position own = s.kingSquareOf(attacker);
  for (int x = 1; x <= 9 && static_cast<int>(result.size()) < count; ++x) {
    // A file that already holds an attacker pawn is skipped, so the added pawn never makes a
    // second one.
    if (s.isPawnMaskSet(attacker, x)) continue;
    // Ranks 2 to 8 only, so the pawn never stands on the last rank of either side.
    for (int y = 2; y <= 8; ++y) {
      const Position square(x, y);
      if (!s.boardWord(square).isEmptyCell()) continue;
      // With the defending king on file 5, rank 1, the test rules out every file on ranks 1 to 3,
      // leaving ranks 4 to 8.
      if (std::abs(x - king.x()) < 5 && std::abs(y - king.y()) < 3) continue;
      // Skips the 3 by 3 block around the attacker's own king, and only when that king is on the
      // board.
      if (own.isOnBoard() && std::abs(x - own.x()) < 2 && std::abs(y - own.y()) < 2) continue;
      state::SimpleState variant = s;
      // setPiece throws once no pawn slot is free, and the variants made so far are returned.
      try {
        variant.setPiece(attacker, square, PAWN);
      } catch (const std::exception&) {
        return result;  // no pawn left to place
      }
      result.push_back(variant);
      // Only one square per file: after the first fitting rank, the loop moves on to the next
      // file.
      break;
    }
  }
  return result;
}

}  // namespace zuk::test
