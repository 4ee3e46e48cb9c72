// A world with the services' SDK simulations on its clock, over a temporary assets folder that
// holds the shipped service and ad settings, with every log line (and its frame) and every trace
// record collected. Restart() begins a new run: new SDKs, new world.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "sdk/simulated_sdks.h"

namespace tickle::test {

struct Line {
  LogLevel level;
  std::string msg;
  int64_t frame;
};

struct Rec {
  std::string kind;
  std::vector<TraceField> fields;
  int64_t frame;
  std::string Get(const std::string& key) const {
    for (auto& f : fields)
      if (f.key == key) {
        if (auto* s = std::get_if<std::string>(&f.value)) return *s;
        if (auto* j = std::get_if<TraceField::Json>(&f.value)) return j->text;
      }
    return {};
  }
};

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = MakeTemporaryDir("tickle-services");
    const fs::path shipped = fs::path(TICKLE_SOURCE_DIR) / "assets";
    for (const char* f : {"ServicesSettings.json", "AdmobSettings.json", "MaxSettings.json", "RemoteConfig.json"})
      fs::copy_file(shipped / f, root_ / f);
    Resources::UnloadAll();
    Resources::SetRoot(root_);
    Log::SetStderr(false);
    logSink_ = Log::AddSink([this](LogLevel level, std::string_view msg) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(msg), FrameNow()});
    });
    traceSink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& f) {
      std::lock_guard lock(mutex_);
      records_.push_back({std::string(kind), f, FrameNow()});
    });
  }

  void TearDown() override {
    Stop();
    Trace::RemoveSink(traceSink_);
    Log::RemoveSink(logSink_);
    Log::SetStderr(true);
    Resources::UnloadAll();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void WriteAsset(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  std::filesystem::path root() const { return root_; }

  /// A new run: SDKs serving `remoteUrl` (the shipped asset address when empty) and a fresh world.
  void Restart(const std::string& remoteUrl = "asset:RemoteConfig.json") {
    Stop();
    sdk::SimulatedSdksOptions o;
    o.remoteConfigUrl = remoteUrl;
    o.assetRoot = root_;
    o.dataDir = root_;
    sdks = std::make_unique<sdk::SimulatedSdks>(o);
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    HookClock();
    std::lock_guard lock(mutex_);
    lines_.clear();
    records_.clear();
  }
  /// The SDKs' clock follows the world's frames, and records from SDK threads learn the frame.
  void HookClock() {
    world->SetBeginFrameHook([this, clock = &sdks->clock()](double now) {
      sdkFrame_ = world->frameCount();
      clock->Advance(now);
    });
  }
  /// The frame now: read from the world on the main thread, else the frame the SDKs last saw.
  int64_t FrameNow() const {
    if (std::this_thread::get_id() != mainThread_) return sdkFrame_;
    return world ? world->frameCount() : -1;
  }

  void Stop() {
    if (world) world->Quit();
    world.reset();
    sdks.reset();
  }
  void Frames(double seconds) { world->RunFor(seconds); }

  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<Rec> Records(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    std::vector<Rec> out;
    for (auto& r : records_)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  /// The first line equal to `msg`, or null.
  const Line* Find(const std::vector<Line>& lines, const std::string& msg) const {
    for (auto& l : lines)
      if (l.msg == msg) return &l;
    return nullptr;
  }
  bool Has(const std::string& msg) const {
    auto lines = Lines();
    return Find(lines, msg) != nullptr;
  }
  /// True when every message of `msgs` was logged, in that order.
  ::testing::AssertionResult InOrder(const std::vector<std::string>& msgs) const {
    auto lines = Lines();
    size_t at = 0;
    for (const std::string& m : msgs) {
      while (at < lines.size() && lines[at].msg != m) ++at;
      if (at == lines.size()) return ::testing::AssertionFailure() << "missing, or out of order: \"" << m << "\"";
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  size_t Count(LogLevel level, const std::string& fragment) const {
    size_t n = 0;
    for (auto& l : Lines())
      if (l.level == level && l.msg.find(fragment) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<sdk::SimulatedSdks> sdks;
  std::unique_ptr<World> world;

 private:
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  std::vector<Rec> records_;
  int logSink_ = 0, traceSink_ = 0;
  const std::thread::id mainThread_ = std::this_thread::get_id();
  std::atomic<int64_t> sdkFrame_{-1};
};

}  // namespace tickle::test
