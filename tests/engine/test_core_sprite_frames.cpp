// Sprite sheets: every frame layout packers write, sheets on disk, damaged sheets.
#include <gtest/gtest.h>

#include "core_test_util.h"
#include "engine/plist.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"

using namespace engine;

namespace {

// Builds small property lists as text, loads them into the sprite frame cache, and checks either
// the frames that result or the complaint on stderr. This helper wraps frame entries in a complete
// document, with optional metadata placed beside the frames dictionary. Some tests hand the text
// and a texture straight to the cache, while others write a sheet to the temporary folder so that
// the cache must find the picture itself. The cache is one shared instance, so tests that load
// several bad sheets in a row empty it before each.
std::string sheet(const std::string& frames, const std::string& meta = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames + "</dict>" + meta +
         "</dict></plist>\n";
}

// A plist of n arrays inside each other, never closed.
std::string nested(int n) {
  std::string s = "<plist>";
  for (int i = 0; i < n; ++i) s += "<array>";
  return s + "</plist>";
}

class Sheets : public core_test::EngineTest {
 protected:
  // The picture is plain opaque grey because only its size matters: frames are checked against
  // these bounds.
  RefPtr<Texture2D> texture(int w, int h) {
    return Texture2D::createFromSurface(
        core_test::makeSurface(w, h, [](int, int) -> uint32_t { return 0xFF808080; }));
  }
  SpriteFrameCache& cache() { return SpriteFrameCache::instance(); }
};

}  // namespace

TEST_F(Sheets, EveryFrameLayoutIsRead) {
  // The three layouts share one sheet and no metadata gives a format number, so each entry has to
  // be recognised by its own keys.
  const std::string frames =
      // format 0: plain numbers
      "<key>zero.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
      "<key>width</key><integer>10</integer><key>height</key><integer>12</integer>"
      "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-2</real>"
      "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>16</integer></dict>"
      // format 2: frame / offset / rotated / sourceSize
      "<key>two.png</key><dict><key>frame</key><string>{{20,0},{8,30}}</string>"
      "<key>offset</key><string>{0,1}</string><key>rotated</key><true/>"
      "<key>sourceColorRect</key><string>{{0,0},{8,30}}</string>"
      "<key>sourceSize</key><string>{8,32}</string></dict>"
      // format 3: textureRect / spriteOffset / textureRotated / spriteSourceSize, with aliases
      "<key>three.png</key><dict><key>aliases</key><array><string>three-alias.png</string></array>"
      "<key>spriteOffset</key><string>{-1,0}</string><key>spriteSize</key><string>{5,5}</string>"
      "<key>spriteSourceSize</key><string>{7,5}</string>"
      "<key>textureRect</key><string>{{60,40},{5,5}}</string>"
      "<key>textureRotated</key><false/></dict>";
  // The texture has to hold every frame as it lies in the sheet. The rotated one covers 30 by 8
  // pixels from (20,0), and the last one reaches (65,45), all within 128 by 64.
  ASSERT_TRUE(cache().addSpriteFramesWithText(sheet(frames), texture(128, 64), "mem.plist"));
  SpriteFrame* z = cache().getSpriteFrameByName("zero.png");
  // ASSERT rather than EXPECT, so a missing frame ends the test before the pointer is used.
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->getRect(), Rect(1, 2, 10, 12));
  EXPECT_EQ(z->getOffset(), Vec2(1.5f, -2));
  EXPECT_EQ(z->getOriginalSize(), Size(14, 16));
  SpriteFrame* t = cache().getSpriteFrameByName("two.png");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isRotated());
  EXPECT_EQ(t->getRect(), Rect(20, 0, 8, 30)) << "the picture's own size, not the turned one";
  EXPECT_EQ(t->getOriginalSize(), Size(8, 32));
  SpriteFrame* h = cache().getSpriteFrameByName("three.png");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getRect(), Rect(60, 40, 5, 5));
  EXPECT_EQ(h->getOffset(), Vec2(-1, 0));
  // Comparing pointers shows that an alias leads to the same frame object and not to an equal
  // copy.
  EXPECT_EQ(cache().getSpriteFrameByName("three-alias.png"), h);
  RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("two.png");
  // The sprite takes the untrimmed source size, 8 by 32, although the packed picture is only 8 by
  // 30.
  EXPECT_EQ(s->getContentSize(), Size(8, 32));
}

TEST_F(Sheets, DamagedSheetsAddNothingAndSayWhy) {
  // A valid entry, reused below to show that one bad frame rejects the whole sheet: this one must
  // not stay behind when its neighbour is refused.
  const std::string good = "<key>ok.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
  // Each case breaks one sheet for a 32 by 32 texture. The cut at 200 characters falls inside the
  // first frame's key. The far frame ends at 30 + 8 = 38, and the turned one needs 40 pixels of
  // width once it lies on its side.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not XML", "hello"},
      {"unterminated", sheet(good).substr(0, 200)},
      {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
      {"frame outside the texture", sheet(good + "<key>far.png</key><dict><key>frame</key><string>{{30,30},{8,8}}</string></dict>")},
      {"turned frame outside the texture", sheet("<key>t.png</key><dict><key>frame</key><string>{{0,0},{4,40}}</string><key>rotated</key><true/></dict>")},
      {"negative size", sheet("<key>n.png</key><dict><key>frame</key><string>{{0,0},{-4,4}}</string></dict>")},
      {"malformed rectangle", sheet("<key>m.png</key><dict><key>frame</key><string>{{0,0},{4}}</string></dict>")},
      {"not a number", sheet("<key>q.png</key><dict><key>frame</key><string>{{0,0},{nan,4}}</string></dict>")},
      {"bad entity", sheet("<key>a&bogus;</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>")},
      {"key without value", "<plist><dict><key>frames</key></dict></plist>"},
      {"deep nesting", nested(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for every case, so the size check at the end speaks for this sheet alone.
    cache().removeAll();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cache().addSpriteFramesWithText(c.text, texture(32, 32), "bad.plist"));
    std::string err = testing::internal::GetCapturedStderr();
    // The message has to name the sheet, using the name passed in with the text.
    EXPECT_NE(err.find("bad.plist"), std::string::npos);
    EXPECT_EQ(cache().size(), 0u);
  }
}

TEST_F(Sheets, EntitiesAndCommentsAreRead) {
  PlistValue v;
  std::string err;
  // Covers a comment ahead of the root element, an entity inside a key, and character codes in
  // both bases: hexadecimal 48 is H and decimal 105 is i. The spaces around 42 must not stop it
  // from being read as a number.
  ASSERT_TRUE(parsePlist("<!-- c --><plist><dict><key>a&amp;b</key><string>&#x48;&#105;&lt;</string>"
                         "<key>n</key><integer> 42 </integer></dict></plist>", &v, &err)) << err;
  EXPECT_EQ(v.getString("a&b"), "Hi<");
  EXPECT_EQ(v.getNumber("n"), 42);
  EXPECT_FALSE(parsePlist("<plist><dict><key>n</key><integer>4x</integer></dict></plist>", &v, &err));
  EXPECT_NE(err.find("line 1"), std::string::npos);
}

TEST_F(Sheets, SheetsOnDiskFindTheirTextureAndCanBeRemoved) {
  SDL_Surface* png = core_test::makeSurface(16, 16, [](int, int) -> uint32_t { return 0xFF00FF00; });
  // The folder must exist first, because saving a PNG does not create one.
  std::filesystem::create_directories(tmp / "textures");
  ASSERT_EQ(IMG_SavePNG(png, (tmp / "textures/atlas_pic.png").c_str()), 0);
  SDL_FreeSurface(png);
  // The metadata gives a bare file name, which is looked up beside the sheet in textures/ and not
  // in the folder above.
  core_test::writeFile(tmp / "textures/atlas.plist",
                       sheet("<key>leaf.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>",
                             "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                             "<key>textureFileName</key><string>atlas_pic.png</string></dict>"));
  ASSERT_TRUE(cache().addSpriteFramesWithFile("textures/atlas.plist"));
  EXPECT_TRUE(cache().isSheetLoaded("textures/atlas.plist"));
  SpriteFrame* f = cache().getSpriteFrameByName("leaf.png");
  ASSERT_NE(f, nullptr);
  // A width of 16 is that of the saved picture, while the frame is 8 wide, so the frame refers to
  // the whole texture from disk.
  EXPECT_EQ(f->getTexture()->pixelsWide(), 16);
  EXPECT_TRUE(cache().addSpriteFramesWithFile("textures/atlas.plist")) << "twice is fine";
  // The frame pointer fetched above is not used past this point, since removal may release the
  // frame.
  cache().removeSpriteFramesFromFile("textures/atlas.plist");
  EXPECT_FALSE(cache().hasSpriteFrame("leaf.png"));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(cache().addSpriteFramesWithFile("textures/none.plist"));
  EXPECT_FALSE(cache().addSpriteFramesWithFile("textures/none.plist"));
  std::string err = testing::internal::GetCapturedStderr();
  // Equal first and last positions mean there is no second mention. Both calls still return false,
  // so a missing sheet stays a failure after its message has been given.
  EXPECT_EQ(err.find("none.plist"), err.rfind("none.plist")) << "reported once";
}

TEST_F(Sheets, ASheetCannotPointItsTextureOutsideItsFolder) {
  // Three ways out: a leading "..", an absolute path, and a path that enters a subfolder and then
  // climbs two levels. The last one shows that looking at the start of the name is not enough.
  for (const char* name : {"../secret.png", "/etc/picture.png", "a/../../b.png"}) {
    SCOPED_TRACE(name);
    core_test::writeFile(tmp / "textures/evil.plist",
                         sheet("<key>x.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                               std::string("<key>metadata</key><dict><key>textureFileName</key><string>") +
                                   name + "</string></dict>"));
    // The sheet is rewritten under the same path on each pass, so the cache is cleared to keep the
    // previous name from affecting this one.
    cache().removeAll();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cache().addSpriteFramesWithFile("textures/evil.plist"));
    // None of these pictures is created by the test, so loading could also fail on a missing file.
    // Checking the message proves that the path itself was refused.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("leaves the sheet's folder"), std::string::npos);
    EXPECT_FALSE(cache().hasSpriteFrame("x.png"));
  }
}
