// user/* and app/*: accounts, the update check, the summary, cloud saves and player cards.
#include <rapidjson/document.h>

#include "server/cloud_payload.h"
#include "server/commands.h"
#include "server/secure_random.h"
#include "server/sha256.h"

namespace hvserver {
namespace {

// The values are matched by position, so their order must follow the members of ClientInfo.
ClientInfo InfoOf(const CommonFields& f) { return {f.appver, f.country, f.language, f.appvc, f.market}; }

// Creates an account and hands out its id and secret. The store gets only the secret's hash, so
// this reply is the one place where the secret itself appears, and the client has to keep it.
void GetUniqId(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string keyword = "guest";
  if (out.badFields(Fields(r.body).str("keyword", keyword, 32))) return;
  // Ids and secrets are random so that neither can be guessed from another account's.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string id = SecureRandomHex(10), secret = SecureRandomHex(32);
    // An empty string means that no random bytes could be had. Trying again is left out and the
    // request fails.
    if (id.empty() || secret.empty()) break;
    id = "hv" + id;
    Sha256Digest digest = Sha256::hash(secret);
    // The hash is kept as the raw digest bytes, not as hex text, so whatever compares it must use
    // the same form.
    std::string hash(reinterpret_cast<const char*>(digest.data()), digest.size());
    StoreStatus st = env.store.CreateAccount(id, hash, keyword, InfoOf(r.common), env.now);
    // Only an id that is already taken is worth another round, with a fresh id and secret. Three
    // conflicts in a row, or any other failure, end in the storage error below.
    if (st == StoreStatus::Conflict) continue;
    if (st != StoreStatus::Ok) break;
    out.put("uniqid", id);
    out.put("secret", secret);
    return;
  }
  out.storeFailed();
}

void Login(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  // The caller is used without a test because the table at the end registers this command with
  // Auth::Account. Under Auth::Open it could be empty.
  if (env.store.RecordLogin(r.caller->id, InfoOf(r.common), env.now) != StoreStatus::Ok) return out.storeFailed();
  out.put("uniqid", r.caller->uniqid);
}

// The reply comes from the settings alone. The version that the client sent is not compared here,
// so each client gets the same answer.
void CheckUpdate(CommandEnv& env, const CommandRequest&, CommandReply& out) {
  const Settings& s = env.settings;
  out.put("version_code", s.updateVersionCode);
  out.put("version_name", s.updateVersionName);
  out.put("result_message", s.updateMessage);
  out.put("info", s.updateInfo);
  out.put("update_url", s.updateUrl);
  out.put("update_type", s.updateType);
}

void PingCheck(CommandEnv& env, const CommandRequest&, CommandReply& out) { out.put("server_time", env.now); }

void PingResult(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string timezone;
  int64_t ping = 0;
  if (out.badFields(Fields(r.body).str("timezone", timezone, 64).integer("ping", ping, INT64_MIN, INT64_MAX)))
    return;
  // The command is open to anyone. Without an account the values are still checked, but nothing is
  // stored and the reply is a success.
  if (r.caller && env.store.SetPing(r.caller->id, ping, timezone) != StoreStatus::Ok) out.storeFailed();
}

void SetToken(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string token, timezone, package;
  if (out.badFields(Fields(r.body)
                        .str("token", token, 1024, true)
                        .str("timezone", timezone, 64)
                        .str("packageName", package, 256)))
    return;
  // A push token has to belong to an account, so this open command refuses a caller who is not
  // signed in, unlike PingResult.
  if (!r.caller) return out.fail(kUnauthorized, "sign in first");
  if (env.store.SetPushToken(r.caller->id, token, timezone, package) != StoreStatus::Ok) out.storeFailed();
}

void SetInfo(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  Summary s;
  // Up to 2^53 a double holds each whole number exactly, so amounts in this range survive a reader
  // that treats JSON numbers as doubles.
  constexpr int64_t kBig = int64_t(1) << 53;
  // The wire names are generic: goods_v1 carries stars, goods_v2 gold, stage_v1 ports and stage_v2
  // ships. Swapping two of them would still pass the checks.
  if (out.badFields(Fields(r.body)
                        .integer("level", s.level, 0, 1000000)
                        .integer("goods_v1", s.stars, INT64_C(0) - kBig, kBig)
                        .integer("goods_v2", s.gold, INT64_C(0) - kBig, kBig)
                        .integer("stage_v1", s.ports, 0, 1000000)
                        .integer("stage_v2", s.ships, 0, 1000000)))
    return;
  if (env.store.SetSummary(r.caller->id, s) != StoreStatus::Ok) out.storeFailed();
}

// The cloud id travels in "uniqid"; the caller came from the secret.
bool CloudRequest(const CommandRequest& r, CommandReply& out, std::string& keyword) {
  // When this returns false the reply already holds the error, so the handler must return at once
  // without adding to it.
  if (r.common.uniqid.empty()) {
    out.fail(kBadRequest, "no cloud id");
    return false;
  }
  return !out.badFields(Fields(r.body).str("keyword", keyword, kMaxKeywordBytes, true));
}

void UploadSaveFile(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string keyword, data, snsId;
  CloudSave save;
  if (!CloudRequest(r, out, keyword)) return;
  if (out.badFields(Fields(r.body)
                        .integer("version", save.version, INT64_MIN, INT64_MAX, true)
                        .str("sns_id", snsId, kMaxIdBytes)
                        .str("data", data, env.settings.maxBodyBytes, true)))
    return;
  std::string why;
  // The payload is tried out before the store sees it, so an upload that could not be restored
  // does not replace an earlier save. Size problems keep a result code of their own, apart from
  // malformed data.
  switch (CheckCloudPayload(data, env.settings.maxSaveBytes, why)) {
    case PayloadCheck::Ok: break;
    case PayloadCheck::Malformed: return out.fail(kBadRequest, why);
    case PayloadCheck::TooLarge: return out.fail(kTooLarge, why);
  }
  // The text is moved only after the check has read it; data must not be used from here on.
  save.payload = std::move(data);
  save.updatedAt = env.now;
  // Two identities meet here: the account found by the secret, and the cloud id it asks for. The
  // store decides whether they belong together and answers Forbidden if not.
  switch (env.store.PutCloudSave(r.caller->id, r.common.uniqid, keyword, save)) {
    case StoreStatus::Ok: out.put("version", save.version); return;
    case StoreStatus::Forbidden: return out.fail(kForbidden, "this cloud id belongs to another account");
    default: return out.storeFailed();
  }
}

void DownloadSaveFile(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string keyword, snsId;
  int64_t version = 0;
  if (!CloudRequest(r, out, keyword)) return;
  if (out.badFields(Fields(r.body).str("sns_id", snsId, kMaxIdBytes).integer("version", version, INT64_MIN, INT64_MAX)))
    return;
  CloudSave save;
  // The reply carries the version saved with the payload, not the one in the request.
  switch (env.store.GetCloudSave(r.caller->id, r.common.uniqid, keyword, save)) {
    case StoreStatus::Ok:
      out.put("version", save.version);
      out.put("data", save.payload);
      return;
    case StoreStatus::NotFound: return out.fail(kFailed, "no cloud save");
    case StoreStatus::Forbidden: return out.fail(kForbidden, "this cloud id belongs to another account");
    default: return out.storeFailed();
  }
}

// Stores a player card after rebuilding it member by member. A card {"uniqid": "x", "level": 5,
// "key": "y"} is stored with the caller's own uniqid, level 5 and the request's keyword as key.
void SavePlayerData(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string keyword, data;
  if (out.badFields(Fields(r.body)
                        .str("keyword", keyword, kMaxKeywordBytes, true)
                        .str("data", data, env.settings.maxCardBytes, true)))
    return;
  rapidjson::Document card;
  if (!ParseJsonObject(data, card, 8)) return out.fail(kBadRequest, "the card is not a JSON object");
  // The card is shown to others as this account's: its id is ours to set, not the sender's.
  rapidjson::Document clean;
  clean.SetObject();
  // Whatever goes into the new document must come from its own allocator. Names and values are
  // therefore copied rather than shared with the parsed card.
  auto& a = clean.GetAllocator();
  Put(clean, "uniqid", r.caller->uniqid, a);
  for (auto& m : card.GetObject()) {
    std::string name(m.name.GetString(), m.name.GetStringLength());
    // Both members are written by this handler, so the sender's are left out. Otherwise the card
    // would hold the name twice, and readers could differ on which one counts.
    if (name == "uniqid" || name == "key") continue;
    if (name == "pictureURL") {
      // A picture address that is not a string, or that the filter empties, is left out
      // altogether; the rest of the card is still stored.
      std::string url = m.value.IsString() ? WebAddressOrEmpty(m.value.GetString()) : std::string();
      if (!url.empty()) Put(clean, "pictureURL", url, a);
      continue;
    }
    clean.AddMember(rapidjson::Value(name.data(), rapidjson::SizeType(name.size()), a),
                    rapidjson::Value(m.value, a), a);
  }
  Put(clean, "key", keyword, a);
  if (env.store.PutPlayerCard(r.caller->id, keyword, JsonText(clean), env.now) != StoreStatus::Ok)
    out.storeFailed();
}

void LoadPlayerData(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string keyword, data;
  if (out.badFields(Fields(r.body).str("keyword", keyword, kMaxKeywordBytes, true))) return;
  // Here "uniqid" names the player whose card is wanted, not the caller, so a signed-in player can
  // read the cards of others.
  switch (env.store.GetPlayerCard(r.common.uniqid, keyword, data)) {
    case StoreStatus::Ok: return out.put("data", data);
    case StoreStatus::NotFound: return out.fail(kFailed, "no such card");
    default: return out.storeFailed();
  }
}

void BindSns(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t socialType = 0;
  std::string snsId;
  if (out.badFields(Fields(r.body)
                        .integer("social_type", socialType, 1, 1000000, true)
                        .str("snsid", snsId, kMaxIdBytes, true)))
    return;
  // The reader insists that the member is there but lets an empty text through, and an empty id
  // must not be bound to an account.
  if (snsId.empty()) return out.fail(kBadRequest, "bad member \"snsid\"");
  // An id that is bound to another account is refused as Forbidden. A successful binding adds
  // nothing to the reply.
  switch (env.store.BindCloudId(snsId, r.caller->id, socialType, env.now)) {
    case StoreStatus::Ok: return;
    case StoreStatus::Forbidden: return out.fail(kForbidden, "this social id belongs to another account");
    default: return out.storeFailed();
  }
}

}  // namespace

// The Auth column is part of each handler's contract. Handlers under Account and Caller use
// r.caller without testing it, while the open ones that need it test it first. Loosening an entry
// to Open therefore means adding that test to its handler.
std::vector<Command> AccountCommands() {
  return {
      {"user/getUniqID", Auth::Signup, GetUniqId},
      {"user/login", Auth::Account, Login},
      {"app/checkUpdate", Auth::Open, CheckUpdate},
      {"app/pingCheck", Auth::Open, PingCheck},
      {"app/pingResult", Auth::Open, PingResult},
      {"app/setToken", Auth::Open, SetToken},
      {"user/setInfo", Auth::Account, SetInfo},
      {"user/uploadSaveFile", Auth::Caller, UploadSaveFile},
      {"user/downloadSaveFile", Auth::Caller, DownloadSaveFile},
      {"user/savePlayerData", Auth::Account, SavePlayerData},
      {"user/loadPlayerData", Auth::Caller, LoadPlayerData},
      {"user/bindSNS", Auth::Account, BindSns},
  };
}

}  // namespace hvserver
