// The quote strip above a chart: its chips with and without a bar (the moving averages of the
// chosen mask, the two kinds of 0AMV hit, every tag), the sideways scrolling of a row that does
// not fit, and the strip over real bars of the development server.
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "config/signal_tags.h"
#include "net/api_client.h"
#include "stocks/kline_bar.h"
#include "stocks/ui/stock_info_header.h"
#include "store/session.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"

#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

using namespace tavo;

namespace {

// label=value, in order.
QStringList texts(const QList<StockInfoHeader::Chip>& chips)
{
    // A tag chip has an empty label, so it comes out as "=缩量" with nothing before the sign.
    QStringList out;
    for (const auto& c : chips)
        out << c.label + QLatin1Char('=') + c.value;
    return out;
}

// A bar with fixed figures for the chips that the tests share. The moving averages, the 0AMV
// values and the tag mask keep their defaults here, and a test that needs them sets them itself.
KlineBar sampleBar(const QString& code)
{
    KlineBar bar;
    bar.code = code;
    bar.close = 1688.5;
    BarIndicators& ti = bar.indicators;
    ti.change = 10;
    ti.volumePercent = 3.5;
    ti.volumeLevel = 2;
    ti.zxShort = 1650.25;
    ti.zxShortAux = 12;
    ti.zxShortPercent = 2.5;
    ti.zxLong = 1600;
    ti.zxLongAux = 3.25;
    ti.zxLongPercent = -1;
    ti.j = 85.5;
    ti.jsd = 3;
    ti.jl = 20;
    ti.yd = 2;
    ti.ydRatio = 1.8;
    ti.doubleVolumeCount = 4;
    return bar;
}

struct Settings {
    int maMask = 0;
    bool amv = false;
};

} // namespace

// One window and server serve the whole class, while the settings the strip reads are static
// values in UserData that the tests write directly.
class TstStockInfoHeader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void chips_data();
    void chips();
    void withoutBarColours();
    void changeColourFollowsSign();
    void rowsAndScrolling();
    void overDevServerBars();

private:
    test::ChartScreenFixture m_fixture;
};

void TstStockInfoHeader::initTestCase()
{
    QVERIFY(m_fixture.setUp(QSize(1200, 800)));
}

void TstStockInfoHeader::cleanupTestCase()
{
    m_fixture.tearDown();
}

void TstStockInfoHeader::init()
{
    // Puts the settings back before each test and data row, so a mask or switch set by one cannot
    // change the chips of the next.
    UserData::resetToDefaults();
}

void TstStockInfoHeader::chips_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withBar");
    QTest::addColumn<double>("cap");
    QTest::addColumn<int>("maMask");
    QTest::addColumn<bool>("amv");
    QTest::addColumn<QVariantList>("amvValues"); // amvh, amvp, amvp2
    QTest::addColumn<int>("tags");
    QTest::addColumn<QStringList>("expected");

    // Without a bar the chips stay in place and show "--". The moving averages go between this
    // tail and the chips before it.
    const QStringList noBarTail{"知行长=--", "J=--", "异动=--", "倍量=--"};
    // The cap of 12.34 is shown as "12.3亿". The 0AMV values in this row have no effect, since
    // chips() copies them only into a bar.
    QTest::newRow("no bar, a cap") << "600519" << "贵州茅台" << false << 12.34 << 0 << true << QVariantList{1, 3.2, 4.5} << 0
                                   << (QStringList{"市值=12.3亿", "涨幅=--", "收=--", "量=--", "知行短=--"} + noBarTail);
    // 129 is 1 + 128, the bits of MA5 and MA250. With no cap the 市值 chip is left out and does not
    // show "--".
    QTest::newRow("no bar, no cap, MA 129") << "600519" << "贵州茅台" << false << 0.0 << 129 << false << QVariantList{0, 0, 0} << 0
                                            << (QStringList{"涨幅=--", "收=--", "量=--", "知行短=--", "MA5=--", "MA250=--"} + noBarTail);
    const QStringList head{"涨幅=10.0%", "收=1688.50", "量=3.5%[2]", "知行短=1650.25[12.0][2.5%]"};
    const QStringList tail{"知行长=1600.0[3.25][-1.0%]", "J=85.5[3][20.0]", "异动=2[1.8]", "倍量=4"};
    QTest::newRow("bar, MA mask 0") << "600519" << "贵州茅台" << true << 0.0 << 0 << false << QVariantList{0, 0, 0} << 0
                                    << (head + tail);
    // chips() sets the 5-day average to 1680.1234, shown as 1680.12, and the 250-day one to 0,
    // which reads as no value and shows "--".
    QTest::newRow("bar, MA mask 129") << "600519" << "贵州茅台" << true << 0.0 << 129 << false << QVariantList{0, 0, 0} << 0
                                      << (head + QStringList{"MA5=1680.12", "MA250=--"} + tail);
    // The day's 3.2 is below 4 and the 2-day 4.5 is above it, so the 2-day figure is added in
    // brackets.
    QTest::newRow("amv hit with the 2-day suffix") << "600519" << "贵州茅台" << true << 0.0 << 0 << true << QVariantList{1, 3.2, 4.5} << 0
                                                   << (head + tail + QStringList{"0AMV=+3.20%(2日+4.5%)"});
    // Same 2-day value as the row above, but the day's own figure has reached 4.0 and the suffix
    // goes away.
    QTest::newRow("amv hit at 4.0 has no suffix") << "600519" << "贵州茅台" << true << 0.0 << 0 << true << QVariantList{1, 4.0, 4.5} << 0
                                                  << (head + tail + QStringList{"0AMV=+4.00%"});
    // A 2-day value of 3.9 is not enough for the suffix, and a negative figure keeps its own sign.
    QTest::newRow("amv hit below the 2-day bar") << "600519" << "贵州茅台" << true << 0.0 << 0 << true << QVariantList{1, -1.25, 3.9} << 0
                                                 << (head + tail + QStringList{"0AMV=-1.25%"});
    QTest::newRow("amv setting off") << "600519" << "贵州茅台" << true << 0.0 << 0 << false << QVariantList{1, 3.2, 4.5} << 0
                                     << (head + tail);
    // Without a hit an ordinary stock shows no 0AMV chip, even though the value is 1.5; the next
    // row shows that an index does.
    QTest::newRow("no hit, not an index") << "600519" << "贵州茅台" << true << 0.0 << 0 << true << QVariantList{0, 1.5, 0} << 0
                                          << (head + tail);
    QTest::newRow("no hit, an index") << "000001" << "上证指数" << true << 0.0 << 0 << true << QVariantList{0, -0.8, 0} << 0
                                      << (head + tail + QStringList{"0AMV=-0.80%"});
    // A value of exactly 0 hides the chip even for an index.
    QTest::newRow("no hit, an index at 0") << "000001.SH" << "上证指数" << true << 0.0 << 0 << true << QVariantList{0, 0.0, 0} << 0
                                           << (head + tail);
    // The code decides the decimals: both the close and the moving average get three, so 1680.1234
    // reads 1680.123 and not 1680.12.
    QTest::newRow("ETF code, three decimals") << "510300" << "沪深300ETF" << true << 0.0 << 1 << false << QVariantList{0, 0, 0} << 0
                                              << (QStringList{"涨幅=10.0%", "收=1688.500", "量=3.5%[2]", "知行短=1650.25[12.0][2.5%]",
                                                              "MA5=1680.123"} + tail);
    // Three bits are set and three chips follow the rest, in the order of the bits.
    QTest::newRow("every tag bit, hidden ones too") << "600519" << "贵州茅台" << true << 0.0 << 0 << false << QVariantList{0, 0, 0}
                                                    << (1 | 8 | 4096)
                                                    << (head + tail + QStringList{"=缩量", "=知短", "=洗盘"});
}

void TstStockInfoHeader::chips()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(bool, withBar);
    QFETCH(double, cap);
    QFETCH(int, maMask);
    QFETCH(bool, amv);
    QFETCH(QVariantList, amvValues);
    QFETCH(int, tags);
    QFETCH(QStringList, expected);
    // The mask and the switch are global settings, not arguments of the header, so they are set
    // before it is built.
    UserData::enabledMaMask = maMask;
    UserData::showAmvMarks = amv;
    std::optional<KlineBar> bar;
    if (withBar) {
        bar = sampleBar(code);
        bar->indicators.ma5 = 1680.1234;
        bar->indicators.ma250 = 0;
        bar->indicators.amvHit = amvValues[0].toInt();
        bar->indicators.amvPercent = amvValues[1].toDouble();
        bar->indicators.amvPercent2 = amvValues[2].toDouble();
        bar->indicators.tagMask = tags;
    }
    StockInfoHeader header;
    // A cap of 0 in the table stands for no cap and is passed as an empty optional.
    header.setStock(title, code, bar, cap > 0 ? std::optional<double>(cap) : std::nullopt);
    const QList<StockInfoHeader::Chip> chips = header.chips();
    QCOMPARE(texts(chips), expected);
    // Rows: the market value through the moving averages above, the rest below.
    for (const auto& c : chips) {
        // The empty string in the list covers the tag chips, which have no label. A label not
        // listed here is expected in the upper row, numbered 0.
        const bool second = QStringList{"知行长", "J", "异动", "倍量", "0AMV", ""}.contains(c.label);
        QCOMPARE(c.row, second ? 1 : 0);
    }
}

// Checks the dimmed look of a strip without a bar: the three quote chips take the colour of a zero
// change at opacity 0.45 and the others are drawn at 0.55.
void TstStockInfoHeader::withoutBarColours()
{
    UserData::enabledMaMask = 2;
    StockInfoHeader header;
    header.setStock(QStringLiteral("贵州茅台"), QStringLiteral("600519"), std::nullopt, std::nullopt);
    const auto chips = header.chips();
    const bool dark = ThemeTokens::current().dark;
    for (const auto& c : chips) {
        if (c.label == QStringLiteral("涨幅") || c.label == QStringLiteral("收") || c.label == QStringLiteral("量")) {
            QCOMPARE(c.color, colorBySign(dark, 0));
            QCOMPARE(c.opacity, 0.45);
        } else {
            QCOMPARE(c.opacity, 0.55);
        }
    }
    // With no cap chip, four chips (涨幅, 收, 量, 知行短) come first, so the one average chosen by mask 2
    // is at index 4. It keeps its own colour even without a value.
    QCOMPARE(chips[4].label, QStringLiteral("MA10"));
    QCOMPARE(chips[4].color, QColor(0xFF9333EA));
}

void TstStockInfoHeader::changeColourFollowsSign()
{
    UserData::showAmvMarks = true;
    const bool dark = ThemeTokens::current().dark;
    // An index code, so that the 0AMV chip is shown without a hit and its colour can be checked by
    // sign.
    KlineBar bar = sampleBar(QStringLiteral("000001.SH"));
    StockInfoHeader header;
    header.setStock(QStringLiteral("上证指数"), QStringLiteral("000001.SH"), bar, std::nullopt);
    // The sample's change is +10; the close chip at index 1 takes its colour from the change too.
    QCOMPARE(header.chips()[0].color, upColor(dark));
    QCOMPARE(header.chips()[1].color, upColor(dark));
    bar.indicators.change = 0;
    bar.indicators.amvPercent = -0.8;
    header.setStock(QStringLiteral("上证指数"), QStringLiteral("000001.SH"), bar, std::nullopt);
    QCOMPARE(header.chips()[0].value, QStringLiteral("0.0%"));
    QCOMPARE(header.chips()[0].color, colorBySign(dark, 0));
    // No tags are set, so the last chip is 0AMV. Without a hit its colour follows the sign of
    // -0.8, independent of the zero change.
    QCOMPARE(header.chips().last().color, downColor(dark));
    bar.indicators.amvHit = 1;
    header.setStock(QStringLiteral("上证指数"), QStringLiteral("000001.SH"), bar, std::nullopt);
    // With a hit the chip has one fixed colour; the value is still -0.8, so the sign no longer
    // matters.
    QCOMPARE(header.chips().last().color, QColor(0xFFD97706));
}

void TstStockInfoHeader::rowsAndScrolling()
{
    // 255 sets eight bits, one for each of the averages filled in below. With the tags this makes
    // both rows wider than the narrow window.
    UserData::enabledMaMask = 255;
    UserData::showAmvMarks = true;
    KlineBar bar = sampleBar(QStringLiteral("600519"));
    bar.indicators.amvHit = 1;
    bar.indicators.amvPercent = 2.5;
    bar.indicators.amvPercent2 = 5.5;
    bar.indicators.tagMask = 1 | 2 | 32 | 512 | 4096;
    bar.indicators.ma5 = bar.indicators.ma10 = bar.indicators.ma20 = bar.indicators.ma30 = 1700;
    bar.indicators.ma60 = bar.indicators.ma90 = bar.indicators.ma120 = bar.indicators.ma250 = 1500;

    QWidget* host = new QWidget(m_fixture.window.get());
    m_fixture.window->setCentralWidget(host);
    auto* col = new QVBoxLayout(host);
    auto* header = new StockInfoHeader(host);
    header->setFixedHeight(56);
    col->addWidget(header);
    col->addStretch();
    header->setStock(QStringLiteral("贵州茅台"), QStringLiteral("600519"), bar, 21000.0);
    header->setTwoRows(true);
    m_fixture.window->resize(520, 700);
    // The layout follows the window's resize later, so the width is polled: 520 less the margin on
    // both sides.
    QTRY_COMPARE(header->width(), 520 - 2 * col->contentsMargins().left());
    QVERIFY(header->isCompact());
    QCOMPARE(header->rowCount(), 2);
    // Both rows are wider than the strip: they scroll, each on its own.
    QVERIFY(header->maxRowOffset(0) > 0);
    QVERIFY(header->maxRowOffset(1) > 0);
    test::saveScreenshot(header, QStringLiteral("stock_info_header_two_rows_start"));

    // Points at y = 12, inside the upper row of the 56-pixel strip. An angle delta of -120 is one
    // notch towards the user.
    QWheelEvent down(QPointF(100, 12), header->mapToGlobal(QPointF(100, 12)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(header, &down);
    QVERIFY(down.isAccepted());
    // One notch moves the row under the pointer by 48 pixels and leaves the other where it was.
    QCOMPARE(header->rowOffset(0), 48.0);
    QCOMPARE(header->rowOffset(1), 0.0);
    // A drag on the second row moves that row only.
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(300, 44));
    QTest::mouseMove(header, QPoint(200, 44));
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(200, 44));
    QCOMPARE(header->rowOffset(1), std::min(100.0, header->maxRowOffset(1)));
    QCOMPARE(header->rowOffset(0), 48.0);
    // Never past either end.
    header->scrollRowBy(0, 1e6);
    QCOMPARE(header->rowOffset(0), header->maxRowOffset(0));
    // At the end of the row a further scroll changes nothing and reports false.
    QVERIFY(!header->scrollRowBy(0, 10));
    QTest::qWait(50);
    test::saveScreenshot(header, QStringLiteral("stock_info_header_two_rows_scrolled"));
    header->scrollRowBy(0, -1e6);
    QCOMPARE(header->rowOffset(0), 0.0);

    // Another bar of the same stock keeps the place; another stock starts again.
    header->scrollRowBy(1, 30);
    // Read back, not computed, because the earlier drag may have left too little room for the full
    // 30 pixels.
    const double kept = header->rowOffset(1);
    bar.indicators.change = -3;
    header->setStock(QStringLiteral("贵州茅台"), QStringLiteral("600519"), bar, 21000.0);
    QCOMPARE(header->rowOffset(1), kept);
    // The bar object is the same as before; the new code is what sends the row back to its start.
    header->setStock(QStringLiteral("五粮液"), QStringLiteral("000858"), bar, 6000.0);
    QCOMPARE(header->rowOffset(1), 0.0);

    // Landscape: one row. A row that fits takes no wheel (it goes on to the page around it).
    UserData::enabledMaMask = 0;
    UserData::showAmvMarks = false;
    // Averages, 0AMV and tags are all switched off, so the short set of chips fits into the wide
    // strip.
    bar.indicators.tagMask = 0;
    header->setTwoRows(false);
    header->setFixedHeight(30);
    header->setStock(QStringLiteral("五粮液"), QStringLiteral("000858"), bar, std::nullopt);
    m_fixture.window->resize(1200, 700);
    QTRY_VERIFY(header->width() > 1100);
    QCOMPARE(header->rowCount(), 1);
    // A greatest offset of 0 is how a row that fits is told from one that can scroll.
    QCOMPARE(header->maxRowOffset(0), 0.0);
    QWheelEvent again(QPointF(100, 15), header->mapToGlobal(QPointF(100, 15)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(header, &again);
    // Left unaccepted, since Qt passes an unaccepted wheel event on to the parent widget.
    QVERIFY(!again.isAccepted());
    // Every moving average and tag makes it overflow; the strip scrolls again.
    UserData::enabledMaMask = 255;
    UserData::showAmvMarks = true;
    bar.indicators.tagMask = 1 | 2 | 32 | 512 | 4096;
    // Stock and width stay the same; the added chips alone must raise the greatest offset above 0.
    header->setStock(QStringLiteral("五粮液"), QStringLiteral("000858"), bar, 6000.0);
    QVERIFY(header->maxRowOffset(0) > 0);
    QTest::qWait(50);
    test::saveScreenshot(header, QStringLiteral("stock_info_header_one_row"));
    // Replaces the host, so the window disposes of it together with the header and the next test
    // starts with an empty window.
    m_fixture.window->setCentralWidget(new QWidget);
}

void TstStockInfoHeader::overDevServerBars()
{
    Session::setToken(m_fixture.server->users().issueToken(m_fixture.server->users().ensureDemo().id));
    // No value means that the request is still open; an empty list means that it ended without
    // usable bars.
    std::optional<QList<KlineBar>> bars;
    ApiRequestOptions o;
    o.body = Json{{"code", "510300"}, {"limit", 60}, {"start", ""}, {"end", ""}};
    o.expect = ApiExpect::List;
    o.onSuccess = [&](const Json& data) {
        const auto parsed = parseKlineBars(data, currentKlineParseOptions());
        // An answer that cannot be parsed gives an empty list, so the wait below ends at once and
        // the check after it fails, instead of running into the timeout.
        bars = parsed ? parsed->bars : QList<KlineBar>();
    };
    o.onError = [&](const ApiError&) { bars = QList<KlineBar>(); };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/day/his"), std::move(o));
    QTRY_VERIFY_WITH_TIMEOUT(bars.has_value(), 15000);
    // Must hold before last() is called, which needs a list that is not empty.
    QVERIFY(!bars->isEmpty());
    // A reference into the list, valid because bars is not changed again in this test.
    const KlineBar& last = bars->last();

    // 1, 4 and 16 are the bits of MA5, MA20 and MA60. MA10 has bit 2, which is off, and must be
    // missing below.
    UserData::enabledMaMask = 1 | 4 | 16;
    UserData::showAmvMarks = true;
    QWidget* host = new QWidget(m_fixture.window.get());
    m_fixture.window->setCentralWidget(host);
    auto* col = new QVBoxLayout(host);
    auto* header = new StockInfoHeader(host);
    header->setFixedHeight(30);
    col->addWidget(header);
    col->addStretch();
    m_fixture.window->resize(1500, 800);
    // The code is left empty so that the header has to use the one in the bar. Dividing by 1e8
    // turns the market cap into 亿, the unit the strip shows.
    header->setStock(last.name, QString(), last, last.marketCap / 1e8);
    QStringList labels;
    QString close;
    for (const auto& c : header->chips()) {
        labels << c.label;
        if (c.label == QStringLiteral("收"))
            close = c.value;
    }
    // A fund's prices have three decimals; the code comes from the bar when none is given.
    QCOMPARE(close, formatPrice(last.close, 3));
    QVERIFY(labels.contains(QStringLiteral("MA5")) && labels.contains(QStringLiteral("MA20"))
            && labels.contains(QStringLiteral("MA60")));
    QVERIFY(!labels.contains(QStringLiteral("MA10")));
    QTest::qWait(50);
    test::saveScreenshot(header, QStringLiteral("stock_info_header_devserver_etf"));
    m_fixture.window->setCentralWidget(new QWidget);
    // Replaces the demo user's token, since the fixture and the session go on after this test.
    Session::setToken(QStringLiteral("dev-token"));
}

QTEST_MAIN(TstStockInfoHeader)
#include "tst_stock_info_header.moc"
