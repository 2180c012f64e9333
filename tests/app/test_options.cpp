// The command line: every flag, the errors a player can make, and the folder defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

namespace fs = std::filesystem;
using app::LaunchOptions;

// For arguments that should be accepted. A refusal is recorded as a failure with its message, but
// the test goes on with whatever options were filled in.
LaunchOptions parse(const std::vector<std::string>& args) {
  LaunchOptions o;
  std::string error;
  EXPECT_TRUE(app::ParseLaunchOptions(args, &o, &error)) << error;
  return o;
}

TEST(LaunchOptions, DefaultsWithoutFlags) {
  LaunchOptions o = parse({});
  EXPECT_FALSE(o.headless);
  // -1 means that no frame count was given. The flag itself cannot produce it, since negative
  // numbers are refused.
  EXPECT_EQ(o.frames, -1);
  EXPECT_EQ(o.windowWidth, 960);
  EXPECT_EQ(o.windowHeight, 640);
  // 0 means that no restore was asked for; as a value of the flag it is refused, so the two cannot
  // be confused.
  EXPECT_EQ(o.restoreBackup, 0);
  EXPECT_FALSE(o.editor);
  EXPECT_TRUE(o.assetsDir.empty());
  EXPECT_FALSE(o.offline);
  EXPECT_FALSE(o.help);
}

TEST(LaunchOptions, EveryFlag) {
  // Both ways of giving a value are used: "--assets a" as two arguments and "--data-dir=d" as one.
  LaunchOptions o = parse({"--assets", "a", "--data-dir=d", "--headless", "--frames", "30",
                           "--script", "s.txt", "--screenshot", "shot.png", "--server",
                           "http://127.0.0.1:47611/ip_release.json", "--offline", "--language",
                           "KO", "--window", "1138x640", "--restore-backup", "2", "--editor",
                           "--clock", "1773144000"});
  EXPECT_EQ(o.assetsDir, "a");
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.server, "http://127.0.0.1:47611/ip_release.json");
  EXPECT_TRUE(o.offline);
  // The language was given as "KO": codes are accepted in either case and stored in lower case.
  EXPECT_EQ(o.language, "ko");
  EXPECT_EQ(o.windowWidth, 1138);
  EXPECT_EQ(o.windowHeight, 640);
  EXPECT_EQ(o.restoreBackup, 2);
  EXPECT_TRUE(o.editor);
  EXPECT_EQ(o.clockStart, 1773144000);
  EXPECT_TRUE(parse({"--help"}).help);
  // --headless on its own is an error, as the next test shows, but asking for help lifts that
  // rule.
  EXPECT_TRUE(parse({"--headless", "--help"}).help) << "help needs nothing else";
  EXPECT_EQ(parse({"--frames", "5", "--frames", "9"}).frames, 9) << "the last one counts";
}

TEST(LaunchOptions, MistakesAreReportedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--fly"}, "unknown option '--fly'"},
      {{"assets"}, "unknown option 'assets'"},
      {{"--assets"}, "--assets needs a value"},
      {{"--assets="}, "--assets needs a non-empty value"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-3"}, "--frames needs a whole number"},
      {{"--frames", "99999999999"}, "--frames needs a whole number"},
      {{"--window", "960"}, "--window needs WIDTHxHEIGHT"},
      {{"--clock", "noon"}, "--clock needs a time in seconds since 1970"},
      {{"--clock", "0"}, "--clock needs a time in seconds since 1970"},
      {{"--window", "10x10"}, "--window needs WIDTHxHEIGHT"},
      {{"--window", "1138x640x2"}, "--window needs WIDTHxHEIGHT"},
      {{"--server", "ftp://x"}, "--server needs an http"},
      {{"--language", "klingon"}, "unknown language 'klingon'"},
      {{"--headless"}, "--headless needs --frames N or --script FILE"},
      {{"--offline=yes"}, "--offline takes no value"},
      {{"--restore-backup", "0"}, "--restore-backup needs a backup number"},
      {{"--restore-backup", "newest"}, "--restore-backup needs a backup number"},
  };
  // Options and error are new for each case, so a message left over from an earlier case cannot
  // satisfy a later one.
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    LaunchOptions o;
    std::string error;
    EXPECT_FALSE(app::ParseLaunchOptions(c.args, &o, &error));
    // A part of the message is enough, so the wording around it may change without breaking the
    // test.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // The counterpart of the refused bare --headless: a run without a window needs something that
  // ends it, either a frame count or a script.
  EXPECT_TRUE(parse({"--headless", "--script", "x"}).headless) << "a script ends by itself";
}

TEST(LaunchOptions, UsageNamesEveryFlag) {
  std::string usage = app::LaunchUsage();
  // The list is written by hand, so a new flag goes unchecked here until it is added.
  for (const char* flag : {"--assets", "--data-dir", "--headless", "--frames", "--script",
                           "--screenshot", "--window", "--server", "--offline", "--language",
                           "--restore-backup", "--editor", "--clock", "--help"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

// Runs in a fresh folder of its own, with a made-up environment.
class LaunchPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hv-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    old = fs::current_path();
    // The search for ./assets depends on the current folder, so each test moves into its own empty
    // one. The old folder is remembered because the setting holds for the whole process.
    fs::current_path(root);
  }
  void TearDown() override {
    // The test leaves the folder before deleting it, or the following tests would run in a current
    // folder that no longer exists.
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  app::EnvLookup env() {
    // Stands in for getenv, with null for an unset name, so the real HOME and HV_ASSETS of the
    // machine have no effect. It reads vars at the time of the call, so a test may change them
    // between two resolves. The pointer is good only until that entry changes.
    return [this](const char* name) -> const char* {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  }
  bool resolve(LaunchOptions* o, std::string* error, const std::string& installed = "") {
    return app::ResolveLaunchPaths(o, env(), error, installed);
  }

  fs::path root, old;
  std::map<std::string, std::string> vars;
};

// The order checked is the flag, the installed assets, ./assets, then HV_ASSETS. Folders are added
// one after another, so each winner is tested while the lower choices exist as well.
TEST_F(LaunchPaths, AssetsFromTheFlagThenHereThenTheEnvironment) {
  fs::create_directories(root / "mine");
  fs::create_directories(root / "env-assets");
  // The data folder is resolved in the same call and needs a home, even though this test looks
  // only at the assets.
  vars["HOME"] = (root / "home").string();
  vars["HV_ASSETS"] = (root / "env-assets").string();
  std::string error;

  LaunchOptions o;
  o.assetsDir = "mine";
  ASSERT_TRUE(resolve(&o, &error)) << error;
  EXPECT_TRUE(fs::path(o.assetsDir).is_absolute()) << "made absolute";
  // equivalent asks whether both paths lead to the same folder, so a temporary folder reached
  // through a link does not matter.
  EXPECT_TRUE(fs::equivalent(o.assetsDir, root / "mine"));

  // Resolving writes its result into the options. Without a new object the folder found before
  // would count as given by the flag.
  o = LaunchOptions();
  ASSERT_TRUE(resolve(&o, &error)) << error;
  EXPECT_TRUE(fs::equivalent(o.assetsDir, root / "env-assets")) << "no ./assets here";

  fs::create_directories(root / "assets");
  o = LaunchOptions();
  ASSERT_TRUE(resolve(&o, &error)) << error;
  EXPECT_TRUE(fs::equivalent(o.assetsDir, root / "assets")) << "./assets before the environment";

  // An installed game uses its own assets, wherever it is started from.
  fs::create_directories(root / "prefix/share/harbovale");
  o = LaunchOptions();
  // ./assets and the environment's folder both exist by now, so this shows the installed assets
  // coming before both.
  ASSERT_TRUE(resolve(&o, &error, (root / "prefix/share/harbovale").string())) << error;
  EXPECT_TRUE(fs::equivalent(o.assetsDir, root / "prefix/share/harbovale"));
  o = LaunchOptions();
  o.assetsDir = "mine";
  ASSERT_TRUE(resolve(&o, &error, (root / "prefix/share/harbovale").string())) << error;
  EXPECT_TRUE(fs::equivalent(o.assetsDir, root / "mine")) << "the flag still wins";

  o = LaunchOptions();
  o.assetsDir = "missing";
  // ./assets and HV_ASSETS would both do here, yet a wrong flag is an error and not a reason to
  // fall back on them.
  EXPECT_FALSE(resolve(&o, &error));
  EXPECT_NE(error.find("assets folder 'missing' not found"), std::string::npos) << error;
}

TEST_F(LaunchPaths, NoAssetsAnywhereIsAClearError) {
  // With HOME set the data folder is no obstacle, so the failure can only be about the assets.
  vars["HOME"] = (root / "home").string();
  LaunchOptions o;
  std::string error;
  EXPECT_FALSE(resolve(&o, &error));
  EXPECT_NE(error.find("no assets folder"), std::string::npos) << error;
  // A variable that names a folder which does not exist is reported by its name, so the player
  // knows what to correct.
  vars["HV_ASSETS"] = (root / "gone").string();
  EXPECT_FALSE(resolve(&o, &error));
  EXPECT_NE(error.find("HV_ASSETS"), std::string::npos) << error;
}

TEST_F(LaunchPaths, DataFolderDefaultsAndIsCreated) {
  // ./assets is there so that the asset search succeeds and only the data folder decides the
  // result.
  fs::create_directories(root / "assets");
  std::string error;
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string dataDir;
    fs::path expected;
  } cases[] = {
      {"xdg", {{"XDG_DATA_HOME", (root / "xdg").string()}, {"HOME", (root / "h").string()}}, "",
       root / "xdg/harbovale"},
      {"home", {{"HOME", (root / "h").string()}}, "", root / "h/.local/share/harbovale"},
      {"relative xdg is ignored", {{"XDG_DATA_HOME", "rel"}, {"HOME", (root / "h2").string()}},
       "", root / "h2/.local/share/harbovale"},
      {"flag", {{"HOME", (root / "h").string()}}, (root / "given/deep").string(),
       root / "given/deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole environment is replaced, so no variable of the case before is left. The relative
    // XDG case also has its own home, h2, because the folder under h already exists after the
    // "home" case.
    vars = c.env;
    LaunchOptions o;
    o.dataDir = c.dataDir;
    ASSERT_TRUE(resolve(&o, &error)) << error;
    // None of the parents need to exist: for "home" neither h nor .local/share was made
    // beforehand, so the whole chain is created.
    EXPECT_TRUE(fs::is_directory(c.expected));
    EXPECT_TRUE(fs::equivalent(o.dataDir, c.expected)) << o.dataDir;
  }
  vars.clear();
  LaunchOptions o;
  // With no flag, no XDG_DATA_HOME and no HOME there is nothing to build a path from, and the
  // error names HOME.
  EXPECT_FALSE(resolve(&o, &error));
  EXPECT_NE(error.find("HOME"), std::string::npos) << error;

  // A data folder that cannot be made (a file stands in the way).
  vars["HOME"] = (root / "h").string();
  { std::FILE* f = std::fopen((root / "blocker").c_str(), "w"); std::fclose(f); }
  o = LaunchOptions();
  // A plain file as the parent makes the creation fail for every user, while a folder without
  // write permission would not stop root.
  o.dataDir = (root / "blocker/sub").string();
  EXPECT_FALSE(resolve(&o, &error));
  EXPECT_NE(error.find("cannot create the data folder"), std::string::npos) << error;
}

}  // namespace
