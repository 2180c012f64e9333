#pragma once
// Sprite frames (a rectangle of a texture, possibly trimmed and rotated by the atlas packer) and
// the frame cache that reads property-list sprite sheets.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

struct PlistValue;

class SpriteFrame : public Ref {
 public:
  // rect: where the picture lies in the texture, in pixels, top-left based, with the picture's
  // own (unrotated) width and height. rotated: the packer turned it 90 degrees clockwise.
  // offset: centre of the trimmed picture relative to the centre of the untrimmed one (y up).
  // originalSize: the untrimmed size, which becomes the sprite's content size.
  static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rect, bool rotated,
                                    Vec2 offset, Size originalSize);
  static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rect);

  Texture2D* getTexture() const { return texture_.get(); }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  Vec2 getOffset() const { return offset_; }
  Size getOriginalSize() const { return originalSize_; }

 private:
  SpriteFrame() = default;
  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache& instance();

  // Reads a sheet (XML property list with a "frames" dictionary, as atlas packers write them)
  // and its texture ("metadata" -> "textureFileName", next to the sheet; the sheet's name with
  // ".png" when absent). Adding the same sheet twice does nothing. False on a missing or damaged
  // sheet or texture, reported once on stderr; frames read before the damage are kept out.
  bool addSpriteFramesWithFile(const std::string& plist);
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  // Parses sheet text already in memory (tests, fuzzing); frames refer to `texture`.
  bool addSpriteFramesWithText(const std::string& text, RefPtr<Texture2D> texture,
                               const std::string& sourceName);
  void removeSpriteFramesFromFile(const std::string& plist);
  bool isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }

  void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
  // Null for an unknown name, reported once per name on stderr.
  SpriteFrame* getSpriteFrameByName(const std::string& name);
  // Quiet lookup for code that branches on whether a frame exists.
  bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
  void removeSpriteFrameByName(const std::string& name);
  void removeAll();
  size_t size() const { return frames_.size(); }

 private:
  bool addParsed(const PlistValue& root, RefPtr<Texture2D> texture, const std::string& source);
  std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
  std::unordered_map<std::string, std::vector<std::string>> sheets_;  // sheet -> its frames
  std::unordered_set<std::string> reportedMissing_;
};

}  // namespace engine
