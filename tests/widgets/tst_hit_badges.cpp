// The small display pieces of hit cards and quote strips, as painters into images and as their
// thin widgets: tag bits and bars, market cap, industry, count, latest change and strategy chips.
#include "config/signal_tags.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/hit_count_badge.h"
#include "widgets/ui/industry_badge.h"
#include "widgets/ui/label_value_chip.h"
#include "widgets/ui/latest_change_badge.h"
#include "widgets/ui/market_cap_cell.h"
#include "widgets/ui/signal_tag_bars.h"
#include "widgets/ui/strategy_type_chip.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tavo;

namespace {
// Checks the small badge painters in two ways, by comparing their static results (sizes, texts,
// shown bits) with exact values and by painting into images and reading pixels back, then checks
// that the widgets take the size their painter reports. paintInto makes the images and close
// compares a pixel with a theme colour. The test environment, the installed theme and the light
// setting come first, in initTestCase, and hold for the whole run. Cases that switch the theme go
// back to light at their end, because the others expect light colours and normal text scale.
template <class Painter>
QImage paintInto(const typename Painter::Input& input, QSizeF size = {})
{
    // A default QSizeF is invalid (-1 by -1) and so counts as empty; leaving the argument out
    // therefore selects the painter's own size.
    if (size.isEmpty())
        size = Painter::size(input);
    // At least 1 by 1, because QPainter cannot begin on a null image, which a painter reporting an
    // empty size would otherwise produce.
    QImage img(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; the checks for alpha 0 between and around the bars
    // need a cleared one.
    img.fill(Qt::transparent);
    QPainter p(&img);
    Painter::paint(p, QRectF(QPointF(0, 0), size), input);
    return img;
}

// Each channel may differ by up to 5, which absorbs rounding from premultiplied alpha. Alpha
// itself is not compared, and a fully transparent pixel reads as black, so callers that search an
// image test alpha as well.
bool close(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 6 && std::abs(qGreen(a) - b.green()) < 6 && std::abs(qBlue(a) - b.blue()) < 6;
}
} // namespace

class TstHitBadges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void splitTagMaskBits_data();
    void splitTagMaskBits();
    void tagBarsKeepAllowedBits();
    void tagBarsPaintTheirColours();
    void wideTagBitsUseTheFallbacks();
    void marketCapTruncates_data();
    void marketCapTruncates();
    void industryBadgeEmpty_data();
    void industryBadgeEmpty();
    void strategyTypeChip_data();
    void strategyTypeChip();
    void latestChangeAndCount();
    void labelValueChipCompact();
    void widgetsTakeTheirPaintersSize();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstHitBadges::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    AppTheme::instance().install();
    // The starting theme is light; expectations such as downColor(false) depend on it.
    test::setTestTheme(false);
}

void TstHitBadges::splitTagMaskBits_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<QList<qint64>>("bits");
    QTest::newRow("zero") << qint64(0) << QList<qint64>{};
    // A negative mask yields no bits at all, although its two's complement form has many set.
    QTest::newRow("negative") << qint64(-5) << QList<qint64>{};
    // 4100 is 4096 + 4; the bits come back in ascending order, not from the largest down.
    QTest::newRow("4100") << qint64(4100) << QList<qint64>{4, 4096};
    // 256 and 1024 are not in this list, so the expected bits are not an unbroken run of powers of
    // two.
    QTest::newRow("every built-in tag") << qint64(1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 512 | 2048 | 4096)
                                        << QList<qint64>{1, 2, 4, 8, 16, 32, 64, 128, 512, 2048, 4096};
    // The cast to qint64 comes before the shift: shifting a plain int by 40 is undefined, and bit
    // 31 must stay a positive value instead of being sign-extended.
    QTest::newRow("beyond 32 bits") << ((qint64(1) << 40) | (qint64(1) << 31) | 1)
                                    << QList<qint64>{1, qint64(1) << 31, qint64(1) << 40};
    // Bit 62 is the largest single bit a positive qint64 can hold; with bit 63 set the mask would
    // be negative, as in the row above that expects nothing.
    QTest::newRow("highest bit") << (qint64(1) << 62) << QList<qint64>{qint64(1) << 62};
}

void TstHitBadges::splitTagMaskBits()
{
    QFETCH(qint64, mask);
    QFETCH(QList<qint64>, bits);
    // The qualifier is needed: inside the class the plain name finds this test slot, which hides
    // the free function.
    QCOMPARE(tavo::splitTagMaskBits(mask), bits);
}

void TstHitBadges::tagBarsKeepAllowedBits()
{
    // 6 is 2 + 4, and an unset allowed set means no filtering.
    SignalTagBars::Input in{6, std::nullopt};
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(SignalTagBars::shownBits(in), (QList<qint64>{2, 4}));
    // A lead of 4, a bar of 10, a gap of 2 and another bar of 10 make 26 wide; the height is 3.
    QCOMPARE(SignalTagBars::size(in), QSizeF(4 + 10 + 2 + 10, 3));
    // The set only filters: 16 is allowed but not in the mask, so it adds no bar, while 2 is
    // dropped. One bar leaves 4 + 10 = 14.
    in.allowed = QSet<qint64>{4, 16};
    QCOMPARE(SignalTagBars::shownBits(in), QList<qint64>{4});
    QCOMPARE(SignalTagBars::size(in), QSizeF(14, 3));
    in.allowed = QSet<qint64>{16};
    // With no bar left the lead of 4 goes too, so the size is zero and not 4 by 3. A zero mask
    // gives the same.
    QCOMPARE(SignalTagBars::size(in), QSizeF(0, 0));
    QCOMPARE(SignalTagBars::size({0, std::nullopt}), QSizeF(0, 0));
}

void TstHitBadges::tagBarsPaintTheirColours()
{
    const SignalTagBars::Input in{1 | 32, std::nullopt};
    // Larger than the natural 26 by 3, so there is clear space around the bars to sample. Centred
    // in 9 rows, a 3-high bar covers rows 3 to 5.
    const QImage img = paintInto<SignalTagBars>(in, QSizeF(40, 9));
    // Bar 1 spans 4..14, bar 32 spans 16..26, both on the middle row.
    QVERIFY(close(img.pixel(9, 4), signalTagColor(1)));
    QVERIFY(close(img.pixel(21, 4), signalTagColor(32)));
    // The clear samples are the lead (x 2), the gap from 14 to 16 (x 15), the space past the last
    // bar's end at 26 (x 30) and the row above the bars (y 0).
    QCOMPARE(qAlpha(img.pixel(2, 4)), 0);
    QCOMPARE(qAlpha(img.pixel(15, 4)), 0);
    QCOMPARE(qAlpha(img.pixel(30, 4)), 0);
    QCOMPARE(qAlpha(img.pixel(9, 0)), 0);
}

void TstHitBadges::wideTagBitsUseTheFallbacks()
{
    // Cut down to 32 bits this value would be 0, so the lookups have to work on the full 64 bits.
    const qint64 wide = qint64(1) << 40;
    QCOMPARE(signalTagColor(wide), QColor::fromRgba(kUnknownSignalTagColor));
    QCOMPARE(signalTagName(wide), QStringLiteral("未知"));
    // A wide bit that happens to share its low 32 bits with a known tag is still unknown.
    QCOMPARE(signalTagColor((qint64(1) << 32) | 0), QColor::fromRgba(kUnknownSignalTagColor));
    QCOMPARE(signalTagName(qint64(1) << 32), QStringLiteral("未知"));
    QCOMPARE(signalTagName(32), QStringLiteral("金叉"));
}

void TstHitBadges::marketCapTruncates_data()
{
    QTest::addColumn<double>("cap");
    QTest::addColumn<QString>("text");
    // Rounding would give 86 here; the fraction is cut off.
    QTest::newRow("85.9") << 85.9 << "85亿";
    QTest::newRow("whole") << 120.0 << "120亿";
    QTest::newRow("below one") << 0.7 << "0亿";
    // Large values keep the same unit and get no digit grouping.
    QTest::newRow("large") << 23456.99 << "23456亿";
}

void TstHitBadges::marketCapTruncates()
{
    QFETCH(double, cap);
    QFETCH(QString, text);
    QCOMPARE(MarketCapCell::text(cap), text);
}

void TstHitBadges::industryBadgeEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("ETF") << "ETF" << true;
    // Blanks are trimmed and case is ignored before the comparison with ETF.
    QTest::newRow("etf with blanks") << "  etf " << true;
    QTest::newRow("Etf") << "Etf" << true;
    // The comparison is with the whole text, so a name that merely starts with ETF is still shown.
    QTest::newRow("ETF in a longer name") << "ETF联接" << false;
    QTest::newRow("bank") << "银行" << false;
}

void TstHitBadges::industryBadgeEmpty()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    const IndustryBadge::Input in{text, false, std::nullopt, 11, true};
    QCOMPARE(IndustryBadge::isEmpty(text), empty);
    // The size has to agree with isEmpty, so that a badge with nothing to show takes no room in a
    // row.
    QCOMPARE(IndustryBadge::size(in).isEmpty(), empty);
    if (!empty)
        QCOMPARE(IndustryBadge::displayText(text), text.trimmed());
}

void TstHitBadges::strategyTypeChip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("color");
    // Keys match in either case: this row and the next differ in case and get the same label,
    // while the colour changes with the theme.
    QTest::newRow("BL") << "BL" << "倍量" << false << "#7c3aed";
    QTest::newRow("bl dark") << "bl" << "倍量" << true << "#a78bfa";
    QTest::newRow("yd") << "yd" << "异动" << false << "#db2777";
    QTest::newRow("B1") << "B1" << "B1" << true << "#60a5fa";
    QTest::newRow("b2") << "b2" << "B2" << false << "#9333ea";
    QTest::newRow("zxt") << "zxt" << "砖型" << true << "#fbbf24";
    // A known key as a prefix is not enough: zxt2 gets the upper-cased key as its label and the
    // fallback grey, not the label and colour of zxt.
    QTest::newRow("zxt2") << "zxt2" << "ZXT2" << false << "#4b5563";
    QTest::newRow("other dark") << "wins" << "WINS" << true << "#9ca3af";
}

void TstHitBadges::strategyTypeChip()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    QFETCH(bool, dark);
    QFETCH(QString, color);
    QCOMPARE(StrategyTypeChip::label(key), label);
    // QColor::name() gives lower-case #rrggbb, so the expected colours must be written that way.
    QCOMPARE(StrategyTypeChip::color(key, dark).name(), color);
    QVERIFY(StrategyTypeChip::size({QString()}).isEmpty());
    QVERIFY(!StrategyTypeChip::size({key}).isEmpty());
}

void TstHitBadges::latestChangeAndCount()
{
    // Rounded to two decimals, with a plus sign for gains; zero carries no sign.
    QCOMPARE(LatestChangeBadge::valueText({3.456, false}), QStringLiteral("+3.46%"));
    QCOMPARE(LatestChangeBadge::valueText({0, false}), QStringLiteral("0.00%"));
    QCOMPARE(LatestChangeBadge::valueText({-1.5, true}), QStringLiteral("-1.50%"));
    QCOMPARE(LatestChangeBadge::prefix(), QStringLiteral("现"));
    // The value is drawn in the fall colour: some pixel of the badge carries it.
    const QImage img = paintInto<LatestChangeBadge>({-1.5, false});
    bool found = false;
    // Both loops stop at the first match. The alpha limit leaves out faint edge pixels, whose
    // colour is unreliable after premultiplying.
    for (int x = 0; x < img.width() && !found; ++x)
        for (int y = 0; y < img.height() && !found; ++y)
            found = qAlpha(img.pixel(x, y)) > 200 && close(img.pixel(x, y), downColor(false));
    QVERIFY(found);

    QCOMPARE(HitCountBadge::text({12}), QStringLiteral("12"));
    // One digit must not make the badge narrower than it is high; more digits widen it.
    QVERIFY(HitCountBadge::size({7}).width() >= HitCountBadge::size({7}).height());
    QVERIFY(HitCountBadge::size({1234}).width() > HitCountBadge::size({7}).width());
}

void TstHitBadges::labelValueChipCompact()
{
    const LabelValueChip::Input wide{QStringLiteral("涨幅"), QStringLiteral("10.0%"), Qt::red, 1, false};
    // Copies of one input that differ in a single field, so any change in size comes from that
    // field.
    LabelValueChip::Input compact = wide;
    compact.compact = true;
    QVERIFY(LabelValueChip::size(compact).width() < LabelValueChip::size(wide).width());
    QVERIFY(LabelValueChip::size(compact).height() < LabelValueChip::size(wide).height());
    LabelValueChip::Input bare = wide;
    bare.label.clear();
    QVERIFY(LabelValueChip::size(bare).width() < LabelValueChip::size(wide).width());
    // The value is drawn in the chip's colour.
    const QImage img = paintInto<LabelValueChip>(wide);
    // Counts matches instead of stopping at the first, so that a few stray edge pixels do not pass
    // for drawn text.
    int red = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            red += qAlpha(img.pixel(x, y)) > 200 && close(img.pixel(x, y), Qt::red) ? 1 : 0;
    QVERIFY(red > 10);
}

void TstHitBadges::widgetsTakeTheirPaintersSize()
{
    MarketCapCellWidget cap({85.9, false, 11});
    // Read without a layout or show(): the widget must already have its size after construction.
    QCOMPARE(cap.size(), MarketCapCell::size(cap.input()).toSize());
    IndustryBadgeWidget etf({QStringLiteral(" etf "), false, std::nullopt, 11, true});
    QCOMPARE(etf.sizeHint(), QSize(0, 0));
    IndustryBadgeWidget bank({QStringLiteral("银行"), false, std::nullopt, 11, true});
    QVERIFY(bank.sizeHint().width() > 20);
    // A larger text scale makes the badge larger on the next refresh.
    const QSize before = bank.size();
    // Nothing is called on the badge itself; it has to follow the theme change and resize before
    // this call returns.
    test::setTestTheme(false, ThemeScheme::Standard, 1.3);
    QVERIFY(bank.size().width() > before.width());
    test::setTestTheme(false);
    QCOMPARE(bank.size(), before);
    // New input resizes the widget at once, down to nothing when the text counts as empty.
    bank.setInput({QStringLiteral("ETF"), false, std::nullopt, 11, true});
    QCOMPARE(bank.size(), QSize(0, 0));
}

void TstHitBadges::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstHitBadges::screenshots()
{
    QFETCH(bool, dark);
    // Set before the widgets and the palette are made, since the page background is read from the
    // current tokens.
    test::setTestTheme(dark);
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
    page.setPalette(pal);
    // The layout belongs to the page and hands it each added widget as a child, so all of them are
    // deleted with the page when the case ends.
    auto* row = new QHBoxLayout(&page);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new LabelValueChipWidget({QStringLiteral("涨幅"), QStringLiteral("10.0%"), upColor(dark), 1, false}));
    row->addWidget(new LabelValueChipWidget({QStringLiteral("收"), QStringLiteral("--"), colorBySign(dark, 0), 0.45, false}));
    row->addWidget(new LabelValueChipWidget({QString(), QStringLiteral("金叉"), signalTagColor(32), 1, true}));
    row->addWidget(new SignalTagBarsWidget({1 | 2 | 32 | 4096, std::nullopt}));
    row->addWidget(new MarketCapCellWidget({1856.7, dark, 11}));
    row->addWidget(new IndustryBadgeWidget({QStringLiteral("半导体"), dark, std::nullopt, 11, true}));
    row->addWidget(new IndustryBadgeWidget({QStringLiteral("银行"), dark, QColor(0xFFF59E0B), 11, false}));
    row->addWidget(new HitCountBadgeWidget({3}));
    row->addWidget(new LatestChangeBadgeWidget({2.35, dark}));
    row->addWidget(new LatestChangeBadgeWidget({-0.8, dark}));
    // The last key, wins, has no colour of its own and shows the fallback grey beside the known
    // types.
    for (const char* key : {"bl", "yd", "b1", "b2", "zxt", "wins"})
        row->addWidget(new StrategyTypeChipWidget({QString::fromLatin1(key)}));
    row->addStretch();
    page.resize(1000, 50);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    test::saveScreenshot(&page, QStringLiteral("hit_badges_") + (dark ? "dark" : "light"));
    test::setTestTheme(false);
}

QTEST_MAIN(TstHitBadges)
#include "tst_hit_badges.moc"
