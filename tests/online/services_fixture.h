#pragma once
// The online services' fixture: the server client's fixture, every service singleton reset,
// what the services show collected instead of drawn, and a small recording server that
// answers the client's commands with recorded replies.
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "tests/online/online_fixture.h"

// Answers POST /v1.2/<family>/<verb> with the reply recorded for that command ("{}" when
// none) and keeps every request body.
class RecordingServer {
 public:
  RecordingServer();
  ~RecordingServer();
  void reply(const std::string& cmd, const std::string& body);
  // The bodies received for a command, oldest first.
  std::vector<std::string> requests(const std::string& cmd);
  // The last body of a command, parsed (an empty object when none came).
  rapidjson::Document last(const std::string& cmd);
  std::string baseURL() const;

 private:
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> replies_;
  std::map<std::string, std::vector<std::string>> requests_;
};

class ServicesTest : public OnlineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Points the client at the recording server.
  void UseRecordingServer();
  // Waits until the command has an answer (state 2 or 3).
  bool WaitFor(const std::string& cmd);

  std::vector<std::pair<std::string, std::string>> popups;  // title, message
  std::vector<int> popupTypes;
  std::vector<std::string> toasts;
  std::vector<std::string> openedURLs;  // links the game opened
  std::unique_ptr<RecordingServer> recorder;
};
