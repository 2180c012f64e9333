#pragma once
// The sponsor panel of a rewarded "video" on screen: full screen over everything, the
// sponsor's picture (or the game's own card without one), a countdown bar and line, and a
// close button. It steps the SponsorPanel every frame; closing it before the countdown ends
// earns nothing, and the panel also closes the video when it leaves the screen any other way.
#include "engine/texture.h"
#include "screens/online/online_dialog.h"

constexpr const char* kSponsorPanelFile = "scenes/LayerSponsorPanel.ccbi";

class OnlineSponsorPanel : public OnlineDialog {
 public:
  static engine::RefPtr<OnlineSponsorPanel> create();
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  void press_SponsorClose(engine::Node* sender, int event);
  void press_Sponsor(engine::Node* sender, int event);

 protected:
  OnlineSponsorPanel() = default;
  ~OnlineSponsorPanel() override;
  void onBack() override { press_SponsorClose(this, 0); }

 private:
  void showSponsor();
  void refresh();
  bool pictureShown_ = false;
};

// Opens the panel for the running SponsorPanel (one at a time).
OnlineSponsorPanel* OpenSponsorPanel();
OnlineSponsorPanel* SharedSponsorPanel();

// Puts a picture into holder, scaled to fit its content size and centred; false without one.
bool FitPictureInto(engine::Node* holder, engine::Texture2D* texture);
