#ifndef ZUK_RATING_RATING_DATA_WRITER_H
#define ZUK_RATING_RATING_DATA_WRITER_H

#include <string>

namespace zuk::rating {

// Our own neutral move-rating data for the standard feature set, written from the composition
// table so that the files can never disagree with the groups: "<group name>.txt" holding one
// weight of 1 per feature (every rating 0), and "statistics.txt" with the record
// "<name> 0 100 0 0 1" per group. The deviation of 100 is what keeps pruned ratings from giving
// moves up: with a deviation of 0 the statistical cut would drop every move below a positive
// threshold, while 100 per later group leaves every checkpoint's spread above all thresholds.
//
// Each file is written under a temporary name and then renamed, so a reader never sees half a
// file. The directory is created when missing (with its parents). Throws std::runtime_error
// naming the file that could not be written.
void writeNeutralRatingData(const std::string& directory);

}  // namespace zuk::rating

#endif
