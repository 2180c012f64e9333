#pragma once
// Plays of the real game against a real game server: starts harbovale-server on a free loopback
// port with a data folder of its own, runs headless game processes (each with its own data
// folder) through scripts, and asks the server what it holds.
#include <sys/types.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace e2e {

// Where the build put the programs and the sources (set by the test's CMake file).
std::string GameBinary();
std::string ServerBinary();
std::string AssetsDir();
std::string ScriptDir();
// A fresh, empty folder for this test run.
std::string FreshDir(const std::string& name);

class Server {
 public:
  // Starts the server on 127.0.0.1 with a free port; false (with why) when it does not answer.
  bool start(const std::string& dataDir, std::string* error);
  void stop();
  ~Server() { stop(); }

  int port() const { return port_; }
  std::string discoveryURL() const;
  const std::string& dataDir() const { return dataDir_; }

  // Sends a command with the common fields and returns the parsed reply (a null document when
  // none came). uniqid and secret may be empty for open commands.
  rapidjson::Document command(const std::string& cmd, const std::string& membersJson,
                              const std::string& uniqid = "", const std::string& secret = "") const;
  // Runs "harbovale-server admin --data DIR ARGS..."; its exit status.
  int admin(const std::vector<std::string>& args, std::string* out = nullptr) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dataDir_;
};

struct PlayResult {
  int status = -1;     // the game's exit status (-1: did not end by itself)
  std::string output;  // what it wrote on standard output and standard error
  std::string screenshot;  // the last frame
};

// Runs one script (a file name under ScriptDir(), or a full path) on a data folder, against the
// server (empty discovery address: offline). Extra launch flags may follow.
PlayResult Play(const std::string& dataDir, const std::string& script, const std::string& discoveryURL,
                const std::vector<std::string>& extra = {});
// Runs several plays at once (each its own data folder) and waits for all of them.
std::vector<PlayResult> PlayTogether(const std::vector<std::vector<std::string>>& plays,
                                     const std::string& discoveryURL);

// Writes a script into the data folder (for plays that depend on what an earlier play showed,
// such as a code to type) and returns its path.
std::string WriteScript(const std::string& dataDir, const std::string& name, const std::string& text);

// The account a data folder signed in with: its unique id and its secret (empty when none).
std::string AccountOf(const std::string& dataDir);
std::string SecretOf(const std::string& dataDir);

// What a play printed with "echo-label PATH": the text after "label PATH: ", with the lines
// that followed it when the label had several (count lines in all).
std::string EchoedLabel(const PlayResult& play, const std::string& path, int lines = 1);

// A script made of a few lines of its own followed by a script file of ScriptDir().
std::string ScriptWithPrefix(const std::string& dataDir, const std::string& name, const std::string& prefix,
                             const std::string& scriptFile, const std::string& suffix = "");

}  // namespace e2e
