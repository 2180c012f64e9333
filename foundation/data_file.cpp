// Scrambled file storage, asset resources and the either-source reader.
#include "foundation/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/file_utils.h"

namespace {

const uint8_t kMask[247] = {
#include "foundation/scramble_mask.inc"
};

}  // namespace

// What closing a file needs beyond the global file state.
struct QuorFile {
  FILE* fp = nullptr;
  std::string path;     // the file the game named
  std::string tmpPath;  // non-empty while a replacement is being written
  // Once set it stays set, so a single failed write makes M_CloseFile() discard the whole
  // replacement and keep the old file.
  bool writeFailed = false;
};

// Size, position and scrambling belong to the file opened last, not to the QuorFile handle. Finish
// with one file before opening the next, or reads and writes on the first would use the second's
// position.
int32_t __fileSize = 0;
int32_t __filePointer = 0;
bool __isSecurityFile = false;
int32_t __SecurityFileCount = 0;

uint8_t* __resData = nullptr;
int32_t __resDataSize = 0;
int32_t __resDataPointer = 0;
int32_t __SecurityResDataCount = 0;

_QUORREADER mf;

// The upper half of each 2048-byte stretch uses the second part of the table: k = 1024 gives j =
// 40 and entry 164, while k = 2048 gives j = 80 and entry 80 again from the first part.
uint8_t M_ScrambleMaskByte(uint32_t k) {
  const uint32_t j = k % 123;
  return (k % 2048) < 1024 ? kMask[j] : kMask[124 + j];
}

// XOR undoes itself, so the same call scrambles and restores. The mask depends only on a byte's
// position in the stream, so data may be read in other block sizes than it was written in.
void M_ScrambleBytes(uint8_t* data, size_t len, uint32_t position) {
  for (size_t i = 0; i < len; ++i) data[i] ^= M_ScrambleMaskByte(position + static_cast<uint32_t>(i));
}

namespace {

// Save names are ours, but a name is still kept inside the writable folder: no absolute
// paths, no parent steps.
bool IsSafeName(const char* name) {
  if (!name || !*name || name[0] == '/') return false;
  // Checks the name one folder step at a time, so "a/../b" is refused while "a..b" passes.
  const char* p = name;
  while (*p) {
    const char* end = std::strchr(p, '/');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n == 2 && p[0] == '.' && p[1] == '.') return false;
    if (!end) break;
    p = end + 1;
  }
  return true;
}

std::string FullPath(const char* name) {
  return engine::FileUtils::instance().writablePath() + name;
}

// "r", "r+", "w", "w+", "a", "a+", each with an optional 'b'.
bool IsKnownMode(const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
  for (const char* p = mode + 1; *p; ++p)
    if (*p != '+' && *p != 'b') return false;
  return std::strlen(mode) <= 3;
}

// Closed files whose data still has to reach the disk (each a duplicate of its descriptor).
bool __syncDeferred = false;
std::vector<int> __unsyncedFiles;
// Remembers a failed close within a batch, so that M_FinishDeferredSync() can report it.
bool __deferredWriteFailed = false;

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// survive a power cut. The slash is kept, so a file directly under "/" still yields "/". Failures
// are ignored.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Answers 0 for a missing file, a refused name or anything but a regular file, just as for an
// empty file, and caps larger sizes at INT32_MAX.
int32_t M_GetFileSize(const char* name) {
  if (!IsSafeName(name)) return 0;
  struct stat st;
  if (::stat(FullPath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

const char* M_GetWritablePath(const char* name) {
  // The text lives in one shared string, so the returned pointer holds only until the next call.
  static std::string path;
  path = IsSafeName(name) ? FullPath(name) : std::string();
  return path.c_str();
}

// A file opened to be written goes to "<name>.hvtmp" and replaces the old one only when it
// is closed complete, so a crash or a full disk mid-save never leaves half a save behind.
QuorFile* M_OpenFile(const char* name, const char* mode, bool scrambled) {
  if (!IsSafeName(name) || !IsKnownMode(mode)) return nullptr;
  // Taken once at opening; M_ReadFile() uses it as its limit, and writing does not raise it.
  __fileSize = M_GetFileSize(name);
  auto* file = new QuorFile;
  file->path = FullPath(name);
  if (mode[0] == 'w') {
    // The temporary file sits in the same folder as its target, so the rename at closing stays
    // within one file system. Truncating clears whatever an interrupted save left there.
    file->tmpPath = file->path + ".hvtmp";
    int fd = ::open(file->tmpPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      file->fp = ::fdopen(fd, "w+b");
      if (!file->fp) ::close(fd);
    }
  } else {
    file->fp = std::fopen(file->path.c_str(), mode);
  }
  if (!file->fp) {
    if (!file->tmpPath.empty()) ::unlink(file->tmpPath.c_str());
    delete file;
    return nullptr;
  }
  __filePointer = 0;
  __isSecurityFile = scrambled;
  __SecurityFileCount = 0;
  return file;
}

int32_t M_ReadFile(QuorFile* file, void* buffer, int32_t len) {
  if (!file || !buffer || len <= 0) return 0;
  // A request past the end is refused whole, with neither the buffer nor the position changed:
  // with 10 bytes left, asking for 12 reads nothing.
  if (static_cast<int64_t>(__filePointer) + len > __fileSize) return 0;
  if (std::fseek(file->fp, __filePointer, SEEK_SET) != 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const size_t got = std::fread(bytes, 1, static_cast<size_t>(len), file->fp);
  // If the disk delivers less than expected, the rest of the buffer is zeroed, so the caller never
  // sees leftover memory. Only the bytes really read are unscrambled.
  if (got < static_cast<size_t>(len)) std::memset(bytes + got, 0, static_cast<size_t>(len) - got);
  __filePointer += len;
  if (__isSecurityFile) M_ScrambleBytes(bytes, got, static_cast<uint32_t>(__SecurityFileCount));
  __SecurityFileCount += static_cast<int32_t>(got);
  return static_cast<int32_t>(got);
}

int32_t M_WriteFile(QuorFile* file, const void* buffer, int32_t len) {
  if (!file || !buffer || len <= 0) return 0;
  if (static_cast<int64_t>(__filePointer) + len > INT32_MAX) {
    file->writeFailed = true;
    return 0;
  }
  // Besides setting the place, this satisfies the C rule that a stream opened for both reading and
  // writing be repositioned when switching between the two.
  if (std::fseek(file->fp, __filePointer, SEEK_SET) != 0) {
    file->writeFailed = true;
    return 0;
  }
  // Scrambling works in place, so it is done on a copy to leave the caller's data as it was.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(buffer),
                            static_cast<const uint8_t*>(buffer) + len);
  if (__isSecurityFile) M_ScrambleBytes(copy.data(), copy.size(), static_cast<uint32_t>(__SecurityFileCount));
  const size_t put = std::fwrite(copy.data(), 1, copy.size(), file->fp);
  if (put != copy.size()) file->writeFailed = true;
  __filePointer += len;
  __SecurityFileCount += len;
  return static_cast<int32_t>(put);
}

// Numbers are stored lowest byte first on any processor: 10 27 00 00 reads as 10000. A failed read
// also gives 0, so the caller cannot tell it from a stored 0.
int32_t M_ReadFileInt(QuorFile* file) {
  uint8_t b[4];
  if (M_ReadFile(file, b, 4) != 4) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// Also four bytes, the same layout as M_ReadFileInt().
int32_t M_ReadFileLong(QuorFile* file) { return M_ReadFileInt(file); }

void M_WriteFileInt(QuorFile* file, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  M_WriteFile(file, b, 4);
}

void M_WriteFileLong(QuorFile* file, int32_t value) { M_WriteFileInt(file, value); }

bool M_CloseFile(QuorFile* file) {
  if (!file) return false;
  bool ok = true;
  if (file->tmpPath.empty()) {
    ok = std::fclose(file->fp) == 0;
  } else {
    // The order matters: flush the stream's buffer to the system, sync it to disk, close, and only
    // then rename over the old file. Any failure on the way removes the temporary file and leaves
    // the old save in place.
    ok = !file->writeFailed && std::fflush(file->fp) == 0;
    int unsynced = -1;
    // The duplicate refers to the same open file, so it can still be synced after the stream is
    // closed and the file renamed. If duplicating fails, the file is synced right here instead.
    if (ok && __syncDeferred) unsynced = ::fcntl(::fileno(file->fp), F_DUPFD_CLOEXEC, 0);
    if (ok && unsynced < 0) ok = ::fsync(::fileno(file->fp)) == 0;
    // fclose() stands first so that it runs even when ok is already false; otherwise the stream
    // would leak.
    ok = (std::fclose(file->fp) == 0) && ok;
    if (ok && std::rename(file->tmpPath.c_str(), file->path.c_str()) == 0) {
      if (unsynced >= 0) {
        __unsyncedFiles.push_back(unsynced);
        unsynced = -1;
      } else if (!__syncDeferred) {
        SyncFolderOf(file->path);
      }
    } else {
      std::fprintf(stderr, "harbovale: could not save %s: %s\n", file->path.c_str(),
                   file->writeFailed ? "write failed" : std::strerror(errno));
      ::unlink(file->tmpPath.c_str());
      ok = false;
    }
    if (unsynced >= 0) ::close(unsynced);
    if (!ok && __syncDeferred) __deferredWriteFailed = true;
  }
  delete file;
  return ok;
}

// Ends any batch still open, so its descriptors are synced and closed before a new one starts.
void M_BeginDeferredSync() {
  M_FinishDeferredSync();
  __syncDeferred = true;
}

// Answers true only if every file closed since M_BeginDeferredSync() was written, synced and
// closed properly. With nothing pending it merely ends the deferral.
bool M_FinishDeferredSync() {
  bool ok = !__deferredWriteFailed;
  // Waited for side by side, the disk's journal takes the files in one commit or a few
  // instead of one each.
  std::vector<char> synced(__unsyncedFiles.size(), 0);
  std::vector<std::thread> workers;
  for (size_t i = 1; i < __unsyncedFiles.size(); ++i) {
    try {
      // Each worker writes only its own element. That is why the results are chars: vector<bool>
      // packs several into one byte, and threads writing there would collide.
      workers.emplace_back([&synced, i] { synced[i] = ::fsync(__unsyncedFiles[i]) == 0; });
    } catch (const std::system_error&) {
      synced[i] = ::fsync(__unsyncedFiles[i]) == 0;  // no thread to spare: wait here
    }
  }
  // The calling thread takes the first file itself, so a batch of one needs no extra thread.
  if (!__unsyncedFiles.empty()) synced[0] = ::fsync(__unsyncedFiles[0]) == 0;
  // All workers must end before the results are read and the descriptors closed.
  for (std::thread& w : workers) w.join();
  for (size_t i = 0; i < __unsyncedFiles.size(); ++i) {
    ok = synced[i] && ok;
    // close() is on the left so that it runs for every descriptor, even after an earlier failure.
    ok = ::close(__unsyncedFiles[i]) == 0 && ok;
  }
  __unsyncedFiles.clear();
  __syncDeferred = false;
  __deferredWriteFailed = false;
  return ok;
}

bool M_DeleteFile(const char* name) {
  if (!IsSafeName(name)) return false;
  return std::remove(FullPath(name).c_str()) == 0;
}

// ---- resources ----

bool M_IsResData(const char* path) {
  return path && *path && engine::FileUtils::instance().isFileExist(path);
}

// The caller owns the returned buffer and gives it back through M_CloseResData(). An empty
// resource counts as not found.
uint8_t* M_OpenResData(const char* path, bool scrambled) {
  if (!path || !*path) return nullptr;
  std::vector<uint8_t> bytes;
  if (!engine::FileUtils::instance().getData(path, bytes) || bytes.empty() ||
      bytes.size() > static_cast<size_t>(INT32_MAX))
    return nullptr;
  auto* buffer = new uint8_t[bytes.size()];
  std::memcpy(buffer, bytes.data(), bytes.size());
  // Reading follows the resource opened last; M_ReadResData() answers an earlier buffer with
  // zeros.
  __resData = buffer;
  __resDataSize = static_cast<int32_t>(bytes.size());
  __resDataPointer = 0;
  __SecurityResDataCount = 0;
  if (scrambled) M_ScrambleBytes(buffer, bytes.size(), 0);
  return buffer;
}

int32_t M_GetResDataSize() { return __resDataSize; }

int32_t M_ReadResData(uint8_t* buffer, void* dest, int32_t len) {
  if (!dest || len <= 0) return 0;
  // Binary assets carry their own counts; a damaged count must not read past the buffer.
  if (!buffer || buffer != __resData ||
      static_cast<int64_t>(__resDataPointer) + len > __resDataSize) {
    std::memset(dest, 0, static_cast<size_t>(len));
    // Moving to the end makes all later reads fail too, so a loader that has lost its place gets
    // zeros instead of misaligned data.
    if (buffer && buffer == __resData) __resDataPointer = __resDataSize;
    return 0;
  }
  std::memcpy(dest, buffer + __resDataPointer, static_cast<size_t>(len));
  __resDataPointer += len;
  return len;
}

int32_t M_ReadResInt(uint8_t* buffer) {
  uint8_t b[4];
  if (M_ReadResData(buffer, b, 4) != 4) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

void M_CloseResData(uint8_t* buffer) {
  if (!buffer) return;
  // An earlier buffer is still freed, but the reading state of the current one is left alone.
  if (buffer == __resData) {
    __resData = nullptr;
    __resDataSize = 0;
    __resDataPointer = 0;
    __SecurityResDataCount = 0;
    }
  delete[] buffer;
}

// ---- either-source reader ----

void M_CloseQuorFile() {
  if (mf.file) M_CloseFile(mf.file);
  if (mf.res) M_CloseResData(mf.res);
  mf = _QUORREADER{};
}

void M_InitQuorFileSystem() { M_CloseQuorFile(); }

// A file in the writable folder takes precedence over the packaged resource of the same name. A
// missing or empty file, or one that cannot be opened, falls through to the resource. Only one
// source is open at a time, so whatever was open before is closed first.
bool M_OpenQuorFile(const char* name, const char* mode, bool scrambled) {
  M_CloseQuorFile();
  if (!name || !*name) return false;
  if (M_GetFileSize(name) > 0) {
    mf.file = M_OpenFile(name, mode, scrambled);
    if (mf.file) {
      mf.size = __fileSize;
      return true;
    }
  }
  mf.res = M_OpenResData(name, scrambled);
  if (!mf.res) return false;
  mf.size = __resDataSize;
  return true;
}

int32_t M_ReadQuorFile(void* buffer, int32_t len) {
  if (mf.file) return M_ReadFile(mf.file, buffer, len);
  if (mf.res) return M_ReadResData(mf.res, buffer, len);
  return 0;
}
