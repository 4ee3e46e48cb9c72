// The persistent key-value store of the app (int, float and string values, one type per key):
// a SQLite file in the app's data directory where every write is durable when it returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace tickle {

/// A stored value, or std::monostate for "no value" (a deleted key in write notifications).
using PrefValue = std::variant<std::monostate, int32_t, float, std::string>;

/// Key-value store in the PlayerPrefs dialect. Each key holds one int, float or string; setting a
/// key with another type replaces its value and its type. Reads come from an in-memory copy and
/// never touch the disk; every Set/Delete has committed its own SQLite transaction when it returns,
/// so a process killed at any moment keeps every write that returned and leaves a readable file.
///
/// Failures never throw. A file that is not a usable store is moved aside, with its -wal and -shm
/// and byte for byte as found, to "<file>.corrupt-YYYYMMDD-HHMMSS" and the store starts empty; a
/// -wal whose database is missing or empty is moved aside the same way to "<file>.orphan-...-wal".
/// A file of the store that is a symbolic link or not a regular file is refused and never written,
/// and so is a file that cannot be opened or written: the store then runs in memory for the rest of
/// the session. Each of these logs one "[prefs]" error.
///
/// One process at a time may use a file (the app holds a lock on its data directory); the store
/// still never trusts its copy to match the file: every write goes to the file.
///
/// All members are safe to call from any thread (one lock per store); the game uses it on the main
/// thread.
class Preferences {
 public:
  using Value = PrefValue;
  /// Called after each write has taken effect (committed to disk when the store is file-backed),
  /// with the key and its new value, or std::monostate when the key was deleted. DeleteAll reports
  /// each removed key, in key order. Runs on the writing thread while the store is locked: it may
  /// read or write this store, and must not wait on another thread that uses it.
  using WriteObserver = std::function<void(const std::string& key, const Value& value)>;

  /// What a returned write survives. Device (the default): also a power cut, at the price of one
  /// flush to the device per write (about 0.15 ms per write on the development machine). Process:
  /// the death of the process at any moment (kill -9, crash); a power cut may lose the last writes
  /// but never the file.
  enum class Durability { Device, Process };

  /// An empty store that lives in memory only.
  Preferences();
  /// A store backed by `file` (created with its directory when missing). Falls back to memory as
  /// described above; IsPersistent() tells which.
  explicit Preferences(const std::filesystem::path& file,
                       Durability durability = Durability::Device);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// The store the game uses. In memory (empty) until Open() gives it a file.
  static Preferences& Main();
  /// Makes Main() use `file`: drops what Main() held and loads the file's contents. Returns true
  /// when Main() is now file-backed, false when it fell back to memory.
  static bool Open(const std::filesystem::path& file, Durability durability = Durability::Device);
  /// Closes Main()'s file; Main() becomes an empty in-memory store again.
  static void Close();

  /// "<dir>/preferences.db" when `dataDir` is given (the app's --data-dir), else
  /// "$XDG_DATA_HOME/tickle-the-ogre/preferences.db", else
  /// "$HOME/.local/share/tickle-the-ogre/preferences.db". Empty when none of these is known.
  static std::filesystem::path DefaultFile(const std::filesystem::path& dataDir = {});

  /// Missing keys and keys holding another type read as `defaultValue`.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, const std::string& defaultValue = "") const;
  bool HasKey(std::string_view key) const;
  /// The stored value, or std::monostate when the key is missing.
  Value Get(std::string_view key) const;

  /// Each returns true when the write is durable (or, for an in-memory store, applied). False
  /// means the disk refused it: the value is still applied in memory for this session, an error
  /// was logged, and the store runs in memory from then on. SetFloat refuses infinities and NaN:
  /// it logs one error, returns false and leaves the key as it was.
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  /// Writes are durable when they return, so there is nothing left to flush; kept for callers
  /// written against the PlayerPrefs API. True when the store is file-backed.
  bool Save();

  /// Replaces the observer (an empty function removes it).
  void SetWriteObserver(WriteObserver observer);

  /// True while writes go to a file; false for in-memory stores and after a fallback to memory.
  bool IsPersistent() const;
  /// The file given at construction or Open() (even after a fallback to memory); empty if none.
  std::filesystem::path File() const;
  /// Number of stored keys.
  size_t Count() const;
  /// Every stored key with its value, in key order.
  std::map<std::string, Value, std::less<>> Values() const;

 private:
  struct Disk;
  void OpenLocked(const std::filesystem::path& file, Durability durability);
  void CloseLocked();
  bool SetLocked(std::string_view key, Value value);
  void DropDisk(std::string_view what);

  mutable std::recursive_mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
  std::unique_ptr<Disk> disk_;
  std::filesystem::path file_;
  WriteObserver observer_;
};

}  // namespace tickle
