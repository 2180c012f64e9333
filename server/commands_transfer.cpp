// Moving a company to another computer. The old install asks for a transfer code: the account
// id and a one-time code of eight easy letters and digits, kept only as a hash, valid for a
// day and for a few wrong guesses. The new install hands both over and gets the account with a
// secret of its own; the old secret stops working at that moment.
#include <rapidjson/document.h>

#include <cctype>

#include "server/commands.h"
#include "server/secure_random.h"
#include "server/sha256.h"

namespace hvserver {
namespace {

// No 0/O or 1/I to mix up: 32 symbols, so eight carry 40 bits.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kCodeLength = 8;
constexpr int64_t kCodeSeconds = 24 * 3600;
constexpr int64_t kCodeAttempts = 5;

std::string HashOf(const std::string& text) {
  Sha256Digest digest = Sha256::hash(text);
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// The code as it is kept: bound to its account, so a code is no use with another id.
std::string CodeHash(const std::string& uniqid, const std::string& code) { return HashOf(uniqid + "\n" + code); }

// What the player typed, as the code was made: letters in upper case, spaces and dashes gone.
std::string NormalCode(const std::string& typed) {
  std::string out;
  for (unsigned char ch : typed) {
    if (ch == ' ' || ch == '-' || ch == '\t') continue;
    out += char(std::toupper(ch));
  }
  return out;
}

// A fresh cloud id for an account that has none of its own yet.
std::string FreshCloudId() {
  const std::string hex = SecureRandomHex(10);
  return hex.empty() ? std::string() : "ac" + hex;
}

bool OwnCloudIdOf(CommandEnv& env, int64_t account, std::string& cloudId) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string fresh = FreshCloudId();
    if (fresh.empty()) return false;
    StoreStatus st = env.store.OwnCloudId(account, fresh, env.now, cloudId);
    if (st == StoreStatus::Ok) return true;
    if (st != StoreStatus::Conflict) return false;
  }
  return false;
}

void GetCloudId(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string cloudId;
  if (!OwnCloudIdOf(env, r.caller->id, cloudId)) return out.storeFailed();
  out.put("cloud_id", cloudId);
}

void MakeTransferCode(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  unsigned char bytes[kCodeLength];
  if (!SecureRandomBytes(bytes, sizeof bytes)) return out.storeFailed();
  std::string code;
  for (unsigned char b : bytes) code += kCodeAlphabet[b % 32];
  const int64_t expires = env.now + kCodeSeconds;
  if (env.store.PutTransferCode(r.caller->id, CodeHash(r.caller->uniqid, code), expires, kCodeAttempts, env.now) !=
      StoreStatus::Ok)
    return out.storeFailed();
  out.put("uniqid", r.caller->uniqid);
  out.put("code", code.substr(0, 4) + "-" + code.substr(4));
  out.put("expires_at", expires);
  out.put("expires_in", kCodeSeconds);
}

void UseTransferCode(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string account, typed;
  if (out.badFields(Fields(r.body).str("account", account, kMaxIdBytes, true).str("code", typed, 64, true))) return;
  const std::string secret = SecureRandomHex(32);
  if (secret.empty()) return out.storeFailed();
  Account moved;
  const std::string code = NormalCode(typed);
  switch (env.store.UseTransferCode(account, CodeHash(account, code), HashOf(secret), env.now, moved)) {
    case StoreStatus::Ok: break;
    case StoreStatus::NotFound: return out.fail(kFailed, "no transfer code is waiting for this account (used or expired)");
    case StoreStatus::Forbidden: return out.fail(kFailed, "wrong transfer code");
    default: return out.storeFailed();
  }
  std::string cloudId;
  if (!OwnCloudIdOf(env, moved.id, cloudId)) return out.storeFailed();
  out.put("uniqid", moved.uniqid);
  out.put("secret", secret);
  out.put("cloud_id", cloudId);
}

}  // namespace

std::vector<Command> TransferCommands() {
  return {
      {"user/getCloudID", Auth::Account, GetCloudId},
      {"user/makeTransferCode", Auth::Account, MakeTransferCode},
      // As new accounts are: one bucket of tries per address, on top of the code's own limit.
      {"user/useTransferCode", Auth::Signup, UseTransferCode},
  };
}

}  // namespace hvserver
