#ifndef ZUK_RATING_FEATURE_SET_H
#define ZUK_RATING_FEATURE_SET_H

#include "core/basic_type.h"
#include "core/move_log_prob.h"
#include "rating/group.h"
#include "rating/rated_move.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::rating {

class MoveRatingContext;

// What the statistics file tells about a group, and what it implies about the groups registered
// after it: restMean is the rating those later groups are expected to add, restSpread three
// standard deviations of it, so that a pruned rating can give a move up once even an optimistic
// estimate of its final rating stays low.
struct GroupStatistics {
  int restMean = 0;
  int restSpread = 0;
  double average = 0.0;
  double variance = 0.0;
  double frequency = 0.0;
};

// The move-rating model: an ordered list of groups, each an ordered list of yes-or-no features,
// with one learned weight per feature and the integer rating derived from it. A move's rating is
// built from the ratings of the features its groups select.
//
// The features of all groups are kept in one flat list (group 0's first), so weights and ratings
// are plain arrays indexed by feature and a group is a range of them; the registration order
// therefore fixes the weight layout and is part of the model. Three groups can be registered as
// special groups (capture, checkmate-if-capture, send-off): their ratings are combined by a rule
// of their own rather than summed.
//
// A derived constructor registers its groups, closes with addFinished and loads the weights with
// tryLoad; afterwards the set is only read, so one set serves every thread without locks.
class FeatureSet {
 public:
  enum class Registration { NORMAL, CAPTURE, CHECKMATE_IF_CAPTURE, SEND_OFF };

  FeatureSet();
  virtual ~FeatureSet();
  FeatureSet(const FeatureSet&) = delete;
  FeatureSet& operator=(const FeatureSet&) = delete;

  // Registration, in the derived constructor's fixed order.
  //
  // A normal group.
  void add(std::unique_ptr<Group> group);
  // A lone feature, wrapped in a plain group of its own name; a null feature is refused with the
  // group's bad-pointer error.
  void add(std::unique_ptr<Feature> feature);
  // The special groups; registering a second group of a kind moves the index to it.
  void addCapture(std::unique_ptr<Group> group);
  void addCheckmateIfCapture(std::unique_ptr<Group> group);
  void addSendOff(std::unique_ptr<Group> group);
  void add(std::unique_ptr<Group> group, Registration registration);
  // Closes registration: every weight 1.0, every rating 1 until loaded, ranges and statistics
  // sized.
  void addFinished();

  // Weights.
  //
  // Loads every group's weight file and the statistics file from the directory. False when a
  // group file is missing, short, long or damaged (see Group::load), the statistics file is missing or damaged (a record
  // that is incomplete, not numeric or out of range: average -32768..32767, deviation 0..32767,
  // frequency 0..1; a record for no group, a group's second record, anything after the last
  // record), or a group has no statistics record; the first failing group file and the
  // first problem of the statistics are each named in one warning on the error stream, with the
  // file, the place and the reason. Never throws for bad files.
  //
  // The statistics file, "<directory>/statistics.txt", holds records of six tokens (the group's
  // name, average, deviation, two numbers nobody uses, frequency) separated by any whitespace,
  // exactly one record for each group, in any order. A record takes at most
  // STATISTICS_RECORD_BYTES (a name and five numbers of 64 bytes each, with their separators),
  // and the file at most two records a group: a larger file is refused unread.
  static constexpr std::uint64_t STATISTICS_RECORD_BYTES = 512;
  std::uint64_t statisticsFileMaxBytes() const;
  bool tryLoad(const std::string& directory);
  // The first problem the last tryLoad found (file, place, reason); empty after a success.
  const std::string& loadFailure() const { return loadFailure_; }
  void setWeight(int feature, double weight);
  void saveGroup(const std::string& directory, int group) const;

  // Reading the model.
  int groupCount() const { return static_cast<int>(groups_.size()); }
  int featureCount() const { return static_cast<int>(features_.size()); }
  const Group& group(int g) const { return *groups_[g]; }
  const Feature& feature(int f) const { return *features_[f]; }
  FeatureRange featureRange(int g) const { return featureRanges_[g]; }
  double weight(int f) const { return weights_[f]; }
  int rating(int f) const { return ratings_[f]; }
  const std::vector<double>& weights() const { return weights_; }
  bool isNormalGroup(int g) const { return normalGroups_[g]; }
  bool effectiveInCheck(int g) const { return effectiveInCheckFlags_[g]; }
  int captureGroup() const { return captureGroup_; }
  int checkmateIfCaptureGroup() const { return checkmateIfCaptureGroup_; }
  int sendOffGroup() const { return sendOffGroup_; }
  const GroupStatistics& groupStatistics(int g) const { return groupStatistics_[g]; }

  // The rating the group adds for the move: its selected feature's, 0 when it selects none.
  int groupRating(const state::NumEffectState& state, const MoveRatingContext& context, Move move, int g) const;

  // Rating moves (the position is the one before the move).
  //
  // The exact rating: the normal groups summed (only those effective in check while in check),
  // then the special groups combined: a checkmate-if-capture value lifts a negative capture value
  // to 0, otherwise a send-off value halves it. The optimistic rating leaves a negative capture
  // value out.
  RatedMove rate(const state::NumEffectState& state, bool inCheck, const MoveRatingContext& context, Move move) const;
  // The rating a search limit below 800 asks for: after every eighth group the move is given up
  // (-4000 as both ratings) when even the sum so far plus what the later groups may add stays
  // below the threshold of the limit and progress. The send-off rule does not apply here, and
  // in check the special groups are skipped like the others. A negative limit counts as 0.
  RatedMove rateWithLimit(const state::NumEffectState& state, bool inCheck, const MoveRatingContext& context, int limit,
                          Move move) const;
  // Appends the rated moves of the side to move, best first: the escapes when in check, else all
  // moves, less king steps onto attacked squares and pinned pieces leaving their line. Without
  // fullRating the moves a pruned rating gives up are left out.
  void generateRating(const state::NumEffectState& state, const MoveRatingContext& context, int limit,
                      RatedMoveVector& out, bool fullRating) const;

  // Move costs, in units of the search limit (100 a nominal ply): the cheaper, the likelier.
  //
  // One move's cost from its exact rating, by the tables of the searcher's phases.
  int logProb(const state::NumEffectState& state, const MoveRatingContext& context, Move move) const;
  int logProbKingEscape(const state::NumEffectState& state, const MoveRatingContext& context, Move move) const;
  int logProbTakeBack(const state::NumEffectState& state, const MoveRatingContext& context, Move move) const;
  // The costs of all moves at once, from their rank in the rated list, their rating and (with
  // fullRating) their distance from the best; a move the limit cannot afford costs limit + 1.
  void generateLogProb(const state::NumEffectState& state, const MoveRatingContext& context, int limit,
                       LogProbVector& out, bool fullRating) const;

  // Diagnostics.
  //
  // The group's own printing form, with precision 3 and a name width of 12.
  void showGroup(std::ostream& os, int g) const;
  // Per group the learning buckets (a model that is only loaded, never trained, prints zeros).
  void showStatistics(std::ostream& os) const;
  // "name rating" of every group that selects a feature for the move (special groups included,
  // the groups not effective in check left out while in check), best rating first, equal ratings
  // by name descending, separated by two blanks.
  std::string annotate(const state::NumEffectState& state, const MoveRatingContext& context, Move move) const;

  // A rating from a weight: 400 log10(weight), truncated toward zero.
  static int ratingOf(double weight);
  // Whether the side to move has a king on the board that the opponent attacks.
  static bool isInCheck(const state::NumEffectState& state);

 private:
  static constexpr int BUCKETS = 8;
  struct Moments {
    double mean = 0.0;
    int count = 0;
    double squaredDeviations = 0.0;
  };
  // Training statistics of a group; only showStatistics reads them.
  struct LearningBuckets {
    double value[BUCKETS] = {};
    int valueCount[BUCKETS] = {};
    Moments bucket[BUCKETS];
    Moments total;
  };

  void addCommon(std::unique_ptr<Group> group);
  // The first problem of the statistics, or "".
  std::string computeGroupStatistics(const std::string& directory);

  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<bool> effectiveInCheckFlags_;
  std::vector<const Feature*> features_;
  std::vector<FeatureRange> featureRanges_;
  std::vector<double> weights_;
  std::vector<int> ratings_;
  int captureGroup_ = -1;
  int checkmateIfCaptureGroup_ = -1;
  int sendOffGroup_ = -1;
  std::vector<bool> normalGroups_;
  std::vector<LearningBuckets> learning_;
  std::vector<GroupStatistics> groupStatistics_;
  std::string loadFailure_;
};

}  // namespace zuk::rating

#endif
