// gendata: writes our own learned data (weights, progress and piece-pair files) into HOME/data,
// and the neutral move-rating data into HOME/data/rating.
//
//   gendata [--mode zero|material|random|index] [--seed N] HOME
//
// The build runs it in material mode into its own directory; tests call the library function
// behind it. A bad argument prints the usage and exits with 2; a file that cannot be written is
// named, nothing partial is left behind, and the exit status is 1.
#include "eval/ml/generated_data.h"
#include "rating/rating_data_writer.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using zuk::eval::ml::GeneratedDataOptions;

constexpr int BAD_ARGUMENT = 2;
constexpr int WRITE_FAILED = 1;

constexpr const char USAGE[] = "usage: gendata [--mode zero|material|random|index] [--seed N] HOME\n";

int refuse(const std::string& reason) {
  std::cerr << "gendata: " << reason << "\n" << USAGE;
  return BAD_ARGUMENT;
}

std::optional<std::uint64_t> parseSeed(std::string_view text) {
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  GeneratedDataOptions options;
  std::optional<std::string> home;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--mode" || argument == "--seed") {
      if (i + 1 >= argc) return refuse(std::string(argument) + " needs a value");
      const std::string_view value = argv[++i];
      if (argument == "--mode") {
        const auto mode = zuk::eval::ml::generatedDataModeFromName(value);
        if (!mode) return refuse("unknown mode '" + std::string(value) + "'");
        options.mode = *mode;
      } else {
        const auto seed = parseSeed(value);
        if (!seed) return refuse("the seed must be a non-negative integer, not '" + std::string(value) + "'");
        options.seed = *seed;
      }
    } else if (argument.starts_with("-")) {
      return refuse("unknown option '" + std::string(argument) + "'");
    } else if (home) {
      return refuse("more than one home directory given");
    } else {
      home = std::string(argument);
    }
  }
  if (!home) return refuse("no home directory given");

  try {
    zuk::eval::ml::generateLearnedData(*home, options);
  } catch (const zuk::eval::ml::GeneratedDataError& error) {
    std::cerr << "gendata: " << error.what() << "\n";
    return WRITE_FAILED;
  }
  // The move-rating data are the same in every mode: weights of 1, statistics that prune nothing.
  try {
    zuk::rating::writeNeutralRatingData(*home + "/data/rating");
  } catch (const std::runtime_error& error) {
    std::cerr << "gendata: " << error.what() << "\n";
    return WRITE_FAILED;
  }
  return EXIT_SUCCESS;
}
