#ifndef ZUK_CORE_SHOWN_SCORE_H
#define ZUK_CORE_SHOWN_SCORE_H

namespace zuk {

// A line's score in the units a user reads: hundredths of a pawn, or a proven mate. The search
// values a proven mate by a constant far outside any evaluation, which in hundredths of a pawn
// is a meaningless huge number; a GUI shows "mate in N" only when told so, and tells how far the
// mate is when it knows. The side the score is seen from is the holder's choice.
struct ShownScore {
  // The mate field of a mate whose length is not known, with the sign of the side that mates.
  static constexpr int UNKNOWN_LENGTH = 1000000;

  // Hundredths of a pawn; meaningless for a mate.
  int centipawns = 0;
  // 0: no mate. Otherwise the plies to mate (or UNKNOWN_LENGTH), positive when the viewing side
  // mates, negative when it is mated.
  int mate = 0;

  bool isMate() const { return mate != 0; }
  // The same score seen from the other side. Both fields stay clear of the int range's ends, so
  // negation cannot overflow.
  ShownScore negated() const { return ShownScore{-centipawns, -mate}; }
  friend bool operator==(const ShownScore&, const ShownScore&) = default;
};

}  // namespace zuk

#endif
