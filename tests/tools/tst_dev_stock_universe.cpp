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
};

void TestDevStockUniverse::universe_data()
{
    QTest::addColumn<QString>("csv");
    const QString dir = test::sharedDataDir();
    if (!dir.isEmpty())
        QTest::newRow("shared listing") << dir + QStringLiteral("/a-share-list.csv");
    QTest::newRow("generated") << QString();
}

void TestDevStockUniverse::universe()
{
    QFETCH(QString, csv);
    const DevStockUniverse u = buildDevStockUniverse(csv);
    QCOMPARE(u.fromListing, !csv.isEmpty());
    QVERIFY2(u.stocks.size() >= 5600, qPrintable(QString::number(u.stocks.size())));

    QSet<QString> codes;
    QSet<QString> prefixes;
    int etfs = 0, bShares = 0, indices = 0;
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const DevStock& s : u.stocks) {
        QVERIFY2(!codes.contains(s.code), qPrintable(s.code));
        codes.insert(s.code);
        QVERIFY(!s.name.isEmpty());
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
    if (!csv.isEmpty())
        QVERIFY(codes.contains(QStringLiteral("200002"))); // 万科B beside 万科A
    QCOMPARE(indices, 9);
    for (const StockCode& core : coreIndexEntries())
        QVERIFY(codes.contains(core.code));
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
