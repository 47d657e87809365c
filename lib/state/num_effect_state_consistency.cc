// Equality of NumEffectState and the self-checks that compare its incrementally kept fields
// with a rebuild from scratch. Nothing in the engine calls the checks; tests and debugging do,
// so they favour plain, independent recomputation over speed.

#include "core/csa_names.h"
#include "state/king8_info.h"
#include "state/num_effect_state.h"

#include <iostream>

namespace zuk::state {
namespace {

// The board squares a piece attacks, read from a state's attack sets.
SquareSet attackedSquares(const NumEffectState& state, int number) {
  SquareSet squares{{0, 0, 0}};
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      if (state.hasEffectByNumber(number, Position(x, y))) squares.set(Position(x, y));
  return squares;
}

const SimpleState& positionOf(const NumEffectState& state) { return state; }

void reportEffectDifferences(const NumEffectState& state, const EffectTable& stored, const EffectTable& ideal) {
  std::ostream& os = std::cerr;
  os << "Effect error 1" << std::endl;
  os << positionOf(state);
  // Ranks 1 to 9, and files 9 down to 1 within each rank; only squares whose stored and rebuilt
  // attack sets differ are printed.
  for (int y = 1; y <= 9; ++y) {
    for (int x = 9; x >= 1; --x) {
      const Position square(x, y);
      if (stored.effectSet(square) == ideal.effectSet(square)) continue;
      os << square << ",real=" << stored.effectSet(square) << ",ideal=" << ideal.effectSet(square) << std::endl;
    }
  }
  // Then every piece number in each of the eight directions of the effected-piece table, with v1
  // the stored entry and v2 the rebuilt one.
  for (int n = 0; n < Piece::SIZE; ++n) {
    for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d) {
      const int v1 = stored.effectedPieceTable.get(n, d);
      const int v2 = ideal.effectedPieceTable.get(n, d);
      if (v1 == v2) continue;
      os << "piece=" << state.pieceWord(n) << ",num=" << n << ",d=" << directionName(static_cast<Direction>(d))
         << ",v1=" << v1 << ",v2=" << v2 << std::endl;
    }
  }
  stored.effectedPieceTable.print(os);
  os << std::endl;
}

// The pin and King8Info checks of one player whose king is on the board.
bool isKingDataConsistent(const NumEffectState& state, Player p, bool showError) {
  // The pins are recomputed from the attack sets alone, so the result does not depend on the
  // stored king line ends the incremental updates keep.
  const PieceMask pinned = state.pinnedPiecesByEffect(state.kingSquareOf(p), p);
  // Only bits of P's pieces on the board are compared; any bit the stored mask holds for another
  // piece is ignored.
  const PieceMask stored = state.pinMask(p) & state.onBoardMask(p);
  if (!(stored == pinned)) {
    if (showError) {
      std::cerr << "pin for " << p << " differs " << stored << " " << pinned << "\n";
    }
    return false;
  }
  const King8Info kept(state.king8Info(p));
  // King8Info is rebuilt from the whole state against the opponent, independently of the refresh
  // rules a move applies.
  const King8Info recomputed = makeKing8InfoAgainst(alt(p), state);
  if (!(kept == recomputed)) {
    if (showError) std::cerr << "king8info for " << p << " differs \n" << kept << "\n" << recomputed << "\n";
    return false;
  }
  return true;
}

}  // namespace

bool NumEffectState::isConsistent(bool showError) const {
  if (!SimpleState::isConsistent(showError)) {
    if (showError) std::cerr << "error before effect\n";
    return false;
  }

  // A fresh table is cleared and built from the board, then compared field for field with the
  // incrementally kept one.
  EffectTable ideal;
  ideal.clear();
  ideal.init(*this);
  if (!(effectTable_ == ideal)) {
    if (showError) reportEffectDifferences(*this, effectTable_, ideal);
    return false;
  }

  for (const Player p : {BLACK, WHITE}) {
    // Pins and King8Info are checked only for a player whose king stands on the board.
    if (!kingSquareOf(p).isOnBoard()) continue;
    if (!isKingDataConsistent(*this, p, showError)) return false;
  }

  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = pieceWord(n);
    if (!piece.isOnBoard()) continue;
    // For each piece on the board, its promoted bit must agree with its piece word; pieces in hand
    // are not checked.
    if (promotedMask_.test(n) != piece.isPromoted()) {
      if (showError)
        std::cerr << "promoted differs " << piece << " " << promotedMask_ << " " << (promotedMask_.test(n) ? 1 : 0)
                  << "\n";
      return false;
    }
  }
  return true;
}

bool NumEffectState::isConsistentAfterMove(const NumEffectState& previous, Move move, bool showError) const {
  std::ostream& os = std::cerr;
  // Prints only when showError is set and always returns false, so each failed check can end with
  // return describe(...).
  auto describe = [&](auto&& what) {
    if (showError) {
      what();
    }
    return false;
  };

  // The attacked squares of every piece in both states are computed up front, since the
  // changedPieces check below compares them piece by piece.
  SquareSet now[Piece::SIZE];
  SquareSet before[Piece::SIZE];
  for (int n = 0; n < Piece::SIZE; ++n) {
    now[n] = attackedSquares(*this, n);
    before[n] = attackedSquares(previous, n);
  }

  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      const Position s(x, y);
      const bool changedBlack = changedEffects(BLACK).test(s);
      const bool changedWhite = changedEffects(WHITE).test(s);
      // A square whose attack set changed must be marked for at least one player; the loop below
      // then asks the same of each player's own attackers.
      if (!changedBlack && !changedWhite && !(effectSet(s) == previous.effectSet(s)))
        return describe([&] { os << "changedEffects unset\n" << positionOf(*this) << move << s << "\n"; });
      for (const Player p : {BLACK, WHITE}) {
        if (changedEffects(p).test(s)) continue;
        if (attackersOf(p, s) == previous.attackersOf(p, s)) continue;
        return describe([&] {
          os << "changedEffects unset for " << p << "\n" << positionOf(*this) << move << s << "\n";
        });
      }
    }
  }

  for (int n = 0; n < Piece::SIZE; ++n) {
    // A piece whose set of attacked squares differs between the two states must be listed in
    // changedPieces.
    if (now[n] == before[n] || changedPieces().test(n)) continue;
    return describe([&] {
      os << "changedPieces() unset\n" << positionOf(*this) << move << n << " ";
      now[n].print(os);
      os << " != ";
      before[n].print(os);
      os << "\n";
    });
  }

  // The piece that stood on the destination before the move; -1 when the square was empty, so that
  // no number is skipped below.
  const Piece captured = previous.boardWord(move.to());
  const int capturedNumber = captured.isPiece() ? captured.number() : -1;
  for (int n = 0; n < Piece::SIZE; ++n) {
    if (n == capturedNumber) continue;
    for (const Player p : {BLACK, WHITE}) {
      // A piece whose attacked flag for p flipped must be marked in effectedChanged(p); the
      // captured piece is exempt because a capture resets its flags directly.
      if (effectedMask(p).test(n) == previous.effectedMask(p).test(n) || effectedChanged(p).test(n)) continue;
      return describe([&] {
        os << "effectedChanged(" << p << ") unset\n"
           << positionOf(*this) << move << n << " " << effectedMask(p) << " != " << previous.effectedMask(p) << "\n";
      });
    }
  }
  return true;
}

void NumEffectState::printWithEffects(std::ostream& os) const {
  os << positionOf(*this);
  // Each rank is printed with every square's piece followed by its attack set, then one line per
  // piece in hand, with its kind unpromoted.
  for (int y = 1; y <= 9; ++y) {
    os << "P" << y;
    for (int x = 9; x >= 1; --x) {
      const Position square(x, y);
      os << record::csa::pieceToStr(boardWord(square));
      printPieceMask(os, effectSet(square));
    }
    os << std::endl;
  }
  for (const Player p : {BLACK, WHITE}) {
    standMask(p).forEach([&](int n) {
      os << (p == BLACK ? "P+00" : "P-00") << record::csa::ptypeToStr(unpromote(pieceWord(n).ptype())) << std::endl;
    });
  }
}

bool operator==(const NumEffectState& a, const NumEffectState& b) {
  if (!(a.effectTable() == b.effectTable())) return false;
  for (const Player p : {BLACK, WHITE})
    if (!(a.onBoardMask(p) == b.onBoardMask(p))) return false;
  if (!(a.promotedMask() == b.promotedMask())) return false;
  for (const Player p : {BLACK, WHITE})
    if (!(a.pinMask(p) == b.pinMask(p))) return false;
  // The king line ends are compared for both players in each of the eight directions before the
  // base position is compared.
  for (const Player p : {BLACK, WHITE})
    for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d)
      if (a.kingLineEnd(p, static_cast<Direction>(d)) != b.kingLineEnd(p, static_cast<Direction>(d))) return false;
  return static_cast<const SimpleState&>(a) == static_cast<const SimpleState&>(b);
}

}  // namespace zuk::state
