// Asset<T>: a field that names an asset (sprite, clip, template) by its resource path and
// reaches the loaded, shared, immutable asset through Resources.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/io/resources.h"

namespace tickle {

template <class T>
class Asset {
 public:
  Asset() = default;
  explicit Asset(std::string path, std::shared_ptr<const T> loaded = nullptr)
      : path_(std::move(path)), value_(std::move(loaded)) {}

  /// Resource path without extension ("Sprites/Ogre"); empty for none.
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  /// The asset, loaded through Resources on first use and kept while this Asset lives. Null
  /// (after the loader's error line) when it does not load or when the path is empty.
  const std::shared_ptr<const T>& Get() const {
    if (!value_ && !path_.empty()) value_ = Resources::Load<T>(path_);
    return value_;
  }
  const T* get() const { return Get().get(); }
  const T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// Two assets are the same when they name the same path.
  bool operator==(const Asset& o) const { return path_ == o.path_; }

 private:
  std::string path_;
  mutable std::shared_ptr<const T> value_;
};

}  // namespace tickle
