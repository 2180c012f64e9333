#pragma once
// Scripted play: the harness commands one per line, parsed up front (a bad line stops the whole
// script before anything runs) and then run against the running director. The commands are
// described in docs/script-commands.md.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

struct ScriptCommand {
  enum class Kind {
    Frames, Tap, TapNode, TapButton, TapButtonIf, Drag, Pinch, Type, Back, Key, Wheel, Clock, ExpectLabel,
    ExpectAbove, Screenshot, EchoLabel,
  };
  Kind kind = Kind::Frames;
  int line = 0;          // 1-based line in the source
  float args[5] = {};    // coordinates, scale, wheel steps
  int frames = 0;        // frames, drag frames; key: the key code
  int64_t clockMs = 0;   // clock
  int64_t least = 0;     // expect-above: the number the label must exceed
  std::string text;      // node path, button name, typed or expected text, file name
  std::string path;      // expect-label, expect-above: the node path
};

class Script {
 public:
  // Longest script file accepted, and the most frames one command may step.
  static constexpr size_t kMaxBytes = 4 << 20;
  static constexpr int kMaxFrames = 1000000;

  // Replaces the commands with those of `text`; false at the first bad line, with error()
  // naming "source:line". Nothing of a bad script is kept.
  bool parse(const std::string& text, const std::string& sourceName = "script");
  bool load(const std::string& file);
  // Runs the commands in order; false at the first one that fails.
  bool run();

  const std::vector<ScriptCommand>& commands() const { return commands_; }
  const std::string& error() const { return error_; }
  // Frames stepped by the last run.
  int64_t framesStepped() const { return framesStepped_; }

 private:
  bool fail(int line, const std::string& message);
  bool runOne(const ScriptCommand& c);

  std::string source_ = "script";
  std::vector<ScriptCommand> commands_;
  std::string error_;
  int64_t framesStepped_ = 0;
};

}  // namespace engine::testing
