#pragma once
// A game server started in-process on a free loopback port, with its own data folder and
// a clock the test moves, and a client that speaks to it the way the game does.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/base64.h"
#include "server/game_server.h"

namespace hvtest {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-server-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A member value of a request: text or a whole number.
using Value = std::variant<std::string, int64_t>;
using Members = std::vector<std::pair<std::string, Value>>;

struct Reply {
  int status = 0;
  std::string body;
  rapidjson::Document doc;

  int result() const {
    return doc.IsObject() && doc.HasMember("result") && doc["result"].IsInt() ? doc["result"].GetInt() : -999;
  }
  std::string str(const char* key) const {
    return doc.IsObject() && doc.HasMember(key) && doc[key].IsString() ? doc[key].GetString() : "";
  }
  int64_t num(const char* key) const {
    return doc.IsObject() && doc.HasMember(key) && doc[key].IsInt64() ? doc[key].GetInt64() : -999;
  }
};

// Who sends: the game's account id and secret once it has them.
struct Player {
  std::string uniqid, secret;
};

inline std::string JsonOf(const Members& members) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  for (const auto& [k, v] : members) {
    rapidjson::Value key(k.c_str(), a);
    if (auto* s = std::get_if<std::string>(&v)) d.AddMember(key, rapidjson::Value(s->c_str(), rapidjson::SizeType(s->size()), a), a);
    else d.AddMember(key, rapidjson::Value(std::get<int64_t>(v)), a);
  }
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  d.Accept(w);
  return b.GetString();
}

// The cloud payload the game builds from a save document text.
inline std::string MakePayload(const std::string& save, int64_t maxSizeDelta = 0) {
  uLongf size = compressBound(uLong(save.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, reinterpret_cast<const Bytef*>(save.data()), uLong(save.size()));
  z.resize(size);
  return JsonOf({{"maxSize", int64_t(save.size()) + maxSizeDelta},
                 {"desSize", int64_t(size)},
                 {"data", engine::Base64::encode(z.data(), z.size())}});
}

struct ServerHarness {
  TempDir dir;
  std::atomic<int64_t> now{1700000000};
  hvserver::GameServer server;
  std::unique_ptr<httplib::Client> http;
  std::string appPassword = "0000";

  // conf: lines added to server.conf before the first start.
  bool start(const std::string& conf = "rate_per_second = 0\nsignups_per_hour = 0\n") {
    if (!conf.empty()) WriteFile(dir.file("server.conf"), conf);
    hvserver::ServerOptions o;
    o.dataDir = dir.path();
    o.clock = [this] { return now.load(); };
    o.steadyClock = [this] { return double(now.load()); };
    std::string error;
    if (!server.start(o, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    http = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    http->set_read_timeout(10, 0);
    return true;
  }

  Reply raw(const std::string& path, const std::string& body) {
    Reply r;
    auto res = http->Post(path.c_str(), body, "application/json; charset=UTF-8");
    if (!res) return r;
    r.status = res->status;
    r.body = res->body;
    r.doc.Parse(r.body.c_str());
    return r;
  }

  // A command with the common fields after its own, as the game sends it.
  Reply send(const std::string& cmd, Members members, const Player& p = {}, const std::string& uniqid = "\x01") {
    members.push_back({"cmd", cmd});
    members.push_back({"uniqid", uniqid == "\x01" ? p.uniqid : uniqid});
    members.push_back({"appid", std::string("102")});
    members.push_back({"apppw", appPassword});
    members.push_back({"appver", std::string("0.1.0")});
    members.push_back({"appvc", int64_t(1)});
    members.push_back({"country", std::string("KR")});
    members.push_back({"language", std::string("ko")});
    members.push_back({"market", int64_t(1)});
    if (!p.secret.empty()) members.push_back({"secret", p.secret});
    return raw("/v1.2/" + cmd, JsonOf(members));
  }

  Player newPlayer() {
    Reply r = send("user/getUniqID", {{"keyword", std::string("guest")}});
    EXPECT_EQ(r.result(), 0) << r.body;
    return {r.str("uniqid"), r.str("secret")};
  }

  // Operator content goes straight into the database, as an operator would put it.
  void sql(const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("harbovale.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
};

}  // namespace hvtest
