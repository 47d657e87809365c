#include "core/histogram.h"

#include <iomanip>
#include <iostream>
#include <stdexcept>

namespace zuk::misc {

Histogram::Histogram(std::uint32_t width, std::uint32_t length, std::int32_t start, bool showOnDestruction)
    : length_(length), width_(width), start_(start), showOnDestruction_(showOnDestruction) {
  if (width == 0 || length == 0) throw std::invalid_argument("Histogram needs a positive width and length");
  buckets_.assign(length, 0.0);
}

Histogram::~Histogram() {
  if (showOnDestruction_) show(std::cerr);
}

void Histogram::add(std::int32_t value) {
  // Unsigned arithmetic: a value far from start must neither overflow nor index backwards.
  const std::uint32_t offset =
      value < start_ ? 0u : static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(start_);
  std::uint32_t index = offset / width_;
  if (index >= length_) index = length_ - 1;
  buckets_[index] += 1.0;
}

void Histogram::show(std::ostream& out) const {
  for (std::uint32_t i = 0; i < length_; ++i) {
    // 64-bit bounds: the last bound of a wide histogram may not fit in 32 bits.
    const std::int64_t low = static_cast<std::int64_t>(start_) + std::int64_t{i} * width_;
    out << std::setw(5) << low << " - " << std::setw(5) << low + width_ << " " << std::setw(8)
        << static_cast<std::uint64_t>(buckets_[i]) << "\n";
  }
}

}  // namespace zuk::misc
