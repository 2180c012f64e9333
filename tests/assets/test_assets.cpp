// The asset manifest lists every picture, sprite sheet frame, sound and font the game code asks
// for by name. These tests load each one the way the engine will: pictures through SDL_image,
// sprite sheets as property lists whose frames must lie inside their texture, sounds through
// SDL_mixer, and the system font chain through SDL_ttf.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The fallback is relative, so without HV_ASSETS the tests have to be started from the folder that
// contains assets.
std::string AssetsDir() {
  const char* env = std::getenv("HV_ASSETS");
  return env ? env : "assets";
}

// Reads in binary mode, so line endings and UTF-8 bytes arrive unchanged. A file that cannot be
// opened gives an empty string and no error, so callers that care check for the file first or
// notice the empty result.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An entry is either a file path or a sheet and one of its frames, joined by a colon, as in
// "textures/numbers.plist:0.png". An unreadable manifest gives an empty list, which the loops over
// it would pass without checking anything; the minimum counts in the tests are there to catch
// that.
std::vector<std::string> Manifest() {
  std::vector<std::string> out;
  std::istringstream in(ReadFile(HV_ASSET_MANIFEST));
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed. With Windows line endings the carriage return would stay
    // on the name and no file would be found.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    out.push_back(line);
  }
  return out;
}

// The length is compared first because the subtraction is unsigned and would wrap around for a
// text shorter than the ending.
bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Position and size of a frame in pixels of its texture.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// When error is set, the other fields hold only what was read before the problem, so callers look
// at error first.
struct Sheet {
  std::string error;  // empty when the sheet is well formed
  std::string texture;
  int width = 0, height = 0;
  std::map<std::string, Rect> frames;
};

// Just enough of the XML property list to check a format-2 sprite sheet.
Sheet ParseSheet(const std::string& text) {
  // Checks run from the outside in: that it is a property list at all, then the frames, then the
  // metadata. The first problem found ends the parse, so one sheet reports one error.
  Sheet s;
  if (text.find("<plist") == std::string::npos) {
    s.error = "not a property list";
    return s;
  }
  // Group 1 is the frame name, 2 to 5 its x, y, width and height, 6 and 7 the size of the source
  // rectangle, 8 and 9 the source size. The zero offset and the false rotation are fixed parts of
  // the pattern, so a trimmed or rotated frame does not match. Negative positions do match, which
  // leaves them to the bounds check against the texture.
  const std::regex frameRe(
      R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}</string>\s*<key>offset</key>\s*<string>\{0,0\}</string>\s*<key>rotated</key>\s*<false/>\s*<key>sourceColorRect</key>\s*<string>\{\{0,0\},\{(\d+),(\d+)\}\}</string>\s*<key>sourceSize</key>\s*<string>\{(\d+),(\d+)\}</string>\s*</dict>)");
  // Counts the frame keys by plain text search, independent of the strict pattern. The comparison
  // after the loop uses it to notice entries that the pattern passed over.
  size_t frameEntries = 0;
  for (size_t p = text.find("<key>frame</key>"); p != std::string::npos; p = text.find("<key>frame</key>", p + 1))
    frameEntries++;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), frameRe); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    Rect r{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    // All three sizes must agree: a frame {{2,2},{4,4}} needs a source rectangle {{0,0},{4,4}} and
    // a source size {4,4}.
    if (std::stoi(m[6]) != r.w || std::stoi(m[7]) != r.h || std::stoi(m[8]) != r.w || std::stoi(m[9]) != r.h) {
      s.error = "frame " + m[1].str() + " has a source size that differs from its frame";
      return s;
    }
    // emplace leaves an existing key alone and returns false in second. Without this check a
    // repeated name would surface below as a frame of unexpected form, which would mislead.
    if (!s.frames.emplace(m[1].str(), r).second) {
      s.error = "frame " + m[1].str() + " appears twice";
      return s;
    }
  }
  // A single rotated frame, for example, is counted once by the text search but never matched, so
  // 0 differs from 1 and the sheet is refused.
  if (s.frames.size() != frameEntries) {
    s.error = "a frame entry is not in the expected form";
    return s;
  }
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"(<key>format</key>\s*<integer>2</integer>)"))) {
    s.error = "metadata format is not 2";
    return s;
  }
  if (!std::regex_search(text, m, std::regex(R"(<key>size</key>\s*<string>\{(\d+),(\d+)\}</string>)"))) {
    s.error = "no texture size";
    return s;
  }
  // The numbers are copied out before the next search, which overwrites m.
  s.width = std::stoi(m[1]);
  s.height = std::stoi(m[2]);
  if (!std::regex_search(text, m, std::regex(R"(<key>textureFileName</key>\s*<string>([^<]+)</string>)"))) {
    s.error = "no texture file name";
    return s;
  }
  s.texture = m[1];
  return s;
}

class AssetsTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The hint has to be set before SDL_Init, which picks the audio
  // driver; the dummy driver lets the sound test run on machines without a sound device.
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // IMG_Init returns the set of formats it has ready, not a zero for success, so the PNG bit is
    // picked out and tested.
    ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
  static void TearDownTestSuite() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  fs::path Asset(const std::string& name) const { return fs::path(AssetsDir()) / name; }
};

TEST_F(AssetsTest, ManifestNamesTheCoreAssets) {
  const auto names = Manifest();
  const std::set<std::string> all(names.begin(), names.end());
  // A set drops repeated names, so the two sizes differ as soon as one name is listed twice.
  EXPECT_EQ(all.size(), names.size()) << "the manifest lists a name twice";
  for (const char* must : {"textures/numbers.plist:0.png", "textures/flags.plist", "sound/effect/button.ogg",
                           "sound/music/Atlantis.mp3", "textures/mask_circle.png", "spine/water.json"})
    EXPECT_TRUE(all.count(must)) << must;
}

TEST_F(AssetsTest, EveryPictureLoads) {
  int checked = 0;
  for (const auto& name : Manifest()) {
    // Sheet frames also end in .png but name no file of their own. They are left to the sheet
    // test.
    if (!EndsWith(name, ".png") || name.find(':') != std::string::npos) continue;
    SDL_Surface* s = IMG_Load(Asset(name).string().c_str());
    ASSERT_NE(s, nullptr) << name << ": " << IMG_GetError();
    EXPECT_GT(s->w, 0) << name;
    EXPECT_GT(s->h, 0) << name;
    SDL_FreeSurface(s);
    checked++;
  }
  // Without a minimum, an empty or shortened manifest would pass because nothing was loaded.
  EXPECT_GT(checked, 50);
}

// Every sprite sheet parses, its texture loads at the stated size, and every frame lies inside.
TEST_F(AssetsTest, EverySheetParsesAndItsFramesFitTheTexture) {
  std::map<std::string, Sheet> sheets;
  for (const auto& entry : Manifest()) {
    // For an entry without a colon, find returns npos and substr keeps the whole text.
    // "textures/numbers.plist:0.png" becomes "textures/numbers.plist".
    const std::string name = entry.substr(0, entry.find(':'));
    if (!EndsWith(name, ".plist") && !EndsWith(name, ".atlas")) continue;
    // A sheet is listed once for each frame the game uses, so it is parsed and its texture loaded
    // only at the first entry. Later entries only look up their frame.
    if (!sheets.count(name)) {
      const fs::path path = Asset(name);
      ASSERT_TRUE(fs::exists(path)) << name;
      Sheet sh = ParseSheet(ReadFile(path));
      ASSERT_TRUE(sh.error.empty()) << name << ": " << sh.error;
      ASSERT_FALSE(sh.frames.empty()) << name;
      // The texture name in a sheet is relative to the folder of the sheet, not to the assets
      // folder.
      const fs::path tex = path.parent_path() / sh.texture;
      SDL_Surface* s = IMG_Load(tex.string().c_str());
      ASSERT_NE(s, nullptr) << tex << ": " << IMG_GetError();
      EXPECT_EQ(s->w, sh.width) << name;
      EXPECT_EQ(s->h, sh.height) << name;
      for (const auto& [frame, r] : sh.frames) {
        // Touching the edge is allowed: in a texture 8 pixels wide, a frame at x 2 may be at most
        // 6 wide, as 2 + 6 = 8.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= s->w && r.y + r.h <= s->h)
            << name << " frame " << frame << " lies outside its texture";
      }
      SDL_FreeSurface(s);
      sheets.emplace(name, std::move(sh));
    }
    if (entry.find(':') != std::string::npos) {
      const std::string frame = entry.substr(entry.find(':') + 1);
      // The sheet is in the map by now, since a sheet that could not be read has already ended the
      // test.
      EXPECT_TRUE(sheets[name].frames.count(frame)) << name << " has no frame " << frame;
    }
  }
  EXPECT_GE(sheets.size(), 9u);
}

// Starts from a sheet that is accepted and changes one thing at a time, so each refusal can be put
// down to that one change. Only text is parsed, so it needs no SDL set-up and is not part of the
// fixture.
TEST(SheetParser, RejectsDamagedSheets) {
  const std::string good =
      "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key><string>{{2,2},{4,4}}</string>"
      "<key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceColorRect</key>"
      "<string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{4,4}</string></dict></dict>"
      "<key>metadata</key><dict><key>format</key><integer>2</integer><key>size</key><string>{8,8}</string>"
      "<key>textureFileName</key><string>a.png</string></dict></dict></plist>";
  Sheet s = ParseSheet(good);
  EXPECT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(s.texture, "a.png");
  EXPECT_FALSE(ParseSheet("not xml").error.empty());
  std::string rotated = good;
  // 8 is the length of "<false/>". The count has to follow the searched text, or the replacement
  // would damage the tags around it as well.
  rotated.replace(rotated.find("<false/>"), 8, "<true/>");
  EXPECT_FALSE(ParseSheet(rotated).error.empty());
  std::string format3 = good;
  format3.replace(format3.find("<integer>2</integer>"), 20, "<integer>3</integer>");
  EXPECT_FALSE(ParseSheet(format3).error.empty());
}

// Effects decode, are not silent and do not clip; music streams open and loop for 30 s or more.
TEST_F(AssetsTest, EverySoundLoadsAndIsAudible) {
  // Loaded effects are converted to the format the device was opened with. Asking for signed
  // 16-bit samples here is what allows the cast to Sint16 below.
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  int effects = 0, music = 0;
  for (const auto& name : Manifest()) {
    const std::string path = Asset(name).string();
    if (EndsWith(name, ".ogg")) {
      Mix_Chunk* c = Mix_LoadWAV(path.c_str());
      ASSERT_NE(c, nullptr) << name << ": " << Mix_GetError();
      const auto* samples = reinterpret_cast<const Sint16*>(c->abuf);
      // alen counts bytes. The result counts samples of both channels together.
      const size_t n = c->alen / sizeof(Sint16);
      int peak = 0;
      for (size_t i = 0; i < n; i++) peak = std::max(peak, std::abs(int(samples[i])));
      // 32767 / 20 is 1638, about 5 percent of full scale.
      EXPECT_GT(peak, 32767 / 20) << name << " is nearly silent";
      // A sample at either end of the 16-bit range counts as clipping: 32767 itself, or -32768,
      // whose absolute value is larger still.
      EXPECT_LT(peak, 32767) << name << " clips";
      // Left and right samples alternate, so n / 2 is the number of samples per channel. The limit
      // of 44100 * 12 = 529200 is 12 seconds.
      EXPECT_LT(n / 2, size_t(44100 * 12)) << name << " is too long for an effect";
      Mix_FreeChunk(c);
      effects++;
    } else if (EndsWith(name, ".mp3")) {
      Mix_Music* m = Mix_LoadMUS(path.c_str());
      ASSERT_NE(m, nullptr) << name << ": " << Mix_GetError();
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
      // Mix_MusicDuration arrived with SDL_mixer 2.6. With an older library the test only shows
      // that the music opens.
      EXPECT_GE(Mix_MusicDuration(m), 30.0) << name;
#endif
      Mix_FreeMusic(m);
      music++;
    }
  }
  Mix_CloseAudio();
  // Exact counts, so adding or removing a sound in the manifest means changing these numbers too.
  EXPECT_EQ(effects, 31);
  EXPECT_EQ(music, 3);
}

// fonts/ names in layouts are served by the system chain: Noto Sans CJK (its KR face), then
// DejaVu Sans. Both must be installed, and together they must draw every localized text.
const char* const kCjkCandidates[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
};
const char* const kDejaVuCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

// Earlier entries are preferred. The template takes the array length from the argument, and an
// empty result means that none of the paths exists.
template <size_t N>
std::string FirstExisting(const char* const (&list)[N]) {
  for (const char* p : list)
    if (fs::exists(p)) return p;
  return {};
}

// A .ttc file holds several faces, and the index selects one. The loop tries indexes 0 to 9,
// closes each face whose family name has no "KR" and stops when an index cannot be opened. The
// caller must close the font it gets; null means no Korean face was found.
TTF_Font* OpenKoreanFace(const std::string& path) {
  for (long i = 0; i < 10; i++) {
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 20, i);
    if (!f) break;
    const char* family = TTF_FontFaceFamilyName(f);
    if (family && std::string(family).find("KR") != std::string::npos) return f;
    TTF_CloseFont(f);
  }
  return nullptr;
}

// On a bad lead byte or a sequence cut off by the end of the text, ok becomes false and the code
// points decoded so far are returned.
std::vector<Uint32> DecodeUtf8(const std::string& s, bool* ok) {
  std::vector<Uint32> out;
  *ok = true;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    // The lead byte gives the length: below 0x80 one byte, then bits 110 for two, 1110 for three
    // and 11110 for four. Anything else, such as a continuation byte out of place, gives 0 and
    // ends the decoding.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      *ok = false;
      return out;
    }
    // The mask strips the length bits from the lead byte, and each following byte adds six bits.
    // For EA B0 80 the length is 3 and the mask 0x0F: A, then 2B0, then AC00, the letter 가.
    Uint32 cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; k++) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

TEST_F(AssetsTest, FontChainDrawsEveryLocalizedText) {
  const std::string cjk = FirstExisting(kCjkCandidates);
  const std::string dejavu = FirstExisting(kDejaVuCandidates);
  ASSERT_FALSE(cjk.empty()) << "Noto Sans CJK is not installed (fonts-noto-cjk)";
  ASSERT_FALSE(dejavu.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
  TTF_Font* kr = OpenKoreanFace(cjk);
  ASSERT_NE(kr, nullptr) << "no Korean face in " << cjk;
  TTF_Font* dv = TTF_OpenFont(dejavu.c_str(), 20);
  ASSERT_NE(dv, nullptr) << TTF_GetError();

  const fs::path text = Asset("data/LocalText.tsv");
  // GTEST_SKIP returns from the test at once, so both fonts have to be closed before it.
  if (!fs::exists(text)) {
    TTF_CloseFont(kr);
    TTF_CloseFont(dv);
    GTEST_SKIP() << "no data/LocalText.tsv yet";
  }
  bool ok = true;
  const auto cps = DecodeUtf8(ReadFile(text), &ok);
  EXPECT_TRUE(ok) << "LocalText.tsv is not valid UTF-8";
  std::set<Uint32> missing;
  // The set reduces the text to its distinct characters, so each glyph is looked up once however
  // often it occurs.
  for (Uint32 cp : std::set<Uint32>(cps.begin(), cps.end())) {
    if (cp < 0x20 || cp == 0xFEFF || (cp >= 0x200B && cp <= 0x200F)) continue;  // controls, BOM, zero-width marks
    // A character counts as missing only when neither font of the chain can draw it.
    if (!TTF_GlyphIsProvided32(kr, cp) && !TTF_GlyphIsProvided32(dv, cp)) missing.insert(cp);
  }
  std::ostringstream list;
  for (Uint32 cp : missing) list << " U+" << std::hex << std::uppercase << cp;
  EXPECT_TRUE(missing.empty()) << missing.size() << " characters have no glyph:" << list.str();
  TTF_CloseFont(kr);
  TTF_CloseFont(dv);
}

}  // namespace
