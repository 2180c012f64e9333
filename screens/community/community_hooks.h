#pragma once
// What the community screens ask of online services that come and go with the build: the
// rewarded video of the ad service and the social sign-out. The launch binds what exists; an
// unbound hook answers "no video" and does nothing, which is the offline game.
#include <functional>

struct CommunityHooks {
  std::function<bool()> isVideoReady;          // ADManager::isADMovie
  std::function<void(int amount)> showVideo;   // ADManager::showADMovie
  std::function<bool()> isRewardSuccess;       // ADManager::isRewardSuccess
  std::function<void(bool)> setRewardSuccess;  // ADManager::setRewardSuccess
  std::function<void()> socialLogout;          // FBManager logout
  std::function<bool()> socialIsLogin;         // FBManager::isLogin
  std::function<void()> socialLogin;           // FBManager login
  std::function<void()> socialInvite;          // FBManager::doInvite
};

CommunityHooks& GetCommunityHooks();
void ResetCommunityHooks();

namespace community {
bool IsVideoReady();
void ShowVideo(int amount);
bool IsRewardSuccess();
void SetRewardSuccess(bool done);
bool SocialIsLogin();
// Signs in when signed out, out when signed in.
void ToggleSocialLogin();
}  // namespace community
