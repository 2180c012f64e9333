/*
 * Checks the hash against known digests, then checks that feeding data in pieces gives the same
 * result as hashing it at once. The comparison helper is tested only for its answers, not for its
 * timing.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/sha256.h"

using hvserver::Sha256;

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input, hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // 55 and 56 bytes: the padding just fits in one block, and just does not.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256::hex(Sha256::hash(c.input)), c.hex) << c.input.size() << " bytes";
}

TEST(Sha256, PiecewiseUpdatesMatchOneShot) {
  std::string text(200, 'x');
  // The conversion to char wraps, so the text covers high byte values as well.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
  Sha256 h;
  // 13 does not divide the 64-byte block, so pieces straddle block edges; 200 bytes make 15 full
  // pieces and a last one of 5.
  for (size_t i = 0; i < text.size(); i += 13) h.update(text.data() + i, std::min<size_t>(13, text.size() - i));
  EXPECT_EQ(h.finish(), Sha256::hash(text));
}

TEST(Sha256, ConstantTimeEqual) {
  EXPECT_TRUE(hvserver::ConstantTimeEqual("1234", "1234"));
  EXPECT_FALSE(hvserver::ConstantTimeEqual("1234", "1235"));
  // A shared beginning is not enough: the lengths must match too.
  EXPECT_FALSE(hvserver::ConstantTimeEqual("1234", "12345"));
  EXPECT_TRUE(hvserver::ConstantTimeEqual("", ""));
}
