/*
 * Default bodies of the monitor's events: each does nothing, except that a first root move is
 * reported as any root move, so overriding rootMove covers both.
 */
#include "search/search_monitor.h"

namespace zuk::search {

SearchMonitor::~SearchMonitor() = default;
void SearchMonitor::newDepth(int) {}
void SearchMonitor::showPV(const ShownLine&) {}
void SearchMonitor::rootMove(Move) {}
void SearchMonitor::rootFirstMove(Move move) { rootMove(move); }
void SearchMonitor::timeInfo(std::uint64_t, double) {}
void SearchMonitor::hashStatus(double) {}
void SearchMonitor::memoryFull(std::uint64_t) {}
void SearchMonitor::endedOnItsOwn(SearchEnd, int, const std::string&) {}

}  // namespace zuk::search
