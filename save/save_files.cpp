#include "save/save_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "economy/currency.h"
#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "save/save_document.h"
#include "save/save_internal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingFolder = "save.staging";
constexpr const char* kCommitMark = "commit";
constexpr const char* kBackupFolder = "backups";
constexpr const char* kDamagedFolder = "damaged";

// The live writable folder while a set is being written (the engine's path points into the
// staging folder then).
std::string __liveFolder;
bool __setOpen = false;

std::string LiveFolder() {
  return __setOpen ? __liveFolder : engine::FileUtils::instance().writablePath();
}

std::string StagingFolder() { return LiveFolder() + kStagingFolder + "/"; }

void SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void RemoveFolderFiles(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool IsSaveFileName(const std::string& name) {
  const auto& names = SaveSetFileNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Moves the staged files named in the commit mark over the live ones and removes the live
// save files the set does not hold. Safe to run again after a crash part way: a listed file
// that is no longer staged was moved already.
void ApplyStagedSet(const std::string& staging, const std::string& live) {
  const std::vector<std::string> listed = ReadLines(staging + kCommitMark);
  for (const std::string& name : listed) {
    if (!IsSaveFileName(name)) continue;  // a damaged mark names nothing else
    if (Exists(staging + name)) std::rename((staging + name).c_str(), (live + name).c_str());
  }
  for (const std::string& name : SaveSetFileNames()) {
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) ::unlink((live + name).c_str());
  }
  // The moves must be on disk before the mark goes; a lost unlink of the mark only replays
  // moves that are already done.
  SyncFolder(live);
  ::unlink((staging + kCommitMark).c_str());
}

// Names sort in the order the sets were made, also within one second and when the clock
// was set back: a name that would not sort after the newest set continues its numbering.
std::string NewBackupName(const std::vector<std::string>& existing) {
  const std::time_t now = M_GetCurrentTimeSec();
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string prefix = stamp;
  int seq = 0;
  if (!existing.empty()) {
    const std::string& newest = existing.front();
    const size_t dash = newest.rfind('-');
    if (dash != std::string::npos && prefix + "-000" <= newest) {
      prefix = newest.substr(0, dash);
      seq = std::atoi(newest.c_str() + dash + 1) + 1;
    }
  }
  char name[64];
  std::snprintf(name, sizeof name, "%s-%03d", prefix.c_str(), seq);
  return name;
}

// Moves the live save files into a new folder under base; its name, or "" when nothing moved.
std::string MoveLiveSetInto(const std::string& base) {
  const std::string live = LiveFolder();
  std::error_code ec;
  std::vector<std::string> existing;
  for (fs::directory_iterator it(live + base, ec), end; !ec && it != end; it.increment(ec))
    existing.push_back(it->path().filename().string());
  std::sort(existing.rbegin(), existing.rend());
  const std::string name = NewBackupName(existing);
  const std::string folder = live + base + "/" + name + "/";
  fs::create_directories(folder, ec);
  if (ec) return "";
  bool moved = false;
  for (const std::string& file : SaveSetFileNames()) {
    if (!Exists(live + file)) continue;
    if (std::rename((live + file).c_str(), (folder + file).c_str()) != 0) return "";
    moved = true;
  }
  SyncFolder(folder);
  SyncFolder(live);
  return moved ? base + "/" + name : "";
}

bool CopyFileSynced(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (!engine::FileUtils::readFile(from, bytes)) return false;
  return engine::FileUtils::writeFileAtomic(to, bytes.data(), bytes.size());
}

}  // namespace

std::string LiveSaveFolder() { return LiveFolder(); }

bool ReadSaveFileBytes(const std::string& folder, const std::string& name, std::vector<uint8_t>* bytes) {
  if (!Exists(folder + name) || !engine::FileUtils::readFile(folder + name, *bytes)) return false;
  if (!bytes->empty()) M_ScrambleBytes(bytes->data(), bytes->size(), 0);
  return true;
}

std::string KeepDamagedSaveAside() { return MoveLiveSetInto(kDamagedFolder); }

std::string SaveBackupFolder(const std::string& name) { return LiveFolder() + kBackupFolder + "/" + name + "/"; }

int64_t SaveBackupTime(const std::string& name) {
  std::tm tm{};
  if (name.size() < 15 || !strptime(name.substr(0, 15).c_str(), "%Y%m%d-%H%M%S", &tm)) return 0;
  return static_cast<int64_t>(timegm(&tm));
}

std::vector<std::string> SaveBackupsToDrop(const std::vector<std::string>& newestFirst, int64_t now) {
  std::vector<std::string> drop;
  std::vector<int64_t> daysKept;
  for (size_t i = 0; i < newestFirst.size(); ++i) {
    const std::string& name = newestFirst[i];
    if (i < static_cast<size_t>(kSaveBackupSetsKept)) continue;
    const int64_t t = SaveBackupTime(name);
    const int64_t day = t / 86400;
    const bool withinWeek = t > 0 && now - t < kSaveBackupDaysKept * 86400;
    if (withinWeek && std::find(daysKept.begin(), daysKept.end(), day) == daysKept.end()) {
      daysKept.push_back(day);  // the newest of its day
      continue;
    }
    drop.push_back(name);
  }
  return drop;
}

const std::vector<std::string>& SaveSetFileNames() {
  static const std::vector<std::string> names = {
      kSaveDocumentFile,
      kPlayRecordFile,
      "com.quorvix.harbovale.shiplist",
      "com.quorvix.harbovale.loadedgoods",
      "com.quorvix.harbovale.loadedgoods2",
      "com.quorvix.harbovale.sailship",
      "com.quorvix.harbovale.sailshipdata",
      "com.quorvix.harbovale.emm",
      "com.quorvix.harbovale.newslist",
      "com.quorvix.harbovale.goodsorder",
      "com.quorvix.harbovale.goodsorder2",
      "com.quorvix.harbovale.record",
  };
  return names;
}

void RecoverSaveSet() {
  if (__setOpen) return;
  const std::string live = LiveFolder();
  const std::string staging = StagingFolder();
  std::error_code ec;
  if (!fs::exists(staging, ec)) return;
  if (Exists(staging + kCommitMark)) ApplyStagedSet(staging, live);
  // Whatever is left is an unfinished set, or the empty folder of a finished one.
  RemoveFolderFiles(staging);
}

bool BeginSaveSet() {
  if (__setOpen) return false;
  RecoverSaveSet();
  const std::string live = engine::FileUtils::instance().writablePath();
  if (live.empty()) return false;
  std::error_code ec;
  fs::create_directories(live + kStagingFolder, ec);
  if (ec) return false;
  __liveFolder = live;
  __setOpen = true;
  // The staged files reach the disk together, and their names with one sync of the staging
  // folder, just before the commit.
  M_BeginDeferredSync();
  engine::FileUtils::instance().setWritablePath(live + kStagingFolder);
  return true;
}

bool EndSaveSet(bool complete) {
  if (!__setOpen) return false;
  const std::string live = __liveFolder;
  engine::FileUtils::instance().setWritablePath(live);
  __setOpen = false;
  const bool synced = M_FinishDeferredSync();
  const std::string staging = live + kStagingFolder + "/";
  if (!complete || !synced) {
    RemoveFolderFiles(staging);
    return false;
  }
  // The mark lists the staged set; once it is on disk the set counts as saved.
  std::string list;
  for (const std::string& name : SaveSetFileNames()) {
    if (Exists(staging + name)) list += name + "\n";
  }
  // The staged files' data is on disk now; one sync of the folder puts their names there
  // before the mark's, so once the mark is on disk the whole set is.
  SyncFolder(staging);
  if (!engine::FileUtils::writeFileAtomic(staging + kCommitMark, list.data(), list.size())) {
    RemoveFolderFiles(staging);
    return false;
  }
  ApplyStagedSet(staging, live);
  RemoveFolderFiles(staging);
  return true;
}

std::vector<std::string> ListSaveBackups() {
  std::vector<std::string> sets;
  std::error_code ec;
  const std::string base = LiveFolder() + kBackupFolder;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(ec) && !name.empty() && name[0] != '.') sets.push_back(name);
  }
  std::sort(sets.rbegin(), sets.rend());
  return sets;
}

bool MakeSaveBackup() {
  RecoverSaveSet();
  const std::string live = LiveFolder();
  std::vector<std::string> present;
  for (const std::string& name : SaveSetFileNames()) {
    if (Exists(live + name)) present.push_back(name);
  }
  if (present.empty()) return true;

  const std::string base = live + kBackupFolder + "/";
  const std::string name = NewBackupName(ListSaveBackups());
  // Built under a hidden name and renamed, so a listed set is always whole.
  const std::string incoming = base + "." + name;
  std::error_code ec;
  fs::create_directories(incoming, ec);
  if (ec) return false;
  for (const std::string& file : present) {
    if (!CopyFileSynced(live + file, incoming + "/" + file)) {
      RemoveFolderFiles(incoming);
      return false;
    }
  }
  SyncFolder(incoming);
  fs::rename(incoming, base + name, ec);
  if (ec) {
    RemoveFolderFiles(incoming);
    return false;
  }
  SyncFolder(base);
  for (const std::string& old : SaveBackupsToDrop(ListSaveBackups(), M_GetCurrentTimeSec()))
    RemoveFolderFiles(base + old);
  return true;
}

bool RestoreSaveBackup(int n) {
  if (__setOpen) return false;
  const std::vector<std::string> sets = ListSaveBackups();
  if (n < 1 || n > static_cast<int>(sets.size())) return false;
  const std::string live = LiveFolder();
  const std::string from = live + kBackupFolder + "/" + sets[n - 1] + "/";
  // A set that would not load whole would only be moved aside again by the next start.
  if (!ReadSaveSetSummary(from).whole) return false;

  // Read the chosen set before a new backup may push it out of the kept three.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const std::string& name : SaveSetFileNames()) {
    std::vector<uint8_t> bytes;
    if (Exists(from + name)) {
      if (!engine::FileUtils::readFile(from + name, bytes)) return false;
      files.emplace_back(name, std::move(bytes));
    }
  }
  if (files.empty()) return false;
  // The version goes on growing past the save this one replaces, so that neither that save's
  // cloud copy nor an older one wins over the restored game at the next start.
  const SaveSetSummary replaced = ReadLiveSaveSummary();
  const int32_t floor = std::max({replaced.version, ReadSaveVersionFloor(), GetSaveDataVersion()});
  if (!WriteSaveVersionFloor(AddClamped(floor, 1))) return false;
  if (!MakeSaveBackup()) return false;

  RecoverSaveSet();
  const std::string staging = live + kStagingFolder + "/";
  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) return false;
  bool ok = true;
  std::string list;
  for (const auto& [name, bytes] : files) {
    ok = ok && engine::FileUtils::writeFileAtomic(staging + name, bytes.data(), bytes.size());
    list += name + "\n";
  }
  ok = ok && engine::FileUtils::writeFileAtomic(staging + kCommitMark, list.data(), list.size());
  if (!ok) {
    RemoveFolderFiles(staging);
    return false;
  }
  SyncFolder(staging);
  ApplyStagedSet(staging, live);
  RemoveFolderFiles(staging);
  return true;
}
