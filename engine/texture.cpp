/*
 * Decodes pictures to ARGB pixels, uploads them to a renderer on demand and shares them by name.
 * Pixels reach surface_ from a file or from a surface handed in; sdlTexture uploads them and then
 * frees them unless keepSurface_ is set. A device copy counts only while both its renderer and
 * Renderer::generation() match. Live textures also sit in one set, through which the cache drops
 * their uploaded copies before a renderer goes.
 */
#include "engine/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <vector>

#include "engine/file_utils.h"
#include "engine/renderer.h"

namespace engine {

namespace {
// Every live texture, so a renderer that goes away can take all uploaded copies with it.
std::unordered_set<Texture2D*>& liveTextures() {
  // Never deleted, so textures destroyed during program exit can still remove themselves from it.
  static auto* s = new std::unordered_set<Texture2D*>();
  return *s;
}

// Consumes its argument: the surface comes back as is or is freed after conversion, even a failed
// one, so callers keep only the result.
SDL_Surface* toArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

SDL_Surface* decode(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::instance().getData(name, bytes) || bytes.empty()) return nullptr;
  // Reads straight from bytes, which must outlive the decoding; the 1 passed to IMG_Load_RW closes
  // rw.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return nullptr;
  return toArgb(IMG_Load_RW(rw, 1));
}
}  // namespace

Texture2D::Texture2D() {
  static uint64_t next = 0;
  serial_ = ++next;
}

Texture2D::~Texture2D() {
  liveTextures().erase(this);
  releaseDevice();
  if (surface_) SDL_FreeSurface(surface_);
}

RefPtr<Texture2D> Texture2D::createFromFile(const std::string& name) {
  SDL_Surface* s = decode(name);
  if (!s) return nullptr;
  RefPtr<Texture2D> t(new Texture2D());
  t->path_ = name;
  t->surface_ = s;
  t->width_ = s->w;
  t->height_ = s->h;
  liveTextures().insert(t.get());
  return t;
}

bool Texture2D::isDrawableOn(SDL_Renderer* renderer) const {
  if (device_ && owner_ == renderer && generation_ == Renderer::generation()) return true;
  // A path counts without trying the file, so true does not promise a successful upload.
  return surface_ != nullptr || !path_.empty();
}

RefPtr<Texture2D> Texture2D::createFromSurface(SDL_Surface* surface, bool keepPixels) {
  surface = toArgb(surface);
  if (!surface) return nullptr;
  RefPtr<Texture2D> t(new Texture2D());
  t->surface_ = surface;
  t->keepSurface_ = keepPixels;
  t->width_ = surface->w;
  t->height_ = surface->h;
  liveTextures().insert(t.get());
  return t;
}

bool Texture2D::loadPixels() {
  if (surface_) return true;
  if (path_.empty()) return false;
  surface_ = decode(path_);
  return surface_ != nullptr;
}

void Texture2D::setAntiAlias(bool linear) {
  linear_ = linear;
  if (device_ && generation_ == Renderer::generation())
    SDL_SetTextureScaleMode(device_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

SDL_Texture* Texture2D::sdlTexture(SDL_Renderer* renderer) {
  if (device_ && owner_ == renderer && generation_ == Renderer::generation()) return device_;
  // Same generation but another renderer: the old copy still exists and must be destroyed. After a
  // generation change the handle is already gone, and destroying it would touch freed memory.
  if (device_ && generation_ == Renderer::generation()) SDL_DestroyTexture(device_);
  device_ = nullptr;  // an older renderer took its textures with it
  if (!renderer || !loadPixels()) return nullptr;
  device_ = SDL_CreateTextureFromSurface(renderer, surface_);
  // surface_ stays after a failed upload, so the next call can try again without decoding.
  if (!device_) return nullptr;
  owner_ = renderer;
  generation_ = Renderer::generation();
  SDL_SetTextureBlendMode(device_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(device_, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // File pictures can be decoded again when needed; the device copy is all we keep.
  if (!keepSurface_) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
  return device_;
}

void Texture2D::releaseDevice() {
  if (device_ && generation_ == Renderer::generation()) SDL_DestroyTexture(device_);
  device_ = nullptr;
  owner_ = nullptr;
}

TextureCache& TextureCache::instance() {
  static auto* c = new TextureCache();
  return *c;
}

// Failures are not cached: each later call tries the file again, and only the message is held
// back.
RefPtr<Texture2D> TextureCache::addImage(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  RefPtr<Texture2D> t = Texture2D::createFromFile(name);
  if (!t) {
    if (reportedMissing_.insert(name).second)
      std::fprintf(stderr, "engine: missing or unreadable picture '%s'\n", name.c_str());
    return nullptr;
  }
  textures_[name] = t;
  return t;
}

RefPtr<Texture2D> TextureCache::addTexture(RefPtr<Texture2D> texture, const std::string& key) {
  if (texture) textures_[key] = texture;
  return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& name) { textures_.erase(name); }

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of 1 is the map's own reference.
    if (it->second->referenceCount() == 1)
      it = textures_.erase(it);
    else
      ++it;
  }
}

void TextureCache::removeAllTextures() {
  textures_.clear();
  reportedMissing_.clear();
}

void TextureCache::releaseDeviceTextures() {
  // Walks the live set, not the map, so textures made outside the cache are covered too.
  for (Texture2D* t : liveTextures()) t->releaseDevice();
}

}  // namespace engine
