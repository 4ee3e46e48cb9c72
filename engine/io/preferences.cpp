// Preferences on SQLite: opening and checking the file, moving bad files aside, the cached
// statements behind each write, and the in-memory copy every read comes from.
#include "engine/io/preferences.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace tickle {

namespace {

// Format of the file, kept in SQLite's user_version. A future format migrates from this one.
constexpr int kFormatVersion = 1;

// Stored type of a row; the value column holds INTEGER, REAL or TEXT to match.
enum RowType : int { kRowInt = 0, kRowFloat = 1, kRowString = 2 };

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK(type IN (0, 1, 2)),"
    " value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

// What went wrong while opening: the file's content (move it aside) or the file system (run in
// memory and leave the file alone, it may be fine once the disk is).
enum class OpenFailure { None, BadFile, Unavailable };

bool IsBadFileCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string Quoted(std::string_view key) {
  return "\"" + std::string(key) + "\"";
}

// sqlite3_bind_text turns a null pointer into SQL NULL; an empty view may carry one.
const char* TextData(std::string_view text) {
  return text.data() ? text.data() : "";
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Text of a column with any embedded NULs kept.
std::string ColumnString(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     size_t(sqlite3_column_bytes(stmt, column)));
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;  // bitwise, so NaN and -0 count as themselves
  }
  return a == b;
}

}  // namespace

// One open database with its prepared statements. Only touched under the store's lock.
struct Preferences::Disk {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;

  ~Disk() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeAll);
    sqlite3_close_v2(db);
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Runs statements whose rows are not needed; on failure fills `reason` and returns the code.
  int Exec(const char* sql, std::string* reason) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) *reason = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
  }

  // First column of the first row of `sql` as text ("" when there is no row).
  int QueryText(const char* sql, std::string* out, std::string* reason) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        *out = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        out->clear();
        rc = SQLITE_OK;
      }
    }
    if (rc != SQLITE_OK) *reason = Error();
    sqlite3_finalize(stmt);
    return rc;
  }

  // Opens and checks `file`, creating the schema in a new file, and loads every row into
  // `values`. On failure says whether the file's content is to blame.
  OpenFailure Open(const std::filesystem::path& file, Durability durability,
                   std::map<std::string, Value, std::less<>>* values, std::string* reason);
  // Reads only. A file with no tables at all is new (`isNew`), to be given the schema.
  OpenFailure CheckSchema(bool* isNew, std::string* reason);
  OpenFailure Load(const std::filesystem::path& file,
                   std::map<std::string, Value, std::less<>>* values, std::string* reason);
};

OpenFailure Preferences::Disk::Open(const std::filesystem::path& file, Durability durability,
                                    std::map<std::string, Value, std::less<>>* values,
                                    std::string* reason) {
  auto fail = [&](int rc) {
    return IsBadFileCode(rc) ? OpenFailure::BadFile : OpenFailure::Unavailable;
  };
  // The store's own lock serialises every call, so SQLite's per-connection mutex is not needed.
  int rc = sqlite3_open_v2(
      file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    *reason = Error();
    return fail(rc);
  }
  sqlite3_extended_result_codes(db, 1);
  // Another process of the game may hold the file for one short write.
  sqlite3_busy_timeout(db, 2000);
  if (sqlite3_db_readonly(db, "main") == 1) {
    *reason = "the file is read-only";
    return OpenFailure::Unavailable;
  }

  // Everything that can condemn the file only reads it, so a file moved aside keeps its bytes.
  std::string check;
  rc = QueryText("PRAGMA quick_check", &check, reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    *reason = "failed its quick check (" + check + ")";
    return OpenFailure::BadFile;
  }
  bool isNew = false;
  if (OpenFailure f = CheckSchema(&isNew, reason); f != OpenFailure::None) return f;

  // Durability. In WAL mode a commit appends its pages to the -wal file and returns. Once
  // write(2) returned, the data sits in the kernel's page cache, which outlives the process, and
  // the next open replays the log (a torn last frame fails its checksum and is dropped; that
  // transaction had not returned). So synchronous=NORMAL already keeps every returned write
  // through kill -9 and never leaves a half-written file. FULL adds one fsync of the log per
  // commit, which also carries the write through a power cut. Measured on the development
  // machine (bench/prefs): about 0.03 ms per Set with NORMAL and 0.15 ms with FULL, both within
  // the 0.2 ms a write may cost; the game writes a handful of keys per level, so FULL is the
  // default and NORMAL (Durability::Process) is there for tools and disks with slow flushes.
  std::string mode;
  rc = QueryText("PRAGMA journal_mode = WAL", &mode, reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (mode != "wal") {
    *reason = "cannot switch the journal to WAL (mode is " + mode + ")";
    return OpenFailure::Unavailable;
  }
  rc = Exec(durability == Durability::Device ? "PRAGMA synchronous = FULL"
                                             : "PRAGMA synchronous = NORMAL",
            reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (isNew) {
    rc = Exec("BEGIN IMMEDIATE;", reason);
    if (rc == SQLITE_OK) rc = Exec(kCreateSchema, reason);
    if (rc == SQLITE_OK) rc = Exec("COMMIT;", reason);
    if (rc != SQLITE_OK) {
      std::string ignored;
      Exec("ROLLBACK;", &ignored);
      return fail(rc);
    }
  }
  if (OpenFailure f = Load(file, values, reason); f != OpenFailure::None) return f;

  for (auto [sql, stmt] : {std::pair{kUpsert, &upsert}, std::pair{kDelete, &remove},
                           std::pair{kDeleteAll, &removeAll}}) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      *reason = Error();
      return fail(rc);
    }
  }
  return OpenFailure::None;
}

OpenFailure Preferences::Disk::CheckSchema(bool* isNew, std::string* reason) {
  auto fail = [&](int rc) {
    return IsBadFileCode(rc) ? OpenFailure::BadFile : OpenFailure::Unavailable;
  };
  std::string version, tables;
  int rc = QueryText("PRAGMA user_version", &version, reason);
  if (rc != SQLITE_OK) return fail(rc);
  rc = QueryText(
      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema"
      " WHERE type = 'table' ORDER BY name)",
      &tables, reason);
  if (rc != SQLITE_OK) return fail(rc);

  *isNew = version == "0" && tables.empty();
  if (*isNew) return OpenFailure::None;
  if (version == "0") {
    *reason = "another kind of database, with tables " + tables;
    return OpenFailure::BadFile;
  }
  if (version != std::to_string(kFormatVersion)) {
    *reason = "unknown format version " + version;
    return OpenFailure::BadFile;
  }
  std::string columns;
  rc = QueryText(
      "SELECT group_concat(name || ':' || type || ':' || pk, ',')"
      " FROM pragma_table_info('prefs')",
      &columns, reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (columns != "key:TEXT:1,type:INTEGER:0,value::0") {
    *reason = columns.empty() ? "has no prefs table" : "has a prefs table of another shape";
    return OpenFailure::BadFile;
  }
  return OpenFailure::None;
}

OpenFailure Preferences::Disk::Load(const std::filesystem::path& file,
                                    std::map<std::string, Value, std::less<>>* values,
                                    std::string* reason) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    std::string key = ColumnString(stmt, 0);
    int type = sqlite3_column_int(stmt, 1);
    int stored = sqlite3_column_type(stmt, 2);
    Value value;
    if (type == kRowInt && stored == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        value = int32_t(v);
      }
    } else if (type == kRowFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      value = float(sqlite3_column_double(stmt, 2));
    } else if (type == kRowFloat && stored == SQLITE_NULL) {
      value = std::numeric_limits<float>::quiet_NaN();  // SQLite stores a bound NaN as NULL
    } else if (type == kRowString && stored == SQLITE_TEXT) {
      value = ColumnString(stmt, 2);
    }
    if (std::holds_alternative<std::monostate>(value)) {
      Log::Warning("[prefs] " + file.string() + ": skipping key " + Quoted(key) +
                   ", its value does not match its type");
      continue;
    }
    values->insert_or_assign(std::move(key), std::move(value));
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) *reason = Error();
  sqlite3_finalize(stmt);
  if (rc == SQLITE_OK) return OpenFailure::None;
  values->clear();
  return IsBadFileCode(rc) ? OpenFailure::BadFile : OpenFailure::Unavailable;
}

Preferences::Preferences() = default;

Preferences::Preferences(const std::filesystem::path& file, Durability durability) {
  std::lock_guard lock(mutex_);
  OpenLocked(file, durability);
}

Preferences::~Preferences() = default;

Preferences& Preferences::Main() {
  static Preferences main;
  return main;
}

bool Preferences::Open(const std::filesystem::path& file, Durability durability) {
  Preferences& main = Main();
  std::lock_guard lock(main.mutex_);
  main.OpenLocked(file, durability);
  return main.disk_ != nullptr;
}

void Preferences::Close() {
  Preferences& main = Main();
  std::lock_guard lock(main.mutex_);
  main.CloseLocked();
}

std::filesystem::path Preferences::DefaultFile(const std::filesystem::path& dataDir) {
  constexpr const char* kName = "preferences.db";
  if (!dataDir.empty()) return dataDir / kName;
  // XDG asks to ignore a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "tickle-the-ogre" / kName;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "tickle-the-ogre" / kName;
  }
  return {};
}

void Preferences::CloseLocked() {
  disk_.reset();
  values_.clear();
  file_.clear();
}

void Preferences::OpenLocked(const std::filesystem::path& file, Durability durability) {
  CloseLocked();
  file_ = file;
  const std::string name = file.string();
  if (file.empty()) {
    Log::Error("[prefs] no preferences file given; preferences live in memory for this session");
    return;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    Log::Error("[prefs] cannot create the directory of " + name + ": " + ec.message() +
               "; preferences live in memory for this session");
    return;
  }

  std::string reason;
  auto disk = std::make_unique<Disk>();
  OpenFailure failure = disk->Open(file, durability, &values_, &reason);
  if (failure == OpenFailure::BadFile) {
    disk.reset();  // the file must be closed before it moves
    values_.clear();
    std::string target = name + ".corrupt-" + Timestamp();
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
      target = name + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, target, ec);
    if (ec) {
      Log::Error("[prefs] " + name + " is not a usable preferences store (" + reason +
                 ") and cannot be moved aside: " + ec.message() +
                 "; preferences live in memory for this session");
      return;
    }
    // The log and index belong to the bad file: kept beside it, they must not meet a new one.
    for (const char* suffix : {"-wal", "-shm"}) {
      std::error_code ignored;
      if (std::filesystem::exists(name + suffix, ignored)) {
        std::filesystem::rename(name + suffix, target + suffix, ignored);
      }
    }
    Log::Error("[prefs] " + name + " is not a usable preferences store (" + reason +
               "); moved it to " + target + " and started empty");
    disk = std::make_unique<Disk>();
    failure = disk->Open(file, durability, &values_, &reason);
  }
  if (failure != OpenFailure::None) {
    values_.clear();
    Log::Error("[prefs] cannot use " + name + " (" + reason +
               "); preferences live in memory for this session");
    return;
  }
  disk_ = std::move(disk);
}

void Preferences::DropDisk(std::string_view what) {
  Log::Error("[prefs] " + file_.string() + ": " + std::string(what) + ": " + disk_->Error() +
             "; preferences live in memory for the rest of the session");
  disk_.reset();
}

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, const std::string& defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

bool Preferences::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

Preferences::Value Preferences::Get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it == values_.end() ? Value{} : it->second;
}

bool Preferences::SetInt(std::string_view key, int32_t value) {
  std::lock_guard lock(mutex_);
  return SetLocked(key, value);
}

bool Preferences::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(mutex_);
  return SetLocked(key, value);
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  return SetLocked(key, std::string(value));
}

bool Preferences::SetLocked(std::string_view key, Value value) {
  bool ok = true;
  auto it = values_.find(key);
  // Rewriting the value already stored changes nothing on disk and is already durable.
  bool unchanged = it != values_.end() && SameValue(it->second, value);
  if (disk_ && !unchanged) {
    sqlite3_stmt* s = disk_->upsert;
    sqlite3_bind_text(s, 1, TextData(key), int(key.size()), SQLITE_STATIC);
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      sqlite3_bind_int(s, 2, kRowInt);
      sqlite3_bind_int(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      sqlite3_bind_int(s, 2, kRowFloat);
      sqlite3_bind_double(s, 3, double(*f));  // exact: every float is a double
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_int(s, 2, kRowString);
      sqlite3_bind_text(s, 3, text.c_str(), int(text.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
      DropDisk("cannot write key " + Quoted(key));
      ok = false;
    }
  }
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else if (!unchanged) {
    it->second = std::move(value);
  }
  if (WriteObserver observer = observer_) observer(it->first, it->second);
  return ok;
}

bool Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return true;
  bool ok = true;
  if (disk_) {
    sqlite3_stmt* s = disk_->remove;
    sqlite3_bind_text(s, 1, TextData(key), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
      DropDisk("cannot delete key " + Quoted(key));
      ok = false;
    }
  }
  std::string removed = std::move(values_.extract(it).key());
  if (WriteObserver observer = observer_) observer(removed, Value{});
  return ok;
}

bool Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  bool ok = true;
  if (disk_ && !values_.empty()) {
    int rc = sqlite3_step(disk_->removeAll);
    sqlite3_reset(disk_->removeAll);
    if (rc != SQLITE_DONE) {
      DropDisk("cannot delete all keys");
      ok = false;
    }
  }
  auto removed = std::exchange(values_, {});
  if (WriteObserver observer = observer_) {
    for (const auto& entry : removed) observer(entry.first, Value{});
  }
  return ok;
}

bool Preferences::Save() {
  std::lock_guard lock(mutex_);
  return disk_ != nullptr;
}

void Preferences::SetWriteObserver(WriteObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

bool Preferences::IsPersistent() const {
  std::lock_guard lock(mutex_);
  return disk_ != nullptr;
}

std::filesystem::path Preferences::File() const {
  std::lock_guard lock(mutex_);
  return file_;
}

size_t Preferences::Count() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

}  // namespace tickle
