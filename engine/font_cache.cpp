/*
 * Turns a font name, size and outline into a list of opened SDL_ttf fonts to try in order. chain()
 * first looks for a stored chain; on a miss it gathers the asset and system files, opens them
 * through open() and stores the result. Either way apply() then sets the fonts to the wanted size
 * and outline, since chains of different sizes share the same handles. opened_ owns those handles,
 * and state_ leads from a handle back to the record of its current settings.
 */
#include "engine/font_cache.h"

#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/file_utils.h"

namespace engine {

namespace {

// Follows symbolic links, so a linked font file counts; a folder or a missing path does not.
bool fileExists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Matches anywhere and in any case, so "Title-BOLD.ttf" counts. The unsigned char parameter
// matters: tolower is undefined for negative values, which UTF-8 bytes can be as plain char.
bool containsBold(const std::string& name) {
  std::string low = name;
  std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
  return low.find("bold") != std::string::npos;
}

// Where Debian and its relatives put the two font families we rely on.
const char* const kCjkDirs[] = {
    "/usr/share/fonts/opentype/noto/", "/usr/share/fonts/opentype/noto-cjk/",
    "/usr/share/fonts/truetype/noto/", "/usr/share/fonts/noto-cjk/",
    "/usr/share/fonts/google-noto-cjk/", "/usr/share/fonts/noto/",
};
const char* const kDejaVuDirs[] = {
    "/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
    "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu-sans-fonts/",
};

// File order outranks folder order: a bold file in the last folder beats a regular one in the
// first. Folders must end with '/', because the names are simply joined.
std::string findIn(const std::vector<std::string>& dirs, const std::vector<std::string>& files) {
  for (const auto& f : files)
    for (const auto& d : dirs)
      if (fileExists(d + f)) return d + f;
  return "";
}

}  // namespace

// Never destroyed, so no font is closed during static destruction at exit; clear() is the way to
// release them.
FontCache& FontCache::instance() {
  static auto* c = new FontCache();
  return *c;
}

// Opens faces one by one to read their family names, which is slow, so the answer is kept per
// path. Falls back to face 0 when the file cannot be opened or no name ends in "KR".
long FontCache::koreanFaceIndex(const std::string& path) {
  auto it = faceIndex_.find(path);
  if (it != faceIndex_.end()) return it->second;
  // A collection holds one face per region; the Korean one is named "... KR". Prefer the
  // proportional face over the monospaced one.
  long best = 0, mono = -1;
  bool found = false;
  TTF_Font* first = TTF_OpenFontIndex(path.c_str(), 12, 0);
  long faces = first ? TTF_FontFaces(first) : 0;
  if (first) TTF_CloseFont(first);
  // The match is closed too, because found is tested only at the top of the next round. With "X
  // JP", "X Mono KR", "X KR" as faces 0 to 2, mono becomes 1 and the loop ends with best at 2.
  for (long i = 0; i < faces && i < 64 && !found; ++i) {
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 12, i);
    if (!f) continue;
    const char* fam = TTF_FontFaceFamilyName(f);
    std::string name = fam ? fam : "";
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "KR") == 0) {
      if (name.find("Mono") == std::string::npos) {
        best = i;
        found = true;
      } else if (mono < 0) {
        mono = i;
      }
    }
    TTF_CloseFont(f);
  }
  if (!found && mono >= 0) best = mono;
  faceIndex_[path] = best;
  return best;
}

std::vector<FontCache::Face> FontCache::systemChain(bool bold) {
  std::vector<std::string> cjkDirs, dejavuDirs;
  // An empty HV_FONT_DIR counts as unset. When set, it replaces both folder lists rather than
  // being added to them.
  if (const char* env = std::getenv("HV_FONT_DIR"); env && *env) {
    std::string d = env;
    if (d.back() != '/') d += '/';
    cjkDirs = dejavuDirs = {d};
  } else {
    cjkDirs.assign(std::begin(kCjkDirs), std::end(kCjkDirs));
    dejavuDirs.assign(std::begin(kDejaVuDirs), std::end(kDejaVuDirs));
  }
  std::vector<std::string> cjkFiles = {"NotoSansCJK-Regular.ttc", "NotoSansCJKkr-Regular.otf",
                                       "NotoSansKR-Regular.otf"};
  std::vector<std::string> dvFiles = {"DejaVuSans.ttf"};
  // Bold names go in front of the regular ones, so a system without bold files still gets a
  // regular face.
  if (bold) {
    cjkFiles.insert(cjkFiles.begin(), {"NotoSansCJK-Bold.ttc", "NotoSansCJKkr-Bold.otf"});
    dvFiles.insert(dvFiles.begin(), "DejaVuSans-Bold.ttf");
  }
  std::vector<Face> out;
  std::string cjk = findIn(cjkDirs, cjkFiles);
  if (!cjk.empty()) {
    // Only a .ttc holds several faces; a single .otf uses face 0 and skips the search.
    bool collection = cjk.size() > 4 && cjk.compare(cjk.size() - 4, 4, ".ttc") == 0;
    out.push_back({cjk, collection ? koreanFaceIndex(cjk) : 0});
  }
  std::string dv = findIn(dejavuDirs, dvFiles);
  if (!dv.empty()) out.push_back({dv, 0});
  return out;
}

// systemChain() may have to open a collection to pick its face, so SDL_ttf must be running first.
std::vector<std::string> FontCache::systemFontFiles(bool bold) {
  if (!TTF_WasInit()) TTF_Init();
  std::vector<std::string> out;
  for (const auto& f : systemChain(bold)) out.push_back(f.path);
  return out;
}

// Plain and outlined text use separate handles for the same face, so switching between them does
// not reset the outline each time. Returns null when the file cannot be opened, now or on an
// earlier try.
TTF_Font* FontCache::open(const Face& face, bool outlined) {
  std::string key = face.path + "|" + std::to_string(face.index) + (outlined ? "|o" : "|p");
  auto it = opened_.find(key);
  if (it != opened_.end()) return it->second.font;
  // Opened at a middling size; every chain sets the size it needs.
  TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), 24, face.index);
  Opened& o = opened_[key];  // a failure is remembered too, so it is not retried every frame
  if (!f) {
    if (reported_.insert(face.path).second)
      std::fprintf(stderr, "engine: cannot open font '%s': %s\n", face.path.c_str(), TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  o.font = f;
  o.size = 24;
  // Pointing into opened_ is sound because unordered_map elements stay in place when the table
  // grows; only erasing them, as clear() does, ends the pointer.
  state_[f] = &o;
  return f;
}

// A size that could not be set is not recorded, so the next fetch tries it again.
void FontCache::apply(const FontChain& chain) {
  for (TTF_Font* f : chain.fonts) {
    auto it = state_.find(f);
    if (it == state_.end()) continue;
    Opened& o = *it->second;
    // Both flush the font's glyph cache; only when something changes.
    if (o.size != chain.size && TTF_SetFontSize(f, chain.size) == 0) o.size = chain.size;
    if (o.outline != chain.outline) {
      TTF_SetFontOutline(f, chain.outline);
      o.outline = chain.outline;
    }
  }
}

size_t FontCache::openFontCount() const {
  size_t n = 0;
  for (const auto& [k, o] : opened_)
    if (o.font) ++n;
  return n;
}

// The returned reference stays valid until clear(), but the sizes of its fonts can change with the
// next call.
const FontChain& FontCache::chain(const std::string& fontName, int size, int outline) {
  size = std::clamp(size, 1, 1024);
  outline = std::clamp(outline, 0, 64);
  bool bold = containsBold(fontName);
  const char* dir = std::getenv("HV_FONT_DIR");
  // The folder setting is part of the key, so changing HV_FONT_DIR while running builds a new
  // chain instead of returning the old one.
  std::string key = fontName + "|" + (bold ? "b" : "r") + "|" + std::to_string(size) + "|" +
                    std::to_string(outline) + "|" + (dir ? dir : "");
  auto it = chains_.find(key);
  if (it != chains_.end()) {
    apply(it->second);
    return it->second;
  }
  if (!TTF_WasInit()) TTF_Init();

  std::vector<Face> faces;
  if (!fontName.empty()) {
    std::string asset = FileUtils::instance().fullPathFor(fontName);
    if (!asset.empty()) faces.push_back({asset, 0});
  }
  std::vector<Face> sys = systemChain(bold);
  faces.insert(faces.end(), sys.begin(), sys.end());
  FontChain chain;
  chain.size = size;
  chain.outline = outline;
  for (const Face& f : faces)
    if (TTF_Font* font = open(f, outline > 0)) chain.fonts.push_back(font);
  if (chain.fonts.empty() && reported_.insert("no-font").second)
    std::fprintf(stderr,
                 "engine: no font found for labels (install fonts-noto-cjk and fonts-dejavu-core, "
                 "or set HV_FONT_DIR); text is not drawn\n");
  // An empty chain is stored as well, so a missing font does not cause a new disk search on every
  // call.
  FontChain& stored = chains_[key] = chain;
  apply(stored);
  return stored;
}

// Chains and state_ hold bare pointers to the closed fonts, so they must go together with opened_.
// Clearing reported_ lets a failure be printed again. faceIndex_ holds only numbers and stays.
void FontCache::clear() {
  for (auto& [k, o] : opened_)
    if (o.font) TTF_CloseFont(o.font);
  opened_.clear();
  state_.clear();
  chains_.clear();
  reported_.clear();
}

}  // namespace engine
