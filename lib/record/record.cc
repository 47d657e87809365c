/*
 * Stores a game as an initial position, header texts and a tree of nodes and move records. The
 * main line starts at node 0 and follows each node's first move record to the node that move leads
 * to. The accessors, the list printers and the debug output all read the moves along that line.
 */
#include "record/record.h"

#include "record/csa.h"
#include "record/record_stream.h"

#include <iostream>

namespace zuk::record {

Record::Record() { init(); }

// Node 0 is added again after the clear, so walkMainLine and the reader's current node index 0
// always find a root.
void Record::init() {
  initialState_.setUpHandicap(state::HIRATE);
  version_.clear();
  playerNames_[0].clear();
  playerNames_[1].clear();
  nodes_.clear();
  nodes_.emplace_back();
  moveRecords_.clear();
  result_ = RESULT_UNKNOWN;
}

state::NumEffectState Record::initialState() const {
  // The conversion is refused when the position fails its own consistency check, such as a set-up
  // with too many pieces of one kind.
  if (!initialState_.isConsistent(true)) {
    // The trailing source tag is part of the diagnostic line that log readers know.
    std::cerr << "Record: bad initial state lib/record/record 69" << std::endl;
    throw csa::CsaIOError("Record: bad initial state");
  }
  return state::NumEffectState(initialState_);
}

void Record::setInitialState(const state::SimpleState& state) {
  initialState_ = state;
  // The copy is recounted so that its hands and pawn files match the pieces that set-up lines
  // placed on it.
  initialState_.recomputeHandsAndPawnFiles();
}

template <class Visit>
void Record::walkMainLine(Visit visit) const {
  // at() makes a stored index outside the lists throw std::out_of_range instead of reading past
  // them. The walk ends at the first node that has no move.
  const NodeRecord* node = &nodes_.at(0);
  while (node->hasMove()) {
    const MoveRecord& moveRecord = moveRecords_.at(node->firstMoveIndex());
    visit(moveRecord);
    node = &nodes_.at(moveRecord.nodeIndex());
  }
}

std::vector<Move> Record::moves() const {
  std::vector<Move> result;
  walkMainLine([&](const MoveRecord& m) { result.push_back(m.move()); });
  return result;
}

void Record::getMoves(std::vector<Move>& moves, std::vector<int>& seconds) const {
  walkMainLine([&](const MoveRecord& m) {
    moves.push_back(m.move());
    seconds.push_back(m.time());
  });
}

void Record::getMoves(std::vector<Move>& moves, std::vector<int>& seconds, std::vector<std::string>& comments,
                      std::vector<SearchInfo>& infos) const {
  walkMainLine([&](const MoveRecord& m) {
    moves.push_back(m.move());
    seconds.push_back(m.time());
    comments.push_back(m.comment());
    infos.push_back(m.info());
  });
}

const MoveRecord* Record::moveRecord(int index) const {
  // Unsigned, so that a negative index is out of range as well.
  if (static_cast<unsigned>(index) >= moveRecords_.size()) return nullptr;
  return &moveRecords_[index];
}

MoveRecord* Record::moveRecord(int index) {
  if (static_cast<unsigned>(index) >= moveRecords_.size()) return nullptr;
  return &moveRecords_[index];
}

int Record::addNodeRecord() {
  nodes_.emplace_back();
  // On a fresh record the first call returns 1, because node 0 already exists.
  return static_cast<int>(nodes_.size()) - 1;
}

int Record::addMoveRecord(const MoveRecord& moveRecord) {
  moveRecords_.push_back(moveRecord);
  return static_cast<int>(moveRecords_.size()) - 1;
}

void Record::load(IRecordStream& stream) { stream.load(this); }

std::ostream& operator<<(std::ostream& os, const MoveRecord& record) {
  return os << "MoveRecord(" << record.nodeIndex() << ")";
}

std::ostream& operator<<(std::ostream& os, const Record& record) {
  os << "Record("
     << "version=" << record.version() << ",BLACK=" << record.player(BLACK) << ",WHITE=" << record.player(WHITE);
  os << ",initial=" << std::endl;
  // This may throw CsaIOError for a bad set-up. Current is then advanced by replaying each
  // main-line move on a plain copy.
  const state::SimpleState initial = record.initialState();
  os << initial << std::endl;
  state::SimpleState current = initial;
  record.walkMainLine([&](const MoveRecord& m) {
    m.move().print(os) << "," << m.time() << "," << m.comment() << std::endl;
    current.makeMove(m.move());
  });
  return os << current << initial << ")";
}

}  // namespace zuk::record
