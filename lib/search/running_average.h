#ifndef ZUK_SEARCH_RUNNING_AVERAGE_H
#define ZUK_SEARCH_RUNNING_AVERAGE_H

namespace zuk::search {

// The mean of the integers added so far, updated in place, so that a searcher can keep its node
// statistics (moves per node, where the cut came, ...) over millions of samples without storing
// them or summing into a number that could overflow.
class RunningAverage {
 public:
  void add(int x) {
    ++count_;
    mean_ += (x - mean_) / count_;
  }
  double average() const { return mean_; }
  int numElements() const { return count_; }

 private:
  double mean_ = 0.0;
  int count_ = 0;
};

}  // namespace zuk::search

#endif
