#ifndef ZUK_CORE_BASE64_H
#define ZUK_CORE_BASE64_H

#include <string>

#include <boost/dynamic_bitset.hpp>

namespace zuk::misc {

// Bit sets as text over the URL- and file-name-safe base64 alphabet (A-Z a-z 0-9 - _, "=" to
// pad). The first character holds the six most significant bits; a set whose size is not a
// multiple of six gets zero bits below bit 0. For sets of whole bytes the text is the ordinary
// base64url text of those bytes, read from the highest bit down.
std::string encodeBase64(boost::dynamic_bitset<> bits);

// The inverse for sets of whole bytes. Text that is not well formed (length not a multiple of
// 4, more than three "=", a character outside the alphabet) gives the empty set.
boost::dynamic_bitset<> decodeBase64(std::string text);

}  // namespace zuk::misc

#endif
