/*
 * Keeps the storage-failure note in one thread-local flag, so request threads cannot see each
 * other's failures.
 */
#include "server/store.h"

namespace hvserver {
namespace {
thread_local bool t_failed = false;
}  // namespace

void NoteStorageFailure() { t_failed = true; }

bool TakeStorageFailure() {
  const bool failed = t_failed;
  t_failed = false;
  return failed;
}

}  // namespace hvserver
