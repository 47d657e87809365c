/*
 * Steps the stamp once per node; after 255 it zeroes the table and restarts at 1.
 */
#include "search/move_marker.h"

#include <cstring>

namespace zuk::search {

MoveMarker::MoveMarker() : stamp_(1) { std::memset(table_, 0, sizeof(table_)); }

void MoveMarker::newGeneration() {
  if (stamp_ == 255) {
    std::memset(table_, 0, sizeof(table_));
    stamp_ = 1;
    return;
  }
  ++stamp_;
}

}  // namespace zuk::search
