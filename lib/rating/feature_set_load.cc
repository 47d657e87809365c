#include "rating/feature_set.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <map>

namespace zuk::rating {

namespace {

struct StatisticsRecord {
  double average = 0.0;
  double variance = 0.0;
  double frequency = 0.0;
};

// "statistics.txt": records of six tokens (name, average, deviation, two numbers nobody uses,
// frequency), read until one is incomplete. A later record of a name replaces an earlier one;
// a file that cannot be opened reads as empty.
std::map<std::string, StatisticsRecord> readStatistics(const std::string& directory) {
  std::map<std::string, StatisticsRecord> records;
  std::ifstream is(directory + "/statistics.txt");
  std::string name;
  double average, deviation, unused1, unused2, frequency;
  while (is >> name >> average >> deviation >> unused1 >> unused2 >> frequency)
    records[name] = {average, deviation * deviation, frequency};
  return records;
}

}  // namespace

bool FeatureSet::tryLoad(const std::string& directory) {
  bool result = true;
  for (int g = 0; g < groupCount(); ++g) {
    const bool ok = groups_[g]->load(directory, featureRanges_[g], weights_);
    if (!ok && result)
      std::cerr << "warning: rating load failed " << groups_[g]->name() << " " << g << " in " << directory << "\n";
    result = result && ok;
  }
  for (int f = 0; f < featureCount(); ++f) ratings_[f] = ratingOf(weights_[f]);
  computeGroupStatistics(directory, result);
  return result;
}

void FeatureSet::computeGroupStatistics(const std::string& directory, bool& result) {
  const std::map<std::string, StatisticsRecord> records = readStatistics(directory);
  // Every group after the first is some group's later group, so the first of them without a
  // record is what a reader needs to know; one warning names it.
  for (int h = 1; h < groupCount(); ++h) {
    if (records.count(groups_[h]->name()) == 0) {
      std::cerr << "warning: rating statistics missing " << groups_[h]->name() << " " << h << " in " << directory
                << "\n";
      break;
    }
  }
  for (int g = 0; g < groupCount(); ++g) {
    double sumMean = 0.0;
    double sumVariance = 0.0;
    for (int h = g + 1; h < groupCount(); ++h) {
      const auto found = records.find(groups_[h]->name());
      if (found == records.end()) {
        result = false;
        break;
      }
      sumMean += found->second.frequency * found->second.average;
      sumVariance += found->second.frequency * found->second.variance;
    }
    const auto own = records.find(groups_[g]->name());
    const StatisticsRecord record = own == records.end() ? StatisticsRecord() : own->second;
    GroupStatistics& s = groupStatistics_[g];
    s.average = record.average;
    s.variance = record.variance;
    s.frequency = record.frequency;
    s.restMean = static_cast<int>(sumMean);
    s.restSpread = static_cast<int>(std::sqrt(sumVariance) * 3);
  }
}

}  // namespace zuk::rating
