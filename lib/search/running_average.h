#ifndef ZUK_SEARCH_RUNNING_AVERAGE_H
#define ZUK_SEARCH_RUNNING_AVERAGE_H

namespace zuk::search {

// The mean of the integers added so far, kept without their sum: a search adds one figure per
// node for hours, and the mean moves by (x - mean) / count without a total that could overflow.
class RunningAverage {
 public:
  void add(int x) {
    ++count_;
    mean_ += (x - mean_) / count_;
  }
  void clear() {
    mean_ = 0.0;
    count_ = 0;
  }
  double mean() const { return mean_; }
  int count() const { return count_; }

 private:
  double mean_ = 0.0;
  int count_ = 0;
};

}  // namespace zuk::search

#endif
