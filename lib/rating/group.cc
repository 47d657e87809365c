/*
 * Gives every group its shared printing, first-match lookup and weight-file handling. The weights
 * of all groups live in one flat vector owned by the caller; a group sees only its FeatureRange,
 * so its feature i has weights[range.first + i]. Printing turns each weight into 400 log10 of it.
 * load parses the group's text file number by number with strtod and returns an error message
 * instead of throwing. save writes the same stretch back in the form load reads.
 */
#include "rating/group.h"

#include "core/platform.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <stdexcept>

namespace zuk::rating {

// Weight 1 rates 0, weight 10 rates 400 and weight 0.1 rates -400. The rating grows with the
// weight.
double exactRating(double weight) { return 400.0f * std::log10(weight); }

namespace {

std::string weightFilePath(const std::string& directory, const std::string& name) {
  // For directory "w" and group "Karanari" this gives "w/Karanari.txt".
  return directory + "/" + name + ".txt";
}

// The first feature of the group, in order, whose weight equals v; the group itself when none
// does (a not-a-number weight equals nothing).
int firstFeatureWithWeight(FeatureRange range, const std::vector<double>& weights, double v) {
  for (int i = 0; i < range.size(); ++i)
    if (weights[range.first + i] == v) return i;
  return -1;
}

}  // namespace

void Group::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  for (int i = 0; i < static_cast<int>(size()); ++i)
    os << std::setw(nameWidth) << (*this)[i].name() << "  " << exactRating(weights[range.first + i]) << "\n";
}

// Asks the features in group order and returns the first that holds. Subclasses that compute the
// index directly must agree with this rule.
int Group::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  for (int i = 0; i < static_cast<int>(size()); ++i)
    if ((*this)[i].match(state, move, context)) return i;
  return -1;
}

// An empty group takes no part while in check.
bool Group::effectiveInCheck() const { return !empty() && front().effectiveInCheck(); }

void Group::showMinMax(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  // The first rating replaces both starting bounds. An empty group prints them unchanged.
  double lo = 1e10;
  double hi = -1e10;
  for (int i = 0; i < static_cast<int>(size()); ++i) {
    const double v = exactRating(weights[range.first + i]);
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  os << std::setw(nameWidth) << name_ << "  [" << lo << " -- " << hi << "] ";
}

void Group::showAll(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showMinMax(os, nameWidth, range, weights);
  for (int i = 0; i < static_cast<int>(size()); ++i)
    os << " " << (*this)[i].name() << " " << exactRating(weights[range.first + i]);
  os << "\n";
}

void Group::showTopN(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights,
                     int n) const {
  const int count = static_cast<int>(size());
  // With at most 2n features the best n and the worst n would overlap, so the whole group is
  // printed instead.
  if (count <= 2 * n) {
    showAll(os, nameWidth, range, weights);
    return;
  }
  showMinMax(os, nameWidth, range, weights);
  // Sorting the weights ascending also sorts the ratings, since exactRating grows with the weight.
  std::vector<double> sorted(weights.begin() + range.first, weights.begin() + range.first + count);
  std::sort(sorted.begin(), sorted.end());
  const auto item = [&](double v) {
    const int i = firstFeatureWithWeight(range, weights, v);
    // A weight no feature equals (not a number) prints without a name.
    os << " " << (i < 0 ? std::string() : (*this)[i].name()) << " " << exactRating(v);
  };
  // Example with n = 3 and ten features: sorted[9], [8] and [7] come first, then after " ... "
  // come sorted[2], [1] and [0], ending with the worst.
  for (int k = 0; k < n; ++k) item(sorted[count - 1 - k]);
  os << " ... ";
  for (int k = 0; k < n; ++k) item(sorted[n - 1 - k]);
  os << "\n";
}

std::string Group::load(const std::string& directory, FeatureRange range, std::vector<double>& weights) const {
  const std::string path = weightFilePath(directory, name_);
  // The size cap is the group's count of numbers times WEIGHT_FILE_BYTES_PER_NUMBER, so a group of
  // 14 features allows at most 896 bytes.
  misc::BoundedFile file(path, static_cast<std::uint64_t>(range.size()) * WEIGHT_FILE_BYTES_PER_NUMBER);
  if (file.refusal() == misc::BoundedFile::Refusal::NotRegular) return path + ": not a regular file";
  if (file.refusal() == misc::BoundedFile::Refusal::TooLarge) return path + ": " + file.reason();
  std::string text;
  if (!file.readAll(text)) return path + ": the file cannot be read (" + file.reason() + ")";
  // strtod stops at the string's end, which c_str() marks; a byte 0 within the text is no number.
  const char* at = text.c_str();
  const char* const textEnd = at + text.size();
  // Skips the blanks and line ends between numbers. isspace is handed an unsigned char so that
  // bytes above 127 stay within its range.
  const auto skipSpace = [&at, textEnd]() {
    while (at != textEnd && std::isspace(static_cast<unsigned char>(*at))) ++at;
  };
  std::string failure;
  // Stops at the first failure, leaving that weight and the later ones as they were.
  for (int i = range.first; i < range.last && failure.empty(); ++i) {
    const std::string place = "number " + std::to_string(i - range.first) + " (counting from 0)";
    skipSpace();
    char* end = nullptr;
    // At the text's end strtod is not called and end stays null, so the position does not move.
    // The checks below refuse, for example, a weight of 1e82, whose rating of 32800 exceeds
    // INT16_MAX (32767).
    const double value = at == textEnd ? 0.0 : std::strtod(at, &end);
    // A weight is a positive real: zero, a negative number, an infinity or not-a-number would
    // give no rating, so the file counts as damaged at that number.
    if (at == textEnd)
      failure = path + ": the file ends after " + std::to_string(i - range.first) + " numbers";
    else if (end == at)
      failure = path + ": " + place + " is not a number";
    else if (!std::isfinite(value) || value <= 0.0)
      failure = path + ": " + place + " is not a positive finite weight";
    else if (std::abs(exactRating(value)) > INT16_MAX)
      // A move's rating is kept in 16 bits: a feature beyond them would turn it round.
      failure = path + ": " + place + " rates " + std::to_string(static_cast<long>(exactRating(value))) +
                ", beyond the 16-bit rating of a move";
    else
      weights[i] = value;
    // A parsed number moves the position past it. A failed parse leaves end equal to at, which
    // does no harm because the loop then stops.
    if (end != nullptr) at = end;
  }
  skipSpace();
  // Trailing blanks are allowed; anything else after the last expected number fails. This is only
  // checked when nothing failed earlier.
  if (failure.empty() && at != textEnd)
    failure = path + ": more than the " + std::to_string(range.size()) + " numbers expected";
  return failure;
}

void Group::save(const std::string& directory, FeatureRange range, const std::vector<double>& weights) const {
  // boost::filesystem::create_directory leaves an existing directory alone and throws when it
  // cannot create one.
  boost::filesystem::create_directory(directory);
  const std::string path = weightFilePath(directory, name_);
  std::ofstream os(path, std::ios::trunc);
  if (!os) throw std::runtime_error("rating weights: cannot write " + path);
  // With the default float format, precision 8 means eight significant digits.
  os.precision(8);
  for (int i = range.first; i < range.last; ++i) os << weights[i] << "\n";
  // The stream state after flush shows whether any write into the file failed.
  if (!os.flush()) throw std::runtime_error("rating weights: cannot write " + path);
}

}  // namespace zuk::rating
