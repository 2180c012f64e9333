#pragma once
// Asset lookup, the writable directory and whole-file reads.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& instance();

  // Folders searched in order for assets (relative names such as "data/db_port.tsv").
  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The player's data folder, created when missing; always ends with '/'.
  void setWritablePath(const std::string& dir);
  const std::string& writablePath() const { return writablePath_; }

  // Full path of an asset, or "" when no search path holds it. Absolute paths are kept.
  std::string fullPathFor(const std::string& name) const;
  bool isFileExist(const std::string& name) const;  // asset or absolute path

  // Whole-file read of an asset (or an absolute path); false when missing or unreadable.
  bool getData(const std::string& name, std::vector<uint8_t>& out) const;
  std::string getString(const std::string& name) const;  // "" when missing

 private:
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
};

}  // namespace engine
