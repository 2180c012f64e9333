/*
 * Helpers that fill community layouts by node path and build or clear the parts that lists and
 * pictures need. The path helpers look their node up on each call and keep nothing between calls,
 * so a path missing from a layout costs a false result or no change, not a crash. Fitting text to
 * a label works by writing trial strings into that label and measuring it. Listener handling is
 * passed on to the shared scroll touch code.
 */
#include "screens/community/community_ui.h"

#include <algorithm>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "engine/clipping_node.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "foundation/helpers.h"
#include "screens/common/game_scene.h"
#include "screens/common/scroll_touch.h"

namespace community {

// The cast also yields null when no node was found, so false covers both a missing path and a node
// that carries no text.
bool SetLabel(engine::Node* root, const std::string& path, const std::string& text) {
  auto* label = dynamic_cast<engine::LabelProtocol*>(engine::findLayoutNode(root, path));
  if (!label) return false;
  label->setString(text);
  return true;
}

bool SetLabelWithin(engine::Node* root, const std::string& path, const std::string& text, float maxWidth,
                    int maxLines) {
  auto* label = dynamic_cast<engine::Label*>(engine::findLayoutNode(root, path));
  // Text nodes that are not a Label cannot be measured here, so they get the whole text uncut.
  if (!label) return SetLabel(root, path, text);
  const bool wraps = label->getDimensions().width > 0;
  float lineHeight = 0;
  if (wraps) {
    // One letter gives the height of a single line, which the fit test multiplies by maxLines; the
    // label's old text is lost from here on.
    label->setString("A");
    lineHeight = label->getContentSize().height;
  }
  auto fits = [&](const std::string& shown) {
    label->setString(shown);
    engine::Size size = label->getContentSize();
    return wraps ? size.height <= lineHeight * float(maxLines) + 0.5f : size.width <= maxWidth;
  };
  if (fits(text)) return true;
  // Where each character starts: the text is cut only there.
  std::vector<size_t> starts;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character adds
  // one start, not two.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  // hi begins one past the last start and stands for the full text, which has just failed. With
  // five characters where two fit, mid 2 moves lo to 2, mid 3 moves hi to 3, and the search ends
  // keeping two.
  size_t lo = 0, hi = starts.size();  // keeping starts[lo] bytes fits; starts[hi] does not
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (fits(text.substr(0, starts[mid]) + "\u2026")) lo = mid;
    else hi = mid;
  }
  // The last trial may have been one that was too long, so the chosen cut is written again.
  label->setString(text.substr(0, starts.empty() ? 0 : starts[lo]) + "\u2026");
  return true;
}

void SetTalkRowTexts(engine::Node* row, const std::string& name, const std::string& id, const std::string& content) {
  SetLabelWithin(row, "0", name, 200);
  SetLabelWithin(row, "1", id, 150);
  // One line fits between the writer and the date, which sits under the post's second line.
  SetLabelWithin(row, "2", content, 0, 1);
}

void SetVisible(engine::Node* root, const std::string& path, bool visible) {
  if (engine::Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

bool IsVisible(engine::Node* root, const std::string& path) {
  engine::Node* n = engine::findLayoutNode(root, path);
  return n && n->isVisible();
}

bool IsFrameCached(const std::string& frame) {
  return !frame.empty() && engine::SpriteFrameCache::instance().getSpriteFrameByName(frame) != nullptr;
}

bool SetFrame(engine::Node* root, const std::string& path, const std::string& frame) {
  auto* sprite = engine::findLayoutNode<engine::Sprite>(root, path);
  // Checked before the sprite is touched, so an unknown frame leaves the old picture showing.
  if (!sprite || !IsFrameCached(frame)) return false;
  sprite->setSpriteFrame(frame);
  return true;
}

std::string FillText(const std::string& text, const std::vector<std::string>& values) {
  std::string out;
  size_t from = 0;
  size_t next = 0;
  while (true) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos || next >= values.size()) break;
    out.append(text, from, at - from);
    out += values[next++];
    // The search goes on in text, not in out, so a "%s" inside a player's name is not filled in
    // turn. Values left over are ignored.
    from = at + 2;
  }
  out.append(text, from, std::string::npos);
  return out;
}

void ShowResources(engine::Node* bar, bool atOnce) {
  if (!bar) return;
  SetLabel(bar, "0/0/100", M_ItoCost(GetGold()));
  SetLabel(bar, "0/1/101", M_ItoCost(GetCristal()));
  SetLabel(bar, "0/2/102", std::to_string(rm.level));
  UpdateResourceUI(bar, atOnce);
}

engine::RefPtr<engine::EventListenerTouchOneByOne> ListenToList(GameScene* screen,
                                                                engine::ScrollView* view) {
  return ForwardScrollTouches(screen, view, ScrollTouchVisibility::ViewAndParents);
}

void StopListening(engine::RefPtr<engine::EventListenerTouchOneByOne>& listener) {
  StopForwardingScrollTouches(listener);
}

void EmptyList(engine::ScrollView* view) {
  if (!view || !view->getContainer()) return;
  // Listeners are cleared in a pass of their own, since removing rows here would change the
  // collection being walked. The container itself stays for new rows.
  for (const auto& row : view->getContainer()->getChildren())
    if (auto* manager = engine::LayoutAnimationManager::of(row.get())) manager->setListener(nullptr);
  view->getContainer()->removeAllChildren();
}

void AddCirclePicture(engine::Node* holder, engine::RefPtr<engine::Texture2D> picture) {
  if (!holder || !picture) return;
  engine::RefPtr<engine::Sprite> stencil = engine::Sprite::create("textures/mask_circle.png");
  engine::RefPtr<engine::Sprite> face = engine::Sprite::createWithTexture(picture);
  if (!face) return;
  const engine::Size size = face->getContentSize();
  // The smaller ratio keeps the shape and fits the longer side to 51: a 102 by 204 picture is
  // scaled by 0.25 to 25.5 by 51. An empty size would divide by zero.
  if (size.width > 0 && size.height > 0) face->setScale(std::min(51 / size.width, 51 / size.height));
  // Without the mask image the picture is still shown, only unclipped.
  if (!stencil) {
    face->setPosition(engine::Vec2(25.5f, 25.5f));
    holder->addChild(face);
    return;
  }
  engine::RefPtr<engine::ClippingNode> clip = engine::ClippingNode::create(stencil);
  clip->setAlphaThreshold(0.5f);
  // The clip node carries the offset, so stencil and face both stay at its origin and share one
  // centre.
  clip->setPosition(engine::Vec2(25.5f, 25.5f));
  clip->addChild(face);
  holder->addChild(clip);
}

}  // namespace community
