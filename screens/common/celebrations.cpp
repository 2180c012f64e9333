/*
 * Fills popup layouts with the values of a card and adds them over the screen that is passed in.
 * The five Show functions share one path: load the layout, write texts and pictures into nodes
 * found by tag, build a request with requestFor, and let present attach the popup. If the scene is
 * null or the layout does not load, they return null and add nothing. The contracts at the top
 * list the nodes and callbacks expected of each layout, and BindCelebrationViews hands the
 * functions to the model as callbacks.
 */
#include "screens/common/celebrations.h"

#include <cstdio>
#include <string>

#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "foundation/helpers.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"

using engine::Node;
using engine::RefPtr;
namespace tags = celebration_layout;

namespace {

// The contracts are constants at file scope, so they register during static initialization, before
// any popup is loaded. Their paths have to change together with those used in the Show functions:
// "5/1" here is the gold text that ShowLevelUp writes.
const engine::LayoutContractRegistration kLevelUpContract({
    .file = "scenes/UILevelUp.ccbi",
    .owner = "ShowLevelUp",
    .rootClass = kPopupSceneClass,
    .nodes = {{"5/1", "text"}, {"5/2", "text"}, {"5/3", "text"}, {"1000", "sprite"},
              {"1001", "sprite"}},
    .callbacks = {"KEY_LEVELUP_OK", "KEY_POPUP_SHARE"},
});

const engine::LayoutContractRegistration kGradeUpContract({
    .file = "scenes/UIGradeUp.ccbi",
    .owner = "ShowGradeUp",
    .rootClass = kPopupSceneClass,
    .nodes = {{"5/1", "label"}, {"4/1", "any"}, {"4/2", "any"}, {"4/3", "any"}, {"4/4", "any"}},
    .callbacks = {"KEY_GRADEUP_OK", "KEY_POPUP_SHARE"},
});

const engine::LayoutContractRegistration kRankUpContract({
    .file = "scenes/UIRankUp.ccbi",
    .owner = "ShowRankUp",
    .rootClass = kPopupSceneClass,
    .nodes = {{"5/1", "label"}, {"5/2", "text"}, {"5/3", "text"}, {"1002", "sprite"},
              {"1001", "sprite"}},
    .callbacks = {"KEY_GRADEUP_OK"},
});

// Shares its owner with the contract above, since ShowRankUp picks one of the two files. This one
// lists no sprite 1001; setStaff passes over a picture that is not there.
const engine::LayoutContractRegistration kRankUpWorldContract({
    .file = "scenes/UIRankUpWorld.ccbi",
    .owner = "ShowRankUp",
    .rootClass = kPopupSceneClass,
    .nodes = {{"5/1", "label"}, {"5/2", "text"}, {"5/3", "text"}, {"1002", "sprite"}},
    .callbacks = {"KEY_GRADEUP_OK"},
});

// Despite its file name, this layout belongs to the port size-up and not to the level-up.
const engine::LayoutContractRegistration kSizeUpContract({
    .file = "scenes/LayerLevelUp.ccbi",
    .owner = "ShowSizeUp",
    .rootClass = kPopupSceneClass,
    .nodes = {{"5/3", "text"}, {"5/4", "sprite"}, {"1002", "sprite"}},
    .callbacks = {"KEY_GRADEUP_OK"},
});

// ShowGiftCard looks up "#0/#0" once and then uses the tags below it: 0, 1 and 2 for texts, 10 for
// the group of icons and 20 for the caption's frame.
const engine::LayoutContractRegistration kGiftCardContract({
    .file = "scenes/UIGiftCard.ccbi",
    .owner = "ShowGiftCard",
    .rootClass = kPopupSceneClass,
    .nodes = {{"#0/#0/0", "label"},
              {"#0/#0/1", "label"},
              {"#0/#0/2", "label"},
              {"#0/#0/10/1", "any"},
              {"#0/#0/10/10", "any"},
              {"#0/#0/10/20", "any"},
              {"#0/#0/20", "any"}},
    .callbacks = {"press_GiftBox_OK"},
});

// Goes through LabelProtocol, so any label class that implements it will do. A missing node or one
// that is no label is skipped without a word.
void setText(Node* root, const std::string& path, const std::string& text) {
  if (auto* l = dynamic_cast<engine::LabelProtocol*>(engine::findLayoutNode(root, path)))
    l->setString(text);
}

// A staff member's picture in a sprite of the layout; a model of 0 leaves the layout's.
void setStaff(Node* root, int tag, int model) {
  if (model <= 0) return;
  auto* sprite = dynamic_cast<engine::Sprite*>(root->getChildByTag(tag));
  if (!sprite) return;
  char name[64];
  std::snprintf(name, sizeof name, "textures/secrytary/style_%d.png", model);
  // Model 7 asks for style_7.png. When the picture does not load, the sprite keeps the one from
  // the layout.
  if (RefPtr<engine::Texture2D> tex = engine::TextureCache::instance().addImage(name))
    sprite->setTexture(tex);
}

_POPUP requestFor(Node* scene, const CelebrationShare* share, int model) {
  _POPUP r = MakePopupRequest();
  r.icon = -1;
  r.target = scene;
  r.model = model;
  // The title and message go in twice, once for the share and once for the popup itself. With no
  // share, both stay as MakePopupRequest left them.
  if (share) {
    r.isShare = true;
    CopyPopupText(r.share.title, share->title.c_str());
    CopyPopupText(r.share.message, share->message.c_str());
    CopyPopupText(r.share.picture, share->picture.c_str());
    CopyPopupText(r.share.link, share->link.c_str());
    r.share.rewardGold = share->rewardGold;
    r.share.rewardStars = share->rewardStars;
    CopyPopupText(r.title, share->title.c_str());
    CopyPopupText(r.message, share->message.c_str());
  }
  return r;
}

// The request is set before addChild, so the popup already holds it when it enters the scene. The
// scene then keeps the popup alive, which is why a plain pointer can be returned.
PopupScene* present(Node* scene, RefPtr<PopupScene> popup, const _POPUP& request) {
  if (!popup) return nullptr;
  popup->setRequest(request);
  scene->addChild(popup, 99);
  return popup.get();
}

}  // namespace

// Only the other employee's picture is set here; the secretary's model travels in the request.
PopupScene* ShowLevelUp(Node* scene, const LevelUpCard& card) {
  if (!scene) return nullptr;
  RefPtr<PopupScene> p = PopupScene::load("scenes/UILevelUp.ccbi");
  if (!p) return nullptr;
  setText(p.get(), "5/3", M_ItoA(card.level));
  setText(p.get(), "5/1", M_ItoCost(card.gold));
  setText(p.get(), "5/2", M_ItoCost(card.stars));
  setStaff(p.get(), tags::kOther, card.otherModel);
  return present(scene, p, requestFor(scene, &card.share, card.secretaryModel));
}

PopupScene* ShowGradeUp(Node* scene, const GradeUpCard& card) {
  if (!scene) return nullptr;
  RefPtr<PopupScene> p = PopupScene::load("scenes/UIGradeUp.ccbi");
  if (!p) return nullptr;
  setText(p.get(), "5/1", card.gradeText);
  for (int i = 0; i <= 2; ++i)
    if (Node* n = p->getChildByTag(i)) n->setVisible(true);
  // Exactly the badges whose tag equals the grade stay visible: grade 3 shows badge 3 and hides
  // the rest, and a grade without a badge hides them all.
  if (Node* badges = p->getChildByTag(tags::kGradeBadges))
    for (const auto& b : badges->getChildren()) b->setVisible(b->getTag() == card.grade);
  return present(scene, p, requestFor(scene, &card.share, 0));
}

PopupScene* ShowRankUp(Node* scene, const RankUpCard& card) {
  if (!scene) return nullptr;
  RefPtr<PopupScene> p =
      PopupScene::load(card.world ? "scenes/UIRankUpWorld.ccbi" : "scenes/UIRankUp.ccbi");
  if (!p) return nullptr;
  setText(p.get(), "5/1", card.name);
  // The world layout has the name label too, so it is filled like the other and then hidden.
  if (Node* name = engine::findLayoutNode(p.get(), "5/1")) name->setVisible(!card.world);
  setText(p.get(), "5/2", M_ItoA(card.rank));
  // Zero or less means there is no announced rank to show, and a dash takes its place.
  setText(p.get(), "5/3", card.announced > 0 ? M_ItoA(card.announced) : "-");
  setStaff(p.get(), tags::kSecretaryRank, card.secretaryModel);
  setStaff(p.get(), tags::kOther, card.otherModel);
  return present(scene, p, requestFor(scene, &card.share, card.secretaryModel));
}

PopupScene* ShowSizeUp(Node* scene, const SizeUpCard& card) {
  if (!scene) return nullptr;
  RefPtr<PopupScene> p = PopupScene::load("scenes/LayerLevelUp.ccbi");
  if (!p) return nullptr;
  setText(p.get(), "5/3", M_ItoA(card.level));
  // The icon changes only when its frame is already in the cache; otherwise the layout's own icon
  // stays.
  if (auto* icon = dynamic_cast<engine::Sprite*>(engine::findLayoutNode(p.get(), "5/4")))
    if (engine::SpriteFrameCache::instance().hasSpriteFrame(card.classIcon))
      icon->setSpriteFrame(card.classIcon);
  setStaff(p.get(), tags::kSecretaryRank, card.secretaryModel);
  setStaff(p.get(), tags::kOther, card.otherModel);
  return present(scene, p, requestFor(scene, &card.share, card.secretaryModel));
}

PopupScene* ShowGiftCard(Node* scene, const GiftCard& card) {
  if (!scene) return nullptr;
  RefPtr<PopupScene> p = PopupScene::load("scenes/UIGiftCard.ccbi");
  if (!p) return nullptr;
  Node* face = engine::findLayoutNode(p.get(), "#0/#0");
  // Nothing has been added to the scene yet, so returning here just lets the loaded popup go.
  if (!face) return nullptr;
  setText(face, "0", card.typeText);
  setText(face, "2", "x" + std::to_string(card.amount));  // the plain count, no thousands marks
  if (Node* icons = face->getChildByTag(10))
    for (const auto& icon : icons->getChildren()) icon->setVisible(icon->getTag() == card.icon);
  // The frame and its label are switched together, so a card without a caption shows no empty
  // frame.
  const bool caption = !card.caption.empty();
  if (Node* frame = face->getChildByTag(20)) frame->setVisible(caption);
  if (Node* label = face->getChildByTag(1)) label->setVisible(caption);
  if (caption) setText(face, "1", card.caption);
  // A null share leaves the request without share data, and model 0 means no staff picture is
  // asked for.
  _POPUP r = requestFor(scene, nullptr, 0);
  r.key = card.itemId;  // the popup keeps the item it shows
  return present(scene, p, r);
}

void BindCelebrationViews() {
  // Starts from the view already bound and replaces two members, because setting a fresh one would
  // lose the others.
  CelebrationView view = GetCelebrationView();
  view.showLevelUp = [](Node* scene, const LevelUpCard& card) { ShowLevelUp(scene, card); };
  view.showGradeUp = [](Node* scene, const GradeUpCard& card) { ShowGradeUp(scene, card); };
  SetCelebrationView(std::move(view));
  // The members are filled by position: rank-up first, then size-up. The callbacks drop the
  // returned popup, which the scene owns.
  SetMyPortView({[](Node* node, const RankUpCard& card) { ShowRankUp(node, card); },
                 [](Node* node, const SizeUpCard& card) { ShowSizeUp(node, card); }});
  SetGiftCardView([](Node* scene, const GiftCard& card) { ShowGiftCard(scene, card); });
}
