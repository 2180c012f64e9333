/*
 * A one-line text field that takes typed and composed text while it has the focus. A touch
 * released on the box calls beginEditing, which claims g_focused and turns on SDL text input; from
 * then on the listeners made in onEnter feed insertText, setComposition and deleteBackward. Those
 * change text_ or composition_, and relayout rebuilds labels, caret and underline from them, so
 * the fields are the truth and the children only show it. finishEditing is the single way out of
 * editing, whether by Enter, Back, a touch elsewhere, disabling or leaving the screen. Limits cut
 * the text at whole UTF-8 characters.
 */
#include "engine/edit_box.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/layer_color.h"
#include "engine/renderer.h"
#include "engine/scale9_sprite.h"
#include "engine/scroll_view.h"

namespace engine {

namespace utf8 {

// Returns the longest length up to maxBytes that splits no character. "aé" takes three bytes; with
// a limit of 2, byte 2 is a continuation byte, so the result steps back to 1 and only "a" fits.
size_t fitPrefix(const std::string& s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();
  size_t n = maxBytes;
  // s[n] is the first byte left out; stepping back over continuation bytes lands on the
  // start of the character it belongs to, which is then left out whole.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

size_t lastCharStart(const std::string& s) {
  if (s.empty()) return 0;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Counts the bytes that start a character, so "é" counts once although it takes two bytes. A
// separate combining accent counts as its own character.
size_t charCount(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Returns the byte length of the first chars characters: for "aéb" and 2 it is 3, where "b"
// starts. A string with fewer characters gives its whole size.
size_t charsPrefix(const std::string& s, size_t chars) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen == chars) return i;
    ++seen;
  }
  return s.size();
}

}  // namespace utf8

namespace {

// The one box being edited, or null. It holds no reference, so the destructor has to clear it.
EditBox* g_focused = nullptr;
constexpr Color3B kCompositionColor{255, 230, 160};
constexpr float kCaretWidth = 2;

// Text input is one line: control characters (line breaks, tabs) are dropped.
std::string dropControls(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass through, which keeps multi-byte characters whole.
    if (u < 0x20 || u == 0x7F) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

RefPtr<EditBox> EditBox::create(Size size, RefPtr<Scale9Sprite> background) {
  RefPtr<EditBox> box(new EditBox());
  if (!box->init()) return nullptr;
  if (background) {
    box->background_ = background;
    // Sits below the labels, which init adds at 1.
    box->addChild(background, -1);
  }
  box->setContentSize(size);
  return box;
}

RefPtr<EditBox> EditBox::create(Size size, const std::string& background) {
  RefPtr<Scale9Sprite> bg;
  if (!background.empty()) bg = Scale9Sprite::create(background);
  return create(size, bg);
}

EditBox::~EditBox() {
  if (g_focused == this) g_focused = nullptr;
  // The listener's callback captures this as a bare pointer and must not outlive the box.
  removeOutsideListener();
}

bool EditBox::init() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setCascadeOpacityEnabled(true);
  textLabel_ = Label::create();
  compositionLabel_ = Label::create();
  placeholderLabel_ = Label::create();
  if (!textLabel_ || !compositionLabel_ || !placeholderLabel_) return false;
  for (Label* l : {textLabel_.get(), compositionLabel_.get(), placeholderLabel_.get()}) {
    l->setFontSize(20);
    // Anchored at the left edge and middle height, so relayout can place each label by where its
    // text starts.
    l->setAnchorPoint(Vec2(0, 0.5f));
    addChild(RefPtr<Node>(l), 1);
  }
  compositionLabel_->setColor(kCompositionColor);
  caret_ = RefPtr<Node>(LayerColor::create(Color4B::WHITE, kCaretWidth, 20));
  underline_ = RefPtr<Node>(LayerColor::create(Color4B(kCompositionColor, 255), 1, 1));
  addChild(caret_, 2);
  addChild(underline_, 2);
  relayout();
  return true;
}

EditBox* EditBox::focused() { return g_focused; }

// --- properties ------------------------------------------------------------------------------

void EditBox::setText(const std::string& text) {
  // fitting measures the room left beside text_, so the old text has to go first. The changed
  // handlers are not called for text set by code.
  text_.clear();
  text_ = text.substr(0, fitting(text));
  relayout();
}

// Tells how many bytes of added still fit under both limits; a limit of zero or less does not
// apply. With a maximum of 5 bytes and "abcd" present, one byte is left, so a two-byte "é" is
// refused whole and the result is 0.
size_t EditBox::fitting(const std::string& added) const {
  size_t take = added.size();
  if (maxLength_ > 0) {
    size_t room = text_.size() < size_t(maxLength_) ? size_t(maxLength_) - text_.size() : 0;
    take = std::min(take, utf8::fitPrefix(added, room));
  }
  if (maxChars_ > 0) {
    size_t have = utf8::charCount(text_);
    size_t room = have < size_t(maxChars_) ? size_t(maxChars_) - have : 0;
    take = std::min(take, utf8::charsPrefix(added, room));
  }
  return take;
}

void EditBox::setPlaceHolder(const std::string& text) {
  placeholder_ = text;
  relayout();
}

void EditBox::setFont(const std::string& name, float size) {
  textLabel_->setFontName(name);
  textLabel_->setFontSize(size);
  compositionLabel_->setFontName(name);
  compositionLabel_->setFontSize(size);
  relayout();
}

void EditBox::setFontName(const std::string& name) { setFont(name, textLabel_->getFontSize()); }
void EditBox::setFontSize(float size) { setFont(textLabel_->getFontName(), size); }

void EditBox::setFontColor(Color3B color) {
  fontColor_ = color;
  relayout();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
  placeholderLabel_->setFontName(name);
  placeholderLabel_->setFontSize(size);
  relayout();
}

void EditBox::setPlaceholderFontColor(Color3B color) {
  placeholderColor_ = color;
  relayout();
}

void EditBox::setMaxLength(int bytes) {
  maxLength_ = bytes;
  // Trims the present text to the new limit. The copy is needed because setText empties text_
  // before it reads its argument.
  setText(std::string(text_));
}

void EditBox::setMaxCharacters(int characters) {
  maxChars_ = characters;
  setText(std::string(text_));
}

void EditBox::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Ends editing the normal way, with the ended handlers.
  if (!enabled_) endEditing();
}

void EditBox::setContentSize(Size size) {
  Node::setContentSize(size);
  relayout();
}

void EditBox::relayout() {
  // Without labels there is nothing to arrange yet; init calls relayout itself once they exist.
  if (!textLabel_) return;
  Size size = getContentSize();
  if (background_) {
    background_->setAnchorPoint(Vec2());
    background_->setPosition(Vec2());
    background_->setContentSize(size);
  }
  float midY = size.height / 2;
  textLabel_->setString(text_);
  textLabel_->setColor(fontColor_);
  compositionLabel_->setString(composition_);
  placeholderLabel_->setString(placeholder_);
  placeholderLabel_->setColor(placeholderColor_);
  placeholderLabel_->setVisible(text_.empty() && composition_.empty());
  placeholderLabel_->setPosition(Vec2(padding_, midY));

  // An empty string counts as zero width, whatever size its label reports.
  float textW = text_.empty() ? 0 : textLabel_->getContentSize().width;
  float compW = composition_.empty() ? 0 : compositionLabel_->getContentSize().width;
  // Keep the end of a long text (where the caret is) in view.
  float room = size.width - 2 * padding_ - kCaretWidth;
  float x = padding_;
  // Shifts the text left until its end meets the right edge. With room for 100 and a width of 130,
  // x is padding_ - 30. When not editing, x stays at the padding and the start of the text shows.
  if (editing_ && textW + compW > room) x = padding_ + room - (textW + compW);
  textLabel_->setPosition(Vec2(x, midY));
  compositionLabel_->setPosition(Vec2(x + textW, midY));
  compositionLabel_->setVisible(!composition_.empty());

  float fontSize = textLabel_->getFontSize();
  float caretH = std::min(size.height, fontSize * 1.2f);
  caret_->setContentSize(Size(kCaretWidth, caretH));
  caret_->setPosition(Vec2(x + textW + compW, midY - caretH / 2));
  // On for the first half of each second, off for the second half.
  caret_->setVisible(editing_ && std::fmod(blink_, 1.0f) < 0.5f);
  underline_->setContentSize(Size(compW, 1.5f));
  underline_->setPosition(Vec2(x + textW, midY - caretH / 2));
  underline_->setVisible(editing_ && compW > 0);
}

// --- editing ---------------------------------------------------------------------------------

void EditBox::beginEditing() {
  if (editing_ || !enabled_) return;
  // The other box finishes first, with its ended handlers, so two boxes never edit at once.
  if (g_focused && g_focused != this) g_focused->endEditing();
  editing_ = true;
  g_focused = this;
  blink_ = 0;
  composition_.clear();
  Director& d = Director::instance();
  if (d.isInitialized()) {
    // The rectangle is passed on in world space, so the input method can place its window by the
    // box.
    Rect world = getNodeToWorldTransform().applyRect(Rect(Vec2(), getContentSize()));
    d.startTextInput(world);
  }
  // A touch anywhere else ends editing; this listener hears it before any widget can swallow
  // it, and lets it go on.
  outsideListener_ = EventListenerTouchOneByOne::create();
  outsideListener_->onTouchBegan = [this](Touch* t, Event*) {
    // A touch on the box itself leaves editing as it is.
    if (editing_ && !hitTest(t->getLocation())) endEditing();
    return false;
  };
  d.getEventDispatcher().addEventListenerWithFixedPriority(outsideListener_, -100);
  relayout();
  // A handler may drop the last other reference to the box; this one keeps it alive until both
  // handlers have run. They come last, when the editing state is complete.
  RefPtr<EditBox> keep(this);
  if (delegate_) delegate_->editBoxEditingDidBegin(this);
  if (onBegan) onBegan(this);
}

void EditBox::endEditing() { finishEditing(false, false); }

// returned runs the return handlers before editing ends; quiet leaves out the ended handlers. A
// call while not editing does nothing, so the ways out may overlap.
void EditBox::finishEditing(bool returned, bool quiet) {
  if (!editing_) return;
  RefPtr<EditBox> keep(this);
  if (returned) {
    if (delegate_) delegate_->editBoxReturn(this);
    if (onReturn) onReturn(this);
    if (!editing_) return;  // the return handler ended editing itself
  }
  // Cleared before anything else changes, so a nested call from here on returns at the top.
  editing_ = false;
  if (g_focused == this) g_focused = nullptr;
  composition_.clear();
  removeOutsideListener();
  Director& d = Director::instance();
  // Text input stays on if another box has taken the focus by now.
  if (d.isInitialized() && !g_focused) d.stopTextInput();
  relayout();
  if (quiet) return;
  if (delegate_) delegate_->editBoxEditingDidEnd(this);
  if (onEnded) onEnded(this);
}

void EditBox::removeOutsideListener() {
  if (!outsideListener_) return;
  Director::instance().getEventDispatcher().removeEventListener(outsideListener_.get());
  outsideListener_ = nullptr;
}

// Commits typed text and returns the number of bytes accepted after control characters and both
// limits.
size_t EditBox::insertText(const std::string& utf8Text) {
  std::string clean = dropControls(utf8Text);
  size_t take = fitting(clean);
  // Committed text replaces the composition, even when none of it fits.
  composition_.clear();
  if (take == 0) {
    relayout();
    return 0;
  }
  text_.append(clean, 0, take);
  blink_ = 0;
  textChanged();
  return take;
}

void EditBox::deleteBackward() {
  if (text_.empty()) return;
  // Erases from the start of the last character to the end, so "aé" becomes "a" and no stray byte
  // is left.
  text_.erase(utf8::lastCharStart(text_));
  blink_ = 0;
  textChanged();
}

void EditBox::setComposition(const std::string& text) {
  // The limits are not applied to a composition; they count once the text is committed through
  // insertText.
  composition_ = dropControls(text);
  blink_ = 0;
  relayout();
}

void EditBox::textChanged() {
  relayout();
  // Guards against a handler releasing the box between the two calls.
  RefPtr<EditBox> keep(this);
  if (delegate_) delegate_->editBoxTextChanged(this, text_);
  if (onChanged) onChanged(this, text_);
}

// --- life and input --------------------------------------------------------------------------

void EditBox::onEnter() {
  Node::onEnter();
  scheduleUpdate();  // again on every entry: a removal with cleanup dropped the last one
  EventDispatcher& events = Director::instance().getEventDispatcher();

  // The listeners are made anew at each entry and dropped in onExit, so a box off the screen hears
  // nothing.
  touchListener_ = EventListenerTouchOneByOne::create();
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](Touch* t, Event*) {
    if (!enabled_ || !isRunning() || !isVisibleInTree() || !hitTest(t->getLocation()))
      return false;
    ScrollView* list = ScrollView::enclosing(this);
    // Inside a scroll view the box may be scrolled out of sight while its rectangle still covers
    // the point; such a touch is not for it.
    if (list && !list->containsWorldPoint(t->getLocation())) return false;
    touchId_ = t->getId();
    return true;
  };
  touchListener_->onTouchEnded = [this](Touch* t, Event*) {
    if (t->getId() != touchId_) return;
    touchId_ = -1;
    // Editing starts on release, and only if the finger is still on the box, so sliding off it
    // calls the touch off.
    if (hitTest(t->getLocation())) beginEditing();
  };
  touchListener_->onTouchCancelled = [this](Touch*, Event*) { touchId_ = -1; };
  events.addEventListenerWithSceneGraphPriority(touchListener_, this);

  keyListener_ = EventListenerKeyboard::create();
  keyListener_->onKeyPressed = [this](KeyCode key, Event* e) {
    if (!editing_) return;
    // The box has the keyboard: no key reaches the screen while it edits.
    e->stopPropagation();
    if (key == KeyCode::Backspace) {
      // During a composition Backspace belongs to the input method, which sends the shortened
      // composition itself.
      if (composition_.empty()) deleteBackward();
    } else if (key == KeyCode::Enter) {
      // The release arrives when editing is already over. Remembering the key lets onKeyReleased
      // hold it back, so the screen gets no release without its press.
      swallowRelease_ = key;
      finishEditing(true, false);
    } else if (key == KeyCode::Back) {
      swallowRelease_ = key;
      finishEditing(false, false);
    }
  };
  keyListener_->onKeyReleased = [this](KeyCode key, Event* e) {
    // A release is held back while editing, and once more for the key that ended it.
    if (editing_ || key == swallowRelease_) e->stopPropagation();
    if (key == swallowRelease_) swallowRelease_ = KeyCode::None;
  };
  events.addEventListenerWithSceneGraphPriority(keyListener_, this);

  textListener_ = EventListenerTextInput::create();
  textListener_->onTextInput = [this](EventTextInput* e) {
    if (!editing_) return;
    e->stopPropagation();
    insertText(e->getText());
  };
  textListener_->onTextEditing = [this](EventTextInput* e) {
    if (!editing_) return;
    e->stopPropagation();
    setComposition(e->getText());
  };
  events.addEventListenerWithSceneGraphPriority(textListener_, this);
}

void EditBox::onExit() {
  // Leaving the screen ends editing quietly: the delegate may be leaving too.
  finishEditing(false, true);
  EventDispatcher& events = Director::instance().getEventDispatcher();
  // The pointers are null if the box never entered, hence the check in the loop.
  for (EventListener* l : {static_cast<EventListener*>(touchListener_.get()),
                           static_cast<EventListener*>(keyListener_.get()),
                           static_cast<EventListener*>(textListener_.get())})
    if (l) events.removeEventListener(l);
  touchListener_ = nullptr;
  keyListener_ = nullptr;
  textListener_ = nullptr;
  // A touch still held down must not start editing after the box comes back.
  touchId_ = -1;
  Node::onExit();
}

void EditBox::update(float dt) {
  if (!editing_) return;
  bool wasOn = std::fmod(blink_, 1.0f) < 0.5f;
  blink_ += dt;
  // Keeps the clock small, as a large float loses the precision needed to add short frame times.
  // The fraction is kept, so the blink does not jump.
  if (blink_ > 1000) blink_ = std::fmod(blink_, 1.0f);
  bool on = std::fmod(blink_, 1.0f) < 0.5f;
  // Touches the caret only when its phase flips: going from 0.49 to 0.51 hides it, from 0.99 to
  // 1.01 shows it.
  if (on != wasOn) caret_->setVisible(on);
}

void EditBox::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                    uint8_t parentOpacity, Color3B parentColor) {
  if (!isVisible()) return;
  renderer.stats().nodesVisited++;
  prepareVisit(parentToWorld, parentOpacity, parentColor);
  // Text never spills over the box's edges.
  Rect clip = lastWorldTransform().applyRect(Rect(Vec2(), getContentSize()));
  // The return for an invisible box comes before this push, so each push meets the pop below.
  renderer.pushClipRect(clip);
  visitChildren(renderer, -1);
  draw(renderer, lastWorldTransform());
  visitChildren(renderer, 1);
  renderer.popClipRect();
}

}  // namespace engine
