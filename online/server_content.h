#pragma once
// The operators' content as the game keeps it: notices, cross-promotion ads and gifts, one
// object per server number, kept for the process. The commands that fill them are members of
// QuorNetwork (online/quor_network.h).
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/texture.h"
#include "online/online_records.h"

extern std::vector<engine::RefPtr<clNoticeInfo>> __noticeList;
extern std::vector<engine::RefPtr<clAdInfo>> __adList;
extern std::vector<engine::RefPtr<clGiftInfo>> __giftList;

// Empties the three lists (QuorNetwork::init and tests).
void InitServerContent();

// A notice number seen before is updated in place (no new picture download).
void M_Notice_Add(int no, int type, const std::string& contents, const std::string& imageURL,
                  const std::string& linkURL);
clNoticeInfo* M_Notice_Get(int no);
clNoticeInfo* M_Notice_GetByIndex(int i);
int M_Notice_GetCount();
// Every notice with that picture address and no picture yet takes the image.
void M_Notice_AddImage(const std::string& url, engine::RefPtr<engine::Texture2D> image);

// The first object of each number is kept.
void M_Ad_Add(int no, int type, const std::string& bannerURL, const std::string& linkURL,
              const std::string& admobKey);
clAdInfo* M_Ad_Get(int no);
clAdInfo* M_Ad_GetByIndex(int i);
int M_Ad_GetCount();
// Every ad with that banner address and no picture yet takes the image as its picture.
void M_Ad_AddImage(const std::string& url, engine::RefPtr<engine::Texture2D> image);

// The first object of each number is kept.
void M_Gift_Add(int no, const std::string& sender, int itemID, int itemCount, const std::string& message);
clGiftInfo* M_Gift_Get(int no);
clGiftInfo* M_Gift_GetLast();
int M_Gift_GetCount();
// Tells the server the last gift was taken, then drops it.
void M_Gift_RemoveLast();

// Downloads a picture (http or https only) and hands the decoded image to done on the game
// thread; a failed or undecodable download calls nothing. Tag: the address.
void DownloadOnlinePicture(const std::string& url,
                           std::function<void(const std::string& url, engine::RefPtr<engine::Texture2D>)> done);
