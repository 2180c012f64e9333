/*
 * Draws a handful of pictures in memory, loads a layout that uses them and runs the small
 * interactive screen built from it. CreateDemoScene paints first, because the layout finds the
 * pictures by their names in the texture cache. Loading creates a DemoLayer, whose init announces
 * its callbacks and members. Once the layout is loaded, onLayoutLoaded starts the boat's motion
 * and fills the list from a second layout. From then on taps and typed text come back through the
 * bound callbacks and change the labels, the boat and the row selection.
 */
#include "app/demo_scene.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/actions.h"
#include "engine/control_button.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace app {

using namespace engine;

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be visible in this source only.
const char* const kDemoGreeting =
    "안녕하세요, 항구에 오신 것을 환영합니다\n"
    "Welcome to the harbour\n"
    "欢迎来到港口\n"
    "港へようこそ\n"
    "Добро пожаловать в гавань";

namespace {

// --- pictures drawn in memory, so the demo needs no art files ---------------------------------

using Painter = std::function<SDL_Color(int x, int y)>;

// A key that is already cached returns the old texture and ignores size and painter, so each
// picture needs its own key. Null means that the surface or the texture could not be made.
RefPtr<Texture2D> paintTexture(const std::string& key, int w, int h, const Painter& paint) {
  TextureCache& cache = TextureCache::instance();
  if (Texture2D* t = cache.getTextureForKey(key)) return RefPtr<Texture2D>(t);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    // The pitch is the row length in bytes and may be more than four times the width, so the row
    // start is computed on a byte pointer before the cast to pixels.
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

// Clamping comes before the conversion, because a value outside 0 to 1 would not fit the byte. An
// input of 0.5 gives 127.
Uint8 coverage(float inside) { return Uint8(std::clamp(inside, 0.0f, 1.0f) * 255); }

// A rounded rectangle with a border, for nine-slicing (corners of radius r).
Painter roundedBox(int w, int h, float r, float border, SDL_Color fill, SDL_Color edge) {
  // The sizes and colours are captured by value, since the painter runs after roundedBox has
  // returned.
  return [=](int x, int y) {
    float px = float(x) + 0.5f, py = float(y) + 0.5f;
    // dx and dy measure how far the pixel centre lies beyond the inner box that joins the corner
    // centres, and are 0 inside it. For the 48 by 48 button with radius 12, the leftmost pixel at
    // mid height gets 23.5 - 12 = 11.5 for dx and 0 for dy.
    float dx = std::max(0.0f, std::fabs(px - w / 2.0f) - (w / 2.0f - r));
    float dy = std::max(0.0f, std::fabs(py - h / 2.0f) - (h / 2.0f - r));
    float d = std::sqrt(dx * dx + dy * dy);
    // Straight edges count their distance to the border like the corners do.
    float toEdge = std::min({px, py, w - px, h - py});
    // The inset is the depth below the outline. In the button example it is 12 - 11.5 = 0.5, less
    // than the border of 3, so the pixel takes the edge colour; its alpha input is 12.5 - 11.5 =
    // 1, fully opaque.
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
      // Each side moves in by 0.9 pixel per row: the hull covers x 8 to 111 at y 62 and x 29 to 91
      // at y 85.
      float inset = float(y - 62) * 0.9f;
      if (x >= 8 + inset && x < 112 - inset)
        return y < 67 ? SDL_Color{245, 245, 240, 255} : SDL_Color{170, 60, 40, 255};
    }
    // The hull is tested first, so it covers the foot of the mast where the two overlap at y 62
    // and 63.
    if (x >= 58 && x < 62 && y >= 2 && y < 64) return {90, 60, 30, 255};  // mast
    // The two sails widen downwards from the mast. In their last row, y 57, this one reaches x 106
    // and the other one starts at x 34.
    if (y >= 5 && y < 58 && x >= 62 && x < 62 + (y - 5) * 0.85f) return {250, 250, 245, 255};
    if (y >= 16 && y < 58 && x < 58 && x >= 58 - (y - 16) * 0.6f) return {235, 225, 200, 255};
    return {0, 0, 0, 0};
  });
}

RefPtr<Texture2D> sunTexture() {
  return paintTexture("demo/sun", 90, 90, [](int x, int y) -> SDL_Color {
    // Distance from the centre of the picture. The disc is opaque up to 39.5 and gone at 40.5,
    // which leaves a smooth edge one pixel wide.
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

// Every picture of the demo, under the names its layout uses.
void paintPictures() {
  boatTexture();
  sunTexture();
  buttonTexture();
  rowTexture();
  fieldTexture();
}

void bob(Node* boat) {
  // The moves are relative and cancel out, so other moves can run at the same time. The leans
  // below are absolute angles and form an action of their own: 2.4 seconds for a bob against 3.2
  // for a sway, so the pair repeats only every 9.6 seconds.
  auto rise = EaseSineInOut(MoveBy::create(1.2f, Vec2(0, 14)));
  auto fall = EaseSineInOut(MoveBy::create(1.2f, Vec2(0, -14)));
  boat->runAction(RepeatForever::create(Sequence::create({rise, fall})));
  auto lean = EaseSineInOut(RotateTo::create(1.6f, 4));
  auto back = EaseSineInOut(RotateTo::create(1.6f, -4));
  boat->runAction(RepeatForever::create(Sequence::create({lean, back})));
}

// The demo's screen: scenes/Demo.ccbi binds its buttons and members here.
class DemoLayer : public Layer, public LayoutOwner {
 public:
  static RefPtr<DemoLayer> create() {
    RefPtr<DemoLayer> l(new DemoLayer());
    return l->init() ? l : nullptr;
  }

  bool init() override {
    if (!Layer::init()) return false;
    bindLayoutCallback("press_Demo", [this](Node* sender, int event) { press_Demo(sender, event); });
    bindLayoutCallback("press_Row", [this](Node* sender, int event) { press_Row(sender, event); });
    // The pointers start as null and are filled in when the layout is loaded, so the code that
    // uses them tests them first.
    bindLayoutMember("taps", taps_);
    bindLayoutMember("boat", boat_);
    bindLayoutMember("status", status_);
    bindLayoutMember("nameBox", nameBox_);
    bindLayoutMember("list", list_);
    return true;
  }

  void onLayoutLoaded(Node* layoutRoot) override {
    // The rows are loaded with this layer as owner too. A row's root is not this layer, so a call
    // for a row stops here and cannot fill the list again.
    if (layoutRoot != this) return;
    if (boat_) bob(boat_);
    if (nameBox_) {
      nameBox_->onReturn = [this](EditBox* box) {
        if (status_) status_->setString(box->getText().empty() ? "Tap a row" : "Ahoy, " + box->getText() + "!");
      };
    }
    if (list_) fillList();
  }

 private:
  DemoLayer() = default;

  void fillList() {
    LayoutReader rows;
    // Without the owner, the rows' press_Row callback would have no object to bind to.
    rows.setOwner(this);
    Size area = list_->getContainerSize();
    for (int i = 1; i <= demo::kRowCount; ++i) {
      RefPtr<ControlButton> row = refCast<ControlButton>(rows.load("scenes/DemoRow.ccbi"));
      // Rows added before a failure stay in the list, but the scroll position below is then not
      // set.
      if (!row) return;  // the reader has said why
      row->setTitleForState("Row " + std::to_string(i), ControlState::Normal);
      if (i % 2 == 0) {
        if (Node* bg = row->getBackgroundForState(ControlState::Normal)) bg->setColor(Color3B(200, 220, 240));
      }
      // With y pointing up, row 1 goes to the top. In a container 1200 high its centre is at 1170,
      // and row 20 is at 30.
      row->setPosition(Vec2(area.width / 2, area.height - (float(i) - 0.5f) * demo::kRowHeight));
      // The row number becomes the tag, which press_Row reads back to name the row.
      list_->getContainer()->addChild(row, 0, i);
    }
    // The smallest offset pulls the container down as far as it goes, which brings its top edge
    // and row 1 into view.
    list_->setContentOffset(list_->minContainerOffset());
  }

  void press_Demo(Node*, int) {
    ++tapCount_;
    if (taps_) taps_->setString("Taps: " + std::to_string(tapCount_));
    // A hop on top of the bobbing: moves add up.
    if (boat_) {
      // Up 40 and down 40 add up to nothing, so even overlapping hops leave the boat's rest
      // position unchanged.
      boat_->runAction(Sequence::create({EaseSineOut(MoveBy::create(0.25f, Vec2(0, 40))),
                                         EaseSineIn(MoveBy::create(0.25f, Vec2(0, -40)))}));
    }
  }

  void press_Row(Node* sender, int) {
    if (!list_) return;
    // Comparing each button with the sender selects the tapped row and clears the previous one in
    // the same pass.
    for (const auto& c : list_->getContainer()->getChildren())
      if (auto* b = dynamic_cast<ControlButton*>(c.get())) b->setSelected(b == sender);
    if (status_) status_->setString("Row " + std::to_string(sender->getTag()) + " selected");
  }

  Label* taps_ = nullptr;
  Sprite* boat_ = nullptr;
  Label* status_ = nullptr;
  EditBox* nameBox_ = nullptr;
  ScrollView* list_ = nullptr;
  int tapCount_ = 0;
};

// What the demo's code relies on in its layouts.
const LayoutContractRegistration kDemoContract({
    .file = "scenes/Demo.ccbi",
    .owner = "DemoLayer",
    .rootClass = "DemoLayer",
    .nodes = {{"1", "label"}, {"2", "color"}, {"2/1", "label"}, {"3", "button"}, {"4", "label"},
              {"5", "scroll"}, {"6", "label"}, {"7", "sprite"}, {"8", "edit"}, {"9", "sprite"}},
    .callbacks = {"press_Demo"},
});
const LayoutContractRegistration kDemoRowContract({
    .file = "scenes/DemoRow.ccbi",
    .owner = "DemoLayer",
    .nodes = {{"", "button"}},
    .callbacks = {"press_Row"},
});

}  // namespace

// These figures repeat the positions in the layout file, so both have to change together. Most are
// measured from the top or right edge: a 960 by 640 design gives a horizon of 560, a list at (640,
// 30) sized 300 by 510 and the sun at (790, 595).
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
  paintPictures();
  RefPtr<Scene> scene = Scene::create();
  LayoutReader reader;
  // The loader has to be known before the load, because the layout's root is of the class
  // DemoLayer.
  reader.addLoader("DemoLayer", LayoutLoaderFor<DemoLayer>::loader());
  // A missing or damaged layout leaves an empty scene; the reader has said why.
  if (RefPtr<Node> root = reader.load("scenes/Demo.ccbi")) scene->addChild(root, 0, demo::kRoot);
  return scene;
}

}  // namespace app
