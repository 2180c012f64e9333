#pragma once
// Layout contracts: what a screen or node class relies on in its layout file, declared once in
// code beside the class and checked by one test over every layout in the assets, so that a
// layout and its code cannot drift apart silently.
//
//   static const engine::LayoutContractRegistration kPopupContract({
//       .file = "scenes/LayerPopup.ccbi",
//       .owner = "PopupScene",
//       .nodes = {{"20", "node"}, {"30/10", "sprite"}, {"#0/#0", "text"}},
//       .callbacks = {"KEY_POPUP_OK", "press_Back"},
//       .sequences = {"select", "share"},
//   });
//
// The checks read the parsed file, with the layouts it includes put in place, and need none of
// the game's classes: a tag path must lead to exactly one node of the expected type, every
// callback must be bound by some button or callback key, every sequence must be defined by the
// file's root.
#include <string>
#include <vector>

#include "engine/layout_document.h"

namespace engine {

// Members carry default initialisers so that declarations may name only what they need.
struct LayoutContractNode {
  std::string path = {};  // tag path as findLayoutNode takes it
  // A node type name ("sprite", "label", "button", ...), "text" (label or digits), "any", or
  // the name of the custom class the node must be made by.
  std::string type = "any";
};

struct LayoutContract {
  std::string file = {};       // "scenes/GamePortScene.ccbi"
  std::string owner = {};      // who relies on it, named in the messages
  std::string rootClass = {};  // the class the root must be made by; "" for any
  std::vector<LayoutContractNode> nodes = {};
  std::vector<std::string> callbacks = {};
  std::vector<std::string> sequences = {};
};

class LayoutContractRegistry {
 public:
  static LayoutContractRegistry& global();
  void add(LayoutContract contract) { contracts_.push_back(std::move(contract)); }
  const std::vector<LayoutContract>& contracts() const { return contracts_; }
  void clear() { contracts_.clear(); }

 private:
  std::vector<LayoutContract> contracts_;
};

// Registers a contract while the program starts (a static object beside the class).
struct LayoutContractRegistration {
  explicit LayoutContractRegistration(LayoutContract contract) {
    LayoutContractRegistry::global().add(std::move(contract));
  }
};

// One message per broken promise, each naming the file, the path or name and the owner:
// "scenes/X.ccbi: tag path 10/2: no child tagged 2 under 10 (relied on by GamePortScene)".
// Included layouts are loaded through loadLayoutDocument. Empty when the contract holds.
std::vector<std::string> checkLayoutContract(const LayoutContract& contract,
                                             const LayoutDocument& document);
// Loads the contract's file first; a file that does not load is one message.
std::vector<std::string> checkLayoutContract(const LayoutContract& contract);

// Whether every layout a document includes (and they in turn) exists and parses, without an
// include cycle or nesting deeper than the reader allows. One message per fault.
std::vector<std::string> checkLayoutIncludes(const LayoutDocument& document);

}  // namespace engine
