/*
 * Gives each online test a fresh model and server client, and hands the client replies without a
 * server. Pending requests are cancelled before the state is reset, so that none completes into
 * the next test.
 */
#include "tests/online/online_fixture.h"

#include <chrono>
#include <thread>

#include "save/save_document.h"
#include "online/cloud_decision.h"
#include "online/online_settings.h"
#include "online/quor_network.h"

void OnlineTest::SetUp() {
  FleetTest::SetUp();
  engine::HttpClient::instance().cancelAll();
  ResetOnlineSettings();
  InitSaveDocument();
  GetSaveServerLink() = SaveServerLink();
  BindSaveDocument();
  BindSaveServerLink();
  QuorNetwork::share()->init();
}

void OnlineTest::TearDown() {
  engine::HttpClient::instance().cancelAll();
  GetSaveServerLink() = SaveServerLink();
  ResetOnlineSettings();
  QuorNetwork::share()->init();
  FleetTest::TearDown();
}

void OnlineTest::Reply(const std::string& tag, const std::string& body, bool succeeded) {
  engine::HttpResponse r;
  r.tag = tag;
  r.succeeded = succeeded;
  r.statusCode = succeeded ? 200 : 0;
  r.body = body;
  QuorNetwork::share()->onHttpRequestCompleted(r);
}

// Completions are dispatched on the calling thread, so done() may read client state without
// locking. The final done() call catches a condition met by the last dispatch.
bool OnlineTest::Pump(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    engine::HttpClient::instance().dispatchCompleted();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}
