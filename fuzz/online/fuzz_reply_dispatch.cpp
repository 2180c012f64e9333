// The server client's reply dispatcher on any body under any of the commands it knows: no
// crash, every state a known one, and whatever it stores stays within its bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/file_utils.h"
#include "engine/http_client.h"
#include "save/save_document.h"
#include "online/online_settings.h"
#include "online/quor_network.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const tags[] = {"getIP", "app/pingCheck", "app/checkUpdate", "user/getUniqID", "user/login",
                                     "user/uploadSaveFile", "user/downloadSaveFile", "user/loadPlayerData",
                                     "user/savePlayerData", "user/setInfo", "", "x/unknown"};
  static QuorNetwork* net = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-fuzz-net-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    engine::FileUtils::instance().setWritablePath(pattern);
    SetOnlineOffline(true);  // nothing the replies trigger leaves the process
    return QuorNetwork::share();
  }();
  if (size == 0) return 0;
  engine::HttpResponse r;
  r.tag = tags[data[0] % (sizeof tags / sizeof tags[0])];
  r.succeeded = (data[0] & 0x80) == 0;
  r.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  net->onHttpRequestCompleted(r);
  engine::HttpClient::instance().cancelAll();

  for (const auto& [cmd, state] : net->requestStates) {
    if (state < 0 || state > 3) std::abort();
  }
  if (net->getUniqID().size() >= static_cast<size_t>(kUniqIDSize)) std::abort();
  if (net->downloadData.size() > static_cast<size_t>(kCloudSaveHardCap)) std::abort();
  if (net->downloadState < 0 || net->downloadState > 3) std::abort();
  if (net->userSaveData.size() > 100000) net->userSaveData.clear();
  return 0;
}
