#include "app/demo_scene.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/actions.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/scale9_sprite.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace app {

using namespace engine;

const char* const kDemoGreeting =
    "안녕하세요, 항구에 오신 것을 환영합니다\n"
    "Welcome to the harbour\n"
    "欢迎来到港口\n"
    "港へようこそ\n"
    "Добро пожаловать в гавань";

namespace {

// --- pictures drawn in memory, so the demo needs no art files ---------------------------------

using Painter = std::function<SDL_Color(int x, int y)>;

RefPtr<Texture2D> paintTexture(const std::string& key, int w, int h, const Painter& paint) {
  TextureCache& cache = TextureCache::instance();
  if (Texture2D* t = cache.getTextureForKey(key)) return RefPtr<Texture2D>(t);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      SDL_Color c = paint(x, y);
      row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  }
  RefPtr<Texture2D> tex = Texture2D::createFromSurface(s);
  if (!tex) return nullptr;
  return cache.addTexture(tex, key);
}

Uint8 coverage(float inside) { return Uint8(std::clamp(inside, 0.0f, 1.0f) * 255); }

// A rounded rectangle with a border, for nine-slicing (corners of radius r).
Painter roundedBox(int w, int h, float r, float border, SDL_Color fill, SDL_Color edge) {
  return [=](int x, int y) {
    float px = float(x) + 0.5f, py = float(y) + 0.5f;
    float dx = std::max(0.0f, std::fabs(px - w / 2.0f) - (w / 2.0f - r));
    float dy = std::max(0.0f, std::fabs(py - h / 2.0f) - (h / 2.0f - r));
    float d = std::sqrt(dx * dx + dy * dy);
    // Straight edges count their distance to the border like the corners do.
    float toEdge = std::min({px, py, w - px, h - py});
    float inset = d > 0 ? r - d : toEdge;
    SDL_Color c = inset < border ? edge : fill;
    c.a = coverage(r + 0.5f - d);
    return c;
  };
}

RefPtr<Texture2D> boatTexture() {
  return paintTexture("demo/boat", 120, 90, [](int x, int y) -> SDL_Color {
    // Hull: a trapezoid with a white stripe along the deck.
    if (y >= 62 && y < 86) {
      float inset = float(y - 62) * 0.9f;
      if (x >= 8 + inset && x < 112 - inset)
        return y < 67 ? SDL_Color{245, 245, 240, 255} : SDL_Color{170, 60, 40, 255};
    }
    if (x >= 58 && x < 62 && y >= 2 && y < 64) return {90, 60, 30, 255};  // mast
    if (y >= 5 && y < 58 && x >= 62 && x < 62 + (y - 5) * 0.85f) return {250, 250, 245, 255};
    if (y >= 16 && y < 58 && x < 58 && x >= 58 - (y - 16) * 0.6f) return {235, 225, 200, 255};
    return {0, 0, 0, 0};
  });
}

RefPtr<Texture2D> sunTexture() {
  return paintTexture("demo/sun", 90, 90, [](int x, int y) -> SDL_Color {
    float d = std::hypot(float(x) + 0.5f - 45, float(y) + 0.5f - 45);
    return {demo::kSunColor.r, demo::kSunColor.g, demo::kSunColor.b, coverage(40.5f - d)};
  });
}

RefPtr<Texture2D> buttonTexture() {
  return paintTexture("demo/button", 48, 48,
                      roundedBox(48, 48, 12, 3, {230, 120, 40, 255}, {255, 205, 130, 255}));
}

RefPtr<Texture2D> rowTexture() {
  return paintTexture("demo/row", 40, 40,
                      roundedBox(40, 40, 8, 2, {255, 255, 255, 255}, {170, 185, 200, 255}));
}

RefPtr<Texture2D> fieldTexture() {
  return paintTexture("demo/field", 32, 32,
                      roundedBox(32, 32, 6, 2, {250, 250, 250, 255}, {120, 130, 140, 255}));
}

RefPtr<Scale9Sprite> nineSlice(RefPtr<Texture2D> tex, float inset, Color3B tint = Color3B::WHITE) {
  RefPtr<Scale9Sprite> s = Scale9Sprite::createWithTexture(tex);
  if (!s) return nullptr;
  s->setInsets(inset, inset, inset, inset);
  s->setColor(tint);
  return s;
}

RefPtr<Label> makeLabel(const std::string& text, float size, Color3B color) {
  RefPtr<Label> l = Label::create(text, "", size);
  l->setColor(color);
  l->setAnchorPoint(Vec2(0, 0.5f));
  return l;
}

void bob(Node* boat) {
  auto rise = EaseSineInOut(MoveBy::create(1.2f, Vec2(0, 14)));
  auto fall = EaseSineInOut(MoveBy::create(1.2f, Vec2(0, -14)));
  boat->runAction(RepeatForever::create(Sequence::create({rise, fall})));
  auto lean = EaseSineInOut(RotateTo::create(1.6f, 4));
  auto back = EaseSineInOut(RotateTo::create(1.6f, -4));
  boat->runAction(RepeatForever::create(Sequence::create({lean, back})));
}

RefPtr<ScrollView> makeList(const DemoLayout& layout, Label* status) {
  RefPtr<ScrollView> list = ScrollView::create(layout.list.size);
  list->setPosition(layout.list.origin);
  float width = layout.list.size.width;
  float height = demo::kRowCount * demo::kRowHeight;
  list->setContainerSize(Size(width, height));
  RefPtr<Texture2D> tex = rowTexture();
  for (int i = 1; i <= demo::kRowCount; ++i) {
    Color3B tint = i % 2 ? Color3B(225, 235, 245) : Color3B(200, 220, 240);
    RefPtr<ControlButton> row = ControlButton::create(nineSlice(tex, 10, tint),
                                                      "Row " + std::to_string(i), "", 22);
    row->setBackgroundForState(nineSlice(tex, 10, Color3B(255, 236, 170)),
                               ControlState::Highlighted);
    row->setBackgroundForState(nineSlice(tex, 10, demo::kSunColor), ControlState::Selected);
    row->setTitleColorForState(Color3B(20, 40, 60), ControlState::Normal);
    row->setPreferredSize(Size(width - 16, demo::kRowHeight - 8));
    row->setZoomOnTouchDown(false);
    row->setDarkenOnTouchDown(true);
    row->setCallbackName("press_Row");
    row->setPosition(Vec2(width / 2, height - (float(i) - 0.5f) * demo::kRowHeight));
    RefPtr<Label> keepStatus(status);
    row->setCallback([i, keepStatus, list = list.get()](Node* sender, int) {
      for (const auto& c : list->getContainer()->getChildren())
        if (auto* b = dynamic_cast<ControlButton*>(c.get())) b->setSelected(b == sender);
      keepStatus->setString("Row " + std::to_string(i) + " selected");
    });
    list->getContainer()->addChild(row, 0, i);
  }
  list->setContentOffset(list->minContainerOffset());
  return list;
}

}  // namespace

DemoLayout GetDemoLayout(Size design) {
  DemoLayout l;
  float w = design.width, h = design.height;
  l.horizon = h - 80;
  l.panel = Rect(30, h - 330, 580, 240);
  l.list = Rect(w - 320, 30, 300, h - 130);
  l.button = Vec2(115, h - 390);
  l.boat = Vec2(480, 150);
  l.sun = Vec2(w - 170, h - 45);
  return l;
}

RefPtr<Scene> CreateDemoScene() {
  Size design = Director::instance().getWinSize();
  DemoLayout layout = GetDemoLayout(design);
  RefPtr<Scene> scene = Scene::create();
  RefPtr<Layer> root = Layer::create();
  scene->addChild(root, 0, demo::kRoot);

  root->addChild(LayerColor::create(Color4B(demo::kSea, 255)), -10);
  RefPtr<LayerColor> sky = LayerColor::create(Color4B(demo::kSky, 255), design.width,
                                              design.height - layout.horizon);
  sky->setPosition(Vec2(0, layout.horizon));
  root->addChild(sky, -9);

  RefPtr<Sprite> sun = Sprite::createWithTexture(sunTexture());
  sun->setAnchorPoint(Vec2(0.5f, 0.5f));
  sun->setPosition(layout.sun);
  root->addChild(sun, -8, demo::kSun);

  RefPtr<Label> title = makeLabel("Harbovale", 44, demo::kPanelColor);
  title->setPosition(Vec2(40, layout.horizon + 40));
  root->addChild(title, 0, demo::kTitle);

  RefPtr<LayerColor> panel = LayerColor::create(Color4B(demo::kPanelColor, 255),
                                                layout.panel.size.width, layout.panel.size.height);
  panel->setPosition(layout.panel.origin);
  RefPtr<Label> greeting = makeLabel(kDemoGreeting, 26, Color3B::WHITE);
  greeting->setPosition(Vec2(20, layout.panel.size.height / 2));
  panel->addChild(greeting, 0, demo::kGreeting);
  root->addChild(panel, 0, demo::kPanel);

  RefPtr<Label> taps = makeLabel("Taps: 0", 26, Color3B::WHITE);
  taps->setPosition(Vec2(layout.button.x + 105, layout.button.y));
  root->addChild(taps, 0, demo::kTapCount);

  RefPtr<Sprite> boat = Sprite::createWithTexture(boatTexture());
  boat->setAnchorPoint(Vec2(0.5f, 0.5f));
  boat->setPosition(layout.boat);
  root->addChild(boat, 1, demo::kBoat);
  bob(boat);

  RefPtr<ControlButton> button =
      ControlButton::create(nineSlice(buttonTexture(), 14), "Tap me", "", 26);
  button->setPreferredSize(Size(170, 56));
  button->setPosition(layout.button);
  button->setCallbackName("press_Demo");
  auto count = std::make_shared<int>(0);
  RefPtr<Label> tapsKeep = taps;
  RefPtr<Sprite> boatKeep = boat;
  button->setCallback([count, tapsKeep, boatKeep](Node*, int) {
    ++*count;
    tapsKeep->setString("Taps: " + std::to_string(*count));
    // A hop on top of the bobbing: moves add up.
    boatKeep->runAction(Sequence::create({EaseSineOut(MoveBy::create(0.25f, Vec2(0, 40))),
                                          EaseSineIn(MoveBy::create(0.25f, Vec2(0, -40)))}));
  });
  root->addChild(button, 2, demo::kButton);

  RefPtr<Label> status = makeLabel("Tap a row", 22, Color3B::WHITE);
  status->setPosition(Vec2(40, 100));
  root->addChild(status, 0, demo::kStatus);

  RefPtr<EditBox> name = EditBox::create(Size(300, 44), nineSlice(fieldTexture(), 8));
  name->setPosition(Vec2(180, layout.button.y - 80));
  name->setFont("", 22);
  name->setFontColor(Color3B(30, 30, 30));
  name->setPlaceHolder("Your name");
  name->setPlaceholderFontColor(Color3B(140, 140, 140));
  name->setMaxLength(24);
  RefPtr<Label> statusKeep = status;
  name->onReturn = [statusKeep](EditBox* box) {
    statusKeep->setString(box->getText().empty() ? "Tap a row" : "Ahoy, " + box->getText() + "!");
  };
  root->addChild(name, 2, demo::kNameBox);

  root->addChild(makeList(layout, status), 1, demo::kList);
  return scene;
}

}  // namespace app
