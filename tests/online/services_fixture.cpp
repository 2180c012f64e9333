/*
 * Runs a loopback HTTP server that records what the online clients post and answers with prepared
 * bodies, and sets up and clears the state the service tests share. Requests arrive on the
 * server's own thread, so recorded bodies and replies sit behind one mutex. A test calls
 * UseRecordingServer() first, registers its replies, makes the call and then reads what was sent.
 * Popups, toasts and opened links are collected in lists on the fixture.
 */
#include "tests/online/services_fixture.h"

#include "economy/play_record.h"
#include "engine/open_url.h"
#include "foundation/host_bridge.h"
#include "online/ads.h"
#include "online/online_view.h"
#include "online/quor_network.h"
#include "online/rank.h"
#include "online/server_content.h"
#include "online/social.h"

RecordingServer::RecordingServer() {
  // The two path parts joined form the command, so a post to /v1.2/rank/setScore is filed under
  // "rank/setScore".
  http_.Post(R"(/v1\.2/([A-Za-z]+)/([A-Za-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string cmd = req.matches[1].str() + "/" + req.matches[2].str();
    std::string body = "{}";
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_[cmd].push_back(req.body);
      if (auto it = replies_.find(cmd); it != replies_.end()) body = it->second;
    }
    res.set_content(body, "application/json");
  });
  // One request per connection, so that stopping never waits for an idle keep-alive.
  http_.set_keep_alive_max_count(1);
  port_ = http_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  // Gives the listening thread up to about two seconds to start, so the first request doesn't
  // arrive too early.
  for (int i = 0; i < 2000 && !http_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingServer::~RecordingServer() {
  http_.stop();
  if (thread_.joinable()) thread_.join();
}

void RecordingServer::reply(const std::string& cmd, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[cmd] = body;
}

std::vector<std::string> RecordingServer::requests(const std::string& cmd) {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_[cmd];
}

rapidjson::Document RecordingServer::last(const std::string& cmd) {
  rapidjson::Document d;
  const std::vector<std::string> all = requests(cmd);
  if (all.empty()) {
    // With nothing recorded an empty object is returned, so member lookups find no member instead
    // of hitting a null document.
    d.SetObject();
  } else {
    d.Parse(all.back().c_str());
  }
  return d;
}

std::string RecordingServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1.2/"; }

void ServicesTest::SetUp() {
  OnlineTest::SetUp();
  ResetOnlineView();
  OnlineView& view = GetOnlineView();
  view.openPopup = [this](const std::string& t, const std::string& m, int type, engine::Node*) {
    popups.emplace_back(t, m);
    popupTypes.push_back(type);
  };
  view.openToast = [this](const std::string& t) { toasts.push_back(t); };
  engine::setUrlLauncher([this](const std::vector<std::string>& argv) {
    if (!argv.empty()) openedURLs.push_back(argv.back());
    return true;
  });
  QuorRank::share()->init();
  FBManager::share()->init();
  ADManager::share()->init();
  SponsorPanel::instance().reset();
  GPGManager::Reset();
}

void ServicesTest::TearDown() {
  // Pending requests are cancelled before the server and the shared clients they report to are
  // reset.
  engine::HttpClient::instance().cancelAll();
  recorder.reset();
  QuorNetwork::_serverIP.clear();
  ResetOnlineView();
  FBManager::share()->logout();
  QuorRank::share()->init();
  SponsorPanel::instance().reset();
  GPGManager::Reset();
  M_GetHostBridgeHooks() = HostBridgeHooks();
  // The launcher captured this fixture, so it must be gone before the fixture is destroyed.
  engine::setUrlLauncher(nullptr);
  OnlineTest::TearDown();
}

void ServicesTest::UseRecordingServer() {
  recorder = std::make_unique<RecordingServer>();
  QuorNetwork::_serverIP = recorder->baseURL();
  // Set by hand because no discovery request runs here.
  QuorNetwork::share()->isServerReady = true;
}

// Returns true on failure (3) as well as success (2), so callers still have to check the state.
bool ServicesTest::WaitFor(const std::string& cmd) {
  return Pump([cmd] {
    const int s = QuorNetwork::share()->getState(cmd);
    return s == 2 || s == 3;
  });
}
