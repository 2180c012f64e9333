/*
 * Checks which of Ok, TooLarge and Malformed CheckCloudPayload returns for a save wrapped in JSON
 * with maxSize, desSize and data. Good payloads come from hvtest::MakePayload, whose optional
 * second argument shifts the declared maxSize, while the broken ones are written by hand. The
 * first test runs a table of such inputs; the second spoils one field of a payload that would
 * otherwise pass.
 */
#include <gtest/gtest.h>

#include "server/cloud_payload.h"
#include "server_test_util.h"

using hvserver::PayloadCheck;

TEST(CloudPayload, Cases) {
  const std::string save = R"({"ver":3,"level":12,"EXP":99,"savetime":1700000000})";
  std::string good = hvtest::MakePayload(save);
  std::string big(5000, ' ');
  // The result is valid JSON of 5010 bytes, so the 4096 limit in its row is what refuses it.
  big = "{\"pad\":\"" + std::string(5000, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string payload;
    size_t limit;
    PayloadCheck want;
  } cases[] = {
      {"the game's own payload", good, 1 << 20, PayloadCheck::Ok},
      {"maxSize too small for the data", hvtest::MakePayload(save, -1), 1 << 20, PayloadCheck::TooLarge},
      {"maxSize larger than the data", hvtest::MakePayload(save, +1), 1 << 20, PayloadCheck::Malformed},
      {"save larger than the server keeps", hvtest::MakePayload(big), 4096, PayloadCheck::TooLarge},
      {"huge maxSize refused before inflating", R"({"maxSize":9000000000000,"desSize":1,"data":"AA=="})",
       1 << 20, PayloadCheck::TooLarge},
      {"not JSON", "maxSize=3", 1 << 20, PayloadCheck::Malformed},
      {"data not Base64", R"({"maxSize":10,"desSize":3,"data":"@@@@"})", 1 << 20, PayloadCheck::Malformed},
      {"data not zlib", R"({"maxSize":10,"desSize":3,"data":"AAAA"})", 1 << 20, PayloadCheck::Malformed},
      {"maxSize of the wrong type", R"({"maxSize":"10","data":"AAAA"})", 1 << 20, PayloadCheck::Malformed},
      {"no data", R"({"maxSize":10})", 1 << 20, PayloadCheck::Malformed},
      {"empty save", hvtest::MakePayload(""), 1 << 20, PayloadCheck::Malformed},
      {"inflates to something that is not a document", hvtest::MakePayload("not json at all"), 1 << 20,
       PayloadCheck::Malformed},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(hvserver::CheckCloudPayload(c.payload, c.limit, why), c.want) << c.name << ": " << why;
  }
}

TEST(CloudPayload, WrongDesSizeIsRefused) {
  std::string p = hvtest::MakePayload(R"({"a":1})");
  rapidjson::Document d;
  d.Parse(p.c_str());
  // Only desSize changes; maxSize and data go through the rewrite with their values intact, so the
  // refusal has to come from this one field.
  d["desSize"].SetInt64(d["desSize"].GetInt64() + 1);
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  d.Accept(w);
  std::string why;
  EXPECT_EQ(hvserver::CheckCloudPayload(b.GetString(), 1 << 20, why), PayloadCheck::Malformed);
}
