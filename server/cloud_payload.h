#pragma once
// The cloud copy of a save as the client uploads it: a JSON object {"maxSize": text length,
// "desSize": compressed length, "data": Base64 of the zlib-compressed save document}.
#include <cstddef>
#include <string>
#include <string_view>

namespace hvserver {

enum class PayloadCheck { Ok, Malformed, TooLarge };

// Checks that the payload would restore: the data decodes, inflates to exactly "maxSize"
// bytes and those bytes are a JSON document. A "maxSize" above maxSaveBytes is refused
// before anything is inflated, and so is data that inflates beyond "maxSize".
PayloadCheck CheckCloudPayload(std::string_view text, size_t maxSaveBytes, std::string& why);

}  // namespace hvserver
