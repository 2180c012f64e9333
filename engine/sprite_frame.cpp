/*
 * Reads property-list sprite sheets into named frames and keeps them in one process-wide cache.
 * Sheets given as a file or as text both pass through parsePlist and addParsed, which checks each
 * entry with readFrame before storing any of them. frames_ maps names to frames, sheets_ remembers
 * which names a sheet brought so that they can be removed together, and reportedMissing_ holds
 * what has already been reported, to avoid repeating those messages.
 */
#include "engine/sprite_frame.h"

#include <cmath>
#include <cstdio>

#include "engine/file_utils.h"
#include "engine/plist.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture2D> texture, const Rect& rect, bool rotated,
                                        Vec2 offset, Size originalSize) {
  RefPtr<SpriteFrame> f(new SpriteFrame());
  f->texture_ = std::move(texture);
  f->rect_ = rect;
  f->rotated_ = rotated;
  f->offset_ = offset;
  // An empty original size means nothing was trimmed, so the rectangle's own size is used.
  f->originalSize_ = originalSize.isEmpty() ? rect.size : originalSize;
  return f;
}

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture2D> texture, const Rect& rect) {
  return create(std::move(texture), rect, false, Vec2(), rect.size);
}

SpriteFrameCache& SpriteFrameCache::instance() {
  // Never deleted, so the cache is still usable while other static objects are destroyed at exit.
  static auto* c = new SpriteFrameCache();
  return *c;
}

namespace {

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // Keeps the slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and a bare
  // "a.plist" gives "".
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder, not to an extension: "v1.2/sheet" becomes
  // "v1.2/sheet.png", while "ui/a.plist" becomes "ui/a.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
  return path.substr(0, dot) + ".png";
}

// The sheet names its texture; it must stay beside the sheet (no absolute path, no "..").
bool isSafeRelative(const std::string& name) {
  // Backslashes are refused outright because the loop below splits on '/' only.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Compares whole segments, so "a/../b" is refused but "a..b" is accepted.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool readRect(const PlistValue& d, const char* key, float out[4]) {
  const PlistValue* v = d.get(key);
  return v && v->type == PlistValue::Type::String && parsePlistRect(v->text, out);
}

bool readPoint(const PlistValue& d, const char* key, float out[2]) {
  const PlistValue* v = d.get(key);
  return v && v->type == PlistValue::Type::String && parsePlistPoint(v->text, out);
}

// One frame entry in any of the layouts packers write; false (with why) when damaged.
bool readFrame(const PlistValue& d, Texture2D* tex, Rect* rect, bool* rotated, Vec2* offset,
               Size* source, std::string* why) {
  float r[4] = {0, 0, 0, 0}, o[2] = {0, 0}, sz[2] = {0, 0};
  *rotated = false;
  // The key that is present decides the layout. Only the rectangle is required; the results of
  // readPoint are ignored because the offset and source size are optional and start at zero.
  if (d.get("textureRect")) {  // format 3
    if (!readRect(d, "textureRect", r)) return *why = "bad textureRect", false;
    readPoint(d, "spriteOffset", o);
    readPoint(d, "spriteSourceSize", sz);
    *rotated = d.getBool("textureRotated");
  } else if (d.get("frame")) {  // formats 1 and 2
    if (!readRect(d, "frame", r)) return *why = "bad frame", false;
    readPoint(d, "offset", o);
    readPoint(d, "sourceSize", sz);
    *rotated = d.getBool("rotated");
  } else if (d.get("width")) {  // format 0
    r[0] = float(d.getNumber("x"));
    r[1] = float(d.getNumber("y"));
    r[2] = float(d.getNumber("width"));
    r[3] = float(d.getNumber("height"));
    o[0] = float(d.getNumber("offsetX"));
    o[1] = float(d.getNumber("offsetY"));
    sz[0] = float(d.getNumber("originalWidth"));
    sz[1] = float(d.getNumber("originalHeight"));
  } else {
    return *why = "no frame rectangle", false;
  }
  // Must come before the range checks: comparisons with NaN are false, so a NaN would pass all of
  // them.
  for (float v : r)
    if (!std::isfinite(v)) return *why = "bad number", false;
  if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0) return *why = "empty or negative rectangle", false;
  // The rectangle is stored with its upright size, but a rotated frame covers swapped sides on the
  // texture. A rotated 30 x 50 frame at x = 100 reaches to 150, not 130.
  float w = *rotated ? r[3] : r[2], h = *rotated ? r[2] : r[3];
  // Half a pixel of slack absorbs fractional coordinates. Without a texture there is no size to
  // check against, so the test is skipped.
  if (tex && (r[0] + w > float(tex->pixelsWide()) + 0.5f || r[1] + h > float(tex->pixelsHigh()) + 0.5f))
    return *why = "rectangle outside the texture", false;
  *rect = Rect(r[0], r[1], r[2], r[3]);
  *offset = Vec2(std::isfinite(o[0]) ? o[0] : 0, std::isfinite(o[1]) ? o[1] : 0);
  *source = sz[0] > 0 && sz[1] > 0 && std::isfinite(sz[0]) && std::isfinite(sz[1])
                ? Size(sz[0], sz[1])
                : rect->size;
  return true;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  return addSpriteFramesWithFile(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
  // A loaded sheet returns at once, whatever textureFile says. A failed one never enters sheets_,
  // so the next call tries again.
  if (sheets_.count(plist)) return true;
  auto report = [&](const std::string& what) {
    // The "sheet:" prefix keeps sheet names apart from the frame names stored in the same set.
    // Returning false lets callers report and fail in one statement.
    if (reportedMissing_.insert("sheet:" + plist).second)
      std::fprintf(stderr, "engine: sprite sheet '%s': %s\n", plist.c_str(), what.c_str());
    return false;
  };
  std::vector<uint8_t> bytes;
  if (!FileUtils::instance().getData(plist, bytes)) return report("missing");
  PlistValue root;
  std::string err;
  if (!parsePlist(std::string(bytes.begin(), bytes.end()), &root, &err)) return report(err);
  std::string texName = textureFile;
  // The caller's texture name wins and is used as given. Otherwise the metadata name is taken
  // relative to the sheet's folder, and failing that the sheet's own name with .png: "ui/a.plist"
  // naming "b.png" loads "ui/b.png", and naming nothing loads "ui/a.png".
  if (texName.empty()) {
    const PlistValue* meta = root.get("metadata");
    std::string file = meta ? meta->getString("textureFileName", meta->getString("realTextureFileName")) : "";
    if (!file.empty() && !isSafeRelative(file))
      return report("its texture name '" + file + "' leaves the sheet's folder");
    texName = file.empty() ? withPngExtension(plist) : directoryOf(plist) + file;
  }
  // Loaded before the frames are parsed, since readFrame checks each rectangle against the
  // texture's size.
  RefPtr<Texture2D> tex = TextureCache::instance().addImage(texName);
  if (!tex) return report("its texture '" + texName + "' is missing");
  if (!addParsed(root, tex, plist)) return false;
  return true;
}

bool SpriteFrameCache::addSpriteFramesWithText(const std::string& text, RefPtr<Texture2D> texture,
                                               const std::string& sourceName) {
  PlistValue root;
  std::string err;
  if (!parsePlist(text, &root, &err)) {
    std::fprintf(stderr, "engine: sprite sheet '%s': %s\n", sourceName.c_str(), err.c_str());
    return false;
  }
  // Unlike the file version, this does not look in sheets_ first, so adding the same sourceName
  // again parses the text again and replaces frames of the same names.
  return addParsed(root, std::move(texture), sourceName);
}

bool SpriteFrameCache::addParsed(const PlistValue& root, RefPtr<Texture2D> texture,
                                 const std::string& source) {
  const PlistValue* frames = root.get("frames");
  if (!frames || frames->type != PlistValue::Type::Dict) {
    std::fprintf(stderr, "engine: sprite sheet '%s': no \"frames\" dictionary\n", source.c_str());
    return false;
  }
  // Validate everything first so a damaged sheet adds nothing.
  std::vector<std::pair<std::string, RefPtr<SpriteFrame>>> parsed;
  for (const PlistValue& d : frames->dict) {
    const std::string& name = d.key;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size src;
    std::string why;
    // readFrame is not run for an entry that is no dictionary, so an empty reason below means
    // exactly that case.
    if (d.type != PlistValue::Type::Dict ||
        !readFrame(d, texture.get(), &rect, &rotated, &offset, &src, &why)) {
      std::fprintf(stderr, "engine: sprite sheet '%s': frame '%s': %s\n", source.c_str(),
                   name.c_str(), why.empty() ? "not a dictionary" : why.c_str());
      return false;
    }
    RefPtr<SpriteFrame> f = SpriteFrame::create(texture, rect, rotated, offset, src);
    // Aliases share this one frame object rather than getting copies.
    parsed.emplace_back(name, f);
    if (const PlistValue* aliases = d.get("aliases"); aliases && aliases->type == PlistValue::Type::Array)
      for (const auto& a : aliases->array)
        if (a.type == PlistValue::Type::String && !a.text.empty()) parsed.emplace_back(a.text, f);
  }
  // From here on nothing is rejected. The entry is created even for a sheet with no frames, which
  // marks it as loaded.
  std::vector<std::string>& names = sheets_[source];
  for (auto& [name, f] : parsed) {
    frames_[name] = f;
    names.push_back(name);
    // Forgetting the old report means the name is reported again if it later goes missing.
    reportedMissing_.erase(name);
  }
  return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto it = sheets_.find(plist);
  if (it == sheets_.end()) return;
  // Drops only the cache's references; a sprite that holds the frame keeps it alive. With the
  // sheet's entry gone too, the file can be loaded again.
  for (const auto& n : it->second) frames_.erase(n);
  sheets_.erase(it);
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
  if (frame) frames_[name] = std::move(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  // The pointer is borrowed from the cache, so a caller that keeps it past a removal or
  // replacement needs its own RefPtr.
  if (it != frames_.end()) return it->second.get();
  if (reportedMissing_.insert(name).second)
    std::fprintf(stderr, "engine: missing sprite frame '%s'\n", name.c_str());
  return nullptr;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeAll() {
  frames_.clear();
  // Must be cleared along with the frames, or loading a sheet again would return early and add
  // nothing.
  sheets_.clear();
  reportedMissing_.clear();
}

}  // namespace engine
