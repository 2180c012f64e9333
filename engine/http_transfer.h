#pragma once
// One libcurl transfer of HttpClient: built from a request on the worker thread, read back
// into a response when curl reports it done. Used by http_client.cpp only.
#include <curl/curl.h>

#include <cstdint>

#include "engine/http_client.h"

namespace engine {

struct HttpTransfer {
  uint64_t id = 0;
  HttpRequest request;  // without its callback, which stays with the game thread
  HttpResponse response;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;

  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer();

  // Why the request cannot be sent at all, or "" when it can.
  static std::string refusal(const HttpRequest& request);

  // Prepares the easy handle; false with the response filled in when curl refuses.
  bool start();
  // Fills the response from curl's result code.
  void finish(CURLcode code);
  void fail(const std::string& error);
};

}  // namespace engine
