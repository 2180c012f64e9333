// A save killed at a random moment, 200 times: the next start loads the last complete save
// or the one after it, never a mix of two saves and never one that fails to load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "engine/file_utils.h"
#include "fleet/ship.h"
#include "staff/employee.h"
#include "tests/fleet/fleet_fixture.h"

namespace {

class SaveInterruptTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    InitSaveDocument();
    GetSaveServerLink() = SaveServerLink();
    BindSaveDocument();
  }
};

// Every save of generation g holds g as gold (document and record), as hearts (record only)
// and as the first ship's collected gold (ship file and document).
void SetGeneration(int g) {
  SetGold(g);
  AddHeart(g - GetHeart());
  if (!_myShipList.empty()) _myShipList.front().collectedGold = g;
}

}  // namespace

TEST_F(SaveInterruptTest, KilledSavesAlwaysLoad) {
  LoadFixtureWorld();
  StartGame(1, 1);
  for (int i = 0; i < 20; ++i) AddStaff(kWorkIdle, 0, {1, 2});
  SetGeneration(1);
  Save(false);

  std::mt19937 random(20261223);
  int lastComplete = 1;
  for (int round = 0; round < 200; ++round) {
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFd[0]);
      for (int g = lastComplete + 1;; ++g) {
        SetGeneration(g);
        Save(false);
        if (::write(pipeFd[1], &g, sizeof g) != sizeof g) ::_exit(1);
      }
    }
    ::close(pipeFd[1]);
    ::usleep(std::uniform_int_distribution<int>(0, 30000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    int reported = lastComplete, g = 0;
    while (::read(pipeFd[0], &g, sizeof g) == sizeof g) reported = g;
    ::close(pipeFd[0]);

    InitPlayData();
    ASSERT_TRUE(Load()) << "round " << round;
    ASSERT_FALSE(sys.saveDamaged);
    const int loaded = GetGold();
    // The save that finished without being reported yet is the newer one.
    ASSERT_TRUE(loaded == reported || loaded == reported + 1) << "round " << round << ": " << loaded << " vs " << reported;
    ASSERT_EQ(GetHeart(), loaded) << "binary record and document from different saves";
    ASSERT_FALSE(_myShipList.empty());
    ASSERT_EQ(_myShipList.front().collectedGold, loaded) << "ship file and document from different saves";
    lastComplete = loaded;
  }
}
