// Labels: every script the game shows draws pixels, wrapping and alignment, textures rebuilt
// only when the text or its style changes, and missing fonts drawn as nothing.
#include <gtest/gtest.h>

#include "core_test_util.h"
#include "engine/font_cache.h"
#include "engine/label.h"
#include "engine/label_digits.h"

using namespace engine;
using core_test::countNot;

namespace {

class Labels : public core_test::EngineTest {
 protected:
  void SetUp() override {
    core_test::EngineTest::SetUp();
    FontCache::instance().clear();
  }
  void TearDown() override {
    // The variable belongs to the whole process, so a folder set by one test would otherwise reach
    // the next. It goes before the cache is cleared, so nothing is looked up there again.
    unsetenv("HV_FONT_DIR");
    FontCache::instance().clear();
    core_test::EngineTest::TearDown();
  }

  // Lit pixels of the label's box in the last frame.
  int inkOf(Label* l) {
    // Draws one frame first, so the screenshot shows the label as it is now. Without a screenshot
    // the result is -1, which fails every "more than n pixels" check.
    step(1);
    SDL_Surface* s = screenshot();
    if (!s) return -1;
    Rect b = l->getBoundingBox();
    // The label's box counts y upwards and the picture's rows run downwards, so top and bottom
    // swap: a box from y 20 to 40 covers rows 120 to 140. The + 1 takes in an edge pixel that
    // int() cut off. This holds only for a window 160 high at one pixel per unit.
    int n = countNot(s, int(b.getMinX()), 160 - int(b.getMaxY()), int(b.getMaxX()) + 1,
                     160 - int(b.getMinY()) + 1, 0);
    SDL_FreeSurface(s);
    return n;
  }
};

}  // namespace

TEST_F(Labels, EveryScriptOfTheGameDrawsPixels) {
  ASSERT_FALSE(FontCache::instance().systemFontFiles(false).empty())
      << "needs fonts-noto-cjk and fonts-dejavu-core";
  const char* texts[] = {"한국어 항구", "中文港口", "日本語の港", "Русский порт", "English port",
                         "Łódź ş ț ₽ ß é"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    scene->removeAllChildren();
    RefPtr<Label> l = Label::create(t, "", 20);
    l->setPosition(120, 80);
    scene->addChild(l);
    EXPECT_GT(l->getContentSize().width, 20.0f);
    EXPECT_GT(l->getContentSize().height, 15.0f);
    EXPECT_GT(inkOf(l.get()), 40);
  }
}

// One font object per font file (and one more for outlines), whatever sizes the labels use;
// a small and a large label drawn alternately keep their own sizes.
TEST_F(Labels, OneFontObjectPerFileServesEverySize) {
  const size_t files = FontCache::instance().systemFontFiles(false).size();
  ASSERT_GT(files, 0u);
  RefPtr<Label> small = Label::create("작은 글자 small", "", 12);
  RefPtr<Label> big = Label::create("큰 글자 big", "", 40);
  big->enableOutline(Color4B(0, 0, 0, 255), 2);
  // With the labels of 12 and 40 this makes nine sizes, so an object for each size would soon pass
  // the limit of two per file checked below.
  for (int size : {10, 14, 18, 22, 26, 30, 34})
    scene->addChild(Label::create("크기 size " + std::to_string(size), "", float(size)));
  small->setPosition(60, 40);
  big->setPosition(120, 110);
  scene->addChild(small);
  scene->addChild(big);
  step(1);
  EXPECT_LE(FontCache::instance().openFontCount(), 2 * files);
  const float smallHeight = small->getContentSize().height, bigHeight = big->getContentSize().height;
  // The sizes differ by 40 / 12, about 3.3 times, so 2.5 leaves slack for rounding.
  EXPECT_GT(bigHeight, 2.5f * smallHeight);
  // New texts make both labels rasterise again after the shared fonts served other sizes. A size
  // left over from another label would change the heights.
  small->setString("작은 글자 again");
  big->setString("큰 글자 again");
  step(1);
  EXPECT_FLOAT_EQ(small->getContentSize().height, smallHeight) << "the size was set back";
  EXPECT_FLOAT_EQ(big->getContentSize().height, bigHeight);
  EXPECT_GT(inkOf(small.get()), 20);
}

TEST_F(Labels, GlyphsMissingFromTheCjkFaceComeFromTheFallback) {
  // Each of these letters alone, so a blank fallback cannot hide behind the others.
  for (const char* t : {"Ł", "ş", "ț", "₽"}) {
    SCOPED_TRACE(t);
    scene->removeAllChildren();
    RefPtr<Label> l = Label::create(t, "", 30);
    l->setPosition(120, 80);
    scene->addChild(l);
    EXPECT_GT(inkOf(l.get()), 15);
  }
}

TEST_F(Labels, TexturesAreRebuiltOnlyWhenTextOrStyleChanges) {
  RefPtr<Label> l = Label::create("Harbour 42", "", 18);
  l->setPosition(120, 80);
  scene->addChild(l);
  // The counter runs over all labels of the process, so only differences from here count. It is
  // read after create() and still rises by one, so the texture is made at the first draw and
  // reused by the next two frames.
  uint64_t start = Label::rasterizationCount();
  step(3);
  EXPECT_EQ(Label::rasterizationCount() - start, 1u);
  // Setting the text it already has is no change.
  l->setString("Harbour 42");
  l->setColor(Color3B(255, 0, 0));
  l->setOpacity(100);
  l->setTextColor(Color4B(0, 255, 0, 255));
  l->enableShadow();
  l->setPosition(100, 60);
  step(3);
  EXPECT_EQ(Label::rasterizationCount() - start, 1u) << "colours, shadow and moves reuse the texture";
  EXPECT_EQ(Director::instance().frameStats().labelRasterizations, 0);
  l->setString("Harbour 43");
  l->setFontSize(19);
  step(2);
  EXPECT_EQ(Label::rasterizationCount() - start, 2u) << "two changes before a draw: one rebuild";
  // The outline is part of the rasterised picture, unlike the colours and shadow above, so it
  // costs a rebuild.
  l->enableOutline(Color4B(0, 0, 0, 255), 2);
  step(1);
  EXPECT_EQ(Label::rasterizationCount() - start, 3u);
}

TEST_F(Labels, ContentSizeIsKnownAtOnceAndWrapsAtTheWidth) {
  RefPtr<Label> one = Label::create("word word word word word word", "", 16);
  // No frame is drawn anywhere in this test: the sizes must come from measuring alone, so a layout
  // can use them before the first draw.
  Size single = one->getContentSize();
  RefPtr<Label> wrapped = Label::create("word word word word word word", "", 16, Size(80, 0));
  // A given width becomes the width of the box even where the lines are shorter, while a height of
  // 0 lets the box grow with them.
  EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 80.0f);
  EXPECT_GT(wrapped->getContentSize().height, single.height * 2.5f);
  RefPtr<Label> lines = Label::create("a\nb\nc", "", 16);
  EXPECT_NEAR(lines->getContentSize().height, 3 * single.height, 1.0f);
  RefPtr<Label> cjk = Label::create("中文港口中文港口中文港口", "", 16, Size(50, 0));
  EXPECT_GT(cjk->getContentSize().height, single.height * 2.5f) << "Chinese breaks between characters";
  one->setString("");
  EXPECT_EQ(one->getContentSize(), Size());
}

TEST_F(Labels, AlignmentPlacesTheTextInsideItsBox) {
  // Finds the leftmost lit column and the topmost lit row; both stay 999 when nothing is drawn.
  // The old label is removed first, since its ink would count too.
  auto inkColumns = [&](TextHAlignment h, TextVAlignment v, int* left, int* top) {
    scene->removeAllChildren();
    RefPtr<Label> l = Label::create("ab", "", 20, Size(200, 100), h, v);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(20, 30);
    scene->addChild(l);
    step(1);
    SDL_Surface* s = screenshot();
    *left = 999;
    *top = 999;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (core_test::pixel(s, x, y) != 0) {
          *left = std::min(*left, x);
          *top = std::min(*top, y);
        }
    SDL_FreeSurface(s);
  };
  int l1, t1, l2, t2, l3, t3;
  inkColumns(TextHAlignment::Left, TextVAlignment::Top, &l1, &t1);
  inkColumns(TextHAlignment::Center, TextVAlignment::Center, &l2, &t2);
  inkColumns(TextHAlignment::Right, TextVAlignment::Bottom, &l3, &t3);
  // The box spans columns 20 to 220 and file rows 30 to 130. Text at the left starts near 20,
  // centred text straddles column 120, and text at the right ends at 220, so two letters of size
  // 20 begin beyond 190.
  EXPECT_LT(l1, 30);
  EXPECT_GT(l2, 100);
  EXPECT_GT(l3, 190);
  EXPECT_LT(t1, 40) << "the box's top is at file row 30";
  EXPECT_GT(t3, 90);
  EXPECT_GT(t2, t1);
  EXPECT_LT(t2, t3);
}

TEST_F(Labels, AnAssetFontIsUsedFirst) {
  std::vector<std::string> sys = FontCache::instance().systemFontFiles(false);
  ASSERT_FALSE(sys.empty());
  // Any system face copied into the assets stands in for a game font.
  std::string dejavu;
  for (const auto& f : sys)
    if (f.find("DejaVu") != std::string::npos) dejavu = f;
  ASSERT_FALSE(dejavu.empty());
  std::filesystem::create_directories(tmp / "fonts");
  std::filesystem::copy_file(dejavu, tmp / "fonts/game.ttf");
  const FontChain& withAsset = FontCache::instance().chain("fonts/game.ttf", 20, 0);
  const FontChain& plain = FontCache::instance().chain("", 20, 0);
  // The asset font joins the system faces instead of replacing them, so they still serve letters
  // it lacks. The first chain is read after the second was requested, so the cache must keep
  // returned references valid while it adds chains.
  EXPECT_EQ(withAsset.fonts.size(), plain.fonts.size() + 1);
}

TEST_F(Labels, WithoutAnyFontNothingIsDrawnAndNothingBreaks) {
  setenv("HV_FONT_DIR", tmp.path().c_str(), 1);  // an empty folder
  // Cleared after the variable is set, so no font found in the usual folders stays in use.
  FontCache::instance().clear();
  // Capturing starts before the label exists, because the message may come as early as create().
  testing::internal::CaptureStderr();
  RefPtr<Label> l = Label::create("한국어 text", "fonts/missing.ttf", 20);
  l->setPosition(120, 80);
  scene->addChild(l);
  step(2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(l->getContentSize(), Size());
  EXPECT_EQ(Director::instance().frameStats().drawCalls, 0);
  EXPECT_NE(err.find("no font found"), std::string::npos);
  // A new text after the failed lookup has no expectation of its own; it only has to get through
  // another frame.
  l->setString("more");
  step(1);
}

TEST_F(Labels, DigitLabelsDrawFramesByPattern) {
  // Ten 6 x 10 digit frames on one sheet.
  RefPtr<Texture2D> tex = Texture2D::createFromSurface(
      core_test::makeSurface(60, 10, [](int, int) -> uint32_t { return 0xFFFFFFFF; }));
  // Registers n0.png to n9.png, the names that "n%d.png" gives for the ten digits.
  for (int d = 0; d < 10; ++d) {
    std::string name = "n";
    name += char('0' + d);
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(tex, Rect(float(d * 6), 0, 6, 10)),
                                                name + ".png");
  }
  SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 3, 10)), "comma.png");
  RefPtr<LabelDigits> l = LabelDigits::create("1024", "n%d.png", -2);
  // The spacing applies between characters, not after the last: four digits of 6 less three gaps
  // of 2 make 18.
  EXPECT_EQ(l->getContentSize(), Size(4 * 6 - 3 * 2, 10));
  EXPECT_TRUE(l->isBitmapFont());
  l->setCharFrame(',', "comma.png");
  l->setString("1,0x");  // x has no frame: skipped
  // Three characters remain, "1", "," and "0", with two gaps: 15 - 4 = 11. The skipped x adds
  // neither width nor a gap.
  EXPECT_EQ(l->getContentSize(), Size(6 + 3 + 6 - 2 * 2, 10));
  l->setAnchorPoint(Vec2(0, 0));
  l->setPosition(10, 10);
  scene->addChild(l);
  step(1);
  SDL_Surface* s = screenshot();
  // Counts the whole screen, so stray pixels would show too. Columns where neighbours overlap
  // count once, which leaves the 11 x 10 box fully lit.
  EXPECT_EQ(countNot(s, 0, 0, 240, 160, 0), 11 * 10);
  SDL_FreeSurface(s);
  // A pattern that is not exactly one %d shows no digits instead of formatting garbage.
  l->setPattern("%s.png");
  // Only the comma is left, as its frame was set by name and does not depend on the pattern.
  EXPECT_EQ(l->getContentSize().width, 3.0f);
}

TEST_F(Labels, LargerWindowsGetSharperTextOfTheSameSize) {
  RefPtr<Label> small = Label::create("Harbour", "", 20);
  Size atOne = small->getContentSize();
  Director::instance().end();
  open(480, 320);
  Director::instance().setDesignResolutionSize(240, 160);  // two pixels per design unit
  RefPtr<Label> l = Label::create("Harbour", "", 20);
  l->setPosition(120, 80);
  scene->addChild(l);
  step(1);
  // Sizes stay in design units although the glyphs are rasterised twice as large; the tolerance
  // covers advances and heights that round differently at that scale.
  EXPECT_NEAR(l->getContentSize().width, atOne.width, atOne.width * 0.1f);
  EXPECT_NEAR(l->getContentSize().height, atOne.height, 1.5f);
  SDL_Surface* s = screenshot();
  ASSERT_NE(s, nullptr);
  // Counts the whole surface, because inkOf() expects one pixel per design unit.
  int ink = countNot(s, 0, 0, s->w, s->h, 0);
  SDL_FreeSurface(s);
  EXPECT_GT(ink, 300) << "drawn from a texture rasterised at the window's scale";
}

TEST_F(Labels, WrappedLinesStayInsideTheWidth) {
  const char* texts[] = {
      "이 항구로 갈 수 있는 항해로가 없습니다. 열려있는 항구에서 갈 수 있는 곳의 항구만 오픈 할 수 있습니다.",
      "Нажимайте на свои порты, чтобы проложить маршрут до конечного порта",
      "Porte-conteneurs frigorifique rapide et navire de ravitaillement",
      "この港へ行ける航路がありません。開いている港から行ける港だけを開けます。"};
  for (const char* t : texts) {
    for (float width : {120.0f, 233.0f, 390.0f}) {
      SCOPED_TRACE(std::string(t) + " at " + std::to_string(width));
      RefPtr<Label> l = Label::create(t, "", 24, Size(width, 0));
      // Measures the lines themselves; the content size would just give back the width that was
      // set.
      EXPECT_LE(l->getTextBounds().size.width, width + 0.01f);
      EXPECT_GT(l->getLines().size(), 1u);
    }
  }
}

TEST_F(Labels, WrappingKeepsClosingPunctuationOffTheStartOfALine) {
  // Every width that would put "。" or "」" first on a line moves the break back one character.
  const std::string text = "港に着きました。「新しい」貨物が届きました。";
  // The 22 characters take about 20 units each, some 440 in all, so each width up to 397 forces a
  // break, and steps of 3 move it through the text.
  for (float width = 40; width < 400; width += 3) {
    RefPtr<Label> l = Label::create(text, "", 20, Size(width, 0));
    std::vector<std::string> lines = l->getLines();
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      joined += lines[i];
      std::vector<uint32_t> cps = DecodeUtf8(lines[i]);
      ASSERT_FALSE(cps.empty());
      // The first line starts where the text does and the last ends where it does, so neither edge
      // was chosen by a break and both are left out.
      if (i > 0) EXPECT_FALSE(TextMayNotStartLine(cps.front())) << "width " << width << " line " << lines[i];
      if (i + 1 < lines.size()) EXPECT_FALSE(TextMayNotEndLine(cps.back())) << "width " << width;
    }
    EXPECT_EQ(joined, text) << "no character is lost";
  }
}

TEST_F(Labels, FittingShrinksOrWrapsIntoTheRoomAndNoFurther) {
  const std::string longText = "Renouveler les commandes";
  RefPtr<Label> free = Label::create(longText, "", 20);
  const float natural = free->getContentSize().width;
  // The text must be wider than the 150 allowed below, or the fits would have nothing to do.
  ASSERT_GT(natural, 150.0f);

  RefPtr<Label> shrink = Label::create(longText, "", 20);
  shrink->setMaxWidth(150);
  shrink->setFit(TextFit::Shrink);
  EXPECT_LE(shrink->getContentSize().width, 150.5f);
  EXPECT_LT(shrink->getDrawnFontSize(), 20.0f);
  EXPECT_EQ(shrink->getLines().size(), 1u);
  // A short text keeps its size.
  shrink->setString("Port");
  // Each new text is fitted from the size that was set, 20, not from the size the previous text
  // was shrunk to.
  EXPECT_FLOAT_EQ(shrink->getDrawnFontSize(), 20.0f);
  // Never below half the size, even when that still does not fit.
  shrink->setString(longText + longText + longText);
  // Half of 20 is 10; the limit lies just below it for rounding. Here the floor wins over the
  // maximum width.
  EXPECT_GE(shrink->getDrawnFontSize(), 9.99f);

  RefPtr<Label> wrap = Label::create(longText, "", 20);
  wrap->setMaxWidth(150);
  wrap->setMaxHeight(60);
  wrap->setFit(TextFit::Wrap);
  EXPECT_GT(wrap->getLines().size(), 1u);
  EXPECT_LE(wrap->getContentSize().width, 150.5f);
  EXPECT_LE(wrap->getContentSize().height, 60.5f);

  // Without a fit the room changes nothing.
  RefPtr<Label> none = Label::create(longText, "", 20);
  none->setMaxWidth(150);
  EXPECT_FLOAT_EQ(none->getContentSize().width, natural);
}

TEST_F(Labels, CharactersNoFontHasAreCounted) {
  RefPtr<Label> l = Label::create("Port 항구", "", 20);
  EXPECT_EQ(l->getMissingGlyphCount(), 0);
  // The four bytes are one UTF-8 character, U+F0000, so the count is 1 and not 4. It is already
  // known after setString(), without a draw.
  l->setString("Port \xF3\xB0\x80\x80");  // a private-use character no font draws
  EXPECT_EQ(l->getMissingGlyphCount(), 1);
}
