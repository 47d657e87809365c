/*
 * Keeps a record's best-move slots ordered and prints a record for debugging. addBestMove moves a
 * move to the front and checks through bestMovesWellFormed that the filled slots form one run from
 * slot 0 with no repeats; moreMovesCount and dump read that run.
 */
#include "search/quiescence_record.h"

#include "record/csa.h"

#include <cassert>
#include <ostream>

namespace zuk::search {
namespace {

// Type 1 prints '>', type 2 '=', and any other value '!'.
char staticValueMark(int type) {
  if (type == 1) return '>';
  if (type == 2) return '=';
  return '!';
}

}  // namespace

void QuiescenceRecord::addBestMove(Move move) {
  // The scan stops at the move's old slot or at the first empty one: with [A,B,C,D], adding C
  // stops at 2 and gives [C,A,B,D].
  int slot = 0;
  while (slot < BEST_MOVE_SLOTS && best_moves[slot] != move && best_moves[slot].isNormal()) ++slot;
  // All slots are full and the move is new, so the last move drops out: adding E gives [E,A,B,C].
  if (slot == BEST_MOVE_SLOTS) slot = BEST_MOVE_SLOTS - 1;
  for (; slot > 0; --slot) best_moves[slot] = best_moves[slot - 1];
  best_moves[0] = move;
  assert(bestMovesWellFormed());
}

bool QuiescenceRecord::bestMovesWellFormed() const {
  int filled = 0;
  while (filled < BEST_MOVE_SLOTS && best_moves[filled].isNormal()) ++filled;
  // Any move after the first empty slot breaks the front-run rule.
  for (int i = filled; i < BEST_MOVE_SLOTS; ++i)
    if (best_moves[i].isNormal()) return false;
  for (int i = 0; i < filled; ++i)
    for (int j = i + 1; j < filled; ++j)
      if (best_moves[i] == best_moves[j]) return false;
  return true;
}

int QuiescenceRecord::moreMovesCount() const {
  if (!best_moves[0].isNormal()) return 0;
  int count = 0;
  while (1 + count < BEST_MOVE_SLOTS && best_moves[1 + count].isNormal()) ++count;
  return count;
}

void QuiescenceRecord::dump(std::ostream& os) const {
  using record::csa::moveToStr;
  os << "QuiescenceRecord " << static_cast<const void*>(this) << "\n";
  os << lower_bound << " (" << static_cast<int>(lower_depth) << ")" << upper_bound << " ("
     << static_cast<int>(upper_depth) << ")";
  // Type 0 means no static value was stored, so it and its threats are skipped.
  if (static_value_type != 0)
    os << " s " << static_value << staticValueMark(static_value_type) << " t1 " << threat1.value << " "
       << moveToStr(threat1.move) << " t2 " << threat2.value << " " << moveToStr(threat2.move);
  os << "\n";
  os << "checkmate read " << checkmate_read << "\t"
     << "threatmate read " << threatmate_read << "\n";
  os << "best move " << moveToStr(best_moves[0]) << "\n";
  os << "threatmate " << threatmate << "\n";
  os << "sendoffs " << static_cast<unsigned>(sendoffs) << "\n";
  const int more = moreMovesCount();
  os << "moves " << more;
  for (int i = 1; i <= more; ++i) os << " " << moveToStr(best_moves[i]);
  os << "\n";
}

}  // namespace zuk::search
