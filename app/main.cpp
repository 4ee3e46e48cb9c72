// tickle: the game. Without a command it opens the window (once the renderer exists); the
// headless commands drive the same world from scripts.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app_context.h"
#include "app/asset_locator.h"
#include "app/fork_footprint.h"
#include "app/process_image.h"
#include "app/replay_recorder.h"
#include "app/scenario.h"
#include "app/script_file.h"
#include "app/screenshot_cmd.h"
#include "app/solve.h"
#include "app/trace_writer.h"
#include "app/verify.h"
#include "app/window_app.h"
#include "engine/core/log.h"

namespace {

// Options that the top level and the subcommands share. Each parser binds its own Common, so a
// flag written after a subcommand's name lands in that command's copy and leaves the top level's
// alone.
struct Common {
  std::string assets;
  std::string dataDir;
  uint32_t seed = 1;
};

// Binds the options to the fields of `c` by reference, so `c` has to outlive the parse; the values
// are there only once `cli.parse` has returned.
void AddCommon(CLI::App& cmd, Common& c,
               const char* dataDirHelp = "Data folder for preferences (default: a fresh temporary one)") {
  // A folder that does not exist is refused while parsing, which ends with status 2. An option
  // left out keeps `assets` empty, and ResolveAssets fills it in later.
  cmd.add_option("--assets", c.assets, "Assets folder (default: next to the game, else installed)")
      ->check(CLI::ExistingDirectory);
  cmd.add_option("--data-dir", c.dataDir, dataDirHelp);
  cmd.add_option("--seed", c.seed, "Seed of the random generator")->capture_default_str();
}

/// Runs a scenario script; with a window size it is shown in a window as it runs.
int RunScript(const Common& c, const std::string& scriptName, const std::string& text,
              const std::string& tracePath, int windowWidth = 0, int windowHeight = 0) {
  const bool toStdout = tracePath.empty() || tracePath == "-";
  const char* traceName = toStdout ? "standard output" : tracePath.c_str();
  std::FILE* out = stdout;
  // The trace file is opened before the app is built, so a path that cannot be written fails at
  // once, without loading anything.
  if (!toStdout) {
    out = std::fopen(tracePath.c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "tickle: cannot write the trace file \"%s\": %s\n", traceName,
                   std::strerror(errno));
      return 1;
    }
  }
  // `status` is the outcome of the script and `error` the errno of a failed trace write. They stay
  // apart until the end, so that a script error of 2 is not replaced by the trace's 1.
  int status = 0, error = 0;
  {
    // The enclosing block destroys the runner, the window, the trace writer and the app, in that
    // order, before the file is closed below. Whatever still holds `out` is gone by then.
    tickle::AppOptions options;
    options.assets = c.assets;
    options.dataDir = c.dataDir;
    options.temporaryDataDir = c.dataDir.empty();
    options.seed = c.seed;
    // Headless even when a window size is given: the script still drives the run, and the window
    // opened below just shows it.
    options.headless = true;
    tickle::AppContext app(options);
    if (app.ok()) {
      tickle::TraceWriter trace(out, app.world());
      std::unique_ptr<tickle::ScriptWindow> shown;
      if (windowWidth > 0) shown = tickle::ScriptWindow::Open(app, windowWidth, windowHeight);
      tickle::ScenarioRunner runner(app, scriptName);
      runner.SetShotHook(tickle::DrawFramePng);
      // A window that was asked for but did not open gives status 1 without running the script.
      // Otherwise the status is the runner's: 0, or 2 for a script error.
      status = windowWidth > 0 && !shown ? 1 : runner.Run(text);
      if (status != 0) std::fprintf(stderr, "%s\n", runner.error().c_str());
      // The app quits while the trace writer is still alive, and Finish comes last because it
      // hands back the write error that decides the status below.
      app.Quit();
      error = trace.Finish();
    } else {
      status = 1;
    }
  }
  // A trace that did not reach its file is a failed run, whatever the script did.
  if (!toStdout && std::fclose(out) != 0 && !error) error = errno;
  if (error) {
    std::fprintf(stderr, "tickle: the trace was not written to %s%s%s: %s\n", toStdout ? "" : "\"",
                 traceName, toStdout ? "" : "\"", std::strerror(error));
    // Only a successful run is turned into a failure here; a script error keeps its 2.
    if (status == 0) status = 1;
  }
  return status;
}

// The command's --assets, else the top level's, else the game's own; false (after one line naming
// the places tried) when there are none.
bool ResolveAssets(Common& c, const Common& top) {
  // For `tickle --assets A sim --assets B FILE` this keeps B; without the second option it takes
  // A. The search next to the executable runs only when both are empty.
  if (c.assets.empty()) c.assets = top.assets;
  if (!c.assets.empty()) return true;
  tickle::AssetSearch search = tickle::FindAssets(tickle::ExecutableDir());
  if (search.found.empty()) {
    std::fprintf(stderr, "tickle: %s\n", tickle::NoAssetsMessage(search).c_str());
    return false;
  }
  c.assets = search.found.string();
  return true;
}

// Printed at the foot of the help. Scripts rely on these numbers, so a new return in main or
// RunScript has to fit them.
constexpr const char* kExitStatuses =
    "Exit status: 0 the run did what it was asked; 1 the run failed (a level failed verify, no\n"
    "assets, a picture or trace not written, another game holds the data folder); 2 a bad\n"
    "command-line argument or a script error.";

/// A size "WxH" from 1x1 to 8192x8192; false after one line naming what was wrong.
bool ParseSize(const char* what, const std::string& text, int& w, int& h) {
  // `extra` catches trailing text: "1080x1920" fills three fields and passes, "1080x1920p" fills
  // four and "1080" only one, so both are refused. `what` carries its own leading space, as in "
  // screenshot".
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 1 ||
      h < 1 || w > 8192 || h > 8192) {
    std::fprintf(stderr, "tickle%s: bad --size \"%s\" (like 1080x1920)\n", what, text.c_str());
    return false;
  }
  return true;
}

/// The level list of a command; false after one line naming what was wrong.
bool ParseLevels(const char* command, const std::string& list, std::vector<int>& levels) {
  std::string error;
  if (tickle::ParseLevelList(list, levels, error)) return true;
  std::fprintf(stderr, "tickle %s: %s\n", command, error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TICKLE_COPYABLE_HEAP
  // Done first, so that the heap is already registered when anything later asks
  // ProcessImage::Available.
  tickle::UseCopyableHeapIfStartedSo();
#endif
  CLI::App cli{"Tickle the Ogre"};
  // No subcommand is a valid call, the game itself; two in one call are refused.
  cli.require_subcommand(0, 1);
  cli.set_version_flag("--version", "tickle " TICKLE_VERSION);
  cli.footer(kExitStatuses);
  bool hasWindow = false;
  bool headless = false;
  Common top;
  cli.add_flag("--has-window", hasWindow, "Exit 0 if this build can open a window here");
  cli.add_flag("--headless", headless, "Never open a window (run the headless demo)");
  std::string record;
  cli.add_option("--record", record, "Record the window session as a scenario script (tickle sim FILE replays it)");
  std::string windowSize = "540x960";
  cli.add_option("--size", windowSize, "Window size WxH in points (other shapes than 9:21 to 3:4 are letterboxed)")
      ->capture_default_str();
  // The help differs because the window run below passes this folder on without asking for a
  // temporary one, as the headless commands do when theirs is empty.
  AddCommon(cli, top, "Data folder of the player's progress (default: $XDG_DATA_HOME/tickle-the-ogre)");

  Common simOpts;
  std::string script, tracePath = "-";
  CLI::App* sim = cli.add_subcommand("sim", "Run a scenario script and write its trace");
  sim->add_option("SCRIPT", script, "Scenario script")->required();
  sim->add_option("--trace", tracePath, "Trace file, - for standard output")->capture_default_str();
  bool simWindow = false;
  sim->add_flag("--window", simWindow, "Show the run in a window (of --size) at 60 frames a second");
  AddCommon(*sim, simOpts);

  Common verifyOpts;
  // Level lists stay text during the parse and are read by ParseLevels afterwards, so their errors
  // name the command.
  std::string levelList = "1-50";
  int jobs = 1;
  CLI::App* verify = cli.add_subcommand("verify", "Check that every level is a puzzle its hints solve");
  verify->add_option("LEVELS", levelList, "Levels, like 1-10,12")->capture_default_str();
  verify->add_option("--jobs", jobs, "Levels checked at once")->check(CLI::Range(1, 64));
  AddCommon(*verify, verifyOpts);

  Common solveOpts;
  std::string solveList = "1-50";
  // The parser writes depth, jobs, json and check straight into this struct; its own initial
  // values are the defaults. The assets folder is added later, once it is resolved.
  tickle::SolveOptions solveOptions;
  CLI::App* solve = cli.add_subcommand("solve", "Search every sequence of a few swaps of each level");
  solve->add_option("LEVELS", solveList, "Levels, like 1-10,12")->capture_default_str();
  solve->add_option("--depth", solveOptions.depth, "Most swaps in a sequence")->check(CLI::Range(1, 3))->capture_default_str();
  solve->add_option("--jobs", solveOptions.jobs, "Processes searching at once")->check(CLI::Range(1, 64));
  solve->add_flag("--json", solveOptions.json, "One JSON object per level instead of text");
  solve->add_flag("--check", solveOptions.check, "Fail unless every level passes the level checks");
  AddCommon(*solve, solveOpts);

  Common shotOpts;
  int shotLevel = 1;
  // The time is kept as text, so that ParseSeconds can apply the same range and wording as the
  // script's `wait`.
  std::string shotTime, shotOut, shotSize = "1080x1920";
  CLI::App* shot = cli.add_subcommand("screenshot", "Draw a level off-screen into a PNG");
  shot->add_option("--level", shotLevel, "Level number")->required();
  shot->add_option("--time", shotTime, "Game seconds to run first, with no input (0 to 3600)")->required();
  shot->add_option("--out", shotOut, "PNG file to write")->required();
  shot->add_option("--size", shotSize, "Image size WxH (other shapes than 9:21 to 3:4 are letterboxed)")->capture_default_str();
  AddCommon(*shot, shotOpts);

  Common demoOpts;
  CLI::App* demo = cli.add_subcommand("demo", "Load level 1 headless and print what happens");
  AddCommon(*demo, demoOpts);

  // CallForHelp derives from ParseError, so its handler has to stand first, or the general one
  // would take the help requests too.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The top level's help shows every command with its options.
    if (!cli.get_subcommands().empty()) return cli.exit(e);
    std::fputs(cli.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    // --help is a "parse error" of status 0; every other bad argument is a usage error.
    return cli.exit(e) == 0 ? 0 : 2;
  }

  // Reached only after the arguments have parsed, so a bad solve command line ends with status 2
  // before this.
  if (*solve) tickle::RestartWithSymbolsBound(argv);
  // Answered before the assets are looked for, so the question works where none are installed.
  if (hasWindow) return tickle::CanOpenWindow() ? 0 : 1;
  // `top` has to come first: once its folder is found, the other commands inherit it through
  // `top.assets`, and the search runs at most once.
  for (Common* c : {&top, &simOpts, &verifyOpts, &solveOpts, &shotOpts, &demoOpts})
    if (!ResolveAssets(*c, top)) return 1;
  // Runs killed before their end (a timeout, a kill) leave their temporary data behind.
  tickle::RemoveAbandonedTemporaryDataDirs();

  if (*sim) {
    std::string text, error;
    if (!tickle::ReadScriptFile(script, text, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    // Both stay 0 without --window, which RunScript takes as no window; --size is then not even
    // checked.
    int w = 0, h = 0;
    if (simWindow && !ParseSize("", windowSize, w, h)) return 2;
    return RunScript(simOpts, script, text, tracePath, w, h);
  }
  std::vector<int> levels;
  if (*verify) {
    if (!ParseLevels("verify", levelList, levels)) return 2;
    return tickle::RunVerify(levels, jobs, verifyOpts.assets, verifyOpts.dataDir);
  }
  if (*solve) {
    if (!ParseLevels("solve", solveList, levels)) return 2;
    solveOptions.assets = solveOpts.assets;
    return tickle::RunSolve(levels, solveOptions);
  }
  if (*shot) {
    int w = 0, h = 0;
    if (!ParseSize(" screenshot", shotSize, w, h)) return 2;
    double seconds = 0;
    // An empty text means the time is good and `seconds` is set; otherwise it says what is wrong.
    if (std::string problem = tickle::ParseSeconds(shotTime, seconds); !problem.empty()) {
      std::fprintf(stderr, "tickle screenshot: --time: %s\n", problem.c_str());
      return 2;
    }
    tickle::AppOptions options;
    options.assets = shotOpts.assets;
    options.dataDir = shotOpts.dataDir;
    options.temporaryDataDir = shotOpts.dataDir.empty();
    options.seed = shotOpts.seed;
    return tickle::RunScreenshot(options, shotLevel, seconds, shotOut, w, h);
  }
  int windowWidth = 0, windowHeight = 0;
  if (!ParseSize("", windowSize, windowWidth, windowHeight)) return 2;
  // The demo command and --headless are tested first, so neither probes for a display.
  const bool window = !*demo && !headless && tickle::CanOpenWindow();
  // Fails instead of falling back to the headless demo, which would leave the player without the
  // recording asked for.
  if (!record.empty() && !window) {
    std::fprintf(stderr, "tickle: --record needs the window, and no window opens here\n");
    return 1;
  }
  if (window) {
    tickle::AppOptions options;
    options.assets = top.assets;
    options.dataDir = top.dataDir;
    options.seed = top.seed;
    options.headless = false;
    // Set only for a recorded session; an ordinary one runs without the replay clock.
    options.replayClock = !record.empty();
    // Declared before the app, so it is destroyed after it, and its destructor closes the file on
    // every way out of this block.
    tickle::ReplayRecorder recorder;
    std::string error;
    if (!record.empty() && !recorder.Open(record, error)) {
      std::fprintf(stderr, "tickle: %s\n", error.c_str());
      return 2;
    }
    tickle::AppContext app(options);
    if (!app.ok()) return 1;
    tickle::WindowOptions w;
    w.width = windowWidth;
    w.height = windowHeight;
    // A null recorder means that the session is not recorded.
    w.recorder = record.empty() ? nullptr : &recorder;
    return tickle::RunWindow(app, w);
  }
  {
    // The demo command has its own options; a plain start that ended up here without a window uses
    // the top level's.
    Common& opts = *demo ? demoOpts : top;
    std::fprintf(stderr, "tickle: headless demo: level 1 for 20 s of game time\n");
    // The notice above goes to standard error, so standard output carries just the trace. The name
    // "demo" stands where a file name would in script errors.
    return RunScript(opts, "demo", "start\nload 1\nwait 20\n", "-");
  }
  return 0;
}
