#pragma once
// The outcome of a local-database operation: a value, or the engine's error text. Database errors
// travel as values (never as exceptions) so callers on the event loop decide how to report them.
#include <QString>
#include <optional>
#include <utility>

namespace tavo {

class DbStatus {
public:
    DbStatus() = default;
    static DbStatus failure(QString error) { DbStatus s; s.m_error = std::move(error); s.m_failed = true; return s; }
    bool ok() const { return !m_failed; }
    const QString& error() const { return m_error; }

private:
    QString m_error;
    bool m_failed = false;
};

template <class T>
class DbResult {
public:
    DbResult(T value) : m_value(std::move(value)) {}
    DbResult(const DbStatus& failed) : m_error(failed.error()) {}
    static DbResult failure(QString error) { return DbResult(DbStatus::failure(std::move(error))); }

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const QString& error() const { return m_error; }
    DbStatus status() const { return ok() ? DbStatus() : DbStatus::failure(m_error); }

private:
    std::optional<T> m_value;
    QString m_error;
};

} // namespace tavo
