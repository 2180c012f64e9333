#pragma once
// The game server: settings, storage and the HTTP front, started and stopped as one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hvserver {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;         // 0: any free port
  std::string dataDir;  // server.conf and the database live here; created when missing
  // Seconds since 1970; the system clock when empty. Tests move time with it.
  std::function<int64_t()> clock;
  // Seconds on a clock that never jumps, for the rate limits; the steady clock when empty.
  std::function<double()> steadyClock;
};

class GameServer {
 public:
  GameServer();
  ~GameServer();  // stops
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Reads (or writes) the settings, opens the database, binds the address and starts
  // answering on a thread of its own. False with the reason on any failure. Ignores SIGPIPE
  // for the process unless someone already handles it.
  bool start(const ServerOptions& options, std::string& error);
  void stop();

  int port() const;
  std::string host() const;
  std::string baseUrl() const;  // what /ip_release.json hands out

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Parses "HOST:PORT" (IPv6 hosts in brackets); false for anything else.
bool ParseListenAddress(const std::string& text, std::string& host, int& port);

}  // namespace hvserver
