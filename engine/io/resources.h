// Resources: assets looked up by resource path under one assets root, loaded once by the loader
// registered for their type and cached as shared, immutable values until nothing uses them.
// Templates are built in ("Levels/Level_7" is <root>/Levels/Level_7.json).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace tickle {

class Template;
class GameObject;
class Transform;
class World;
struct Vector3;
struct Quaternion;

/// What a loader is given: the resource path asked for, the file found for it and the name to
/// use in error lines.
struct AssetFile {
  std::string path;            // "Sprites/Ogre"
  std::filesystem::path file;  // <root>/Sprites/Ogre.svg
  std::string display;         // as error lines name the file
};

class Resources {
 public:
  template <class T>
  using Loader = std::function<std::shared_ptr<const T>(const AssetFile&)>;

  /// The assets root. Until set, the first `assets` folder found walking up from the executable's
  /// folder, else the (missing) `assets` folder next to the executable; never the working
  /// directory. The game sets it before it loads anything.
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Root();
  /// The file for a resource path and extension (".json"), and how error lines name it.
  static std::filesystem::path FilePath(std::string_view path, std::string_view extension);
  static std::string DisplayPath(const std::filesystem::path& file);

  /// Registers the loader of asset type T for files with these extensions (".svg", ".png"),
  /// tried in that order when a path has no extension. A later registration for T replaces it.
  template <class T>
  static void RegisterLoader(std::vector<std::string> extensions, Loader<T> loader) {
    RegisterLoaderOf(typeid(T), std::move(extensions),
                     [loader = std::move(loader)](
                         const AssetFile& f) -> std::shared_ptr<const void> { return loader(f); });
  }
  static bool HasLoader(std::type_index type);

  /// The asset at `path`, loaded on first use and cached; null after one error line when there
  /// is no such file or it does not load (nothing is cached then).
  template <class T>
  static std::shared_ptr<const T> Load(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadUntyped(typeid(T), path));
  }
  /// Load<T> with T given at run time.
  static std::shared_ptr<const void> LoadUntyped(std::type_index type, std::string_view path);
  static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  /// True when a file exists for `path` with one of the extensions of T's loader.
  static bool Exists(std::type_index type, std::string_view path);

  /// Instantiates the template at `path` (see Template::Instantiate); null when it does not load.
  /// Without a parent the instance is a root of `World::Current()`.
  static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr,
                                 bool instantiateInWorldSpace = false);

  /// Drops every cached asset that nothing outside the cache holds; returns how many went.
  static size_t UnloadUnused();
  /// Drops the whole cache (assets still held elsewhere live on with their holders).
  static void UnloadAll();
  /// Number of cached assets (all types).
  static size_t LoadedCount();
  /// Files read into the cache since start (each cache miss that found its file), so callers
  /// can tell a cached load from one that went to the disk.
  static uint64_t FileReads();
  /// Whether `path` of type T is cached now.
  static bool IsLoaded(std::type_index type, std::string_view path);

 private:
  using AnyLoader = std::function<std::shared_ptr<const void>(const AssetFile&)>;
  static void RegisterLoaderOf(std::type_index type, std::vector<std::string> extensions,
                               AnyLoader loader);
};

}  // namespace tickle
