// Comparing two evaluation objects field by field: the check that an updated object equals one
// built from scratch on the same position.
#include "eval/ml/open_mid_ending_eval.h"

#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string>

namespace zuk::eval::ml {

using state::NumEffectState;

namespace {

// Each overload writes one field's value for the difference message; the 32-bit and mask values
// print in hex and switch the stream back to decimal, so the values written after them still print
// in decimal.
void describe(std::ostream& os, int v) { os << v; }
void describe(std::ostream& os, bool v) { os << v; }
void describe(std::ostream& os, std::uint32_t v) { os << "0x" << std::hex << v << std::dec; }
void describe(std::ostream& os, Player v) { os << (v == BLACK ? "BLACK" : "WHITE"); }
void describe(std::ostream& os, PieceMask v) { os << "0x" << std::hex << v.toU64() << std::dec; }
// Prints the effects count first and the pieces count second.
void describe(std::ostream& os, const King25Count& v) { os << "(" << v.effects << ", " << v.pieces << ")"; }
// Prints all three lanes in order 0, 1, 2, not just the opening and ending lanes.
void describe(std::ostream& os, const MultiInt& v) { os << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")"; }
// Prints the progress object as the list its fields() returns, each entry followed by a space.
void describe(std::ostream& os, const NewProgress& v) {
  os << "(";
  for (int f : v.fields()) os << f << " ";
  os << ")";
}

// Records the first field, or array entry, whose two values differ.
class FirstDifference {
 public:
  // Once a difference has been recorded, every later call returns at once, so only the first
  // differing field in call order is reported. T needs operator== and a describe overload.
  template <class T>
  void field(const std::string& name, const T& a, const T& b) {
    if (!found_.empty() || a == b) return;
    std::ostringstream os;
    os << name << ": ";
    describe(os, a);
    os << " vs ";
    describe(os, b);
    found_ = os.str();
  }
  // Arrays are compared entry by entry, with the index appended to the name. For example, a
  // difference only in the second pin_mask entry is reported as "pin_mask[1]: ... vs ...".
  template <class T, std::size_t N>
  void field(const std::string& name, const T (&a)[N], const T (&b)[N]) {
    for (std::size_t i = 0; i < N; ++i) field(name + "[" + std::to_string(i) + "]", a[i], b[i]);
  }
  // An empty string means no difference was found.
  const std::string& found() const { return found_; }

 private:
  std::string found_;
};

// The pieces whose attacker_mask entries are read: attacked pieces on the board other than
// kings and unpromoted pawns.
bool attackerSetIsKept(const OpenMidEndingEval& eval, const NumEffectState& state, int number) {
  // Pieces off the board and kings are never compared. Any other piece is compared only when the
  // mask of the side opposite its owner has that piece's bit set.
  const Piece piece = state.pieceWord(number);
  if (!piece.isOnBoard() || piece.ptype() == KING) return false;
  return eval.non_pawn_effected_mask[playerToIndex(alt(piece.owner()))].test(number);
}

}  // namespace

// Compares the two objects in the fixed order below and returns "name: a vs b" for the first
// mismatch, or "" when every compared field is equal. Moving a line changes which mismatch is
// reported when several fields differ.
std::string firstDifference(const OpenMidEndingEval& a, const OpenMidEndingEval& b, const NumEffectState& state) {
  FirstDifference d;
  d.field("progress", a.progress, b.progress);
  d.field("pin_mask", a.pin_mask, b.pin_mask);
  d.field("king25_pieces", a.king25_pieces, b.king25_pieces);
  d.field("king25_supported", a.king25_supported, b.king25_supported);
  d.field("attacked_row_bits", a.attacked_row_bits, b.attacked_row_bits);
  d.field("safe_row_bits", a.safe_row_bits, b.safe_row_bits);
  d.field("material_value", a.material_value, b.material_value);
  d.field("king25_effect_attack_value", a.king25_effect_attack_value, b.king25_effect_attack_value);
  d.field("piece_pair_value", a.piece_pair_value, b.piece_pair_value);
  d.field("king_piece_pair_value", a.king_piece_pair_value, b.king_piece_pair_value);
  d.field("ptypey", a.ptypey, b.ptypey);
  d.field("ptypex", a.ptypex, b.ptypex);
  d.field("king_table_value", a.king_table_value, b.king_table_value);
  d.field("piece_stand_value", a.piece_stand_value, b.piece_stand_value);
  d.field("recalculated_stage_value", a.recalculated_stage_value, b.recalculated_stage_value);
  d.field("pawn_advance", a.pawn_advance, b.pawn_advance);
  d.field("rook_mobility", a.rook_mobility, b.rook_mobility);
  d.field("bishop_mobility", a.bishop_mobility, b.bishop_mobility);
  d.field("lance_mobility", a.lance_mobility, b.lance_mobility);
  d.field("king_side_blocked", a.king_side_blocked, b.king_side_blocked);
  d.field("king25_effect_each", a.king25_effect_each, b.king25_effect_each);
  d.field("king25_attacked_rows", a.king25_attacked_rows, b.king25_attacked_rows);
  d.field("rook_bishop_king_relative", a.rook_bishop_king_relative, b.rook_bishop_king_relative);
  d.field("black_pawn_count", a.black_pawn_count, b.black_pawn_count);
  d.field("black_major_count", a.black_major_count, b.black_major_count);
  d.field("black_gold_count", a.black_gold_count, b.black_gold_count);
  d.field("non_pawn_stand_count", a.non_pawn_stand_count, b.non_pawn_stand_count);
  d.field("gold_silver_near_king_count", a.gold_silver_near_king_count, b.gold_silver_near_king_count);
  d.field("king25_attack", a.king25_attack, b.king25_attack);
  d.field("king25_supported_count", a.king25_supported_count, b.king25_supported_count);
  d.field("king25_defense", a.king25_defense, b.king25_defense);
  d.field("knight_blocked", a.knight_blocked, b.knight_blocked);
  d.field("pawn_drop", a.pawn_drop, b.pawn_drop);
  d.field("promoted_minor_piece", a.promoted_minor_piece, b.promoted_minor_piece);
  d.field("rook_pawn", a.rook_pawn, b.rook_pawn);
  d.field("rook_effect", a.rook_effect, b.rook_effect);
  d.field("bishop_effect", a.bishop_effect, b.bishop_effect);
  d.field("bishop_head", a.bishop_head, b.bishop_head);
  d.field("nosupport", a.nosupport, b.nosupport);
  d.field("ptype_yy", a.ptype_yy, b.ptype_yy);
  d.field("king3pieces", a.king3pieces, b.king3pieces);
  d.field("rook_promote_defense", a.rook_promote_defense, b.rook_promote_defense);
  d.field("piece_stand_combination", a.piece_stand_combination, b.piece_stand_combination);
  d.field("piece_stand_y", a.piece_stand_y, b.piece_stand_y);
  d.field("knight_check", a.knight_check, b.knight_check);
  d.field("knight_head", a.knight_head, b.knight_head);
  d.field("pawn_ptypeo", a.pawn_ptypeo, b.pawn_ptypeo);
  d.field("ptype_count_value", a.ptype_count_value, b.ptype_count_value);
  d.field("lance_effect_piece", a.lance_effect_piece, b.lance_effect_piece);
  d.field("ptype_y_pawn_y", a.ptype_y_pawn_y, b.ptype_y_pawn_y);
  d.field("bishop_and_king", a.bishop_and_king, b.bishop_and_king);
  d.field("piece_stand_turn", a.piece_stand_turn, b.piece_stand_turn);
  d.field("non_pawn_attacked", a.non_pawn_attacked, b.non_pawn_attacked);
  d.field("non_pawn_attacked_ptype", a.non_pawn_attacked_ptype, b.non_pawn_attacked_ptype);
  d.field("check_possible", a.check_possible, b.check_possible);
  d.field("pawn_y", a.pawn_y, b.pawn_y);
  d.field("turn", a.turn, b.turn);
  d.field("effected_mask", a.effected_mask, b.effected_mask);
  d.field("non_pawn_effected_mask", a.non_pawn_effected_mask, b.non_pawn_effected_mask);
  // The piece set is judged from b alone. That is consistent because non_pawn_effected_mask is
  // compared on the line just above: if the two masks differ, that mismatch is already recorded
  // and these calls do nothing. Entries of pieces left out here may differ without being reported.
  for (int i = 0; i < Piece::SIZE; ++i)
    if (attackerSetIsKept(b, state, i))
      d.field("attacker_mask[" + std::to_string(i) + "]", a.attacker_mask[i], b.attacker_mask[i]);
  d.field("ptype_count", a.ptype_count, b.ptype_count);
  d.field("ptype_board_count", a.ptype_board_count, b.ptype_board_count);
  d.field("ptypeo_mask", a.ptypeo_mask, b.ptypeo_mask);
  return d.found();
}

}  // namespace zuk::eval::ml
