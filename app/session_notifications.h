#pragma once
// News when the game is closed: at quit, every local notification still waiting is handed to
// the user's desktop session (a transient systemd user timer that runs notify-send at its
// time); at the next start the ones handed over are cancelled and taken back into the game,
// which shows them itself while it runs and hands them over again at the next quit. Without a
// user session nothing is handed over.
#include <functional>
#include <string>
#include <vector>

#include "foundation/host_bridge.h"

namespace app {

// Runs a program from an argument vector and waits for it; its exit status, or -1 when it
// could not be started. Tests replace it with a recording stand-in.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;

struct SessionNotifier {
  CommandRunner run;               // empty: the real programs
  std::function<bool()> hasSession;  // empty: a systemd user manager is reachable
  std::string listFile;            // where the handed-over units are listed (the data folder)
  std::string notifySend = "notify-send";
};

// The systemd unit name of a handed-over notification.
std::string SessionNoticeUnit(int id);

// Schedules each notification in `pending` that is still due after nowMs; returns how many
// were handed over. Nothing when push is off, none are due, or there is no user session.
int HandOverNotifications(const SessionNotifier& notifier,
                          const std::vector<PendingLocalNotification>& pending, int64_t nowMs,
                          bool pushOn);
// Cancels what the last quit handed over (read from the list file, which is then removed) and
// returns those notifications, so the game can wait for them again.
std::vector<PendingLocalNotification> CancelHandedOverNotifications(const SessionNotifier& notifier);

// The game's own notifier: the real programs, the list in the game's data folder.
SessionNotifier DesktopSessionNotifier();

// The launch and the quit of a windowed game: cancel what the last quit handed over and wait
// for it in the game again (after the launch); hand what is waiting to the session.
void TakeBackSessionNotifications(const SessionNotifier& notifier);
int HandOverSessionNotifications(const SessionNotifier& notifier);

}  // namespace app
