#include "platform/services/preferences.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <variant>

#include "platform/core/log.h"

namespace kb {

namespace {

// The value column has no declared type, so SQLite keeps integers, reals and texts exactly as bound (a
// column declared ANY in a non-STRICT table would turn the text '123' into an integer).
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
};

/// Resets a cached statement on every way out of a call.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        if (!stmt_)
            return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_;
};

/// Binds text for the length of one statement use (the bindings are cleared before the text goes). An
/// empty view may have no data pointer, which SQLite would store as NULL rather than as empty text.
void bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

/// Free space in the store's folder below which it keeps a rollback journal instead of the write-ahead
/// log: the log grows to about 4 MiB between checkpoints (1000 pages) beside its 32 KiB index.
constexpr std::uintmax_t kRoomForWalBytes = 8u << 20;
/// Free space below which a failed write is put down to a full disk: less than a transaction of a few pages.
constexpr std::uintmax_t kFullBelowBytes = 16u << 10;

/// A value kept in memory: integer, real or text, as SQLite stores them.
using Value = std::variant<std::int64_t, double, std::string>;

/// `path` for a "file:" address: the characters an address gives a meaning to, percent-encoded.
std::string uri_path(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

struct Preferences::Impl {
    Log& log;
    std::string path;
    sqlite3* db = nullptr;
    Statement get_stmt;
    Statement set_stmt;
    Statement delete_stmt;
    /// The file is open for reading only: it could not be written when the store opened.
    bool read_only = false;
    /// This run's changes not yet in the file (nothing: deleted), kept while it cannot be written.
    std::map<std::string, std::optional<Value>, std::less<>> unsaved;
    /// The "kept in memory" line was written for the present spell of failed writes.
    bool said_unwritable = false;
    /// The line about a folder too small for the write-ahead log was written.
    bool said_little_room = false;

    Impl(std::string p, Log& l) : log(l), path(std::move(p)) {}

    ~Impl() {
        if (!unsaved.empty()) {
            flush_unsaved();
            if (!unsaved.empty())
                log.write("Preferences: " + std::to_string(unsaved.size()) +
                          " changes of this run could not be written to " + path + " and are lost");
        }
        close();
    }

    void close() {
        sqlite3_finalize(get_stmt.stmt);
        sqlite3_finalize(set_stmt.stmt);
        sqlite3_finalize(delete_stmt.stmt);
        get_stmt.stmt = set_stmt.stmt = delete_stmt.stmt = nullptr;
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string error_text() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    /// The first column of the first row of `sql`, or nothing when it fails.
    std::optional<std::string> first_text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::string> out;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = text ? text : "";
        }
        sqlite3_finalize(stmt);
        return out;
    }

    /// Free bytes in the folder of the file, or the most there can be when it cannot be told.
    std::uintmax_t room() const {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        auto info = std::filesystem::space(folder.empty() ? "." : folder, ec);
        return ec ? std::numeric_limits<std::uintmax_t>::max() : info.available;
    }

    /// Opens the database at `file` (for reading only with `read_only_open`) and makes it ready; SQLITE_OK,
    /// or the failing code with `why` set (SQLITE_CORRUPT for a file whose pages fail the check).
    int try_open(const std::string& file, bool read_only_open, std::string& why) {
        close();
        const int flags = read_only_open ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
            why = error_text();
            close();
            return rc;
        }
        // A file SQLite could open for reading only (a read-only folder) is not a writable store.
        if (!read_only_open && file != ":memory:" && sqlite3_db_readonly(db, "main") == 1) {
            why = "read-only";
            close();
            return SQLITE_READONLY;
        }
        sqlite3_busy_timeout(db, 2000);
        // Pages can be damaged while the header reads well: check them all (a small file) before trusting it.
        if (file != ":memory:") {
            std::optional<std::string> check = first_text("PRAGMA quick_check");
            if (!check) {
                why = error_text();
                int rc = sqlite3_extended_errcode(db) & 0xff;
                close();
                return rc == SQLITE_OK ? SQLITE_ERROR : rc;
            }
            if (*check != "ok") {
                why = "damaged: " + check->substr(0, 200);
                close();
                return SQLITE_CORRUPT;
            }
        }
        bool ok = true;
        if (!read_only_open) {
            // WAL with synchronous NORMAL: a commit is in the operating system's hands when the set returns,
            // which survives any crash or kill of the program; only a power cut may lose the latest sets. A
            // folder without room for the log keeps a rollback journal, committed with a full sync.
            const bool roomy = file == ":memory:" || room() >= kRoomForWalBytes;
            std::optional<std::string> mode =
                first_text(roomy ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
            const bool wal = mode && *mode == "wal";
            if (!roomy && !said_little_room) {
                said_little_room = true;
                log.write("Preferences: little room in the folder of " + path + " (" +
                          std::to_string(room()) +
                          " bytes free); using a rollback journal instead of the write-ahead log");
            }
            ok = mode && exec(wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL") && exec(kSchema);
        }
        // A damaged file may open and still fail the first real read.
        ok = ok && exec("SELECT count(*) FROM prefs");
        ok = ok && sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &get_stmt.stmt,
                                      nullptr) == SQLITE_OK;
        if (!read_only_open) {
            ok = ok &&
                 sqlite3_prepare_v2(db,
                                    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, &set_stmt.stmt, nullptr) == SQLITE_OK &&
                 sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &delete_stmt.stmt, nullptr) ==
                     SQLITE_OK;
        }
        if (!ok) {
            why = error_text();
            int rc = sqlite3_extended_errcode(db) & 0xff;
            close();
            return rc == SQLITE_OK ? SQLITE_ERROR : rc;
        }
        return SQLITE_OK;
    }

    /// Opens the file for reading only: plainly, else (a write-ahead log whose index cannot be made in a
    /// read-only folder) as an unchanging file.
    bool open_read_only(std::string& why) {
        if (try_open("file:" + uri_path(path), true, why) == SQLITE_OK)
            return true;
        return try_open("file:" + uri_path(path) + "?immutable=1", true, why) == SQLITE_OK;
    }

    void open() {
        std::error_code ec;
        std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);

        std::string why;
        int rc = try_open(path, false, why);
        if (rc == SQLITE_OK)
            return;
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
            log.write("Preferences: cannot open " + path + " (" + why +
                      "); starting a fresh store, the damaged file kept as " + path + ".broken");
            // Keep the damaged file beside the new one for inspection rather than deleting it.
            std::filesystem::rename(file, path + ".broken", ec);
            for (const char* suffix : {"-wal", "-shm"})
                std::filesystem::remove(path + suffix, ec);
            if (try_open(path, false, why) == SQLITE_OK)
                return;
        }
        // A full disk or a read-only folder: play on the stored values, and keep this run's changes.
        std::string read_why;
        if (std::filesystem::is_regular_file(file, ec) && open_read_only(read_why)) {
            read_only = true;
            log.write(
                "Preferences: cannot write " + path + " (" + unwritable_reason(rc, why) +
                "); reading its values and keeping this run's changes in memory until it can be written");
            said_unwritable = true;
            return;
        }
        // An unwritable folder, a locked or vanished file: the game still runs, without lasting preferences.
        log.write("Preferences: cannot open " + path + " (" + why + "); keeping preferences in memory");
        if (try_open(":memory:", false, why) != SQLITE_OK)
            log.write("Preferences: no store at all (" + why + ")");
    }

    /// "disk full" when it is, else SQLite's own words.
    std::string unwritable_reason(int rc, const std::string& why) const {
        return rc == SQLITE_FULL || room() < kFullBelowBytes ? "disk full" : why;
    }

    /// Steps the cached get statement for `key`; returns the column type, or SQLITE_NULL when absent.
    int find(std::string_view key) {
        if (!get_stmt.stmt)
            return SQLITE_NULL;
        bind_text(get_stmt.stmt, 1, key);
        if (sqlite3_step(get_stmt.stmt) != SQLITE_ROW)
            return SQLITE_NULL;
        return sqlite3_column_type(get_stmt.stmt, 0);
    }

    /// The change this run keeps for `key` in memory, or null when the file has the latest.
    const std::optional<Value>* kept(std::string_view key) const {
        auto it = unsaved.find(key);
        return it == unsaved.end() ? nullptr : &it->second;
    }

    /// The value stored for `key` (this run's kept change first), or nothing.
    std::optional<Value> value_of(std::string_view key) {
        if (const std::optional<Value>* k = kept(key))
            return *k;
        StatementUse use(get_stmt.stmt);
        switch (find(key)) {
            case SQLITE_INTEGER:
                return Value(std::int64_t{sqlite3_column_int64(use.get(), 0)});
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(use.get(), 0));
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
                return Value(std::string(text ? text : "",
                                         static_cast<std::size_t>(sqlite3_column_bytes(use.get(), 0))));
            }
            default:
                return std::nullopt;
        }
    }

    /// Writes one change with the cached statements; SQLITE_DONE or the failing code.
    int write(const std::string& key, const std::optional<Value>& value) {
        sqlite3_stmt* stmt = value ? set_stmt.stmt : delete_stmt.stmt;
        if (!stmt)
            return SQLITE_READONLY;
        StatementUse use(stmt);
        bind_text(stmt, 1, key);
        if (value) {
            if (const auto* i = std::get_if<std::int64_t>(&*value))
                sqlite3_bind_int64(stmt, 2, *i);
            else if (const auto* r = std::get_if<double>(&*value))
                sqlite3_bind_double(stmt, 2, *r);
            else
                bind_text(stmt, 2, std::get<std::string>(*value));
        }
        return sqlite3_step(stmt);
    }

    /// Writes every kept change in one transaction; SQLITE_OK (and nothing kept) or the failing code.
    int commit_unsaved() {
        if (!exec("BEGIN IMMEDIATE"))
            return sqlite3_extended_errcode(db) & 0xff;
        for (const auto& [key, value] : unsaved) {
            if (int rc = write(key, value); rc != SQLITE_DONE) {
                exec("ROLLBACK");
                return rc & 0xff;
            }
        }
        if (!exec("COMMIT")) {
            int rc = sqlite3_extended_errcode(db) & 0xff;
            exec("ROLLBACK");
            return rc;
        }
        unsaved.clear();
        return SQLITE_OK;
    }

    /// Records a change and writes what is kept; a change that cannot be written stays in memory.
    void store(std::string_view key, std::optional<Value> value) {
        unsaved.insert_or_assign(std::string(key), std::move(value));
        flush_unsaved();
    }

    void flush_unsaved() {
        if (unsaved.empty())
            return;
        std::string why;
        int rc = SQLITE_OK;
        if (read_only) {
            // Space may have returned, or the folder become writable: try the file for writing again.
            rc = try_open(path, false, why);
            if (rc != SQLITE_OK) {
                std::string read_why;
                if (!open_read_only(read_why))
                    log.write("Preferences: cannot read " + path + " again (" + read_why + ")");
                say_unwritable(rc, why);
                return;
            }
            read_only = false;
        }
        if (!db)
            return;
        rc = commit_unsaved();
        if (rc != SQLITE_OK) {
            // A file that turned read-only under the connection is opened again at the next change.
            read_only = rc == SQLITE_READONLY;
            say_unwritable(rc, sqlite3_errstr(rc));
            return;
        }
        if (said_unwritable) {
            log.write("Preferences: the changes kept in memory are written to " + path);
            said_unwritable = false;
        }
    }

    void say_unwritable(int rc, const std::string& why) {
        if (said_unwritable)
            return;
        said_unwritable = true;
        log.write("Preferences: cannot write " + path + " (" + unwritable_reason(rc, why) +
                  "); keeping this run's changes in memory until it can be written");
    }
};

Preferences::Preferences(std::string path, Log& log) : impl_(std::make_unique<Impl>(std::move(path), log)) {
    impl_->open();
}

Preferences::~Preferences() = default;

int Preferences::get_int(std::string_view key, int fallback) {
    std::optional<Value> value = impl_->value_of(key);
    const auto* v = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    // The file is outside text: a value that does not fit an int is no value of ours, not a wrapped one.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*v);
}

float Preferences::get_real(std::string_view key, float fallback) {
    std::optional<Value> value = impl_->value_of(key);
    const auto* v = value ? std::get_if<double>(&*value) : nullptr;
    if (!v || !std::isfinite(*v) || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max()))
        return fallback;
    return static_cast<float>(*v);
}

std::string Preferences::get_text(std::string_view key, std::string fallback) {
    std::optional<Value> value = impl_->value_of(key);
    auto* v = value ? std::get_if<std::string>(&*value) : nullptr;
    return v ? std::move(*v) : fallback;
}

void Preferences::set_int(std::string_view key, int value) {
    impl_->store(key, Value(std::int64_t{value}));
}

void Preferences::set_real(std::string_view key, float value) {
    impl_->store(key, Value(static_cast<double>(value)));
}

void Preferences::set_text(std::string_view key, std::string_view value) {
    impl_->store(key, Value(std::string(value)));
}

bool Preferences::has_key(std::string_view key) {
    return !type_of(key).empty();
}

void Preferences::delete_key(std::string_view key) {
    impl_->store(key, std::nullopt);
}

std::string Preferences::type_of(std::string_view key) {
    if (const std::optional<Value>* kept = impl_->kept(key)) {
        if (!*kept)
            return "";
        return std::holds_alternative<std::int64_t>(**kept) ? "int"
               : std::holds_alternative<double>(**kept)     ? "real"
                                                            : "text";
    }
    StatementUse use(impl_->get_stmt.stmt);
    switch (impl_->find(key)) {
        case SQLITE_INTEGER:
            return "int";
        case SQLITE_FLOAT:
            return "real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "blob";
        default:
            return "";
    }
}

std::vector<std::string> Preferences::keys() {
    std::set<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (impl_->db && sqlite3_prepare_v2(impl_->db, "SELECT key FROM prefs ORDER BY key", -1, &stmt,
                                        nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            const int size = sqlite3_column_bytes(stmt, 0);
            out.emplace(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
    }
    sqlite3_finalize(stmt);
    // This run's changes kept in memory: keys set and keys deleted.
    for (const auto& [key, value] : impl_->unsaved) {
        if (value)
            out.insert(key);
        else
            out.erase(key);
    }
    return {out.begin(), out.end()};
}

}  // namespace kb
