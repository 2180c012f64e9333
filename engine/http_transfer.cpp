/*
 * Carries one HTTP transfer from request to response through a libcurl easy handle. refusal()
 * checks a request as plain data, start() builds the handle and header list, onBody() collects the
 * reply as it arrives, and finish() turns curl's result into success or an error text. The handle
 * points back into the HttpTransfer for its body, error buffer and private data, so the object
 * must stay in place until curl is done with it.
 */
#include "engine/http_transfer.h"

namespace engine {
namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Taking fewer bytes than offered is what aborts the transfer, so tooLarge records the real cause
// for finish(). A reply of exactly kMaxBodyBytes still passes.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  size_t n = size * count;
  if (t->response.body.size() + n > HttpClient::kMaxBodyBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  t->response.body.append(data, n);
  return n;
}

}  // namespace

// The easy handle goes first because it still refers to the header list.
HttpTransfer::~HttpTransfer() {
  if (easy) curl_easy_cleanup(easy);
  if (headers) curl_slist_free_all(headers);
}

std::string HttpTransfer::refusal(const HttpRequest& request) {
  if (!startsWith(request.url, "http://") && !startsWith(request.url, "https://")) {
    return "unsupported address: " + request.url;
  }
  // An empty header has no colon, so the second test catches it before front() could be called on
  // an empty string.
  for (const auto& h : request.headers) {
    // A line break would let the header value smuggle in headers of its own.
    if (h.find_first_of("\r\n") != std::string::npos || h.find(':') == std::string::npos ||
        h.front() == ':') {
      return "malformed header: " + h;
    }
  }
  return "";
}

void HttpTransfer::fail(const std::string& error) {
  response.succeeded = false;
  response.error = error;
}

bool HttpTransfer::start() {
  easy = curl_easy_init();
  if (!easy) {
    fail("cannot create a transfer");
    return false;
  }
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  // Without this curl waits for a "100 Continue" that many servers never send.
  headers = curl_slist_append(headers, "Expect:");

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // signals would hit the game thread
  // Curl reads a total timeout of 0 as no limit, so the client's defaults must already be filled
  // in here.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  if (request.method == HttpRequest::Method::Post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets the body contain zero bytes. Curl does not copy POSTFIELDS, so
    // request.body must stay unchanged until the transfer ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  }
  return true;
}

void HttpTransfer::finish(CURLcode code) {
  long status = 0;
  // The status is read before the result code is judged, so a timeout in mid-body can still report
  // 200 with succeeded false.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  response.statusCode = status;
  response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
  if (code != CURLE_OK) {
    if (tooLarge) fail("reply larger than " + std::to_string(HttpClient::kMaxBodyBytes) + " bytes");
    else fail(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    return;
  }
  response.succeeded = status >= 200 && status < 300;
  if (!response.succeeded) response.error = "HTTP status " + std::to_string(status);
}

}  // namespace engine
