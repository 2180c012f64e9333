// The layout reader: any bytes give a document or one message naming the source; any document
// builds or fails with one message; whatever is built plays each of its sequences to the end
// and answers tag paths and contracts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/layout_anim.h"
#include "engine/layout_contract.h"
#include "engine/layout_document.h"
#include "engine/layout_reader.h"

namespace {

// Binds the names the seeds use, so that building gets past them and goes on.
class Owner : public engine::LayoutOwner {
 public:
  Owner() {
    for (const char* name : {"press_Ok", "press_Back", "KEY_NEXT", "press_Row", "press_Demo"})
      bindLayoutCallback(name, [this](engine::Node*, int) { ++calls; });
    bindLayoutMember("node", node);
    bindLayoutMember("label", label);
  }
  int calls = 0;
  engine::Node* node = nullptr;
  engine::Label* label = nullptr;
};

struct Setup {
  Setup() {
    if (const char* assets = std::getenv("HV_ASSETS"))
      engine::FileUtils::instance().setSearchPaths({std::string(assets) + "/"});
  }
};

const char kSource[] = "fuzz.ccbi";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  static Owner owner;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto doc = engine::parseLayoutDocument(text, kSource, &error);
  if (!doc) {
    if (error.rfind(std::string(kSource) + ": ", 0) != 0) std::abort();
    return 0;
  }
  (void)engine::checkLayoutIncludes(*doc);
  engine::LayoutContract contract;
  contract.file = kSource;
  contract.owner = "fuzz";
  contract.nodes = {{"1", "any"}, {"#0/2", "text"}, {"1/2/3", "button"}};
  contract.callbacks = {"press_Ok"};
  contract.sequences = {"close"};
  (void)engine::checkLayoutContract(contract, *doc);

  engine::LayoutReader reader;
  reader.setOwner(&owner);
  reader.setReportErrors(false);
  reader.setScreenSize(engine::Size(960, 640));
  reader.addLoader("FuzzNode", engine::LayoutLoaderFor<engine::Node>::loader());
  engine::RefPtr<engine::Node> root = reader.build(*doc);
  if (!root) {
    if (reader.lastError().empty()) std::abort();
    return 0;
  }
  (void)engine::findLayoutNode(root, "1/#0/2");
  if (auto* manager = engine::LayoutAnimationManager::of(root)) {
    for (const std::string& name : manager->getSequenceNames()) {
      if (!manager->runSequence(name)) std::abort();
      float step = manager->getSequenceDuration(name) / 8 + 0.01f;
      for (int i = 0; i < 10 && manager->isRunning(); ++i) manager->update(step);
    }
    manager->stopSequence();
  }
  return 0;
}
