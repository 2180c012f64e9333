#pragma once
// Small typed settings kept as text lines "key<TAB>value" in a file of the writable folder.
#include <map>
#include <mutex>
#include <string>

namespace engine {

class UserDefault {
 public:
  static constexpr const char* kFileName = "UserDefault.txt";

  // The game's settings in the writable folder of FileUtils. When that folder changes
  // (every test gets a fresh one) unsaved values go to the old file and the new one is read.
  static UserDefault& instance();

  explicit UserDefault(std::string path);  // reads the file at once

  // A missing key, or a stored value of another type, gives the default.
  bool getBool(const std::string& key, bool def = false) const;
  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.0f) const;
  double getDouble(const std::string& key, double def = 0.0) const;
  std::string getString(const std::string& key, const std::string& def = "") const;

  // Values change in memory; flush() writes them. An empty key is ignored.
  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);

  bool hasKey(const std::string& key) const;
  void removeKey(const std::string& key);

  // Replaces the file in one step (temporary file, fsync, rename); true when the file
  // holds the current values afterwards.
  bool flush();
  std::string path() const;

 private:
  void rebind(const std::string& path);
  void load();
  bool flushLocked();
  bool lookup(const std::string& key, std::string& value) const;
  void store(const std::string& key, std::string value);

  mutable std::mutex mutex_;
  std::string path_;
  std::map<std::string, std::string> values_;
  bool dirty_ = false;
};

}  // namespace engine
