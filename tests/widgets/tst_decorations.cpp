/*
 * Qt Test cases for small decorative widgets and painters. Rules that reduce to arithmetic, such
 * as the banner's line break, the shake curve, the dot's motion and the backdrop grid, are called
 * as static functions with plain numbers. The rest is checked on live widgets, by sending input,
 * waiting on timers or rendering into images. The cases share three pieces of state: one
 * environment made before the first test, a theme set back to light before each test, and a banner
 * text source cleared after each.
 */
#include "widgets/ui/themed_background_painter.h"
#include "widgets/ui/app_logo.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/glow_dot.h"
#include "widgets/ui/press_scale.h"
#include "widgets/ui/shake_on_error.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/thin_divider.h"
#include "base/refresh_hub.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace tavo;

namespace {
QString chars(int n)
{
    // The character is one UTF-16 unit and one grapheme, so n is the length by either way of
    // counting.
    return QString(n, QChar(0x884C)); // 行
}
} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data fills the table for
// its namesake, which then runs once per row, with init() and cleanup() around every row.
class TstDecorations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void disclaimerWidthRule_data();
    void disclaimerWidthRule();
    void disclaimerLines();
    void shakeOffsets_data();
    void shakeOffsets();
    void shakeRestarts();
    void pressScale();
    void glowDotSteps_data();
    void glowDotSteps();
    void glowDotTicksWhileShown();
    void logoAndBadge();
    void backdropGrid();
    void surfaceCardRepaintsAPartAsTheWhole_data();
    void surfaceCardRepaintsAPartAsTheWhole();

private:
    // Created in initTestCase() and kept until the test object itself goes, so it outlives every
    // test and its cleanup.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstDecorations::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TstDecorations::init()
{
    // The surface card test switches to dark for some rows; setting light here keeps that from
    // leaking into the next row or test.
    test::setTestTheme(false);
}

void TstDecorations::cleanup()
{
    // The source is static and may hold a lambda that refers to a test's local variable. Clearing
    // it here also covers a test that returned early on a failed check.
    DisclaimerBanner::setTextSource({});
}

void TstDecorations::disclaimerWidthRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("twoLines");
    // The rows agree with a limit of 10 × scale per character plus 36: 30 characters give 336 at
    // scale 1 and 396 at 1.2. One line is enough from the limit itself upwards, so each pair tests
    // the limit and one less.
    QTest::newRow("30 characters, 335") << chars(30) << 1.0 << 335.0 << true;
    QTest::newRow("30 characters, 336") << chars(30) << 1.0 << 336.0 << false;
    QTest::newRow("text scale 1.2 widens the rule") << chars(30) << 1.2 << 395.0 << true;
    QTest::newRow("text scale 1.2, 396") << chars(30) << 1.2 << 396.0 << false;
    // An empty text is measured as 24 characters: 24 × 10 + 36 = 276.
    QTest::newRow("empty text counts 24") << QString() << 1.0 << 275.0 << true;
    QTest::newRow("empty text, 276") << QString() << 1.0 << 276.0 << false;
    // User-perceived characters: an emoji with a skin tone and a flag are one each.
    QTest::newRow("grapheme clusters") << QStringLiteral("👍🏽🇨🇳") + chars(28) << 1.0 << 335.0 << true;
    // This row tells the ways of counting apart. The emoji and the flag take four UTF-16 units
    // each, so counting units would give 36 characters and a limit of 396, and 336 would then need
    // two lines.
    QTest::newRow("grapheme clusters, 336") << QStringLiteral("👍🏽🇨🇳") + chars(28) << 1.0 << 336.0 << false;
}

void TstDecorations::disclaimerWidthRule()
{
    QFETCH(QString, text);
    QFETCH(double, scale);
    QFETCH(double, width);
    QFETCH(bool, twoLines);
    QCOMPARE(DisclaimerBanner::needsTwoLines(width, text, scale), twoLines);
}

void TstDecorations::disclaimerLines()
{
    DisclaimerBanner::Texts texts;
    texts.full = chars(30);
    texts.compactLine1 = QStringLiteral("第一行");
    texts.compactLine2 = QStringLiteral("第二行");
    // Captured by reference, so a later change to texts reaches the banner without setting the
    // source again. The source must therefore be cleared before texts goes out of scope.
    DisclaimerBanner::setTextSource([&texts] { return texts; });
    DisclaimerBanner banner;
    banner.resize(335, 80);
    QCOMPARE(banner.shownLines(), (QStringList{QStringLiteral("第一行"), QStringLiteral("第二行")}));
    const int twoLineHeight = banner.heightForWidth(335);
    banner.resize(336, 80);
    QCOMPARE(banner.shownLines(), QStringList{chars(30)});
    QVERIFY(banner.heightForWidth(336) < twoLineHeight);

    // New texts from the server show on the next app-wide refresh.
    texts.full = QStringLiteral("仅供参考");
    // The check follows without running the event loop, so the new text has to be visible as soon
    // as refreshNow() returns.
    RefreshHub::instance().refreshNow();
    QCOMPARE(banner.shownLines(), QStringList{QStringLiteral("仅供参考")});

    // Without a source the built-in texts serve.
    DisclaimerBanner::setTextSource({});
    RefreshHub::instance().refreshNow();
    // The banner is still 336 wide. This text has 28 characters, which need 316, so it fits on one
    // line; at 200 below it does not.
    QCOMPARE(banner.shownLines(), QStringList{QStringLiteral("行情延时展示 · 仅供客观量化与复盘 · 不构成投资建议")});
    banner.resize(200, 80);
    QCOMPARE(banner.shownLines(),
             (QStringList{QStringLiteral("行情延时展示 · 仅供量化与复盘"), QStringLiteral("不构成任何投资建议")}));

    // In a layout at a narrow width the banner gets the height of its two lines, not of one.
    QWidget page;
    auto* col = new QVBoxLayout(&page);
    auto* laidOut = new DisclaimerBanner;
    col->addWidget(laidOut);
    col->addStretch();
    page.resize(200, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The layout settles through the event loop, hence the retrying compare.
    QTRY_COMPARE(laidOut->height(), laidOut->heightForWidth(200));
    QCOMPARE(laidOut->sizeHint().height(), laidOut->heightForWidth(200));
    page.resize(900, 400);
    QTRY_COMPARE(laidOut->height(), laidOut->heightForWidth(900));
    QVERIFY(laidOut->height() < laidOut->heightForWidth(200));
}

void TstDecorations::shakeOffsets_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("offset");
    QTest::newRow("start") << 0.0 << 0.0;
    // The rows fit amplitude × (1 − t) × sin(2π × cycles × t) with amplitude 10 and 5 cycles. At
    // 0.05 the sine is 1, giving 10 × 0.95 = 9.5; at 0.15 it is −1, giving −8.5.
    QTest::newRow("first peak") << 0.05 << 9.5;
    QTest::newRow("first trough") << 0.15 << -8.5;
    QTest::newRow("half way") << 0.5 << 0.0;
    QTest::newRow("end") << 1.0 << 0.0;
}

void TstDecorations::shakeOffsets()
{
    QFETCH(double, t);
    QFETCH(double, offset);
    // An absolute tolerance, because some rows expect 0 and a relative comparison fails for a tiny
    // rounding remainder next to zero.
    QVERIFY(std::abs(ShakeOnError::offsetAt(t, 10, 5) - offset) < 1e-9);
}

void TstDecorations::shakeRestarts()
{
    ShakeOnError shake(new QLabel(QStringLiteral("密码错误")));
    shake.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shake));
    const QRect before = shake.child()->geometry();
    shake.shake();
    QTest::qWait(150);
    QVERIFY(shake.isShaking());
    QVERIFY(shake.currentOffset() != 0);
    // The child's own geometry never moves, vertically or otherwise: only its drawing.
    QCOMPARE(shake.child()->geometry(), before);
    // Called again while it runs: it starts over, so it lasts 380 ms from now.
    shake.shake();
    // 150 + 300 ms is past the 380 ms of the first run but within the second, so still shaking
    // here proves the restart.
    QTest::qWait(300);
    QVERIFY(shake.isShaking());
    QTRY_VERIFY_WITH_TIMEOUT(!shake.isShaking(), 1000);
    QCOMPARE(shake.currentOffset(), 0.0);
}

void TstDecorations::pressScale()
{
    int taps = 0;
    PressScale press(new QLabel(QStringLiteral("卡片")), [&] { ++taps; }, 0.85);
    press.resize(120, 60);
    press.show();
    QVERIFY(QTest::qWaitForWindowExposed(&press));
    // Sent to the child, not the wrapper: a press that lands on the content must still count.
    QTest::mousePress(press.child(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(press.isPressed());
    QTRY_COMPARE_WITH_TIMEOUT(press.currentScale(), 0.85, 1000);
    QTest::mouseRelease(press.child(), Qt::LeftButton, {}, QPoint(20, 20));
    // The tap is counted on release, without waiting for the scale to return to 1.
    QCOMPARE(taps, 1);
    QTRY_COMPARE_WITH_TIMEOUT(press.currentScale(), 1.0, 1000);

    // Released outside: no tap.
    QTest::mousePress(&press, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&press, Qt::LeftButton, {}, QPoint(300, 20));
    QCOMPARE(taps, 1);

    // Without on-tap it neither scales nor reacts.
    PressScale plain(new QLabel(QStringLiteral("卡片")), {});
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QTest::mousePress(&plain, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(120);
    QCOMPARE(plain.currentScale(), 1.0);
    QVERIFY(!plain.graphicsEffect());
}

void TstDecorations::glowDotSteps_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("newDy");
    QTest::addColumn<double>("newDx");
    // Diameter 320 in a 1440 × 900 window: left turns beyond −160 … 1280, top beyond −160 … 740.
    QTest::newRow("inside") << 100.0 << 100.0 << 0.06 << 0.12 << 0.06 << 0.12;
    // The limits lie half the diameter, 160, outside or inside the window edge: 1440 − 160 = 1280.
    // The move comes first, 1279.95 + 0.12 = 1280.07, and only then is the limit tested.
    QTest::newRow("left rises above 1280") << 100.0 << 1279.95 << 0.06 << 0.12 << 0.06 << -0.12;
    // 0.5 and 1279.5 are exact in binary, so the sum is exactly 1280 and shows that touching the
    // limit does not turn the dot.
    QTest::newRow("left reaches 1280 exactly") << 100.0 << 1279.5 << 0.25 << 0.5 << 0.25 << 0.5;
    QTest::newRow("left falls below -160") << 100.0 << -159.95 << 0.06 << -0.12 << 0.06 << 0.12;
    QTest::newRow("top rises above 740") << 739.99 << 100.0 << 0.06 << 0.12 << -0.06 << 0.12;
    QTest::newRow("top falls below -160") << -159.99 << 100.0 << -0.1 << -0.08 << 0.1 << -0.08;
    QTest::newRow("a step of 0 never changes") << 2000.0 << 5000.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TstDecorations::glowDotSteps()
{
    QFETCH(double, top);
    QFETCH(double, left);
    QFETCH(double, dy);
    QFETCH(double, dx);
    QFETCH(double, newDy);
    QFETCH(double, newDx);
    // Vertical comes before horizontal in both the position and the step.
    const GlowDot::Motion m = GlowDot::advance({top, left, dy, dx}, 320, QSizeF(1440, 900));
    QCOMPARE(m.top, top + dy);   // moved first, never clamped
    QCOMPARE(m.left, left + dx);
    QCOMPARE(m.verticalStep, newDy);
    QCOMPARE(m.horizontalStep, newDx);
}

void TstDecorations::glowDotTicksWhileShown()
{
    QWidget stack;
    stack.resize(400, 300);
    auto* dot = new GlowDot({QColor(0x25, 0x63, 0xEB, 64), 120, 10, 20, 0.5, 1.0}, &stack);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    QVERIFY(dot->isTicking());
    // Both starting coordinates, 10 and 20, are below 25, so passing it takes real ticks.
    QTRY_VERIFY_WITH_TIMEOUT(dot->motion().left > 25, 2000);
    // Floor and a plain cast differ left of or above the origin: −0.5 floors to −1 but truncates
    // to 0.
    QCOMPARE(dot->geometry().topLeft(), QPoint(int(std::floor(dot->motion().left)), int(std::floor(dot->motion().top))));
    stack.hide();
    QVERIFY(!dot->isTicking());
    const double left = dot->motion().left;
    QTest::qWait(60);
    QCOMPARE(dot->motion().left, left); // muted: it stands still
}

void TstDecorations::logoAndBadge()
{
    AppLogo logo(20);
    QCOMPARE(logo.badgeTextSize(), 7.6);
    const QFont badgeFont = logo.badgeTextFont();
    // Converts points back to pixels through the logo's DPI, as 7.6 is a pixel size.
    QVERIFY(std::abs(badgeFont.pointSizeF() * logo.logicalDpiY() / 72.0 - 7.6) < 0.01);
    QVERIFY(logo.badgeRect().left() >= 2); // 0.1 × size after the word
    AppLogo big(40);
    QVERIFY(big.width() > logo.width());

    EtfBadge badge;
    QVERIFY(badge.width() > 0 && badge.height() > 0);
    QImage img(badge.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before rendering, the badge still draws in its own logical coordinates
    // but fills all of the doubled image.
    img.setDevicePixelRatio(2);
    img.fill(Qt::transparent);
    badge.render(&img);
    // The text is the light blue of the light theme somewhere in the middle row.
    bool blue = false;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, img.height() / 2);
        // One solid pixel is enough; the alpha limit leaves out the faint edges of antialiased
        // glyphs.
        blue |= c.blue() > 180 && c.red() < 90 && c.alpha() > 200;
    }
    QVERIFY(blue);

    ThinDivider divider;
    QCOMPARE(divider.height(), 8);
}

void TstDecorations::backdropGrid()
{
    const QList<double> thin = ThemedBackgroundPainter::thinLines(100);
    QCOMPARE(thin.size(), 6);
    // The upper 72 is cut into five steps of 14.4, and the remaining 28 into three of 28 / 3. The
    // line at 72 is not in this list; paneBorder() gives it.
    const QList<double> expected{14.4, 28.8, 43.2, 57.6, 72 + 28.0 / 3, 72 + 56.0 / 3};
    for (int i = 0; i < 6; ++i)
        QVERIFY(std::abs(thin[i] - expected[i]) < 1e-9);
    QCOMPARE(ThemedBackgroundPainter::paneBorder(100), 72.0);

    // Nothing at all for an empty size.
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&img);
        ThemedBackgroundPainter(false).paint(p, QRectF(0, 0, 0, 50));
        ThemedBackgroundPainter(true).paint(p, QRectF(0, 0, 50, 0));
    }
    QCOMPARE(img, [] {
        QImage blank(50, 50, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());
    // The strong border is drawn darker than the thin lines (light theme).
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ThemedBackgroundPainter(false).paint(p, QRectF(0, 0, 50, 50));
    }
    // At height 50 the border falls at 0.72 × 50 = 36 and the second thin line at 28.8 / 2 = 14.4,
    // hence rows 36 and 14.
    QVERIFY(img.pixelColor(25, 36).lightness() < img.pixelColor(25, 14).lightness() + 1);
    QVERIFY(img.pixelColor(25, 36).lightness() < 255);
    QVERIFY(ThemedBackgroundPainter(true).shouldRepaint(ThemedBackgroundPainter(false)));
    QVERIFY(!ThemedBackgroundPainter(true).shouldRepaint(ThemedBackgroundPainter(true)));
}

void TstDecorations::surfaceCardRepaintsAPartAsTheWhole_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRect>("part");
    QTest::newRow("inside") << false << QRect(40, 40, 300, 200);
    QTest::newRow("inside, dark") << true << QRect(40, 40, 300, 200);
    QTest::newRow("over a corner") << false << QRect(26, 200, 120, 90);
    QTest::newRow("over the outline") << true << QRect(20, 100, 40, 60);
}

// A repaint of part of a card (the chart it holds) gives the pixels the whole card's paint gives.
void TstDecorations::surfaceCardRepaintsAPartAsTheWhole()
{
    QFETCH(bool, dark);
    QFETCH(QRect, part);
    test::setTestTheme(dark);
    SurfaceCard card(16, 24);
    card.resize(400, 320);
    QImage whole(card.size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta marks pixels that nothing has painted.
    whole.fill(Qt::magenta);
    // DrawChildren alone leaves out the window background, which would otherwise cover the
    // magenta.
    card.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage partial(card.size(), QImage::Format_ARGB32_Premultiplied);
    partial.fill(Qt::magenta);
    // render() places the top left of the region at the target offset, so passing the part's own
    // corner keeps it where it lies in the whole image.
    card.render(&partial, part.topLeft(), QRegion(part), QWidget::DrawChildren);
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x) {
            // Outside the part the magenta must survive, so this also catches painting beyond the
            // requested region.
            const QRgb expected = part.contains(x, y) ? whole.pixel(x, y) : QColor(Qt::magenta).rgba();
            if (partial.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 against %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QString::number(partial.pixel(x, y), 16), QString::number(expected, 16))));
        }
}

QTEST_MAIN(TstDecorations)
#include "tst_decorations.moc"
