#ifndef ZUK_SEARCH_SEARCH_RECORDER_H
#define ZUK_SEARCH_SEARCH_RECORDER_H

#include "search/count_recorder.h"

#include <fstream>
#include <memory>
#include <string>

namespace zuk::search {

// A recorder that also writes a trace of the search to a log file of its own: new searches, table
// stores and answers, moves entered and left, fail-high and fail-low reports. Only entries near the
// root are written: those whose limit lies within the log margin (100 by default) below the limit
// of the current search; stores and entered moves, made one ply higher, get 100 more. Each line
// starts with one asterisk per nesting level plus one, and a blank.
//
// A log file that cannot be opened is reported once on the error stream; the log then stays silent
// and counting goes on.
class SearchRecorder : public CountRecorder {
 public:
  explicit SearchRecorder(const std::string& fileName);
  ~SearchRecorder() override;

  void setLogMargin(int margin) { log_->logMargin = margin; }
  // The prefix, then the log stream.
  std::ostream& stream();

  void newSearch(int limit);
  void tableStoreUpperBound(Player p, Move move, int value, int limit);
  void tableStoreLowerBound(Player p, Move move, int value, int limit);
  void tableHitUpperBound(Player p, int value, int lastF, int limit);
  void tableHitLowerBound(Player p, int value, int lastF, int limit);
  void pushMove(const rating::MoveLogProb& move, int lastF, int limit);
  void pushExtendedMove(const rating::MoveLogProb& move, int lastF, int limit, int extension);
  void popMove(Move move, int value, bool show, int limit);
  void report(Move best, double seconds, bool verbose) const override;
  void reportHighFail(const rating::MoveLogProb& move, int lastF);
  void reportLowFail(const rating::MoveLogProb& move, int lastF);

  int depth() const { return log_->depth; }

 private:
  struct Log {
    std::ofstream logFile;
    int depth = 0;
    int currentLimit = 0;
    int logMargin = 100;
  };

  bool inExactWindow(int limit) const {
    return limit <= log_->currentLimit && log_->currentLimit - limit <= log_->logMargin;
  }
  bool inStoreWindow(int limit) const { return inExactWindow(limit - 100); }
  void writePrefix() const;
  void tableStore(const char* mark, Move move, int value, int limit);
  void tableHit(const char* mark, Player p, int value, int lastF, int limit);
  void writeMoveEntry(const char* lead, const rating::MoveLogProb& move, int lastF, int limit);

  std::unique_ptr<Log> log_;
};

}  // namespace zuk::search

#endif
