#include "app/replay_recorder.h"

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/preferences.h"

namespace tickle {

namespace {

// Floats as the shortest text that reads back as the same float.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// A word a script line keeps as it is: no blanks, comment or command separator.
bool OneWord(const std::string& s) {
  return !s.empty() && s.find_first_of(" \t\r\n\f\v#;") == std::string::npos;
}

}  // namespace

ReplayRecorder::~ReplayRecorder() { Finish(); }

bool ReplayRecorder::Open(const std::filesystem::path& file, std::string& error) {
  out_ = std::fopen(file.c_str(), "w");
  if (!out_) {
    error = "cannot write the replay \"" + file.string() + "\": " + std::strerror(errno);
    return false;
  }
  file_ = file;
  return true;
}

void ReplayRecorder::Write(const std::string& line) {
  if (!out_ || error_) return;
  if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) < 0) error_ = errno ? errno : EIO;
}

void ReplayRecorder::Begin(uint32_t seed, int width, int height, const Preferences& prefs) {
  Write("# Tickle the Ogre replay (tickle " TICKLE_VERSION "): tickle sim FILE plays it again");
  Write("seed " + std::to_string(seed));
  Write("screen " + std::to_string(width) + " " + std::to_string(height));
  for (const auto& [key, value] : prefs.Values()) {
    if (const auto* i = std::get_if<int32_t>(&value); i && OneWord(key)) {
      Write("prefs set " + key + " int " + std::to_string(*i));
    } else if (const auto* f = std::get_if<float>(&value); f && OneWord(key)) {
      Write("prefs set " + key + " float " + Number(*f));
    } else if (const auto* s = std::get_if<std::string>(&value);
               s && OneWord(key) && OneWord(*s) && s->find('/') == std::string::npos) {
      Write("prefs set " + key + " string " + *s);
    } else {
      // Texts of more than a word (or that look like paths) stay on the player's machine.
      Write("# a preference left out: its key or value does not fit a script word");
    }
  }
  Write("start");
}

void ReplayRecorder::Add(const char* verb, Vector2 p, const char* word) {
  if (full_) return;
  // Moves within a frame only change where the pointer is: the last one tells it. Wheel turns
  // within a frame add up.
  if (!calls_.empty() && calls_.back().verb == verb) {
    if (calls_.back().verb == "move") {
      calls_.back().p = p;
      return;
    }
    if (calls_.back().verb == "wheel") {
      calls_.back().p = calls_.back().p + p;
      return;
    }
  }
  calls_.push_back({verb, p, word});
}

void ReplayRecorder::FlushIdle() {
  // `wait` runs round(S * 60) frames; six decimals keep the count exact, an hour at most a line.
  while (idle_ > 0) {
    const int64_t n = std::min<int64_t>(idle_, 3600 * 60);
    char buf[48];
    std::snprintf(buf, sizeof buf, "wait %.6f", double(n) / 60.0);
    Write(buf);
    idle_ -= n;
  }
}

void ReplayRecorder::Pause(bool paused) {
  if (full_) return;
  FlushIdle();
  Write(paused ? "pause" : "resume");
}

void ReplayRecorder::EndFrame() {
  if (full_ || !out_) return;
  if (calls_.empty()) {
    ++idle_;
  } else {
    FlushIdle();
    std::string line;
    for (const Call& c : calls_) {
      if (!line.empty()) line += "; ";
      line += c.verb + " " + (c.word ? std::string(c.word) : Number(c.p.x) + " " + Number(c.p.y));
    }
    Write(line);
    calls_.clear();
  }
  if (++frames_ >= kMaxFrames) {
    FlushIdle();
    full_ = true;
    Log::Warning("[app] the replay holds an hour of play; the rest of the session is not recorded");
  }
}

std::string ReplayRecorder::Finish() {
  if (!out_) return {};
  calls_.clear();  // input of a frame that never ran
  FlushIdle();
  if (std::fclose(out_) != 0 && !error_) error_ = errno ? errno : EIO;
  out_ = nullptr;
  if (!error_) return {};
  return "the replay \"" + file_.string() + "\" is incomplete: " + std::strerror(error_);
}

}  // namespace tickle
