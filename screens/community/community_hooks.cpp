/*
 * Holds one shared set of optional callbacks and wraps them so that callers need no test for an
 * unbound one. Sign-in falls back to the online:: functions when its hooks are unbound.
 */
#include "screens/community/community_hooks.h"

#include "screens/common/online_hooks.h"

CommunityHooks& GetCommunityHooks() {
  static CommunityHooks hooks;
  return hooks;
}

void ResetCommunityHooks() { GetCommunityHooks() = CommunityHooks(); }

namespace community {

bool IsVideoReady() {
  const auto& f = GetCommunityHooks().isVideoReady;
  return f && f();
}
void ShowVideo(int amount) {
  if (const auto& f = GetCommunityHooks().showVideo) f(amount);
}
bool IsRewardSuccess() {
  const auto& f = GetCommunityHooks().isRewardSuccess;
  return f && f();
}
void SetRewardSuccess(bool done) {
  if (const auto& f = GetCommunityHooks().setRewardSuccess) f(done);
}
bool SocialIsLogin() {
  if (const auto& f = GetCommunityHooks().socialIsLogin) return f();
  return online::FbIsLogin();
}
void ToggleSocialLogin() {
  const CommunityHooks& h = GetCommunityHooks();
  if (SocialIsLogin()) {
    // Sign-out has no such fallback: unbound, it does nothing.
    if (h.socialLogout) h.socialLogout();
    return;
  }
  if (h.socialLogin) h.socialLogin();
  else online::FbLogin();
}

}  // namespace community
