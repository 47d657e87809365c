#include "go_request.h"

#include "output.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace front_end {
namespace {

// A whole number of milliseconds, optionally signed, held within 0 and the largest clock value;
// nothing for a word that is not such a number.
std::optional<std::int32_t> clockNumber(const std::string& word) {
  std::size_t at = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
  const bool negative = at == 1 && word[0] == '-';
  if (at == word.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; at < word.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(word[at]))) return std::nullopt;
    value = std::min<std::int64_t>(value * 10 + (word[at] - '0'), GoRequest::LargestClockMilliseconds);
  }
  if (negative) return 0;
  return static_cast<std::int32_t>(value);
}

// Each word as it is echoed back (shownInput).
void addIgnored(std::string& ignored, const std::string& word) {
  if (!ignored.empty()) ignored += ' ';
  ignored += shownInput(word);
}

}  // namespace

GoRequest parseGo(const std::string& line, std::int64_t readAt) {
  GoRequest request;
  request.readAt = readAt;
  std::optional<std::int32_t> blackTime, whiteTime, byoyomi, blackIncrement, whiteIncrement;
  // An unlimited search names no clock: its hour of byoyomi is no reason to empty the others.
  bool clockSent = false;
  std::istringstream is(line);
  std::string word;
  // The command word itself.
  is >> word;
  while (is >> word) {
    std::optional<std::int32_t>* target = word == "btime"     ? &blackTime
                                          : word == "wtime"   ? &whiteTime
                                          : word == "byoyomi" ? &byoyomi
                                          : word == "binc"    ? &blackIncrement
                                          : word == "winc"    ? &whiteIncrement
                                                              : nullptr;
    if (target) {
      std::string number;
      const std::optional<std::int32_t> value = is >> number ? clockNumber(number) : std::nullopt;
      if (value) {
        *target = value;
        clockSent = true;
      } else {
        addIgnored(request.ignored, word);
        if (!number.empty()) addIgnored(request.ignored, number);
      }
    } else if (word == "infinite") {
      byoyomi = GoRequest::InfiniteByoyomiMilliseconds;
      request.mode = GoMode::Infinite;
    } else if (word == "ponder") {
      request.mode = GoMode::Ponder;
    } else {
      addIgnored(request.ignored, word);
    }
  }
  const std::int32_t unsent = clockSent ? 0 : GoRequest::BareGoMilliseconds;
  request.blackTime = blackTime.value_or(unsent);
  request.whiteTime = whiteTime.value_or(unsent);
  request.byoyomi = byoyomi.value_or(0);
  request.blackIncrement = blackIncrement.value_or(0);
  request.whiteIncrement = whiteIncrement.value_or(0);
  return request;
}

}  // namespace front_end
