#ifndef ZUK_CORE_HISTOGRAM_H
#define ZUK_CORE_HISTOGRAM_H

#include <cstdint>
#include <ostream>
#include <vector>

namespace zuk::misc {

// Counts integer values in `length` buckets of equal `width`, the first starting at `start`.
// Values below the first bucket go to it and values beyond the last go to the last, so nothing
// is lost. With showOnDestruction set, the buckets are printed to std::cerr when it is destroyed.
class Histogram {
 public:
  // Throws std::invalid_argument when width or length is 0: there would be no bucket to count
  // in, or no way to find one.
  Histogram(std::uint32_t width, std::uint32_t length, std::int32_t start = 0, bool showOnDestruction = false);
  ~Histogram();
  Histogram(const Histogram&) = delete;
  Histogram& operator=(const Histogram&) = delete;

  void add(std::int32_t value);
  // One line per bucket: lower and upper bound (5 columns each) and the count (8 columns).
  void show(std::ostream& out) const;

  double bucket(std::uint32_t index) const { return buckets_[index]; }
  std::uint32_t length() const { return length_; }

 private:
  std::vector<double> buckets_;
  std::uint32_t length_;
  std::uint32_t width_;
  std::int32_t start_;
  bool showOnDestruction_;
};

}  // namespace zuk::misc

#endif
