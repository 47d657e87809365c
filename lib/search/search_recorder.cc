/*
 * Writes a text log of a search, each line led by one star per ply of the current path plus one;
 * pushes and pops keep that depth in step with the moves made. Table stores, table hits and moves
 * entered or left are written only when their limit lies in the store or exact window, while fail
 * reports and the final report are always written, the last followed by CountRecorder's counting
 * report.
 */
#include "search/search_recorder.h"

#include "record/csa.h"

#include <iostream>

namespace zuk::search {

// If the file cannot be opened the stream stays failed, and later writes to it are simply lost, so
// the recorder still runs.
SearchRecorder::SearchRecorder(const std::string& fileName) : log_(std::make_unique<Log>()) {
  log_->logFile.open(fileName, std::ios::out | std::ios::trunc);
  if (!log_->logFile) std::cerr << "search log " << fileName << " cannot be opened; the search is not logged\n";
}

SearchRecorder::~SearchRecorder() = default;

// The loop runs from 0 to depth inclusive: depth 0 gives "* ", depth 2 gives "*** ".
void SearchRecorder::writePrefix() const {
  for (int i = 0; i <= log_->depth; ++i) log_->logFile << '*';
  log_->logFile << ' ';
}

std::ostream& SearchRecorder::stream() {
  writePrefix();
  return log_->logFile;
}

void SearchRecorder::newSearch(int limit) {
  stream() << "\nnew search: limit " << limit << ", log " << log_->logMargin << "\n";
  log_->currentLimit = limit;
}

void SearchRecorder::tableStore(const char* mark, Move move, int value, int limit) {
  if (!inStoreWindow(limit)) return;
  std::ostream& os = stream() << "|== table store " << mark << value << " ";
  record::csa::writeMove(os, move) << " limit " << limit << "\n" << std::flush;
}

void SearchRecorder::tableStoreUpperBound(Player p, Move move, int value, int limit) {
  tableStore(p == WHITE ? "W (ub)>" : "B (ub)<", move, value, limit);
}

void SearchRecorder::tableStoreLowerBound(Player p, Move move, int value, int limit) {
  tableStore(p == WHITE ? "W (lb)<" : "B (lb)>", move, value, limit);
}

void SearchRecorder::tableHit(const char* mark, Player p, int value, int lastF, int limit) {
  if (!inExactWindow(limit)) return;
  std::ostream& os = stream() << "==| table answered " << mark << value << " for ";
  printPlayer(os, p) << " last_f " << lastF << "\n" << std::flush;
}

void SearchRecorder::tableHitUpperBound(Player p, int value, int lastF, int limit) {
  tableHit(p == WHITE ? "W (ub)>" : "B (ub)<", p, value, lastF, limit);
}

void SearchRecorder::tableHitLowerBound(Player p, int value, int lastF, int limit) {
  tableHit(p == WHITE ? "W (lb)<" : "B (lb)>", p, value, lastF, limit);
}

void SearchRecorder::writeMoveEntry(const char* lead, const rating::MoveLogProb& move, int lastF, int limit) {
  std::ostream& os = stream() << lead;
  record::csa::writeMove(os, move.move) << " " << move.logProb << "\t"
                                        << "last_f: " << lastF << " limit: " << limit << "\n"
                                        << std::flush;
}

void SearchRecorder::pushMove(const rating::MoveLogProb& move, int lastF, int limit) {
  ++log_->depth;
  if (inStoreWindow(limit)) writeMoveEntry("==> ", move, lastF, limit);
}

void SearchRecorder::pushExtendedMove(const rating::MoveLogProb& move, int lastF, int limit, int extension) {
  ++log_->depth;
  // Extension 2 gives the lead "ex2> "; the temporary string lives until the call returns.
  if (inExactWindow(limit)) writeMoveEntry(("ex" + std::to_string(extension) + "> ").c_str(), move, lastF, limit);
}

// The depth drops even when nothing is written, so every push must be matched by one pop.
void SearchRecorder::popMove(Move move, int value, bool show, int limit) {
  if (show && inExactWindow(limit)) {
    std::ostream& os = stream() << "<== " << value << "\t";
    record::csa::writeMove(os, move) << "\n" << std::flush;
  }
  --log_->depth;
}

void SearchRecorder::report(Move best, double seconds, bool verbose) const {
  writePrefix();
  log_->logFile << "search finished\t";
  best.print(log_->logFile) << "\n";
  CountRecorder::report(best, seconds, verbose);
}

void SearchRecorder::reportHighFail(const rating::MoveLogProb& move, int lastF) {
  stream() << "high fail, last_f=" << lastF << " " << move << "\n";
  // Each stream() call writes its own prefix, so the node count begins a second line.
  reportNodeCount(stream());
}

void SearchRecorder::reportLowFail(const rating::MoveLogProb&, int lastF) {
  stream() << "low fail,  last_f=" << lastF << "\n";
  reportNodeCount(stream());
}

}  // namespace zuk::search
