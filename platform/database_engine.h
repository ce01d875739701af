#pragma once
// The embedded database engine the local store runs on (SQLite through QtSql).
#include <QString>

namespace tavo {

class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;
    virtual QString driverName() const = 0;
    // Whether the engine's library could be loaded.
    virtual bool isAvailable() const = 0;

    // The registered engine, or the SQLite one.
    static const DatabaseEngine& current();
};

class SqliteDatabaseEngine : public DatabaseEngine {
public:
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    bool isAvailable() const override;
};

} // namespace tavo
