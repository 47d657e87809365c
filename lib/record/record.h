#ifndef ZUK_RECORD_RECORD_H
#define ZUK_RECORD_RECORD_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"
#include "state/simple_state.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace zuk::record {

class IRecordStream;

// The outcome of a game as the end-of-game lines of a CSA record state it.
enum RecordResult : int {
  RESULT_UNKNOWN = 0,
  RESULT_BLACK_WIN = 1,
  RESULT_WHITE_WIN = 2,
  RESULT_SENNICHITE = 3,
  RESULT_JISHOGI = 4,
};

// What a searcher wrote about a move: its value (a pawn counts 100) and the line it expected,
// played from the position after that move.
struct SearchInfo {
  int value = 0;
  std::vector<Move> moves;
};

// One move of a record and the node (position) it leads to, with what was written about it.
class MoveRecord {
 public:
  MoveRecord(Move move, int nodeIndex) : move_(move), nodeIndex_(nodeIndex) {}

  Move move() const { return move_; }
  int nodeIndex() const { return nodeIndex_; }
  int time() const { return seconds_; }
  void setTime(int seconds) { seconds_ = seconds; }
  // Comment lines, joined by line feeds; the reader appends to it.
  const std::string& comment() const { return comment_; }
  std::string& comment() { return comment_; }
  const SearchInfo& info() const { return info_; }
  SearchInfo& info() { return info_; }

 private:
  Move move_;
  int nodeIndex_;
  int seconds_ = 0;
  std::string comment_;
  SearchInfo info_;
};

// "MoveRecord(" node index ")".
std::ostream& operator<<(std::ostream& os, const MoveRecord& record);

// A position of the move tree: the move records that leave it, the first continuing the main
// line.
class NodeRecord {
 public:
  void addMoveIndex(int index) { moveIndices_.push_back(index); }
  const std::vector<int>& moveIndices() const { return moveIndices_; }
  bool hasMove() const { return !moveIndices_.empty(); }
  int firstMoveIndex() const { return moveIndices_.front(); }

 private:
  std::vector<int> moveIndices_;
};

// One game: initial position, texts of the record's header, the moves with their times,
// comments and search information, and the result.
//
// The moves are kept as a tree of nodes (positions) and move records so that a record can hold
// variations; the readers only ever extend the line they are on, so the tree they build is its
// main line: node 0, its first move, the node that move leads to, and so on. Node 0 always
// exists and every stored index is valid; the operations below keep that.
class Record {
 public:
  Record();

  // The initial position with full attack bookkeeping. A set-up that fails the position's own
  // consistency check is reported on the error stream and throws csa::CsaIOError
  // "Record: bad initial state".
  state::NumEffectState initialState() const;
  // Copies the position and recounts its hands and pawn files (which may throw "2FU!").
  void setInitialState(const state::SimpleState& state);

  // The main line's moves in order; the other forms append to the caller's lists.
  std::vector<Move> moves() const;
  void getMoves(std::vector<Move>& moves, std::vector<int>& seconds) const;
  void getMoves(std::vector<Move>& moves, std::vector<int>& seconds, std::vector<std::string>& comments,
                std::vector<SearchInfo>& infos) const;

  const std::string& player(Player p) const { return playerNames_[playerToIndex(p)]; }
  void setPlayer(Player p, const std::string& name) { playerNames_[playerToIndex(p)] = name; }
  const std::string& version() const { return version_; }
  void setVersion(const std::string& version) { version_ = version; }
  // The "$" lines of a CSA record without their "$", joined by line feeds.
  const std::string& attributeText() const { return attributeText_; }
  std::string& attributeText() { return attributeText_; }
  RecordResult result() const { return result_; }
  void setResult(RecordResult result) { result_ = result; }

  // Null when there is no move record of that index (a negative index included).
  const MoveRecord* moveRecord(int index) const;
  MoveRecord* moveRecord(int index);
  int moveRecordCount() const { return static_cast<int>(moveRecords_.size()); }
  // Range-checked: std::out_of_range outside the node list.
  const NodeRecord& nodeRecord(int index) const { return nodes_.at(index); }
  NodeRecord& nodeRecord(int index) { return nodes_.at(index); }
  int nodeCount() const { return static_cast<int>(nodes_.size()); }
  // Append and return the new index.
  int addNodeRecord();
  int addMoveRecord(const MoveRecord& moveRecord);

  // Reads the whole stream into this record.
  void load(IRecordStream& stream);

 private:
  void init();
  // Calls visit(moveRecord) for each move record of the main line, in order.
  template <class Visit>
  void walkMainLine(Visit visit) const;

  friend std::ostream& operator<<(std::ostream& os, const Record& record);

  state::SimpleState initialState_;
  std::string version_;
  std::string attributeText_;
  std::string playerNames_[PLAYER_SIZE];
  std::vector<NodeRecord> nodes_;
  std::vector<MoveRecord> moveRecords_;
  RecordResult result_ = RESULT_UNKNOWN;
};

// Debug text: names, the initial position, each move of the main line with its seconds and
// comment, the final position and the initial position again, all positions as CSA boards.
std::ostream& operator<<(std::ostream& os, const Record& record);

}  // namespace zuk::record

#endif
