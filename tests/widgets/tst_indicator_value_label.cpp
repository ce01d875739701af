// The labelled parameter field of the screening panels: one labelled pill when collapsed, else
// a row of a grey label and the input (or the caller's own view).
#include "theme/theme_tokens.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/indicator_value_label.h"
#include "widgets/ui/labelled_text_input.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

// Checks the shapes IndicatorValueLabel takes from its Options: collapsed, one pill holding label
// and input; expanded, or with a custom child, a separate label followed by the input or child.
// The accessors tell the shapes apart, as those for absent parts return null. Most checks compare
// exact pixels, so each field is laid out in a shown row or panel before its geometry is read. The
// two metatype declarations let optional widths and keyboard types travel through the test table.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(KeyboardType)

class TstIndicatorValueLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void forms_data();
    void forms();
    void customChildTakesTheInputsPlace();
    void valueTextAndGallery();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstIndicatorValueLabel::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TstIndicatorValueLabel::init()
{
    // Runs before every test function and every data row, so the dark pass of the last case cannot
    // leak into another.
    test::setTestTheme(false);
}

void TstIndicatorValueLabel::forms_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<std::optional<double>>("fieldWidth");
    QTest::addColumn<KeyboardType>("keyboard");
    QTest::addColumn<std::optional<double>>("height");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("pill");          // one labelled box, else a row
    QTest::addColumn<int>("inputWidth");     // -1: fills the row
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<int>("inputHeight");
    // The table checks the type of each value against its column, so an unset width or height has
    // to be a typed empty optional, not a bare std::nullopt.
    const std::optional<double> none;
    // A field width of 50 leaves 34 for the input, 16 less; the next row keeps the same
    // difference, 65 to 49. Without a height the pill is 32 high.
    QTest::newRow("KDJ.J, J, 50, integers") << QStringLiteral("KDJ.J") << QStringLiteral("J") << std::optional<double>(50)
                                            << KeyboardType::Number << none << false << true << 34 << QStringLiteral("J")
                                            << 32;
    QTest::newRow("量比, 1.0, 65, decimals") << QStringLiteral("量比") << QStringLiteral("1.0") << std::optional<double>(65)
                                             << KeyboardType::Decimal << none << false << true << 49
                                             << QStringLiteral("1.0") << 32;
    // With no field width the input is 40 wide. The empty hint stays empty here, as the label is
    // already inside the pill, and the given height of 28 replaces 32.
    QTest::newRow("collapsed without a width") << QStringLiteral("周期") << QString() << none << KeyboardType::Number
                                               << std::optional<double>(28) << false << true << 40 << QString() << 28;
    // Expanded, the width of 50 has no effect, and the label stands in for the missing hint.
    QTest::newRow("expanded without hint: the label as hint")
        << QStringLiteral("止盈") << QString() << std::optional<double>(50) << KeyboardType::Decimal << none << true
        << false << -1 << QStringLiteral("止盈") << 32;
    // A hint that is given wins over the label as placeholder.
    QTest::newRow("expanded with hint and height") << QStringLiteral("持有天数") << QStringLiteral("5") << none
                                                   << KeyboardType::Number << std::optional<double>(36) << true << false
                                                   << -1 << QStringLiteral("5") << 36;
}

void TstIndicatorValueLabel::forms()
{
    QFETCH(QString, label);
    QFETCH(QString, hint);
    QFETCH(std::optional<double>, fieldWidth);
    QFETCH(KeyboardType, keyboard);
    QFETCH(std::optional<double>, height);
    QFETCH(bool, expanded);
    QFETCH(bool, pill);
    QFETCH(int, inputWidth);
    QFETCH(QString, placeholder);
    QFETCH(int, inputHeight);

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    IndicatorValueLabel::Options o;
    o.label = label;
    o.hint = hint;
    o.fieldWidth = fieldWidth;
    o.keyboardType = keyboard;
    o.height = height;
    o.expanded = expanded;
    // Made without a parent; adding it to the layout makes it a child of the row, which deletes it
    // at the end of the case.
    auto* field = new IndicatorValueLabel(o);
    layout->addWidget(field);
    // The stretch takes the spare part of the 400, so a collapsed field can keep its preferred
    // width, which is compared below.
    if (!expanded)
        layout->addStretch(1);
    row.resize(400, 60);
    row.show();
    // Lets pending layout work finish before any geometry is read.
    QCoreApplication::processEvents();

    QLineEdit* input = field->input();
    QVERIFY(input);
    QCOMPARE(input->placeholderText(), placeholder);
    // Compared as the complete set of flags, so an additional hint on the input would fail too.
    // Decimal needs the formatted kind, because digits only would leave out the decimal point.
    QCOMPARE(input->inputMethodHints(),
             Qt::InputMethodHints(keyboard == KeyboardType::Decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly));
    if (pill) {
        // The label sits inside the one bordered box, before the input.
        QVERIFY(field->labelledInput());
        QVERIFY(!field->field());
        QVERIFY(!field->labelWidget());
        QCOMPARE(input->width(), inputWidth);
        QCOMPARE(field->labelledInput()->height(), inputHeight);
        // The field adds no margin of its own around the pill.
        QCOMPARE(field->width(), field->labelledInput()->sizeHint().width());
    } else {
        QVERIFY(!field->labelledInput());
        QCOMPARE(field->field(), input);
        QLabel* l = field->labelWidget();
        QCOMPARE(l->text(), label);
        QCOMPARE(l->width(), IndicatorValueLabel::kExpandedLabelWidth);
        QCOMPARE(l->font().weight(), QFont::Medium);
        // The style sheet must hold the colour as #aarrggbb; a name without alpha would not match.
        QVERIFY(l->styleSheet().contains(ThemeTokens::current().textMuted.name(QColor::HexArgb)));
        QCOMPARE(input->height(), inputHeight);
        // The vertical flags are masked out, and both sides are made Qt::Alignment because
        // QCOMPARE wants equal types.
        QCOMPARE(Qt::Alignment(input->alignment() & Qt::AlignHorizontal_Mask), Qt::Alignment(Qt::AlignHCenter));
        // The input fills the row after the 80-wide label and the 8 gap, whatever width was given.
        QCOMPARE(inputWidth, -1);
        QCOMPARE(input->geometry().left(), 88);
        QCOMPARE(input->width(), 400 - 88);
    }
    // Each run of characters other than ASCII letters and digits becomes one underscore, to suit a
    // file name: "KDJ.J, J, 50, integers" turns into KDJ_J_J_50_integers.
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    test::saveScreenshot(&row, QStringLiteral("indicator_value_label_") + tag);
}

void TstIndicatorValueLabel::customChildTakesTheInputsPlace()
{
    for (bool expanded : {false, true}) {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        // Guarded, because the field takes the combo box over as its child and it is deleted along
        // with the row.
        QPointer<QComboBox> choice = new QComboBox;
        choice->addItems({QStringLiteral("日线"), QStringLiteral("周线")});
        IndicatorValueLabel::Options o;
        o.label = QStringLiteral("周期");
        o.expanded = expanded;
        o.customChild = choice;
        auto* field = new IndicatorValueLabel(o);
        layout->addWidget(field);
        if (!expanded)
            layout->addStretch(1);
        row.resize(360, 50);
        row.show();
        QCoreApplication::processEvents();

        QVERIFY(!field->input());
        // A custom child rules out the pill even when collapsed; both forms use a separate label.
        QVERIFY(!field->labelledInput());
        QCOMPARE(field->customChild(), choice.data());
        QCOMPARE(choice->parentWidget(), field);
        QVERIFY(choice->isVisible());
        QLabel* l = field->labelWidget();
        QVERIFY(l);
        // 8 after the label, which is 80 wide only when expanded; the child fills the row then.
        QCOMPARE(choice->x(), l->geometry().right() + 1 + IndicatorValueLabel::kLabelGap);
        if (expanded) {
            QCOMPARE(l->width(), 80);
            // The last pixel of a row 360 wide.
            QCOMPARE(choice->geometry().right(), 359);
        } else {
            // Collapsed, label and child keep their natural widths, and the stretch takes the
            // rest.
            QVERIFY(l->width() < 80);
            QCOMPARE(choice->width(), choice->sizeHint().width());
        }
        row.hide();
    }
}

void TstIndicatorValueLabel::valueTextAndGallery()
{
    // The value's text: given at the start, typed by the user, read by the owner.
    for (bool dark : {false, true}) {
        // Before the panel is built, as its background comes from the current tokens.
        test::setTestTheme(dark);
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
        panel.setPalette(pal);
        auto* col = new QVBoxLayout(&panel);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(12);
        auto* params = new QHBoxLayout;
        params->setSpacing(8);
        IndicatorValueLabel::Options j;
        j.label = QStringLiteral("KDJ.J");
        j.hint = QStringLiteral("J");
        j.fieldWidth = 50;
        j.text = QStringLiteral("13");
        auto* jField = new IndicatorValueLabel(j);
        IndicatorValueLabel::Options ratio;
        ratio.label = QStringLiteral("量比");
        ratio.hint = QStringLiteral("1.0");
        ratio.fieldWidth = 65;
        ratio.keyboardType = KeyboardType::Decimal;
        auto* ratioField = new IndicatorValueLabel(ratio);
        params->addWidget(jField);
        params->addWidget(ratioField);
        params->addStretch(1);
        col->addLayout(params);
        IndicatorValueLabel::Options hold;
        hold.label = QStringLiteral("持有天数");
        hold.expanded = true;
        hold.text = QStringLiteral("5");
        col->addWidget(new IndicatorValueLabel(hold));
        IndicatorValueLabel::Options period;
        period.label = QStringLiteral("周期");
        period.expanded = true;
        auto* combo = new QComboBox;
        combo->addItem(QStringLiteral("日线"));
        period.customChild = combo;
        col->addWidget(new IndicatorValueLabel(period));
        panel.resize(420, 200);
        panel.show();
        // Keyboard focus needs an active window; without the wait the hasFocus() check below could
        // fail although the click worked.
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));

        QCOMPARE(jField->input()->text(), QStringLiteral("13"));
        // Near the left edge, on the label and not on the input, and halfway down the 32-high
        // pill: a click there must still move the focus into the input.
        QTest::mouseClick(ratioField->labelledInput(), Qt::LeftButton, {}, QPoint(6, 16));
        QVERIFY(ratioField->input()->hasFocus());
        // The field starts without text, so what is typed is the complete value; the other field
        // shows its starting text, 13.
        QTest::keyClicks(ratioField->input(), QStringLiteral("1.5"));
        QCOMPARE(ratioField->input()->text(), QStringLiteral("1.5"));
        test::saveScreenshot(&panel, dark ? QStringLiteral("indicator_value_labels_dark") : QStringLiteral("indicator_value_labels"));
    }
}

QTEST_MAIN(TstIndicatorValueLabel)
#include "tst_indicator_value_label.moc"
