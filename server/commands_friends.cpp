// social/*: the game's own social service. A player signs in with a display name and gets a
// social id (bound as a cloud id of social type 10, so the friend check finds it) and an
// invite code; handing the code to someone makes the two friends; shares are talk posts.
#include <cctype>

#include "server/commands.h"
#include "server/secure_random.h"

namespace hvserver {
namespace {

constexpr size_t kMaxFriendRows = 1000;
// Limits both the text a client sends to Share and the finished post once a link has been
// appended.
constexpr size_t kMaxShareBytes = 600;
constexpr int64_t kTalkTypeShare = 40;
// Letters and digits that cannot be mistaken for one another when read aloud or typed.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Eight places of 32 possible characters give 2^40 codes, so collisions are rare, and Login draws
// again when one happens.
constexpr size_t kCodeLength = 8;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // Without this return, a string of blanks would reach substr with npos as its start, which
  // throws.
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool HasControlCharacters(const std::string& s) {
  // Read as unsigned char because, where char is signed, the bytes of UTF-8 letters would be
  // negative and would count as control characters.
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::string NewInviteCode() {
  unsigned char bytes[kCodeLength];
  // An empty string reports that no random bytes were to be had; Login checks for it before
  // storing anything.
  if (!SecureRandomBytes(bytes, sizeof bytes)) return {};
  std::string code;
  // sizeof counts the closing zero, so one is taken off to leave 32. As 256 is a multiple of 32,
  // the remainder favours no character: byte 200 gives 8, which is 'J'. An alphabet whose length
  // does not divide 256 would make some characters likelier than others.
  for (unsigned char b : bytes) code += kCodeAlphabet[b % (sizeof kCodeAlphabet - 1)];
  return code;
}

void PutProfile(CommandReply& out, const SocialProfile& p) {
  out.put("id", p.socialId);
  out.put("name", p.name);
}

void Login(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string name;
  if (out.badFields(Fields(r.body).str("name", name, 256, true))) return;
  // The first limit of 256 bytes covers the raw field; kMaxNameBytes is applied after trimming, so
  // blanks around a name do not count against it.
  name = Trim(name);
  if (name.empty() || name.size() > kMaxNameBytes || HasControlCharacters(name))
    return out.fail(kBadRequest, "bad member \"name\"");
  // A new id or code may collide with one handed out before; a few fresh draws settle it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::string id = SecureRandomHex(8);
    const std::string code = NewInviteCode();
    if (id.empty() || code.empty()) return out.storeFailed();
    SocialProfile p;
    // The reply is made from the profile the store hands back in p, not from the id and code drawn
    // above.
    switch (env.store.SetSocialProfile(r.caller->id, name, "sn" + id, code, env.now, p)) {
      case StoreStatus::Ok: return PutProfile(out, p);
      // Goes on with the for loop, drawing both a new id and a new code. After four conflicts the
      // loop ends and the request fails as a store error.
      case StoreStatus::Conflict: continue;
      default: return out.storeFailed();
    }
  }
  out.storeFailed();
}

void Me(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  auto p = env.store.GetSocialProfile(r.caller->id);
  if (!p) return out.fail(kFailed, "not signed in");
  PutProfile(out, *p);
}

void Friends(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  // Having an account is not enough for the social commands: until Login has stored a profile,
  // this and the handlers below refuse.
  if (!env.store.GetSocialProfile(r.caller->id)) return out.fail(kFailed, "not signed in");
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const SocialProfile& f : env.store.ListFriends(r.caller->id, int(kMaxFriendRows))) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "id", f.socialId, a);
    Put(o, "name", f.name, a);
    o.AddMember("installed", true, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("data", list, a);
}

void Invite(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  auto p = env.store.GetSocialProfile(r.caller->id);
  if (!p) return out.fail(kFailed, "not signed in");
  out.put("code", p->inviteCode);
}

void AddFriend(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string code;
  if (out.badFields(Fields(r.body).str("code", code, 64, true))) return;
  code = Trim(code);
  // Codes are made of capitals and digits, so lower case input is raised to match. The cast
  // matters because toupper is undefined for negative values other than EOF.
  for (char& ch : code) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  if (!env.store.GetSocialProfile(r.caller->id)) return out.fail(kFailed, "sign in first");
  auto other = env.store.FindSocialProfileByCode(code);
  if (!other) return out.fail(kFailed, "no player has this invite code");
  // Has to come before AddFriends, or players could become friends with themselves.
  if (other->account == r.caller->id) return out.fail(kFailed, "this is your own invite code");
  if (env.store.AddFriends(r.caller->id, other->account, env.now) != StoreStatus::Ok) return out.storeFailed();
  // Returns the new friend's id and name, not the caller's, so the client can show who was added.
  PutProfile(out, *other);
}

void Share(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  TalkPost p;
  std::string text, link, image;
  if (out.badFields(Fields(r.body)
                        .str("title", p.title, kMaxNameBytes)
                        .str("text", text, kMaxShareBytes)
                        .str("link", link, kMaxUrlBytes)
                        .str("image", image, kMaxUrlBytes)))
    return;
  auto me = env.store.GetSocialProfile(r.caller->id);
  if (!me) return out.fail(kFailed, "sign in first");
  // The title stands in for a missing text; a share with neither is refused below, even if it has
  // a link or an image.
  p.content = text.empty() ? p.title : text;
  if (p.content.empty()) return out.fail(kBadRequest, "empty share");
  link = WebAddressOrEmpty(link);
  // The link goes on a line of its own and only if it fits whole. After 550 bytes of text, a link
  // of 49 makes exactly 600 and is added; one of 50 is left out instead of being cut, and the post
  // still goes through.
  if (!link.empty() && p.content.size() + 1 + link.size() <= kMaxShareBytes) p.content += "\n" + link;
  p.talkType = kTalkTypeShare;
  // The name comes from the stored profile, so a share cannot carry a name chosen for that one
  // request.
  p.userName = me->name;
  p.userPhoto = WebAddressOrEmpty(image);
  p.country = r.common.country;
  p.writtenAt = env.now;
  int64_t talkNo = 0;
  switch (env.store.AddTalk(r.caller->id, p, env.settings.talkIntervalSec, talkNo)) {
    case StoreStatus::Ok: return out.put("talk_no", talkNo);
    case StoreStatus::Conflict: return out.fail(kTooSoon, "wait a little before the next post");
    default: return out.storeFailed();
  }
}

}  // namespace

std::vector<Command> FriendCommands() {
  // Every command here needs an account. Login has to be called first, as the other five look up
  // the social profile and fail without one.
  return {
      {"social/login", Auth::Account, Login},
      {"social/me", Auth::Account, Me},
      {"social/friends", Auth::Account, Friends},
      {"social/invite", Auth::Account, Invite},
      {"social/addFriend", Auth::Account, AddFriend},
      {"social/share", Auth::Account, Share},
  };
}

}  // namespace hvserver
