#pragma once
// What the server hands the game besides accounts: notices, ads, gifts, coupons, mail, talk
// and friends. Texts are kept as the server sent them, cut to the sizes the screens were laid
// out for.
#include <cstdint>
#include <string>

#include "engine/ref.h"
#include "engine/texture.h"

// Capacities of the fixed text fields (bytes, the terminating zero included).
constexpr size_t kNoticeTextSize = 1280;
constexpr size_t kGiftSenderSize = 128;
constexpr size_t kGiftMessageSize = 1024;

// One notice; shared by the notice screen while it shows it.
class clNoticeInfo : public engine::Ref {
 public:
  int32_t ID = 0;
  int32_t type = 0;
  std::string contents;  // at most kNoticeTextSize - 1 bytes
  std::string imageURL;
  std::string linkURL;   // at most kNoticeTextSize - 1 bytes
  engine::RefPtr<engine::Texture2D> pictureTexture;
};

// One cross-promotion ad of the exit screen and the banner.
class clAdInfo : public engine::Ref {
 public:
  int32_t ID = 0;
  int32_t type = 0;
  std::string linkURL;
  std::string bannerURL;
  std::string admobKey;
  engine::RefPtr<engine::Texture2D> pictureTexture;
};

// One gift handed out on the world map.
class clGiftInfo : public engine::Ref {
 public:
  int32_t ID = 0;
  std::string sender;   // at most kGiftSenderSize - 1 bytes
  int32_t itemID = 0;
  int32_t itemCount = 0;
  std::string message;  // at most kGiftMessageSize - 1 bytes
};

struct _COUPONDATA {
  int32_t couponNo = 0;
  int32_t itemID = 0;
  int32_t itemCount = 0;
  std::string message;
  std::string linkURL;
  std::string imageURL;
  engine::RefPtr<engine::Texture2D> pictureTexture;
};

struct _MAILDATA {
  int32_t mailNo = 0;
  int32_t mailType = 0;
  std::string senderID;
  std::string senderName;
  std::string title;
  std::string message;
  int32_t itemID = 0;
  int32_t itemCount = 0;
};

// Talk types of the board.
constexpr int kTalkTypeAnnounce = 20;
constexpr int kTalkTypePost = 30;
constexpr int kTalkTypeShare = 40;  // a shared achievement

struct _TALKDATA {
  int32_t talkNo = 0;
  int32_t parentNo = 0;
  int32_t talkType = 0;
  int32_t groupNo = 0;
  std::string country;
  std::string userID;
  std::string userName;
  std::string userPhoto;
  std::string title;
  std::string content;
  std::string writeDate;
  int32_t subCount = 0;
  int32_t viewCount = 0;
};

constexpr int kSocialTypeFacebook = 10;

struct _FRIENDDATA {
  std::string uniqid;  // empty until the server matched the friend to an account
  int32_t socialType = kSocialTypeFacebook;
  std::string socialID;
  std::string name;
  std::string pictureURL;
  std::string country;
  int32_t level = 1;
  int32_t number = 0;
  engine::RefPtr<engine::Texture2D> picture;
};

// Most entries kept from one reply; a longer list is cut, the first ones kept.
constexpr size_t kMaxReplyListEntries = 200;
// Most bytes kept of one text member of a reply.
constexpr size_t kMaxReplyTextBytes = 4096;

// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, size_t maxBytes);
