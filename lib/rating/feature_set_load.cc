#include "rating/feature_set.h"

#include "core/platform.h"
#include "core/shown_words.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace zuk::rating {

namespace {

struct StatisticsRecord {
  double average = 0.0;
  double variance = 0.0;
  double frequency = 0.0;
};

// What a move's rating is kept in; the statistics are ratings as well.
constexpr double LARGEST_RATING = INT16_MAX;

struct StatisticsField {
  const char* name;
  double low;
  double high;
};

// The five numbers of a record, in order: two nobody uses need only be finite.
constexpr StatisticsField STATISTICS_FIELDS[] = {
    {"average", -LARGEST_RATING - 1, LARGEST_RATING},
    {"deviation", 0.0, LARGEST_RATING},
    {"the fourth field", -HUGE_VAL, HUGE_VAL},
    {"the fifth field", -HUGE_VAL, HUGE_VAL},
    {"frequency", 0.0, 1.0},
};

// Words of the file as a reason quotes them: a damaged file (zero bytes, 0xFF bytes, one word of
// thousands of bytes) must give a readable line, never raw bytes or a line cut at a NUL.
std::string fieldText(const std::string& token) {
  return token.empty() ? "missing" : "\"" + misc::shownWords(token) + "\"";
}

// The number a whole token spells, if it does: "12abc" is not one.
bool readNumber(const std::string& token, double& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size();
}

// Why a record's name cannot start a record, or "": every group has exactly one record, so a
// name of no group, a group's second record and anything after the last group's record (a stray
// "0" line) make a file that is not the one the model was trained with.
std::string nameProblem(const std::string& name, const std::set<std::string>& groupNames,
                        const std::map<std::string, int>& recordOf) {
  const auto earlier = recordOf.find(name);
  if (earlier != recordOf.end())
    return "a second record for this group, after record " + std::to_string(earlier->second);
  if (recordOf.size() == groupNames.size())
    return "more than the " + std::to_string(groupNames.size()) + " records expected, one for each group";
  if (groupNames.count(name) == 0) return "no group has this name";
  return "";
}

// "statistics.txt": records of six tokens (name, average, deviation, two numbers nobody uses,
// frequency), separated by any whitespace, exactly one for each of the groups named.
// Returns the first problem, naming the file and the record (counting from 1), or "".
std::string readStatistics(const std::string& path, std::uint64_t maxBytes, const std::set<std::string>& groupNames,
                           std::map<std::string, StatisticsRecord>& records) {
  misc::BoundedFile file(path, maxBytes);
  if (file.refusal() == misc::BoundedFile::Refusal::NotRegular) return path + ": not a regular file";
  if (file.refusal() == misc::BoundedFile::Refusal::TooLarge) return path + ": " + file.reason();
  std::string text;
  if (!file.readAll(text)) return path + ": the file cannot be read (" + file.reason() + ")";
  std::istringstream is(text);
  std::map<std::string, int> recordOf;
  std::string name;
  for (int record = 1; is >> name; ++record) {
    const std::string recordPlace = path + ": record " + std::to_string(record) + " (" + misc::shownWords(name) + "): ";
    if (const std::string problem = nameProblem(name, groupNames, recordOf); !problem.empty())
      return recordPlace + problem;
    recordOf[name] = record;
    double numbers[std::size(STATISTICS_FIELDS)];
    for (std::size_t i = 0; i < std::size(STATISTICS_FIELDS); ++i) {
      const StatisticsField& field = STATISTICS_FIELDS[i];
      std::string token;
      is >> token;
      const std::string place = recordPlace + field.name;
      if (!readNumber(token, numbers[i]) || !std::isfinite(numbers[i]))
        return place + " " + fieldText(token) + " is not a finite number";
      if (numbers[i] < field.low || numbers[i] > field.high) {
        std::ostringstream range;
        range << field.low << ".." << field.high;
        return place + " " + misc::shownWords(token) + " is outside " + range.str();
      }
    }
    records[name] = {numbers[0], numbers[1] * numbers[1], numbers[4]};
  }
  return "";
}

}  // namespace

std::uint64_t FeatureSet::statisticsFileMaxBytes() const {
  return 2 * static_cast<std::uint64_t>(std::max(groupCount(), 1)) * STATISTICS_RECORD_BYTES;
}

bool FeatureSet::tryLoad(const std::string& directory) {
  loadFailure_.clear();
  for (int g = 0; g < groupCount(); ++g) {
    const std::string failure = groups_[g]->load(directory, featureRanges_[g], weights_);
    if (!failure.empty() && loadFailure_.empty()) {
      std::cerr << "warning: rating load failed " << groups_[g]->name() << " " << g << " in " << directory << ": "
                << failure << "\n";
      loadFailure_ = failure;
    }
  }
  for (int f = 0; f < featureCount(); ++f) ratings_[f] = ratingOf(weights_[f]);
  const std::string statistics = computeGroupStatistics(directory);
  if (loadFailure_.empty()) loadFailure_ = statistics;
  return loadFailure_.empty();
}

std::string FeatureSet::computeGroupStatistics(const std::string& directory) {
  const std::string path = directory + "/statistics.txt";
  std::set<std::string> groupNames;
  for (int g = 0; g < groupCount(); ++g) groupNames.insert(groups_[g]->name());
  std::map<std::string, StatisticsRecord> records;
  std::string failure = readStatistics(path, statisticsFileMaxBytes(), groupNames, records);
  // A set of one group needs no statistics: nothing comes after it.
  if (groupCount() <= 1) failure.clear();
  if (failure.empty()) {
    for (int g = 0; g < groupCount() && groupCount() > 1; ++g)
      if (records.count(groups_[g]->name()) == 0) {
        failure = path + ": no record for " + groups_[g]->name() + " (group " + std::to_string(g) + ")";
        break;
      }
  }
  if (!failure.empty()) {
    std::cerr << "warning: rating statistics unusable in " << directory << ": " << failure << "\n";
    records.clear();
  }
  for (int g = 0; g < groupCount(); ++g) {
    double sumMean = 0.0;
    double sumVariance = 0.0;
    for (int h = g + 1; h < groupCount(); ++h) {
      const auto found = records.find(groups_[h]->name());
      if (found == records.end()) break;
      sumMean += found->second.frequency * found->second.average;
      sumVariance += found->second.frequency * found->second.variance;
    }
    const auto own = records.find(groups_[g]->name());
    const StatisticsRecord record = own == records.end() ? StatisticsRecord() : own->second;
    GroupStatistics& s = groupStatistics_[g];
    s.average = record.average;
    s.variance = record.variance;
    s.frequency = record.frequency;
    // Bounded by the checked ranges: at most the group count times a 16-bit rating.
    s.restMean = static_cast<int>(sumMean);
    s.restSpread = static_cast<int>(std::sqrt(sumVariance) * 3);
  }
  return failure;
}

}  // namespace zuk::rating
