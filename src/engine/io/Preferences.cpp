/*
 * Stores typed preference values in an SQLite table and falls back to a map in memory when the
 * database cannot be used. The public methods forward to Impl, where Ensure opens the store on
 * first use and Find, Put, Erase and EraseAll act on whichever store the mode selects. Opening
 * goes through TryOpen; a damaged file is moved aside and opening is tried once more, while other
 * failures select memory. A write that fails copies the readable rows into the map, and the same
 * change is then applied there. Once in memory, an Impl does not return to the database.
 */
#include "engine/io/Preferences.h"

#include "engine/io/DataFolder.h"
#include "engine/platform/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The variant index is the value of the `type` column.
using Value = std::variant<int, float, std::string>;
// These numbers are saved in the file, so reordering the variant or renumbering them would make
// existing rows read as another type.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Leaves a shared prepared statement ready for its next use.
struct StmtUse {
    explicit StmtUse(sqlite3_stmt* s) : stmt(s) {}
    // The reset ends the statement's transaction, so no lock or snapshot outlasts the call, and
    // clearing the bindings drops the copies SQLite made of the key and value.
    ~StmtUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
    sqlite3_stmt* stmt;
};

// An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    static const char empty[] = "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view only has to live until this call
    // returns.
    return sqlite3_bind_text64(s, index, text.data() ? text.data() : empty, text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

int BindValue(sqlite3_stmt* s, int index, const Value& v) {
    switch (v.index()) {
    case kTypeInt:
        return sqlite3_bind_int64(s, index, std::get<int>(v));
    case kTypeFloat:
        // SQLite stores NaN as NULL; reading a NULL float gives NaN back.
        return sqlite3_bind_double(s, index, static_cast<double>(std::get<float>(v)));
    default:
        return BindText(s, index, std::get<std::string>(v));
    }
}

// The value of a row, or nullopt when it does not hold a value of a known type.
std::optional<Value> ReadValue(sqlite3_stmt* s, int typeColumn, int valueColumn) {
    std::int64_t type = sqlite3_column_int64(s, typeColumn);
    int stored = sqlite3_column_type(s, valueColumn);
    switch (type) {
    case kTypeInt: {
        if (stored != SQLITE_INTEGER) return std::nullopt;
        std::int64_t v = sqlite3_column_int64(s, valueColumn);
        // SQLite integers have 64 bits, so a row can hold more than an int can: 3000000000 gives
        // nullopt rather than a wrapped number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return Value(std::in_place_index<kTypeInt>, static_cast<int>(v));
    }
    case kTypeFloat:
        if (stored == SQLITE_NULL) return Value(std::in_place_index<kTypeFloat>, std::nanf(""));
        // A stored integer is accepted for a float and converted, so 3 reads as 3.0f; text and
        // blobs are refused.
        if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return std::nullopt;
        return Value(std::in_place_index<kTypeFloat>,
                     static_cast<float>(sqlite3_column_double(s, valueColumn)));
    case kTypeString: {
        if (stored != SQLITE_TEXT && stored != SQLITE_BLOB) return std::nullopt;
        const void* bytes = sqlite3_column_blob(s, valueColumn);
        int size = sqlite3_column_bytes(s, valueColumn);
        // SQLite returns a null pointer for a zero-length value, so the empty text is built
        // without using the pointer.
        if (!bytes || size <= 0) return Value(std::in_place_index<kTypeString>);
        return Value(std::in_place_index<kTypeString>, static_cast<const char*>(bytes),
                     static_cast<std::size_t>(size));
    }
    default:
        return std::nullopt;
    }
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// Damaged lets Open move the file aside and start again; Unwritable leaves it where it is.
enum class OpenFailure { None, Damaged, Unwritable };

} // namespace

struct Preferences::Impl {
    enum class Mode { Unopened, Database, Memory };

    explicit Impl(DataFolder& f) : folder(f) {}

    DataFolder& folder;
    Mode mode = Mode::Unopened;
    Db db;
    // Declared after db, so destruction finalizes these before the connection is closed, the same
    // order as in Close.
    Stmt get, set, del, delAll, all;
    // Holds the values while the mode is Memory. std::less<> lets find take a string_view without
    // building a std::string.
    std::map<std::string, Value, std::less<>> memory;

    void Ensure() {
        // A failed open leaves the mode at Memory, so later calls do not try again.
        if (mode == Mode::Unopened) Open();
    }

    void Close() {
        get.reset();
        set.reset();
        del.reset();
        delAll.reset();
        all.reset();
        db.reset();
    }

    std::string ErrorText(int rc) const {
        std::string text = sqlite3_errstr(rc);
        if (db) {
            std::string detail = sqlite3_errmsg(db.get());
            if (detail != text) text += ": " + detail;
        }
        return text;
    }

    // Content problems (a damaged file, an unusable entry in the file's place, an unexpected table)
    // call for moving the file aside; anything else (permissions, I/O, locks, full disk) must not touch
    // a possibly healthy database.
    OpenFailure Classify(int rc, const fs::path& path, std::string* why) const {
        *why = ErrorText(rc);
        // The low byte is the primary code. The mask removes the detail that extended result codes
        // add above it, so SQLITE_CORRUPT_INDEX is handled as SQLITE_CORRUPT.
        switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:
            return OpenFailure::Damaged;
        case SQLITE_CANTOPEN: {
            std::error_code ec;
            // symlink_status looks at the entry itself, so a link counts as occupied even when its
            // target is missing. A directory under the database name therefore gives Damaged; no
            // entry, a regular file or a failed lookup gives Unwritable.
            auto st = fs::symlink_status(path, ec);
            bool occupied = st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular &&
                            st.type() != fs::file_type::none;
            return occupied ? OpenFailure::Damaged : OpenFailure::Unwritable;
        }
        default:
            return OpenFailure::Unwritable;
        }
    }

    int Prepare(const char* sql, Stmt& out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        return rc;
    }

    OpenFailure TryOpen(const fs::path& path, std::string* why) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually supplies a handle even when opening fails. Owning it before the check
        // gets it closed and lets ErrorText read its message.
        db.reset(raw);
        if (rc != SQLITE_OK) return Classify(rc, path, why);
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), 2000);

        {
            Stmt check;
            // Opening does not yet read the contents, so a file that is no database at all usually
            // shows up here.
            rc = Prepare("PRAGMA quick_check", check);
            if (rc != SQLITE_OK) return Classify(rc, path, why);
            rc = sqlite3_step(check.get());
            if (rc != SQLITE_ROW) return Classify(rc, path, why);
            // The first row is either "ok" or the first problem found, so one step is enough.
            std::string verdict = ColumnText(check.get(), 0);
            if (verdict != "ok") {
                *why = "integrity check failed: " + verdict;
                return OpenFailure::Damaged;
            }
        }
        rc = sqlite3_exec(
            db.get(), "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Classify(rc, path, why);

        // A table of another layout fails here (missing columns, no unique key for the upsert).
        const std::pair<const char*, Stmt*> statements[] = {
            {"SELECT type, value FROM prefs WHERE key = ?1", &get},
            {"INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
             &set},
            {"DELETE FROM prefs WHERE key = ?1", &del},
            {"DELETE FROM prefs", &delAll},
            {"SELECT key, type, value FROM prefs", &all},
        };
        for (const auto& [sql, stmt] : statements) {
            rc = Prepare(sql, *stmt);
            if (rc != SQLITE_OK) return Classify(rc, path, why);
        }
        // Only now, with the file known to hold our table, switch it to write-ahead logging.
        {
            Stmt journal;
            rc = Prepare("PRAGMA journal_mode=WAL", journal);
            if (rc != SQLITE_OK) return Classify(rc, path, why);
            rc = sqlite3_step(journal.get());
            if (rc != SQLITE_ROW) return Classify(rc, path, why);
            if (ColumnText(journal.get(), 0) != "wal")
                Log::Warning("preferences: write-ahead log not available, using journal mode " +
                             ColumnText(journal.get(), 0));
        }
        rc = sqlite3_exec(db.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Classify(rc, path, why);
        return OpenFailure::None;
    }

    // Renames the database and its companion files to the ".corrupt" names, replacing earlier ones.
    bool MoveAside(const fs::path& path, std::string* why) {
        const fs::path folderPath = path.parent_path();
        // The suffix goes after the full file name, so prefs.sqlite-wal becomes
        // prefs.sqlite.corrupt-wal. A "-wal" file left behind would sit under the name that
        // belongs to the new database.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::path from = path;
            from += suffix;
            fs::path to = folderPath / kCorruptFileName;
            to += suffix;
            std::error_code ec;
            fs::remove_all(to, ec);
            if (fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
            fs::rename(from, to, ec);
            if (ec) {
                *why = "cannot rename " + from.string() + ": " + ec.message();
                return false;
            }
        }
        return true;
    }

    void Open() {
        // Set first, so that each early return below leaves the store in memory; only the last
        // line selects the database.
        mode = Mode::Memory;
        if (!folder.Create()) {
            Log::Error("preferences: the data folder " + folder.Path().string() +
                       " cannot be created; preferences are kept in memory for this run");
            return;
        }
        const fs::path path = folder.Path() / kFileName;
        std::string why;
        OpenFailure failure = TryOpen(path, &why);
        if (failure == OpenFailure::Damaged) {
            // Move the files while the connection is still open: closing it would delete a "-wal" file
            // that does not belong to a database, and that file is part of the evidence.
            std::string moveWhy;
            bool moved = MoveAside(path, &moveWhy);
            Close();
            // The player has lost these preferences: said on standard error even while the log is off.
            if (!moved) {
                Log::Always(LogType::Error, "preferences: " + path.string() + " is unusable (" + why +
                                                ") and " + moveWhy +
                                                "; preferences are kept in memory for this run");
                return;
            }
            Log::Always(LogType::Error, "preferences: " + path.string() + " is unusable (" + why +
                                            "); moved aside as " + kCorruptFileName +
                                            ", starting with empty preferences");
            // The one retry, now on a path that has been cleared. If this fails too, even as
            // Damaged, the next block settles for memory and moves nothing.
            failure = TryOpen(path, &why);
        }
        if (failure != OpenFailure::None) {
            Close();
            Log::Error("preferences: cannot open " + path.string() + " (" + why +
                       "); preferences are kept in memory for this run");
            return;
        }
        mode = Mode::Database;
    }

    // Gives up on the database for the rest of the run, keeping whatever it can still read.
    void FallBackToMemory(const std::string& why) {
        Log::Error("preferences: " + why + "; preferences are kept in memory for the rest of this run");
        memory.clear();
        if (all) {
            // The enclosing block resets the statement before Close finalizes it; in the other
            // order StmtUse would touch a freed statement.
            StmtUse use(all.get());
            // A read error ends the loop just as the last row does, so the rows read up to then
            // are kept. Rows without a value of a known type are left out.
            while (sqlite3_step(all.get()) == SQLITE_ROW) {
                if (auto v = ReadValue(all.get(), 1, 2))
                    memory.insert_or_assign(ColumnText(all.get(), 0), *v);
            }
        }
        Close();
        mode = Mode::Memory;
    }

    // True when the key exists; *value is its value when it holds one of the known types.
    bool Find(std::string_view key, std::optional<Value>* value) {
        Ensure();
        if (mode == Mode::Memory) {
            auto it = memory.find(key);
            if (it == memory.end()) return false;
            *value = it->second;
            return true;
        }
        StmtUse use(get.get());
        int rc = BindText(get.get(), 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(get.get());
        // A row whose value cannot be read still counts as found, with *value left empty: HasKey
        // answers true while the getters return their defaults.
        if (rc == SQLITE_ROW) {
            *value = ReadValue(get.get(), 0, 1);
            return true;
        }
        // A failed read is logged and looks like a missing key to the caller but, unlike a failed
        // write, it does not give up the database.
        if (rc != SQLITE_DONE) Log::Error("preferences: read failed: " + ErrorText(rc));
        return false;
    }

    // Runs one write statement; on failure the store moves to memory and false is returned, so that the
    // caller applies the change there.
    bool Write(sqlite3_stmt* stmt, std::string_view key, const Value* value) {
        int rc = SQLITE_OK;
        {
            // This block must end before FallBackToMemory runs, because that call finalizes the
            // statement StmtUse still has to reset.
            StmtUse use(stmt);
            if (value) {
                rc = BindText(stmt, 1, key);
                if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value->index()));
                if (rc == SQLITE_OK) rc = BindValue(stmt, 3, *value);
            } else if (stmt == del.get()) {
                // The delete-all statement has no parameters, so it goes to the step with nothing
                // bound.
                rc = BindText(stmt, 1, key);
            }
            if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        }
        // A completed write ends with SQLITE_DONE. A failed bind skips the step and arrives here
        // with its own code, so it takes the same fallback.
        if (rc == SQLITE_DONE) return true;
        FallBackToMemory("write failed: " + ErrorText(rc));
        return false;
    }

    void Put(std::string_view key, Value value) {
        Ensure();
        // Write only reads the value, so it is still intact for the map. After a failed write the
        // map holds the old rows and the insert below replaces the one for this key.
        if (mode == Mode::Database && Write(set.get(), key, &value)) return;
        memory.insert_or_assign(std::string(key), std::move(value));
    }

    void Erase(std::string_view key) {
        Ensure();
        // A failed delete has just copied the database rows into the map, so the key must be
        // erased there as well or it would come back.
        if (mode == Mode::Database && Write(del.get(), key, nullptr)) return;
        auto it = memory.find(key);
        if (it != memory.end()) memory.erase(it);
    }

    void EraseAll() {
        Ensure();
        if (mode == Mode::Database && Write(delAll.get(), {}, nullptr)) return;
        memory.clear();
    }
};

// Nothing is opened yet. Impl keeps a reference to the folder, which must outlive this object.
Preferences::Preferences(DataFolder& folder) : folder_(folder), impl_(std::make_unique<Impl>(folder_)) {}

// Defined where Impl is complete, since unique_ptr needs the full type to delete it.
Preferences::~Preferences() = default;

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    std::optional<Value> v;
    // The const of this method does not reach through the pointer, so even a getter can open the
    // database or change the mode. A float stored under the key fails the index test and gives the
    // default.
    if (impl_->Find(key, &v) && v && v->index() == kTypeInt) return std::get<int>(*v);
    return defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    impl_->Put(key, Value(std::in_place_index<kTypeInt>, value));
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    std::optional<Value> v;
    if (impl_->Find(key, &v) && v && v->index() == kTypeFloat) return std::get<float>(*v);
    return defaultValue;
}

void Preferences::SetFloat(std::string_view key, float value) {
    impl_->Put(key, Value(std::in_place_index<kTypeFloat>, value));
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<Value> v;
    if (impl_->Find(key, &v) && v && v->index() == kTypeString) return std::get<std::string>(*v);
    return std::string(defaultValue);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    impl_->Put(key, Value(std::in_place_index<kTypeString>, value));
}

bool Preferences::HasKey(std::string_view key) const {
    std::optional<Value> v;
    return impl_->Find(key, &v);
}

void Preferences::DeleteKey(std::string_view key) { impl_->Erase(key); }

void Preferences::DeleteAll() { impl_->EraseAll(); }

void Preferences::Save() {
    // Every write has been committed with a full sync when it returned; nothing is buffered here.
}

bool Preferences::InMemoryOnly() const {
    // Without this call a store that has not been used yet would answer false even when its
    // database cannot be opened.
    impl_->Ensure();
    return impl_->mode == Impl::Mode::Memory;
}

} // namespace engine
