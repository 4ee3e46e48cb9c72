// AnimationAssets: file lookup under the assets root, the per-kind caches and JSON entry points.
#include "engine/anim/animation_assets.h"

#include <map>
#include <mutex>

#include "engine/anim/animation_json.h"

namespace tickle {

namespace {

// Turns JSON files into shared, read-only clips, controllers and skeleton data, parsing each path
// once. The Load functions go through LoadCached, which normalises the path, checks the cache,
// finds and reads the file and hands its text to a parser; the Parse functions use the same
// parsers on text from the caller and bypass the caches. Problems are collected under the source's
// name, and failure is returned as a null pointer. One mutex guards the caches, root and resolver.
struct Caches {
  std::recursive_mutex mutex;  // a controller load may load clips
  std::string root = "assets";
  AnimationAssets::Resolver resolver;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
  std::map<std::string, std::shared_ptr<const SkeletonData>, std::less<>> skeletons;
};
Caches& State() {
  // Built on first use, so a static initialiser in another source file can already set the
  // resolver.
  static Caches caches;
  return caches;
}

// Gives different spellings of a path one cache key: "/anim/walk.json" and "anim/walk" both become
// "anim/walk".
std::string Normalize(std::string_view path) {
  if (path.ends_with(".json")) path.remove_suffix(5);
  while (path.starts_with("/")) path.remove_prefix(1);
  return std::string(path);
}

std::string Stem(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (path.ends_with(".json")) path.remove_suffix(5);
  return std::string(path);
}

// Parses text into `out`; reports a syntax error as one problem. The JSON library signals errors
// by exception, which stops here.
bool ParseText(std::string_view text, animjson::Problems& p, nlohmann::json& out) {
  // Runs before the parser sees the text; a non-empty result is the message to report.
  if (std::string tooBig = content::CheckJson(text); !tooBig.empty()) {
    p.Add("", tooBig);
    return false;
  }
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    // Drops the library's tag, as in "[json.exception.parse_error.101] ", up to and including the
    // "] ".
    if (const size_t close = what.find("] "); what.starts_with("[json") && close != what.npos)
      what.erase(0, close + 2);
    p.Add("", "invalid JSON: " + what);
    return false;
  }
}

bool ReadFile(const std::string& file, animjson::Problems& p, std::string& text) {
  std::string problem;
  if (content::ReadFile(file, text, problem)) return true;
  p.Add("", problem);
  return false;
}

std::shared_ptr<const AnimationClip> ParseClipDoc(std::string_view text, animjson::Problems& p,
                                                  std::string_view defaultName) {
  nlohmann::json j;
  if (!ParseText(text, p, j)) return nullptr;
  // ReadClip may return a clip and still have reported problems. Comparing the count rejects such
  // a clip, whatever was in the list beforehand.
  const int before = p.count();
  if (j.is_object()) animjson::CheckVersion(j, p);
  auto clip = animjson::ReadClip(j, "", p);
  if (!clip || p.count() != before) return nullptr;
  if (clip->name.empty()) clip->name = std::string(defaultName);
  return clip;
}

std::shared_ptr<const AnimatorController> ParseControllerDoc(std::string_view text,
                                                             animjson::Problems& p,
                                                             std::string_view defaultName) {
  nlohmann::json j;
  if (!ParseText(text, p, j)) return nullptr;
  auto c = animjson::ReadController(j, p);
  if (c && c->name.empty()) c->name = std::string(defaultName);
  return c;
}

std::shared_ptr<const SkeletonData> ParseSkeletonDoc(std::string_view text, animjson::Problems& p,
                                                     std::string_view defaultName) {
  nlohmann::json j;
  if (!ParseText(text, p, j)) return nullptr;
  auto s = animjson::ReadSkeletonData(j, p);
  if (s && s->name.empty()) s->name = std::string(defaultName);
  return s;
}

// The lock is held through reading and parsing, so two threads can't load the same path twice; a
// second one waits and then finds the cached entry. Nested loads on the same thread pass because
// the mutex is recursive.
template <class T, class Parse>
std::shared_ptr<const T> LoadCached(
    std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache, std::string_view path,
    Parse parse) {
  Caches& s = State();
  std::lock_guard lock(s.mutex);
  const std::string key = Normalize(path);
  // The entry found may be null, which means an earlier load of this path failed.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // A resolver replaces the root entirely. Without one, root "assets" and key "anim/walk" give
  // "assets/anim/walk.json".
  AnimationFile file =
      s.resolver ? s.resolver(key) : AnimationFile{s.root + "/" + key + ".json", {}};
  if (file.display.empty()) file.display = file.file;
  animjson::Problems problems(file.display);
  std::shared_ptr<const T> result;
  if (std::string text; ReadFile(file.file, problems, text))
    result = parse(text, problems, Stem(key));
  // Failures are stored as well, so a bad file is read and reported once, and isn't tried again
  // until UnloadAll.
  cache[key] = result;
  return result;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationAssets::LoadClip(std::string_view path) {
  // Only a reference to the map is taken here, outside the lock; LoadCached locks before touching
  // its contents.
  return LoadCached(State().clips, path, ParseClipDoc);
}

std::shared_ptr<const AnimatorController> AnimationAssets::LoadController(std::string_view path) {
  return LoadCached(State().controllers, path, ParseControllerDoc);
}

std::shared_ptr<const SkeletonData> AnimationAssets::LoadSkeletonData(std::string_view path) {
  return LoadCached(State().skeletons, path, ParseSkeletonDoc);
}

// The source is never opened: it labels problems, and its stem names a clip that has no name of
// its own, so "anim/walk.json" gives "walk".
std::shared_ptr<const AnimationClip> AnimationAssets::ParseClip(std::string_view json,
                                                                std::string_view source) {
  animjson::Problems p{std::string(source)};
  return ParseClipDoc(json, p, Stem(source));
}

std::shared_ptr<const AnimatorController> AnimationAssets::ParseController(
    std::string_view json, std::string_view source) {
  animjson::Problems p{std::string(source)};
  return ParseControllerDoc(json, p, Stem(source));
}

std::shared_ptr<const SkeletonData> AnimationAssets::ParseSkeletonData(std::string_view json,
                                                                       std::string_view source) {
  animjson::Problems p{std::string(source)};
  return ParseSkeletonDoc(json, p, Stem(source));
}

// Trailing slashes go because LoadCached adds its own, but a lone "/" stays. Assets already cached
// are kept, and the root has no effect while a resolver is set.
void AnimationAssets::SetRoot(std::string root) {
  std::lock_guard lock(State().mutex);
  while (root.size() > 1 && root.ends_with('/')) root.pop_back();
  State().root = std::move(root);
}

// Returns a copy, since a reference would outlive the lock.
std::string AnimationAssets::Root() {
  std::lock_guard lock(State().mutex);
  return State().root;
}

void AnimationAssets::SetResolver(Resolver resolver) {
  std::lock_guard lock(State().mutex);
  State().resolver = std::move(resolver);
}

// Assets still held elsewhere stay alive through their shared pointers; a later load of the same
// path reads the file again and makes a separate object.
void AnimationAssets::UnloadAll() {
  Caches& s = State();
  std::lock_guard lock(s.mutex);
  s.clips.clear();
  s.controllers.clear();
  s.skeletons.clear();
}

}  // namespace tickle
