// The asset cache: one entry per (type, resource path), loaded by the type's loader and kept
// until UnloadUnused finds nothing else holding it. Templates load through the built-in loader.
#include "engine/io/resources.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/content_bounds.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"

namespace tickle {

namespace {
namespace fs = std::filesystem;

// Extensions carry their dot, since they are compared with what std::filesystem's extension()
// returns, and their order is the search order.
struct LoaderEntry {
  std::vector<std::string> extensions;
  std::function<std::shared_ptr<const void>(const AssetFile&)> load;
};

// Shared by the whole cache and guarded by the mutex. ExtensionsOf takes the state without locking
// it, so its caller must already hold the lock.
struct State {
  // Recursive: compiling a template loads its nested templates and assets.
  std::recursive_mutex mutex;
  bool rootSet = false;
  fs::path root;
  std::unordered_map<std::type_index, LoaderEntry> loaders;
  // Keyed by type as well as path, so one path loaded as two types gives two entries. The value is
  // type-erased; the type in the key is what makes the cast back in Load<T> valid.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, std::less<>> cache;
  uint64_t fileReads = 0;
};
State& S() {
  // Built on first call, so a loader can be registered during static initialization without
  // depending on the order of source files.
  static State state;
  return state;
}

// Without SetRoot: the nearest "assets" folder at or above the executable's folder (never the
// current directory, which depends on where the program was started).
fs::path FindDefaultRoot() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "assets";
  for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "assets", ec)) return dir / "assets";
    // The parent of "/" is "/" itself, so an absolute path does not become empty and the walk has
    // to end here.
    if (dir == dir.parent_path()) break;
  }
  return exe.parent_path() / "assets";
}

const std::vector<std::string>* ExtensionsOf(State& s, std::type_index type) {
  static const std::vector<std::string> kTemplate = {".json"};
  // Templates are answered before the loader table is consulted, so they need no registration and
  // an entry registered for Template has no effect on them.
  if (type == typeid(Template)) return &kTemplate;
  auto it = s.loaders.find(type);
  return it == s.loaders.end() ? nullptr : &it->second.extensions;
}

// The file for `path`: with an extension of the type's own, as given; else the first extension
// whose file exists. Empty when there is none.
fs::path FindFile(const std::vector<std::string>& extensions, std::string_view path) {
  std::error_code ec;
  std::string ext = fs::path(path).extension().string();
  // An extension counts only if the type lists it. For a template, "Levels/v1.2" has the extension
  // ".2", which is not listed, so the search below tries "Levels/v1.2.json". A listed extension is
  // final: if that file is missing, the others are not tried.
  for (const std::string& e : extensions)
    if (!ext.empty() && e == ext) {
      fs::path f = Resources::Root() / fs::path(path);
      return fs::is_regular_file(f, ec) ? f : fs::path();
    }
  for (const std::string& e : extensions) {
    fs::path f = Resources::FilePath(path, e);
    if (fs::is_regular_file(f, ec)) return f;
  }
  return {};
}
// "Notes/a.txt" and "Notes/a" name the same asset when .txt is the type's extension.
std::string CacheKey(const std::vector<std::string>& extensions, std::string_view path) {
  std::string ext = fs::path(path).extension().string();
  // "Notes/a.txt" has 11 characters and ".txt" has 4, so the key is the first 7, "Notes/a". An
  // unlisted extension stays part of the key.
  for (const std::string& e : extensions)
    if (!ext.empty() && e == ext) return std::string(path.substr(0, path.size() - ext.size()));
  return std::string(path);
}
}  // namespace

// Changes only where later lookups go. Entries already cached stay and are returned as before, so
// the root has to be set before the first load.
void Resources::SetRoot(std::filesystem::path root) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.root = std::move(root);
  s.rootSet = true;
}

std::filesystem::path Resources::Root() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.rootSet) {
    s.root = FindDefaultRoot();
    s.rootSet = true;
  }
  return s.root;
}

std::filesystem::path Resources::FilePath(std::string_view path, std::string_view extension) {
  fs::path f = Root() / fs::path(path);
  // Appends the text and replaces nothing, so a dot inside the asset's name survives.
  f += extension;
  return f;
}

std::string Resources::DisplayPath(const std::filesystem::path& file) {
  if (file.is_relative()) return file.generic_string();
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec) {
    // The comparison is purely on the text, so it also works for files that do not exist. With
    // /game as working directory, /game/assets/a.json is shown as assets/a.json, while
    // /data/a.json would begin with ".." and keeps its full path.
    fs::path rel = file.lexically_relative(cwd);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return file.generic_string();
}

void Resources::RegisterLoaderOf(std::type_index type, std::vector<std::string> extensions,
                                 AnyLoader loader) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Replacing a loader leaves the assets the old one produced in the cache; the new one is used
  // from the next miss on.
  s.loaders[type] = LoaderEntry{std::move(extensions), std::move(loader)};
}

bool Resources::HasLoader(std::type_index type) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return ExtensionsOf(s, type) != nullptr;
}

bool Resources::Exists(std::type_index type, std::string_view path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  const auto* extensions = ExtensionsOf(s, type);
  return extensions && !FindFile(*extensions, path).empty();
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  return std::static_pointer_cast<const Template>(LoadUntyped(typeid(Template), path));
}

std::shared_ptr<const void> Resources::LoadUntyped(std::type_index type, std::string_view path) {
  State& s = S();
  // Held for the whole load, so a second thread asking for the same asset waits and then finds it
  // cached instead of loading it again.
  std::lock_guard lock(s.mutex);
  const bool isTemplate = type == typeid(Template);
  const char* tag = isTemplate ? "[template] " : "[resources] ";
  const auto* extensions = ExtensionsOf(s, type);
  if (!extensions) {
    Log::Error(std::string(tag) + "no loader for " + detail::RegisteredTypeName(type) +
               " assets (asked for \"" + std::string(path) + "\")");
    return nullptr;
  }
  auto key = std::make_pair(type, CacheKey(*extensions, path));
  // A hit returns before the disk is looked at, so a cached asset is still served after its file
  // changes or disappears.
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
  fs::path file = FindFile(*extensions, path);
  if (file.empty()) {
    std::string tried;
    for (const std::string& e : *extensions)
      tried += (tried.empty() ? "" : ", ") + DisplayPath(FilePath(path, e));
    Log::Error(std::string(tag) + tried + ": no such file");
    return nullptr;
  }
  AssetFile asset{std::string(path), file, DisplayPath(file)};
  // Counted before the loader runs, so a file that turns out not to load is counted too, and again
  // on the next attempt.
  ++s.fileReads;
  std::shared_ptr<const void> value;
  if (isTemplate) {
    std::string text, problem;
    if (!content::ReadFile(file, text, problem)) {
      Log::Error(std::string(tag) + asset.display + ": " + problem);
      return nullptr;
    }
    // Compile logs its own problems, so a null result needs no further line here. It can re-enter
    // this function for nested templates.
    value = Template::Compile(text, asset.path, asset.display);
  } else {
    value = s.loaders[type].load(asset);
  }
  // A null is not stored, so the next request tries the file again and can succeed once it has
  // been corrected.
  if (value) s.cache.emplace(std::move(key), value);
  return value;
}

GameObject* Resources::Instantiate(std::string_view path, Transform* parent,
                                   bool instantiateInWorldSpace) {
  // This pointer keeps the template alive while it is being instantiated, even if a callback run
  // by the activation empties the cache.
  auto t = LoadTemplate(path);
  return t ? t->Instantiate(parent, instantiateInWorldSpace) : nullptr;
}

size_t Resources::UnloadUnused() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  size_t dropped = 0;
  // Dropping a template can free the assets its fields held, so sweep until nothing moves.
  for (bool again = true; again;) {
    again = false;
    for (auto it = s.cache.begin(); it != s.cache.end();) {
      // A count of one means the cache is the only holder. If a template holds a sprite that sorts
      // before it, the first sweep keeps the sprite and drops the template, the second drops the
      // sprite, the third finds nothing, and the result is 2.
      if (it->second.use_count() == 1) {
        it = s.cache.erase(it);
        ++dropped;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return dropped;
}

void Resources::UnloadAll() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // An asset still held elsewhere is no longer known here, so loading its path again reads the
  // file and makes a second, separate copy.
  s.cache.clear();
}

size_t Resources::LoadedCount() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.cache.size();
}

uint64_t Resources::FileReads() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.fileReads;
}

bool Resources::IsLoaded(std::type_index type, std::string_view path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  const auto* extensions = ExtensionsOf(s, type);
  // Uses the same key as LoadUntyped, so both spellings of a path give the same answer, and the
  // disk is not touched.
  return extensions && s.cache.count(std::make_pair(type, CacheKey(*extensions, path))) > 0;
}

}  // namespace tickle
