#ifndef ZUK_RATING_FEATURE_H
#define ZUK_RATING_FEATURE_H

#include "core/basic_type.h"

#include <string>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::rating {

class MoveRatingContext;

// One yes-or-no property of a move, judged on the position before the move (the moving piece
// still stands on its origin), with a printable name. A feature keeps no weight of its own: the
// feature set holds weights and ratings by feature index, so a feature never changes after it
// is built and any number of threads may test it at once.
//
// Most groups compute the index of their matching feature directly and never call match; the
// test is still every feature's, so that the first-match rule of a plain group and the direct
// computation can be checked against each other.
class Feature {
 public:
  explicit Feature(std::string name) : name_(std::move(name)) {}
  virtual ~Feature() = default;
  Feature(const Feature&) = delete;
  Feature& operator=(const Feature&) = delete;

  const std::string& name() const { return name_; }

  virtual bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const = 0;
  // Whether the feature's group takes part in rating while the side to move is in check.
  virtual bool effectiveInCheck() const { return false; }

 private:
  std::string name_;
};

}  // namespace zuk::rating

#endif
