/*
 * Packs a save text for the server as a JSON object holding zlib-compressed, Base64-encoded data,
 * and unpacks it again. Both directions refuse anything above kCloudSaveHardCap. Decoding writes
 * *text only after the inflated bytes have parsed as a JSON object, so a refused payload leaves
 * the caller's text as it was.
 */
#include <zlib.h>

#include <vector>

#include "save/save_document.h"
#include "engine/base64.h"

bool BuildCloudPayload(const std::string& text, rapidjson::Document* payload) {
  if (text.empty() || !payload || text.size() > static_cast<size_t>(kCloudSaveHardCap)) return false;
  // zlib's documented worst case for a one-shot compress is far below this.
  uLongf packedSize = static_cast<uLongf>(2 * text.size() + 13);
  // A 1000-byte text gets 2013 bytes of room. compress then replaces packedSize with the length
  // really used, so the encoding below takes packedSize, not packed.size().
  std::vector<uint8_t> packed(packedSize);
  if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
               static_cast<uLong>(text.size())) != Z_OK) {
    return false;
  }
  const std::string data = engine::Base64::encode(packed.data(), packedSize);
  payload->SetObject();
  auto& a = payload->GetAllocator();
  // maxSize is the uncompressed length, which DecodeCloudPayload uses as its buffer size; it does
  // not read desSize.
  payload->AddMember("maxSize", static_cast<int>(text.size()), a);
  payload->AddMember("desSize", static_cast<int>(packedSize), a);
  payload->AddMember("data", rapidjson::Value(data.c_str(), static_cast<rapidjson::SizeType>(data.size()), a), a);
  return true;
}

bool DecodeCloudPayload(const std::string& payloadText, std::string* text) {
  if (!text || payloadText.empty()) return false;
  rapidjson::Document payload;
  payload.Parse(payloadText.data(), payloadText.size());
  if (payload.HasParseError() || !payload.IsObject()) return false;
  auto maxSize = payload.FindMember("maxSize");
  auto data = payload.FindMember("data");
  if (maxSize == payload.MemberEnd() || !maxSize->value.IsInt() || data == payload.MemberEnd() ||
      !data->value.IsString()) {
    return false;
  }
  const int limit = maxSize->value.GetInt();
  // The size the sender claims bounds the buffer, and the cap bounds the claim.
  if (limit <= 0 || limit > kCloudSaveHardCap) return false;
  std::vector<uint8_t> packed;
  if (!engine::Base64::decode(std::string_view(data->value.GetString(), data->value.GetStringLength()), packed) ||
      packed.empty()) {
    return false;
  }
  std::vector<uint8_t> out(static_cast<size_t>(limit));
  // Goes in as the buffer's capacity and comes back as the inflated length, which may be smaller
  // than the claim.
  uLongf outSize = static_cast<uLongf>(limit);
  // Z_BUF_ERROR: the data inflates beyond the claimed size (or is cut short) and is refused.
  if (uncompress(out.data(), &outSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || outSize == 0) {
    return false;
  }
  rapidjson::Document doc;
  doc.Parse(reinterpret_cast<const char*>(out.data()), outSize);
  if (doc.HasParseError() || !doc.IsObject()) return false;
  text->assign(reinterpret_cast<const char*>(out.data()), outSize);
  return true;
}
