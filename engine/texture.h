#pragma once
// Textures and the texture cache. Pictures are decoded when loaded (so sizes are known without a
// window) and uploaded to the renderer on first draw; a renderer that goes away (Director::end)
// makes them upload again on the next one.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/geometry.h"
#include "engine/ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture2D : public Ref {
 public:
  ~Texture2D() override;

  // Decodes an asset (found through FileUtils) or an absolute path; null when missing or damaged.
  static RefPtr<Texture2D> createFromFile(const std::string& name);
  // Takes ownership of `surface`. By default the pixels are kept so the texture survives a new
  // renderer; without keepPixels they are freed once uploaded (the owner can make them again,
  // as a label can, and checks isDrawableOn first).
  static RefPtr<Texture2D> createFromSurface(SDL_Surface* surface, bool keepPixels = true);

  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(float(width_), float(height_)); }
  const std::string& path() const { return path_; }

  // Linear (default) or nearest-neighbour sampling; shared by every sprite of this texture.
  void setAntiAlias(bool linear);
  bool isAntiAlias() const { return linear_; }
  void setAliasTexParameters() { setAntiAlias(false); }
  void setAntiAliasTexParameters() { setAntiAlias(true); }

  // Opaque pictures drawn scaled at the same place frame after frame (map tiles) can keep the
  // scaled pixels: the renderer then copies them 1:1 instead of resampling every frame.
  void setKeepScaledCopies(bool keep) { keepScaledCopies_ = keep; }
  bool keepsScaledCopies() const { return keepScaledCopies_; }
  // Unique for the life of the program, so a cached copy never outlives its picture.
  uint64_t serial() const { return serial_; }

  // The device texture for `renderer`, uploading on first use; null when it cannot be made.
  SDL_Texture* sdlTexture(SDL_Renderer* renderer);
  void releaseDevice();  // drops the uploaded copy (the renderer is about to go)
  // Whether sdlTexture can give a texture for `renderer`: uploaded there, or pixels at hand.
  bool isDrawableOn(SDL_Renderer* renderer) const;

 private:
  Texture2D();
  bool loadPixels();

  std::string path_;       // asset name for file textures; "" for surface textures
  SDL_Surface* surface_ = nullptr;  // decoded pixels waiting for (re-)upload
  bool keepSurface_ = false;
  SDL_Texture* device_ = nullptr;
  SDL_Renderer* owner_ = nullptr;
  uint32_t generation_ = 0;
  int width_ = 0, height_ = 0;
  bool linear_ = true;
  bool keepScaledCopies_ = false;
  uint64_t serial_ = 0;
};

class TextureCache {
 public:
  static TextureCache& instance();

  // Loads a picture once per name. A missing or damaged file is reported once on stderr and
  // gives null; callers draw nothing for it.
  RefPtr<Texture2D> addImage(const std::string& name);
  // Registers a texture made in memory under a key (benchmarks, generated pictures).
  RefPtr<Texture2D> addTexture(RefPtr<Texture2D> texture, const std::string& key);
  Texture2D* getTextureForKey(const std::string& name) const;
  void removeTextureForKey(const std::string& name);
  void removeUnusedTextures();  // textures referenced by nothing but the cache
  void removeAllTextures();
  // Drops every uploaded copy (called before a renderer is destroyed).
  void releaseDeviceTextures();
  size_t size() const { return textures_.size(); }

 private:
  std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
  std::unordered_set<std::string> reportedMissing_;
};

}  // namespace engine
