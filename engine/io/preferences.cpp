// Preferences on SQLite: opening and checking the file, moving bad files aside, the cached
// statements behind each write, and the in-memory copy every read comes from.
#include "engine/io/preferences.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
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
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted += '"';
  quoted += key;
  quoted += '"';
  return quoted;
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

  int OpenConnection(const std::filesystem::path& file, int flags, std::string* reason) {
    // The store's own lock serialises every call, so SQLite's per-connection mutex is not needed.
    // The last component of the name must not be a link (the directories may be).
    int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
      *reason = Error();
      return rc;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    return SQLITE_OK;
  }

  // Reads an existing `file` and every row of it into `values`, and says whether it is new (no
  // tables yet, to be given the schema). Everything that can condemn a file happens here, on a
  // connection that writes nothing and does not checkpoint when it closes, so a file moved aside
  // afterwards is exactly what was found. `alone`: exclusive locking keeps the wal-index on the
  // heap, so the -shm is not touched either; it fails at once (Busy) while another connection
  // has the file open, and then the caller inspects again sharing the -shm with it.
  enum class Inspection { Done, Busy };
  Inspection Inspect(const std::filesystem::path& file, bool alone, bool* isNew,
                     std::map<std::string, Value, std::less<>>* values, std::string* reason,
                     OpenFailure* failure);
  // Opens `file` for writing: WAL journal, the schema in a new file, the cached statements.
  OpenFailure Open(const std::filesystem::path& file, Durability durability, bool isNew,
                   std::string* reason);
  // Reads only. A file with no tables at all is new (`isNew`), to be given the schema.
  OpenFailure CheckSchema(bool* isNew, std::string* reason);
  OpenFailure Load(const std::filesystem::path& file,
                   std::map<std::string, Value, std::less<>>* values, std::string* reason);
};

Preferences::Disk::Inspection Preferences::Disk::Inspect(
    const std::filesystem::path& file, bool alone, bool* isNew,
    std::map<std::string, Value, std::less<>>* values, std::string* reason, OpenFailure* failure) {
  auto fail = [&](int rc) {
    if (alone && (rc & 0xff) == SQLITE_BUSY) return Inspection::Busy;
    *failure = IsBadFileCode(rc) ? OpenFailure::BadFile : OpenFailure::Unavailable;
    return Inspection::Done;
  };
  *failure = OpenFailure::None;
  int rc = OpenConnection(file, SQLITE_OPEN_READWRITE, reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (sqlite3_db_readonly(db, "main") == 1) {
    *reason = "the file is read-only";
    *failure = OpenFailure::Unavailable;
    return Inspection::Done;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (alone) sqlite3_busy_timeout(db, 0);
  rc = Exec(alone ? "PRAGMA locking_mode = EXCLUSIVE; PRAGMA query_only = 1;"
                  : "PRAGMA query_only = 1;",
            reason);
  if (rc != SQLITE_OK) return fail(rc);

  std::string check;
  rc = QueryText("PRAGMA quick_check", &check, reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    *reason = "failed its quick check (" + check + ")";
    *failure = OpenFailure::BadFile;
    return Inspection::Done;
  }
  *failure = CheckSchema(isNew, reason);
  if (*failure == OpenFailure::None && !*isNew) *failure = Load(file, values, reason);
  return Inspection::Done;
}

OpenFailure Preferences::Disk::Open(const std::filesystem::path& file, Durability durability,
                                    bool isNew, std::string* reason) {
  auto fail = [&](int rc) {
    return IsBadFileCode(rc) ? OpenFailure::BadFile : OpenFailure::Unavailable;
  };
  int rc = OpenConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, reason);
  if (rc != SQLITE_OK) return fail(rc);
  if (sqlite3_db_readonly(db, "main") == 1) {
    *reason = "the file is read-only";
    return OpenFailure::Unavailable;
  }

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
    const char* wrong = "its value does not match its type";
    if (type == kRowInt && stored == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        value = int32_t(v);
      }
    } else if (type == kRowFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      float v = float(sqlite3_column_double(stmt, 2));
      if (std::isfinite(v)) {
        value = v;
      } else {
        wrong = "its value is not a finite float";
      }
    } else if (type == kRowString && stored == SQLITE_TEXT) {
      value = ColumnString(stmt, 2);
    }
    if (std::holds_alternative<std::monostate>(value)) {
      Log::Warning("[prefs] " + file.string() + ": skipping key " + Quoted(key) + ", " + wrong);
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

namespace {

// What lstat tells of one file of the store. Links are refused (`unusable`), so the store never
// writes a file it did not create: a dangling link would create one elsewhere, a link to another
// program's file would turn that file into a store.
struct FileState {
  bool exists = false;
  off_t size = 0;
  std::string unusable;  // why the file may not be used; empty when it may
};

FileState Examine(const std::string& path) {
  FileState state;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) state.unusable = std::string("cannot be examined: ") + std::strerror(errno);
    return state;
  }
  state.exists = true;
  state.size = st.st_size;
  if (S_ISLNK(st.st_mode)) {
    state.unusable = "is a symbolic link";
  } else if (!S_ISREG(st.st_mode)) {
    state.unusable = "is not a regular file";
  }
  return state;
}

constexpr const char* kSiblings[] = {"-wal", "-shm"};

// A free name "<file>.<kind>-YYYYMMDD-HHMMSS[-N]" beside `name`.
std::string AsideName(const std::string& name, const char* kind) {
  std::error_code ec;
  std::string target = name + "." + kind + "-" + Timestamp();
  for (int n = 2; std::filesystem::exists(target, ec) ||
                  std::filesystem::exists(target + "-wal", ec);
       ++n) {
    target = name + "." + kind + "-" + Timestamp() + "-" + std::to_string(n);
  }
  return target;
}

// Renames the store's log and index that exist beside `name` to the same names beside `target`.
void MoveSiblings(const std::string& name, const std::string& target) {
  for (const char* suffix : kSiblings) {
    std::error_code ignored;
    if (std::filesystem::exists(name + suffix, ignored)) {
      std::filesystem::rename(name + suffix, target + suffix, ignored);
    }
  }
}

}  // namespace

void Preferences::OpenLocked(const std::filesystem::path& file, Durability durability) {
  CloseLocked();
  file_ = file;
  const std::string name = file.string();
  const std::string inMemory = "; preferences live in memory for this session";
  if (file.empty()) {
    Log::Error("[prefs] no preferences file given" + inMemory);
    return;
  }
  std::error_code ec;
  std::filesystem::path opened = file;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    // Links among the directories are the user's business; SQLite is told to refuse any link,
    // so it gets the directory's real path.
    if (!ec) opened = std::filesystem::canonical(file.parent_path(), ec) / file.filename();
  }
  if (ec) {
    Log::Error("[prefs] cannot create the directory of " + name + ": " + ec.message() + inMemory);
    return;
  }

  const FileState db = Examine(name), log = Examine(name + "-wal"), index = Examine(name + "-shm");
  for (auto [suffix, state] : {std::pair{"", &db}, std::pair{"-wal", &log}, std::pair{"-shm", &index}}) {
    if (!state->unusable.empty()) {
      Log::Error("[prefs] refusing " + name + suffix + ": it " + state->unusable + inMemory);
      return;
    }
  }
  bool exists = db.exists;  // false once an orphaned log moved the file aside

  // A log without its database (a partial copy or restore) would be deleted by SQLite when it
  // creates the new file; what it holds is kept aside instead.
  if (log.size > 0 && db.size == 0) {
    std::string target = AsideName(name, "orphan");
    if (db.exists) std::filesystem::rename(file, target, ec);
    if (!ec) std::filesystem::rename(name + "-wal", target + "-wal", ec);
    if (ec) {
      Log::Error("[prefs] " + name + "-wal has no database beside it and cannot be moved aside: " +
                 ec.message() + inMemory);
      return;
    }
    MoveSiblings(name, target);
    Log::Error("[prefs] " + name + "-wal has no database beside it (a partial copy?); moved it to " +
               target + "-wal and started empty");
    exists = false;
  }

  std::string reason;
  bool isNew = true;
  OpenFailure failure = OpenFailure::None;
  // Each probe closes at the end of its loop: a bad file must be closed before it moves.
  for (bool alone : {true, false}) {
    if (!exists) break;
    values_.clear();
    Disk probe;
    if (probe.Inspect(opened, alone, &isNew, &values_, &reason, &failure) == Disk::Inspection::Done)
      break;
  }
  if (failure == OpenFailure::BadFile) {
    values_.clear();
    std::string target = AsideName(name, "corrupt");
    std::filesystem::rename(file, target, ec);
    if (ec) {
      Log::Error("[prefs] " + name + " is not a usable preferences store (" + reason +
                 ") and cannot be moved aside: " + ec.message() + inMemory);
      return;
    }
    // The log and index belong to the bad file: kept beside it, they must not meet a new one.
    MoveSiblings(name, target);
    Log::Error("[prefs] " + name + " is not a usable preferences store (" + reason +
               "); moved it to " + target + " and started empty");
    isNew = true;
    failure = OpenFailure::None;
  }
  auto disk = std::make_unique<Disk>();
  if (failure == OpenFailure::None) failure = disk->Open(opened, durability, isNew, &reason);
  if (failure != OpenFailure::None) {
    values_.clear();
    Log::Error("[prefs] cannot use " + name + " (" + reason + ")" + inMemory);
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
  if (!std::isfinite(value)) {
    Log::Error("[prefs] " + (file_.empty() ? std::string("in-memory store") : file_.string()) +
               ": refusing key " + Quoted(key) + ", " + std::to_string(value) +
               " is not a finite float; the key keeps its value");
    return false;
  }
  return SetLocked(key, value);
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  return SetLocked(key, std::string(value));
}

bool Preferences::SetLocked(std::string_view key, Value value) {
  bool ok = true;
  // Written even when the copy in memory already holds the value: the file may not (another
  // writer of the file since it was read), and a write that returned true is on disk.
  if (disk_) {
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
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  if (WriteObserver observer = observer_) observer(it->first, it->second);
  return ok;
}

bool Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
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
  auto it = values_.find(key);
  if (it == values_.end()) return ok;
  std::string removed = std::move(values_.extract(it).key());
  if (WriteObserver observer = observer_) observer(removed, Value{});
  return ok;
}

bool Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  bool ok = true;
  if (disk_) {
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

std::map<std::string, Preferences::Value, std::less<>> Preferences::Values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace tickle
