/*
 * Plays levels without a player and reports which of them pass. VerifyLevel runs a level twice,
 * first with no input and then through Solve, which acts out the hint steps by dragging cells and
 * returns the reason for a failure. RunVerify does this for a list, either in this process or in
 * forked children that send their result back through a pipe, and prints the results once all are
 * in.
 */
#include "app/verify.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/app_context.h"
#include "app/level_driver.h"
#include "engine/core/log.h"
#include "game/core/game_controller.h"
#include "game/level/cell.h"
#include "game/level/hint.h"
#include "game/level/item_base.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

namespace {

constexpr double kIdleSeconds = 20.0;
// Counted from the start of Solve, so the look at the board and the waits between steps use it up
// too.
constexpr double kSolveSeconds = 60.0;
constexpr double kStepTimeout = 30.0;

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}

/// Plays the hint steps as a player would; with `firstSwapAt` >= 0 the first swap step is made
/// that many seconds into the level, wherever the character is then.
std::string Solve(LevelRun& run, Level* level, double& solvedSeconds, double firstSwapAt = -1) {
  World& w = run.app.world();
  bool firstSwap = true;
  const double start = w.timeExact();
  // The level can go away while frames run, so `ref` is tested after a wait before the level's
  // flags are read.
  Ref<Level> ref(level);
  level->ShowHint();  // the hint tracks the progress of event steps
  RunFramesUntil(w, 0.5, [] { return false; });  // a player looks at the board before the first move
  const auto& hints = level->hints;
  for (size_t i = 0; i < hints.size(); ++i) {
    Hint* step = hints[i].get();
    if (!ref) return "the level went away";
    if (!step) return "hint step " + std::to_string(i) + " is missing";
    if (ref->isLose) return "lost during hint step " + std::to_string(i);
    // A step with an item needs no drag, only time for the character to get there. A loss also
    // ends the wait, and is reported by the checks that follow.
    if (step->itemCollect) {
      bool done = RunFramesUntil(w, kStepTimeout, [&] {
        return !ref || ref->isLose || ref->isWin || HintEventDone(*ref, i);
      });
      if (!done) return "hint step " + std::to_string(i) + ": its item or trap was not reached";
      continue;
    }
    Cell* from = step->originalCell.get();
    Cell* to = step->targetCell.get();
    if (!from || !to) return "hint step " + std::to_string(i) + " has no cells";
    if (firstSwap && firstSwapAt >= 0) {
      // The time already played counts: with `firstSwapAt` 5 and 0.5 s spent looking, 4.5 s are
      // left. The small tolerance keeps a rounding error from failing a swap that is due right
      // now.
      const double left = firstSwapAt - (w.timeExact() - start);
      if (left < -1e-6) return "the steps before the first swap take longer than " + Seconds(firstSwapAt) + " s";
      RunFramesUntil(w, left, [&] { return !ref || ref->isLose || ref->isWin; });
    } else {
      // The result is not used: if the character is still in the way after the timeout, the drag
      // is made anyway.
      RunFramesUntil(w, kStepTimeout, [&] {
        return !ref || ref->isLose || ref->isWin || CharactorClearOf(*ref, *from, *to);
      });
    }
    firstSwap = false;
    if (!ref || ref->isLose) return "lost before hint step " + std::to_string(i);
    if (ref->isWin) break;
    if (!DragCell(w, *from, *to)) return "no main camera to drag with";
  }
  // Only the rest of the limit is waited for: after 12 s of steps, 48 s remain.
  bool won = RunFramesUntil(w, kSolveSeconds - (w.timeExact() - start), [&] {
    return !ref || ref->isWin || ref->isLose;
  });
  if (!ref) return "the level went away";
  if (ref->isLose) return "lost at " + Seconds(w.timeExact() - start) + " s";
  if (!won || !ref->isWin) return "not won within " + Seconds(kSolveSeconds) + " s";
  solvedSeconds = w.timeExact() - start;
  return {};
}

}  // namespace

bool ParseLevelList(const std::string& text, std::vector<int>& levels, std::string& error) {
  levels.clear();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    int a = 0, b = 0;
    char dash = 0, extra = 0;
    // The count of matches tells the forms apart: "12" gives 1 and "1-10" gives 3, while "5-"
    // gives 2 and "1-10x" gives 4, both refused. An empty part, as after the comma in "1,",
    // matches nothing and is refused too.
    int n = std::sscanf(part.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
    if (n == 1) {
      b = a;
    } else if (!(n == 3 && dash == '-')) {
      error = "bad level list \"" + text + "\" (like 1-10,12)";
      return false;
    }
    if (a < 1 || b < a || b > 50) {
      error = "bad level range \"" + part + "\" (levels are 1 to 50)";
      return false;
    }
    for (int l = a; l <= b; ++l) levels.push_back(l);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return !levels.empty();
}

VerifyResult VerifyLevel(int n, const std::filesystem::path& assets, const std::filesystem::path& dataRoot) {
  VerifyResult r;
  r.level = n;
  const std::string head = "Level " + std::to_string(n) + ": ";
  auto dataDir = [&](const char* phase) {
    if (dataRoot.empty()) return std::filesystem::path();
    auto d = dataRoot / ("level-" + std::to_string(n) + "-" + phase);
    std::error_code ec;
    // Leftovers of an earlier check go first, so its saved preferences cannot affect this one.
    std::filesystem::remove_all(d, ec);
    return d;
  };
  LogCapture quiet(true);  // the level's own log lines are not the report
  // Why a level did not load: the first error line of the loader (or of the app before it).
  auto notLoaded = [&] {
    for (const LogCapture::Line& line : quiet.Lines()) {
      if (line.level == LogLevel::Error) return head + "FAILED (does not load: " + line.msg + ")";
    }
    return head + "FAILED (does not load)";
  };
  {
    // The block ends the idle run before the solving run is made, as the world and the preferences
    // are per process.
    LevelRun idle(LevelRun::Options(assets, dataDir("idle")));
    Level* level = idle.Load(n);
    if (!level) {
      r.line = notLoaded();
      return r;
    }
    Ref<Level> ref(level);
    // Only a win fails this phase; losing with no input is accepted and does not stop the wait.
    RunFramesUntil(idle.app.world(), kIdleSeconds, [&] { return !ref || ref->isWin; });
    if (ref && ref->isWin) {
      r.line = head + "FAILED (won with no input)";
      return r;
    }
  }
  LevelRun play(LevelRun::Options(assets, dataDir("solve")));
  Level* level = play.Load(n);
  if (!level) {
    r.line = notLoaded();
    return r;
  }
  if (level->hints.empty()) {
    r.line = head + "FAILED (no hint steps)";
    return r;
  }
  double solved = 0;
  std::string failure = Solve(play, level, solved);
  if (!failure.empty()) {
    r.line = head + "FAILED (" + failure + ")";
    return r;
  }
  r.ok = true;
  r.line = head + "ok (idle " + Seconds(kIdleSeconds) + " s no win; solved in " + Seconds(solved) + " s)";
  return r;
}

bool HintsWinWithFirstSwapAt(int n, const std::filesystem::path& assets, double firstSwapAt) {
  LogCapture quiet(true);
  LevelRun play(LevelRun::Options(assets, {}));
  Level* level = play.Load(n);
  if (!level || level->hints.empty()) return false;
  double solved = 0;
  return Solve(play, level, solved, firstSwapAt).empty();
}

int RunVerify(const std::vector<int>& levels, int jobs, const std::filesystem::path& assets,
              const std::filesystem::path& dataRoot) {
  // Keyed by level, so the report comes out in level order whichever child ends first, and a level
  // listed twice gets one line.
  std::map<int, VerifyResult> results;
  if (jobs <= 1) {
    for (int n : levels) results[n] = VerifyLevel(n, assets, dataRoot);
  } else {
    // Each level in its own process: the world and the preferences are per process.
    std::map<pid_t, std::pair<int, int>> running;  // pid -> (level, read end)
    size_t next = 0;
    // Waits for any child to end, then reads its report: '1' or '0' for the outcome, then the line
    // to print. The exit status is not looked at; a child that died before writing leaves no text,
    // which counts as a crash. The report sits in the pipe until the child has ended, so it must
    // stay small enough for the pipe's buffer.
    auto reap = [&] {
      int status = 0;
      pid_t pid = wait(&status);
      if (pid <= 0) return;
      auto [n, fd] = running[pid];
      running.erase(pid);
      std::string text;
      char buf[512];
      ssize_t got;
      while ((got = read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(got));
      close(fd);
      VerifyResult r;
      r.level = n;
      r.ok = !text.empty() && text[0] == '1';
      r.line = text.size() > 1 ? text.substr(1) : "Level " + std::to_string(n) + ": FAILED (crashed)";
      results[n] = r;
    };
    // A fork copies unwritten output too; emptying the buffers first keeps a child from printing
    // it again.
    std::fflush(stdout);
    std::fflush(stderr);
    // Fills the free places, then reaps one child for each further start. With 3 jobs and 5
    // levels, three start at once and the fourth waits for the first to end.
    while (next < levels.size() || !running.empty()) {
      if (next < levels.size() && int(running.size()) < jobs) {
        int fds[2];
        if (pipe(fds) != 0) {
          results[levels[next]] = VerifyLevel(levels[next], assets, dataRoot);
          ++next;
          continue;
        }
        pid_t pid = fork();
        if (pid == 0) {
          close(fds[0]);
          VerifyResult r = VerifyLevel(levels[next], assets, dataRoot);
          std::string msg = (r.ok ? "1" : "0") + r.line;
          ssize_t ignored = write(fds[1], msg.data(), msg.size());
          (void)ignored;
          close(fds[1]);
          // Leaves at once, without running the exit handlers or flushing the stdio buffers copied
          // from the parent.
          _exit(0);
        }
        // The read in `reap` ends only when no write end is open, so the parent drops its own
        // here, before the next fork could hand it to another child.
        close(fds[1]);
        running[pid] = {levels[next], fds[0]};
        ++next;
      } else {
        reap();
      }
    }
  }
  int passed = 0, failed = 0;
  for (auto& [n, r] : results) {
    std::printf("%s\n", r.line.c_str());
    (r.ok ? passed : failed)++;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

}  // namespace tickle
