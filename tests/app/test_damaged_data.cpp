// A damaged or missing data table or world file stops the start with one message that names
// the file and the line (or record), instead of a game that runs on without ports or ships.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/file_utils.h"
#include "foundation/table_check.h"
#include "world/world_files_check.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the shipped assets made of links, with data/<file> replaced by what change makes
// of it (nothing at all when change gives no text).
class DamagedAssets {
 public:
  DamagedAssets(const std::string& file, const std::function<bool(std::string&)>& change) {
    std::string pattern = (fs::temp_directory_path() / "hv-damaged-XXXXXX").string();
    // mkdtemp rewrites the X's of pattern in place, so root_ is set only once the folder exists.
    // On failure root_ stays empty, which tells the destructor there is nothing to remove.
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern;
    const fs::path shipped = std::getenv("HV_ASSETS");
    fs::create_directories(root_ / "assets" / "data");
    fs::create_directories(root_ / "home");
    // "data" is left out here because it has to be a real folder. Were it a link, the replaced
    // file would be written into the shipped assets themselves.
    for (const auto& entry : fs::directory_iterator(shipped))
      if (entry.path().filename() != "data") fs::create_symlink(entry.path(), root_ / "assets" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "data")) {
      const fs::path to = root_ / "assets" / "data" / entry.path().filename();
      // A name that matches no entry links every table as it is, and change is then never called.
      if (entry.path().filename() != file) {
        fs::create_symlink(entry.path(), to);
        continue;
      }
      std::string text = ReadAll(entry.path());
      if (!change(text)) continue;  // the file is missing
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before a check reads the file.
      std::ofstream(to, std::ios::binary) << text;
    }
  }
  ~DamagedAssets() {
    std::error_code ec;
    // remove_all deletes the links and not what they point to. The error_code form keeps a failed
    // cleanup from throwing out of the destructor.
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  std::string assets() const { return (root_ / "assets").string(); }
  std::string home() const { return (root_ / "home").string(); }

 private:
  fs::path root_;
};

bool Remove(std::string&) { return false; }

// Line n (counted from 1) of a text, changed.
std::function<bool(std::string&)> OnLine(int n, std::function<void(std::string&)> change) {
  return [n, change](std::string& text) {
    size_t start = 0;
    // Each step moves start just past the next line break: for n = 3 two breaks are skipped. The
    // line must exist, because running out of breaks turns npos + 1 into 0 and start returns to
    // the first line.
    for (int i = 1; i < n; ++i) start = text.find('\n', start) + 1;
    size_t end = text.find('\n', start);
    // The line break stays outside the line, so clearing the line leaves an empty line in place
    // and the later ones keep their numbers. On a last line without a break end is npos, and
    // substr and replace both stop at the end of the text.
    std::string line = text.substr(start, end - start);
    change(line);
    text.replace(start, end - start, line);
    return true;
  };
}

// The n-th field (from 0) of a line, replaced.
std::function<void(std::string&)> Field(int n, std::string value) {
  return [n, value](std::string& line) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) start = line.find('\t', start) + 1;
    // The tab after the field is kept, so the number of fields stays the same. In "a\tb\tc",
    // Field(1, "x") starts at 2, replaces one character and gives "a\tx\tc". For the last field
    // the count runs to the end of the line.
    line.replace(start, line.find('\t', start) - start, value);
  };
}

std::string CheckAll(const DamagedAssets& a) {
  engine::FileUtils& files = engine::FileUtils::instance();
  // The damaged tree is the only search path, so a file missing from it cannot be found in the
  // shipped assets instead.
  files.setSearchPaths({a.assets()});
  files.setWritablePath(a.home());
  std::string error;
  // The world files are checked only when the tables pass, so error holds the message of the first
  // check that failed.
  if (M_CheckDataTables(&error) && CheckWorldFiles(&error)) return "intact";
  return error;
}

}  // namespace

TEST(DamagedData, EachDamageIsNamedWithItsFileAndLine) {
  struct Case {
    const char* file;
    std::function<bool(std::string&)> change;
    std::string message;
  } cases[] = {
      {"db_port.tsv", Remove, "data/db_port.tsv: missing"},
      {"db_ship.tsv", [](std::string& t) { return t.resize(t.size() / 2), true; },
       "data/db_ship.tsv: line "},  // cut inside a line: that line is named, whichever it is
      {"db_goods.tsv", OnLine(3, Field(3, "lots")), "data/db_goods.tsv: line 3: \"lot\" is not a number: \"lots\""},
      {"db_news.tsv", OnLine(5, [](std::string& l) { l += "\textra"; }),
       "data/db_news.tsv: line 5: 22 fields where the header has 21"},
      {"db_upgrade.tsv", [](std::string& t) { return t.clear(), true; }, "data/db_upgrade.tsv: empty"},
      {"db_items.tsv", [](std::string& t) { return t.resize(t.find('\n') + 1), true; },
       "data/db_items.tsv: no lines after the header"},
      {"db_skill.tsv", OnLine(4, [](std::string& l) { l[0] = '\xff'; }), "data/db_skill.tsv: line 4: not UTF-8 text"},
      {"LocalText.tsv", OnLine(10, [](std::string& l) { l.clear(); }), "data/LocalText.tsv: line 10: empty line"},
      {"db_startPort.tsv", OnLine(1, Field(1, "harbour")), "data/db_startPort.tsv: line 1: no column \"port\""},
      {"db_costume.tsv", OnLine(2, [](std::string& l) { l.erase(l.rfind('\t')); }),
       "data/db_costume.tsv: line 2: 12 fields where the header has 13"},
      {"harbovale_worldport.mng", [](std::string& t) { return t.resize(t.size() - 6), true; },
       "data/harbovale_worldport.mng: port "},
      {"harbovale_worldport.mng", Remove, "data/harbovale_worldport.mng: missing"},
      {"com.quorvix.harbovale.sailpath.mng", [](std::string& t) { return t.resize(t.size() / 2), true; },
       "data/com.quorvix.harbovale.sailpath.mng: path "},
      {"com.quorvix.harbovale.sailpath.mng", Remove, "data/com.quorvix.harbovale.sailpath.mng: missing"},
  };
  {
    // The control case: the linked tree must pass undamaged, or the failures below could come from
    // the links rather than from the damage.
    DamagedAssets intact("none", Remove);
    EXPECT_EQ(CheckAll(intact), "intact");
  }
  for (const Case& k : cases) {
    DamagedAssets a(k.file, k.change);
    const std::string got = CheckAll(a);
    // Only the start is compared, because where a file is cut in half decides which line, port or
    // path gets named.
    EXPECT_EQ(got.substr(0, k.message.size()), k.message) << k.file << ": " << got;
    EXPECT_EQ(got.find('\n'), std::string::npos) << "one line";
  }
}

TEST(DamagedData, TheGameDoesNotStartOnADamagedTable) {
  DamagedAssets a("db_goods.tsv", OnLine(7, Field(0, "")));
  const std::string err = (fs::path(a.home()) / "stderr.txt").string();
  // The frame count ends the run even if the game starts after all, so a failure here cannot hang
  // the test.
  const std::string command = std::string(HV_GAME_BINARY) + " --headless --offline --frames 30 --assets '" +
                              a.assets() + "' --data-dir '" + a.home() + "' 2>'" + err + "' >/dev/null";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, so it has to be unpacked before it is
  // compared with 1.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The whole of stderr is compared, so a second message would fail the test as well.
  EXPECT_EQ(ReadAll(err), "harbovale: data/db_goods.tsv: line 7: \"id\" is not a number: \"\"\n");
}
