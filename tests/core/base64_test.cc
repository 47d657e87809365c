#include "core/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zuk::misc {
namespace {

using Bits = boost::dynamic_bitset<>;

// A bit set from its bits written most significant first, as boost's string constructor reads.
Bits bitsOf(const std::string& highestFirst) { return Bits(highestFirst); }

// The bits of the bytes of text, the first byte at the most significant end.
Bits bitsOfBytes(const std::string& bytes) {
  std::string binary;
  for (unsigned char byte : bytes)
    for (int bit = 7; bit >= 0; --bit) binary += ((byte >> bit) & 1) ? '1' : '0';
  return Bits(binary);
}

struct EncodeCase {
  Bits bits;
  std::string text;
};

TEST(Base64Test, EncodesHighestBitsFirstWithUrlSafeAlphabet) {
  const EncodeCase cases[] = {
      {Bits(), ""},
      {bitsOfBytes("abc"), "YWJj"},
      {bitsOfBytes("a"), "YQ=="},
      {bitsOfBytes("ab"), "YWI="},
      {bitsOfBytes("abcd"), "YWJjZA=="},
      {bitsOf("111111"), "_==="},
      {bitsOf("111110"), "-==="},
      {bitsOf("111111111111"), "__=="},
      {bitsOf("1"), "g==="},  // one bit, filled with five zero bits below it
      {bitsOf("000000"), "A==="},
      {bitsOfBytes(std::string("\xfb\xff", 2)), "-_8="},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(encodeBase64(c.bits), c.text) << c.bits;
}

TEST(Base64Test, EncodingLeavesTheCallersSetAlone) {
  const Bits bits = bitsOf("1011");
  Bits copy = bits;
  encodeBase64(copy);
  EXPECT_EQ(copy, bits);
}

struct DecodeCase {
  std::string text;
  Bits bits;
};

TEST(Base64Test, DecodesWholeBytesAndDropsTheFill) {
  const DecodeCase cases[] = {
      {"", Bits()},
      {"YWJj", bitsOfBytes("abc")},
      {"YQ==", bitsOfBytes("a")},
      {"YWI=", bitsOfBytes("ab")},
      {"_===", Bits()},              // six bits hold no whole byte
      {"__==", bitsOf("11111111")},  // twelve bits: the lowest four are fill
      {"-_8=", bitsOfBytes(std::string("\xfb\xff", 2))},
      {"AAAA", Bits(24)},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(decodeBase64(c.text), c.bits) << c.text;
}

TEST(Base64Test, MalformedTextDecodesToTheEmptySet) {
  const char* const texts[] = {"YWJ",  "YWJjZ", "====",  "YW=j",     "=WJj",   "YW+j",
                               "YW/j", "YW j",  "YW\nj", "YWJj====", "YWJ\x80"};
  for (const char* text : texts) EXPECT_EQ(decodeBase64(text), Bits()) << text;
}

TEST(Base64Test, DashAndUnderscoreAreTheLastTwoValues) {
  // Twelve bits "-_" = 62, 63 pad to 8 bits 111110 11 after dropping the 4 fill bits.
  EXPECT_EQ(decodeBase64("-_=="), bitsOf("11111011"));
  EXPECT_EQ(decodeBase64("-_-_"), bitsOf("111110111111111110111111"));
}

TEST(Base64Test, RandomByteSetsSurviveTheRoundTrip) {
  std::mt19937 random(20240607);
  for (int trial = 0; trial < 200; ++trial) {
    Bits bits(8 * (random() % 200));
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (random() & 1) != 0;
    const std::string text = encodeBase64(bits);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(decodeBase64(text), bits) << text;
  }
}

TEST(Base64Test, OtherSizesComeBackAsTheirPaddedFormCutToBytes) {
  // 10 bits: padded to 12 (two fill bits below), decoded to 8 bits by dropping the lowest 4,
  // i.e. the set's own top 8 bits.
  EXPECT_EQ(decodeBase64(encodeBase64(bitsOf("1011001110"))), bitsOf("10110011"));
  // 1312 bits, the size of a compact board record: 219 characters rounded up to 220.
  Bits board(1312);
  board[1311] = board[0] = true;
  const std::string text = encodeBase64(board);
  EXPECT_EQ(text.size(), 220u);
  const Bits back = decodeBase64(text);
  ASSERT_EQ(back.size(), 1312u);
  EXPECT_EQ(back, board);
}

}  // namespace
}  // namespace zuk::misc
