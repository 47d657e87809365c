#ifndef ZUK_RATING_SEND_OFF_FEATURES_H
#define ZUK_RATING_SEND_OFF_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// A move onto one of the squares next to the opponent king that the rating context marked when
// it was made (the neighbours that only the king defends and that the king may have to leave
// unguarded): the move offers something the king alone would have to take. The group is one of
// the feature set's special groups, combined with the capture rating rather than summed.

// The destination is a marked square, and the move captures exactly when `capture`. Named "SO".
class SendOff : public Feature {
 public:
  explicit SendOff(bool capture);
  bool capture() const { return capture_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  bool capture_;
};

// "SendOff": eight progress copies without capture, then eight with one; index
// 8 x capture + progress class on a marked square, else -1.
class SendOffGroup : public Group {
 public:
  SendOffGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// Whether the square is one of the context's marked squares next to the opponent king.
bool isSendOffSquare(const MoveRatingContext& context, Position square);

}  // namespace zuk::rating

#endif
