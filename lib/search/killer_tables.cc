/*
 * Keeps, for each previous move, the two latest quiet refutations, and hands them back only once
 * each passes a check against the position. A stored move whose piece has left its origin is
 * rebuilt from another piece of a long-range kind before that check.
 */
#include "search/killer_tables.h"

#include "core/ptype_table.h"
#include "state/num_effect_state.h"

#include <iostream>

namespace zuk::search {
namespace {

// Long-range kinds have piece numbers from 32 on (lances, bishops, rooks).
constexpr int FIRST_LONG_RANGE_NUMBER = 32;

// Black's promotion zone is ranks 1 to 3, White's ranks 7 to 9.
bool inPromotionZone(Player p, Position square) { return p == BLACK ? square.y() <= 3 : square.y() >= 7; }

// The stored move v, whose piece has left its origin, as a move of another piece of the side to
// move with v's old type that attacks v's destination; v itself when there is none.
Move rebuiltFromAnotherPiece(const state::NumEffectState& position, Move v) {
  const Ptype oldType = getPtype(v.oldPtypeO());
  const Ptype kind = unpromote(oldType);
  const Player turn = position.turn();
  // Pieces are scanned in number order and the first one that qualifies is used.
  for (int number = PtypeTable::indexMin(kind); number < PtypeTable::indexLimit(kind); ++number) {
    const Piece piece = position.pieceOf(number);
    if (!piece.isOnBoard() || piece.owner() != turn || piece.ptype() != oldType) continue;
    if (!position.hasEffectByNumber(number, v.to())) continue;
    // An unpromoted piece is always rebuilt as promoting when its origin or its destination lies
    // in the zone.
    const bool promotes =
        !isPromoted(oldType) && (inPromotionZone(turn, v.to()) || inPromotionZone(turn, piece.square()));
    return Move(piece.square(), v.to(), promotes ? promote(oldType) : oldType, v.capturePtype(), promotes, turn);
  }
  return v;
}

}  // namespace

void BigramKillerTable::clear() {
  for (auto& square : table_)
    for (auto& kind : square)
      for (auto& slot : kind) slot.store(MOVE_INVALID);
}

void BigramKillerTable::setMove(Move previous, Move m) {
  if (killer_detail::isNoMove(previous) || !m.isNormal() || previous.to() == m.to()) return;
  // The PtypeO is offset by 16, so that the negative PtypeOs of one side still index from 0.
  killer_detail::pushFront(table_[previous.to().index()][keyPtypeO(previous)], m);
}

void BigramKillerTable::getMoves(const state::NumEffectState& position, Move previous,
                                 move_generation::MoveVector& out) const {
  if (killer_detail::isNoMove(previous)) return;
  const auto& slots = table_[previous.to().index()][keyPtypeO(previous)];
  for (const auto& slot : slots) {
    Move v = slot.load();
    // An empty slot ends the lookup: slot 1 is filled only by moving a slot 0 move down into it.
    if (killer_detail::isNoMove(v)) return;
    if (!v.isDrop() && position.pieceAt(v.from()).ptype() != getPtype(v.oldPtypeO())) {
      // For short-range kinds the lookup stops here, so the older slot is not tried either.
      if (PtypeTable::indexMin(unpromote(getPtype(v.oldPtypeO()))) < FIRST_LONG_RANGE_NUMBER) return;
      v = rebuiltFromAnotherPiece(position, v);
    }
    if (position.isMovePossibleQuiet(v)) out.push_back(v);
  }
}

void BigramKillerTable::dump() const {
  for (int y = 1; y <= 9; ++y)
    for (int x = 1; x <= 9; ++x) {
      const Position square(x, y);
      for (int kind = 0; kind < PTYPEOS; ++kind) {
        const Move newest = entry(square.index(), kind, 0);
        if (!newest.isNormal()) continue;
        square.print(std::cerr) << " ";
        newest.print(std::cerr);
        const Move older = entry(square.index(), kind, 1);
        if (older.isNormal()) older.print(std::cerr << " ");
        std::cerr << "\n";
      }
    }
}

void BigramKillerTable::copyFrom(const BigramKillerTable& other) {
  // Each word is copied on its own, so a copy taken while other threads write may mix older and
  // newer entries.
  for (int s = 0; s < SQUARES; ++s)
    for (int k = 0; k < PTYPEOS; ++k)
      for (int slot = 0; slot < 2; ++slot) table_[s][k][slot].store(other.entry(s, k, slot));
}

}  // namespace zuk::search
