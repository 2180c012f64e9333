/*
 * Finds assets along an ordered list of folders, and reads, replaces, lists and removes whole
 * files through POSIX calls and std::filesystem. Reads by name resolve through fullPathFor and end
 * in readFile; writes by name resolve through writableFullPath and end in writeFileAtomic. An
 * absolute name bypasses both folder settings. Those settings are plain members without a lock,
 * and until setSearchPaths has run a relative asset name finds nothing.
 */
#include "engine/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// An empty folder stays empty: adding a slash would turn a path relative to the working directory
// into one at the root.
std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// stat follows symbolic links, so a link to a regular file passes while a folder does not.
bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string parentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    // write may accept fewer bytes than asked, so the loop moves on by w and tries the rest; a
    // signal before the first byte just repeats the call.
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// The rename is only durable once the folder entry itself reached the disk.
void syncDir(const std::string& dir) {
  // Failure here is not reported, because the rename has already taken effect.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileUtils& FileUtils::instance() {
  static FileUtils files;
  return files;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
  for (auto& p : paths) p = withSlash(std::move(p));
  searchPaths_ = std::move(paths);
}

bool FileUtils::setWritablePath(const std::string& dir) {
  writablePath_ = withSlash(dir);
  if (writablePath_.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(writablePath_, ec);
  // The folder check decides the result, whatever create_directories put in ec, so a folder that
  // already exists succeeds.
  return std::filesystem::is_directory(writablePath_, ec);
}

std::string FileUtils::fullPathFor(const std::string& name) const {
  if (name.empty()) return "";
  if (isAbsolute(name)) return isRegularFile(name) ? name : "";
  // The first folder that holds the file wins, so earlier folders override later ones.
  for (const auto& dir : searchPaths_) {
    std::string path = dir + name;
    if (isRegularFile(path)) return path;
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathFor(name).empty(); }

bool FileUtils::getData(const std::string& name, std::vector<uint8_t>& out) const {
  std::string path = fullPathFor(name);
  return !path.empty() && readFile(path, out);
}

std::string FileUtils::getString(const std::string& name) const {
  std::vector<uint8_t> data;
  if (!getData(name, data)) return "";
  return std::string(data.begin(), data.end());
}

std::string FileUtils::writableFullPath(const std::string& name) const {
  return isAbsolute(name) ? name : writablePath_ + name;
}

bool FileUtils::writeData(const std::string& name, const void* data, size_t size) const {
  if (name.empty()) return false;
  return writeFileAtomic(writableFullPath(name), data, size);
}

bool FileUtils::writeString(const std::string& name, std::string_view text) const {
  return writeData(name, text.data(), text.size());
}

bool FileUtils::removeFile(const std::string& name) const {
  if (name.empty()) return false;
  std::string path = writableFullPath(name);
  return isRegularFile(path) && ::unlink(path.c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) const {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened sets ec instead of throwing, and the list comes back empty.
  std::filesystem::directory_iterator it(dir.empty() ? writablePath_ : writableFullPath(dir), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool FileUtils::writeFileAtomic(const std::string& path, const void* data, size_t size) {
  if (path.empty() || path.back() == '/') return false;
  // The temporary file sits in the same folder so the rename never crosses file systems.
  std::string temp = path + ".XXXXXX";
  // mkostemp fills in the X's inside temp itself, so the later rename and unlink use the real
  // name. The file starts with owner-only access, which the rename carries over.
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when writing failed.
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    syncDir(parentDir(path));
    return true;
  }
  ::unlink(temp.c_str());
  return false;
}

bool FileUtils::readFile(const std::string& path, std::vector<uint8_t>& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // Reading into a local buffer leaves out untouched on failure.
  std::vector<uint8_t> data(size_t(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t r = ::read(fd, data.data() + got, data.size() - got);
    if (r < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat gave; the length check below turns that into
    // a failure.
    if (r <= 0) break;
    got += size_t(r);
  }
  ::close(fd);
  if (got != data.size()) return false;  // a read error or a file cut short under us
  out.swap(data);
  return true;
}

}  // namespace engine
