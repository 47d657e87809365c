#ifndef ZUK_RECORD_RECORD_VISITOR_H
#define ZUK_RECORD_RECORD_VISITOR_H

#include "core/basic_type.h"
#include "record/record.h"
#include "state/simple_state.h"

#include <memory>
#include <vector>

namespace zuk::state {
class NumEffectState;
}  // namespace zuk::state

namespace zuk::record {

class RecordVisitor;

// Told about every move a visitor adds, after the move has been played on its position.
class RecordVisitorObserver {
 public:
  virtual ~RecordVisitorObserver() = default;
  virtual void update(RecordVisitor* visitor) = 0;
};

// Adds moves to a record while keeping a position in step with them, so that a reader can
// understand each following move in the position where it was made. The record and the
// position belong to the visitor's user; the observers belong to the visitor.
class RecordVisitor {
 public:
  RecordVisitor() = default;
  RecordVisitor(const RecordVisitor&) = delete;
  RecordVisitor& operator=(const RecordVisitor&) = delete;

  Record* record() const { return record_; }
  void setRecord(Record* record) { record_ = record; }
  state::SimpleState* state() const { return state_; }
  void setState(state::SimpleState* state) { state_ = state; }
  // Moves are played with SimpleState::makeMove, which would leave a NumEffectState's attack
  // bookkeeping behind.
  void setState(state::NumEffectState* state) = delete;
  // The move record added last; the reader attaches time and comment lines to it.
  int lastMoveIndex() const { return lastMoveIndex_; }
  // The node that the next move leaves.
  int currentNodeIndex() const { return currentNodeIndex_; }

  void addObserver(std::unique_ptr<RecordVisitorObserver> observer) { observers_.push_back(std::move(observer)); }

  // Appends a node and a move record leading to it after the current node, plays the move on
  // the position (nothing for a pass), hands the move to the other side and tells the observers.
  // The move is not checked: it must be a pass or possible in the position.
  void addMoveAndAdvance(Move move);

 private:
  Record* record_ = nullptr;
  state::SimpleState* state_ = nullptr;
  int lastMoveIndex_ = 0;
  int currentNodeIndex_ = 0;
  std::vector<std::unique_ptr<RecordVisitorObserver>> observers_;
};

}  // namespace zuk::record

#endif
