// The two rows of a hit card: the tag bars of the chosen period, the change with the latest
// day's badge and their tooltips, the detail row's badges, and cards of a real development
// server scan in a window.
#include "chart_screen_fixture.h"
#include "config/signal_tags.h"
#include "net/api_client.h"
#include "screening/screening_result.h"
#include "screening/ui/hit_card.h"
#include "screening/ui/strategy_hit_card.h"
#include "store/session.h"
#include "strategy/model/strategy_service.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavo;

namespace {

// Checks how the rows of a hit card share out their width, what they paint and which texts they
// show. Most cases need no widget: they build an input, pass it with a box to the layout
// functions, and compare rectangles or the pixels painted into an image. Painting and layout get
// the same input and box, so the layout tells where to look in the image. The tooltip case and the
// server scan put real cards into the window. That window is shared by the whole class, so those
// cases leave an empty widget in it at the end.
SignalTagNameMap builtInTable()
{
    SignalTagNameMap m;
    for (const auto& [bit, name] : builtInSignalTagNames())
        m.insert(bit, name);
    return m;
}

// Period "101" is the day, which reads the hit's day mask; "102" is the week and "103" the month.
// Without the built-in table, the day row could not tell known bits from unknown ones.
HitTitleRow::Input titleInput(const ScreeningHit& hit, const QString& period = QStringLiteral("101"))
{
    HitTitleRow::Input in;
    in.hit = hit;
    in.tagTable = builtInTable();
    in.period = period;
    return in;
}

// Both changes are 2.5, so the row shows a single change until a case sets them apart. Market
// value, industry and count are filled, so all three badges of the detail row appear.
ScreeningHit sampleHit()
{
    ScreeningHit h;
    h.code = QStringLiteral("600519");
    h.name = QStringLiteral("贵州茅台");
    h.industry = QStringLiteral("白酒");
    h.mcap = 21034.9;
    h.hflsCount = 3;
    h.inc = 2.5;
    h.latestInc = 2.5;
    return h;
}

// Each colour channel may differ by up to 7: 200 against 207 matches, 200 against 208 does not.
// Transparency is not compared, so callers that care about it check it themselves.
bool close(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 8 && std::abs(qGreen(a) - b.green()) < 8 && std::abs(qBlue(a) - b.blue()) < 8;
}

} // namespace

class TstHitCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tagBarsFollowThePeriod_data();
    void tagBarsFollowThePeriod();
    void tagBarsArePainted();
    void tagBarsGiveWayToTheName_data();
    void tagBarsGiveWayToTheName();
    void cardTagBarsGiveWayToTheName();
    void changeAloneOrBesideTheLatest();
    void hostFlags();
    void detailRowBadges();
    void toolTipsOverTheChanges();
    void devServerScanAsCards();

private:
    // Set up once for all cases and not for each one, so a case that changes the theme, the token
    // or the window's content has to put it back.
    test::ChartScreenFixture m_fixture;
};

void TstHitCards::initTestCase()
{
    QVERIFY(m_fixture.setUp(QSize(900, 760)));
}

void TstHitCards::cleanupTestCase()
{
    m_fixture.tearDown();
}

void TstHitCards::tagBarsFollowThePeriod_data()
{
    QTest::addColumn<qint64>("tags");
    QTest::addColumn<qint64>("week");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QList<qint64>>("bits");
    // The week mask 6 is 2 | 4, giving the bars 2 and 4 in rising order. The next row has the same
    // masks on the day and expects none: the day does not fall back to the week.
    QTest::newRow("week mask on the week") << qint64(0) << qint64(6) << "102" << QList<qint64>{2, 4};
    QTest::newRow("day mask empty on the day") << qint64(0) << qint64(6) << "101" << QList<qint64>{};
    // 256 is no tag of the table: left out on the day, drawn on the week's fallback to the day mask.
    QTest::newRow("unknown bit on the day") << qint64(256 | 2) << qint64(0) << "101" << QList<qint64>{2};
    QTest::newRow("unknown bit on the week") << qint64(256 | 2) << qint64(0) << "102" << QList<qint64>{2, 256};
    // Bit 40 lies beyond 32 bits, so it checks that masks stay 64 bits wide on their way to the
    // bars. The 1 is made a qint64 before the shift, as an int cannot hold the result.
    QTest::newRow("wide bit on the month") << (qint64(1) << 40) << qint64(0) << "103" << QList<qint64>{qint64(1) << 40};
}

void TstHitCards::tagBarsFollowThePeriod()
{
    QFETCH(qint64, tags);
    QFETCH(qint64, week);
    QFETCH(QString, period);
    QFETCH(QList<qint64>, bits);
    ScreeningHit hit = sampleHit();
    hit.tags = tags;
    hit.weekTags = week;
    const HitTitleRow::Input in = titleInput(hit, period);
    QCOMPARE(SignalTagBars::shownBits(HitTitleRow::tagBars(in)), bits);
    const HitTitleRow::Layout l = HitTitleRow::layout(in, QRectF(0, 0, 300, 24));
    // A margin of 4, then bars 10 wide with gaps of 2. Two bars take 4 + 20 + 2 = 26 and one takes
    // 14; with no bars the margin goes too, and the width is 0.
    QCOMPARE(l.tags.width(), bits.isEmpty() ? 0.0 : 4 + 10.0 * bits.size() + 2.0 * (bits.size() - 1));
}

void TstHitCards::tagBarsArePainted()
{
    ScreeningHit hit = sampleHit();
    hit.weekTags = 2 | 4;
    const HitTitleRow::Input in = titleInput(hit, QStringLiteral("102"));
    const QRectF box(0, 0, 320, 24);
    QImage img(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // In a block of its own, so the painter has finished with the image before its pixels are
        // read.
        QPainter p(&img);
        HitTitleRow::paint(p, box, in);
    }
    const QRectF tags = HitTitleRow::layout(in, box).tags;
    const int y = int(tags.center().y());
    // The first bar runs from 4 to 14 after the box's left edge, so its middle is at 9. The second
    // starts at 4 + 10 + 2 = 16, with its middle at 21.
    QVERIFY(close(img.pixel(int(tags.left() + 4 + 5), y), signalTagColor(2)));
    QVERIFY(close(img.pixel(int(tags.left() + 16 + 5), y), signalTagColor(4)));
    // The change is drawn in the rise colour inside its box.
    const QRectF change = HitTitleRow::layout(in, box).change;
    bool risen = false;
    // Text leaves most of its box empty, so the box is searched for one pixel in the rise colour.
    // Requiring an alpha above 200 skips the faint edges of the letters.
    for (int x = int(change.left()); x < int(change.right()) && !risen; ++x)
        for (int yy = 0; yy < img.height() && !risen; ++yy)
            risen = qAlpha(img.pixel(x, yy)) > 200 && close(img.pixel(x, yy), upColor(false));
    QVERIFY(risen);
}

void TstHitCards::tagBarsGiveWayToTheName_data()
{
    // Seven bars need 4 + 70 + 12 = 86 and the change needs 70. At a width of 200 that would leave
    // 44 for the name before any gaps, so some bars have to go.
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("bars");
    QTest::newRow("room for all") << 320.0 << "all";
    QTest::newRow("a narrow column") << 200.0 << "fewer";
    QTest::newRow("too narrow for the name: one bar") << 110.0 << "one";
}

void TstHitCards::tagBarsGiveWayToTheName()
{
    QFETCH(double, width);
    QFETCH(QString, bars);
    // Seven tags beside a four-character name.
    ScreeningHit hit = sampleHit();
    hit.name = QStringLiteral("深华发A");
    hit.tags = 1 | 2 | 4 | 8 | 16 | 32 | 64;
    HitTitleRow::Input in = titleInput(hit);
    in.selected = true;
    const QRectF box(0, 0, width, 24);
    const HitTitleRow::Layout l = HitTitleRow::layout(in, box);
    const double name = QFontMetricsF(ThemeTokens::current().bodyFont(HitTitleRow::kNameSize, 700)).horizontalAdvance(hit.name);
    // A tagBars of -1 means that no limit is set and all bars are drawn; otherwise it is the
    // number kept. It does not go below 1 here, even when the name no longer fits.
    if (bars == QLatin1String("all"))
        QCOMPARE(l.tagBars, -1);
    else if (bars == QLatin1String("one"))
        QCOMPARE(l.tagBars, 1);
    else
        QVERIFY2(l.tagBars > 1 && l.tagBars < 7, qPrintable(QString::number(l.tagBars)));
    // The name must get its full width as long as there are bars left to give up. In the narrowest
    // row one bar stays and the name may be cut.
    if (bars != QLatin1String("one"))
        QVERIFY2(l.name.width() >= name, qPrintable(QStringLiteral("%1 of %2").arg(l.name.width()).arg(name)));
    // The bars painted are the ones laid out: the last inside the tags' box, none after it.
    QImage img(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        HitTitleRow::paint(p, box, in);
    }
    const int y = int(l.tags.center().y());
    // Turns -1 into the real number of bars. With 7 shown, the last bar's middle is at 4 + 72 + 5
    // = 81 and its bit is 1 << 6 = 64.
    const int shown = l.tagBars < 0 ? 7 : l.tagBars;
    QVERIFY(close(img.pixel(int(l.tags.left() + 4 + 12 * (shown - 1) + 5), y), signalTagColor(qint64(1) << (shown - 1))));
    // Just right of the box, the colour of the next bit must not appear. With 3 bars shown, that
    // would be bit 8.
    QVERIFY(!close(img.pixel(int(l.tags.right() + 3), y), signalTagColor(qint64(1) << shown)));
}

void TstHitCards::cardTagBarsGiveWayToTheName()
{
    // The custom strategy page's cards: the same seven tags, a wide card and a narrow one.
    StrategyHitCard::Input in;
    in.hit = sampleHit();
    in.hit.name = QStringLiteral("深华发A");
    in.hit.tags = 1 | 2 | 4 | 8 | 16 | 32 | 64;
    // The same fonts go into the layout and into the width check below, so both measure the name
    // alike.
    const StrategyHitCard::Fonts fonts = StrategyHitCard::Fonts::current();
    QCOMPARE(StrategyHitCard::layout(in, QRectF(0, 0, 480, StrategyHitCard::kHeight), fonts).tagBars, -1);
    const StrategyHitCard::Layout narrow = StrategyHitCard::layout(in, QRectF(0, 0, 230, StrategyHitCard::kHeight), fonts);
    QVERIFY2(narrow.tagBars >= 1 && narrow.tagBars < 7, qPrintable(QString::number(narrow.tagBars)));
    QVERIFY(narrow.name.width() >= fonts.nameMetrics.horizontalAdvance(in.hit.name));
}

void TstHitCards::changeAloneOrBesideTheLatest()
{
    ScreeningHit hit = sampleHit();
    HitTitleRow::Input in = titleInput(hit);
    const QRectF box(0, 0, 320, 24);
    QVERIFY(!HitTitleRow::layout(in, box).latest);
    QCOMPARE(HitTitleRow::layout(in, box).change.width(), 70.0);
    in.wide = true;
    QCOMPARE(HitTitleRow::layout(in, box).change.width(), 80.0);
    QCOMPARE(HitTitleRow::changeText(in), QStringLiteral("+2.50%"));
    // The flag alone does not split the change: the two days must differ.
    in.showLatestChange = true;
    QVERIFY(!HitTitleRow::splitsChange(in));
    QVERIFY(!HitTitleRow::layout(in, box).latest);
    // Now 2.5 and -1.2 differ, and with the flag set the row splits. Either condition alone is not
    // enough, as the checks before and after this show.
    in.hit.latestInc = -1.2;
    QVERIFY(HitTitleRow::splitsChange(in));
    const HitTitleRow::Layout l = HitTitleRow::layout(in, box);
    QVERIFY(l.latest);
    // The latest day's badge sits at the right edge and the change beside it on the left, without
    // overlap.
    QVERIFY(l.change.right() <= l.latest->left());
    QCOMPARE(l.latest->right(), box.right());
    QCOMPARE(l.changeScale, 1.0);
    in.showLatestChange = false;
    QVERIFY(!HitTitleRow::layout(in, box).latest);
    // A narrow row scales the change part down instead of losing the name.
    in.showLatestChange = true;
    in.hit.weekTags = 0;
    // Both changes do not fit at full size in 150, so their part is scaled below 1 and at least 36
    // remain for the name.
    const HitTitleRow::Layout narrow = HitTitleRow::layout(in, QRectF(0, 0, 150, 24));
    QVERIFY(narrow.changeScale < 1);
    QVERIFY(narrow.name.width() >= 36);
    // Cards write changes signed with two decimals (the quote strip writes 10 as 10.0%).
    ScreeningHit ten = sampleHit();
    ten.inc = 10;
    QCOMPARE(HitTitleRow::changeText(titleInput(ten)), QStringLiteral("+10.00%"));
    // An empty hit has a change of 0, which is written without a sign.
    QCOMPARE(HitTitleRow::changeText(titleInput(ScreeningHit())), QStringLiteral("0.00%"));
}

void TstHitCards::hostFlags()
{
    // A fixed date in place of the clock, so the result does not depend on the day of the run.
    // Without a chosen date, or with today's, there is no separate latest change to show.
    const QDate today(2025, 12, 12);
    QVERIFY(!HitTitleRow::showsLatestChange(std::nullopt, today));
    QVERIFY(!HitTitleRow::showsLatestChange(today, today));
    QVERIFY(HitTitleRow::showsLatestChange(QDate(2025, 12, 11), today));
    QVERIFY(!HitTitleRow::wideForTextScale(1.0));
    QVERIFY(HitTitleRow::wideForTextScale(1.15));
}

void TstHitCards::detailRowBadges()
{
    const QRectF box(0, 0, 300, 20);
    ScreeningHit hit = sampleHit();
    HitDetailRow::Layout l = HitDetailRow::layout({hit, false, false}, box);
    QCOMPARE(l.code.width(), 55.0);
    QVERIFY(l.marketCap && l.industry && l.count);
    QCOMPARE(l.count->right(), box.right());
    QVERIFY(l.marketCap->right() < l.industry->left() && l.industry->right() < l.count->left());
    hit.mcap = 0;
    hit.hflsCount = 0;
    // The spaces around the text must not turn it into a badge: the industry is left out here just
    // as the zero market value and the zero count are.
    hit.industry = QStringLiteral(" ETF ");
    l = HitDetailRow::layout({hit, false, false}, box);
    QVERIFY(!l.marketCap && !l.industry && !l.count);
    // A long industry is cut to the room beside the code; the badges never cover the code.
    hit = sampleHit();
    hit.industry = QStringLiteral("电子元器件与半导体设备制造及相关服务");
    l = HitDetailRow::layout({hit, false, false}, QRectF(0, 0, 200, 20));
    QVERIFY(l.industry);
    QVERIFY(l.industry->left() >= l.code.right());
    // The market value may be dropped when a long industry takes the room. If it is kept, it must
    // still start to the right of the code.
    QVERIFY(!l.marketCap || l.marketCap->left() >= l.code.right());
}

void TstHitCards::toolTipsOverTheChanges()
{
    ScreeningHit hit = sampleHit();
    hit.latestInc = -1.2;
    HitTitleRow::Input in = titleInput(hit);
    in.showLatestChange = true;
    QWidget* host = new QWidget;
    m_fixture.window->setCentralWidget(host);
    auto* col = new QVBoxLayout(host);
    auto* card = new HitCardWidget(in, host);
    col->addWidget(card);
    col->addStretch();
    // The zones follow from the card's layout, so their checks wait until the card is shown and
    // wide enough.
    QTRY_VERIFY(card->isVisible() && card->width() > 300);
    QVERIFY(card->changeZone()->isVisible() && card->latestZone()->isVisible());
    QCOMPARE(card->changeToolTip()->currentText(), QStringLiteral("选中日涨跌幅: +2.50%"));
    QCOMPARE(card->latestToolTip()->currentText(), QStringLiteral("最新日涨跌幅: -1.20%"));
    const QRectF content = card->contentRect();
    // A point at the row's left end lies over neither change and gives no text.
    QCOMPARE(HitCard::toolTipAt(in, content, QPointF(content.left() + 5, content.top() + 5)), QString());

    QTest::mouseMove(card, card->latestZone()->geometry().center());
    // The tooltip comes after a delay, so it is waited for. Moving to the left part of the card
    // must then hide it again.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
    QCOMPARE(test::renderedText(QToolTip::text()), QStringLiteral("最新日涨跌幅: -1.20%"));
    QTest::mouseMove(card, QPoint(20, 10));
    QTRY_VERIFY(!QToolTip::isVisible());

    // The same day twice: one change, no zones.
    in.hit.latestInc = in.hit.inc;
    card->setInput(in);
    QVERIFY(!card->changeZone()->isVisible() && !card->latestZone()->isVisible());
    m_fixture.window->setCentralWidget(new QWidget);
}

void TstHitCards::devServerScanAsCards()
{
    // The server answers for the demo user, so its token replaces the one in the session; the last
    // line of the case puts "dev-token" back.
    Session::setToken(m_fixture.server->users().issueToken(m_fixture.server->users().ensureDemo().id));
    StrategyService service;
    std::optional<QList<StrategyRecord>> strategies;
    service.fetchStrategies(this, [&](QList<StrategyRecord> l) { strategies = std::move(l); });
    QTRY_VERIFY_WITH_TIMEOUT(strategies.has_value(), 10000);
    QVERIFY(!strategies->isEmpty());
    // The outer optional says that the callback has run, the inner one whether the scan gave data.
    // A failed scan thus ends the wait and fails at the check below instead of timing out.
    std::optional<std::optional<Json>> answer;
    service.scanMarket(QStringLiteral("2025-11-28"), QStringLiteral("102"), strategies->first().sid, this,
                       [&](std::optional<Json> data) { answer = std::move(data); });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
    QVERIFY(answer->has_value());
    const auto result = ScreeningResult::fromJson(**answer);
    // The loop below reads the first six hits by index, so fewer would run past the end of the
    // list.
    QVERIFY(result && result->list.size() >= 6);

    for (bool dark : {false, true}) {
        // Comes before the widgets are built, because the background colour below is read from the
        // theme that is current at that moment.
        test::setTestTheme(dark);
        QWidget* host = new QWidget;
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
        host->setPalette(pal);
        m_fixture.window->setCentralWidget(host);
        auto* col = new QVBoxLayout(host);
        col->setContentsMargins(10, 10, 10, 10);
        col->setSpacing(6);
        QList<HitCardWidget*> cards;
        for (int i = 0; i < 6; ++i) {
            HitTitleRow::Input in = titleInput(result->list[i], QStringLiteral("102"));
            in.dark = dark;
            in.selected = i == 1;
            // The scanned day lies in the past, so the flag is set, and cards whose latest change
            // differs from that day's show both.
            in.showLatestChange = HitTitleRow::showsLatestChange(QDate(2025, 11, 28), QDate::currentDate());
            cards << new HitCardWidget(in, host);
            cards.last()->setFixedWidth(300);
            col->addWidget(cards.last());
        }
        col->addStretch();
        QTRY_VERIFY(cards.last()->isVisible());
        QCOMPARE(cards.first()->input().hit.code, result->list[0].code);
        QTest::qWait(50);
        test::saveScreenshot(host, QStringLiteral("hit_cards_devserver_") + (dark ? "dark" : "light"));
    }
    test::setTestTheme(false);
    m_fixture.window->setCentralWidget(new QWidget);
    Session::setToken(QStringLiteral("dev-token"));
}

QTEST_MAIN(TstHitCards)
#include "tst_hit_cards.moc"
