// A process that used the local database exits normally: nothing closes it by hand here, as
// nothing does in the app.
#include "store/local_database.h"
#include "test_env.h"

#include <QtTest>

using namespace tavo;

class TstLocalDatabaseExit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usedThenLeftOpen();

private:
    test::TestEnv m_env;
};

void TstLocalDatabaseExit::usedThenLeftOpen()
{
    auto db = LocalDatabase::get();
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.value()->putConfig(QStringLiteral("k"), QStringLiteral("v")).ok());
    auto entry = db.value()->configByKey(QStringLiteral("k"));
    QVERIFY(entry.ok() && entry.value());
    QCOMPARE(entry.value()->value, QStringLiteral("v"));
}

QTEST_GUILESS_MAIN(TstLocalDatabaseExit)
#include "tst_local_database_exit.moc"
