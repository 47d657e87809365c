#ifndef ZUK_USI_VERSION_H
#define ZUK_USI_VERSION_H

namespace front_end {

// The engine's name in the "id name" line and in its CSA records.
inline constexpr const char* engineName = "velmora";
// The revision text of the "id name" line and of "--version".
inline constexpr const char* versionString = "r2251";

}  // namespace front_end

#endif
