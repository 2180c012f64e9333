#pragma once
// The invite dialog: the player's own invite code to hand on, and a box to add a friend by
// the code the friend handed out. The result of adding shows as a line in the dialog.
#include <functional>
#include <string>

#include "engine/edit_box.h"
#include "screens/online/online_dialog.h"

constexpr const char* kInviteDialogFile = "scenes/LayerInviteCode.ccbi";

// What adding a friend by code needs from the social service.
struct InviteActions {
  std::function<void(const std::string& code)> addFriend;
  // 0 none, 1 sent, 2 added, 3 refused.
  std::function<int()> addResult;
  // The request state of the add (3: it never reached the server).
  std::function<int()> requestState;
};

class OnlineInviteDialog : public OnlineDialog {
 public:
  static engine::RefPtr<OnlineInviteDialog> create();
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  void setup(const std::string& code, InviteActions actions);
  const std::string& code() const { return code_; }

  void press_InviteAdd(engine::Node* sender, int event);
  void press_InviteClose(engine::Node* sender, int event);

  engine::EditBox* editBox();
  bool isWaiting() const { return waiting_; }

 protected:
  OnlineInviteDialog() = default;
  ~OnlineInviteDialog() override;
  void onBack() override { press_InviteClose(this, 0); }

 private:
  void setWaiting(bool waiting);
  void showLine(const std::string& text, bool good);

  std::string code_;
  InviteActions actions_;
  bool waiting_ = false;
};

OnlineInviteDialog* OpenInviteDialog(const std::string& code, InviteActions actions);
OnlineInviteDialog* SharedInviteDialog();
