#ifndef ZUK_CORE_MOVE_H
#define ZUK_CORE_MOVE_H

#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>
#include <iosfwd>

namespace zuk {

// A move, drop or pass in one 32-bit word, passed by value everywhere:
//   bits 0-7   destination
//   bits 8-15  origin (0 for a drop)
//   bits 16-19 captured Ptype (PTYPE_EMPTY when nothing is captured)
//   bits 20-22 0
//   bit  23    promotion
//   bits 24-31 PtypeO of the moved piece after the move, as a signed byte, so the top four bits
//              are the player.
// A pass is the player alone in the top bits; its low 16 bits are 0, which tells it from any move.
// The special words MOVE_INVALID (256, no move) and MOVE_DECLARE_WIN (512) have destination 0.
class Move {
 public:
  // Every move list has room for this many moves.
  static constexpr int MAX_UNIQ_MOVES = 600;
  static constexpr int32_t INVALID_VALUE = 256;
  static constexpr int32_t DECLARE_WIN_VALUE = 512;
  static constexpr int32_t PROMOTION_BIT = 0x800000;

  constexpr Move() : move_(INVALID_VALUE) {}
  // A board move; ptype is the type after the move (the promoted type when promoting).
  constexpr Move(Position from, Position to, Ptype ptype, Ptype capturePtype, bool isPromotion, Player player)
      : move_(pack(from, to, ptype, capturePtype, isPromotion, player)) {}
  // A drop of a basic type.
  constexpr Move(Position to, Ptype ptype, Player player)
      : move_(pack(Position::STAND(), to, ptype, PTYPE_EMPTY, false, player)) {}
  static constexpr Move makeDirect(int32_t value) {
    Move m;
    m.move_ = value;
    return m;
  }
  static constexpr Move makePass(Player p) { return makeDirect(static_cast<int32_t>(static_cast<uint32_t>(p) << 28)); }
  static constexpr Move INVALID() { return makeDirect(INVALID_VALUE); }
  static constexpr Move DECLARE_WIN() { return makeDirect(DECLARE_WIN_VALUE); }

  constexpr int32_t intValue() const { return move_; }
  constexpr uint32_t uintValue() const { return static_cast<uint32_t>(move_); }

  constexpr Position to() const { return Position::makeDirect(move_ & 0xff); }
  constexpr Position from() const { return Position::makeDirect((move_ >> 8) & 0xff); }
  constexpr Ptype capturePtype() const { return static_cast<Ptype>((move_ >> 16) & 15); }
  constexpr bool isCapture() const { return capturePtype() != PTYPE_EMPTY; }
  constexpr bool isPromotion() const { return (move_ & PROMOTION_BIT) != 0; }
  // 0 or PROMOTION_BIT, the form the one-way moves of the position take.
  constexpr int32_t promoteMask() const { return move_ & PROMOTION_BIT; }
  constexpr PtypeO ptypeO() const { return static_cast<PtypeO>(move_ >> 24); }
  constexpr Ptype ptype() const { return getPtype(ptypeO()); }
  constexpr Player player() const { return static_cast<Player>(move_ >> 28); }
  // Before the move: a promoted type goes back to its basic type.
  constexpr PtypeO oldPtypeO() const { return static_cast<PtypeO>((move_ >> 24) + ((move_ >> 23) & 1) * 8); }
  constexpr Ptype oldPtype() const { return getPtype(oldPtypeO()); }
  // For a capture: the captured piece's PtypeO, owned by the opponent of the mover.
  constexpr PtypeO capturePtypeO() const { return newPtypeO(alt(player()), capturePtype()); }
  // As capturePtypeO, but PTYPEO_EMPTY when nothing is captured.
  constexpr PtypeO capturePtypeOSafe() const { return isCapture() ? capturePtypeO() : PTYPEO_EMPTY; }

  // For a normal move: the piece comes from the hand.
  constexpr bool isDrop() const { return (move_ & 0xff00) == 0; }
  constexpr bool isPass() const { return (move_ & 0xffff) == 0; }
  // A move or a drop: neither a pass nor a special word.
  constexpr bool isNormal() const { return (move_ & 0xff) != 0; }
  constexpr bool isInvalid() const { return move_ == INVALID_VALUE; }
  constexpr bool isValid() const {
    const int top = move_ >> 28;
    return to().isOnBoard() && from().isValid() && capturePtype() != KING && isValidPlayer(top);
  }
  constexpr bool isValidOrPass() const { return isPass() || isValid(); }

  // The same move seen from the other side of the board (squares rotated, owner swapped).
  constexpr Move rotate180() const {
    if (isPass()) return makePass(alt(player()));
    const Position fromRotated = isDrop() ? Position::STAND() : from().rotate180();
    return Move(fromRotated, to().rotate180(), ptype(), capturePtype(), isPromotion(), alt(player()));
  }

  constexpr bool operator==(const Move&) const = default;
  // Word order: enough for sorting and for ordered containers.
  constexpr bool operator<(const Move& o) const { return move_ < o.move_; }

  // "Move(-,PSILVER,Position(33)->Position(24),promote,capture=GOLD)", "Drop(+,PAWN,Position(55))",
  // "MOVE_PASS", "MOVE_INVALID", "MOVE_DECLARE_WIN" or "InvalidMove ..." with a newline.
  std::ostream& print(std::ostream& os) const;

 private:
  static constexpr int32_t pack(Position from, Position to, Ptype ptype, Ptype capturePtype, bool isPromotion,
                                Player player) {
    return static_cast<int32_t>(to.uintValue() + (from.uintValue() << 8) + (static_cast<uint32_t>(capturePtype) << 16) +
                                (isPromotion ? static_cast<uint32_t>(PROMOTION_BIT) : 0u) +
                                (static_cast<uint32_t>(newPtypeO(player, ptype)) << 24));
  }

  int32_t move_;
};

inline constexpr Move MOVE_INVALID = Move::INVALID();
inline constexpr Move MOVE_DECLARE_WIN = Move::DECLARE_WIN();

std::ostream& operator<<(std::ostream& os, Move m);

}  // namespace zuk

#endif
