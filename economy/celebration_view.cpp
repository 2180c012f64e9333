/*
 * Holds one bound view and one pair of share strings for the process; share records copy the
 * strings current at the call.
 */
#include "economy/celebration_view.h"

#include "foundation/local_text.h"

namespace {

CelebrationView g_view;
std::string g_sharePicture;
std::string g_shareLink;

}  // namespace

void SetCelebrationView(CelebrationView view) { g_view = std::move(view); }

const CelebrationView& GetCelebrationView() { return g_view; }

// The first test matters: calling an empty std::function throws, so an unset gate answers false
// instead.
bool IsPopupIdle() { return g_view.isPopupIdle && g_view.isPopupIdle(); }

void SetCelebrationShareLinks(const std::string& picture, const std::string& link) {
  g_sharePicture = picture;
  g_shareLink = link;
}

CelebrationShare MakeCelebrationShare(const std::string& message) {
  CelebrationShare share;
  share.title = GetLocalString("Harbovale Tycoon");
  share.message = message;
  share.picture = g_sharePicture;
  share.link = g_shareLink;
  return share;
}
