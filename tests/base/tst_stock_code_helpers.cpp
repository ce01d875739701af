/*
 * Checks the free functions that classify and rewrite security codes, each with a table of inputs
 * and expected results. The tables pin down what decides when hints disagree: a code may carry an
 * exchange prefix or suffix, and a name or type may come with it. Each _data() method fills the
 * rows and the method of the same stem runs once for each row, so a new rule needs only a new row.
 */
#include "base/stock_code_helpers.h"

#include <QtTest>

using namespace tavo;

class TstStockCodeHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void etf_data();
    void etf();
    void index_data();
    void index();
    void canonical_data();
    void canonical();
    void normalize_data();
    void normalize();
};

void TstStockCodeHelpers::etf_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("expected");
    QTest::newRow("159915") << "159915" << QString() << true;
    QTest::newRow("588000") << "588000" << QString() << true;
    // Three digits are enough to recognise an ETF prefix; the single digit "5" below is not.
    QTest::newRow("512") << "512" << QString() << true;
    QTest::newRow("600000") << "600000" << QString() << false;
    QTest::newRow("5") << "5" << QString() << false;
    // The exchange prefix is skipped before the digits are judged.
    QTest::newRow("SH588000") << "SH588000" << QString() << true;
    // The type alone decides here: the same code without a type is not an ETF in the row above.
    QTest::newRow("type etf") << "600000" << "etf" << true;
    QTest::newRow("no code") << QString() << QString() << false;
    // A leading 5 is not sufficient: 588000 and 512 match, 540000 does not.
    QTest::newRow("540000") << "540000" << QString() << false;
    QTest::newRow("168000") << "168000" << QString() << true;
}

void TstStockCodeHelpers::etf()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(bool, expected);
    QCOMPARE(isEtfCode(code, type), expected);
}

void TstStockCodeHelpers::index_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    // 000001 is ambiguous. Alone it is not taken for an index, the index name makes it one, and an
    // explicit .SZ overrules even that name.
    QTest::newRow("000001 alone") << "000001" << "" << false;
    QTest::newRow("000001 上证指数") << "000001" << "上证指数" << true;
    QTest::newRow("000001.SZ named") << "000001.SZ" << "上证指数" << false;
    QTest::newRow("sh000300") << "sh000300" << "" << true;
    QTest::newRow("399001") << "399001" << "" << true;
    QTest::newRow("159915 ETF") << "159915" << "创业板ETF" << false;
    QTest::newRow("活跃市值") << "123456" << "活跃市值" << true;
    // The name that makes 123456 an index does not win over an ETF code.
    QTest::newRow("活跃市值 ETF code") << "510300" << "活跃市值" << false;
    QTest::newRow("000688 科创") << "000688" << "科创50" << true;
    QTest::newRow("SZ000688") << "SZ000688" << "科创50" << false;
    QTest::newRow("000300 沪深300") << "000300" << "沪深300" << true;
    // The name has to belong to the code: 000300 with its own index name passes, 000905 with the
    // name of another index does not.
    QTest::newRow("000905 other") << "000905" << "中证1000" << false;
    // Blanks alone count as no code.
    QTest::newRow("empty") << "  " << "" << false;
    QTest::newRow("amv") << "amv" << "" << true;
}

void TstStockCodeHelpers::index()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(isIndexCode(code, name), expected);
}

void TstStockCodeHelpers::canonical_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SH000001") << "SH000001" << "" << "000001.SH";
    QTest::newRow("amv") << "amv" << "" << "0AMV";
    // A code that is not recognised as an index comes back unchanged, without a suffix.
    QTest::newRow("600519") << "600519" << "" << "600519";
    QTest::newRow("399006") << "399006" << "" << "399006.SZ";
    // Surrounding blanks are trimmed, and the name supplies the exchange that the bare code lacks.
    QTest::newRow("000001 named") << " 000001 " << "上证综指" << "000001.SH";
    QTest::newRow("SZ399106") << "sz399106" << "" << "399106.SZ";
}

void TstStockCodeHelpers::canonical()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(canonicalIndexCode(code, name), expected);
}

void TstStockCodeHelpers::normalize_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("stripped");
    // normalizeStockCode() keeps only the digits, while stripExchangeSuffix() cuts from the dot on
    // and so leaves a prefix in place.
    QTest::newRow("SZ000001") << "SZ000001" << "000001" << "SZ000001";
    QTest::newRow("000001.SZ") << "000001.SZ" << "000001" << "000001";
    QTest::newRow("12ab3") << "12ab3" << "123" << "12ab3";
    QTest::newRow("600519.SH") << "600519.SH" << "600519" << "600519";
    // With nothing before the dot, both results are empty.
    QTest::newRow(".SH") << ".SH" << "" << "";
}

void TstStockCodeHelpers::normalize()
{
    QFETCH(QString, code);
    QFETCH(QString, normalized);
    QFETCH(QString, stripped);
    QCOMPARE(normalizeStockCode(code), normalized);
    QCOMPARE(stripExchangeSuffix(code), stripped);
}

QTEST_GUILESS_MAIN(TstStockCodeHelpers)
#include "tst_stock_code_helpers.moc"
