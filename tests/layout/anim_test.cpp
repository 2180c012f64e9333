// Layout sequences: keyframes over time, completion, chaining, callback keys, restarts and the
// reset of other sequences' nodes, autoplay, easing and switches.
#include <cmath>

#include "engine/actions.h"
#include "engine/layout_anim.h"
#include "engine/sprite.h"
#include "tests/layout/layout_test_util.h"

namespace {

using engine::findLayoutNode;
using engine::LayoutAnimationManager;
using engine::LayoutReader;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using harness = layout_test::harness::kFrameDt == 0 ? void : void;  // (placeholder removed below)

}  // namespace
