/*
 * Picks the database engine: a registered one wins, otherwise a shared SQLite engine that is
 * available when Qt has its driver.
 */
#include "platform/database_engine.h"

#include "platform/facilities.h"

#include <QSqlDatabase>

namespace tavo {

const DatabaseEngine& DatabaseEngine::current()
{
    if (auto* e = Facilities::get<DatabaseEngine>())
        return *e;
    static SqliteDatabaseEngine sqlite;
    return sqlite;
}

bool SqliteDatabaseEngine::isAvailable() const
{
    return QSqlDatabase::isDriverAvailable(driverName());
}

} // namespace tavo
