/*
 * Estimates game progress as the wrapped sum of learned table entries kept in per-player integer
 * fields. The fields cover king-area effects and balance, the opponent's material aimed at the
 * king, the opponent's hand, and each piece's offset from both kings. The constructor builds every
 * field from a position; update<P> then refreshes only what a move by P can change. update<P> must
 * be given the state after the move, since it reads hand counts, king squares and changed effects
 * from it. Attacker counts feed the hand term but are not summed themselves, and all arithmetic
 * wraps.
 */
#include "eval/ml/new_progress.h"

#include "core/centering_5x3_table.h"
#include "core/ptype_table.h"
#include "eval/ml/wrapping_arithmetic.h"
#include "state/king_area_tables.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

constexpr PieceMask PROMOTABLE_MINOR_NUMBERS = PAWN_NUMBERS | KNIGHT_NUMBERS | SILVER_NUMBERS | LANCE_NUMBERS;
constexpr int MAX_PROMOTED_ATTACKERS = 4;

// A square as P sees the board: unchanged for BLACK, turned round for WHITE.
template <Player P>
Position inFrameOf(Position square) {
  return P == BLACK ? square : square.rotate180();
}

// The hand kinds in the order the stand term walks them.
constexpr Ptype HAND_KINDS[] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

// ProgressKingRelative entry of a piece of `owner`, type t, on `piece`, seen from `king`;
// w = 0 for the king of the owner's opponent, 1 for the owner's own king.
int kingRelativeEntry(int w, Ptype t, Player owner, Position piece, Position king) {
  const int dx = piece.x() - king.x();
  const int dr = owner == BLACK ? king.y() - piece.y() : piece.y() - king.y();
  // The table holds 2 king blocks, each of 14 type blocks of 153 entries (2142 = 14 x 153). Within
  // a type block the entry is 17 x |dx| + dr + 8, with dr counted from the owner's side. Example:
  // dx = -1 and dr = 3 give 17 + 11 = 28.
  return NewProgress::tables().kingRelative[2142 * w + 153 * (t - 2) + 17 * std::abs(dx) + (dr + 8)];
}

}  // namespace

NewProgress::NewProgress(const NumEffectState& state) {
  for (Player p : {BLACK, WHITE}) {
    const Player o = alt(p);
    int sum = 0;
    for (Ptype kind : HAND_KINDS) {
      const int first = PtypeTable::indexMin(kind);
      // Entry first + i stands for the (i + 1)-th piece of a kind in hand, so three pawns add the
      // pawn kind's first three entries.
      for (int i = 0; i < state.handCount(o, kind); ++i) sum = wrappingAdd(sum, tables_.stand[first + i]);
    }
    // Player p's field holds the hand of p's opponent.
    opponent_stand_[playerToIndex(p)] = sum;
  }
  // Without both kings only the stand fields are computed, and update rebuilds the whole object
  // until both kings are back.
  if (!bothKingsOnBoard(state)) return;
  kingAreaEffectSums<BLACK>(state);
  kingAreaEffectSums<WHITE>(state);
  // kingAreaFeatures<P> stores the opponent's attacker counts near P's king, which
  // handAndKingTerm<P> reads, so it must run first.
  kingAreaFeatures<BLACK>(state);
  kingAreaFeatures<WHITE>(state);
  hand_attack_[playerToIndex(BLACK)] = handAndKingTerm<BLACK>(*this, state);
  hand_attack_[playerToIndex(WHITE)] = handAndKingTerm<WHITE>(*this, state);
  kingRelativeFeatures(state);
}

template <Player P>
void NewProgress::kingAreaEffectSums(const NumEffectState& state) {
  constexpr Player O = alt(P);
  const Position king = inFrameOf<P>(state.kingSquareOf(P));
  // k numbers the 81 king squares in P's frame. Each square owns 150 slots: ten for each of the 15
  // squares of the 5 x 3 area.
  const int k = 9 * (king.x() - 1) + (king.y() - 1);
  const Position centre = Centering5x3Table::centre(king);
  const std::int32_t* attackRow = tables_.attackTable + 150 * k;
  const std::int32_t* defenseRow = tables_.defenseTable + 150 * k;
  int attack = 0;
  int defense = 0;
  for (int i = 0; i < 5; ++i)
    for (int l = 0; l < 3; ++l) {
      const int j = 3 * i + l;
      // Squares are laid out around the area's centre in P's frame, then turned back to the board
      // for the effect counts.
      const Position square = inFrameOf<P>(Position(centre.x() - 2 + i, centre.y() - 1 + l));
      const int a = state.countEffect(O, square);
      const int b = state.countEffect(P, square);
      const std::int32_t* attackSlots = attackRow + 10 * j;
      const std::int32_t* defenseSlots = defenseRow + 10 * j;
      // The multiplier takes the count as it is, the lookup the count clamped to 8.
      attack = wrappingAdd(attack, wrappingAdd(wrappingMul(a, attackSlots[0]), attackSlots[1 + std::min(a, 8)]));
      defense = wrappingAdd(defense, wrappingAdd(wrappingMul(b, defenseSlots[0]), defenseSlots[1 + std::min(b, 8)]));
    }
  king_area_attack_[playerToIndex(P)] = attack;
  king_area_defense_[playerToIndex(P)] = defense;
}

template <Player P>
void NewProgress::kingAreaFeatures(const NumEffectState& state) {
  constexpr Player O = alt(P);
  const Position king = state.kingSquareOf(P);
  int balance = 0;
  PieceMask attackers;
  for (int x = std::max(1, king.x() - 2); x <= std::min(9, king.x() + 2); ++x)
    for (int y = std::max(1, king.y() - 2); y <= std::min(9, king.y() + 2); ++y) {
      const Position square(x, y);
      const auto& effects = state.effectSet(square);
      // This is the opponent's lead in effects, clamped to -2..2, so a lead of 3 reads as 2.
      const int d = std::clamp(effects.countEffect(O) - effects.countEffect(P), -2, 2);
      const int dx = x - king.x();
      const int dr = P == BLACK ? y - king.y() : king.y() - y;
      // dr runs -2..2 from P's side, |dx| 0..2 and d + 2 0..4, so indices stay within 0..74.
      // Example: dr = -1, |dx| = 1 and d = 2 give 15 + 5 + 4 = 24.
      balance = wrappingAdd(balance, tables_.effectBalance[15 * (dr + 2) + 5 * std::abs(dx) + (d + 2)]);
      // Pieces of both players with effects on the area are gathered here, and countAttackers
      // keeps only O's on-board ones.
      attackers |= effects.attackers();
    }
  king_area_balance_[playerToIndex(P)] = balance;
  countAttackers<O>(state, attackers);
}

template <Player O>
void NewProgress::countAttackers(const NumEffectState& state, PieceMask attackers) {
  const PieceMask own = attackers & state.onBoardMask(O);
  const PieceMask promoted = state.promotedMask();
  const int index = playerToIndex(O);
  attacker_count_[ROOK_ATTACKERS][index] = (own & ROOK_NUMBERS).countBit();
  attacker_count_[BISHOP_ATTACKERS][index] = (own & BISHOP_NUMBERS).countBit();
  attacker_count_[GOLD_ATTACKERS][index] = (own & GOLD_NUMBERS).countBit();
  // Promoted silvers are removed here and counted instead among the promoted attackers, which are
  // capped at MAX_PROMOTED_ATTACKERS.
  attacker_count_[SILVER_ATTACKERS][index] = ((own & SILVER_NUMBERS) - promoted).countBit();
  attacker_count_[PROMOTED_ATTACKERS][index] =
      std::min(MAX_PROMOTED_ATTACKERS, (own & PROMOTABLE_MINOR_NUMBERS & promoted).countBit());
}

void NewProgress::kingRelativeFeatures(const NumEffectState& state) {
  int opponentKing[PLAYER_SIZE] = {0, 0};
  int ownKing[PLAYER_SIZE] = {0, 0};
  // Kings are skipped. Every other piece on the board adds one entry against the opponent's king
  // and one against its own king.
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard() || piece.ptype() == KING) continue;
    const Player owner = piece.owner();
    const int q = playerToIndex(owner);
    opponentKing[q] = wrappingAdd(
        opponentKing[q], kingRelativeEntry(0, piece.ptype(), owner, piece.square(), state.kingSquareOf(alt(owner))));
    ownKing[q] =
        wrappingAdd(ownKing[q], kingRelativeEntry(1, piece.ptype(), owner, piece.square(), state.kingSquareOf(owner)));
  }
  for (int q = 0; q < PLAYER_SIZE; ++q) {
    opponent_king_relative_[q] = opponentKing[q];
    own_king_relative_[q] = ownKing[q];
  }
}

template <Player P>
int NewProgress::handAndKingTerm(const NewProgress& progress, const NumEffectState& state) {
  constexpr Player O = alt(P);
  const Position king = state.kingSquareOf(P);
  // The file folds onto 1..5 and the rank counts from P's side, as the two tables index them.
  const int xf = king.x() <= 5 ? king.x() : 10 - king.x();
  const int rank = P == BLACK ? king.y() : 10 - king.y();
  const int r = state.handCount(O, ROOK) + progress.attackerCount(ROOK_ATTACKERS, O);
  const int b = state.handCount(O, BISHOP) + progress.attackerCount(BISHOP_ATTACKERS, O);
  const int g = state.handCount(O, GOLD) + progress.attackerCount(GOLD_ATTACKERS, O);
  const int s = state.handCount(O, SILVER) + progress.attackerCount(SILVER_ATTACKERS, O);
  const int t = progress.attackerCount(PROMOTED_ATTACKERS, O);
  // This mixed-radix index encodes the opponent's material. Example: r = 1, b = 0, g = 2, s = 1, t
  // = 0 gives 375 + 50 + 5 = 430.
  const int m = 375 * r + 125 * b + 25 * g + 5 * s + t;
  return wrappingAdd(tables_.attackMaterialX[5 * m + xf - 1], tables_.attackMaterialY[9 * m + rank - 1]);
}

template <Player P>
void NewProgress::updateOpponentStand(const NumEffectState& state, Move move) {
  // P's hand is the stand term of P's opponent's field.
  int& field = opponent_stand_[playerToIndex(alt(P))];
  if (move.isDrop()) {
    const Ptype kind = move.ptype();
    // The hand count is already the one after the drop, which is the slot the constructor used for
    // the dropped piece. Example: with three pawns in hand, one dropped, the count is 2 and entry
    // first + 2 is removed.
    field = wrappingSub(field, tables_.stand[PtypeTable::indexMin(kind) + state.handCount(P, kind)]);
  } else if (move.isCapture()) {
    const Ptype kind = unpromote(move.capturePtype());
    // The captured kind is unpromoted, and the count already includes the new piece, so - 1 gives
    // its slot. Example: one silver before and two after means entry first + 1 is added.
    field = wrappingAdd(field, tables_.stand[PtypeTable::indexMin(kind) + state.handCount(P, kind) - 1]);
  }
}

template <Player P>
void NewProgress::adjustKingRelative(const NumEffectState& state, Move move) {
  constexpr Player O = alt(P);
  const Position ownKing = state.kingSquareOf(P);
  const Position opponentKing = state.kingSquareOf(O);
  int& opponentField = opponent_king_relative_[playerToIndex(P)];
  int& ownField = own_king_relative_[playerToIndex(P)];
  // A dropped piece has no board entries to remove. For a moved piece, the entries under its old
  // type and square are removed.
  if (!move.isDrop()) {
    opponentField = wrappingSub(opponentField, kingRelativeEntry(0, move.oldPtype(), P, move.from(), opponentKing));
    ownField = wrappingSub(ownField, kingRelativeEntry(1, move.oldPtype(), P, move.from(), ownKing));
  }
  // The piece's new type, promoted or not, is added at the destination.
  opponentField = wrappingAdd(opponentField, kingRelativeEntry(0, move.ptype(), P, move.to(), opponentKing));
  ownField = wrappingAdd(ownField, kingRelativeEntry(1, move.ptype(), P, move.to(), ownKing));
  if (move.isCapture()) {
    const Ptype captured = move.capturePtype();
    int& theirOpponentField = opponent_king_relative_[playerToIndex(O)];
    int& theirOwnField = own_king_relative_[playerToIndex(O)];
    // The captured piece was O's. Its entries, under its type as it stood, are removed, with P's
    // king serving as O's opponent king.
    theirOpponentField = wrappingSub(theirOpponentField, kingRelativeEntry(0, captured, O, move.to(), ownKing));
    theirOwnField = wrappingSub(theirOwnField, kingRelativeEntry(1, captured, O, move.to(), opponentKing));
  }
}

template <Player P>
void NewProgress::update(const NumEffectState& state, Move move) {
  if (move.isPass()) return;
  if (!bothKingsOnBoard(state)) {
    *this = NewProgress(state);
    return;
  }
  constexpr Player O = alt(P);
  const SquareSet changed = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  const bool kingMoved = move.ptype() == KING;
  const Position opponentKing = state.kingSquareOf(O);
  const Position ownKing = state.kingSquareOf(P);

  // A changed effect in the 5 x 5 area around O's king redoes O's balance, P's attacker counts and
  // O's hand term. Without such a change, a drop or capture still alters the hand counts that the
  // hand term reads.
  if (changed.intersects(Area5x5Table::area(opponentKing))) {
    kingAreaFeatures<O>(state);
    hand_attack_[playerToIndex(O)] = handAndKingTerm<O>(*this, state);
  } else if (move.isDrop() || move.isCapture()) {
    hand_attack_[playerToIndex(O)] = handAndKingTerm<O>(*this, state);
  }
  // A king move shifts the area itself, so P's side is redone even when no effect changed.
  if (kingMoved || changed.intersects(Area5x5Table::area(ownKing))) {
    kingAreaFeatures<P>(state);
    hand_attack_[playerToIndex(P)] = handAndKingTerm<P>(*this, state);
  }
  // The effect sums look only at the inner 5 x 3 area.
  if (changed.intersects(Area5x3InnerTable::area(opponentKing))) kingAreaEffectSums<O>(state);
  if (kingMoved || changed.intersects(Area5x3InnerTable::area(ownKing))) kingAreaEffectSums<P>(state);

  updateOpponentStand<P>(state, move);
  // Every king-relative entry depends on the king squares, so a king move recomputes them all;
  // other moves adjust only the entries they touch.
  if (kingMoved) {
    kingRelativeFeatures(state);
    return;
  }
  adjustKingRelative<P>(state, move);
}

int NewProgress::rawValue() const {
  int sum = 0;
  for (int q = 0; q < PLAYER_SIZE; ++q) {
    // Attacker counts are not summed; they enter only through the hand terms.
    for (int field : {king_area_attack_[q], hand_attack_[q], opponent_stand_[q], king_area_balance_[q],
                      king_area_defense_[q], opponent_king_relative_[q], own_king_relative_[q]})
      sum = wrappingAdd(sum, field);
  }
  return sum;
}

// The raw value is clamped to 0..maxProgress - 2 and then halved. Example: a raw value of -5 gives
// 0, and 37 gives 18 when it is below the cap.
int NewProgress::progress() const { return std::max(0, std::min(rawValue(), tables_.maxProgress - 2)) / 2; }

std::array<int, NewProgress::FIELD_COUNT> NewProgress::fields() const {
  const int b = playerToIndex(BLACK);
  const int w = playerToIndex(WHITE);
  std::array<int, FIELD_COUNT> out{};
  int i = 0;
  auto both = [&](const int* field) {
    out[i++] = field[b];
    out[i++] = field[w];
  };
  both(king_area_attack_);
  both(hand_attack_);
  both(opponent_stand_);
  both(king_area_balance_);
  // The defence pair is kept WHITE first.
  out[i++] = king_area_defense_[w];
  out[i++] = king_area_defense_[b];
  for (int kind = 0; kind < ATTACKER_KINDS; ++kind) both(attacker_count_[kind]);
  both(opponent_king_relative_);
  both(own_king_relative_);
  return out;
}

// These explicit instantiations make update and handAndKingTerm available for both players to
// callers in other files.
template void NewProgress::update<BLACK>(const NumEffectState&, Move);
template void NewProgress::update<WHITE>(const NumEffectState&, Move);
template int NewProgress::handAndKingTerm<BLACK>(const NewProgress&, const NumEffectState&);
template int NewProgress::handAndKingTerm<WHITE>(const NewProgress&, const NumEffectState&);

}  // namespace zuk::eval::ml
