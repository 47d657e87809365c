#include "record/record_visitor.h"

namespace zuk::record {

void RecordVisitor::addMoveAndAdvance(Move move) {
  const int node = record_->addNodeRecord();
  const int moveIndex = record_->addMoveRecord(MoveRecord(move, node));
  record_->nodeRecord(currentNodeIndex_).addMoveIndex(moveIndex);
  currentNodeIndex_ = node;
  lastMoveIndex_ = moveIndex;
  // makeMove tells a capture from a move to an empty square by the destination, and leaves the
  // board alone for a pass; either way the other side is to move next.
  state_->makeMove(move);
  for (const auto& observer : observers_)
    if (observer) observer->update(this);
}

}  // namespace zuk::record
