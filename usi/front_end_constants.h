#ifndef ZUK_USI_FRONT_END_CONSTANTS_H
#define ZUK_USI_FRONT_END_CONSTANTS_H

#include <cstdint>

namespace front_end {

// Facts of the front end that several of its parts print or compare, each written once here.

// The engine's name on the "id name" line and in the CSA game log.
inline constexpr const char* engineName = "velmora";
// The revision text of the "id name" line and of "--version".
inline constexpr const char* versionString = "r2251";
// The byoyomi that "go infinite" sets: one hour, which the players read as "no limit".
inline constexpr std::int32_t InfiniteByoyomiMilliseconds = 3600000;

}  // namespace front_end

#endif
