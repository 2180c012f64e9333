#pragma once
// The online tests' fixture: the save fixture's fresh folder and model, and a server client
// reset to its start, with no request of an earlier test still on its way.
#include <functional>
#include <string>

#include "engine/http_client.h"
#include "tests/fleet/fleet_fixture.h"

class OnlineTest : public FleetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A reply to a request of that tag, handed to the client as the HTTP client would.
  static void Reply(const std::string& tag, const std::string& body, bool succeeded = true);
  // Runs arrived completions until done() or the time is up; false on time-out.
  static bool Pump(const std::function<bool()>& done, int timeoutMs = 10000);
};
