/*
 * Makes the per-ply move generators of the tree, turning a failed allocation, whether real or
 * forced by the test switch, into an error-stream line and container::TableFull.
 */
#include "search/alpha_beta2_tree.h"

#include "core/table_full.h"
#include "search/move_generator.h"

#include <atomic>
#include <iostream>
#include <new>

namespace zuk::search {
namespace {

std::atomic<bool> failGeneratorAllocation{false};

}  // namespace

void failMoveGeneratorAllocationForTesting(bool fail) { failGeneratorAllocation = fail; }

std::unique_ptr<MoveGenerator> allocateMoveGenerator() {
  try {
    // The forced failure throws the same bad_alloc as a real one, so both take the catch below.
    if (failGeneratorAllocation) throw std::bad_alloc();
    return std::make_unique<MoveGenerator>();
  } catch (const std::bad_alloc&) {
    std::cerr << "panic. allocation of MoveGenerator failed\n";
    throw container::TableFull();
  }
}

}  // namespace zuk::search
