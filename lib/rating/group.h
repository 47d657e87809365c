#ifndef ZUK_RATING_GROUP_H
#define ZUK_RATING_GROUP_H

#include "rating/feature.h"

#include <boost/ptr_container/ptr_vector.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zuk::rating {

// The stretch of a feature set's flat feature, weight and rating lists that one group holds:
// first, and one past the last.
struct FeatureRange {
  int first = 0;
  int last = 0;

  int size() const { return last - first; }
  bool operator==(const FeatureRange&) const = default;
};

// A named, ordered list of features that a feature set registers, weighs, loads and prints as one
// unit. The group owns its features (an owning pointer vector, which refuses a null feature);
// their order is the order of the group's weight file and of its stretch of the feature set's
// lists, so it is fixed by the subclass constructor and never changes.
//
// For a move a group selects at most one feature. The base takes the first feature whose test
// holds; subclasses mostly compute the index directly, which is much cheaper than asking every
// feature and must agree with the first-match rule.
class Group : public boost::ptr_vector<Feature> {
 public:
  explicit Group(std::string name) : name_(std::move(name)) {}
  virtual ~Group() = default;
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  const std::string& name() const { return name_; }

  // One line per feature: the name in a field of nameWidth, two blanks, its rating.
  virtual void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const;
  // Index of the selected feature, or a negative number when none.
  virtual int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const;
  // Whether the group takes part in rating while the side to move is in check; by default what
  // its first feature says.
  virtual bool effectiveInCheck() const;

  // The printing forms the subclasses' show forwards to. Ratings are printed unrounded
  // (400 log10 of the weight) in the stream's number format; only the name gets the field width.
  //
  // The name, then "  [" lowest " -- " highest "] ".
  void showMinMax(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const;
  // showMinMax, then " name rating" for every feature, then a line end.
  void showAll(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const;
  // showMinMax, the n best features, " ... ", the n worst (the n-th worst first), then a line
  // end; a group of at most 2n features prints with showAll. A weight is named by the first
  // feature in group order that has it.
  void showTopN(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights, int n) const;

  // The weight file: "<directory>/<name>.txt", one number per feature in group order, at most
  // WEIGHT_FILE_BYTES_PER_NUMBER bytes a number.
  //
  // Reads weights[first .. last-1]. Returns "" on success, else what is wrong, naming the file,
  // the place in it and the reason: a file that cannot be opened or is no regular file (refused
  // unopened), larger than its numbers can take (refused unread), runs out
  // of numbers, holds something that is not a number, a weight that is not finite and positive
  // or whose rating leaves the 16-bit rating of a move, or holds more than the group's numbers. The weights read before the fault stay,
  // the faulty one and the rest keep their values.
  std::string load(const std::string& directory, FeatureRange range, std::vector<double>& weights) const;
  // A weight is a real number as strtod reads it; save writes eight significant digits ("1", or
  // "1.2345678e-05"). 64 bytes a number leave room for seventeen digits, a sign, a decimal point,
  // an exponent and line ends of any kind.
  static constexpr std::uint64_t WEIGHT_FILE_BYTES_PER_NUMBER = 64;
  // Writes weights[first .. last-1], one per line with eight significant digits. Creates the
  // directory when it is missing (its parent must exist); throws when the directory cannot be
  // made or the file cannot be written.
  void save(const std::string& directory, FeatureRange range, const std::vector<double>& weights) const;

 private:
  std::string name_;
};

// 400 log10 of the weight, unrounded: what the printing forms show.
double exactRating(double weight);

}  // namespace zuk::rating

#endif
