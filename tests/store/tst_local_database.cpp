/*
 * Drives LocalDatabase against real SQLite files in a per-test environment: replacement of stocks
 * and config entries, rollback, reopening, set-aside of damaged files, and file permissions. Most
 * tests go through the shared instance from get(), which stays open until closeForTests();
 * openRefusesBadNames uses open(), whose caller owns the result. Some tests reach behind the class
 * with a second connection, raw file access or permission calls, so that they check what is on
 * disk and not only what the class reports.
 */
#include "store/local_database.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "support/test_env.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tavo;

namespace {
// Builds a record whose pinyin fields derive from the code, so 600000 gets py600000 and s600000.
// The id is left alone because the database assigns it. For industry, std::nullopt means absent,
// while QString() means present but empty.
StockCode stock(const QString& code, const QString& name, std::optional<QString> industry = QStringLiteral("银行"))
{
    StockCode s;
    s.code = code;
    s.name = name;
    s.industry = std::move(industry);
    s.pinyin = QStringLiteral("py") + code;
    s.pinyinShort = QStringLiteral("s") + code;
    return s;
}
} // namespace

// Each test gets its own environment from init(), so rows and files of one test cannot reach the
// next.
class TestLocalDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void insertWithExistingCodeReplaces();
    void configKeyReplacesAndDeletes();
    void industryAbsentRoundTrips();
    void failedWriteLeavesRecords();
    void openRetriesAfterFailure();
    void openRefusesBadNames();
    void damagedFileIsSetAside();
    void filesAreOwnerOnly_data();
    void filesAreOwnerOnly();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TestLocalDatabase::init()
{
    m_env = std::make_unique<test::TestEnv>();
}

// The order matters: the shared database has its file inside the environment's folder, so it is
// closed before the environment goes away.
void TestLocalDatabase::cleanup()
{
    LocalDatabase::closeForTests();
    m_env.reset();
}

void TestLocalDatabase::insertWithExistingCodeReplaces()
{
    auto db = LocalDatabase::get();
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.value()->putStocks({stock("600000", "浦发银行"), stock("000001", "平安银行")}).ok());
    const auto before = db.value()->stockByCode(QStringLiteral("600000"));
    // A lookup has two layers: ok() tells whether the query ran, and value() is empty when no
    // record has that code. Both are checked before the id is used below.
    QVERIFY(before.ok() && before.value());

    // Same code again, and twice within one batch: one record each, the last one wins.
    QVERIFY(db.value()->putStocks({stock("600000", "浦发"), stock("000001", "甲"), stock("000001", "平银")}).ok());
    QCOMPARE(db.value()->stockCount().value(), 2);
    const auto after = db.value()->stockByCode(QStringLiteral("600000")).value();
    QCOMPARE(after->name, QStringLiteral("浦发"));
    // The id survives the replacement, so anything that refers to a stock by id still finds it
    // after an update.
    QCOMPARE(after->id, before.value()->id);
    QCOMPARE(db.value()->stockByCode(QStringLiteral("000001")).value()->name, QStringLiteral("平银"));

    // Codes compare case-sensitively.
    QVERIFY(!db.value()->stockByCode(QStringLiteral("600000 ")).value());
    // The two spellings make two records: 600000 and 000001 from above plus these give 4. A
    // case-insensitive unique key would give 3.
    QVERIFY(db.value()->putStocks({stock("0amv", "a"), stock("0AMV", "b")}).ok());
    QCOMPARE(db.value()->stockCount().value(), 4);

    // Unlike putStocks, this drops what the new list lacks, so the count falls from 4 to 1.
    QVERIFY(db.value()->replaceAllStocks({stock("300750", "宁德时代")}).ok());
    QCOMPARE(db.value()->stockCount().value(), 1);
}

void TestLocalDatabase::configKeyReplacesAndDeletes()
{
    auto* db = LocalDatabase::get().value();
    QVERIFY(db->putConfig(QStringLiteral("k"), QStringLiteral("one")).ok());
    QVERIFY(db->putConfig(QStringLiteral("k"), QStringLiteral("two")).ok());
    QCOMPARE(db->configByKey(QStringLiteral("k")).value()->value, QStringLiteral("two"));
    // Uses the connection LocalDatabase itself opened, found by its name. Counting rows directly
    // shows that the second putConfig replaced the row; configByKey alone could hide a duplicate.
    QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(LocalDatabase::kName)));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM AppConfig")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(db->deleteConfig(QStringLiteral("k")).ok());
    QVERIFY(!db->configByKey(QStringLiteral("k")).value());
    // Deleting a key that was never stored counts as success, so callers need not look it up
    // first.
    QVERIFY(db->deleteConfig(QStringLiteral("never")).ok());
}

void TestLocalDatabase::industryAbsentRoundTrips()
{
    auto* db = LocalDatabase::get().value();
    QVERIFY(db->putStocks({stock("510300", "沪深300ETF", std::nullopt), stock("600519", "贵州茅台", QString())}).ok());
    LocalDatabase::closeForTests(); // read back from the file, not from anything in memory
    // The pointer fetched before closeForTests() must not be used again, so it is fetched anew
    // here.
    db = LocalDatabase::get().value();
    const auto etf = db->stockByCode(QStringLiteral("510300")).value();
    QVERIFY(etf);
    QVERIFY(!etf->industry.has_value());
    auto expected = stock("510300", "沪深300ETF", std::nullopt);
    // The helper cannot know the assigned id, so it is copied over; the comparison then covers the
    // remaining fields.
    expected.id = etf->id;
    QVERIFY(*etf == expected);
    const auto empty = db->stockByCode(QStringLiteral("600519")).value();
    QVERIFY(empty->industry.has_value());
    QVERIFY(empty->industry->isEmpty());
}

// A write that fails half-way leaves the stored universe as it was.
void TestLocalDatabase::failedWriteLeavesRecords()
{
    auto* db = LocalDatabase::get().value();
    QVERIFY(db->putStocks({stock("600000", "浦发银行"), stock("000001", "平安银行")}).ok());
    {
        // A second connection to the same file plants a trigger that aborts the insert of code
        // BOOM only. The block ends the life of both the query and the connection object, because
        // Qt wants no users left when removeDatabase is called.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
        other.setDatabaseName(db->filePath());
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON StockCode WHEN NEW.code = 'BOOM' "
                                      "BEGIN SELECT RAISE(ABORT, 'boom'); END")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));

    // 300750 passes the trigger and BOOM does not. The old two records must survive and 300750
    // must not appear, which holds only if the removal and the inserts stand or fall together.
    const DbStatus s = db->replaceAllStocks({stock("300750", "宁德时代"), stock("BOOM", "x")});
    QVERIFY(!s.ok());
    QVERIFY(s.error().contains(QStringLiteral("boom")));
    QCOMPARE(db->stockCount().value(), 2);
    QVERIFY(db->stockByCode(QStringLiteral("600000")).value());
    QVERIFY(!db->stockByCode(QStringLiteral("300750")).value());
    // The same rule for putStocks: the good record in a failing batch is not kept either, so the
    // count stays 2.
    QVERIFY(!db->putStocks({stock("300750", "宁德时代"), stock("BOOM", "x")}).ok());
    QCOMPARE(db->stockCount().value(), 2);
}

void TestLocalDatabase::openRetriesAfterFailure()
{
    // A data folder that cannot be created (its parent is a file) fails the open ...
    const QString blocker = m_env->root() + QStringLiteral("/blocker");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The blocker is a plain file, so no data folder can be made beneath it.
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(blocker));
    auto failed = LocalDatabase::get();
    QVERIFY(!failed.ok());
    QVERIFY(!failed.error().isEmpty());
    QVERIFY(!LocalDatabase::get().ok()); // still failing, nothing half-open kept

    // ... and the next call, once the folder is usable, opens and keeps the database.
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(m_env->root() + QStringLiteral("/ok")));
    auto opened = LocalDatabase::get();
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    // Equal pointers show that get() keeps the instance it opened and does not open a second one.
    QCOMPARE(LocalDatabase::get().value(), opened.value());
    QVERIFY(QFile::exists(m_env->root() + QStringLiteral("/ok/data/zentra_desk.db")));
}

void TestLocalDatabase::openRefusesBadNames()
{
    const QString dir = m_env->dataDir();
    // An empty name and one that starts with an underscore are both refused.
    QVERIFY(!LocalDatabase::open(dir, QString()).ok());
    QVERIFY(!LocalDatabase::open(dir, QStringLiteral("_hidden")).ok());
    auto first = LocalDatabase::open(dir, QStringLiteral("other"));
    QVERIFY(first.ok());
    auto second = LocalDatabase::open(dir, QStringLiteral("other"));
    QVERIFY(!second.ok());
    QVERIFY(second.error().contains(QStringLiteral("already open")));
    // Destroying the owned instance frees the name. While it lives, a second open of the same
    // folder and name fails with an error and does not share the first.
    first.value().reset();
    QVERIFY(LocalDatabase::open(dir, QStringLiteral("other")).ok()); // closed, so it opens again
}

void TestLocalDatabase::damagedFileIsSetAside()
{
    const QString path = m_env->dataDir() + QStringLiteral("/zentra_desk.db");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x have no SQLite header, so this cannot be opened as a database. get() must
    // still succeed with a fresh file, and the old bytes must be found unchanged under the
    // .corrupt suffix.
    f.write(QByteArray(4096, 'x'));
    f.close();
    auto db = LocalDatabase::get();
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.value()->putConfig(QStringLiteral("k"), QStringLiteral("v")).ok());
    QFile aside(path + QStringLiteral(".corrupt"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray(4096, 'x'));
}

void TestLocalDatabase::filesAreOwnerOnly_data()
{
    QTest::addColumn<bool>("leftOpen"); // an earlier run left the folder and the files readable to all
    QTest::newRow("first run") << false;
    QTest::newRow("files of an earlier run") << true;
}

void TestLocalDatabase::filesAreOwnerOnly()
{
    QFETCH(bool, leftOpen);
    // The stock library and the stored set-ups are the user's own, as the preferences are:
    // 0700 for the folder, 0600 for the database and its -wal and -shm files, whatever the umask.
    const QString dir = m_env->dataDir();
    const QString path = dir + QStringLiteral("/zentra_desk.db");
    // This is 0644. The folder below gets the execute bits as well, which makes 0755.
    constexpr auto worldReadable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther;
    if (leftOpen) {
        {
            auto first = LocalDatabase::get();
            QVERIFY2(first.ok(), qPrintable(first.error()));
            QVERIFY(first.value()->putConfig(QStringLiteral("k"), QStringLiteral("v")).ok());
        }
        LocalDatabase::closeForTests();
        QVERIFY(QFile::setPermissions(dir, worldReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        // SQLite usually removes the -wal and -shm files when the last connection closes, so they
        // may be missing here.
        for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
            if (QFile::exists(f))
                QVERIFY(QFile::setPermissions(f, worldReadable));
    }
    auto db = LocalDatabase::get();
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.value()->putStocks({stock("600000", "浦发银行")}).ok());
    QVERIFY(db.value()->putConfig(QStringLiteral("k2"), QStringLiteral("v2")).ok());
    // The owner bits are left out of the mask, so the checks below fail only on access for group
    // or others.
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(dir) & others, QFileDevice::Permissions());
    // Without the owner's execute bit the folder could not be entered, so tightening must not
    // strip it.
    QVERIFY(QFile::permissions(dir) & QFileDevice::ExeOwner);
    // Missing files are skipped in the loop, so the count is what stops the test from passing with
    // nothing checked.
    int files = 0;
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (!QFile::exists(f))
            continue;
        ++files;
        QVERIFY2((QFile::permissions(f) & others) == QFileDevice::Permissions(), qPrintable(f));
    }
    QCOMPARE(files, 3); // the write-ahead log and its index are there while the database is open
}

// The guiless main creates a QCoreApplication, which Qt needs to load its SQL driver plugin. The
// .moc include is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLocalDatabase)
#include "tst_local_database.moc"
