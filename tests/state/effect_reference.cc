/*
 * Builds the expected effect bookkeeping of a position from scratch, and drives incremental moves
 * and take-backs of an EffectTable so tests can compare the two. referenceEffects walks each
 * on-board piece's steps and lines into per-cell words, line ends and stopping pieces, and
 * matchesReference checks a table against that. rebuiltTable and sameBookkeeping compare an
 * incremental table with one made by init. makeSimpleMove, makeCapture and makeDrop update state
 * and table together and return the MoveRecord that unmake needs, while changeSetsCover checks
 * that the change sets flag every difference a move made.
 */
#include "state/effect_reference.h"

#include "support/brute_force_moves.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace zuk::test {

using state::EffectSet;
using state::EffectTable;
using state::SimpleState;

namespace {

struct EffectReferenceStep {
  int dx;
  int dy;
};

// One-square steps and knight jumps for BLACK, in Direction order.
constexpr EffectReferenceStep kSteps[10] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0},  {-1, 0},
                                            {1, 1},  {0, 1},  {-1, 1},  {1, -2}, {-1, -2}};

// Steps index kSteps and are taken once. Lines index its first eight entries and repeat until the
// edge or the first occupied cell. Both are in the owner's frame, and referenceEffects negates
// them for WHITE.
struct Reach {
  std::vector<int> steps;  // Direction values 0..9
  std::vector<int> lines;  // Direction values 0..7
};

// The moves of each kind, written from the rules of the game.
Reach reachOf(Ptype t) {
  switch (t) {
    case PAWN: return {{1}, {}};
    case LANCE: return {{}, {1}};
    case KNIGHT: return {{8, 9}, {}};
    case SILVER: return {{0, 1, 2, 5, 7}, {}};
    case GOLD:
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER: return {{0, 1, 2, 3, 4, 6}, {}};
    case KING: return {{0, 1, 2, 3, 4, 5, 6, 7}, {}};
    case BISHOP: return {{}, {0, 2, 5, 7}};
    case ROOK: return {{}, {1, 3, 4, 6}};
    case PBISHOP: return {{1, 3, 4, 6}, {0, 2, 5, 7}};
    case PROOK: return {{0, 2, 5, 7}, {1, 3, 4, 6}};
    default: return {};
  }
}

// Maps a square, or a cell one step past the edge, to the index used for ref.effects and line
// ends: (1, 1) gives 18 and (5, 0) gives 81. matchesReference reads the same array through
// Position::index, so the two must agree.
int cell(int x, int y) { return x * 16 + y + 1; }

// The absolute (BLACK-frame) direction whose step is (dx, dy).
int directionOfStep(int dx, int dy) {
  // Only the eight one-square steps are searched, so a knight jump gives -1.
  for (int d = 0; d < 8; ++d)
    if (kSteps[d].dx == dx && kSteps[d].dy == dy) return d;
  return -1;
}

// The unit added to a player's attack count inside an EffectSet word, at bit 48 for BLACK and bit
// 54 for WHITE.
std::uint64_t countUnit(Player p) { return std::uint64_t{1} << (p == BLACK ? 48 : 54); }

std::string describe(Position p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

// Whether bit `bit` of the EffectSets (a piece, or a long-line flag) marks different board
// squares in the two tables.
bool bitMovedBetween(const EffectTable& a, const EffectTable& b, int bit) {
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const int i = cell(x, y);
      if (((a.effects[i].toU64() ^ b.effects[i].toU64()) >> bit) & 1) return true;
    }
  return false;
}

PieceMask onBoardOf(const SimpleState& s, Player p) {
  PieceMask m;
  for (int n = 0; n < 40; ++n)
    if (s.pieceWord(n).isOnBoard() && s.pieceWord(n).owner() == p) m.set(n);
  return m;
}

// Both words of every changedEffects set are zeroed, so after a move the sets hold only what that
// move marked.
void clearChangeSets(EffectTable& t) {
  for (auto& changed : t.changedEffects) changed.words[0] = changed.words[1] = 0;
  t.changedPieces.clearAll();
  t.effectedChanged[0].clearAll();
  t.effectedChanged[1].clearAll();
}

// The moved piece's own attacked flags at its destination, which no effect update sets.
void markMovedPiece(EffectTable& t, int number, Position to) {
  // Both players' changed flags are set for the mover, even when its attacked flag keeps its
  // value.
  for (const Player p : {BLACK, WHITE}) {
    const int pi = playerToIndex(p);
    if (t.effects[to.index()].hasEffect(p))
      t.effectedMask[pi].set(number);
    else
      t.effectedMask[pi].reset(number);
    t.effectedChanged[pi].set(number);
  }
}

// Called before clearChangeSets, so the record keeps the attacked masks and change sets from
// before the move, which unmake copies back.
void save(const EffectTable& t, MoveRecord& r) {
  for (int p = 0; p < 2; ++p) {
    r.savedEffectedMask[p] = t.effectedMask[p];
    r.savedEffectedChanged[p] = t.effectedChanged[p];
  }
  r.savedLongEffectEnds = t.longEffectEnds;
}

MoveRecord startRecord(MoveRecord::Kind kind, Piece moving) {
  MoveRecord r;
  r.kind = kind;
  r.number = moving.number();
  r.oldPiece = moving;
  return r;
}

// Copies all eight direction entries of row from onto row to; row from keeps its entries.
void copyRow(EffectTable& t, int from, int to) {
  for (int d = 0; d < 8; ++d) t.effectedPieceTable.set(to, d, t.effectedPieceTable.get(from, d));
}

}  // namespace

ReferenceEffects referenceEffects(const SimpleState& s) {
  ReferenceEffects ref;
  // Every entry starts as 0x80, so a direction in which no line stops on the piece compares
  // against that byte.
  std::memset(ref.effectedPiece, 0x80, sizeof(ref.effectedPiece));
  for (int n = 0; n < 40; ++n) {
    const Piece piece = s.pieceWord(n);
    if (!piece.isOnBoard()) continue;
    const Player owner = piece.owner();
    const int sign = owner == BLACK ? 1 : -1;
    const int x = piece.square().x(), y = piece.square().y();
    // A step adds the piece's own bit plus one to its owner's count. A line adds the same word
    // plus a flag.
    const std::uint64_t stepWord = (std::uint64_t{1} << n) | countUnit(owner);
    const Reach reach = reachOf(piece.ptype());
    for (int d : reach.steps) {
      // WHITE's steps are negated: a WHITE pawn at (5, 5) takes (0, -1) times -1 and reaches (5,
      // 6).
      const int tx = x + sign * kSteps[d].dx, ty = y + sign * kSteps[d].dy;
      if (onBoard(tx, ty)) ref.effects[cell(tx, ty)] += stepWord;
    }
    for (int d : reach.lines) {
      const int dx = sign * kSteps[d].dx, dy = sign * kSteps[d].dy;
      const int absolute = directionOfStep(dx, dy);
      // The flag sits at bit 40 + n - 32, so line pieces must be numbered 32 to 39, the range
      // longEnds is indexed by; piece 33's flag is bit 41.
      const std::uint64_t lineWord = stepWord | (std::uint64_t{1} << (40 + n - 32));
      int tx = x + dx, ty = y + dy;
      for (;; tx += dx, ty += dy) {
        // Each cell up to and including the first occupied one gets the word, and the walk stops
        // there or at the edge.
        if (!onBoard(tx, ty)) break;
        ref.effects[cell(tx, ty)] += lineWord;
        const Piece there = s.boardWord(Position(tx, ty));
        if (!there.isEmptyCell()) {
          // The blocking piece, of either owner, records which line stops on it, under the
          // absolute direction the line travels.
          ref.effectedPiece[there.number()][absolute] = static_cast<std::uint8_t>(n);
          break;
        }
      }
      // Stores the cell where the walk stopped, either the blocker's cell or the first off-board
      // one, in slot absolute / 2. A BLACK rook at (5, 1) going up ends at cell(5, 0) = 81 in slot
      // 0, and a WHITE lance's line, direction 6, uses slot 3.
      ref.longEnds[n - 32][absolute / 2] = static_cast<std::uint8_t>(cell(tx, ty));
    }
  }
  // Attacked flags need the finished counts, so they are taken in a second pass after every piece
  // has added its effects.
  for (int n = 0; n < 40; ++n) {
    const Piece piece = s.pieceWord(n);
    if (!piece.isOnBoard()) continue;
    const int x = piece.square().x(), y = piece.square().y();
    for (const Player p : {BLACK, WHITE})
      if (ref.count(p, x, y) != 0) ref.effectedMask[playerToIndex(p)].set(n);
  }
  return ref;
}

testing::AssertionResult matchesReference(const EffectTable& table, const ReferenceEffects& ref) {
  // Only the 81 board cells are compared, and the first difference in effects, line ends, stopping
  // pieces or attacked masks is reported.
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Position p(x, y);
      if (table.effectSet(p).toU64() != ref.effects[p.index()])
        return testing::AssertionFailure() << "EffectSet of " << describe(p) << " is " << std::hex
                                           << table.effectSet(p).toU64() << ", expected " << ref.effects[p.index()];
    }
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 4; ++b)
      if (table.longEffectEnds.byte(k, b) != ref.longEnds[k][b])
        return testing::AssertionFailure()
               << "line end byte " << b << " of piece " << 32 + k << " is " << int(table.longEffectEnds.byte(k, b))
               << ", expected " << int(ref.longEnds[k][b]);
  for (int n = 0; n < 40; ++n)
    for (int d = 0; d < 8; ++d)
      if (table.effectedPieceTable.get(n, d) != ref.effectedPiece[n][d])
        return testing::AssertionFailure()
               << "effected piece of " << n << " in direction " << d << " is "
               << int(table.effectedPieceTable.get(n, d)) << ", expected " << int(ref.effectedPiece[n][d]);
  for (int p = 0; p < 2; ++p)
    if (!(table.effectedMask[p] == ref.effectedMask[p]))
      return testing::AssertionFailure() << "effectedMask[" << p << "] is " << table.effectedMask[p] << ", expected "
                                         << ref.effectedMask[p];
  return testing::AssertionSuccess();
}

EffectTable rebuiltTable(const SimpleState& s) {
  EffectTable t;
  t.clear();
  t.init(s);
  // The masks init left are discarded and recomputed from the rebuilt effect sets, so they depend
  // only on the counts at each piece's square.
  for (int p = 0; p < 2; ++p) t.effectedMask[p].clearAll();
  for (int n = 0; n < 40; ++n) {
    const Piece piece = s.pieceWord(n);
    if (!piece.isOnBoard()) continue;
    for (const Player p : {BLACK, WHITE})
      if (t.effectSet(piece.square()).hasEffect(p)) t.effectedMask[playerToIndex(p)].set(n);
  }
  return t;
}

testing::AssertionResult sameBookkeeping(const EffectTable& actual, const EffectTable& expected) {
  // Unlike matchesReference, this compares every cell index below Position::SIZE, off-board ones
  // included.
  for (int i = 0; i < Position::SIZE; ++i)
    if (!(actual.effects[i] == expected.effects[i]))
      return testing::AssertionFailure() << "EffectSet of cell " << i << " (" << describe(Position::makeDirect(i))
                                         << ") is " << actual.effects[i] << ", expected " << expected.effects[i];
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 4; ++b)
      if (actual.longEffectEnds.byte(k, b) != expected.longEffectEnds.byte(k, b))
        return testing::AssertionFailure()
               << "line end byte " << b << " of piece " << 32 + k << " is " << int(actual.longEffectEnds.byte(k, b))
               << ", expected " << int(expected.longEffectEnds.byte(k, b));
  for (int n = 0; n < 40; ++n)
    for (int d = 0; d < 8; ++d)
      if (actual.effectedPieceTable.get(n, d) != expected.effectedPieceTable.get(n, d))
        return testing::AssertionFailure() << "effected piece of " << n << " in direction " << d << " is "
                                           << int(actual.effectedPieceTable.get(n, d)) << ", expected "
                                           << int(expected.effectedPieceTable.get(n, d));
  for (int p = 0; p < 2; ++p)
    if (!(actual.effectedMask[p] == expected.effectedMask[p]))
      return testing::AssertionFailure() << "effectedMask[" << p << "] is " << actual.effectedMask[p] << ", expected "
                                         << expected.effectedMask[p];
  return testing::AssertionSuccess();
}

// Both kings are placed first and the other 38 pieces one at a time. Forty pieces never fill the
// 81 squares, so an empty square always remains for the search to find.
SimpleState randomPlacement(std::mt19937& rng) {
  SimpleState s;
  auto randomEmptySquare = [&] {
    for (;;) {
      const Position p(1 + static_cast<int>(rng() % 9), 1 + static_cast<int>(rng() % 9));
      if (s.boardWord(p).isEmptyCell()) return p;
    }
  };
  s.setPiece(BLACK, randomEmptySquare(), KING);
  s.setPiece(WHITE, randomEmptySquare(), KING);
  const struct {
    Ptype type;
    int count;
  } kinds[] = {{PAWN, 18}, {KNIGHT, 4}, {SILVER, 4}, {GOLD, 4}, {LANCE, 4}, {BISHOP, 2}, {ROOK, 2}};
  for (const auto& kind : kinds)
    for (int i = 0; i < kind.count; ++i) {
      const Player owner = rng() % 2 == 0 ? BLACK : WHITE;
      // About one piece in six goes to its owner's stand. Of the rest, every kind but GOLD is
      // promoted with a chance of one in three.
      if (rng() % 6 == 0) {
        s.setPiece(owner, Position::STAND(), kind.type);
        continue;
      }
      const bool promoted = kind.type != GOLD && rng() % 3 == 0;
      s.setPiece(owner, randomEmptySquare(), promoted ? promote(kind.type) : kind.type);
    }
  return s;
}

// The order keeps the cells in step with each table call. The mover's effects leave from and its
// stopping-piece row is cleared. Then to is filled before lines are cut there, and from is emptied
// before lines are extended through it.
MoveRecord makeSimpleMove(EditableState& s, EffectTable& t, Position from, Position to, bool promoteIt) {
  MoveRecord r = startRecord(MoveRecord::SIMPLE, s.boardWord(from));
  r.newPiece = r.oldPiece.withSquare(to);
  if (promoteIt) r.newPiece = r.newPiece.promote();
  save(t, r);
  clearChangeSets(t);
  const int n = r.number;
  s.setPieceWord(n, r.newPiece);
  t.removeEffect(s, r.oldPiece.ptypeO(), from, n);
  t.effectedPieceTable.clearRow(n);
  s.setCell(to, r.newPiece);
  t.cutLongEffects(s, to, n);
  s.setCell(from, PIECE_EMPTY);
  t.extendLongEffects(s, from);
  t.addEffect(s, r.newPiece.ptypeO(), to, n);
  markMovedPiece(t, n, to);
  return r;
}

// Lines that stopped on the captured piece already ended at to, so unlike a simple move nothing is
// cut there. Only the lines through from are extended.
MoveRecord makeCapture(EditableState& s, EffectTable& t, Position from, Position to, bool promoteIt) {
  MoveRecord r = startRecord(MoveRecord::CAPTURE, s.boardWord(from));
  r.newPiece = r.oldPiece.withSquare(to);
  if (promoteIt) r.newPiece = r.newPiece.promote();
  r.capturedPiece = s.boardWord(to);
  r.captured = r.capturedPiece.number();
  save(t, r);
  clearChangeSets(t);
  const int n = r.number, c = r.captured;
  s.setPieceWord(n, r.newPiece);
  t.removeEffect(s, r.capturedPiece.ptypeO(), to, c);
  t.removeEffect(s, r.oldPiece.ptypeO(), from, n);
  // The lines that stopped on the captured piece now stop on the mover.
  copyRow(t, c, n);
  t.effectedPieceTable.clearRow(c);
  // The captured piece's word becomes its captured form, and further down its attacked flags are
  // cleared and marked changed for both players.
  s.setPieceWord(c, r.capturedPiece.captured());
  s.setCell(to, r.newPiece);
  s.setCell(from, PIECE_EMPTY);
  t.extendLongEffects(s, from);
  t.addEffect(s, r.newPiece.ptypeO(), to, n);
  for (int p = 0; p < 2; ++p) {
    t.effectedMask[p].reset(c);
    t.effectedChanged[p].set(c);
  }
  markMovedPiece(t, n, to);
  return r;
}

// Unlike the other moves, lines are cut and the effect is added before to is filled, and no
// promotion is applied.
MoveRecord makeDrop(EditableState& s, EffectTable& t, int number, Position to) {
  MoveRecord r = startRecord(MoveRecord::DROP, s.pieceWord(number));
  r.newPiece = r.oldPiece.withSquare(to);
  save(t, r);
  clearChangeSets(t);
  s.setPieceWord(number, r.newPiece);
  t.cutLongEffects(s, to, number);
  t.addEffect(s, r.newPiece.ptypeO(), to, number);
  s.setCell(to, r.newPiece);
  markMovedPiece(t, number, to);
  return r;
}

// Each case replays its move's steps in reverse, using the undo, restore and quiet calls. The
// saved attacked masks, changed flags and line ends are then copied back from the record rather
// than recomputed.
void unmake(EditableState& s, EffectTable& t, const MoveRecord& r) {
  const int n = r.number;
  const Position to = r.newPiece.square();
  switch (r.kind) {
    case MoveRecord::SIMPLE: {
      const Position from = r.oldPiece.square();
      s.setPieceWord(n, r.oldPiece);
      t.undoEffect(s, r.newPiece.ptypeO(), to, n);
      s.setCell(from, r.oldPiece);
      t.effectedPieceTable.clearRow(n);
      t.cutLongEffectsQuiet(s, from, n);
      s.setCell(to, PIECE_EMPTY);
      t.extendLongEffectsQuiet(s, to);
      t.restoreEffect(s, r.oldPiece.ptypeO(), from, n);
      break;
    }
    case MoveRecord::CAPTURE: {
      const Position from = r.oldPiece.square();
      const int c = r.captured;
      s.setPieceWord(n, r.oldPiece);
      t.undoEffect(s, r.newPiece.ptypeO(), to, n);
      copyRow(t, n, c);
      t.effectedPieceTable.clearRow(n);
      s.setCell(to, r.capturedPiece);
      s.setPieceWord(c, r.capturedPiece);
      s.setCell(from, r.oldPiece);
      t.cutLongEffectsQuiet(s, from, n);
      t.restoreEffect(s, r.oldPiece.ptypeO(), from, n);
      t.restoreEffect(s, r.capturedPiece.ptypeO(), to, c);
      break;
    }
    case MoveRecord::DROP:
      s.setCell(to, PIECE_EMPTY);
      t.undoEffect(s, r.newPiece.ptypeO(), to, n);
      t.extendLongEffectsQuiet(s, to);
      s.setPieceWord(n, r.oldPiece);
      t.effectedPieceTable.clearRow(n);
      break;
  }
  // After a take-back, the first word of both changedEffects sets is filled with ones and
  // changedPieces gets its low 40 bits set.
  t.changedEffects[0].words[0] = t.changedEffects[1].words[0] = ~std::uint64_t{0};
  t.changedPieces = PieceMask(0xffffffffffull);
  for (int p = 0; p < 2; ++p) {
    t.effectedMask[p] = r.savedEffectedMask[p];
    t.effectedChanged[p] = r.savedEffectedChanged[p];
  }
  t.longEffectEnds = r.savedLongEffectEnds;
}

// Passes when every difference between the two tables is flagged in after's change sets;
// excludedPiece is skipped only in the attacked-mask check.
testing::AssertionResult changeSetsCover(const SimpleState& beforeState, const EffectTable& before,
                                         const SimpleState& afterState, const EffectTable& after, int excludedPiece) {
  const PieceMask onBefore[2] = {onBoardOf(beforeState, BLACK), onBoardOf(beforeState, WHITE)};
  const PieceMask onAfter[2] = {onBoardOf(afterState, BLACK), onBoardOf(afterState, WHITE)};
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Position p(x, y);
      const EffectSet& b = before.effectSet(p);
      const EffectSet& a = after.effectSet(p);
      const bool marked[2] = {after.changedEffects[0].test(p), after.changedEffects[1].test(p)};
      if (!marked[0] && !marked[1] && !(a == b))
        return testing::AssertionFailure() << "changedEffects misses " << describe(p);
      // An unmarked player's view must match once each set is limited to that player's on-board
      // pieces, before and after.
      for (int pi = 0; pi < 2; ++pi)
        if (!marked[pi] && !((a & onAfter[pi]) == (b & onBefore[pi])))
          return testing::AssertionFailure() << "changedEffects[" << pi << "] misses " << describe(p);
    }
  // Bits 0 to 47 are the 40 piece bits and the eight line flags. Any of them that marks different
  // cells needs its changedPieces bit.
  for (int bit = 0; bit < 48; ++bit)
    if (bitMovedBetween(before, after, bit) && !((after.changedPieces.toU64() >> bit) & 1))
      return testing::AssertionFailure() << "changedPieces misses bit " << bit;
  for (int n = 0; n < 40; ++n) {
    if (n == excludedPiece) continue;
    for (int pi = 0; pi < 2; ++pi)
      if (before.effectedMask[pi].test(n) != after.effectedMask[pi].test(n) && !after.effectedChanged[pi].test(n))
        return testing::AssertionFailure() << "effectedChanged[" << pi << "] misses " << n;
  }
  return testing::AssertionSuccess();
}

}  // namespace zuk::test
