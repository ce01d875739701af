// The signal tag chip of the screening pages' tag filters, in a real window: its three looks,
// the hover tint and its way back, a tap that only calls back, and the description tooltip.
#include "config/signal_tags.h"
#include "config/tag_guides.h"
#include "test_env.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/signal_tag_hover_chip.h"
#include "widgets/ui/wrap_layout.h"

#include <QToolTip>
#include <QtTest>

using namespace tavo;

using Look = SignalTagHoverChip::Look;

// The tests share the process-wide theme and tag table. Those that change either put it back at
// their end, because the later slots read them.
class TstSignalTagHoverChip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void looks_data();
    void looks();
    void hoverTintsAndGoesBack();
    void tapOnlyCallsBack();
    void toolTipAfterItsWait();
    void guideFromTheServerShowsAsWritten();
    void tagRowScreenshots();

private:
    // Made in initTestCase() and kept until the test object goes, so it spans every test.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstSignalTagHoverChip::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    AppTheme::instance().install();
    // Light is the base state: hoverTintsAndGoesBack() builds its chip with dark off and takes the
    // expected primary from the current theme.
    test::setTestTheme(false);
}

void TstSignalTagHoverChip::looks_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("background"); // "primary@a" or "#AARRGGBB"
    QTest::addColumn<QString>("border");
    QTest::addColumn<double>("borderWidth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("shadow"); // "" for none

    QTest::newRow("selected, dark") << true << false << true << "primary@0.18" << "primary@1" << 0.9 << "primary@1" << 700 << "primary@0.18";
    // Hovered is on here yet the selected look is expected, so selection wins over hover.
    QTest::newRow("selected, light") << true << true << false << "primary@0.12" << "primary@1" << 0.9 << "primary@1" << 700 << "primary@0.18";
    QTest::newRow("hovered, dark") << false << true << true << "primary@0.10" << "primary@0.40" << 0.6 << "primary@1" << 500 << "";
    QTest::newRow("hovered, light") << false << true << false << "primary@0.06" << "primary@0.40" << 0.6 << "primary@1" << 500 << "black@0.025";
    QTest::newRow("idle, dark") << false << false << true << "white@0.04" << "white@0.08" << 0.6 << "#FFA0AEC0" << 500 << "";
    QTest::newRow("idle, light") << false << false << false << "white@0.82" << "black@0.065" << 0.6 << "#FF718096" << 500 << "black@0.025";
}

void TstSignalTagHoverChip::looks()
{
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(bool, dark);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(double, borderWidth);
    QFETCH(QString, text);
    QFETCH(int, weight);
    QFETCH(QString, shadow);

    // A fixed primary is handed to lookFor(), so the table does not depend on the theme in force.
    const QColor primary = QColor::fromRgb(0xFF3B82F6);
    auto colour = [&primary](const QString& spec) -> QColor {
        if (spec.startsWith(QLatin1Char('#')))
            return QColor::fromRgba(spec.mid(1).toUInt(nullptr, 16));
        const QString base = spec.section(QLatin1Char('@'), 0, 0);
        const double o = spec.section(QLatin1Char('@'), 1).toDouble();
        const QColor c = base == QLatin1String("primary") ? primary : base == QLatin1String("white") ? QColor(Qt::white) : QColor(Qt::black);
        return withOpacity(c, o);
    };
    const Look l = SignalTagHoverChip::lookFor(selected, hovered, dark, primary);
    QCOMPARE(l.background, colour(background));
    QCOMPARE(l.border, colour(border));
    QCOMPARE(l.borderWidth, borderWidth);
    QCOMPARE(l.text, colour(text));
    QCOMPARE(l.weight, weight);
    // With no shadow expected only the alpha has to be 0; the other channels of an invisible
    // colour do not matter.
    if (shadow.isEmpty())
        QCOMPARE(l.shadow.color.alpha(), 0);
    else
        QCOMPARE(l.shadow.color, colour(shadow));
}

void TstSignalTagHoverChip::hoverTintsAndGoesBack()
{
    QWidget window;
    window.resize(300, 120);
    auto* chip = new SignalTagHoverChip(4, QStringLiteral("知长"), false, false, [] {}, &window);
    // No layout manages the chip, so it gets its size by hand, away from the window's edges to
    // leave room for the pointer to move off it.
    chip->setGeometry(QRect(QPoint(40, 40), chip->sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor primary = ThemeTokens::current().primary;
    const Look idle = SignalTagHoverChip::lookFor(false, false, false, primary);
    const Look hover = SignalTagHoverChip::lookFor(false, true, false, primary);
    QCOMPARE(chip->currentLook(), idle);
    // The pill is measured, not the widget, which also holds the room for the shadow.
    QCOMPARE(chip->pillRect().height(), qreal(SignalTagHoverChip::kHeight));

    QTest::mouseMove(chip, chip->pillRect().center().toPoint());
    QTRY_VERIFY(chip->isHovered());
    // The target look switches with the hover state, while the current look is still on its way.
    // That is why this is compared at once and the current look below is waited for.
    QCOMPARE(chip->targetLook(), hover);
    QCOMPARE(chip->cursor().shape(), Qt::PointingHandCursor);
    // The change animates: part way, then the hover look after 150 ms.
    QTRY_COMPARE_WITH_TIMEOUT(chip->currentLook(), hover, 600);

    // Sent to the window near its far corner, so that the pointer leaves the chip.
    QTest::mouseMove(&window, QPoint(280, 110));
    QTRY_VERIFY(!chip->isHovered());
    QTRY_COMPARE_WITH_TIMEOUT(chip->currentLook(), idle, 600);
}

void TstSignalTagHoverChip::tapOnlyCallsBack()
{
    QWidget window;
    window.resize(300, 120);
    int taps = 0;
    // Built selected and dark although the theme is light: the dark flag comes from the
    // constructor, and the last check of this test expects the dark look.
    auto* chip = new SignalTagHoverChip(1, QStringLiteral("缩量"), true, true, [&taps] { ++taps; }, &window);
    chip->setGeometry(QRect(QPoint(40, 40), chip->sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->pillRect().center().toPoint());
    QCOMPARE(taps, 1);
    // The callback here only counts, so a chip that toggled itself on a tap would fail.
    QVERIFY(chip->isSelected()); // only the owner unselects it
    // A press in the shadow room, outside the pill, is no tap.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(taps, 1);
    chip->setSelected(false);
    QVERIFY(!chip->isSelected());
    // The clicks may have left the pointer over the chip. Its hover state is therefore read anew
    // on each try rather than assumed.
    QTRY_COMPARE_WITH_TIMEOUT(chip->currentLook(), SignalTagHoverChip::lookFor(false, chip->isHovered(), true, ThemeTokens::current().primary), 600);
}

void TstSignalTagHoverChip::toolTipAfterItsWait()
{
    QWidget window;
    window.resize(320, 120);
    auto* known = new SignalTagHoverChip(1, QStringLiteral("缩量"), false, false, [] {}, &window);
    // 8192 stands for a tag without a description, which must show the fallback text instead of an
    // empty tooltip.
    auto* unknown = new SignalTagHoverChip(8192, QStringLiteral("新标签"), false, false, [] {}, &window);
    known->setGeometry(QRect(QPoint(20, 40), known->sizeHint()));
    unknown->setGeometry(QRect(QPoint(160, 40), unknown->sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(known->delayedToolTip()->currentText(), signalTagDescription(1));
    QCOMPARE(unknown->delayedToolTip()->currentText(), QStringLiteral("暂无说明"));

    QTest::mouseMove(unknown, unknown->pillRect().center().toPoint());
    QTRY_VERIFY(unknown->delayedToolTip()->isPending());
    // Counted from the moment the tooltip is pending, so the chip's wait has to be longer than
    // these 250 ms.
    QTest::qWait(250);
    QVERIFY(!QToolTip::isVisible()); // not before its wait
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 1500);
    // QToolTip is shared by the whole application and visibility does not tell whose text it
    // shows; the text ties it to the hovered chip.
    QCOMPARE(test::renderedText(QToolTip::text()), QStringLiteral("暂无说明"));
    QTest::mouseMove(&window, QPoint(310, 110));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TstSignalTagHoverChip::guideFromTheServerShowsAsWritten()
{
    // Tag guides whose title and description read as markup, applied as an answer of the server.
    TagGuide guide;
    guide.tagId = 1;
    guide.title = test::markupName();
    guide.description = test::markupName() + QStringLiteral("\n第二行");
    guide.colorHex = QStringLiteral("#FF0000");
    // Must come before the chip is built, since both the name passed to it and its tooltip are to
    // come from the applied guide.
    QVERIFY(applyTagGuides({guide}));
    QWidget window;
    window.resize(520, 120);
    auto* chip = new SignalTagHoverChip(1, signalTagName(1), false, false, [] {}, &window);
    chip->setGeometry(QRect(QPoint(20, 40), chip->sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The tooltip has to give back the description character for character, markup signs and line
    // break included.
    QCOMPARE(test::hoverToolTip(chip, chip->pillRect().center().toPoint()), guide.description);
    // Applied guides outlive this test; without the reset they would reach tagRowScreenshots(),
    // which builds its chips from the active tags.
    SignalTags::resetForTests();
}

// Saves one picture of the tag row for each theme. Nothing is compared with a stored image; the
// test fails only if the window is not exposed.
void TstSignalTagHoverChip::tagRowScreenshots()
{
    for (bool dark : {false, true}) {
        // Set before the row is built and matched by the dark flag given to each chip, so theme
        // colours and chip looks agree.
        test::setTestTheme(dark);
        QWidget row;
        row.setAutoFillBackground(true);
        QPalette pal = row.palette();
        pal.setColor(QPalette::Window, dark ? QColor::fromRgb(0xFF1A1D29) : QColor::fromRgb(0xFFF5F7FB));
        row.setPalette(pal);
        auto* wrap = new WrapLayout(&row, 6, 6);
        wrap->setContentsMargins(12, 12, 12, 12);
        QList<SignalTagHoverChip*> chips;
        for (const auto& [bit, name] : activeSignalTagNames()) {
            // Bits 1 and 32 are selected, so that selected and idle chips can be seen side by
            // side.
            auto* chip = new SignalTagHoverChip(bit, name, bit == 1 || bit == 32, dark, [] {}, &row);
            wrap->addWidget(chip);
            chips << chip;
        }
        // The height depends on how the chips wrap at 560, so it can be asked for only after all
        // of them are in the layout.
        row.resize(560, wrap->heightForWidth(560));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Needs at least three active tags, as at(2) does not allow an index past the end.
        QTest::mouseMove(chips.at(2), chips.at(2)->pillRect().center().toPoint());
        // Long enough for the 150 ms hover change to finish, and short of the tooltip's wait, as
        // toolTipAfterItsWait() shows, so no tooltip is due yet.
        QTest::qWait(250);
        test::saveScreenshot(&row, dark ? QStringLiteral("signal_tag_chips_dark") : QStringLiteral("signal_tag_chips_light"));
    }
    // The loop ends on dark, so the light base state is restored here.
    test::setTestTheme(false);
}

// Widgets, mouse events and tooltips need a full QApplication, which this macro creates.
QTEST_MAIN(TstSignalTagHoverChip)
#include "tst_signal_tag_hover_chip.moc"
