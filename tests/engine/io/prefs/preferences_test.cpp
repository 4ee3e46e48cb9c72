// Behaviour of the preferences store: typed values, persistence, key binding, bad files, the
// fallback to memory, write notifications and durability when the writing process is killed.
#include "engine/io/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/io/prefs/temp_dir.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;
using Value = Preferences::Value;

// Floats compare by bits so that NaN, -0 and denormals must come back exactly.
bool SameValue(const Value& a, const Value& b) {
  // Values of different types are never equal, and this check also keeps std::get below from
  // throwing on the wrong alternative.
  if (a.index() != b.index()) return false;
  if (std::holds_alternative<float>(a)) {
    float x = std::get<float>(a), y = std::get<float>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

// Text for failure messages. Strings show just their size, because one test value is 200000
// characters long.
std::string Describe(const Value& v) {
  if (std::holds_alternative<int32_t>(v)) return "int " + std::to_string(std::get<int32_t>(v));
  if (std::holds_alternative<float>(v)) {
    std::ostringstream out;
    out << "float " << std::get<float>(v);
    return out.str();
  }
  if (std::holds_alternative<std::string>(v)) {
    return "string of " + std::to_string(std::get<std::string>(v).size()) + " bytes";
  }
  return "nothing";
}

void Store(Preferences& store, const std::string& key, const Value& v) {
  // Stays false for an empty Value, which matches none of the three branches, so storing one fails
  // the test.
  bool ok = false;
  if (auto* i = std::get_if<int32_t>(&v)) ok = store.SetInt(key, *i);
  if (auto* f = std::get_if<float>(&v)) ok = store.SetFloat(key, *f);
  if (auto* s = std::get_if<std::string>(&v)) ok = store.SetString(key, *s);
  EXPECT_TRUE(ok) << key;
}

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, so
// callers that need content check for it.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // A moved store may bring its -wal and -shm along under the same name; leaving them out counts
    // each moved store once.
    if (name.starts_with("preferences.db.corrupt-") && !name.ends_with("-wal") &&
        !name.ends_with("-shm")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class PreferencesFile : public ::testing::Test {
 protected:
  // Nothing here creates the data directory: the store has to make it when it opens.
  fs::path File() const { return dir_.Path() / "data" / "preferences.db"; }
  testutil::TempDir dir_;
};

TEST_F(PreferencesFile, EachTypeRoundTripsAndSurvivesReopen) {
  const std::vector<std::pair<std::string, Value>> cases = {
      {"zero", int32_t(0)},
      {"negative", int32_t(-1)},
      {"intMax", std::numeric_limits<int32_t>::max()},
      {"intMin", std::numeric_limits<int32_t>::min()},
      {"fraction", 3.25f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"floatMax", std::numeric_limits<float>::max()},
      {"negativeZero", -0.0f},
      {"empty", std::string()},
      {"text", std::string("Level 7")},
      {"unicode", std::string("ogre \xF0\x9F\x91\xB9 \xC3\xA9t\xC3\xA9")},
      {"embeddedNul", std::string("a\0b", 3)},
      {"long", std::string(200000, 'x')},
  };
  {
    // The scope closes this store before the second one opens, so the later checks read what
    // reached the file.
    Preferences store(File());
    ASSERT_TRUE(store.IsPersistent());
    for (const auto& [key, v] : cases) Store(store, key, v);
    for (const auto& [key, v] : cases) {
      EXPECT_TRUE(SameValue(store.Get(key), v)) << key << " before reopen: " << Describe(v);
    }
  }
  Preferences reopened(File());
  ASSERT_TRUE(reopened.IsPersistent());
  EXPECT_EQ(reopened.Count(), cases.size());
  for (const auto& [key, v] : cases) {
    EXPECT_TRUE(SameValue(reopened.Get(key), v)) << key << " after reopen: " << Describe(v);
    EXPECT_TRUE(reopened.HasKey(key)) << key;
  }
  // The default 5 differs from the stored value, so falling back to it could not pass unnoticed.
  EXPECT_EQ(reopened.GetInt("intMin", 5), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(reopened.GetFloat("fraction", 1.0f), 3.25f);
  EXPECT_EQ(reopened.GetString("embeddedNul", "d"), std::string("a\0b", 3));
}

TEST_F(PreferencesFile, MissingKeysAndOtherTypesReadAsTheDefault) {
  {
    Preferences store(File());
    store.SetInt("int", 7);
    store.SetFloat("float", 2.5f);
    store.SetString("string", "s");
    store.SetInt("retyped", 1);
    // The second write replaces value and type under the same key, so the reopened store counts 4
    // keys, not 5.
    store.SetString("retyped", "now text");
  }
  Preferences store(File());
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetInt("missing", 1), 1);

  // Numbers are not converted: the stored int 7 is not readable as 7.0, and the caller's default
  // comes back instead.
  EXPECT_EQ(store.GetFloat("int", 9.5f), 9.5f);
  EXPECT_EQ(store.GetString("int", "d"), "d");
  EXPECT_EQ(store.GetInt("float", 4), 4);
  EXPECT_EQ(store.GetString("float", "d"), "d");
  EXPECT_EQ(store.GetInt("string", 4), 4);
  EXPECT_EQ(store.GetFloat("string", 9.5f), 9.5f);

  EXPECT_EQ(store.GetInt("retyped", 4), 4);
  EXPECT_EQ(store.GetString("retyped"), "now text");
  EXPECT_EQ(store.Count(), 4u);
}

TEST_F(PreferencesFile, DeletesAreDurable) {
  {
    Preferences store(File());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");
    EXPECT_TRUE(store.DeleteKey("b"));
    // Deleting a key that does not exist counts as success, since the wanted state already holds.
    EXPECT_TRUE(store.DeleteKey("never stored"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("b", -1), -1);
  }
  {
    Preferences store(File());
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.HasKey("c"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_EQ(store.Count(), 0u);
    // Written after DeleteAll in the same session: the next open must find this key and none of
    // the earlier ones.
    store.SetInt("after", 5);
  }
  Preferences store(File());
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_EQ(store.GetInt("after"), 5);
  EXPECT_EQ(store.Count(), 1u);
}

TEST_F(PreferencesFile, KeysAndValuesAreDataNotSql) {
  const std::vector<std::string> keys = {
      "",
      "'",
      "\"",
      "a'; DROP TABLE prefs; --",
      "x\"); DELETE FROM prefs; --",
      "semi;colon",
      "?1",
      "%_*",
      "key with spaces",
      "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",  // "ключ"
      "\xE9\xAC\xBC\xF0\x9F\x8E\x83",      // "鬼🎃"
      std::string("nul\0inside", 10),
      std::string("nul", 3),
  };
  {
    Preferences store(File());
    for (size_t i = 0; i < keys.size(); ++i) {
      // Each value carries the index of its key, so two keys mixed up in the file would show, not
      // only lost ones.
      EXPECT_TRUE(store.SetString(keys[i], "'); DROP TABLE prefs; -- " + std::to_string(i)));
    }
  }
  Preferences store(File());
  ASSERT_TRUE(store.IsPersistent());
  // Catches keys cut at a NUL byte: "nul\0inside" and "nul" would then fall together and the count
  // would be one short.
  EXPECT_EQ(store.Count(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store.GetString(keys[i]), "'); DROP TABLE prefs; -- " + std::to_string(i))
        << "key #" << i;
  }
  EXPECT_TRUE(store.DeleteKey("'"));
  // Opened while the first store is still open, so the delete must have reached the file without
  // waiting for a close.
  Preferences again(File());
  EXPECT_FALSE(again.HasKey("'"));
  EXPECT_TRUE(again.HasKey("\""));
}

// Writes a file the store must refuse; returns its bytes.
using BadFileWriter = std::string (*)(const fs::path& file);

std::string WriteGarbage(const fs::path& file) {
  std::string bytes = "this is not a database; \x01\x02\x03 just some garbage\n";
  // 37 is odd, so the 200 products give 200 different byte values modulo 256, zero and high bytes
  // included.
  for (int i = 0; i < 200; ++i) bytes += char(i * 37);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // caller opens it.
  std::ofstream(file, std::ios::binary) << bytes;
  return bytes;
}

// Runs all statements in sql on a new file and closes it before reading, so the returned bytes are
// the finished database.
std::string WriteSqlite(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return ReadAll(file);
}

// A healthy database that simply lacks the prefs table.
std::string WriteForeignDatabase(const fs::path& file) {
  return WriteSqlite(file,
                     "CREATE TABLE scores(name TEXT, points INTEGER);"
                     "INSERT INTO scores VALUES('a', 1);");
}

// Another program's database in WAL mode with its last transaction still in the -wal (closed
// without a checkpoint, as a killed program leaves it) and its -shm.
std::string WriteForeignDatabaseWithLog(const fs::path& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; CREATE TABLE scores(name TEXT, points INTEGER);"
                         "INSERT INTO scores VALUES('a', 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closing the last connection would otherwise copy the log into the database and delete it,
  // leaving nothing to test.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
  // Makes sure the case is real: with an empty log it would be no different from the plain foreign
  // database.
  EXPECT_GT(fs::file_size(file.string() + "-wal"), 0u);
  return ReadAll(file);
}

std::string WriteFutureFormat(const fs::path& file) {
  // The table has the expected shape, so the version number is the only reason to refuse this
  // file.
  return WriteSqlite(file,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                     " value); PRAGMA user_version = 99;");
}

std::string WriteDamagedPage(const fs::path& file) {
  // With 1024-byte pages, page 2 starts at offset 1024. Page 1, which holds the header and schema,
  // stays intact, so the file still looks like a valid store until its table is read.
  WriteSqlite(file,
              "PRAGMA page_size = 1024; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
              " type INTEGER NOT NULL, value); PRAGMA user_version = 1;"
              "INSERT INTO prefs VALUES('k', 0, 1);");
  std::string bytes = ReadAll(file);
  // Page 2 is the table's root page: overwrite its b-tree header.
  for (size_t i = 1024; i < 1024 + 64 && i < bytes.size(); ++i) bytes[i] = char(0xA5);
  // Writes the whole file back with bytes 1024 to 1087 replaced; the length does not change.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  return bytes;
}

TEST_F(PreferencesFile, BadFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::vector<std::pair<const char*, BadFileWriter>> cases = {
      {"garbage", WriteGarbage},
      {"foreign database", WriteForeignDatabase},
      {"foreign database with its log", WriteForeignDatabaseWithLog},
      {"future format", WriteFutureFormat},
      {"damaged page", WriteDamagedPage},
  };
  for (const auto& [name, write] : cases) {
    SCOPED_TRACE(name);
    // A directory for each case, so the search for moved files finds those of this case alone.
    testutil::TempDir dir;
    fs::path file = dir.Path() / "preferences.db";
    std::string bytes = write(file);
    ASSERT_FALSE(bytes.empty());
    std::map<std::string, std::string> siblings;  // suffix -> bytes, for those that exist
    for (const char* suffix : {"-wal", "-shm"}) {
      // Read before the store opens, because opening is what moves these files.
      if (fs::exists(file.string() + suffix)) siblings[suffix] = ReadAll(file.string() + suffix);
    }

    LogCapture log;
    {
      Preferences store(file);
      // Moving the bad file frees its path, so the store goes on with a new file there and not in
      // memory.
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_EQ(store.Count(), 0u);
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "[prefs] " + file.string()));
      EXPECT_TRUE(store.SetInt("fresh", 12));
    }
    std::vector<fs::path> moved = MovedAside(dir.Path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadAll(moved[0]) == bytes) << "the moved file lost its original bytes";
    // SQLite finds a log by its database's name, so the siblings must move under the same new name
    // to stay usable together.
    for (const auto& [suffix, original] : siblings) {
      EXPECT_TRUE(ReadAll(moved[0].string() + suffix) == original)
          << "the moved " << suffix << " lost its original bytes";
    }
    std::string stamp = moved[0].filename().string().substr(strlen("preferences.db.corrupt-"));
    // The name ends in 8 characters, a dash and 6 more, 15 in all.
    ASSERT_EQ(stamp.size(), 15u) << stamp;
    EXPECT_EQ(stamp[8], '-');
    EXPECT_TRUE(log.Contains(LogLevel::Error, moved[0].string()));

    // Drops the expected error, so the reopen below has to be silent: the replacement file is a
    // normal store.
    log.Clear();
    Preferences reopened(file);
    EXPECT_EQ(reopened.GetInt("fresh"), 12);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
}

TEST_F(PreferencesFile, RowsThatDoNotMatchTheirTypeAreSkipped) {
  { Preferences(File()).SetInt("good", 1); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // Rows written past the store's own checks. Type 0 marks an int and 1 a float. 4294967296 is
  // 2^32 and would turn into 0 if cut to 32 bits; 1e999 is already infinite as a double, while
  // 1e39 is a finite double beyond the float range.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES('textAsInt', 0, 'seven');"
                         "INSERT INTO prefs VALUES('tooBig', 0, 4294967296);"
                         "INSERT INTO prefs VALUES('infinite', 1, 1e999);"
                         "INSERT INTO prefs VALUES('beyondFloat', 1, 1e39);"
                         "INSERT INTO prefs VALUES('nullFloat', 1, NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  LogCapture log;
  Preferences store(File());
  // Bad rows do not condemn the file: it stays in use, the good row is kept, and every skipped key
  // is named in a warning.
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(store.GetInt("good"), 1);
  EXPECT_FALSE(store.HasKey("textAsInt"));
  EXPECT_FALSE(store.HasKey("tooBig"));
  for (const char* key : {"textAsInt", "tooBig", "infinite", "beyondFloat", "nullFloat"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"" + std::string(key) + "\"")) << key;
  }
}

TEST_F(PreferencesFile, NonFiniteFloatsAreRefusedAndTheKeyKeepsItsValue) {
  const float refused[] = {std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), float(std::stod("1e39"))};
  {
    Preferences store(File());
    ASSERT_TRUE(store.SetFloat("speed", 2.5f));
    int notified = 0;
    // Installed after the one good write, so the count stays at zero unless a refused write is
    // announced.
    store.SetWriteObserver([&](const std::string&, const Value&) { ++notified; });
    for (float v : refused) {
      SCOPED_TRACE(v);
      LogCapture log;
      EXPECT_FALSE(store.SetFloat("speed", v));
      // A refused write to a new key must not create it either; with the line above this makes two
      // errors per value.
      EXPECT_FALSE(store.SetFloat("fresh", v));
      EXPECT_EQ(log.Count(LogLevel::Error), 2u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "[prefs] " + File().string()));
      EXPECT_TRUE(log.Contains(LogLevel::Error, "\"speed\""));
      EXPECT_EQ(store.GetFloat("speed"), 2.5f);
      EXPECT_FALSE(store.HasKey("fresh"));
      // A refused value says nothing about the disk, so the store keeps its file, unlike after a
      // failed write.
      EXPECT_TRUE(store.IsPersistent());
    }
    EXPECT_EQ(notified, 0);
  }
  Preferences reopened(File());
  EXPECT_EQ(reopened.GetFloat("speed"), 2.5f);
  EXPECT_EQ(reopened.Count(), 1u);
}

// Files of the store that are links or not plain files: the store runs in memory and writes
// nothing, neither at the link's target nor beside it.
TEST_F(PreferencesFile, LinkedStoreFilesAreRefusedAndNeverWritten) {
  struct Case {
    const char* name;
    const char* linked;  // which file of the store is the link: "" (the database), "-wal"
    std::string (*makeTarget)(const fs::path& target);  // null: a dangling link
  };
  // The plus sign turns the lambda into a plain function pointer, the type that makeTarget holds.
  auto empty = +[](const fs::path& target) {
    std::ofstream(target, std::ios::binary);
    return std::string();
  };
  const Case cases[] = {
      {"dangling link", "", nullptr},
      {"link to an empty file", "", empty},
      {"link to another program's database", "", WriteForeignDatabase},
      {"link to a store of ours", "", +[](const fs::path& target) {
         { Preferences(target).SetInt("elsewhere", 1); }
         // Read after the inner store has closed, so these are the settled bytes to compare with
         // later.
         return ReadAll(target);
       }},
      {"log that is a link", "-wal", empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir dir;
    fs::path file = dir.Path() / "preferences.db";
    fs::path target = dir.Path() / "elsewhere" / "target.db";
    fs::create_directories(target.parent_path());
    std::string before;
    if (c.makeTarget) before = c.makeTarget(target);
    const bool logLinked = std::string(c.linked) == "-wal";
    // The linked log needs a real database beside it. This store closes before the link is made,
    // because create_symlink throws if the name is taken.
    if (logLinked) Preferences(file).SetInt("kept", 3);
    const std::string mainBefore = logLinked ? ReadAll(file) : "";
    fs::create_symlink(target, file.string() + c.linked);
    std::vector<fs::path> targetDir;
    // Listed before the store opens; a journal or log created next to the target would raise the
    // count afterwards.
    for (const auto& e : fs::directory_iterator(target.parent_path())) targetDir.push_back(e.path());

    LogCapture log;
    {
      Preferences store(file);
      EXPECT_FALSE(store.IsPersistent());
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "[prefs] refusing " + file.string() + c.linked));
      EXPECT_TRUE(log.Contains(LogLevel::Error, "symbolic link"));
      // Nothing is read through the link, not even from a valid store holding a key, nor from the
      // database beside a linked log.
      EXPECT_EQ(store.Count(), 0u);
      EXPECT_TRUE(store.SetInt("session", 1));  // in memory
    }
    // For the dangling link this must stay false: opening the database through it would have
    // created the target.
    EXPECT_EQ(fs::exists(target), c.makeTarget != nullptr);
    if (c.makeTarget) {
      EXPECT_TRUE(ReadAll(target) == before) << "the link's target was written";
    }
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(target.parent_path())) after.push_back(e.path());
    EXPECT_EQ(after.size(), targetDir.size()) << "files appeared beside the link's target";
    if (logLinked) {
      EXPECT_TRUE(ReadAll(file) == mainBefore) << "the database beside the link changed";
    }
  }
}

// A -wal left without its database (a partial copy or restore) holds the last writes: it is
// kept aside, not deleted, and the store starts empty.
TEST_F(PreferencesFile, ALogWithoutItsDatabaseIsMovedAsideNotDeleted) {
  for (bool emptyDatabase : {false, true}) {
    SCOPED_TRACE(emptyDatabase ? "empty database file" : "no database file");
    testutil::TempDir dir;
    fs::path file = dir.Path() / "preferences.db";
    { Preferences(file).SetInt("old", 1); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Goes through a separate connection, so the row lands in the log while the store itself is
    // closed.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('only in the log', 0, 7)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Keeps the close from folding the log into the database, which would leave no -wal to orphan.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    const std::string wal = ReadAll(file.string() + "-wal");
    ASSERT_FALSE(wal.empty());
    fs::remove(file);
    // Second variant: the database file exists but has no bytes, which must be treated like a
    // missing one.
    if (emptyDatabase) std::ofstream(file, std::ios::binary);

    LogCapture log;
    {
      Preferences store(file);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_EQ(store.Count(), 0u);
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "[prefs] " + file.string() + "-wal"));
      EXPECT_TRUE(store.SetInt("fresh", 2));
    }
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      std::string name = e.path().filename().string();
      // A log without its database gets the name "orphan", where a bad database with its siblings
      // gets "corrupt".
      if (name.starts_with("preferences.db.orphan-") && name.ends_with("-wal")) kept.push_back(e.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(ReadAll(kept[0]) == wal) << "the log lost its bytes";
    EXPECT_TRUE(log.Contains(LogLevel::Error, kept[0].string()));
    Preferences reopened(file);
    EXPECT_EQ(reopened.GetInt("fresh"), 2);
    // The old log must not be replayed into the new database, or this row would come back.
    EXPECT_FALSE(reopened.HasKey("only in the log"));
  }
}

// The file changed behind the store's back (another writer): a write equal to the store's own
// copy, and a delete of a key the copy never had, still reach the file.
TEST_F(PreferencesFile, EveryAcknowledgedWriteReachesTheFileEvenWhenTheCopyIsStale) {
  Preferences store(File());
  ASSERT_TRUE(store.SetInt("level", 1));
  ASSERT_TRUE(store.SetString("name", "a"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // Changes the file while the store stays open, so its copy in memory still says 1 and "a" and
  // knows nothing of "unseen".
  ASSERT_EQ(sqlite3_exec(other,
                         "UPDATE prefs SET value = 9 WHERE key = 'level';"
                         "UPDATE prefs SET value = 'b' WHERE key = 'name';"
                         "INSERT INTO prefs VALUES('unseen', 0, 5);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);

  // Equal to the copy but not to the file, which holds 9: skipping the write as unchanged would
  // return true and leave the 9.
  EXPECT_TRUE(store.SetInt("level", 1));
  EXPECT_TRUE(store.SetString("name", "a"));
  // The copy has no such key, so a delete that looked only there would leave the row in the file.
  EXPECT_TRUE(store.DeleteKey("unseen"));
  Preferences reopened(File());
  EXPECT_EQ(reopened.GetInt("level"), 1);
  EXPECT_EQ(reopened.GetString("name"), "a");
  EXPECT_FALSE(reopened.HasKey("unseen"));
}

TEST_F(PreferencesFile, UnwritableDirectoryRunsInMemory) {
  // A plain file where a directory is needed: creating anything beneath it fails for every user,
  // root included, which permission bits would not ensure.
  fs::path blocker = dir_.Path() / "not-a-directory";
  std::ofstream(blocker) << "x";
  fs::path file = blocker / "data" / "preferences.db";

  LogCapture log;
  Preferences store(file);
  EXPECT_FALSE(store.IsPersistent());
  // The store still reports the path it was asked for, though it does not use it.
  EXPECT_EQ(store.File(), file);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[prefs]"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));

  EXPECT_TRUE(store.SetInt("a", 3));
  EXPECT_EQ(store.GetInt("a"), 3);
  // Writes to memory succeed, but Save reports that nothing was made durable, without adding a
  // second error line.
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(PreferencesFile, WriteRefusedByTheDiskKeepsTheValueInMemory) {
  Preferences store(File());
  store.SetInt("before", 1);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // Holds the write lock from a second connection, so the store's next write cannot get through.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  EXPECT_FALSE(store.SetInt("blocked", 2));  // waits out the busy timeout, then gives up
  // Releases the lock, so what follows shows the store's own decision and not a file that is still
  // blocked.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(log.Contains(LogLevel::Error, "[prefs]"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"blocked\""));
  // The false result speaks of the file only; the session goes on with the new value.
  EXPECT_EQ(store.GetInt("blocked"), 2);
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(store.SetInt("later", 3));  // in memory from now on
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  Preferences reopened(File());
  EXPECT_EQ(reopened.GetInt("before"), 1);
  EXPECT_FALSE(reopened.HasKey("blocked"));
  // The lock was free again by then, yet the store had given up its file, so the later write is
  // missing as well.
  EXPECT_FALSE(reopened.HasKey("later"));
}

TEST(Preferences, ObserverSeesEveryWriteAfterItTookEffect) {
  Preferences store;
  std::vector<std::pair<std::string, Value>> seen;
  store.SetWriteObserver([&](const std::string& key, const Value& v) {
    // Reading back inside the callback sees the write already applied.
    EXPECT_TRUE(SameValue(store.Get(key), v)) << key;
    seen.emplace_back(key, v);
  });
  store.SetInt("b", 1);
  // An identical write is announced again; the observer hears of writes, not of changes.
  store.SetInt("b", 1);
  store.SetFloat("a", 0.5f);
  store.SetString("c", "x");
  store.DeleteKey("b");
  // Nothing is removed, so nothing is announced.
  store.DeleteKey("missing");
  store.DeleteAll();

  // Deletions arrive with an empty Value. DeleteAll reports each key still present, here a and c,
  // because b is already gone.
  const std::vector<std::pair<std::string, Value>> expected = {
      {"b", int32_t(1)}, {"b", int32_t(1)}, {"a", 0.5f},    {"c", std::string("x")},
      {"b", Value{}},    {"a", Value{}},    {"c", Value{}},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].first) << i;
    EXPECT_TRUE(SameValue(seen[i].second, expected[i].second)) << i;
  }

  // A null observer switches notifications off, and writes go on without one.
  store.SetWriteObserver(nullptr);
  store.SetInt("quiet", 1);
  EXPECT_EQ(seen.size(), expected.size());
}

TEST_F(PreferencesFile, MainIsInMemoryUntilOpened) {
  // Main is shared by the whole process, so this also fails if an earlier test left it open.
  ASSERT_FALSE(Preferences::Main().IsPersistent());
  Preferences::Main().SetInt("scratch", 1);
  { Preferences(File()).SetInt("stored", 42); }

  EXPECT_TRUE(Preferences::Open(File()));
  EXPECT_TRUE(Preferences::Main().IsPersistent());
  EXPECT_EQ(Preferences::Main().GetInt("stored"), 42);
  // Opening replaces the contents of Main; values set in memory before are not carried into the
  // file.
  EXPECT_FALSE(Preferences::Main().HasKey("scratch"));
  Preferences::Main().SetInt("fromGame", 7);

  // Puts Main back to an empty store in memory, as other tests in this process expect to find it.
  Preferences::Close();
  EXPECT_FALSE(Preferences::Main().IsPersistent());
  EXPECT_EQ(Preferences::Main().Count(), 0u);
  EXPECT_EQ(Preferences(File()).GetInt("fromGame"), 7);
}

// Sets or clears one environment variable for the life of the guard.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may stop being valid once setenv runs.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value means the variable is to be absent, which is not the same as empty.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::string old_;
};

TEST(Preferences, DefaultFileFollowsDataDirThenXdgThenHome) {
  struct Case {
    const char* dataDir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/d", "/x", "/h", "/d/preferences.db"},
      {"", "/x", "/h", "/x/tickle-the-ogre/preferences.db"},
      {"", "relative", "/h", "/h/.local/share/tickle-the-ogre/preferences.db"},
      {"", nullptr, "/h", "/h/.local/share/tickle-the-ogre/preferences.db"},
      {"", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Both guards end with the loop body, so each case starts from the real environment. A
    // relative XDG path is passed over in favour of HOME, and with neither set the result is an
    // empty path.
    EnvGuard xdg("XDG_DATA_HOME", c.xdg);
    EnvGuard home("HOME", c.home);
    EXPECT_EQ(Preferences::DefaultFile(c.dataDir), fs::path(c.expected)) << c.expected;
  }
}

// The child writes k0, k1, ... and reports each index on the pipe once the write returned; the
// parent kills it with SIGKILL after some reports, then every reported write must be in the file.
TEST_F(PreferencesFile, KilledWriterLosesNoAcknowledgedWrite) {
  using Durability = Preferences::Durability;
  // The first number is how many reports to wait for before the kill; 0 kills at once, possibly
  // before the child has opened its store.
  const std::pair<int, Durability> cases[] = {
      {0, Durability::Device},    {1, Durability::Process},  {17, Durability::Device},
      {240, Durability::Process}, {240, Durability::Device},
  };
  for (const auto& [killAfter, durability] : cases) {
    const std::string name = "kill" + std::to_string(killAfter) +
                             (durability == Durability::Device ? "-device" : "-process");
    SCOPED_TRACE(name);
    fs::path file = dir_.Path() / name / "preferences.db";
    int fds[2];
    // Created before the fork, so parent and child share it.
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Log::SetStderr(false);
      Preferences store(file, durability);
      // Each failure has its own exit code, which the parent prints as the child's status. _exit
      // skips the cleanup and buffered output inherited from the test process.
      if (!store.IsPersistent()) _exit(2);
      for (int32_t i = 0; i < 1000000; ++i) {
        if (!store.SetInt("k" + std::to_string(i), i * 3 + 1)) _exit(3);
        if (!store.SetString("last", std::to_string(i))) _exit(3);
        // Sent only after both writes returned, so a report for i vouches for k0 to ki and for
        // "last".
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(0);
    }
    // The parent must drop its copy of the write end, or read would never see the end of the pipe
    // after the child dies.
    close(fds[1]);
    if (killAfter == 0) kill(pid, SIGKILL);
    int32_t lastAck = -1, index = 0;
    while (read(fds[0], &index, sizeof index) == sizeof index) {
      EXPECT_EQ(index, lastAck + 1);
      lastAck = index;
      // The loop goes on after the kill: reports already in the pipe were acknowledged too and
      // count towards lastAck.
      if (index + 1 == killAfter) kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    // Waits until the child is really gone, so the file is not reopened while its writer still
    // exists.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that stopped by itself with code 0, 2, 3 or 4 fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    EXPECT_GE(lastAck + 1, killAfter);

    LogCapture log;
    Preferences store(file);
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    for (int32_t i = 0; i <= lastAck; ++i) {
      ASSERT_EQ(store.GetInt("k" + std::to_string(i), -1), i * 3 + 1) << "k" << i;
    }
    // The write after the last report may have landed unreported, but the one after that cannot
    // have begun. With lastAck 17, k18 may exist and k19 may not.
    EXPECT_FALSE(store.HasKey("k" + std::to_string(lastAck + 2)));
    if (lastAck >= 0) {
      int32_t last = std::atoi(store.GetString("last").c_str());
      // "last" is written before its report, so it is at least lastAck, and at most one ahead if
      // the kill fell between write and report.
      EXPECT_GE(last, lastAck);
      EXPECT_LE(last, lastAck + 1);
    }
    // The recovered file must accept new writes, not just be readable.
    EXPECT_TRUE(store.SetInt("afterRecovery", 1));
  }
}

}  // namespace
}  // namespace tickle
