#include <gtest/gtest.h>

#include <random>

#include "engine/base64.h"

using engine::Base64;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64::encode(plain), encoded) << plain;
    std::vector<uint8_t> out;
    ASSERT_TRUE(Base64::decode(encoded, out)) << encoded;
    EXPECT_EQ(out, bytesOf(plain)) << encoded;
  }
}

TEST(Base64, RoundTripsEveryByteAndLength) {
  std::mt19937 rng(42);
  for (size_t len = 0; len < 300; ++len) {
    std::vector<uint8_t> data(len);
    for (auto& b : data) b = uint8_t(rng());
    std::string text = Base64::encode(data.data(), data.size());
    EXPECT_EQ(text.size() % 4, 0u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64::decode(text, back)) << len;
    EXPECT_EQ(back, data) << len;
  }
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  std::vector<uint8_t> back;
  ASSERT_TRUE(Base64::decode(Base64::encode(all.data(), all.size()), back));
  EXPECT_EQ(back, all);
}

TEST(Base64, RejectsInvalidInputAndKeepsOutput) {
  const char* bad[] = {
      "Zg",        // no padding
      "Zg=",       // length not a multiple of four
      "Z===",      // too much padding
      "====",      // padding only
      "Zm9v!A==",  // outside the alphabet
      "Zm9\nYg==", "Zm9 ",  // whitespace is not part of the text
      "Zg==Zg==",  // padding in the middle
      "Zm=v",      // padding before a digit
      "Zh==",      // leftover bits not zero
      "Zm9=",      // leftover bits not zero
      "Zm9vYmFy-_==",  // the URL-safe alphabet is another encoding
  };
  for (const char* text : bad) {
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(Base64::decode(text, out)) << text;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << text;
  }
  std::string withNul("Zm9v\0Yg==", 9);
  std::vector<uint8_t> out;
  EXPECT_FALSE(Base64::decode(withNul, out));
}

}  // namespace
