// The command line: --version and --help, and where a tickle started from any folder finds its
// assets (next to itself, in an install's data folder, never in the current folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app_context.h"
#include "tests/app/shell_run.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

using Result = ShellRun;

class Cli : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTemporaryDir("tickle-cli-test"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `tickle ARGS` (the build's, or `exe`) in the folder `cwd`.
  Result Tickle(const std::string& args, const fs::path& exe = fs::path(TICKLE_BINARY_DIR) / "app/tickle",
             const fs::path& cwd = "/") {
    fs::path err = dir_ / "stderr.txt";
    std::string cmd = "cd '" + cwd.string() + "' && '" + exe.string() + "' " + args + " 2>'" + err.string() + "'";
    return RunShell(cmd, err);
  }
  fs::path dir_;
};

TEST_F(Cli, VersionAndHelpNameEveryCommandOptionAndExitStatus) {
  Result v = Tickle("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("tickle ", 0), 0u) << v.out;
  EXPECT_NE(v.out.find_first_of("0123456789"), std::string::npos) << v.out;

  Result h = Tickle("--help");
  EXPECT_EQ(h.status, 0) << h.err;
  for (const char* word : {"sim", "verify", "screenshot", "demo", "SCRIPT", "LEVELS", "--trace", "--jobs",
                           "--level", "--time", "--out", "--size", "--seed", "--data-dir", "--assets",
                           "--headless", "--has-window", "--version", "--record", "Exit status: 0", "; 1",
                           "; 2"})
    EXPECT_NE(h.out.find(word), std::string::npos) << word << " missing from:\n" << h.out;
  Result sub = Tickle("sim --help");
  EXPECT_EQ(sub.status, 0);
  EXPECT_NE(sub.out.find("--trace"), std::string::npos) << sub.out;
  // The window's size is checked before any window opens.
  for (const char* size : {"10x0", "wide", "9000x100"}) {
    Result bad = Tickle(std::string("--headless --size ") + size);
    EXPECT_EQ(bad.status, 2) << size;
    EXPECT_NE(bad.err.find(std::string("tickle: bad --size \"") + size + "\""), std::string::npos) << bad.err;
  }
}

TEST_F(Cli, AMissingAssetsFolderIsABadArgument) {
  Result r = Tickle("sim x.txt --assets " + (dir_ / "nowhere").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--assets"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
}

// A copy of the binary in DIR/bin finds the assets wherever a build folder or an install puts
// them, whatever folder it starts from; a current folder with assets of its own is not looked at.
TEST_F(Cli, TheGameFindsItsAssetsFromAnyFolder) {
  const fs::path shipped = fs::path(TICKLE_SOURCE_DIR) / "assets";
  fs::path cwd = dir_ / "elsewhere";
  fs::create_directories(cwd / "assets/Scenes");
  std::ofstream(cwd / "assets/Scenes/Play.json") << "not the game's scene";
  std::ofstream(cwd / "script.txt") << "start\nwait 0.2\n";
  struct Case {
    const char* name;
    const char* assetsAt;  // relative to the layout's root; empty: none
  };
  const Case cases[] = {
      {"beside", "bin/assets"},
      {"build", "assets"},
      {"installed", "share/tickle-the-ogre/assets"},
      {"none", ""},
  };
  for (const Case& c : cases) {
    fs::path root = dir_ / c.name;
    fs::create_directories(root / "bin");
    fs::copy_file(fs::path(TICKLE_BINARY_DIR) / "app/tickle", root / "bin/tickle");
    if (*c.assetsAt) {
      fs::create_directories((root / c.assetsAt).parent_path());
      fs::create_directory_symlink(shipped, root / c.assetsAt);
    }
    Result r = Tickle("sim script.txt", root / "bin/tickle", cwd);
    if (*c.assetsAt) {
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
      EXPECT_NE(r.out.find(R"("kind":"screen","name":"GamePlay","action":"open")"), std::string::npos)
          << c.name << ": " << r.out;
      EXPECT_EQ(r.out.find("not the game's scene"), std::string::npos) << c.name;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.name;
    const std::string expected = "tickle: no game assets found (looked in " + (root / "bin/assets").string() +
                                 ", " + (root / "assets").string() + ", " +
                                 (root / "share/tickle-the-ogre/assets").string() + ", ";
    EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("); give their folder with --assets DIR\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
}  // namespace tickle
