/*
 * Runs a scenario script against the app line by line: each line is cut at "#", split into words
 * and carried out before the next is read. RunLine picks the command, while lines of pointer,
 * wheel and key input joined by ";" go through RunSameFrame and share one frame. The first failure
 * goes through Fail, which stores the message with script name and line number, and Run then stops
 * with status 2. Settings such as seed, screen and preferences are accepted only until the app has
 * started, which `start`, `load`, `tap` and `scroll` bring about.
 */
#include "app/scenario.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/ads_command.h"
#include "app/app_context.h"
#include "app/key_actions.h"
#include "app/level_driver.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_scroller.h"
#include "engine/ui/ui_raycaster.h"
#include "engine/view/screen.h"
#include "game/core/game_controller.h"
#include "game/level/cell.h"
#include "game/level/hint.h"
#include "game/level/item_base.h"
#include "game/level/level.h"
#include "sdk/simulated_sdks.h"
#include "game/ui/ui_controller.h"

namespace tickle {

namespace {
// Splits at whitespace and knows no quotes, so a value with blanks has to be joined again by its
// command. A blank line gives no words.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The input of one frame: these share a line, separated by ";".
bool IsFrameCall(const std::string& word) {
  return word == "press" || word == "move" || word == "release" || word == "wheel" || word == "key";
}
}  // namespace

// Shared with the screenshot command's --time, so it returns the problem as text instead of using
// Fail. `out` is left alone when the text is not empty.
std::string ParseSeconds(const std::string& word, double& out) {
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  // The whole word has to be a number: "20s" stops at the "s" and is refused.
  if (end == word.c_str() || *end != '\0') return "bad number \"" + word + "\"";
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(v >= 0 && v <= kMaxSeconds))
    return "bad time \"" + word + "\" (seconds from 0 to " + std::to_string(int(kMaxSeconds)) + ")";
  out = v;
  return {};
}

ScenarioRunner::ScenarioRunner(AppContext& app, std::string scriptName)
    : app_(app), scriptName_(std::move(scriptName)) {}

// Returns 0 when the script ran to its end or quit, and 2 at the first error; the lines before
// that one have already taken effect.
int ScenarioRunner::Run(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  line_ = 0;
  while (!quit_ && std::getline(in, raw)) {
    ++line_;
    // The cut happens before any splitting, so a "#" inside a value starts a comment too. The
    // replay recorder leaves out preferences that contain one for this reason.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    // Only a line that starts with a frame's input splits at ";"; elsewhere it is part of a value
    // (a remote configuration list, a push message's body).
    if (auto semicolon = raw.find(';'); semicolon != std::string::npos) {
      // A line that begins with ";" has an empty head and also goes to RunSameFrame, which reports
      // the empty command.
      auto head = SplitWords(raw.substr(0, semicolon));
      if (head.empty() || IsFrameCall(head[0])) {
        if (!RunSameFrame(raw)) return 2;
        continue;
      }
    }
    auto words = SplitWords(raw);
    if (words.empty()) continue;
    if (!RunLine(words)) return 2;
  }
  return 0;
}

// Returns false so that a caller can write `return Fail(...)`. A message reads like "demo:2: bad
// number".
bool ScenarioRunner::Fail(const std::string& message) {
  error_ = scriptName_ + ":" + std::to_string(line_) + ": " + message;
  return false;
}

bool ScenarioRunner::ParseFloat(const std::string& word, float& out) {
  // Cleared first because strtod sets errno on a range error but does not reset it on success; an
  // old ERANGE would refuse a good number.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  // Finite as a float too: 1e39 is a fine double and an infinite float.
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(float(v)))
    return Fail("bad number \"" + word + "\"");
  out = float(v);
  return true;
}

bool ScenarioRunner::ParseSeconds(const std::string& word, double& out) {
  // The qualifier is needed: inside the class the plain name means this member, which would call
  // itself.
  std::string problem = tickle::ParseSeconds(word, out);
  return problem.empty() || Fail(problem);
}

bool ScenarioRunner::ParseInt(const std::string& word, int& out) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  // The range is checked on the wider `long` before the cast, so 2147483648 is an error and does
  // not wrap to a negative number.
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return Fail("bad whole number \"" + word + "\"");
  out = int(v);
  return true;
}

// Commands that need the play scene call this themselves, so a script may leave out `start`. Once
// the app has started it does nothing and runs no extra frame.
bool ScenarioRunner::EnsureStarted() {
  if (app_.started()) return true;
  if (!app_.Start()) return Fail("the play scene \"Scenes/Play\" did not load");
  app_.world().Frame();  // the scene's first frame: its start-up flow runs
  return true;
}

void ScenarioRunner::Frames(double seconds) { app_.world().RunFor(seconds); }

// Expects at least one word, which Run makes sure of. Commands check their arguments before they
// act, and a false result means that Fail has set the message.
bool ScenarioRunner::RunLine(const std::vector<std::string>& w) {
  const std::string& cmd = w[0];
  // `n` counts the command word too: expect(3) for `drag` reports that it takes 2 arguments.
  auto expect = [&](size_t n) {
    if (w.size() != n) return Fail("\"" + cmd + "\" takes " + std::to_string(n - 1) + " argument(s)");
    return true;
  };
  World& world = app_.world();

  if (cmd == "screen") {
    if (!expect(3)) return false;
    // Settings that the start-up flow has to find in place are refused once it has run, instead of
    // taking effect too late without notice.
    if (app_.started()) return Fail("\"screen\" must come before \"start\"");
    int width = 0, height = 0;
    if (!ParseInt(w[1], width) || !ParseInt(w[2], height)) return false;
    if (width < 1 || height < 1) return Fail("screen size must be positive");
    // A screen of another shape than the game's shows it letterboxed, as the window does.
    const Viewport game = FitAspect(width, height, kGameAspects);
    // The full size is remembered for Shot, while the game itself gets only the part that fits its
    // aspect range.
    screenWidth_ = width;
    screenHeight_ = height;
    Screen::SetResolution(game.width, game.height);
    return true;
  }
  if (cmd == "prefs") {
    if (w.size() != 5 || w[1] != "set") return Fail("usage: prefs set KEY int|float|string VALUE");
    if (app_.started()) return Fail("\"prefs set\" must come before \"start\"");
    Preferences& prefs = Preferences::Main();
    if (w[3] == "int") {
      int v = 0;
      if (!ParseInt(w[4], v)) return false;
      prefs.SetInt(w[2], v);
    } else if (w[3] == "float") {
      float v = 0;
      if (!ParseFloat(w[4], v)) return false;
      prefs.SetFloat(w[2], v);
    } else if (w[3] == "string") {
      // A string value is a single word, as the check for exactly five words allows no more.
      prefs.SetString(w[2], w[4]);
    } else {
      return Fail("unknown preference type \"" + w[3] + "\" (int, float or string)");
    }
    return true;
  }
  if (cmd == "remote") {
    if (w.size() < 3) return Fail("usage: remote KEY VALUE");
    if (app_.started()) return Fail("\"remote\" must come before \"start\"");
    std::string value = w[2];
    // The words are joined with one blank each, so longer runs of blanks in the script shrink to
    // one.
    for (size_t i = 3; i < w.size(); ++i) value += " " + w[i];
    app_.sdks().cloud().remoteConfigSim().SetOverride(w[1], value);
    return true;
  }
  if (cmd == "ads") {
    // Gets the words after `ads` only. Unlike the settings around it, this command is accepted
    // before and after the start.
    std::string error = ApplyAdsCommand(app_.sdks().ads(), std::vector<std::string>(w.begin() + 1, w.end()));
    return error.empty() ? true : Fail(error);
  }
  if (cmd == "seed") {
    if (!expect(2)) return false;
    if (app_.started()) return Fail("\"seed\" must come before \"start\"");
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(w[1].c_str(), &end, 10);
    // The minus sign is tested by hand because strtoull accepts "-1" and wraps it to a huge value.
    // 4294967295 passes and 4294967296 is refused.
    if (w[1][0] == '-' || end == w[1].c_str() || *end != '\0' || errno == ERANGE || v > UINT32_MAX)
      return Fail("bad seed \"" + w[1] + "\" (a whole number from 0 to 4294967295)");
    world.random().Seed(uint32_t(v));
    return true;
  }
  if (cmd == "services") return RunServices(w);
  if (cmd == "push") {
    if (w.size() < 3) return Fail("usage: push TITLE BODY");
    if (!app_.started()) return Fail("\"push\" needs a started app (\"start\" first)");
    sdk::PushMessage m;
    // The title is one word; the third word and everything after it form the body.
    m.notification = sdk::PushNotification{w[1], w[2], std::nullopt};
    for (size_t i = 3; i < w.size(); ++i) m.notification->body += " " + w[i];
    app_.sdks().cloud().messagingSim().Deliver(std::move(m));
    return true;
  }
  if (cmd == "start") {
    if (!expect(1)) return false;
    return EnsureStarted();
  }
  if (cmd == "load") {
    if (!expect(2)) return false;
    int n = 0;
    // The number is read first, so a bad one fails without starting the app.
    if (!ParseInt(w[1], n) || !EnsureStarted()) return false;
    if (!GameController::instance) return Fail("the play scene has no GameController");
    OpenLevel(n);  // a level that does not load is the template's error line, not the script's
    return true;
  }
  if (cmd == "wait") {
    if (!expect(2)) return false;
    double s = 0;
    if (!ParseSeconds(w[1], s)) return false;
    Frames(s);
    return true;
  }
  if (IsFrameCall(cmd)) {
    if (!FrameCall(w)) return false;
    // A lone input line is a frame of its own: the input is fed, then one frame handles it. A key
    // that quit the game skips that frame.
    if (!quit_) world.Frame();
    return true;
  }
  if (cmd == "shot") {
    if (!expect(2)) return false;
    return Shot(w[1]);
  }
  if (cmd == "drag") {
    if (!expect(3)) return false;
    int a = 0, b = 0;
    if (!ParseInt(w[1], a) || !ParseInt(w[2], b)) return false;
    if (!GameController::CurrentLevel()) return Fail("drag: no level is loaded");
    Cell* from = BoardCell(a);
    Cell* to = BoardCell(b);
    // Names the cell that is missing: `a` when the first is null, even if both are, else `b`.
    if (!from || !to) return Fail("drag: the board has no cell " + std::to_string(from ? b : a));
    if (!DragCell(world, *from, *to)) return Fail("drag: there is no main camera");
    return true;
  }
  if (cmd == "tap") {
    if (!expect(2) || !EnsureStarted()) return false;
    Button* button = FindButton(world, w[1]);
    if (!button) return Fail("tap: no active button named \"" + w[1] + "\"");
    // FindButton prefers a button that can be pressed, so this is reached when no active one of
    // that name is interactable.
    if (!button->IsInteractable()) return Fail("tap: the button \"" + w[1] + "\" is disabled");
    RectTransform* rect = button->gameObject()->GetComponent<RectTransform>();
    if (!rect) return Fail("tap: the button \"" + w[1] + "\" has no rectangle");
    TapAt(world, UiRaycaster::ScreenPointOf(*rect));
    return true;
  }
  if (cmd == "scroll") {
    if (!expect(2)) return false;
    float dy = 0;
    // The distance is in screen pixels, positive for a drag upwards.
    if (!ParseFloat(w[1], dy) || !EnsureStarted()) return false;
    RecyclingScroller* scroller = ActiveScroller(world);
    if (!scroller) return Fail("scroll: no list is shown");
    DragScroller(world, *scroller, dy);
    return true;
  }
  if (cmd == "until") {
    // These two forms have their own argument counts, so they branch off before the check for
    // three words.
    if (w.size() >= 2 && (w[1] == "clear" || w[1] == "step")) return UntilOnBoard(w);
    if (!expect(3)) return false;
    double s = 0;
    if (!ParseSeconds(w[2], s)) return false;
    const std::string& what = w[1];
    // Looked up again at each test, because the current level may change while the frames run;
    // having no level counts as not reached yet.
    auto level = [] { return GameController::CurrentLevel(); };
    bool ok = false;
    if (what == "win") {
      ok = RunFramesUntil(world, s, [&] { Level* l = level(); return l && l->isWin; });
    } else if (what == "lose") {
      ok = RunFramesUntil(world, s, [&] { Level* l = level(); return l && l->isLose; });
    } else if (what == "popup") {
      ok = RunFramesUntil(world, s, [] { return UIController::instance && UIController::instance->IsPopupOpen(); });
    } else {
      return Fail("until needs win, lose, popup, clear or step, not \"" + what + "\"");
    }
    // Running out of time is a script error, so `until` also serves as a check that the event
    // happens.
    if (!ok) return Fail("until " + what + ": not reached within " + w[2] + " s");
    return true;
  }
  if (cmd == "pause" || cmd == "resume") {
    if (!expect(1)) return false;
    world.SetPaused(cmd == "pause");
    return true;
  }
  if (cmd == "quit") {
    if (!expect(1)) return false;
    // Run tests this before it reads the next line and then returns 0; the rest of the script is
    // not looked at.
    quit_ = true;
    return true;
  }
  return Fail("unknown command \"" + cmd + "\"");
}

// `until clear A B S` waits for the moment a player swaps cells A and B, `until step I S` for
// the item or trap of hint step I; either ends early once the level is decided.
bool ScenarioRunner::UntilOnBoard(const std::vector<std::string>& w) {
  const bool clear = w[1] == "clear";
  // Counts all the words: `until clear 3 4 10` has five, `until step 2 10` has four. The time is
  // the last word in both, hence `w.back()` below.
  const size_t words = clear ? 5 : 4;
  if (w.size() != words)
    return Fail("\"until " + w[1] + "\" takes " + std::to_string(words - 1) + " argument(s)");
  int a = 0, b = 0;
  double s = 0;
  if (!ParseInt(w[2], a) || (clear && !ParseInt(w[3], b)) || !ParseSeconds(w.back(), s)) return false;
  Level* level = GameController::CurrentLevel();
  if (!level) return Fail("until " + w[1] + ": no level is loaded");
  // Frames run while the condition is pending, so it holds Refs and tests them on each call. A
  // level or cell that has gone ends the wait as a success, as a win or loss does.
  Ref<Level> ref(level);
  std::function<bool()> done;
  if (clear) {
    Cell* from = BoardCell(a);
    Cell* to = BoardCell(b);
    if (!from || !to) return Fail("until clear: the board has no cell " + std::to_string(from ? b : a));
    Ref<Cell> fromRef(from), toRef(to);
    done = [ref, fromRef, toRef] {
      return !ref || !fromRef || !toRef || ref->isWin || ref->isLose ||
             CharactorClearOf(*ref, *fromRef, *toRef);
    };
  } else {
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. An empty
    // slot in the list counts as no hint either.
    const Hint* hint = a >= 0 && size_t(a) < level->hints.size() ? level->hints[size_t(a)].get() : nullptr;
    if (!hint) return Fail("until step: the level has no hint step " + w[2]);
    // HintEventDone stays false for a swap step, so waiting for one would just use up the time.
    if (!hint->itemCollect) return Fail("until step: hint step " + w[2] + " is a swap, not an item or trap");
    const size_t step = size_t(a);
    done = [ref, step] { return !ref || ref->isWin || ref->isLose || HintEventDone(*ref, step); };
  }
  if (!RunFramesUntil(app_.world(), s, done))
    return Fail("until " + w[1] + ": not reached within " + w.back() + " s");
  return true;
}

// Feeds one input and runs no frame; that is left to RunLine or RunSameFrame, which lets several
// inputs share a frame.
bool ScenarioRunner::FrameCall(const std::vector<std::string>& w) {
  if (w[0] == "key") {
    if (w.size() != 2) return Fail("\"key\" takes 1 argument(s)");
    std::optional<KeyAction> action = KeyActionNamed(w[1]);
    if (!action) return Fail("key: unknown key \"" + w[1] + "\" (" + KeyActionNames() + ")");
    // Back on the main menu quits the game, as in the window: the run ends here.
    if (!ApplyKeyAction(*action, app_.world())) quit_ = true;
    return true;
  }
  if (w.size() != 3) return Fail("\"" + w[0] + "\" takes 2 argument(s)");
  float x = 0, y = 0;
  if (!ParseFloat(w[1], x) || !ParseFloat(w[2], y)) return false;
  PointerInput& input = app_.world().input();
  // The callers let through only the five input words and `key` has returned above, so exactly one
  // of these applies.
  if (w[0] == "press") input.Press({x, y});
  if (w[0] == "move") input.Move({x, y});
  if (w[0] == "release") input.Release({x, y});
  if (w[0] == "wheel") input.Scroll({x, y});
  return true;
}

// "press X Y; move X Y; key enter; wheel 0 1": the input of one frame, in order.
bool ScenarioRunner::RunSameFrame(const std::string& line) {
  std::istringstream in(line);
  std::string part;
  // The line is split and its command words are checked before anything is fed, so a stray command
  // at its end does not leave half the input applied.
  std::vector<std::vector<std::string>> calls;
  while (std::getline(in, part, ';')) {
    auto words = SplitWords(part);
    if (words.empty()) return Fail("an empty command between \";\"");
    if (!IsFrameCall(words[0]))
      return Fail("only press, move, release, wheel and key share a line, not \"" + words[0] + "\"");
    calls.push_back(std::move(words));
  }
  // getline yields no last part after a closing ";", so "press 1 2;" would pass the loop. Here the
  // last character that is not blank is compared with the last ";" instead.
  if (line.find_last_not_of(" \t\r") == line.rfind(';')) return Fail("an empty command after \";\"");
  for (const auto& call : calls) {
    if (!FrameCall(call)) return false;
    // The remaining inputs of the line are dropped, and Run ends with 0.
    if (quit_) return true;  // the game quit before the frame ran
  }
  // One frame for the whole line, however many inputs it holds.
  app_.world().Frame();
  return true;
}

// A picture of what the screen shows now, without running a frame. The file stays inside the
// folder the run started in: a shared script never writes elsewhere.
bool ScenarioRunner::Shot(const std::string& file) {
  std::filesystem::path path(file);
  bool inside = path.is_relative() && path.extension() == ".png";
  // Compares whole path components: "a/../b.png" is refused, while "a..b.png" is an ordinary file
  // name.
  for (const auto& part : path) inside = inside && part != "..";
  if (!inside) return Fail("shot: \"" + file + "\" must be a relative .png path without \"..\"");
  if (!shot_) return Fail("shot: this run draws no pictures");
  // After a `screen` command the picture has the full size given there, bars included; without one
  // it has the game's own resolution.
  const bool own = screenWidth_ > 0;
  const std::string problem = shot_(app_.world(), file, own ? screenWidth_ : Screen::width(),
                                    own ? screenHeight_ : Screen::height());
  if (!problem.empty()) return Fail("shot: " + problem);
  Log::Info("[app] shot: " + file + " written");
  return true;
}

bool ScenarioRunner::RunServices(const std::vector<std::string>& w) {
  if (w.size() != 3) return Fail("usage: services dependency|fetch|latency|network|clock VALUE");
  sdk::SimulatedSdks& sdks = app_.sdks();
  const std::string& what = w[1];
  const std::string& v = w[2];
  // Used by `dependency` and `fetch`; network, latency and clock may change in the middle of a
  // run.
  auto beforeStart = [&] {
    if (app_.started()) return Fail("\"services " + what + "\" must come before \"start\"");
    return true;
  };
  if (what == "dependency") {
    if (!beforeStart()) return false;
    if (v == "available") sdks.cloud().SetDependencyStatus(sdk::DependencyStatus::Available);
    else if (v == "missing") sdks.cloud().SetDependencyStatus(sdk::DependencyStatus::UnavailableMissing);
    else return Fail("services dependency needs available or missing, not \"" + v + "\"");
    return true;
  }
  if (what == "fetch") {
    if (!beforeStart()) return false;
    sdk::FetchFault fault;
    if (v == "success") fault = sdk::FetchFault::None;
    else if (v == "error") fault = sdk::FetchFault::Error;
    else if (v == "throttled") fault = sdk::FetchFault::Throttled;
    else if (v == "timeout") fault = sdk::FetchFault::Timeout;
    else return Fail("services fetch needs success, error, throttled or timeout, not \"" + v + "\"");
    sdks.cloud().remoteConfigSim().SetNextFetchFault(fault);
    return true;
  }
  if (what == "network") {
    // Checked before the assignment, which would otherwise read any other word as offline.
    if (v != "online" && v != "offline") return Fail("services network needs online or offline, not \"" + v + "\"");
    sdks.env().online = v == "online";
    return true;
  }
  float seconds = 0;
  if (what == "latency") {
    if (!ParseFloat(v, seconds)) return false;
    if (seconds < 0 || seconds > 3600) return Fail("services latency needs 0 to 3600 s");
    sdks.env().latencySeconds = seconds;
    return true;
  }
  if (what == "clock") {
    // The sign is required to show that the value is a step and not a time of day. A failed
    // ParseFloat has already set a message, which this one replaces.
    if (v.empty() || v[0] != '+' || !ParseFloat(v.substr(1), seconds)) return Fail("services clock needs +SECONDS");
    // "+-5" gets past the sign test and parses as -5, so it is caught here.
    if (seconds < 0) return Fail("services clock only moves ahead");
    sdks.clock().AddWallClockSeconds(seconds);
    return true;
  }
  return Fail("unknown services setting \"" + what + "\" (dependency, fetch, latency, network or clock)");
}

}  // namespace tickle
