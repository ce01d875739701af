/*
 * Builds the development server's stock list from a sample listing, from no path and from a path
 * that cannot be read, and holds each result to the same rules: unique codes in ascending order,
 * names that turn wholly into pinyin, enough securities of each kind, and a version that repeats
 * for the same input. A separate test asks for the server's shared list, which must come from a
 * listing, and looks up one well-known stock in it.
 */
#include "platform/pinyin.h"
#include "base/stock_code_helpers.h"
#include "stocks/stock_search.h"
#include "support/test_env.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace tavo;
using namespace tavo::dev;

class TestDevStockUniverse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void universe_data();
    void universe();
    void servedFromTheCheckout();
};

// The server carries the listing kept in the repository, so a clone alone serves the real names.
void TestDevStockUniverse::servedFromTheCheckout()
{
    const DevStockUniverse& u = devStockUniverse();
    QVERIFY(u.fromListing);
    const auto moutai = std::find_if(u.stocks.begin(), u.stocks.end(), [](const DevStock& s) { return s.code == QLatin1String("600519"); });
    QVERIFY(moutai != u.stocks.end());
    QCOMPARE(moutai->name, QStringLiteral("贵州茅台"));
    QCOMPARE(Pinyin::initials(moutai->name), QStringLiteral("gzmt"));
}

void TestDevStockUniverse::universe_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<bool>("fromListing");
    QTest::newRow("sample listing") << test::sampleListingPath() << true;
    QTest::newRow("generated") << QString() << false;
    // A path without a file must end in the generated list with fromListing false, not in an empty
    // list.
    QTest::newRow("unreadable listing") << test::sampleListingPath() + QStringLiteral(".absent") << false;
}

void TestDevStockUniverse::universe()
{
    QFETCH(QString, csv);
    QFETCH(bool, fromListing);
    const DevStockUniverse u = buildDevStockUniverse(csv);
    QCOMPARE(u.fromListing, fromListing);
    QVERIFY2(u.stocks.size() >= 5600, qPrintable(QString::number(u.stocks.size())));

    QSet<QString> codes;
    // Holds the first two digits of plain shares only. ETFs, indices and B shares take the earlier
    // branches, so 900901 adds no "90" here.
    QSet<QString> prefixes;
    int etfs = 0, bShares = 0, indices = 0;
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const DevStock& s : u.stocks) {
        QVERIFY2(!codes.contains(s.code), qPrintable(s.code));
        codes.insert(s.code);
        QVERIFY(!s.name.isEmpty());
        // A Han character left in the result would mean that part of the name got no reading.
        QVERIFY(!Pinyin::full(s.name).contains(han));
        if (s.industry == QStringLiteral("ETF")) {
            QVERIFY2(isEtfCode(s.code), qPrintable(s.code));
            ++etfs;
        } else if (s.industry == QStringLiteral("指数")) {
            QVERIFY(isIndexCode(s.code, s.name));
            ++indices;
        } else if (isBShareCode(s.code)) {
            ++bShares;
        } else {
            QCOMPARE(s.code.size(), 6);
            prefixes.insert(s.code.left(2));
        }
    }
    for (const char* p : {"00", "30", "60", "68", "43", "83", "87", "92"})
        QVERIFY2(prefixes.contains(QString::fromLatin1(p)), p);
    QVERIFY(etfs >= 100);
    QVERIFY(bShares >= 20);
    QVERIFY(codes.contains(QStringLiteral("900901")));
    if (fromListing)
        QVERIFY(codes.contains(QStringLiteral("200002"))); // 万科B beside 万科A
    // An exact count, where the other kinds have lower bounds.
    QCOMPARE(indices, 9);
    for (const StockCode& core : coreIndexEntries())
        QVERIFY(codes.contains(core.code));
    // The codes were found unique above, so sorted means strictly ascending here.
    QVERIFY(std::is_sorted(u.stocks.begin(), u.stocks.end(),
                           [](const DevStock& a, const DevStock& b) { return a.code < b.code; }));

    // Deterministic: the same input gives the same list and version.
    const DevStockUniverse again = buildDevStockUniverse(csv);
    QCOMPARE(again.version, u.version);
    QCOMPARE(again.stocks.size(), u.stocks.size());
    QVERIFY(u.version.startsWith(QLatin1String("dev-")));
}

QTEST_GUILESS_MAIN(TestDevStockUniverse)
#include "tst_dev_stock_universe.moc"
