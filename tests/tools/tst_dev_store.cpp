// The development server's database on its own: documents and sequences that outlive a reopen, a
// transaction that throws keeping nothing, owner-only files, one server per folder, and a file
// that cannot be read moved aside for a new one.
#include "tools/devserver/dev_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo::dev;

// Each test makes its own folder or in-memory store. m_log collects the lines the stores report,
// so a test can ask for silence or for exactly one message.
class TstDevStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentsAndSequencesOutliveAReopen();
    void throwingTransactionKeepsNothing();
    void filesAreOwnerOnly();
    void secondServerOnTheFolderIsRefused();
    void unreadableFileMovedAside_data();
    void unreadableFileMovedAside();

private:
    std::unique_ptr<DevStore> open(const QString& dir);
    QStringList m_log;
};

// Returns null when the store cannot be opened, after printing the reason, so callers check the
// pointer before using it.
std::unique_ptr<DevStore> TstDevStore::open(const QString& dir)
{
    QString error;
    // The callback keeps this, which is fine because the stores are locals of the test methods and
    // go before the test object does.
    auto store = DevStore::open(dir, [this](const QString& line) { m_log << line; }, &error);
    if (!store)
        qWarning("%s", qPrintable(error));
    return store;
}

void TstDevStore::documentsAndSequencesOutliveAReopen()
{
    QTemporaryDir home;
    // Neither folder level exists yet, so open() has to create the whole path.
    const QString dir = home.filePath(QStringLiteral("data/devserver"));
    {
        // The inner scope closes this store before the second open. One folder takes one server,
        // so a store still alive would make the reopen fail.
        auto store = open(dir);
        QVERIFY(store && store->persistent());
        store->putDocument(7, QStringLiteral("reminder"), QStringLiteral("b"), Json{{"price", 10.5}});
        store->putDocument(7, QStringLiteral("reminder"), QStringLiteral("a"), Json{{"price", 11}});
        store->putDocument(7, QStringLiteral("reminder"), QStringLiteral("b"), Json{{"price", 12}}); // in place
        store->putDocument(8, QStringLiteral("reminder"), QStringLiteral("a"), Json("other user"));
        store->putDocument(7, QStringLiteral("ticket"), QStringLiteral("1"), Json::array({1, 2}));
        // The second argument is the first number of a new sequence. The calls give 100 and 101,
        // and 102 after the reopen; a counter that was not stored would start at 100 again.
        QCOMPARE(store->nextId(QStringLiteral("ticket"), 100), 100);
        QCOMPARE(store->nextId(QStringLiteral("ticket"), 100), 101);
        QVERIFY(store->removeDocument(7, QStringLiteral("ticket"), QStringLiteral("1")));
        // Removing what is already gone is no error, but the answer is false.
        QVERIFY(!store->removeDocument(7, QStringLiteral("ticket"), QStringLiteral("1")));
    }
    auto store = open(dir);
    QVERIFY(store);
    // The order is that of first writing, not of key or latest write: "b" was written first and
    // stays first after its second write, now with price 12.
    const QList<DevDocument> mine = store->documents(7, QStringLiteral("reminder"));
    QCOMPARE(mine.size(), 2);
    QCOMPARE(mine[0].key, QStringLiteral("b"));
    QCOMPARE(mine[0].body, (Json{{"price", 12}}));
    QCOMPARE(mine[1].key, QStringLiteral("a"));
    QCOMPARE(store->document(8, QStringLiteral("reminder"), QStringLiteral("a")), std::optional<Json>(Json("other user")));
    QVERIFY(!store->document(7, QStringLiteral("ticket"), QStringLiteral("1")));
    QCOMPARE(store->nextId(QStringLiteral("ticket"), 100), 102);

    // Replacing drops the earlier "a" and "b" and keeps the order given: "z" before "y", which
    // sorting by key would turn round.
    store->replaceDocuments(7, QStringLiteral("reminder"), {{QStringLiteral("z"), Json(1)}, {QStringLiteral("y"), Json(2)}});
    const QList<DevDocument> replaced = store->documents(7, QStringLiteral("reminder"));
    QCOMPARE(replaced.size(), 2);
    QCOMPARE(replaced[0].key, QStringLiteral("z"));
    QCOMPARE(replaced[1].key, QStringLiteral("y"));
    QVERIFY(m_log.isEmpty());
}

void TstDevStore::throwingTransactionKeepsNothing()
{
    auto store = open(QString()); // in memory
    QVERIFY(store && !store->persistent());
    store->putDocument(1, QStringLiteral("device"), QStringLiteral("kept"), Json(true));
    // The body adds, removes and takes a number before it throws, so each kind of write has to be
    // undone. The exception must also reach the caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->transaction([&] {
        store->putDocument(1, QStringLiteral("device"), QStringLiteral("new"), Json(true));
        store->removeDocument(1, QStringLiteral("device"), QStringLiteral("kept"));
        (void)store->nextId(QStringLiteral("device"));
        throw std::runtime_error("refused halfway");
    }));
    const QList<DevDocument> docs = store->documents(1, QStringLiteral("device"));
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs[0].key, QStringLiteral("kept"));
    // The number 1 was taken inside the failed transaction and is handed out again, so sequences
    // roll back together with the documents.
    QCOMPARE(store->nextId(QStringLiteral("device")), 1);
}

void TstDevStore::filesAreOwnerOnly()
{
    QTemporaryDir home;
    const QString dir = home.filePath(QStringLiteral("devserver"));
    QVERIFY(QDir().mkpath(dir));
    // Qt's permission digits stand for owner, current user, group and others. 0x7755 lets group
    // and others read and enter the folder, which opening the store must take away.
    QVERIFY(QFile::setPermissions(dir, QFileDevice::Permissions(0x7755))); // an older, wider folder
    auto store = open(dir);
    QVERIFY(store);
    store->putDocument(1, QStringLiteral("x"), QStringLiteral("k"), Json(1));
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The mask leaves out the digit for the current user, which repeats the owner's rights when
    // the owner runs the test. A file with mode 0600 then gives 0x6000, while any right of group
    // or others still shows.
    const auto mode = [](const QString& path) { return QFile::permissions(path) & QFileDevice::Permissions(0x7077); };
    QCOMPARE(mode(dir), owner | QFileDevice::ExeOwner);
    const QString db = QDir(dir).filePath(DevStore::fileName());
    QCOMPARE(store->filePath(), db);
    // SQLite keeps the write-ahead log and its shared-memory file beside the database while it is
    // open, so the check runs after a write and with the store still alive.
    for (const QString& f : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")}) {
        QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        QCOMPARE(mode(f), owner);
    }
}

void TstDevStore::secondServerOnTheFolderIsRefused()
{
    QTemporaryDir home;
    auto first = open(home.path());
    QVERIFY(first);
    QString error;
    // Calls DevStore::open directly, because the helper prints the error text instead of handing
    // it back.
    QVERIFY(!DevStore::open(home.path(), {}, &error));
    QVERIFY2(error.contains(QStringLiteral("in use by another development server")), qPrintable(error));
    // The hold on the folder ends with the store object, so the next open succeeds.
    first.reset();
    QVERIFY(open(home.path()));
}

void TstDevStore::unreadableFileMovedAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << QStringLiteral("text");
    QTest::newRow("header overwritten") << QStringLiteral("header");
    QTest::newRow("cut short") << QStringLiteral("truncated");
}

// Whatever is wrong with the file, the server starts on a new one and keeps the old beside it.
void TstDevStore::unreadableFileMovedAside()
{
    QFETCH(QString, damage);
    QTemporaryDir home;
    const QString db = home.filePath(DevStore::fileName());
    {
        auto store = open(home.path());
        QVERIFY(store);
        // 300 documents of 900 characters make about 270,000 bytes, so the file has many pages and
        // cutting it in half takes away real content.
        store->transaction([&] {
            for (int i = 0; i < 300; ++i)
                store->putDocument(1, QStringLiteral("note"), QString::number(i), Json(std::string(900, 'x')));
        });
    }
    QFile file(db);
    if (damage == QLatin1String("text")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'z'));
    } else if (damage == QLatin1String("header")) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Opened without truncating, so only the first 100 bytes change, the length of an SQLite
        // header, and the pages behind them stay whole.
        file.write(QByteArray(100, '\x5a'));
    } else {
        QVERIFY(file.resize(file.size() / 2));
    }
    file.close();
    QFile in(db);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Kept for the last comparison: the file moved aside must hold these very bytes, with no
    // attempt at repair written into it.
    const QByteArray damaged = in.readAll();
    in.close();

    // Leaves only what the reopening reports, which must be a single line.
    m_log.clear();
    auto store = open(home.path());
    QVERIFY(store);
    QCOMPARE(m_log.size(), 1);
    QVERIFY2(m_log[0].contains(QStringLiteral("cannot be read")), qPrintable(m_log[0]));
    QVERIFY(store->documents(1, QStringLiteral("note")).isEmpty());
    // The new file must take writes as well as open.
    store->putDocument(1, QStringLiteral("note"), QStringLiteral("new"), Json(1));

    const QStringList aside = QDir(home.path()).entryList({DevStore::fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The message has to name the file moved aside, so that whoever reads the log can find it.
    QVERIFY2(m_log[0].contains(aside[0]), qPrintable(m_log[0]));
    QFile kept(QDir(home.path()).filePath(aside[0]));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
}

QTEST_GUILESS_MAIN(TstDevStore)
#include "tst_dev_store.moc"
