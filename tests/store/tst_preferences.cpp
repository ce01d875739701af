/*
 * Checks PreferencesStore and the free read and write helpers that work on whichever store is
 * attached to Preferences. Store tests set values, flush, and then load a second store from the
 * same path, so the values compared come from the file. Helper tests attach a local store and wait
 * for the completion callbacks. The rest cover what load and flush do about broken, interrupted or
 * leftover files.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

// The attached store is a process-wide pointer, and tests attach stores that live on their own
// stack. Both init() and cleanup() therefore detach, so that no test reaches the store of another.
class TstPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_env = std::make_unique<test::TestEnv>(); Preferences::attach(nullptr); }
    void cleanup() { Preferences::attach(nullptr); m_env.reset(); }

    void typedValuesRoundTripThroughTheFile();
    void wrongTypeReadIsAnError_data();
    void wrongTypeReadIsAnError();
    void writesBeforeLoadDoNothing();
    void sameKeyTwiceKeepsTheSecond();
    void interruptedWriteLeavesOldFileWhole();
    void fileIsOwnerOnly();
    void unreadableFileIsKeptAside();
    void killedWriteLeftoversRemovedAtLoad();

private:
    QString path() const { return m_env->configDir() + "/prefs.json"; }
    std::unique_ptr<test::TestEnv> m_env;
};

void TstPreferences::typedValuesRoundTripThroughTheFile()
{
    {
        PreferencesStore store(path());
        store.setString("s", QStringLiteral("自选 text"));
        store.setBool("b", true);
        // 2^40 is 1099511627776, beyond 32 bits, so a store that narrowed integers would lose it.
        store.setInt("i", 1LL << 40);
        store.setDouble("d", 226.0); // integral double must stay a double
        QVERIFY(store.flush());
    }
    PreferencesStore again(path());
    again.load();
    QCOMPARE(again.getString("s"), std::optional<QString>(QStringLiteral("自选 text")));
    QCOMPARE(again.getBool("b"), std::optional<bool>(true));
    QCOMPARE(again.getInt("i"), std::optional<std::int64_t>(1LL << 40));
    QCOMPARE(again.getDouble("d"), std::optional<double>(226.0));
    // A missing key reads as empty and is not an error, unlike a key of the wrong type.
    QVERIFY(!again.getString("missing"));
    // Removal has to reach the file too, which the third store confirms.
    again.remove("s");
    QVERIFY(again.flush());
    PreferencesStore third(path());
    third.load();
    QVERIFY(!third.contains("s"));
}

// Each row names the type written and the getter used to read it. The last two rows show that even
// numbers are not converted: a stored 3 is refused as a double, and 1.5 as an int.
void TstPreferences::wrongTypeReadIsAnError_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("getter");
    QTest::newRow("text-as-bool") << "text" << "bool";
    QTest::newRow("bool-as-text") << "bool" << "text";
    QTest::newRow("double-as-int") << "double" << "int";
    QTest::newRow("int-as-double") << "int" << "double";
}

void TstPreferences::wrongTypeReadIsAnError()
{
    QFETCH(QString, stored);
    QFETCH(QString, getter);
    PreferencesStore store(path());
    if (stored == "text") store.setString("k", "x");
    if (stored == "bool") store.setBool("k", true);
    if (stored == "double") store.setDouble("k", 1.5);
    if (stored == "int") store.setInt("k", 3);
    bool threw = false;
    try {
        if (getter == "bool") (void)store.getBool("k");
        if (getter == "text") (void)store.getString("k");
        if (getter == "int") (void)store.getInt("k");
        if (getter == "double") (void)store.getDouble("k");
    } catch (const PreferenceTypeError&) {
        threw = true;
    }
    QVERIFY(threw);
    // The helpers pass the error on to their caller.
    Preferences::attach(&store);
    // readPreference reads a bool and readStringPreference a text. The int and double rows end
    // with the check on the store itself.
    if (getter == "bool")
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, readPreference("k"));
    if (getter == "text")
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, readStringPreference("k"));
}

// With no store attached, a read gives nothing and a write is dropped, yet its callback still
// runs, with an empty result.
void TstPreferences::writesBeforeLoadDoNothing()
{
    QVERIFY(!readStringPreference("token"));
    bool called = false;
    // Starts as true, so that finding it empty later proves the callback assigned it.
    std::optional<bool> result = true;
    writeStringPreference("a", "v", [&](std::optional<bool> r) { called = true; result = r; });
    QTRY_VERIFY(called);
    QVERIFY(!result.has_value());

    PreferencesStore store(path());
    Preferences::attach(&store);
    // The earlier write was not queued for later: attaching a store does not bring it back.
    QVERIFY(!store.contains("a"));
    std::optional<bool> ok;
    writeBoolPreference("flag", true, [&](std::optional<bool> r) { ok = r; });
    // The callback writes to a local by reference, so the test waits for it before going on.
    QTRY_VERIFY(ok.has_value());
    QCOMPARE(*ok, true);
    QCOMPARE(readPreference("flag"), std::optional<bool>(true));
}

void TstPreferences::sameKeyTwiceKeepsTheSecond()
{
    PreferencesStore store(path());
    Preferences::attach(&store);
    int completions = 0;
    writeStringPreference("k", "first", [&](std::optional<bool>) { ++completions; });
    writeStringPreference("k", "second", [&](std::optional<bool>) { ++completions; });
    // Both writes report completion, even the one overtaken by the second. By then the file must
    // hold the later value, since the new store below reads only from disk.
    QTRY_COMPARE(completions, 2);
    PreferencesStore reread(path());
    reread.load();
    QCOMPARE(reread.getString("k"), std::optional<QString>("second"));
}

void TstPreferences::interruptedWriteLeavesOldFileWhole()
{
    PreferencesStore store(path());
    store.setString("k", "old");
    QVERIFY(store.flush());
    const QByteArray before = [&] { QFile f(path()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // 4000 characters against the 3 of the old value: any part of the new text reaching the file
    // would show in the byte comparison.
    store.setString("k", QString(4000, QChar('n')));
    // Applies to a single write: the flush after it fails, and the next one goes through.
    PreferencesStore::interruptNextWriteForTests();
    QVERIFY(!store.flush());

    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The change is still pending and lands on the next write.
    QVERIFY(store.flush());
    PreferencesStore reread(path());
    reread.load();
    QCOMPARE(reread.getString("k")->size(), 4000);
}

void TstPreferences::fileIsOwnerOnly()
{
    PreferencesStore store(path());
    store.setString("k", "v");
    QVERIFY(store.flush());
    const auto perms = QFileInfo(path()).permissions();
    QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // Guards the other direction: the mask above would also pass for a file with no permissions at
    // all.
    QVERIFY(perms & QFileDevice::ReadOwner);
    QVERIFY(perms & QFileDevice::WriteOwner);
}

void TstPreferences::unreadableFileIsKeptAside()
{
    {
        // The block closes the file, so the broken text is on disk before load reads it.
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
    }
    PreferencesStore store(path());
    store.load();
    // A file that does not parse leaves the store empty and usable, and its content is moved to
    // .corrupt rather than lost.
    QVERIFY(store.keys().isEmpty());
    QVERIFY(QFile::exists(path() + ".corrupt"));
}

void TstPreferences::killedWriteLeftoversRemovedAtLoad()
{
    // What writers killed half-way through their atomic write leave beside the file.
    const auto leave = [&](const QString& name, int ageSeconds) {
        QFile f(path() + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"half\":");
        // Flushed before the time is set, because a buffered write that lands later would change
        // the modification time again.
        f.flush();
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    };
    // Files aged 3600 and 120 seconds must go and one aged 0 must stay, so the age limit has to
    // lie between 0 and 120 seconds.
    leave(QStringLiteral(".aB3xYz"), 3600);
    leave(QStringLiteral(".Q1w2E3"), 120);
    leave(QStringLiteral(".r4T5y6"), 0);       // may be another instance's write in progress
    leave(QStringLiteral(".corrupt"), 3600);   // kept for inspection, not a leftover
    {
        // Gives load a valid file to read, so the test also shows that clearing leftovers does not
        // harm the real one.
        PreferencesStore writer(path());
        writer.setString("k", "v");
        QVERIFY(writer.flush());
    }

    PreferencesStore store(path());
    store.load();
    QCOMPARE(store.getString("k"), std::optional<QString>("v"));
    QVERIFY(!QFile::exists(path() + ".aB3xYz"));
    QVERIFY(!QFile::exists(path() + ".Q1w2E3"));
    QVERIFY(QFile::exists(path() + ".r4T5y6"));
    QVERIFY(QFile::exists(path() + ".corrupt"));
}

QTEST_GUILESS_MAIN(TstPreferences)
#include "tst_preferences.moc"
