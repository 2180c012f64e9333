#pragma once
// Asset lookup, the writable directory and whole-file reads and writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Used from the game thread only.
class FileUtils {
 public:
  static FileUtils& instance();

  // Folders searched in order for assets (relative names such as "data/db_port.tsv").
  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The player's data folder, created when missing; always ends with '/'.
  // False when the folder could not be created (it is still used, writes will fail).
  bool setWritablePath(const std::string& dir);
  const std::string& writablePath() const { return writablePath_; }

  // Full path of an asset, or "" when no search path holds it. Absolute paths are kept.
  std::string fullPathFor(const std::string& name) const;
  bool isFileExist(const std::string& name) const;  // asset or absolute path

  // Whole-file read of an asset (or an absolute path); false when missing or unreadable.
  bool getData(const std::string& name, std::vector<uint8_t>& out) const;
  std::string getString(const std::string& name) const;  // "" when missing

  // Files of the writable folder: a relative name lies inside writablePath(), an absolute
  // one is taken as it stands.
  std::string writableFullPath(const std::string& name) const;
  bool writeData(const std::string& name, const void* data, size_t size) const;
  bool writeString(const std::string& name, std::string_view text) const;
  bool removeFile(const std::string& name) const;  // true when a file was removed
  // Names of the regular files in a writable folder ("" for the folder itself), sorted.
  std::vector<std::string> listFiles(const std::string& dir) const;

  // Replaces path in one step, so a crash leaves the old or the new contents, never a mix.
  static bool writeFileAtomic(const std::string& path, const void* data, size_t size);
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);

 private:
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
};

}  // namespace engine
