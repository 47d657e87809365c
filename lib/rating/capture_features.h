#ifndef ZUK_RATING_CAPTURE_FEATURES_H
#define ZUK_RATING_CAPTURE_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

#include <string>
#include <vector>

namespace zuk::rating {

// What a move wins or loses on its destination and how it continues the exchanges just played:
// the class of its exchange value (Capture), a drop of the kind the mover captured last time
// (DropCaptured), the piece that moved last time capturing again (ContinueCapture), a recapture
// on the square of the opponent's last move (TakeBack, TakeBack2), and hidden own supporters of
// the destination (ShadowEffect1, ShadowEffect2). The history is the context's: its newest entry
// is the opponent's last move, the one beneath it the mover's previous move.

// The exchange value of the move scaled as the classes expect: the mover's gain by the static
// exchange evaluation (with the context's pinned masks), x 100 / 128 truncated toward zero.
int scaledExchangeValue(const state::NumEffectState& state, Move move, const MoveRatingContext& context);
int scaleExchangeValue(int see);
// The class 0..12 of a scaled exchange value.
int exchangeClass(int value);

class Capture : public Feature {
 public:
  Capture(int min, int max);
  int min() const { return min_; }
  int max() const { return max_; }
  // "(", the lower bound ("-inf" for -999999), " <= )".
  static std::string makeRangeName(int min, int max);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  int min_;
  int max_;
};

class DropCaptured : public Feature {
 public:
  explicit DropCaptured(Ptype ptype);
  Ptype ptype() const { return ptype_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype ptype_;
};

class ContinueCapture : public Feature {
 public:
  ContinueCapture() : Feature("Cont.C") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

class TakeBack : public Feature {
 public:
  TakeBack() : Feature("TakeBack") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

class TakeBack2 : public Feature {
 public:
  TakeBack2() : Feature("TakeBack2") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

class ShadowEffect1 : public Feature {
 public:
  ShadowEffect1() : Feature("ShadowEffect1") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

class ShadowEffect2 : public Feature {
 public:
  ShadowEffect2() : Feature("ShadowEffect2") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "Capture": exchange class x 8 + progress class; never -1.
class CaptureGroup : public Group {
 public:
  CaptureGroup();
  const std::vector<int>& bounds() const { return bounds_; }
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  std::vector<int> bounds_;
};

// "DropCaptured": (captured kind - 8) x 8 + progress class.
class DropCapturedGroup : public Group {
 public:
  DropCapturedGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "Cont.Capture": eight ContinueCapture, one per progress class.
class ContinueCaptureGroup : public Group {
 public:
  ContinueCaptureGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "TakeBack": TakeBack, then TakeBack2, which it prefers when both hold.
class TakeBackGroup : public Group {
 public:
  TakeBackGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "ShadowEffect": the hidden supporter count - 1.
class ShadowEffectGroup : public Group {
 public:
  ShadowEffectGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

}  // namespace zuk::rating

#endif
