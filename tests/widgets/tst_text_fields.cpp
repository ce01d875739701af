/*
 * Checks the text inputs: how they choose their placeholder, size and corner radius, and above all
 * how they gain, keep and give up the keyboard focus. The focus tests put fields into a real page
 * and wait until its window is active, since Qt gives widgets the focus only there. A focus node
 * ties a field to an owner and marks its widget as a text input, which isTextInputWidget then
 * recognises. The light theme is set before every test, and there is no cleanup step.
 */
#include "widgets/responsive_layout.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/labelled_text_input.h"
#include "widgets/ui/text_input_focus_node.h"
#include "theme/theme_tokens.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

// Lets a data column and QFETCH carry an optional width, so that "no width" can be a row of its
// own.
Q_DECLARE_METATYPE(std::optional<double>)

class TstTextFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void labelledPlaceholder_data();
    void labelledPlaceholder();
    void labelledInputWidth_data();
    void labelledInputWidth();
    void labelledFocusLook();
    void compactFocusNodeOwnership();
    void compactSizesAndRadius();
    void compactSubmitAndDone();
    void tapOutsideTakesFocus();
    void textInputKinds();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstTextFields::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TstTextFields::init()
{
    // Also runs before each data row. It matters after compactSizesAndRadius, which changes the
    // scheme and does not put the light theme back itself.
    test::setTestTheme(false);
}

// A hint that only repeats the label is left out, so the same word does not stand twice in the
// pill.
void TstTextFields::labelledPlaceholder_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("hint equal to the label") << QStringLiteral("周期") << QStringLiteral("周期") << QString();
    QTest::newRow("no hint") << QStringLiteral("周期") << QString() << QString();
    QTest::newRow("own hint") << QStringLiteral("周期") << QStringLiteral("20") << QStringLiteral("20");
}

void TstTextFields::labelledPlaceholder()
{
    QFETCH(QString, label);
    QFETCH(QString, hint);
    QFETCH(QString, placeholder);
    LabelledTextInput input({label, hint, std::nullopt, KeyboardType::Number, 32});
    QCOMPARE(input.input()->placeholderText(), placeholder);
    QCOMPARE(input.height(), 32);
}

// The input's width is derived from the width of the whole pill and kept between 34 and 70. A pill
// of 60 gives 44, which is 16 less; 30 falls to the floor and 200 is cut to the cap. Without a
// width a fixed 40 is used.
void TstTextFields::labelledInputWidth_data()
{
    QTest::addColumn<std::optional<double>>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("200 gives the 70 cap") << std::optional<double>(200) << 70;
    QTest::newRow("30 gives the 34 floor") << std::optional<double>(30) << 34;
    QTest::newRow("none gives 40") << std::optional<double>() << 40;
    QTest::newRow("60 gives 44") << std::optional<double>(60) << 44;
}

// Asks the static function first and then a built widget, so a constructor that stopped using the
// function would show up.
void TstTextFields::labelledInputWidth()
{
    QFETCH(std::optional<double>, width);
    QFETCH(int, expected);
    QCOMPARE(LabelledTextInput::inputWidthFor(width), expected);
    LabelledTextInput input({QStringLiteral("阈值"), {}, width, KeyboardType::Decimal, 28});
    QCOMPARE(input.input()->width(), expected);
}

// The graphics effect stands in for the look: it exists while the input has the focus and is gone
// otherwise.
void TstTextFields::labelledFocusLook()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* input = new LabelledTextInput({QStringLiteral("阈值"), {}, 80.0, KeyboardType::Decimal, 32});
    auto* other = new QPushButton(QStringLiteral("确定"));
    layout->addWidget(input);
    layout->addWidget(other);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Puts the focus on the button first, because an opening window may hand it to the first
    // field, and the pill has to start without its glow.
    other->setFocus();
    QVERIFY(!input->graphicsEffect());

    // A click anywhere on the pill puts the caret in the input; the pill glows in the accent.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(8, 16));
    QVERIFY(input->inputHasFocus());
    QVERIFY(input->graphicsEffect());
    // The keys go to the inner line edit, since that is the widget that holds the focus, not the
    // pill around it.
    QTest::keyClicks(input->input(), QStringLiteral("1.5"));
    QCOMPARE(input->input()->text(), QStringLiteral("1.5"));

    // The keyboard's done action ends the editing.
    QTest::keyClick(input->input(), Qt::Key_Return);
    QVERIFY(!input->inputHasFocus());
    QVERIFY(!input->graphicsEffect());
}

// A field makes its own focus node when it is given none, and deletes it. A node passed in stays
// with the caller, and the field only attaches to it and detaches again.
void TstTextFields::compactFocusNodeOwnership()
{
    // A QPointer turns null when its object is destroyed, which makes the deletion visible after
    // the inner scope ends.
    QPointer<TextInputFocusNode> own;
    {
        CompactTextField field({});
        own = field.focusNode();
        QVERIFY(field.ownsFocusNode());
        QCOMPARE(own->debugLabel(), QStringLiteral("StyledTextField"));
        QCOMPARE(TextInputFocusNode::of(&field), own.data());
    }
    QVERIFY(own.isNull()); // deleted with the field

    // Declared outside the block so that it outlives the field that borrows it.
    TextInputFocusNode given(QStringLiteral("WinsZxtHitValFocus"));
    {
        CompactTextField::Options o;
        o.focusNode = &given;
        CompactTextField field(o);
        QVERIFY(!field.ownsFocusNode());
        QCOMPARE(field.focusNode(), &given);
        QCOMPARE(given.widget(), &field);
    }
    // The owner's node outlives the field and no longer points at it.
    QCOMPARE(given.debugLabel(), QStringLiteral("WinsZxtHitValFocus"));
    // The field's destruction has to clear this link; otherwise the node would go on pointing at a
    // dead widget.
    QVERIFY(!given.widget());
}

// A field with a fixed box takes the medium radius, while one without takes its radius from the
// scheme. The free field is built once and read after each theme change, so it must follow the
// theme while it exists.
void TstTextFields::compactSizesAndRadius()
{
    CompactTextField::Options boxed;
    boxed.width = 80;
    boxed.height = 32;
    CompactTextField small(boxed);
    QCOMPARE(small.size(), QSize(80, 32));
    QCOMPARE(small.cornerRadius(), UiRadii::medium);

    CompactTextField free({});
    QCOMPARE(free.cornerRadius(), 12.0); // the standard scheme's radiusMd
    QCOMPARE(free.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    test::setTestTheme(false, ThemeScheme::Sakura);
    QCOMPARE(free.cornerRadius(), 20.0);
    // Figures in the number style at 14 under the text scale.
    test::setTestTheme(false, ThemeScheme::Standard, 1.2);
    // The expected size is computed from the theme's number style with the same 14 and 1.2, so a
    // change of the style does not break the test.
    QCOMPARE(free.font().pixelSize(), ThemeTokens::current().numberStyle.withSize(14).pixelSize(1.2));
    QCOMPARE(free.font().families(), ThemeTokens::current().numberStyle.toFont().families());
}

// Both fields submit on Return or Enter. Only the one with the Done action also gives up the
// focus; the plain one keeps it, ready for the next entry.
void TstTextFields::compactSubmitAndDone()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    QStringList submitted;
    CompactTextField::Options done;
    done.onSubmitted = [&](const QString& text) { submitted << text; };
    done.inputAction = InputAction::Done;
    auto* a = new CompactTextField(done);
    CompactTextField::Options plain;
    // The prefix shows which field has submitted, as both write into the same list.
    plain.onSubmitted = [&](const QString& text) { submitted << QStringLiteral("plain:") + text; };
    auto* b = new CompactTextField(plain);
    layout->addWidget(a);
    layout->addWidget(b);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));

    a->setFocus();
    QTest::keyClicks(a, QStringLiteral("600519"));
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(submitted, QStringList{QStringLiteral("600519")});
    QVERIFY(!a->hasFocus());

    b->setFocus();
    QTest::keyClicks(b, QStringLiteral("9"));
    QTest::keyClick(b, Qt::Key_Enter);
    QCOMPARE(submitted.last(), QStringLiteral("plain:9"));
    QVERIFY(b->hasFocus());
}

// A QLabel takes no focus when clicked, so plain Qt would leave the caret in the field. That the
// field loses it shows that clicks outside are handled separately.
void TstTextFields::tapOutsideTakesFocus()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* field = new CompactTextField({});
    auto* label = new QLabel(QStringLiteral("空白处"));
    // Makes sure that the click at (10, 10) falls inside the label.
    label->setMinimumHeight(40);
    auto* other = new CompactTextField({});
    layout->addWidget(field);
    layout->addWidget(label);
    layout->addWidget(other);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));

    field->setFocus();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(field->hasFocus()); // a click inside keeps it
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!field->hasFocus());
    // Where the focus goes is left open: nowhere, or to any widget that does not take text.
    QVERIFY(!QApplication::focusWidget() || !isTextInputWidget(QApplication::focusWidget()));
    // A click on another field moves the focus there.
    field->setFocus();
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(other->hasFocus());
}

// The test is whether a widget takes typed text, not merely its class: a read-only line edit does
// not count, and a plain label counts once a focus node is attached to it.
void TstTextFields::textInputKinds()
{
    QLineEdit editable;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QPlainTextEdit plain;
    QPushButton button;
    QLabel marked;
    TextInputFocusNode node(QStringLiteral("TopSearchFocus"));
    node.attach(&marked);
    QVERIFY(isTextInputWidget(&editable));
    QVERIFY(!isTextInputWidget(&readOnly));
    QVERIFY(isTextInputWidget(&plain));
    // Clicks in a QPlainTextEdit arrive at its viewport, so the viewport has to count as well.
    QVERIFY(isTextInputWidget(plain.viewport()));
    QVERIFY(!isTextInputWidget(&button));
    QVERIFY(isTextInputWidget(&marked)); // marked by its node, whatever its type
    // QApplication::focusWidget() can return null, so a null argument must give false.
    QVERIFY(!isTextInputWidget(nullptr));
}

QTEST_MAIN(TstTextFields)
#include "tst_text_fields.moc"
