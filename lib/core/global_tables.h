#ifndef ZUK_CORE_GLOBAL_TABLES_H
#define ZUK_CORE_GLOBAL_TABLES_H

#include <cstdint>
#include <span>

namespace zuk {

// Every precomputed table of the library lives in static storage defined in one translation
// unit (startup/global_tables.cc), whose static initialiser runs setUpGlobalTables once before main.
// Building all of them in one explicit function, instead of one static initialiser per table,
// fixes their order: a table that reads another during its construction always finds it
// finished, and the tables that draw from the fixed-seed generator always get the same draws.
// Afterwards the tables are read-only and need no locks. No other code calls this function.
void setUpGlobalTables();

// What the start-up sequence did at one step, kept so that the order can be inspected.
struct GlobalTableStep {
  int number;                          // the step's fixed place in the sequence
  const char* name;                    // the table built there
  bool built;                          // false for a slot kept for a table of a later subsystem
  std::uint64_t fixedSeedDrawsBefore;  // numbers drawn from the fixed-seed generator so far
  std::uint64_t fixedSeedDrawsAfter;
  std::int64_t nanoseconds;  // time spent on the step
};

// The steps in the order they ran; empty until setUpGlobalTables has finished.
std::span<const GlobalTableStep> globalTableSteps();
bool globalTablesReady();
// Wall time of the whole sequence.
std::int64_t globalTablesSetUpNanoseconds();

}  // namespace zuk

#endif
