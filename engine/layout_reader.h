#pragma once
// The layout reader: builds a node tree from a layout file (the format is described in
// docs/layout-format.md). It knows nothing of the game:
//   - custom node classes are made by loaders registered under their class name, either for one
//     reader (addLoader) or for every reader (LayoutLoaderRegistry::global());
//   - buttons and sequence callback keys are bound by name to callbacks that a class registers
//     in its LayoutOwner tables; a node named with "assign" is handed to a member the same way;
//   - every file's root holds a LayoutAnimationManager with the file's sequences as its user
//     object, and plays its autoplay sequence from the moment it is loaded.
//
// Names are resolved from the node outwards: the nearest enclosing node of the layout (itself
// included) whose class is a LayoutOwner and knows the name wins, then the reader's own owner.
// A missing file, bad JSON, an unknown type, class, callback or member is reported once on
// stderr with the file and the JSON path, and the load gives no node at all.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layout_anim.h"
#include "engine/layout_document.h"
#include "engine/node.h"

namespace engine {

using LayoutCallback = std::function<void(Node* sender, int event)>;

// The side of a class that a layout binds to. A screen registers its press_ and KEY_ members in
// its init (which the loader runs), before the reader looks them up.
class LayoutOwner {
 public:
  virtual ~LayoutOwner() = default;

  void bindLayoutCallback(const std::string& name, LayoutCallback fn) {
    callbacks_[name] = std::move(fn);
  }
  // A node assigned to `member` must be a T; the member is set while the layout is built.
  template <class T>
  void bindLayoutMember(const std::string& name, T*& member) {
    members_[name] = [&member](Node* node) {
      T* typed = dynamic_cast<T*>(node);
      if (typed) member = typed;
      return typed != nullptr;
    };
  }

  const LayoutCallback* findLayoutCallback(const std::string& name) const {
    auto it = callbacks_.find(name);
    return it == callbacks_.end() ? nullptr : &it->second;
  }
  bool hasLayoutMember(const std::string& name) const { return members_.count(name) != 0; }
  // False when there is no such member or the node is of the wrong type.
  bool assignLayoutMember(const std::string& name, Node* node) const {
    auto it = members_.find(name);
    return it != members_.end() && it->second(node);
  }

  // Called once the whole layout has been built, innermost classes first. `layoutRoot` is the
  // root of the layout the owner was made by (itself, for a file's root class).
  virtual void onLayoutLoaded(Node* layoutRoot) { (void)layoutRoot; }

 private:
  std::unordered_map<std::string, LayoutCallback> callbacks_;
  std::unordered_map<std::string, std::function<bool(Node*)>> members_;
};

// Makes the node of a custom class. createNode runs the class's own construction (create and
// init) and returns null when that fails.
class LayoutNodeLoader : public Ref {
 public:
  virtual RefPtr<Node> createNode() = 0;
  static RefPtr<LayoutNodeLoader> fromFunction(std::function<RefPtr<Node>()> make);
};

// The loader of a class with a static create(): LayoutLoaderFor<clFX>::loader().
template <class T>
class LayoutLoaderFor : public LayoutNodeLoader {
 public:
  static RefPtr<LayoutNodeLoader> loader() { return RefPtr<LayoutNodeLoader>(new LayoutLoaderFor<T>()); }
  RefPtr<Node> createNode() override { return T::create(); }
};

using LayoutLoaderMap = std::map<std::string, RefPtr<LayoutNodeLoader>>;

class LayoutLoaderRegistry {
 public:
  static LayoutLoaderRegistry& global();
  void add(const std::string& className, RefPtr<LayoutNodeLoader> loader);
  void remove(const std::string& className);
  LayoutNodeLoader* find(const std::string& className) const;
  void clear() { loaders_.clear(); }

 private:
  LayoutLoaderMap loaders_;
};

// One load. A reader may be used for several loads; settings stay.
class LayoutReader {
 public:
  LayoutReader();
  ~LayoutReader();

  // For this reader only; takes precedence over the global registry.
  void addLoader(const std::string& className, RefPtr<LayoutNodeLoader> loader);
  void addLoaders(const LayoutLoaderMap& loaders);
  // The last place callbacks and members are looked for. Must outlive the loaded nodes.
  void setOwner(LayoutOwner* owner) { owner_ = owner; }
  // Listener of the loaded file's animation manager (not of the files it includes).
  void setAnimationListener(LayoutAnimationListener* listener) { listener_ = listener; }
  // The design size a root "screen" size and a root's relative position refer to. By default
  // the director's design resolution.
  void setScreenSize(Size size) { screen_ = size; hasScreen_ = true; }
  // Off: failures are only kept in lastError() (tools that show them their own way).
  void setReportErrors(bool on) { reportErrors_ = on; }

  // The root of the layout, or null (with the reason in lastError() and on stderr).
  RefPtr<Node> load(const std::string& file);
  // Builds an already parsed document (tests, fuzzing); its own includes are loaded as files.
  RefPtr<Node> build(const LayoutDocument& document);
  const std::string& lastError() const { return error_; }

 private:
  friend class LayoutBuilder;
  LayoutLoaderMap loaders_;
  LayoutOwner* owner_ = nullptr;
  LayoutAnimationListener* listener_ = nullptr;
  Size screen_;
  bool hasScreen_ = false;
  bool reportErrors_ = true;
  std::string error_;
};

// The node at a tag path below `root`: "10/2/0" is the child tagged 0 of the child tagged 2 of
// the child tagged 10; "#1" stands for the second child in order ("#0/#0" is the first child of
// the first child). A scroll view's rows are looked for in its container. "" is the root
// itself. Null when a step is missing or the path is malformed.
Node* findLayoutNode(Node* root, const std::string& path);
template <class T>
T* findLayoutNode(Node* root, const std::string& path) {
  return dynamic_cast<T*>(findLayoutNode(root, path));
}

}  // namespace engine
