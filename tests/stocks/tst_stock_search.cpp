/*
 * Tests the stock search at three levels: the text and code helpers, StockDataService's own query,
 * and StockLibraryUpdater's query, which fills an empty library first and puts core indices in
 * front. Tests of the service store rows with computed pinyin and then query; tests of the updater
 * hand a faked list answer to the search() member and look at what its callback delivers. A fresh
 * TestEnv surrounds each run, and the database is closed before that environment goes. A plain SQL
 * query serves as the yardstick for the rows, order and limits of the answer from memory.
 */
#include "store/local_database.h"
#include "text/search_text_normalizer.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_library_updater.h"
#include "stocks/stock_pinyin_batch.h"
#include "stocks/stock_search.h"
#include "support/fake_api_get.h"
#include "support/stock_list_fixture.h"
#include "support/test_env.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QtTest>

using namespace tavo;
using test::FakeApiGet;

namespace {

using test::stockRow;

StockCode row(const QString& code, const QString& name, std::optional<QString> industry = std::nullopt)
{
    return stockRow(code, name, std::move(industry));
}

Json listAnswer(const QList<StockCode>& rows)
{
    return test::stockListAnswer(rows);
}

// Stores the rows (with computed pinyin) in id order.
void store(const QList<StockCode>& rows)
{
    // QVERIFY returns from this helper only: after a failed write the calling test runs on, with
    // the failure already recorded.
    QVERIFY(StockDataService::instance().putStocks(computeStockPinyinBatch(rows)).ok());
}

QStringList codes(const QList<StockCode>& list)
{
    QStringList out;
    for (const StockCode& s : list)
        out << s.code;
    return out;
}


} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each slot, so rows of
// one table do not share a stored library. A slot ending in _data fills the table for the slot of
// the same name.
class TestStockSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void normalizedForms_data();
    void normalizedForms();
    void bShareCodes_data();
    void bShareCodes();
    void ranking_data();
    void ranking();
    void patternCharactersMatchLiterally_data();
    void patternCharactersMatchLiterally();
    void limits();
    void coreIndicesFirstAndBSharesDropped_data();
    void coreIndicesFirstAndBSharesDropped();
    void bShareDropAfterTheCut();
    void realListing_data();
    void realListing();
    void memoryMatchesTheDatabaseQuery_data();
    void memoryMatchesTheDatabaseQuery();
    void copyFollowsEveryWrite();

private:
    std::unique_ptr<test::TestEnv> m_env;
    QList<StockCode> search(const QList<StockCode>& universe, const QString& query);
};

void TestStockSearch::init() { m_env = std::make_unique<test::TestEnv>(); }

void TestStockSearch::cleanup()
{
    // The database has to be closed while the environment it was opened in still exists.
    LocalDatabase::closeForTests();
    m_env.reset();
}

// Runs the whole search path: the first fill downloads `universe`, then the query runs.
QList<StockCode> TestStockSearch::search(const QList<StockCode>& universe, const QString& query)
{
    // The callback writes to the locals below by reference, so the function must stay here,
    // running the event loop, until done is set.
    FakeApiGet api([&](const ApiGetRequest&) { return FakeApiGet::Answer::success(listAnswer(universe)); });
    StockLibraryUpdater updater(api.get());
    QList<StockCode> out;
    bool done = false;
    updater.searchStocks(query, this, [&](const DbResult<QList<StockCode>>& r) {
        QVERIFY2(r.ok(), qPrintable(r.error()));
        out = r.value();
        done = true;
    });
    // QTRY_VERIFY contains a bare return, which does not compile in a function that returns a
    // list; the void lambda gives it something to return from. After a timeout only the lambda
    // ends, and the empty list goes back to the test.
    [&] { QTRY_VERIFY(done); }();
    return out;
}

// Each query has two forms. The text drops apostrophes and the six-per-em space, which input
// methods put between syllables, and is trimmed, but keeps case and inner spaces. The key is also
// lower case and has no spaces at all: " GZmt " gives "GZmt" and "gzmt". The text is compared with
// names, the key with pinyin.
void TestStockSearch::normalizedForms_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("apostrophe and space") << QStringLiteral("gui’zhou mao") << "guizhou mao" << "guizhoumao";
    QTest::newRow("ascii apostrophe") << "gui'zhou" << "guizhou" << "guizhou";
    QTest::newRow("six-per-em space") << QStringLiteral("gui\u2006zhou") << "guizhou" << "guizhou";
    QTest::newRow("plain space") << "gui zhou" << "gui zhou" << "guizhou";
    QTest::newRow("case kept in text") << " GZmt " << "GZmt" << "gzmt";
    QTest::newRow("ideographic space, tab") << QStringLiteral("贵州\u3000茅台\t") << QStringLiteral("贵州\u3000茅台")
                                            << QStringLiteral("贵州茅台");
    QTest::newRow("only marks") << QStringLiteral(" ' ’ \u2006 ") << "" << "";
}

void TestStockSearch::normalizedForms()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(normalizeSearchText(query), text);
    QCOMPARE(normalizeSearchQuery(query), key);
}

// The rows pin the rule down from both sides: six characters after trimming, beginning with 200 or
// 9, except that 920001 is not a B share. A code with an exchange suffix is too long to count, so
// "900901.SH" gives false.
void TestStockSearch::bShareCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("bShare");
    QTest::newRow("900901") << "900901" << true;
    QTest::newRow("200002") << "200002" << true;
    QTest::newRow("900000") << "900000" << true;
    QTest::newRow("930001 starts with 9") << "930001" << true;
    QTest::newRow("920001 Beijing A share") << "920001" << false;
    QTest::newRow("600000") << "600000" << false;
    QTest::newRow("trimmed") << " 200002 " << true;
    QTest::newRow("five characters") << "90090" << false;
    QTest::newRow("suffix form") << "900901.SH" << false;
}

void TestStockSearch::bShareCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, bShare);
    QCOMPARE(isBShareCode(code), bShare);
}

void TestStockSearch::ranking_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // codes in result order
    // Database order (ids) is the order of `universe` in ranking(); sorting must undo it.
    QTest::newRow("exact code before prefix") << "600519" << QStringList{"600519", "6005199"};
    // The three codes that begin with 6005 share a rank and keep their id order; 000650 was stored
    // first but only has 6005 in its name, so it comes last.
    QTest::newRow("code prefix before name") << "6005" << QStringList{"6005199", "600519", "600500", "000650"};
    QTest::newRow("initials exact") << "gzmt" << QStringList{"600519"};
    QTest::newRow("initials inside") << "zmt" << QStringList{"600519"};
    // The two hits come by different ways. The key "guizhoumao" begins the pinyin of 600519, while
    // the text "guizhou mao", with its space, is found in the lower-cased name of 900001. The next
    // row has no space in its text, so the name no longer matches and 900001 drops out.
    QTest::newRow("pinyin with marks") << QStringLiteral("gui’zhou mao") << QStringList{"600519", "900001"};
    QTest::newRow("pinyin plain") << "guizhoumao" << QStringList{"600519"};
    // 000651 has the higher id but its name starts with the query, which beats a hit inside the
    // name.
    QTest::newRow("name prefix and inside") << QStringLiteral("茅台") << QStringList{"000651", "600519"};
    QTest::newRow("name case-insensitive") << "tcl" << QStringList{"000100"};
    QTest::newRow("only spaces") << "  ' " << QStringList{};
}

void TestStockSearch::ranking()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    store({row("000650", QStringLiteral("指数6005")), row("6005199", QStringLiteral("测试一")),
           row("600519", QStringLiteral("贵州茅台")), row("600500", QStringLiteral("中化国际")),
           row("900001", QStringLiteral("Guizhou Mao 指数")), row("000651", QStringLiteral("茅台酒")),
           row("000100", QStringLiteral("TCL科技"))});
    // This asks the service directly, so 900001 may appear although its code has the B-share form;
    // only the updater's search drops those.
    const auto r = StockDataService::instance().searchStocks(query);
    QVERIFY(r.ok());
    QCOMPARE(codes(r.value()), expected);
}

// Each query has a near miss in the store that a wildcard reading would also return. With LIKE,
// "a_b" would match AxB指数 as well as A_B指数, and "%" would match all six rows. "*st" must likewise
// leave ST国华 out, since that name has no star.
void TestStockSearch::patternCharactersMatchLiterally_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("%") << "%" << QStringList{"000001"};
    QTest::newRow("_") << "_" << QStringList{"000003"};
    QTest::newRow("*st") << "*st" << QStringList{"000005"};
    QTest::newRow("a_b") << "a_b" << QStringList{"000003"};
}

void TestStockSearch::patternCharactersMatchLiterally()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    store({row("000001", QStringLiteral("优选%基金")), row("000002", QStringLiteral("优选A基金")),
           row("000003", QStringLiteral("A_B指数")), row("000004", QStringLiteral("AxB指数")),
           row("000005", QStringLiteral("*ST国华")), row("000006", QStringLiteral("ST国华"))});
    const auto r = StockDataService::instance().searchStocks(query);
    QVERIFY(r.ok());
    QCOMPARE(codes(r.value()), expected);
}

void TestStockSearch::limits()
{
    // 100 rows match; the query takes 80 in id order, 50 remain, the best ranks first.
    QList<StockCode> rows;
    for (int i = 0; i < 100; ++i)
        rows << row(QStringLiteral("%1").arg(300000 + i), QStringLiteral("测试%1").arg(i));
    // This row is the only exact name match, so it would rank first if ranking ran before the cut.
    // It is stored as the 101st match, which keeps it out and proves that the cut to 80 comes
    // first.
    rows << row(QStringLiteral("888888"), QStringLiteral("测试"));
    store(rows);
    const auto r = StockDataService::instance().searchStocks(QStringLiteral("测试"));
    QVERIFY(r.ok());
    QCOMPARE(r.value().size(), 50);
    QCOMPARE(r.value().first().code, QStringLiteral("300000")); // 888888 (rank 0) lies beyond the 80
    for (int i = 0; i < 50; ++i)
        QCOMPARE(r.value().at(i).code, QStringLiteral("%1").arg(300000 + i)); // equal ranks keep id order

    // A prefix of five digits leaves one free digit, so exactly 300000 to 300009 match, and
    // neither limit is reached.
    const auto exact = StockDataService::instance().searchStocks(QStringLiteral("30000"));
    QCOMPARE(exact.value().size(), 10);
}

// The codes with a suffix are not in the stored universe; the updater's search adds them. They are
// matched more loosely than stocks: "9" is found anywhere in an index code, as in 000905.SH, but
// only at the start of a stock code, so 600999 stays out. A blank query gives nothing, not even
// the indices.
void TestStockSearch::coreIndicesFirstAndBSharesDropped_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("szzs") << "szzs" << QStringList{"000001.SH"};
    QTest::newRow("hs: initials contain") << "hs" << QStringList{"000300.SH", "600999"};
    QTest::newRow("code digits") << "000001" << QStringList{"000001.SH", "000001"};
    QTest::newRow("9: B shares out, 920 in")
        << "9" << QStringList{"399001.SZ", "399106.SZ", "399006.SZ", "000905.SH", "920001"};
    QTest::newRow("B share by code") << "200002" << QStringList{};
    QTest::newRow("index name") << QStringLiteral("指数") << QStringList{"000001.SH"};
    QTest::newRow("digits 500") << "500" << QStringList{"000905.SH", "000510.SH"};
    QTest::newRow("empty") << " " << QStringList{};
}

void TestStockSearch::coreIndicesFirstAndBSharesDropped()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QList<StockCode> universe{
        row("000001", QStringLiteral("平安银行"), QStringLiteral("银行")), row("900901", QStringLiteral("云赛B股")),
        row("200002", QStringLiteral("万科B")),  row("900000", QStringLiteral("测试B")),
        row("920001", QStringLiteral("纬达光电")), row("600999", QStringLiteral("华氏证券"))};
    const QList<StockCode> r = search(universe, query);
    QCOMPARE(codes(r), expected);
    // A dot in the code tells an index from a stock here. An index has no database row behind it,
    // hence the id 0, and carries a fixed industry label.
    if (!r.isEmpty() && r.first().code.contains(QLatin1Char('.'))) {
        QCOMPARE(r.first().industry, std::optional<QString>(QStringLiteral("核心指数")));
        QCOMPARE(r.first().id, 0);
    }
}

// The B-share drop comes after the cut to 50: fewer may remain.
void TestStockSearch::bShareDropAfterTheCut()
{
    QList<StockCode> universe;
    // The padding to two digits keeps the codes at six characters, 900000 to 900009; shorter ones
    // would not count as B shares. They are stored first and rank equal to the rest, so all ten
    // fall within the first 50.
    for (int i = 0; i < 10; ++i)
        universe << row(QStringLiteral("9000%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("测试B%1").arg(i));
    for (int i = 0; i < 50; ++i)
        universe << row(QStringLiteral("6010%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("测试%1").arg(i));
    const auto db = StockDataService::instance().searchStocks(QStringLiteral("测试"));
    QVERIFY(db.ok() && db.value().isEmpty()); // nothing stored yet
    const QList<StockCode> r = search(universe, QStringLiteral("测试"));
    // Of the 60 matches, 50 survive the cut: 10 B shares and 40 others. The updater's search then
    // drops the 10 and does not fill the gap, while the service alone still returns 50.
    QCOMPARE(r.size(), 40);
    QCOMPARE(StockDataService::instance().searchStocks(QStringLiteral("测试")).value().size(), 50);
}

void TestStockSearch::realListing_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    // Several names hold characters with more than one reading, so a wrong choice breaks the row:
    // 重庆 must be chongqing, 长安 changan and 银行 yinhang. The initials show it too, as cqyh would
    // otherwise start with z.
    QTest::newRow("payh") << "payh" << QStringLiteral("平安银行");
    QTest::newRow("cqyh") << "cqyh" << QStringLiteral("重庆银行");
    QTest::newRow("chongqingyin") << "chongqingyin" << QStringLiteral("重庆银行");
    QTest::newRow("600519") << "600519" << QStringLiteral("贵州茅台");
    QTest::newRow("gzmt") << "gzmt" << QStringLiteral("贵州茅台");
    QTest::newRow("caqc") << "caqc" << QStringLiteral("长安汽车");
    QTest::newRow("zhongguoyinhang") << "zhongguoyinhang" << QStringLiteral("中国银行");
    QTest::newRow("xingyeyinhang") << "xingye yinhang" << QStringLiteral("兴业银行");
    // 厦 is sha outside 厦门, 勒 is le, 模具 is mu ju.
    QTest::newRow("ysgf") << "ysgf" << QStringLiteral("亚厦股份");
    QTest::newRow("xsjm") << "xsjm" << QStringLiteral("夏厦精密");
    QTest::newRow("gshn") << "gshn" << QStringLiteral("广厦环能");
    QTest::newRow("yashagufen") << "yashagufen" << QStringLiteral("亚厦股份");
    QTest::newRow("xmgm") << "xmgm" << QStringLiteral("厦门国贸");
    QTest::newRow("dlxc") << "dlxc" << QStringLiteral("岱勒新材");
    QTest::newRow("kailegufen") << "kailegufen" << QStringLiteral("开勒股份");
    QTest::newRow("ruihumuju") << "ruihumuju" << QStringLiteral("瑞鹄模具");
}

void TestStockSearch::realListing()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    QFile f(test::sampleListingPath());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QTextStream in(&f);
    // The first line holds the column titles. Of the rest, column 1 is the code, column 2 the name
    // and column 4 the industry, where an empty cell becomes no industry, not an empty string.
    in.readLine();
    QList<StockCode> universe;
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        if (c.size() >= 5)
            universe << row(c[1], c[2], c[4].isEmpty() ? std::nullopt : std::optional<QString>(c[4]));
    }
    // Guards against a truncated or misread listing, where a first hit would say little about
    // ranking among thousands of names.
    QVERIFY(universe.size() > 5000);
    const QList<StockCode> r = search(universe, query);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.first().name, first);
}

namespace {

// Unlike realListing(), this accepts a missing listing file, because the generated rows alone
// still give the comparison something to work on.
QList<StockCode> listedUniverse()
{
    QList<StockCode> universe;
    QFile f(test::sampleListingPath());
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream in(&f);
        in.readLine();
        while (!in.atEnd()) {
            const QStringList c = in.readLine().split(QLatin1Char(','));
            if (c.size() >= 5)
                universe << row(c[1], c[2], c[4].isEmpty() ? std::nullopt : std::optional<QString>(c[4]));
        }
    }
    // Funds and codes of other forms beside the listing (or alone, without the sample data).
    const char* const parts[] = {"重庆", "长安", "银行", "科技", "TCL", "中国", "华夏", "*ST", "万科A", "ETF"};
    // Every seventh code lies in the 900000 range and the others in the 510000 range: i = 0 gives
    // 900000, i = 1 gives 510001. Names pair two parts, so i = 13 gives 科技长安, and repeat after 100
    // rows. The repeats create many equal ranks and more than 80 matches for some queries, which
    // is where order and cut matter.
    for (int i = 0; i < 700; ++i)
        universe << row(QStringLiteral("%1").arg(i % 7 ? 510000 + i : 900000 + i),
                        QString::fromUtf8(parts[i % 10]) + QString::fromUtf8(parts[(i / 10) % 10]),
                        QStringLiteral("ETF"));
    return universe;
}

// The search as the database answered it: the four tests in SQL, in id order, the first 80,
// ranked by a stable sort, the first 50.
QList<StockCode> databaseSearch(const QString& query)
{
    const QString text = normalizeSearchText(query);
    if (text.isEmpty())
        return {};
    const QString lower = text.toLower();
    QString key = normalizeSearchQuery(query);
    // An empty key must not reach the query: instr() finds an empty string at position 1, so each
    // row with pinyin would match.
    if (key.isEmpty())
        key = lower;
    QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(LocalDatabase::kName)));
    // A result of 1 means the value starts with the term, and above 0 means it occurs anywhere. So
    // code and pinyin match by prefix, name and initials anywhere. Unlike LIKE, instr() gives %
    // and _ no special meaning.
    q.prepare(QStringLiteral("SELECT code FROM StockCode WHERE "
                             "instr(code, ?) = 1 OR instr(lower(name), ?) > 0 OR instr(pinyin, ?) = 1 "
                             "OR instr(pinyinShort, ?) > 0 ORDER BY id LIMIT 80"));
    // The order follows the placeholders: code and name take the text form, pinyin and initials
    // take the key.
    for (const QString& v : {lower, lower, key, key})
        q.addBindValue(v);
    if (!q.exec())
        return {};
    QList<StockCode> rows;
    while (q.next()) {
        if (const auto s = StockDataService::instance().findByCode(q.value(0).toString()); s.ok() && s.value())
            rows << *s.value();
    }
    // The sort must be stable, since rows of equal rank have to keep the id order from the query.
    // It runs after LIMIT 80, so a better match further down is not seen.
    std::stable_sort(rows.begin(), rows.end(), [&](const StockCode& a, const StockCode& b) {
        return searchRank(a, lower, key) < searchRank(b, lower, key);
    });
    return rows.mid(0, 50);
}

} // namespace

void TestStockSearch::memoryMatchesTheDatabaseQuery_data()
{
    QTest::addColumn<QString>("query");
    for (const char* q : {"6005", "600519", "0", "3", "9", "30", "688", "000001", "银行", "中国", "科技", "股份", "A",
                          "a", "st", "*ST", "tcl", "TCL科", "万科a", "etf", "zgyh", "gzmt", "zmt", "payh", "h", "zh",
                          "chongqing", "chongqingyin", "zhongguo", "xingye yinhang", "gui’zhou mao", "zhong'guo",
                          "重庆 银行", "%", "_", "长", "zzzz", "5100", "9000"})
        QTest::newRow(q) << QString::fromUtf8(q);
}

// The copy in memory answers exactly what the database query answered, in the same order.
void TestStockSearch::memoryMatchesTheDatabaseQuery()
{
    QFETCH(QString, query);
    // The pinyin for thousands of rows is computed once and shared by the data rows; storing is
    // repeated, because each data row starts with a new environment.
    static const QList<StockCode> universe = computeStockPinyinBatch(listedUniverse());
    QVERIFY(StockDataService::instance().replaceAllStocks(universe).ok());
    const auto r = StockDataService::instance().searchStocks(query);
    QVERIFY(r.ok());
    const QList<StockCode> expected = databaseSearch(query);
    // Codes are compared first because a failure there shows which rows differ; the second
    // comparison covers the other fields.
    QCOMPARE(codes(r.value()), codes(expected));
    QCOMPARE(r.value(), expected);
}

// Every write through the database, and a database opened afresh, is seen by the next search.
void TestStockSearch::copyFollowsEveryWrite()
{
    // Each search between the writes matters: it makes the service answer from its current copy,
    // so the next write has something to make stale.
    store({row("600519", QStringLiteral("贵州茅台"))});
    QCOMPARE(codes(StockDataService::instance().searchStocks(QStringLiteral("茅台")).value()), QStringList{"600519"});
    store({row("000651", QStringLiteral("茅台酒"))});
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    QCOMPARE(codes(StockDataService::instance().searchStocks(QStringLiteral("茅台")).value()),
             (QStringList{"000651", "600519"}));
    QVERIFY(StockDataService::instance().replaceAllStocks(computeStockPinyinBatch({row("000001", QStringLiteral("平安银行"))})).ok());
    QVERIFY(StockDataService::instance().searchStocks(QStringLiteral("茅台")).value().isEmpty());
    // This write goes to the database object itself, not through StockDataService, and still has
    // to show up in the service's next search.
    auto db = LocalDatabase::get();
    QVERIFY(db.ok());
    QVERIFY(db.value()->putStocks(computeStockPinyinBatch({row("600000", QStringLiteral("浦发银行"))})).ok());
    QCOMPARE(codes(StockDataService::instance().searchStocks(QStringLiteral("银行")).value()),
             (QStringList{"000001", "600000"}));

    // A new folder, a new database: nothing of the old copy is served.
    LocalDatabase::closeForTests();
    // The explicit reset ends the old environment before the new one is built; a plain assignment
    // would construct the new one first and have both alive for a moment.
    m_env.reset();
    m_env = std::make_unique<test::TestEnv>();
    QVERIFY(StockDataService::instance().searchStocks(QStringLiteral("银行")).value().isEmpty());
}

// No window is needed, but the updater's callback is awaited in an event loop, so the application
// object this macro creates is required.
QTEST_GUILESS_MAIN(TestStockSearch)
#include "tst_stock_search.moc"
