#pragma once
// What a command handler sees: the parsed request with its common fields and the caller's
// account, and the reply it fills. Handlers check their own members; the dispatcher has
// already checked the application, the caller and the rate limits.
#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text_limits.h"
#include "server/json_io.h"
#include "server/settings.h"
#include "server/store.h"

namespace hvserver {

// The "result" of every reply: 0 or more is success.
enum Result : int {
  kOk = 0,
  kFailed = -1,        // nothing there (no save, no card, unknown coupon, ...)
  kBadRequest = -2,    // not JSON, a missing member or one of the wrong type
  kBadApp = -3,        // wrong application id or password
  kUnauthorized = -4,  // the account is unknown or its secret is missing or wrong
  kForbidden = -5,     // someone else's cloud id, or not allowed for this account
  kTooLarge = -6,      // body or save too large
  kRateLimited = -7,   // too many requests from this address
  kTooSoon = -8,       // an interval rule (talk posts, mail) is not over yet
  kServerError = -9,   // storage failure
};

// Which account a command acts for.
enum class Auth {
  Signup,   // creates the account; no account yet
  Open,     // anyone; when "uniqid" names an account, its secret must come with it
  Account,  // "uniqid" must name the caller's account, with its secret
  Caller,   // "uniqid" names something else; the caller is found by the secret alone
};

struct CommonFields {
  std::string cmd, uniqid, appid, apppw, appver, country, language, secret;
  int64_t appvc = 0, market = 0;
};

struct CommandEnv {
  Store& store;
  const Settings& settings;
  int64_t now;  // seconds since 1970
};

struct CommandRequest {
  std::string cmd;
  const rapidjson::Value& body;
  CommonFields common;
  std::optional<Account> caller;
};

struct CommandReply {
  rapidjson::Document doc;
  int result = kOk;
  std::string message;

  CommandReply() { doc.SetObject(); }
  JsonAlloc& alloc() { return doc.GetAllocator(); }
  void put(const char* key, int64_t v) { Put(doc, key, v, alloc()); }
  void put(const char* key, const std::string& v) { Put(doc, key, v, alloc()); }
  void fail(int code, std::string why) {
    result = code;
    message = std::move(why);
  }
  // A bad member named by the reader, or false when all were fine.
  bool badFields(const Fields& f) {
    if (f.ok()) return false;
    fail(kBadRequest, "bad member \"" + f.bad() + "\"");
    return true;
  }
  void storeFailed() { fail(kServerError, "storage failure"); }
};

using CommandHandler = void (*)(CommandEnv&, const CommandRequest&, CommandReply&);

struct Command {
  const char* name;
  Auth auth;
  CommandHandler run;
};

std::vector<Command> AccountCommands();  // user/* and app/*
std::vector<Command> ContentCommands();  // notice/*, ad/*, gift/*, coupon/*, pobox/*, log/*
std::vector<Command> SocialCommands();   // talk/*, rank/*, user/verifyFriends
std::vector<Command> FriendCommands();   // social/*: our own social service
std::vector<Command> TransferCommands();  // user/*: moving a company to another computer

// Limits shared by the handlers.
constexpr size_t kMaxIdBytes = 127;    // unique ids, cloud ids, social ids
constexpr size_t kMaxNameBytes = kPlayerNameBytes;
constexpr size_t kMaxUrlBytes = 1024;
constexpr size_t kMaxKeywordBytes = 64;

// Picture and link addresses other players will fetch: only http(s), else dropped.
std::string WebAddressOrEmpty(const std::string& url);

}  // namespace hvserver
