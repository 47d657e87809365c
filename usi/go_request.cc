#include "go_request.h"

#include <sstream>

namespace front_end {

GoRequest parseGo(const std::string& line) {
  GoRequest request;
  std::istringstream is(line);
  std::string word;
  while (is >> word) {
    std::int32_t* target = word == "btime"     ? &request.blackTime
                           : word == "wtime"   ? &request.whiteTime
                           : word == "byoyomi" ? &request.byoyomi
                           : word == "binc"    ? &request.blackIncrement
                           : word == "winc"    ? &request.whiteIncrement
                                               : nullptr;
    if (target) {
      std::int32_t value = 0;
      if (!(is >> value)) break;
      *target = value;
    } else if (word == "infinite") {
      request.byoyomi = GoRequest::InfiniteByoyomiMilliseconds;
      request.mode = GoMode::Infinite;
    } else if (word == "ponder") {
      request.mode = GoMode::Ponder;
    }
  }
  return request;
}

}  // namespace front_end
