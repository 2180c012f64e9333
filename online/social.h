#pragma once
// The social service of the game, served by our own game server: the player signs in with a
// display name, friends are the accounts the player added (by invite code), shares are posts
// on the talk board and invites are codes to hand on. The flows are those of a social
// network: a "me" query, a friends query, the friend check against game accounts, a share
// dialog with a reward and an invite dialog.
#include <string>

#include "online/quor_network.h"

constexpr const char* kSocialRecordFile = "com.quorvix.harbovale.sns";

class FBManager : public QuorNetwork {
 public:
  static FBManager* share();

  bool init() override;

  // Starts a login: the screens ask for the display name (OnlineView::askDisplayName) and
  // answer with loginWithName.
  void login();
  void loginWithName(const std::string& name);
  void logout();
  bool isLoggedIn() const { return loggedIn; }
  std::string getUserName() const { return me.name; }
  std::string getUID() const { return me.socialID; }
  // The player's picture address; empty when not signed in.
  std::string getImageURL() const;

  void getMe();
  void getFriends();
  void doShare(const std::string& title, const std::string& text, const std::string& link,
               const std::string& image, int gold, int stars);
  // Asks for the player's invite code; it arrives through OnlineView::showInviteCode.
  void doInvite();
  // Adds the player who handed out this code as a friend (both ways), then refreshes friends.
  void addFriendByCode(const std::string& code);
  void loadUserImage(const std::string& url, const std::string& socialID);

  // Replies of the "social/*" commands, handed over by the server client's dispatcher.
  bool handleReply(const std::string& cmd, int result, const rapidjson::Document& doc);
  // The result of a "me" query and of a friends query, as the social service hands them.
  void onMe(const rapidjson::Value& me);
  void onFriends(const rapidjson::Value& friends);
  void onShareSuccess();
  void onShareFailed();

  _FRIENDDATA me;
  int32_t shareState = 0;  // 0 none, 1 share open, 2 shared, 3 failed or cancelled
  int32_t shareGold = 0;
  int32_t shareStar = 0;
  bool loginRequested = false;
  bool loggedIn = false;
  std::string inviteCode;
  int32_t addFriendResult = 0;  // 0 none, 1 sent, 2 added, 3 refused

 private:
  FBManager() = default;
  void resetMe();
  void saveSignIn() const;
  void loadSignIn();
};

// Picture addresses of social accounts: <server>social/<id>/picture?width=55.
std::string SocialPictureURL(const std::string& socialID);
bool IsSocialPictureURL(const std::string& url);
