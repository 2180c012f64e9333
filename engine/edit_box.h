#pragma once
// A single-line text entry box. A tap on it starts editing: SDL text input (with the IME's
// composition shown in place) goes to it until Enter/Return, Esc (Back), a tap elsewhere or
// another box starting. Typing never lets the text pass the byte limit and never cuts a UTF-8
// character in two: a Hangul syllable (3 bytes) that does not fit whole is left out.
//
// The box shows its background (a nine-slice picture), the text or, when the text is empty,
// the placeholder, and a blinking caret while editing. A text wider than the box shows its end.
#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/scale9_sprite.h"

namespace engine {

class EditBox;

// The screen that owns a box hears its edits through this (every method optional).
class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox*) {}
  virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
  // Enter/Return; editing ends right after.
  virtual void editBoxReturn(EditBox*) {}
  virtual void editBoxEditingDidEnd(EditBox*) {}
};

enum class EditBoxReturnType { Default, Done, Send, Search, Go };

class EditBox : public Node {
 public:
  static RefPtr<EditBox> create(Size size, RefPtr<Scale9Sprite> background = nullptr);
  // background: a nine-slice picture (sheet frame or image asset); "" for none.
  static RefPtr<EditBox> create(Size size, const std::string& background);
  ~EditBox() override;
  bool init() override;

  // Replaces the text as it stands (cut to the byte limit at a character boundary).
  // Does not call the delegate.
  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setPlaceHolder(const std::string& text);
  const std::string& getPlaceHolder() const { return placeholder_; }

  void setFont(const std::string& name, float size);
  void setFontName(const std::string& name);
  void setFontSize(float size);
  void setFontColor(Color3B color);
  Color3B getFontColor() const { return fontColor_; }
  void setPlaceholderFont(const std::string& name, float size);
  void setPlaceholderFontColor(Color3B color);
  Color3B getPlaceholderFontColor() const { return placeholderColor_; }

  // Most bytes the text may hold (the size of the field it goes into); 0 or less: no limit.
  void setMaxLength(int bytes);
  int getMaxLength() const { return maxLength_; }
  // Most characters, counted as UTF-8 characters; 0 or less: no limit. Both limits apply.
  void setMaxCharacters(int characters);
  int getMaxCharacters() const { return maxChars_; }
  // Kept for the layouts; a desktop keyboard has one Return key whatever it says.
  void setReturnType(EditBoxReturnType t) { returnType_ = t; }
  EditBoxReturnType getReturnType() const { return returnType_; }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }

  void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
  EditBoxDelegate* getDelegate() const { return delegate_; }
  // Plain functions as an alternative to a delegate; both are called when both are set.
  std::function<void(EditBox*)> onBegan, onReturn, onEnded;
  std::function<void(EditBox*, const std::string&)> onChanged;

  // Editing starts SDL text input over the box; only one box edits at a time.
  void beginEditing();
  void endEditing();
  bool isEditing() const { return editing_; }
  // The box being edited, or null.
  static EditBox* focused();

  // What text input does to the box (SDL events arrive here through the dispatcher; tools can
  // call them directly). insertText appends committed text within the limit (line breaks and
  // other control characters are dropped) and returns the bytes taken.
  size_t insertText(const std::string& utf8);
  void deleteBackward();  // one character
  void setComposition(const std::string& text);  // the IME's text in progress ("" when done)
  const std::string& getComposition() const { return composition_; }

  void setContentSize(Size size) override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             Color3B parentColor) override;

 protected:
  EditBox() = default;

 private:
  void relayout();
  void textChanged();
  size_t fitting(const std::string& added) const;  // bytes of `added` the limits leave room for
  void finishEditing(bool returned, bool quiet);
  void removeOutsideListener();

  RefPtr<Scale9Sprite> background_;
  RefPtr<Label> textLabel_;
  RefPtr<Label> compositionLabel_;
  RefPtr<Label> placeholderLabel_;
  RefPtr<Node> caret_;
  RefPtr<Node> underline_;

  std::string text_;
  std::string placeholder_;
  std::string composition_;
  Color3B fontColor_ = Color3B::WHITE;
  Color3B placeholderColor_ = Color3B::GRAY;
  int maxLength_ = 0;
  int maxChars_ = 0;
  EditBoxReturnType returnType_ = EditBoxReturnType::Default;
  bool enabled_ = true;
  bool editing_ = false;
  float blink_ = 0;
  float padding_ = 8;
  int touchId_ = -1;
  // Esc or Return ended editing on its press; its release must not reach the screen either.
  KeyCode swallowRelease_ = KeyCode::None;

  EditBoxDelegate* delegate_ = nullptr;
  RefPtr<EventListenerTouchOneByOne> touchListener_;
  RefPtr<EventListenerTouchOneByOne> outsideListener_;
  RefPtr<EventListenerKeyboard> keyListener_;
  RefPtr<EventListenerTextInput> textListener_;
};

// Byte helpers for UTF-8 text (shared with tools that cut names to a field).
namespace utf8 {
// The longest prefix of `s` of at most `maxBytes` bytes that ends between characters.
size_t fitPrefix(const std::string& s, size_t maxBytes);
// Start of the last character of s (0 when empty).
size_t lastCharStart(const std::string& s);
size_t charCount(const std::string& s);
// Bytes taken by the first `chars` characters of s (all of s when it has fewer).
size_t charsPrefix(const std::string& s, size_t chars);
}  // namespace utf8

}  // namespace engine
