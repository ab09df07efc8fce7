#include "platform/services/preferences.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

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

}  // namespace

struct Preferences::Impl {
    Log& log;
    std::string path;
    sqlite3* db = nullptr;
    Statement get_stmt;
    Statement set_stmt;
    Statement delete_stmt;

    Impl(std::string p, Log& l) : log(l), path(std::move(p)) {}

    ~Impl() { close(); }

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

    /// Opens the database at `file` and makes it ready; SQLITE_OK, or the failing code with `why` set.
    int try_open(const std::string& file, std::string& why) {
        close();
        if (int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            rc != SQLITE_OK) {
            why = error_text();
            close();
            return rc;
        }
        sqlite3_busy_timeout(db, 2000);
        // WAL with synchronous NORMAL: a commit is in the operating system's hands when the set returns,
        // which survives any crash or kill of the program; only a power cut may lose the latest sets.
        bool ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") && exec(kSchema);
        // A damaged file may open and still fail the first real read.
        ok = ok && exec("SELECT count(*) FROM prefs");
        ok = ok &&
             sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &get_stmt.stmt, nullptr) ==
                 SQLITE_OK &&
             sqlite3_prepare_v2(db,
                                "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                -1, &set_stmt.stmt, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &delete_stmt.stmt, nullptr) ==
                 SQLITE_OK;
        if (!ok) {
            why = error_text();
            int rc = sqlite3_extended_errcode(db) & 0xff;
            close();
            return rc == SQLITE_OK ? SQLITE_ERROR : rc;
        }
        return SQLITE_OK;
    }

    void open() {
        std::error_code ec;
        std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);

        std::string why;
        int rc = try_open(path, why);
        if (rc == SQLITE_OK)
            return;
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
            log.write("Preferences: cannot open " + path + " (" + why + "); starting a fresh store");
            // Keep the damaged file beside the new one for inspection rather than deleting it.
            std::filesystem::rename(file, path + ".broken", ec);
            for (const char* suffix : {"-wal", "-shm"})
                std::filesystem::remove(path + suffix, ec);
            if (try_open(path, why) == SQLITE_OK)
                return;
        }
        // An unwritable folder, a locked or vanished file: the game still runs, without lasting preferences.
        log.write("Preferences: cannot open " + path + " (" + why + "); keeping preferences in memory");
        if (try_open(":memory:", why) != SQLITE_OK)
            log.write("Preferences: no store at all (" + why + ")");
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

    template <class Bind>
    void set(std::string_view key, Bind bind) {
        if (!set_stmt.stmt)
            return;
        StatementUse use(set_stmt.stmt);
        bind_text(use.get(), 1, key);
        bind(use.get());
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            log.write("Preferences: cannot store " + std::string(key) + " (" + error_text() + ")");
        }
    }
};

Preferences::Preferences(std::string path, Log& log) : impl_(std::make_unique<Impl>(std::move(path), log)) {
    impl_->open();
}

Preferences::~Preferences() = default;

int Preferences::get_int(std::string_view key, int fallback) {
    StatementUse use(impl_->get_stmt.stmt);
    if (impl_->find(key) != SQLITE_INTEGER)
        return fallback;
    // The file is outside text: a value that does not fit an int is no value of ours, not a wrapped one.
    const sqlite3_int64 v = sqlite3_column_int64(use.get(), 0);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(v);
}

float Preferences::get_real(std::string_view key, float fallback) {
    StatementUse use(impl_->get_stmt.stmt);
    if (impl_->find(key) != SQLITE_FLOAT)
        return fallback;
    const double v = sqlite3_column_double(use.get(), 0);
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return fallback;
    return static_cast<float>(v);
}

std::string Preferences::get_text(std::string_view key, std::string fallback) {
    StatementUse use(impl_->get_stmt.stmt);
    if (impl_->find(key) != SQLITE_TEXT)
        return fallback;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(use.get(), 0)));
}

void Preferences::set_int(std::string_view key, int value) {
    impl_->set(key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
}

void Preferences::set_real(std::string_view key, float value) {
    impl_->set(key, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, static_cast<double>(value)); });
}

void Preferences::set_text(std::string_view key, std::string_view value) {
    impl_->set(key, [value](sqlite3_stmt* s) { bind_text(s, 2, value); });
}

bool Preferences::has_key(std::string_view key) {
    StatementUse use(impl_->get_stmt.stmt);
    return impl_->find(key) != SQLITE_NULL;
}

void Preferences::delete_key(std::string_view key) {
    if (!impl_->delete_stmt.stmt)
        return;
    StatementUse use(impl_->delete_stmt.stmt);
    bind_text(use.get(), 1, key);
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
        impl_->log.write("Preferences: cannot delete " + std::string(key) + " (" + impl_->error_text() + ")");
    }
}

std::string Preferences::type_of(std::string_view key) {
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
    std::vector<std::string> out;
    if (!impl_->db)
        return out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(impl_->db, "SELECT key FROM prefs ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        const int size = sqlite3_column_bytes(stmt, 0);
        out.emplace_back(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    }
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace kb
