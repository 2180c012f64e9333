/*
 * Turns a parsed layout document into a live node tree in one depth-first walk. A reader keeps the
 * settings and the last error, while a builder made for each build carries the state of the walk:
 * open files, enclosing owners and the first failure. A node is created, given its own properties,
 * then its children, and after that is handed to a member and gets its animation tracks, because
 * each step reads what the earlier ones set. A failure at any depth passes up as null, so no
 * partial tree is returned. Owners hear of the result once the whole tree stands.
 */
#include "engine/layout_reader.h"

#include <algorithm>
#include <charconv>

#include "engine/clipping_node.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/label_digits.h"
#include "engine/layer_color.h"
#include "engine/particle.h"
#include "engine/scale9_sprite.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// Adapts a plain function to the loader interface. An empty function yields a null node, which the
// builder turns into a "failed to create its node" error.
class FunctionLoader : public LayoutNodeLoader {
 public:
  explicit FunctionLoader(std::function<RefPtr<Node>()> make) : make_(std::move(make)) {}
  RefPtr<Node> createNode() override { return make_ ? make_() : nullptr; }

 private:
  std::function<RefPtr<Node>()> make_;
};

// Whether a node made by a class loader can stand where the layout puts a node of `type`.
bool isOfType(Node* n, LayoutNodeType type) {
  // Subclasses pass, since each test is a dynamic_cast. applyType later uses static_cast on the
  // strength of this check, so a new type needs its case here as well.
  switch (type) {
    case LayoutNodeType::Node: return true;
    case LayoutNodeType::Layer: return dynamic_cast<Layer*>(n) != nullptr;
    case LayoutNodeType::Sprite: return dynamic_cast<Sprite*>(n) != nullptr;
    case LayoutNodeType::Scale9: return dynamic_cast<Scale9Sprite*>(n) != nullptr;
    case LayoutNodeType::Label: return dynamic_cast<Label*>(n) != nullptr;
    case LayoutNodeType::Digits: return dynamic_cast<LabelDigits*>(n) != nullptr;
    case LayoutNodeType::ColorLayer: return dynamic_cast<LayerColor*>(n) != nullptr;
    case LayoutNodeType::Button: return dynamic_cast<ControlButton*>(n) != nullptr;
    case LayoutNodeType::ScrollView: return dynamic_cast<ScrollView*>(n) != nullptr;
    case LayoutNodeType::EditBox: return dynamic_cast<EditBox*>(n) != nullptr;
    case LayoutNodeType::Clipping: return dynamic_cast<ClippingNode*>(n) != nullptr;
    case LayoutNodeType::Particles: return dynamic_cast<ParticleSystem*>(n) != nullptr;
    case LayoutNodeType::Skeleton: return dynamic_cast<SkeletonAnimation*>(n) != nullptr;
    // Includes go through buildInclude and never through a class loader, so no node can match.
    case LayoutNodeType::SubLayout: return false;
  }
  return false;
}

// The size children measure relative lengths against.
Size childArea(Node* n) {
  // Children of a scroll view sit in its container, so their relative lengths are measured against
  // the container and not against the visible window.
  if (auto* scroll = dynamic_cast<ScrollView*>(n)) return scroll->getContainerSize();
  return n->getContentSize();
}

// Where children are attached. buildNode and findLayoutNode both go through this, which keeps
// lookup paths in step with the tree that was built.
Node* childParent(Node* n) {
  if (auto* scroll = dynamic_cast<ScrollView*>(n)) return scroll->getContainer();
  return n;
}

}  // namespace

RefPtr<LayoutNodeLoader> LayoutNodeLoader::fromFunction(std::function<RefPtr<Node>()> make) {
  return RefPtr<LayoutNodeLoader>(new FunctionLoader(std::move(make)));
}

LayoutLoaderRegistry& LayoutLoaderRegistry::global() {
  // Created on the first call, so code that registers loaders during static initialization finds a
  // constructed registry whatever the order of source files.
  static LayoutLoaderRegistry r;
  return r;
}

// A null loader removes the name here, whereas LayoutReader::addLoader ignores null and keeps what
// it had.
void LayoutLoaderRegistry::add(const std::string& className, RefPtr<LayoutNodeLoader> loader) {
  if (loader) loaders_[className] = std::move(loader);
  else loaders_.erase(className);
}

void LayoutLoaderRegistry::remove(const std::string& className) { loaders_.erase(className); }

// The pointer is borrowed from the map and holds only until the name is replaced or removed.
LayoutNodeLoader* LayoutLoaderRegistry::find(const std::string& className) const {
  auto it = loaders_.find(className);
  return it == loaders_.end() ? nullptr : it->second.get();
}

// One build: the owner stack, the include chain and the first error.
class LayoutBuilder {
 public:
  explicit LayoutBuilder(const LayoutReader& reader) : reader_(reader) {
    // The screen size is fixed once per build, so every file and include of it resolves "screen"
    // lengths against the same value.
    screen_ = reader.hasScreen_ ? reader.screen_ : Director::instance().getWinSize();
  }

  RefPtr<Node> buildTop(const LayoutDocument& doc) {
    RefPtr<Node> root = buildFile(doc, screen_);
    if (!root) return nullptr;
    // loaded_ is filled as each owner's subtree completes, so for an owner A that contains an
    // owner B the calls go to B, then A. Waiting until here means a build that fails calls none of
    // them.
    for (auto& [owner, layoutRoot] : loaded_) owner->onLayoutLoaded(layoutRoot);
    return root;
  }
  const std::string& error() const { return error_; }

 private:
  // State of one file being built. It lives on the stack of buildFile; buildNode fills in manager
  // and root when it creates the file's root node, before any child needs them.
  struct File {
    const LayoutDocument* doc = nullptr;
    RefPtr<LayoutAnimationManager> manager;
    Node* root = nullptr;
  };

  // Keeps only the first error, as later ones would be consequences of it. It always returns false
  // so that a caller can return its result directly. An empty pointer is shown as "/", giving
  // "a.json: /: ..." for the document root.
  bool fail(const LayoutDocument& doc, const std::string& pointer, const std::string& what) {
    if (error_.empty()) error_ = doc.source + ": " + (pointer.empty() ? "/" : pointer) + ": " + what;
    return false;
  }

  RefPtr<Node> buildFile(const LayoutDocument& doc, Size parentArea) {
    File file;
    file.doc = &doc;
    // The stack holds a pointer to the local above, so the pop below has to run before this
    // function returns, for a null root too. Its size is the include depth and its entries are
    // what buildInclude searches for cycles.
    files_.push_back(&file);
    RefPtr<Node> root = buildNode(file, doc.root, parentArea, true);
    files_.pop_back();
    return root;
  }

  // Searches from the innermost owner outwards, so a name bound by an inner class hides the same
  // name in an outer one. The result points into the owner's table.
  const LayoutCallback* findCallback(const std::string& name) const {
    for (auto it = owners_.rbegin(); it != owners_.rend(); ++it)
      if (const LayoutCallback* fn = (*it)->findLayoutCallback(name)) return fn;
    if (reader_.owner_) return reader_.owner_->findLayoutCallback(name);
    return nullptr;
  }

  // 0: assigned; 1: no such member; 2: the member wants another type.
  int assign(const std::string& name, Node* node) const {
    auto tryOwner = [&](const LayoutOwner* o) {
      if (!o->hasLayoutMember(name)) return 1;
      return o->assignLayoutMember(name, node) ? 0 : 2;
    };
    for (auto it = owners_.rbegin(); it != owners_.rend(); ++it) {
      int r = tryOwner(*it);
      // Only "no such member" moves on to the next owner. A member of the wrong type ends the
      // search with 2, even if an outer owner has a fitting member of that name.
      if (r != 1) return r;
    }
    return reader_.owner_ ? tryOwner(reader_.owner_) : 1;
  }

  // Makes a node of a built-in type. Only what the create functions take as arguments is used
  // here; the other properties follow in applyType and applyCommon.
  RefPtr<Node> createPlain(const LayoutNodeSpec& s, Size parentArea) {
    switch (s.type) {
      case LayoutNodeType::Node: return Node::create();
      case LayoutNodeType::Layer: return Layer::create();
      case LayoutNodeType::Sprite: return Sprite::create();
      case LayoutNodeType::Scale9: return Scale9Sprite::create();
      case LayoutNodeType::Label: return Label::create();
      case LayoutNodeType::Digits:
        // Text, pattern and spacing are consumed at creation, so applyType sets them again only
        // for nodes made by a class loader.
        return LabelDigits::create(s.text.value_or(""), s.pattern.empty() ? "%d.png" : s.pattern,
                                   s.spacing.value_or(0));
      case LayoutNodeType::ColorLayer: return LayerColor::create(Color4B(0, 0, 0, 255));
      case LayoutNodeType::Button: return ControlButton::create();
      case LayoutNodeType::ScrollView:
        return ScrollView::create(s.size ? s.size->resolve(parentArea, screen_) : Size(200, 200));
      case LayoutNodeType::EditBox: {
        // The size is dereferenced without a test: a spec for an edit box must arrive with one.
        Size size = s.size->resolve(parentArea, screen_);
        // A frame sprite is built here only when insets or cap insets are given; otherwise the
        // file name is enough. With both present, insets are applied after the cap insets.
        if (!s.insets && !s.capInsets) return EditBox::create(size, s.file);
        RefPtr<Scale9Sprite> frame = Scale9Sprite::create(s.file, s.capInsets.value_or(Rect()));
        if (frame && s.insets) frame->setInsets((*s.insets)[0], (*s.insets)[1], (*s.insets)[2], (*s.insets)[3]);
        return EditBox::create(size, frame);
      }
      case LayoutNodeType::Clipping: return ClippingNode::create();
      case LayoutNodeType::Particles: return ParticleSystem::create(s.particles.total.value_or(100));
      case LayoutNodeType::Skeleton: {
        // A missing skeleton is reported by its cache; the layout keeps an empty node in its
        // place, as a sprite without its picture still stands.
        RefPtr<SkeletonData> data = SkeletonDataCache::instance().get(s.skeleton);
        if (data) return SkeletonAnimation::createWithData(data);
        return Node::create();
      }
      case LayoutNodeType::SubLayout: return nullptr;
    }
    return nullptr;
  }

  // Creates the node by class name if there is one, else by type. Every null return has recorded
  // an error first, so callers just pass the null on.
  RefPtr<Node> create(File& file, const LayoutNodeSpec& s, Size parentArea) {
    if (s.className.empty()) {
      RefPtr<Node> n = createPlain(s, parentArea);
      if (!n) fail(*file.doc, s.pointer, std::string("cannot create a ") + layoutNodeTypeName(s.type));
      return n;
    }
    LayoutNodeLoader* loader = nullptr;
    auto it = reader_.loaders_.find(s.className);
    if (it != reader_.loaders_.end()) loader = it->second.get();
    // The global registry is asked only when the reader's own map has nothing, which lets one
    // reader replace a class without affecting others.
    if (!loader) loader = LayoutLoaderRegistry::global().find(s.className);
    if (!loader) {
      fail(*file.doc, s.pointer + "/class", "unknown class '" + s.className + "'");
      return nullptr;
    }
    RefPtr<Node> n = loader->createNode();
    if (!n) {
      fail(*file.doc, s.pointer + "/class", "class '" + s.className + "' failed to create its node");
      return nullptr;
    }
    // The class may be any subclass of the stated type. Without this test the casts in applyType
    // would act on a node of another type.
    if (!isOfType(n.get(), s.type)) {
      fail(*file.doc, s.pointer + "/class",
           "class '" + s.className + "' does not make a " + layoutNodeTypeName(s.type) + " node");
      return nullptr;
    }
    return n;
  }

  // Sets only the fields the layout gives and leaves the rest at the node's own values. That is
  // what lets buildInclude run it a second time over an included root: a field absent from the
  // including node keeps the inner file's value.
  void applyCommon(const LayoutNodeSpec& s, Node* n, Size parentArea) {
    // These two types have already taken their size, either at creation or, when made by a class,
    // in applyType.
    if (s.size && s.type != LayoutNodeType::ScrollView && s.type != LayoutNodeType::EditBox)
      n->setContentSize(s.size->resolve(parentArea, screen_));
    if (s.anchor) n->setAnchorPoint(*s.anchor);
    if (s.ignoreAnchor) n->setIgnoreAnchorPointForPosition(*s.ignoreAnchor);
    if (s.position) n->setPosition(s.position->resolve(parentArea));
    if (s.scale) n->setScale(s.scale->x, s.scale->y);
    if (s.rotation) n->setRotation(*s.rotation);
    if (s.z) n->setLocalZOrder(*s.z);
    if (s.tag != kInvalidTag) n->setTag(s.tag);
    if (!s.name.empty()) n->setName(s.name);
    if (s.visible) n->setVisible(*s.visible);
    if (s.color) n->setColor(*s.color);
    if (s.opacity) n->setOpacity(*s.opacity);
    if (s.cascadeOpacity) n->setCascadeOpacityEnabled(*s.cascadeOpacity);
    if (s.cascadeColor) n->setCascadeColorEnabled(*s.cascadeColor);
  }

  // Applies the properties that belong to one type; `n` must already have passed the type check in
  // create. The result is false only for a button whose callback name is unknown.
  bool applyType(File& file, const LayoutNodeSpec& s, Node* n, Size parentArea) {
    switch (s.type) {
      case LayoutNodeType::Sprite: {
        auto* sp = static_cast<Sprite*>(n);
        // A sprite frame name takes precedence; the file is used only when no frame is named.
        if (!s.frame.empty()) sp->setSpriteFrame(s.frame);
        else if (!s.file.empty()) sp->setTexture(s.file);
        if (s.flipX) sp->setFlippedX(*s.flipX);
        if (s.flipY) sp->setFlippedY(*s.flipY);
        if (s.blend) sp->setBlendMode(*s.blend);
        if (s.alias && *s.alias) sp->setAliasTexParameters();
        break;
      }
      case LayoutNodeType::Scale9: {
        auto* s9 = static_cast<Scale9Sprite*>(n);
        if (!s.frame.empty() || !s.file.empty()) s9->setPicture(s.frame.empty() ? s.file : s.frame);
        if (s.capInsets) s9->setCapInsets(*s.capInsets);
        if (s.insets) s9->setInsets((*s.insets)[0], (*s.insets)[1], (*s.insets)[2], (*s.insets)[3]);
        if (s.blend) s9->setBlendMode(*s.blend);
        break;
      }
      case LayoutNodeType::Label: {
        auto* l = static_cast<Label*>(n);
        if (!s.font.empty()) l->setFontName(s.font);
        if (s.fontSize) l->setFontSize(*s.fontSize);
        if (s.dimensions) {
          Size d = s.dimensions->resolve(parentArea, screen_);
          // Resolved lengths can be negative, for example -20 by 30, which becomes 0 by 30 here.
          l->setDimensions(std::max(0.0f, d.width), std::max(0.0f, d.height));
        }
        if (s.hAlign) l->setHorizontalAlignment(TextHAlignment(*s.hAlign));
        if (s.vAlign) l->setVerticalAlignment(TextVAlignment(*s.vAlign));
        if (s.textColor) l->setTextColor(*s.textColor);
        if (s.shadow) {
          // Missing parts get defaults: a shadow with only an offset of (5, 0) is opaque black at
          // that offset.
          l->enableShadow(s.shadowColor.value_or(Color4B(0, 0, 0, 255)),
                          s.shadowOffset.value_or(Vec2(2, -2)));
        }
        if (s.outlineWidth > 0) l->enableOutline(s.outlineColor.value_or(Color4B::BLACK), s.outlineWidth);
        if (s.maxWidth) l->setMaxWidth(s.maxWidth->resolve(parentArea.width));
        if (s.maxHeight) l->setMaxHeight(s.maxHeight->resolve(parentArea.height));
        if (s.fit) {
          // Without a room of its own a fitting label keeps inside its parent's box.
          if (!s.maxWidth && !s.dimensions) l->setMaxWidth(parentArea.width);
          l->setFit(TextFit(*s.fit));
        }
        if (s.text) l->setString(*s.text);
        break;
      }
      case LayoutNodeType::Digits: {
        auto* d = static_cast<LabelDigits*>(n);
        // A class made its own node: give it what the layout says.
        if (!s.className.empty()) {
          if (!s.pattern.empty()) d->setPattern(s.pattern);
          if (s.spacing) d->setSpacing(*s.spacing);
          if (s.text) d->setString(*s.text);
        }
        if (s.alias && *s.alias) d->setAliasTexParameters();
        break;
      }
      case LayoutNodeType::ColorLayer: {
        if (s.blend) static_cast<LayerColor*>(n)->setBlendMode(*s.blend);
        break;
      }
      case LayoutNodeType::Button: return applyButton(file, s, static_cast<ControlButton*>(n));
      case LayoutNodeType::ScrollView: {
        auto* sv = static_cast<ScrollView*>(n);
        // A plain scroll view got its view size from createPlain. This has to come before the
        // container size, which is resolved against the view.
        if (!s.className.empty() && s.size) sv->setViewSize(s.size->resolve(parentArea, screen_));
        if (s.direction) sv->setDirection(ScrollDirection(*s.direction));
        // Relative container lengths refer to the view size, not to the parent's area. buildNode
        // reads the container size afterwards as the area for the children, so it must be settled
        // here.
        if (s.containerSize) sv->setContainerSize(s.containerSize->resolve(sv->getViewSize(), screen_));
        if (s.bounce) sv->setBounceable(*s.bounce);
        if (s.inertia) sv->setInertiaEnabled(*s.inertia);
        if (s.clipping) sv->setClippingToBounds(*s.clipping);
        if (s.touchEnabled) sv->setTouchEnabled(*s.touchEnabled);
        break;
      }
      case LayoutNodeType::EditBox: {
        auto* e = static_cast<EditBox*>(n);
        if (!s.className.empty()) e->setContentSize(s.size->resolve(parentArea, screen_));
        // With both font and size present one call sets them together; otherwise only the given
        // half changes.
        if (!s.font.empty() && s.fontSize) e->setFont(s.font, *s.fontSize);
        else if (!s.font.empty()) e->setFontName(s.font);
        else if (s.fontSize) e->setFontSize(*s.fontSize);
        if (s.fontColor) e->setFontColor(*s.fontColor);
        if (s.placeholderColor) e->setPlaceholderFontColor(*s.placeholderColor);
        if (s.maxLength) e->setMaxLength(*s.maxLength);
        if (!s.placeholder.empty()) e->setPlaceHolder(s.placeholder);
        if (s.text) e->setText(*s.text);
        if (s.enabled) e->setEnabled(*s.enabled);
        break;
      }
      case LayoutNodeType::Clipping: {
        auto* c = static_cast<ClippingNode*>(n);
        if (s.alphaThreshold) c->setAlphaThreshold(*s.alphaThreshold);
        if (s.inverted) c->setInverted(*s.inverted);
        break;
      }
      case LayoutNodeType::Particles: applyParticles(s, static_cast<ParticleSystem*>(n)); break;
      case LayoutNodeType::Skeleton: {
        // Not a static_cast like the other cases, because createPlain puts a plain Node here when
        // the skeleton data is missing.
        auto* sk = dynamic_cast<SkeletonAnimation*>(n);
        if (!sk) break;  // the skeleton could not be loaded
        if (!s.animation.empty()) {
          // Animations loop unless the layout says otherwise. With an animation named, the time
          // scale goes to that track alone; without one, it goes to the whole skeleton.
          TrackEntry* e = sk->setAnimation(0, s.animation, s.loop.value_or(true));
          if (e && s.timeScale) e->setTimeScale(*s.timeScale);
        } else if (s.timeScale) {
          sk->setTimeScale(*s.timeScale);
        }
        break;
      }
      case LayoutNodeType::Node:
      case LayoutNodeType::Layer:
      case LayoutNodeType::SubLayout:
        break;
    }
    return true;
  }

  bool applyButton(File& file, const LayoutNodeSpec& s, ControlButton* b) {
    // The order must match the indices of s.states: 0 normal, 1 highlighted, 2 disabled, 3
    // selected.
    static const ControlState states[] = {ControlState::Normal, ControlState::Highlighted,
                                          ControlState::Disabled, ControlState::Selected};
    if (!s.font.empty()) b->setTitleFontName(s.font);
    if (s.fontSize) b->setTitleFontSize(*s.fontSize);
    for (size_t i = 0; i < 4; ++i) {
      const LayoutButtonState& st = s.states[i];
      if (!st.background.empty()) {
        b->setBackgroundPictureForState(st.background, states[i], s.capInsets.value_or(Rect()));
        // The background node is fetched after its picture is set, since insets and color are
        // applied to that node directly. A background color without a background picture has no
        // effect.
        Node* bg = b->getBackgroundForState(states[i]);
        if (s.insets) {
          if (auto* s9 = dynamic_cast<Scale9Sprite*>(bg))
            s9->setInsets((*s.insets)[0], (*s.insets)[1], (*s.insets)[2], (*s.insets)[3]);
        }
        if (bg && st.backgroundColor) bg->setColor(*st.backgroundColor);
      }
      if (st.title) b->setTitleForState(*st.title, states[i]);
      if (st.titleColor) b->setTitleColorForState(*st.titleColor, states[i]);
    }
    if (s.zoomOnTouch) b->setZoomOnTouchDown(*s.zoomOnTouch);
    if (s.zoomScale) b->setZoomScale(*s.zoomScale);
    if (s.darkenOnTouch) b->setDarkenOnTouchDown(*s.darkenOnTouch);
    if (s.selected) b->setSelected(*s.selected);
    if (s.enabled) b->setEnabled(*s.enabled);
    if (!s.callback.empty()) {
      // The button's own class, if it is an owner, is already on the owner stack and is asked
      // first. An unknown name fails the whole load instead of leaving a button that does nothing.
      const LayoutCallback* fn = findCallback(s.callback);
      if (!fn) return fail(*file.doc, s.pointer + "/callback", "unknown callback '" + s.callback + "'");
      b->setCallback(*fn);
      b->setCallbackName(s.callback);
    }
    return true;
  }

  static void applyParticles(const LayoutNodeSpec& s, ParticleSystem* p) {
    const LayoutParticleSettings& ps = s.particles;
    auto color = [](const std::array<float, 4>& c) { return Color4F{c[0], c[1], c[2], c[3]}; };
    // A plain system received its total in createPlain, with 100 as the default; only a class-made
    // one still needs it.
    if (ps.total && !s.className.empty()) p->setTotalParticles(*ps.total);
    if (ps.rate) p->setEmissionRate(*ps.rate);
    if (ps.duration) p->setDuration(*ps.duration);
    if (ps.life) p->setLife((*ps.life)[0], (*ps.life)[1]);
    if (ps.speed) p->setSpeed((*ps.speed)[0], (*ps.speed)[1]);
    if (ps.angle) p->setAngle((*ps.angle)[0], (*ps.angle)[1]);
    if (ps.gravity) p->setGravity(*ps.gravity);
    if (ps.positionVariance) p->setPositionVariance(*ps.positionVariance);
    // Color and variance are set by one call, so giving either one sets both. A variance of {0.2,
    // 0, 0, 0} alone is combined with opaque white {1, 1, 1, 1}.
    if (ps.startColor || ps.startColorVariance)
      p->setStartColor(color(ps.startColor.value_or(std::array<float, 4>{1, 1, 1, 1})),
                       color(ps.startColorVariance.value_or(std::array<float, 4>{0, 0, 0, 0})));
    // The default end color has alpha 0, unlike the start color, so an end variance given alone
    // makes particles fade out around transparent white.
    if (ps.endColor || ps.endColorVariance)
      p->setEndColor(color(ps.endColor.value_or(std::array<float, 4>{1, 1, 1, 0})),
                     color(ps.endColorVariance.value_or(std::array<float, 4>{0, 0, 0, 0})));
    if (ps.startSize) p->setStartSize((*ps.startSize)[0], (*ps.startSize)[1]);
    if (ps.endSize) p->setEndSize((*ps.endSize)[0], (*ps.endSize)[1]);
    if (ps.spin) p->setStartSpin((*ps.spin)[0], (*ps.spin)[1]);
    if (ps.relative) p->setPositionType(*ps.relative ? ParticleSystem::PositionType::Relative
                                                     : ParticleSystem::PositionType::Free);
    if (ps.autoRemove) p->setAutoRemoveOnFinish(*ps.autoRemove);
    if (ps.seed) p->setSeed(*ps.seed);
    // A named frame rules out the file: if the cache does not know the frame, the picture is left
    // as it was and the file is not tried.
    if (!s.frame.empty()) {
      if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(s.frame)) p->setSpriteFrame(f);
    } else if (!s.file.empty()) {
      p->setTexture(TextureCache::instance().addImage(s.file));
    }
    if (s.blend) p->setBlendMode(*s.blend);
  }

  // Converts the node's keyframes into the manager's form, keeping their order. The file's manager
  // must already hold its sequences.
  bool addTracks(File& file, const LayoutNodeSpec& s, Node* n, Size parentArea) {
    for (const LayoutTrack& t : s.tracks) {
      std::vector<LayoutAnimKey> keys;
      keys.reserve(t.keys.size());
      for (const LayoutKeyframe& k : t.keys) {
        LayoutAnimKey a;
        a.time = k.time;
        a.instant = k.instant;
        a.ease = k.ease;
        a.easeParam = k.easeParam;
        // Relative positions are turned into fixed points here, against the same area as the
        // node's own position. Resizing the parent later does not move the keys.
        a.vec = t.property == LayoutProperty::Position ? k.position.resolve(parentArea) : k.vec;
        a.flag = k.flag;
        a.color = k.color;
        a.frame = k.frame;
        keys.push_back(std::move(a));
      }
      file.manager->addTrack(t.sequence, n, t.property, std::move(keys));
    }
    return true;
  }

  // Binds sequence callbacks and starts autoplay once the root's subtree and tracks are complete.
  // By then the owners deeper in the file have left the stack, so callback names are looked up
  // from the root's class outwards, through any enclosing files, to the reader's owner.
  bool finishFile(File& file) {
    const LayoutDocument& doc = *file.doc;
    for (size_t i = 0; i < doc.sequences.size(); ++i) {
      const LayoutSequence& seq = doc.sequences[i];
      for (const LayoutCallbackKey& key : seq.callbacks) {
        const LayoutCallback* fn = findCallback(key.name);
        if (!fn) return fail(doc, key.pointer + "/name", "unknown callback '" + key.name + "'");
        file.manager->addCallbackKey(int(i), key.time, key.name, *fn);
      }
    }
    // An index into the sequences; a negative value means nothing plays by itself, and 0 plays the
    // first.
    if (doc.autoplay >= 0) {
      file.manager->setAutoplaySequence(doc.sequences[size_t(doc.autoplay)].name);
      file.manager->runSequence(doc.sequences[size_t(doc.autoplay)].name);
    }
    return true;
  }

  RefPtr<Node> buildInclude(File& outer, const LayoutNodeSpec& s, Size parentArea) {
    const LayoutDocument& doc = *outer.doc;
    // files_ counts the top file too, so at most kLayoutMaxIncludeDepth files are open at the same
    // time.
    if (files_.size() >= size_t(kLayoutMaxIncludeDepth)) {
      fail(doc, s.pointer + "/file", "layouts included too deeply");
      return nullptr;
    }
    for (const File* f : files_) {
      // Only files still open are compared, so including one file twice side by side is allowed,
      // while A including B including A is caught when B asks for A.
      if (f->doc->source == s.file) {
        fail(doc, s.pointer + "/file", "'" + s.file + "' includes itself");
        return nullptr;
      }
    }
    std::string why;
    std::shared_ptr<const LayoutDocument> inner = loadLayoutDocument(s.file, &why);
    if (!inner) {
      if (error_.empty()) error_ = why + " (included by " + doc.source + ": " + s.pointer + ")";
      return nullptr;
    }
    // The inner root is measured against the including node's parent area, as if it stood there
    // directly; the screen is used only for a top file.
    RefPtr<Node> root = buildFile(*inner, parentArea);
    if (!root) {
      // The note is added once, by the nearest include. If A includes B and B includes C, a
      // failure in C names B, and A leaves the text alone.
      if (error_.find(" (included by ") == std::string::npos)
        error_ += " (included by " + doc.source + ": " + s.pointer + ")";
      return nullptr;
    }
    // The including node's own properties win over what the file gives its root.
    applyCommon(s, root.get(), parentArea);
    keepAlive_.push_back(inner);
    return root;
  }

  // Builds one node with its whole subtree, and returns null after recording an error if any part
  // of it fails. `parentArea` is what the node's own relative lengths refer to; its children get
  // the area of the node itself.
  RefPtr<Node> buildNode(File& file, const LayoutNodeSpec& s, Size parentArea, bool isFileRoot) {
    RefPtr<Node> n;
    if (s.type == LayoutNodeType::SubLayout) {
      n = buildInclude(file, s, parentArea);
      if (!n) return nullptr;
    } else {
      n = create(file, s, parentArea);
      if (!n) return nullptr;
      if (isFileRoot) {
        file.root = n.get();
        // The manager must exist before the children are built, because their tracks are added to
        // it as the walk goes on.
        file.manager = LayoutAnimationManager::create(n.get());
        for (const LayoutSequence& seq : file.doc->sequences) file.manager->addSequence(seq.name, seq.duration);
        // Links are set in a second pass, when every sequence has been added, so that one can lead
        // to a sequence later in the list. The index relies on sequences being added in document
        // order.
        for (size_t i = 0; i < file.doc->sequences.size(); ++i)
          file.manager->setNextSequence(int(i), file.doc->sequences[i].next);
        // The root's user object is taken by the manager, replacing anything a custom root class
        // stored there while being constructed.
        n->setUserObject(file.manager);
      }
    }
    // An included root was already stacked and recorded by the inner buildNode. Counting it again
    // here would call its onLayoutLoaded twice.
    auto* owner = s.type == LayoutNodeType::SubLayout ? nullptr : dynamic_cast<LayoutOwner*>(n.get());
    if (owner) owners_.push_back(owner);
    // Pops the owner on every way out, including the early null returns. As it runs only at scope
    // exit, assign and finishFile still see this node's class as the nearest owner.
    struct PopOwner {
      std::vector<LayoutOwner*>& owners;
      bool active;
      ~PopOwner() { if (active) owners.pop_back(); }
    } pop{owners_, owner != nullptr};

    if (s.type != LayoutNodeType::SubLayout) {
      // Type properties come first so that explicit common ones, such as size or color, have the
      // last word over anything the type's setters change.
      if (!applyType(file, s, n.get(), parentArea)) return nullptr;
      applyCommon(s, n.get(), parentArea);
    }
    if (s.stencil) {
      // The stencil is measured against the clipping node's content size, so it has to wait until
      // applyCommon has set that. The cast below requires that only clipping specs carry a
      // stencil.
      RefPtr<Node> stencil = buildNode(file, *s.stencil, n->getContentSize(), false);
      if (!stencil) return nullptr;
      static_cast<ClippingNode*>(n.get())->setStencil(stencil);
    }
    Node* parent = childParent(n.get());
    const Size area = childArea(n.get());
    for (const LayoutNodeSpec& c : s.children) {
      RefPtr<Node> child = buildNode(file, c, area, false);
      if (!child) return nullptr;
      // A child is attached after its own subtree is finished, so nodes join the tree from the
      // bottom up. Its z order was already set by applyCommon and is passed on unchanged.
      parent->addChild(child, child->getLocalZOrder());
    }
    if (!s.assign.empty()) {
      int r = assign(s.assign, n.get());
      if (r != 0) {
        fail(*file.doc, s.pointer + "/assign",
             r == 1 ? "no member '" + s.assign + "' to assign"
                    : "member '" + s.assign + "' cannot hold a " + layoutNodeTypeName(s.type));
        return nullptr;
      }
    }
    if (!addTracks(file, s, n.get(), parentArea)) return nullptr;
    if (isFileRoot && !finishFile(file)) return nullptr;
    // Recorded after the children, which gives the innermost-first order. Included files have been
    // popped by now, so files_.back() is the file this node belongs to.
    if (owner) loaded_.emplace_back(owner, files_.back()->root);
    return n;
  }

  const LayoutReader& reader_;
  Size screen_;
  // Enclosing owners, outermost first; lookups walk it backwards. These are borrowed pointers to
  // nodes still under construction.
  std::vector<LayoutOwner*> owners_;
  std::vector<File*> files_;
  // Owners paired with the root of their file, in order of completion. The tree keeps both alive,
  // not this list.
  std::vector<std::pair<LayoutOwner*, Node*>> loaded_;
  // Documents of successful includes, held until the builder goes, which is after the
  // onLayoutLoaded calls.
  std::vector<std::shared_ptr<const LayoutDocument>> keepAlive_;
  std::string error_;
};

LayoutReader::LayoutReader() = default;
LayoutReader::~LayoutReader() = default;

// Replaces an earlier loader of the same name. Null is ignored, so it cannot be used to remove
// one.
void LayoutReader::addLoader(const std::string& className, RefPtr<LayoutNodeLoader> loader) {
  if (loader) loaders_[className] = std::move(loader);
}

void LayoutReader::addLoaders(const LayoutLoaderMap& loaders) {
  for (const auto& [name, loader] : loaders) addLoader(name, loader);
}

// Parse failures are reported here and build failures in build, so each failed load is reported
// from one place. `doc` keeps the document alive while the builder refers to it.
RefPtr<Node> LayoutReader::load(const std::string& file) {
  error_.clear();
  std::shared_ptr<const LayoutDocument> doc = loadLayoutDocument(file, &error_);
  if (!doc) {
    if (reportErrors_) reportLayoutErrorOnce(error_);
    return nullptr;
  }
  return build(*doc);
}

RefPtr<Node> LayoutReader::build(const LayoutDocument& document) {
  error_.clear();
  // A fresh builder for each call, so owners, open files and errors of an earlier build cannot
  // leak into this one.
  LayoutBuilder builder(*this);
  RefPtr<Node> root = builder.buildTop(document);
  if (!root) {
    error_ = builder.error().empty() ? document.source + ": the layout could not be built"
                                     : builder.error();
    if (reportErrors_) reportLayoutErrorOnce(error_);
    return nullptr;
  }
  if (listener_) {
    // Autoplay has already started and onLayoutLoaded has already run, so the listener hears only
    // what the manager reports from now on.
    if (auto* m = LayoutAnimationManager::of(root.get())) m->setListener(listener_);
  }
  return root;
}

// Walks the path one segment at a time: "10/#1" takes the child tagged 10, then that node's second
// child. A null root gives null, and an empty path skips the loop and returns the root.
Node* findLayoutNode(Node* root, const std::string& path) {
  Node* n = root;
  size_t i = 0;
  while (n && i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string_view seg(path.data() + i, end - i);
    Node* parent = childParent(n);
    if (!seg.empty() && seg[0] == '#') {
      size_t index = 0;
      auto r = std::from_chars(seg.data() + 1, seg.data() + seg.size(), index);
      // The number must fill the whole segment, so "#", "#1x" and "#-1" are all rejected. An index
      // past the last child also ends in null.
      if (r.ec != std::errc() || r.ptr != seg.data() + seg.size() || seg.size() < 2) return nullptr;
      const auto& kids = parent->getChildren();
      n = index < kids.size() ? kids[index].get() : nullptr;
    } else {
      int tag = 0;
      auto r = std::from_chars(seg.data(), seg.data() + seg.size(), tag);
      // Tags are signed, so "-3" is a valid step. Empty segments, as in "/10" or "10//2", are
      // malformed.
      if (seg.empty() || r.ec != std::errc() || r.ptr != seg.data() + seg.size()) return nullptr;
      n = parent->getChildByTag(tag);
    }
    i = end + 1;
    // For "10/", `end` is 2 and `i` becomes 3, the path's length. Without the check that follows,
    // the loop would stop there and return the node tagged 10.
    if (end == path.size()) break;
    if (i == path.size()) return nullptr;  // a trailing '/'
  }
  return n;
}

}  // namespace engine
