/*
 * Tries out an uploaded save the way a restore would, with the cheap tests first. The envelope's
 * members and the declared size are checked before the data is decoded, and only then is it
 * inflated and parsed. Each failure sets why along with the result; on Ok it is left untouched.
 */
#include "server/cloud_payload.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "engine/base64.h"
#include "server/json_io.h"

namespace hvserver {

PayloadCheck CheckCloudPayload(std::string_view text, size_t maxSaveBytes, std::string& why) {
  rapidjson::Document payload;
  if (!ParseJsonObject(text, payload, 4)) {
    why = "the payload is not a JSON object";
    return PayloadCheck::Malformed;
  }
  // The -1 shows later that "desSize" was not sent, in which case its comparison is skipped.
  // "maxSize" is required, so it is never negative past the member check.
  int64_t maxSize = -1, desSize = -1;
  std::string data;
  Fields f(payload);
  f.integer("maxSize", maxSize, 0, INT64_MAX, true)
      .integer("desSize", desSize, 0, INT64_MAX)
      .str("data", data, text.size(), true);
  if (!f.ok()) {
    why = "bad payload member \"" + f.bad() + "\"";
    return PayloadCheck::Malformed;
  }
  if (uint64_t(maxSize) > maxSaveBytes) {
    why = "the save is larger than this server keeps";
    return PayloadCheck::TooLarge;
  }
  std::vector<uint8_t> compressed;
  if (!engine::Base64::decode(data, compressed)) {
    why = "the payload data is not Base64";
    return PayloadCheck::Malformed;
  }
  if (desSize >= 0 && uint64_t(desSize) != compressed.size()) {
    why = "\"desSize\" does not match the data";
    return PayloadCheck::Malformed;
  }
  if (maxSize == 0) {
    why = "the save is empty";
    return PayloadCheck::Malformed;
  }
  // The declared size was held to maxSaveBytes above, which also bounds this allocation.
  std::vector<uint8_t> plain(static_cast<size_t>(maxSize));
  uLongf plainSize = uLongf(plain.size());
  // plainSize goes in as the room available and comes out as the bytes written.
  int rc = uncompress(plain.data(), &plainSize, compressed.data(), uLong(compressed.size()));
  if (rc == Z_BUF_ERROR && plainSize == plain.size()) {
    // Either more data than "maxSize" or a cut stream; both fail to restore on the client.
    why = "the data does not inflate within \"maxSize\" bytes";
    return PayloadCheck::TooLarge;
  }
  // A stream that ends early is refused too: 80 bytes inflated against a "maxSize" of 100 give
  // Z_OK but the wrong length.
  if (rc != Z_OK || plainSize != plain.size()) {
    why = "the data does not inflate to \"maxSize\" bytes";
    return PayloadCheck::Malformed;
  }
  rapidjson::Document save;
  if (!ParseJsonObject(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), save, 64)) {
    why = "the save is not a JSON document";
    return PayloadCheck::Malformed;
  }
  return PayloadCheck::Ok;
}

}  // namespace hvserver
