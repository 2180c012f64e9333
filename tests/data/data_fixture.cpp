/*
 * Gives the table checks their data as plain rows of text and supplies helpers for running a
 * command, listing printf conversions and joining problems into a message. SetUp points the
 * engine's shared file search at the assets folder, so it has to run before load. load then asks
 * the game's own table reader for a file and copies each cell out, which lets a test hold several
 * tables side by side. Localized text is reset before and after each test, so none of it carries
 * over.
 */
#include "tests/data/data_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>

#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/local_text.h"

namespace fs = std::filesystem;

const std::string& DataTable::cell(size_t line, size_t field) const {
  static const std::string empty;
  // The reference has to outlive the call, so positions outside the table share one static empty
  // string.
  if (line >= rows.size() || field >= rows[line].size()) return empty;
  return rows[line][field];
}

// atoi gives 0 for empty or non-numeric text, so a missing cell and a written 0 look the same to
// the checks.
int DataTable::num(size_t line, size_t field) const { return std::atoi(cell(line, field).c_str()); }

float DataTable::real(size_t line, size_t field) const {
  return static_cast<float>(std::atof(cell(line, field).c_str()));
}

void DataTest::SetUp() {
  const char* assets = std::getenv("HV_ASSETS");
  // A variable that is set but empty counts as not set.
  assets_ = assets && *assets ? assets : std::string(HV_SOURCE_DIR) + "/assets";
  ASSERT_TRUE(fs::is_directory(assets_)) << "no assets at " << assets_;
  engine::FileUtils::instance().setSearchPaths({assets_});
  ResetLocalText();
}

void DataTest::TearDown() { ResetLocalText(); }

DataTable DataTest::load(const std::string& name) {
  DataTable t;
  t.name = name;
  if (!M_LoadTableFile(name.c_str())) {
    ADD_FAILURE() << "table " << name << " is missing";
    return t;
  }
  // The reader's names run crosswise to their use here: the "row" call gives the highest field
  // index, hence the <= below, and the "col" call gives the number of lines.
  t.highestField = M_GetTableRow();
  for (int line = 0; line < M_GetTableCol(); ++line) {
    Row row;
    for (int f = 0; f <= t.highestField; ++f) row.emplace_back(M_GetTableStr(line, f));
    t.rows.push_back(std::move(row));
  }
  // A final line feed leaves one empty line, which the game's readers skip as an id of 0.
  while (!t.rows.empty() && t.rows.back()[0].empty()) t.rows.pop_back();
  return t;
}

std::set<int> DataTest::portIds() {
  std::set<int> ids;
  const DataTable ports = load("db_port");
  for (size_t i = 1; i < ports.rows.size(); ++i)
    if (ports.num(i, 0) > 0) ids.insert(ports.num(i, 0));
  return ids;
}

bool DataTest::assetExists(const std::string& path) const {
  return fs::is_regular_file(fs::path(assets_) / path);
}

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::string line;
  char buf[4096];
  while (fgets(buf, sizeof buf, pipe)) {
    line += buf;
    // fgets returns at most 4095 bytes at a time, so a longer line is gathered over several reads
    // until its line feed arrives.
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      r.lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) r.lines.push_back(line);
  const int status = pclose(pipe);
  // A command ended by a signal has no exit code and is reported as -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<std::string> FormatSpecifiers(const std::string& text) {
  // "%%" is the first alternative, so "%%d" is consumed as a percent sign and a letter, not read
  // as the conversion "%d".
  static const std::regex spec(
      R"(%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn]))");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), spec); it != std::sregex_iterator(); ++it)
    if (it->str() != "%%") out.push_back(it->str());
  return out;
}

std::string Lines(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += "  " + s + "\n";
  return out;
}
