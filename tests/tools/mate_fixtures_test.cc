// The fixture author's command line: it runs for minutes once it starts, so an argument it does
// not take ends it at once with the usage and status 2, never as a run of another seed (a word
// read as seed 0, "-5" as 4294967291).
#include "tools/tool_runs.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

TEST(MateFixtures, RefusesWhatIsNoSeedOrRowCountBeforeItRuns) {
  expectRefusals(MATE_FIXTURES_PATH, "usage: mate_fixtures [SEED [PER_KIND]]",
                 {
                     {"abc", 2, "mate_fixtures: the seed must be a whole number from 0 to 4294967295, not 'abc'", true},
                     {"--bogus", 2, "mate_fixtures: unknown option '--bogus'", true},
                     {"a b c", 2, "mate_fixtures: more than two arguments given", true},
                     {"1 2 3", 2, "mate_fixtures: more than two arguments given", true},
                     {"-5", 2, "not '-5'", true},
                     {"12x", 2, "not '12x'", true},
                     {"4294967296", 2, "not '4294967296'", true},
                     {"''", 2, "not ''", true},
                     {"1 0", 2, "the rows of each kind must be a whole number from 1 to 1000, not '0'", true},
                     {"1 -4", 2, "not '-4'", true},
                     {"1 many", 2, "not 'many'", true},
                     {"1 --bogus", 2, "unknown option '--bogus'", true},
                 });
}

}  // namespace
}  // namespace zuk::test
