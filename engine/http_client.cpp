/*
 * Runs HTTP transfers on one worker thread and hands the results to whoever calls
 * dispatchCompleted(). send() registers the callback under a new id and queues the transfer; the
 * worker moves it from pending to its own active list, drives it with a curl multi handle and puts
 * it in completed. The mutex guards the queues, the callbacks and the settings, while active
 * belongs to the worker alone. Cancelling simply removes the callback: both threads treat an id
 * without one as dead.
 */
#include "engine/http_client.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/http_transfer.h"

namespace engine {

// The callbacks never leave the game thread's side: the worker only sees request data, and
// a request is live exactly while its callback is registered here.
struct HttpClient::Impl {
  std::mutex mutex;
  std::condition_variable finished;  // a transfer completed
  long settleMs = 0;
  std::deque<std::unique_ptr<HttpTransfer>> pending;
  std::deque<std::unique_ptr<HttpTransfer>> completed;
  std::unordered_map<uint64_t, HttpCallback> callbacks;
  uint64_t nextId = 1;
  bool stopping = false;
  long connectTimeoutMs = kDefaultConnectTimeoutMs;
  long timeoutMs = kDefaultTimeoutMs;
  CURLM* multi = nullptr;
  std::thread worker;

  void run();
  void dropCancelled(std::vector<std::unique_ptr<HttpTransfer>>& active, bool all);
  void complete(std::unique_ptr<HttpTransfer> transfer);
  // Of the curl multi calls, this is the one meant for use from another thread. A wake-up sent
  // before the worker starts polling is not lost: the next poll returns at once.
  void wake() { curl_multi_wakeup(multi); }
};

HttpClient& HttpClient::instance() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
}

// The worker uses the multi handle, so it must be joined before the handle is freed.
HttpClient::~HttpClient() {
  shutdown();
  curl_multi_cleanup(impl_->multi);
  curl_global_cleanup();
}

void HttpClient::send(HttpRequest request) {
  auto transfer = std::make_unique<HttpTransfer>();
  transfer->response.tag = request.tag;
  // Checked before the lock and before the request is moved away, as both the check and the tag
  // need its contents.
  std::string refused = HttpTransfer::refusal(request);

  std::lock_guard lock(impl_->mutex);
  if (request.connectTimeoutMs <= 0) request.connectTimeoutMs = impl_->connectTimeoutMs;
  if (request.timeoutMs <= 0) request.timeoutMs = impl_->timeoutMs;
  transfer->id = impl_->nextId++;
  // The callback is taken out of the request, so the worker never holds, runs or destroys it.
  impl_->callbacks.emplace(transfer->id, std::move(request.onComplete));
  request.onComplete = nullptr;
  transfer->request = std::move(request);

  if (impl_->stopping || !impl_->multi) refused = "the HTTP client is shut down";
  // A refused request goes straight to completed, so its callback runs from dispatchCompleted()
  // and never inside send().
  if (!refused.empty()) {
    transfer->fail(refused);
    impl_->completed.push_back(std::move(transfer));
    return;
  }
  impl_->pending.push_back(std::move(transfer));
  // The worker starts with the first accepted request. It needs the mutex held here, so it cannot
  // look at the queue before send() returns the lock.
  if (!impl_->worker.joinable()) impl_->worker = std::thread(&Impl::run, impl_.get());
  impl_->wake();
}

size_t HttpClient::dispatchCompleted() {
  std::deque<std::unique_ptr<HttpTransfer>> ready;
  {
    std::unique_lock lock(impl_->mutex);
    if (impl_->settleMs > 0) {
      // Waits until every registered callback has a result: with 3 callbacks and 2 results it
      // keeps waiting, up to the limit. The wait releases the mutex, which the worker needs to
      // deliver the third.
      impl_->finished.wait_for(lock, std::chrono::milliseconds(impl_->settleMs), [this] {
        return impl_->callbacks.size() <= impl_->completed.size();
      });
    }
    // Taking the whole batch lets callbacks run without the lock, so they may call send() or
    // cancelAll(). A request refused during a callback waits for the next call.
    ready.swap(impl_->completed);
  }
  size_t ran = 0;
  for (auto& t : ready) {
    HttpCallback callback;
    {
      // A callback earlier in this batch may have called cancelAll().
      std::lock_guard lock(impl_->mutex);
      auto it = impl_->callbacks.find(t->id);
      if (it == impl_->callbacks.end()) continue;
      callback = std::move(it->second);
      impl_->callbacks.erase(it);
    }
    // A request sent without a callback still counts as run.
    if (callback) callback(t->response);
    ++ran;
  }
  return ran;
}

size_t HttpClient::readyCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->completed.size();
}

// Everything is swapped into locals and destroyed after the lock is released, so a callback's
// captured objects can call back into the client from their destructors. The wake-up makes the
// worker drop its running transfers soon instead of at its next poll time-out.
void HttpClient::cancelAll() {
  std::unordered_map<uint64_t, HttpCallback> dropped;
  std::deque<std::unique_ptr<HttpTransfer>> queued, finished;
  {
    std::lock_guard lock(impl_->mutex);
    dropped.swap(impl_->callbacks);
    queued.swap(impl_->pending);
    finished.swap(impl_->completed);
  }
  // The callbacks are destroyed here, on the caller's thread, outside the lock.
  if (impl_->multi) impl_->wake();
}

// stopping must be set before cancelAll() wakes the worker, or it could go back to sleep without
// seeing it. A second call is harmless, since a joined thread is no longer joinable.
void HttpClient::shutdown() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  cancelAll();
  if (impl_->worker.joinable()) impl_->worker.join();
}

void HttpClient::setSettleBeforeDispatchMs(long ms) {
  std::lock_guard lock(impl_->mutex);
  impl_->settleMs = ms > 0 ? ms : 0;
}

size_t HttpClient::openCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->callbacks.size();
}

void HttpClient::setDefaultConnectTimeoutMs(long ms) {
  std::lock_guard lock(impl_->mutex);
  impl_->connectTimeoutMs = ms > 0 ? ms : kDefaultConnectTimeoutMs;
}

void HttpClient::setDefaultTimeoutMs(long ms) {
  std::lock_guard lock(impl_->mutex);
  impl_->timeoutMs = ms > 0 ? ms : kDefaultTimeoutMs;
}

// --- worker thread ---

void HttpClient::Impl::complete(std::unique_ptr<HttpTransfer> transfer) {
  {
    std::lock_guard lock(mutex);
    // A transfer cancelled while it ran is not queued; it is destroyed when this function returns.
    if (callbacks.count(transfer->id)) completed.push_back(std::move(transfer));
  }
  finished.notify_all();
}

// Handles leave the multi handle before their transfers are erased, since curl must not keep a
// freed easy handle. With all set, even transfers that still have a callback are dropped.
void HttpClient::Impl::dropCancelled(std::vector<std::unique_ptr<HttpTransfer>>& active, bool all) {
  std::lock_guard lock(mutex);
  auto cancelled = [&](const std::unique_ptr<HttpTransfer>& t) {
    if (!all && callbacks.count(t->id)) return false;
    curl_multi_remove_handle(multi, t->easy);
    return true;
  };
  active.erase(std::remove_if(active.begin(), active.end(), cancelled), active.end());
}

void HttpClient::Impl::run() {
  std::vector<std::unique_ptr<HttpTransfer>> active;
  for (;;) {
    std::deque<std::unique_ptr<HttpTransfer>> incoming;
    bool stop = false;
    {
      std::lock_guard lock(mutex);
      incoming.swap(pending);
      stop = stopping;
    }
    // Runs on each round, before new work is added. On a stop it empties active, and the
    // swapped-out incoming transfers are destroyed as the loop ends.
    dropCancelled(active, stop);
    if (stop) break;

    // A transfer that cannot start is completed at once and never joins active, so the search
    // below does not meet it.
    for (auto& t : incoming) {
      if (!t->start()) {
        complete(std::move(t));
      } else if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
        t->fail("cannot start the transfer");
        complete(std::move(t));
      } else {
        active.push_back(std::move(t));
      }
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    // One perform call can finish several transfers, so messages are read until none are left.
    // Each finished one is detached, given its result code, then moved to completed() before its
    // emptied slot is erased.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;  // msg dies with the handle's removal
      auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t->easy == easy; });
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi, easy);
      (*it)->finish(code);
      complete(std::move(*it));
      active.erase(it);
    }
    // Sleeps until a socket is ready, curl's next time-out, or wake() for new work.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace engine
