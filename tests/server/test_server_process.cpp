// The program itself: arguments, the "listening on" line, and a clean stop on SIGTERM.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include "server_test_util.h"

namespace {

// pid stays -1 when no child was started. out is the reading end of the child's standard output;
// whoever called Spawn closes it and collects the child with WaitExit.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

// args[0] must be a path to the program, since execv does not search PATH.
Child Spawn(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  // The parent must drop its writing end, or reading would never reach end of file after the child
  // exits.
  close(fds[1]);
  return {pid, fdopen(fds[0], "r")};
}

// Death by a signal gives -1, so a program that SIGTERM simply kills does not pass for a clean
// exit with 0.
int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ServerProgram, ListensOnAFreePortAndStopsOnSigterm) {
  hvtest::TempDir dir;
  // Port 0 lets the system choose a free port; the test learns it from the printed line.
  Child c = Spawn({HV_SERVER_BINARY, "--listen", "127.0.0.1:0", "--data", dir.file("srv")});
  ASSERT_GT(c.pid, 0);
  char line[256] = {};
  ASSERT_TRUE(fgets(line, sizeof line, c.out));
  const std::string prefix = "listening on 127.0.0.1:";
  std::string text = line;
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  ASSERT_EQ(text.back(), '\n');
  int port = std::atoi(text.c_str() + prefix.size());
  EXPECT_GT(port, 0);
  // Rebuilding the whole line catches anything after the number, which atoi would ignore.
  EXPECT_EQ(text, prefix + std::to_string(port) + "\n");

  httplib::Client http("127.0.0.1", port);
  auto res = http.Get("/ip_release.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "\"http://127.0.0.1:" + std::to_string(port) + "/\"");
  EXPECT_FALSE(hvtest::ReadFile(dir.file("srv/server.conf")).empty()) << "settings written on first start";

  kill(c.pid, SIGTERM);
  EXPECT_EQ(WaitExit(c.pid), 0);
  fclose(c.out);
}

TEST(ServerProgram, Arguments) {
  hvtest::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int exit;
  } cases[] = {
      {{"--help"}, 0},
      {{}, 2},
      {{"--listen", "127.0.0.1"}, 2},
      {{"--listen", "127.0.0.1:99999", "--data", dir.path()}, 2},
      {{"--data"}, 2},
      {{"--bogus"}, 2},
  };
  for (const Case& k : cases) {
    std::vector<std::string> args = {HV_SERVER_BINARY};
    args.insert(args.end(), k.args.begin(), k.args.end());
    Child c = Spawn(args);
    ASSERT_GT(c.pid, 0);
    char buf[4096];
    // Reads to end of file before waiting; a child blocked on a full pipe would never exit.
    while (fgets(buf, sizeof buf, c.out)) {
    }
    EXPECT_EQ(WaitExit(c.pid), k.exit) << (k.args.empty() ? "(none)" : k.args[0]);
    fclose(c.out);
  }
  // A broken settings file stops the start with a message and exit status 1.
  hvtest::WriteFile(dir.file("server.conf"), "threads = none\n");
  Child c = Spawn({HV_SERVER_BINARY, "--listen", "127.0.0.1:0", "--data", dir.path()});
  char buf[256];
  while (fgets(buf, sizeof buf, c.out)) {
  }
  EXPECT_EQ(WaitExit(c.pid), 1);
  fclose(c.out);
}
