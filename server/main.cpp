// harbovale-server: the game's own server. See docs/server.md.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "server/admin.h"
#include "server/game_server.h"

namespace {

void Usage(FILE* out) {
  std::fprintf(out,
               "Usage: harbovale-server --data DIR [--listen HOST:PORT]\n"
               "  --data DIR          folder for server.conf and the database (created when missing)\n"
               "  --listen HOST:PORT  address to answer on (default 127.0.0.1:47611; port 0 picks a\n"
               "                      free port)\n"
               "  --help              this text\n"
               "       harbovale-server admin --data DIR COMMAND [options]   (admin --help)\n"
               "Prints \"listening on HOST:PORT\" once it answers; stops on SIGINT or SIGTERM.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // "admin" counts only as the first argument; everything after it goes to RunAdmin, and no server
  // is started here.
  if (argc > 1 && std::strcmp(argv[1], "admin") == 0) {
    return hvserver::RunAdmin(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  }
  hvserver::ServerOptions options;
  // Replaces the ServerOptions default of 0, so the port is fixed unless --listen says otherwise.
  options.port = 47611;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    // Tested for both options at once, so the ++i below never runs past the arguments.
    if ((a == "--listen" || a == "--data") && i + 1 >= argc) {
      std::fprintf(stderr, "harbovale-server: %s needs a value\n", a.c_str());
      return 2;
    }
    if (a == "--listen") {
      if (!hvserver::ParseListenAddress(argv[++i], options.host, options.port)) {
        std::fprintf(stderr, "harbovale-server: --listen wants HOST:PORT, not \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (a == "--data") {
      options.dataDir = argv[++i];
    } else {
      std::fprintf(stderr, "harbovale-server: unknown argument \"%s\" (see --help)\n", a.c_str());
      return 2;
    }
  }
  if (options.dataDir.empty()) {
    std::fprintf(stderr, "harbovale-server: --data DIR is required (see --help)\n");
    return 2;
  }

  // Signals are taken by sigwait below, not by whichever request thread they would hit.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit the mask of the thread that creates them, so this has to come before start();
  // otherwise a stop signal could land on a server thread and end the process without stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  hvserver::GameServer server;
  std::string error;
  if (!server.start(options, error)) {
    std::fprintf(stderr, "harbovale-server: %s\n", error.c_str());
    return 1;
  }
  std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  // server.port() gives the port actually bound when 0 was asked for.
  std::printf("listening on %s:%d\n", host.c_str(), server.port());
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for this line
  // would not see it.
  std::fflush(stdout);

  int signalNumber = 0;
  // A signal that arrived during startup stays pending while blocked, and sigwait then returns
  // with it at once.
  sigwait(&stopSignals, &signalNumber);
  server.stop();
  return 0;
}
