/*
 * Answers whether attacker P has a move that mates at once, reading only the defender's King8Info
 * lanes, P's attack counts on a few squares and the ImmediateCheckmateTable masks. Each public
 * entry reaches findMate, which builds one MateInOneSearch. Its run tries, in a fixed order, a
 * board move onto each unguarded neighbour of the king, then a knight check, then a drop next to
 * the king. A candidate is rejected when some square it leaves uncovered keeps no attack, when a
 * line it blocks or opens spoils the mate, or when a pinned mover would leave its line. The first
 * accepted move is written to best_ when that pointer is set.
 */
#include "checkmate/immediate_checkmate.h"

#include "core/board_table.h"
#include "core/immediate_checkmate_table.h"
#include "core/ptype_table.h"

namespace zuk::checkmate {
namespace {

using state::EffectSet;
using state::King8Info;
using state::NumEffectState;

// Eight piece-number bits starting at FIRST_LONG_NUMBER; longAttackers shifts an effect set's
// long-effect bits by the same amount so both masks index pieces by number.
constexpr std::uint64_t LONG_PIECE_NUMBERS = 0xffull << 32;
constexpr int FIRST_LONG_NUMBER = 32;

// The unit step from one square toward another on a rank, file or diagonal; zero otherwise.
Offset lineStep(Position from, Position to) { return BoardTable::shortOffsetNotKnight(Offset32(to, from)); }

// neighbourMove also requires the origin or the target to be in P's promotion zone before it
// offers the promoted type.
bool canPromote(Ptype t) { return isBasic(t) && t != KING && t != GOLD; }

// One question for attacker P against the defender's king on K. Directions are P's: the
// neighbour in direction d is K - step(d), from where a piece of P attacks K by its step d,
// which is also bit d of every lane of the defender's King8Info.
template <Player P>
class MateInOneSearch {
 public:
  static constexpr Player D = alt(P);

  // The four lanes are copied once; in each mask, bit d stands for the neighbour king_ - step(d).
  MateInOneSearch(const NumEffectState& state, King8Info info, Position king, Move* best)
      : state_(state),
        king_(king),
        best_(best),
        unguardedEmpty_(info.unguardedEmptyTargets()),
        liberties_(info.liberties()),
        notOwn_(info.notOwnSquares()),
        unguarded_(info.unguardedTargets()) {}

  // Neighbours are tried lowest direction bit first. A knight on its square covers no neighbour of
  // the king, so it is tried only when the king has no liberty at all.
  bool run() const {
    for (unsigned targets = unguarded_; targets != 0; targets &= targets - 1)
      if (neighbourMove(static_cast<Direction>(std::countr_zero(targets)))) return true;
    if (liberties_ == 0 && knightCheck()) return true;
    return dropNextToKing();
  }

 private:
  static Offset step(Direction d) { return DirectionOffsetTable::offset<P>(d); }
  Position neighbour(int d) const { return king_ - step(static_cast<Direction>(d)); }
  int count(Position square) const { return state_.countEffect(P, square); }
  bool holdsDefender(Position square) const { return state_.boardWord(square).isPlayerPiece(D); }
  bool isOnBoard(Position square) const { return !state_.boardWord(square).isEdge(); }
  std::uint64_t ownLongPieces() const { return state_.onBoardMask(P).toU64() & LONG_PIECE_NUMBERS; }
  // Bit n is set when P's long piece number n is on the board and its line reaches the square.
  std::uint64_t longAttackers(Position square) const {
    return (static_cast<std::uint64_t>(state_.effectSet(square).longEffectBits()) << FIRST_LONG_NUMBER) &
           ownLongPieces();
  }

  bool neighbourMove(Direction d) const;
  bool tryType(Piece mover, Position target, Direction d, Ptype t) const;
  bool promotedRookCornerFails(Piece mover, Position target, Direction d) const;
  bool escapeRemains(Piece mover, Position target, unsigned uncovered) const;
  bool knightCheck() const;
  bool knightSquareMates(Position b, PieceMask movable, bool knightInHand) const;
  bool fileLineCut(Position b) const;
  bool diagonalLineCut(Position b) const;
  bool dropNextToKing() const;
  bool dropCutsOnlyAttack(Ptype t, Direction f) const;

  const NumEffectState& state_;
  const Position king_;
  Move* const best_;
  const unsigned unguardedEmpty_;
  const unsigned liberties_;
  const unsigned notOwn_;
  const unsigned unguarded_;
};

template <Player P>
bool MateInOneSearch<P>::neighbourMove(Direction d) const {
  const Position target = neighbour(d);
  // With one attacker only, the king takes the moving piece unless a line piece stands behind.
  if (count(target) <= 1 && !state_.hasAdditionalEffect(target, P)) return false;
  // P's own king is never tried as the mover.
  PieceMask candidates = state_.attackersOf(P, target);
  candidates.reset(Piece::kingNumber(P));
  for (; candidates.any();) {
    const Piece mover = state_.pieceWord(candidates.takeOneBit());
    const Position origin = mover.square();
    const Direction line = BoardTable::longDirection(Offset32(target, origin));
    if (line != 0) {
      // Leaving the square may open a line of the defender onto the target.
      const int behind = state_.effectedPiece(mover.number(), longToShort(line));
      if (behind != state::EffectedPieceTable::NONE && state_.pieceWord(behind).owner() == D) continue;
    }
    const Ptype q = mover.ptype();
    // Without a chance to promote the piece moves as it is. With one, the promoted type is tried
    // first, and pawn, bishop and rook are tried only promoted.
    if (!canPromote(q) || (!origin.isPromotionZone(P) && !target.isPromotionZone(P))) {
      if (tryType(mover, target, d, q)) return true;
      continue;
    }
    if (tryType(mover, target, d, promote(q))) return true;
    if (q != PAWN && q != BISHOP && q != ROOK && tryType(mover, target, d, q)) return true;
  }
  return false;
}

template <Player P>
bool MateInOneSearch<P>::tryType(Piece mover, Position target, Direction d, Ptype t) const {
  // Neighbours that type t on neighbour d would not cover. If one of them is a liberty, the king
  // steps there, so the type fails at once.
  const unsigned uncovered = ImmediateCheckmateTable::uncoveredNeighbours(t, d);
  if ((uncovered & (liberties_ | 0x100u)) != 0) return false;
  // Only a promoted rook needs the corner test; escapeRemains covers every type's uncovered
  // neighbours that hold no defender.
  if (t == PROOK && promotedRookCornerFails(mover, target, d)) return false;
  if (escapeRemains(mover, target, notOwn_ & uncovered)) return false;
  // A pinned mover must stay on the ray from its own king. For example, with the king two squares
  // below the mover on one file and the target one further up that file, both steps equal the same
  // file step, so the move is kept.
  if (state_.pinnedPieces(P).test(mover.number())) {
    const Position ownKing = state_.kingSquareOf(P);
    if (lineStep(ownKing, mover.square()) != lineStep(ownKing, target)) return false;
  }
  // The promote flag is set exactly when t differs from the mover's present type, so an unpromoted
  // try records no promotion.
  if (best_ != nullptr) {
    const Piece captured = state_.boardWord(target);
    *best_ =
        Move(mover.square(), target, t, captured.isPiece() ? captured.ptype() : PTYPE_EMPTY, t != mover.ptype(), P);
  }
  return true;
}

// A promoted rook next to the king on a diagonal covers the two far corners of its edges only
// along its lines, which a piece beside the king cuts; and a piece of the defender pinned by
// the rook itself is freed when the rook leaves.
template <Player P>
bool MateInOneSearch<P>::promotedRookCornerFails(Piece mover, Position target, Direction d) const {
  // Only a diagonal target leaves the two edge corners reachable just along the rook's lines.
  if (d != UL && d != UR && d != DL && d != DR) return false;
  // The two orthogonal neighbours of the king that also touch the target: one on the target's
  // file, one on its rank.
  const Position besides[2] = {king_ + Offset(target.x() - king_.x(), 0), king_ + Offset(0, target.y() - king_.y())};
  for (const Position beside : besides) {
    const Piece between = state_.boardWord(beside);
    if (between.isEmptyCell()) continue;
    // The square past beside, seen from the target. For example, king (5,5), target (4,4), beside
    // (4,5) give corner (4,6).
    const Position corner = beside + (beside - target);
    const Piece cornerPiece = state_.boardWord(corner);
    if (cornerPiece.isEmptyCell() || cornerPiece.isPlayerPiece(P)) {
      const int attackers = count(corner);
      // If the rook's attack on the corner is cut and nothing else reaches it, or the only
      // attacker is the mover itself, which leaves its origin, the king escapes to the corner.
      if (attackers == 0 || (attackers == 1 && state_.hasEffectByNumber(mover.number(), corner))) return true;
    }
    // The mover stood beyond beside, in line with the king, so it held the piece on beside. Once
    // the rook is on the target, that piece may capture it if its move reaches the target.
    if (mover.square() == beside + (beside - king_) && PtypeTable::effect(between.ptypeO(), beside, target).hasEffect())
      return true;
  }
  return false;
}

// Each neighbour the moved piece would not cover, holding no defender, must stay attacked: the
// piece's own attack from its origin goes, and so does every line of the attacker that the
// piece on the target would block.
template <Player P>
bool MateInOneSearch<P>::escapeRemains(Piece mover, Position target, unsigned squares) const {
  for (; squares != 0; squares &= squares - 1) {
    const Position escape = neighbour(std::countr_zero(squares));
    int attackers = count(escape);
    // The mover's attack from its origin is gone once it moves.
    if (state_.hasEffectByNumber(mover.number(), escape)) --attackers;
    // Long pieces of P, other than the mover, that reach both the escape and the target. When the
    // line runs through the target onto the escape, the piece on the target blocks it.
    const std::uint64_t lines = longAttackers(escape) & longAttackers(target) & ~(1ull << mover.number());
    for (std::uint64_t rest = lines; rest != 0; rest &= rest - 1) {
      const Position lineOrigin = state_.pieceWord(std::countr_zero(rest)).square();
      if (lineStep(lineOrigin, target) == lineStep(target, escape)) --attackers;
    }
    // No attack left on the escape, so the king can step there.
    if (attackers <= 0) return true;
  }
  return false;
}

template <Player P>
bool MateInOneSearch<P>::knightCheck() const {
  // Knights that can jump: P's unpromoted knight numbers on the board that are not pinned.
  const PieceMask movable = (state_.onBoardMask(P) & KNIGHT_NUMBERS) - state_.promotedMask() - state_.pinnedPieces(P);
  const bool inHand = state_.hasPieceOnStand(P, KNIGHT);
  if (movable.none() && !inHand) return false;
  // The two squares from which a knight attacks the king.
  for (const Direction jump : {UUR, UUL}) {
    const Position b = king_ - step(jump);
    if (knightSquareMates(b, movable, inHand)) return true;
  }
  return false;
}

template <Player P>
bool MateInOneSearch<P>::knightSquareMates(Position b, PieceMask movable, bool inHand) const {
  const Piece onB = state_.boardWord(b);
  if (onB.isEdge() || onB.isPlayerPiece(P)) return false;
  // The knight square is two steps from the king, so the king cannot take there; any unpinned
  // piece of the defender that reaches b could take the knight.
  if ((state_.attackersOf(D, b) - state_.pinnedPieces(D)).any()) return false;
  const PieceMask knights = state_.effectSet(b) & movable;
  // A drop also needs b to be empty.
  if (knights.none() && !(inHand && onB.isEmptyCell())) return false;
  if (fileLineCut(b) || diagonalLineCut(b)) return false;
  if (best_ != nullptr) {
    // The lowest-numbered knight is reported, so the move form is repeatable.
    if (knights.any())
      *best_ = Move(state_.pieceWord(knights.lowestNumber()).square(), b, KNIGHT,
                    onB.isPiece() ? onB.ptype() : PTYPE_EMPTY, false, P);
    else
      *best_ = Move(b, KNIGHT, P);
  }
  return true;
}

// Whether a knight on b cuts a lance or rook line up b's file that a neighbour of the king
// depends on.
template <Player P>
bool MateInOneSearch<P>::fileLineCut(Position b) const {
  // f1 is the king's diagonal neighbour directly up b's file from P's side.
  const Position f1 = b + step(U);
  std::uint64_t lines = longAttackers(b) & longAttackers(f1);
  const std::uint64_t lances = LANCE_NUMBERS.toU64();
  // A lance reaching both b and f1 stands behind b on that file; a rook counts only when it comes
  // up the same file through b.
  std::uint64_t cutting = lines & lances;
  for (std::uint64_t rooks = lines & ROOK_NUMBERS.toU64(); rooks != 0; rooks &= rooks - 1) {
    const int number = std::countr_zero(rooks);
    const Position origin = state_.pieceWord(number).square();
    if (origin.x() == b.x() && lineStep(origin, b) == step(U)) cutting |= 1ull << number;
  }
  if (cutting == 0) return false;
  const Piece onF1 = state_.boardWord(f1);
  if (onF1.isEdge() || onF1.isPlayerPiece(D)) return false;
  // The cut line was f1's only attack, so the king escapes there.
  if (count(f1) == 1) return true;
  // Through an empty f1 the line reaches f2 and f3, further king neighbours up the same file, and
  // may be their only attack as well.
  if (onF1.isEmptyCell()) {
    const Position f2 = f1 + step(U);
    const Position f3 = f2 + step(U);
    if (isOnBoard(f2) && !holdsDefender(f2)) {
      if (count(f2) == 1) return true;
      if (state_.boardWord(f2).isEmptyCell() && isOnBoard(f3) && !holdsDefender(f3) && count(f3) == 1) return true;
    }
  }
  return false;
}

// Whether a knight on b cuts a bishop line through the square in front of the knight squares
// that a neighbour of the king depends on.
template <Player P>
bool MateInOneSearch<P>::diagonalLineCut(Position b) const {
  // The neighbour in direction U must be free of defender pieces to matter.
  if ((notOwn_ & (1u << U)) == 0) return false;
  const Position f = neighbour(U);
  const std::uint64_t lines = longAttackers(f) & longAttackers(b) & BISHOP_NUMBERS.toU64();
  bool cuts = false;
  Position far;
  for (std::uint64_t rest = lines; rest != 0; rest &= rest - 1) {
    const Position origin = state_.pieceWord(std::countr_zero(rest)).square();
    // b lies between f and the bishop, so a knight on b blocks that diagonal. far is the next
    // square past f along it, another neighbour of the king.
    if (lineStep(f, b) == lineStep(f, origin)) {
      cuts = true;
      far = f + (f - b);
    }
  }
  if (!cuts) return false;
  if (count(f) == 1) return true;
  // Past an occupied f the bishop reaches nothing further anyway.
  if (!state_.boardWord(f).isEmptyCell()) return false;
  return isOnBoard(far) && !holdsDefender(far) && count(far) == 1;
}

template <Player P>
bool MateInOneSearch<P>::dropNextToKing() const {
  // The unguarded-empty mask fills the low byte and the liberties sit above it; the table returns
  // the kinds whose drop can mate for that pattern.
  unsigned kinds = ImmediateCheckmateTable::dropCheckmatePtypes(unguardedEmpty_ | liberties_ << 8);
  for (; kinds != 0; kinds &= kinds - 1) {
    const Ptype t = static_cast<Ptype>(std::countr_zero(kinds) + 8);
    if (!state_.hasPieceOnStand(P, t)) continue;
    // A dropped piece needs an empty neighbour with no defender guarding it.
    unsigned directions = ImmediateCheckmateTable::dropCheckmateDirections(liberties_, t) & unguardedEmpty_;
    for (; directions != 0; directions &= directions - 1) {
      const Direction f = static_cast<Direction>(std::countr_zero(directions));
      // The first drop that survives the line test is reported, and the search ends there.
      if (dropCutsOnlyAttack(t, f)) continue;
      if (best_ != nullptr) *best_ = Move(neighbour(f), t, P);
      return true;
    }
  }
  return false;
}

// Whether a piece dropped on neighbour f would stand in the only line of the attacker onto a
// neighbour it does not cover itself.
template <Player P>
bool MateInOneSearch<P>::dropCutsOnlyAttack(Ptype t, Direction f) const {
  // Neighbours in line with f that the dropped piece would not cover and that hold no defender.
  const unsigned squares = ImmediateCheckmateTable::uncoveredAlignedNeighbours(t, f) & notOwn_;
  if (squares == 0) return false;
  const Position target = neighbour(f);
  const std::uint64_t lines = longAttackers(target);
  if (lines == 0) return false;
  for (unsigned rest = squares; rest != 0; rest &= rest - 1) {
    const Position escape = neighbour(std::countr_zero(rest));
    // With two or more attacks, the escape stays attacked after one line is cut.
    if (count(escape) >= 2) continue;
    const EffectSet& reach = state_.effectSet(escape);
    std::uint64_t through = lines;
    while (through != 0 && !reach.test(std::countr_zero(through))) through &= through - 1;
    if (through == 0) continue;
    const Position lineOrigin = state_.pieceWord(std::countr_zero(through)).square();
    // The line passes through the drop square onto the escape, so the dropped piece would cut its
    // only attack.
    if (lineStep(lineOrigin, target) == lineStep(target, escape)) return true;
  }
  return false;
}

template <Player P>
bool findMate(const NumEffectState& state, King8Info info, Position king, Move* best) {
  // A defender with no king on the board is never mated.
  if (!king.isOnBoard()) return false;
  return MateInOneSearch<P>(state, info, king, best).run();
}

}  // namespace

template <Player P>
bool ImmediateCheckmate::hasCheckmateMove(const NumEffectState& state) {
  // The King8Info and the king square are both read from the state for the defender alt(P).
  return findMate<P>(state, King8Info(state.king8Info(alt(P))), state.kingSquareOf(alt(P)), nullptr);
}

template <Player P>
bool ImmediateCheckmate::hasCheckmateMove(const NumEffectState& state, King8Info defenderInfo) {
  return findMate<P>(state, defenderInfo, state.kingSquareOf(alt(P)), nullptr);
}

template <Player P>
bool ImmediateCheckmate::findCheckmateMove(const NumEffectState& state, King8Info defenderInfo, Position defenderKing,
                                           Move& best) {
  return findMate<P>(state, defenderInfo, defenderKing, &best);
}

template <Player P>
bool ImmediateCheckmate::hasCheckmateMoveWithBest(const NumEffectState& state, Move& best) {
  return findMate<P>(state, King8Info(state.king8Info(alt(P))), state.kingSquareOf(alt(P)), &best);
}

// The attacker is turned into the template argument here.
bool ImmediateCheckmate::hasCheckmateMove(Player attacker, const NumEffectState& state) {
  return attacker == BLACK ? hasCheckmateMove<BLACK>(state) : hasCheckmateMove<WHITE>(state);
}

bool ImmediateCheckmate::hasCheckmateMoveWithBest(Player attacker, const NumEffectState& state, Move& best) {
  return attacker == BLACK ? hasCheckmateMoveWithBest<BLACK>(state, best)
                           : hasCheckmateMoveWithBest<WHITE>(state, best);
}

// The templates are defined only in this file, so both players are instantiated for the callers.
#define ZUK_INSTANTIATE_IMMEDIATE_CHECKMATE(P)                                                               \
  template bool ImmediateCheckmate::hasCheckmateMove<P>(const NumEffectState&);                              \
  template bool ImmediateCheckmate::hasCheckmateMove<P>(const NumEffectState&, King8Info);                   \
  template bool ImmediateCheckmate::findCheckmateMove<P>(const NumEffectState&, King8Info, Position, Move&); \
  template bool ImmediateCheckmate::hasCheckmateMoveWithBest<P>(const NumEffectState&, Move&);
ZUK_INSTANTIATE_IMMEDIATE_CHECKMATE(BLACK)
ZUK_INSTANTIATE_IMMEDIATE_CHECKMATE(WHITE)
#undef ZUK_INSTANTIATE_IMMEDIATE_CHECKMATE

}  // namespace zuk::checkmate
