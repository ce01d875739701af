// The dialogs a block of the canvas row opens, through the real dialogs over a real window: a row
// is a fresh leaf, the dialog is opened for one of its blocks and driven with clicks and typing.
// After each step the row's tokens, how often the row was notified and whether the dialog is
// still open are checked; a refused entry shows its warning byte for byte and leaves the dialog
// open; a dialog over a block that changed meanwhile writes nothing.
#include "chart_screen_fixture.h"
#include "config/signal_tags.h"
#include "strategy/conditions/block_attribute_edits.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/volume_multiple_edits.h"
#include "strategy/editor/ui/block_attribute_editors.h"
#include "strategy/editor/ui/block_editor_opener.h"
#include "strategy/editor/ui/builder_sheet.h"
#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/editor/ui/volume_multiple_editors.h"
#include "strategy/model/builtin_catalogue.h"
#include "strategy/model/semantic_condition.h"
#include "strategy/model/strategy_schema.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "ui_test_helpers.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QtTest>

using namespace tavo;

namespace {

// Leaving the label out makes label and code the same text, so ind("MA20") equals the token a
// dialog leaves untouched and can be compared as a whole.
ConditionToken ind(const QString& code, const QString& label = QString(), int shift = 0)
{
    return ConditionToken::make(TokenType::Indicator, label.isEmpty() ? code : label, code, shift);
}
ConditionToken op(const QString& code, const QString& label = QString())
{
    return ConditionToken::make(TokenType::Operator, label.isEmpty() ? code : label, code);
}
// Label and value are separate so that a test can build a number whose label is still placeholder
// text while its value is already "3", as valueEditor does.
ConditionToken num(const QString& v, const QString& label = QString())
{
    return ConditionToken::make(TokenType::Constant, label.isEmpty() ? v : label, v);
}
// The label is derived from the mask through signalTagMaskLabel, so label and mask agree from the
// start. The mask itself goes in after make(), which takes no mask here.
ConditionToken tags(int mask, int shift = 0)
{
    ConditionToken t = ConditionToken::make(TokenType::Indicator, signalTagMaskLabel(mask), QStringLiteral("YdTags"), shift);
    t.tagMask = mask;
    return t;
}
// The count is stored in tagMask, the same field that tags() fills with a bit mask, and the window
// in dvDays. dv(3, 20) therefore reads as tagMask 3 and dvDays 20. Zeros and an empty dvOp stand
// for values left unset.
ConditionToken dv(int count, int days, const QString& dvOp = QStringLiteral(">="))
{
    ConditionToken t = ConditionToken::make(TokenType::Indicator, QStringLiteral("倍量统计"), QStringLiteral("DvHistory"));
    t.tagMask = count;
    t.dvDays = days;
    t.dvOp = dvOp;
    return t;
}

using Row = QList<ConditionToken>;

QStringList textsOf(const QList<PickerChip*>& chips)
{
    QStringList out;
    for (PickerChip* c : chips)
        out << c->displayedText();
    return out;
}

// Keeps the order of the chips and gives an empty list when nothing is highlighted. Comparing the
// result with a one-element list thus also proves that no second chip is highlighted.
QStringList selectedOf(const QList<PickerChip*>& chips)
{
    QStringList out;
    for (PickerChip* c : chips)
        if (c->isSelected())
            out << c->displayedText();
    return out;
}

// Matches the whole displayed text and returns nullptr when no chip has it. The text must be in
// the current script and include decorations: the chosen indicator reads "✓ MA20", so plain "MA20"
// would not find it.
PickerChip* chipNamed(const QList<PickerChip*>& chips, const QString& text)
{
    for (PickerChip* c : chips)
        if (c->displayedText() == text)
            return c;
    return nullptr;
}

// Replaces the text the way a user would: select all, Backspace, then one key at a time. The field
// passes through the empty text and every prefix, so a dialog that reacts to edits sees those too.
// An empty text leaves the field cleared.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

// Each test builds a row with contextFor, opens a dialog over it, passes it through shown() before
// touching it, and then reads the outcome back from m_row and m_notified. waitClosed and stillOpen
// are the two possible ends of a step.
class TstBlockEditors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void quickSwitch_data();
    void quickSwitch();
    void quickSwitchWithoutEntries();

    void indicatorDialogOpens_data();
    void indicatorDialogOpens();
    void indicatorOffsetThenIndicator();
    void manualOffset_data();
    void manualOffset();
    void categoryChipTouchesNothing();
    void labelsWrittenInTraditional();

    void valueEditor_data();
    void valueEditor();

    void timeOffset();
    void tagDialog();
    void tagDialogFromMaskZero();
    void removeBlock();
    void staleBlockIsLeftAlone();

    void countEditor_data();
    void countEditor();
    void countPresets_data();
    void countPresets();
    void countRelation();
    void comparatorChipOnTheRow();
    void volumeDefaultsAndForms();

private:
    BlockEditorContext contextFor(const Row& tokens, int index);
    template <class D>
    D* shown(D* dialog);
    bool waitClosed(QDialog* dialog);
    bool stillOpen(QDialog* dialog);

    test::ChartScreenFixture m_fx;
    // The row under test, shared with the dialog through its context, so an edit made by the
    // dialog can be read here at once. Each contextFor call puts a new leaf in its place.
    ConditionLeafPtr m_row;
    // Counts the row's change callbacks. init() sets it to zero but contextFor does not, so a test
    // that opens two dialogs sees the sum of both.
    int m_notified = 0;
};

// QtTest runs this before every test function and every data row, so each row starts with a new
// window, a zero counter and the catalogue and tag settings reset.
void TstBlockEditors::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 820)));
    SignalTags::resetForTests();
    StrategySchema::resetForTests();
    m_notified = 0;
}

// Runs after a failed check too. QVERIFY and QCOMPARE return from the test at once, so a test that
// switched the script or raised the drag flag may not get to undo it; doing it here keeps that
// state out of the next test.
void TstBlockEditors::cleanup()
{
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    editorDragActive().setValue(false);
    SignalTags::resetForTests();
    StrategySchema::resetForTests();
    m_row.reset();
    m_fx.tearDown();
}

// Wraps the tokens in a new leaf, keeps it in m_row and hands the same leaf to the dialog. The
// index is the position of the edited block in the row, and the callback captures this, so it must
// not run after the test object is gone.
BlockEditorContext TstBlockEditors::contextFor(const Row& tokens, int index)
{
    m_row = ConditionLeaf::create(QStringLiteral("cond_1"), tokens);
    return BlockEditorContext{m_fx.window.get(), m_row, index, [this] { ++m_notified; }};
}

// Takes the concrete dialog type and gives it back, so callers need no cast. The result is nullptr
// both when no dialog was opened and when it did not become exposed, which is why callers check it
// before going on.
template <class D>
D* TstBlockEditors::shown(D* dialog)
{
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    QTest::qWait(200); // past the opening transition
    return dialog;
}

// A dialog counts as closed when it is hidden or already deleted. The wait ends as soon as either
// holds and gives up after three seconds.
bool TstBlockEditors::waitClosed(QDialog* dialog)
{
    // The dialog may be deleted while events run inside the wait; QPointer then turns null,
    // whereas the raw pointer would dangle.
    QPointer<QDialog> guard(dialog);
    return QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 3000);
}

// Waits the full time on purpose: a dialog that has begun to close is still visible right after
// the click, so checking at once would pass wrongly.
bool TstBlockEditors::stillOpen(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    QTest::qWait(350); // longer than the closing transition
    return guard && guard->isVisible();
}

// ---- Operator quick switch

void TstBlockEditors::quickSwitch_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<QString>("value");

    // The order matters, since the test compares the complete list of chips with it.
    const QStringList comparators{"大于 (>)", "大于等于 (>=)", "小于 (<)", "小于等于 (<=)", "等于 (==)", "不等于 (!=)"};
    QTest::newRow("comparator: stored as its symbol") << ">" << "快捷切换比较运算符" << comparators << "大于 (>)" << 130
                                                      << "大于等于 (>=)" << ">=";
    QTest::newRow("comparator !=") << "!=" << "快捷切换比较运算符" << comparators << "不等于 (!=)" << 130 << "小于 (<)" << "<";
    // The same dialog with a different group: the block's current operator decides whether the
    // comparators or the crosses are offered. Two options take an area 80 high, the six
    // comparators 130.
    QTest::newRow("cross: only the crosses") << "OverDown" << "快捷切换交叉关系" << QStringList{"金叉", "死叉"} << "死叉" << 80
                                             << "金叉" << "OverUp";
}

void TstBlockEditors::quickSwitch()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QStringList, options);
    QFETCH(QString, highlighted);
    QFETCH(int, height);
    QFETCH(QString, tap);
    QFETCH(QString, value);
    // Goes through the general openBlockEditor instead of the dialog's own function, so the cast
    // below also proves that an operator block leads to the quick switch.
    auto* d = shown(BlockAttributeEditors::openBlockEditor(contextFor({ind("MA5"), op(code), ind("MA20")}, 1)));
    auto* dialog = qobject_cast<OperatorQuickSwitchDialog*>(d);
    QVERIFY(dialog);
    QCOMPARE(dialog->titleText(), title);
    QCOMPARE(textsOf(dialog->options()), options);
    QCOMPARE(selectedOf(dialog->options()), QStringList{highlighted});
    QCOMPARE(dialog->optionArea()->size(), QSize(320, height));
    QCOMPARE(dialog->actions().size(), 1);

    // One tap is the whole edit: it writes the token, notifies once and closes the dialog with no
    // confirmation. For ">" the tap on "大于等于 (>=)" stores ">=" as value and the full chip text as
    // label.
    QTest::mouseClick(chipNamed(dialog->options(), tap), Qt::LeftButton);
    QVERIFY(waitClosed(dialog));
    QCOMPARE(m_row->tokens.at(1).value, value);
    QCOMPARE(m_row->tokens.at(1).label, tap);
    QCOMPARE(m_notified, 1);
}

void TstBlockEditors::quickSwitchWithoutEntries()
{
    // A catalogue of indicators only: no options, and "完成" changes nothing.
    QList<StrategyComponent> noOperators;
    for (const StrategyComponent& c : builtInComponents())
        if (c.type != ComponentType::Operator)
            noOperators << c;
    // Replaces the catalogue for the whole process; cleanup() puts it back through resetForTests.
    StrategySchema::setComponents(noOperators);
    auto* dialog = shown(BlockAttributeEditors::showOperatorQuickSwitch(contextFor({ind("MA5"), op(">"), ind("MA20")}, 1)));
    QVERIFY(dialog);
    QVERIFY(dialog->options().isEmpty());
    QTest::mouseClick(dialog->action(QStringLiteral("完成")), Qt::LeftButton);
    QVERIFY(waitClosed(dialog));
    QCOMPARE(m_row->tokens.at(1).value, QStringLiteral(">"));
    QCOMPARE(m_notified, 0);
}

// ---- Indicator attribute dialog

void TstBlockEditors::indicatorDialogOpens_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("emptyCategory");
    QTest::addColumn<bool>("opens");
    QTest::newRow("catalogue indicator") << "MA20" << false << true;
    QTest::newRow("code missing from the catalogue") << "NoSuchCode" << false << false;
    QTest::newRow("entry without a category") << "MA20" << true << false;
}

void TstBlockEditors::indicatorDialogOpens()
{
    QFETCH(QString, code);
    QFETCH(bool, emptyCategory);
    QFETCH(bool, opens);
    // Blanks the category of the tested entry and leaves the rest of the catalogue as it is, so
    // the code is still found but has no category to open on.
    if (emptyCategory) {
        QList<StrategyComponent> all = builtInComponents();
        for (StrategyComponent& c : all)
            if (c.value == code)
                c.category.clear();
        StrategySchema::setComponents(all);
    }
    // Not passed through shown() yet, because nullptr is the expected result in two of the three
    // data rows and has to be told apart from a dialog that failed to appear.
    BlockEditorDialog* dialog = BlockAttributeEditors::openBlockEditor(contextFor({ind(code), op(">"), num("3")}, 0));
    QCOMPARE(dialog != nullptr, opens);
    if (!opens) {
        // A null result alone would not rule out a dialog left on the screen, so that is checked
        // separately.
        QVERIFY(!test::shownDialog<BarrierDialog>());
        return;
    }
    auto* d = shown(qobject_cast<IndicatorAttributeDialog*>(dialog));
    QVERIFY(d);
    QCOMPARE(d->titleText(), QStringLiteral("配置指标属性 - MA20"));
    QCOMPARE(d->body()->size(), QSize(IndicatorAttributeDialog::kWidth, IndicatorAttributeDialog::kHeight));
    QCOMPARE(d->shownCategory(), QStringLiteral("均线"));
    QCOMPARE(d->parameterCaption()->text(), QStringLiteral("快捷切换参数 [均线]"));
    QCOMPARE(selectedOf(d->categoryChips()), QStringList{"均线"});
    // A copy is needed because removeDuplicates changes the list it is called on. It returns how
    // many entries it took out, so 0 means each category is listed once.
    QStringList categories = d->categories();
    QCOMPARE(categories.removeDuplicates(), 0);
    QCOMPARE(selectedOf(d->indicatorChips()), QStringList{QStringLiteral("\u2713 MA20")});
    QCOMPARE(textsOf(d->offsets()->chips()),
             (QStringList{"当天 (T0)", "昨日 (T1)", "前日 (T2)", "大前日 (T3)", "前4日 (T4)"}));
    QCOMPARE(selectedOf(d->offsets()->chips()), QStringList{"当天 (T0)"});
    QCOMPARE(d->manualField()->text(), QStringLiteral("0"));
    // The field's text is held by a seeded builder sheet.
    auto* sheet = qobject_cast<SeededBuilderSheet*>(d->manualField()->parentWidget());
    QVERIFY(sheet);
    QCOMPARE(sheet->controller()->field(), d->manualField());
}

void TstBlockEditors::indicatorOffsetThenIndicator()
{
    auto* d = shown(BlockAttributeEditors::showIndicatorAttributeDialog(contextFor({ind("MA20"), op(">"), num("3")}, 0)));
    QVERIFY(d);
    // The chip's position is its offset: chip(1) is T1. Choosing an offset writes at once but
    // keeps the dialog open, and the manual field follows the chip.
    QTest::mouseClick(d->offsets()->chip(1), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).shift, 1);
    QCOMPARE(d->manualField()->text(), QStringLiteral("1"));
    QCOMPARE(selectedOf(d->offsets()->chips()), QStringList{"昨日 (T1)"});
    QCOMPARE(m_notified, 1);
    QVERIFY(stillOpen(d));

    // Choosing an indicator, unlike choosing an offset, closes the dialog. It replaces code and
    // label and must carry over the offset of 1 set just before.
    QTest::mouseClick(chipNamed(d->indicatorChips(), QStringLiteral("MA60")), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    QCOMPARE(m_row->tokens.at(0).value, QStringLiteral("MA60"));
    QCOMPARE(m_row->tokens.at(0).label, QStringLiteral("MA60"));
    QCOMPARE(m_row->tokens.at(0).shift, 1);
    QCOMPARE(m_notified, 2);
}

void TstBlockEditors::manualOffset_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QStringList>("highlighted");
    QTest::newRow("3") << "3" << 3 << QStringList{"大前日 (T3)"};
    // 99 is above the limit of 30 that the test sets, so 30 is stored. The chips reach only from
    // T0 to T4, so none is highlighted.
    QTest::newRow("99 cut to the largest offset") << "99" << 30 << QStringList{};
    QTest::newRow("-1 ignored") << "-1" << 2 << QStringList{"前日 (T2)"};
    QTest::newRow("abc ignored") << "abc" << 2 << QStringList{"前日 (T2)"};
    // Typing nothing leaves just the Backspace of typeInto. An emptied field must keep the offset
    // of 2 instead of turning it into 0.
    QTest::newRow("cleared ignored") << "" << 2 << QStringList{"前日 (T2)"};
}

void TstBlockEditors::manualOffset()
{
    QFETCH(QString, typed);
    QFETCH(int, shift);
    QFETCH(QStringList, highlighted);
    // Set before the dialog is opened, so that the limit is already in force when it is built and
    // the expected 30 does not depend on the default.
    StrategySchema::setMaxSupportedShift(30);
    auto* d = shown(BlockAttributeEditors::showIndicatorAttributeDialog(contextFor({ind("MA5", "MA5", 2)}, 0)));
    QVERIFY(d);
    QCOMPARE(d->manualField()->text(), QStringLiteral("2"));
    typeInto(d->manualField(), typed);
    QCOMPARE(m_row->tokens.at(0).shift, shift);
    QCOMPARE(d->manualField()->text(), typed); // left as typed
    QCOMPARE(selectedOf(d->offsets()->chips()), highlighted);
    // No exact count is asked for, as an entry of several digits may notify on more than one
    // keystroke. What must hold is that an ignored entry, which leaves the offset at 2, notifies
    // nobody.
    QCOMPARE(m_notified > 0, shift != 2);
    QVERIFY(stillOpen(d));
}

void TstBlockEditors::categoryChipTouchesNothing()
{
    auto* d = shown(BlockAttributeEditors::showIndicatorAttributeDialog(contextFor({ind("MA20"), op(">"), num("3")}, 0)));
    QVERIFY(d);
    // Picks a category other than the one shown: the second if "均线" comes first, otherwise the
    // first. The test does not depend on the order of the catalogue.
    const QString other = d->categories().at(d->categories().indexOf(QStringLiteral("均线")) == 0 ? 1 : 0);
    QTest::mouseClick(chipNamed(d->categoryChips(), other), Qt::LeftButton);
    QCOMPARE(d->shownCategory(), other);
    QCOMPARE(selectedOf(d->categoryChips()), QStringList{other});
    QVERIFY(!d->shownIndicators().isEmpty());
    for (const StrategyComponent& c : d->shownIndicators())
        QCOMPARE(c.category, other);
    QTest::mouseClick(d->action(QStringLiteral("完成")), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    // Compares the complete token, so a change to the label or the offset made by merely browsing
    // categories would show up as well as a new code.
    QCOMPARE(m_row->tokens.at(0), ind("MA20"));
    QCOMPARE(m_notified, 0);
}

void TstBlockEditors::labelsWrittenInTraditional()
{
    // Must come before the dialogs are opened, since their titles and chips are checked in the
    // traditional script.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    auto* sw = shown(BlockAttributeEditors::showOperatorQuickSwitch(contextFor({ind("MA5"), op(">"), num("3")}, 1)));
    QVERIFY(sw);
    QCOMPARE(sw->titleText(), QStringLiteral("快捷切換比較運算符"));
    // Tapped by position: the second comparator is ">=". The stored code is the same in both
    // scripts and only the label changes.
    QTest::mouseClick(sw->options().at(1), Qt::LeftButton);
    QVERIFY(waitClosed(sw));
    QCOMPARE(m_row->tokens.at(1).label, QStringLiteral("大於等於 (>=)"));
    QCOMPARE(m_row->tokens.at(1).value, QStringLiteral(">="));

    auto* ti = shown(BlockAttributeEditors::showIndicatorAttributeDialog(contextFor({ind("Tun", "换手率")}, 0)));
    QVERIFY(ti);
    PickerChip* close = nullptr;
    // Finds the chip through the stored code, which does not depend on the script. This relies on
    // shownIndicators and indicatorChips running in parallel, and on "Close" being in the category
    // the dialog opens on for "Tun".
    for (qsizetype i = 0; i < ti->shownIndicators().size(); ++i)
        if (ti->shownIndicators().at(i).value == QLatin1String("Close"))
            close = ti->indicatorChips().at(i);
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(waitClosed(ti));
    QCOMPARE(m_row->tokens.at(0).value, QStringLiteral("Close"));
    QCOMPARE(m_row->tokens.at(0).label, QStringLiteral("收盤價"));
}

// ---- Value editor

void TstBlockEditors::valueEditor_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("stored"); // empty: the block stays as it was

    QTest::newRow("5.0 is 5") << "3" << "3" << "5.0" << "确定" << "5";
    QTest::newRow("2.50 is 2.5") << "3" << "3" << "2.50" << "确定" << "2.5";
    // Numbers are stored in plain notation without trailing zeros, however they were typed: 1e3
    // becomes 1000, 2.50 becomes 2.5, and the very small number in the next row keeps its digits
    // instead of gaining an exponent.
    QTest::newRow("1e3 is 1000") << "3" << "3" << "1e3" << "确定" << "1000";
    QTest::newRow("no exponent for a small number") << "3" << "3" << "0.0000001" << "确定" << "0.0000001";
    QTest::newRow("negative") << "3" << "3" << "-7.25" << "确定" << "-7.25";
    QTest::newRow("abc changes nothing") << "3" << "3" << "abc" << "确定" << "";
    // NaN and inf are words a number parser may accept, so they have rows of their own next to
    // abc. Neither may end up in the row.
    QTest::newRow("NaN changes nothing") << "3" << "3" << "NaN" << "确定" << "";
    QTest::newRow("inf changes nothing") << "3" << "3" << "inf" << "确定" << "";
    QTest::newRow("empty changes nothing") << "3" << "3" << "" << "确定" << "";
    QTest::newRow("cancel writes nothing") << "3" << "3" << "8" << "取消" << "";
    QTest::newRow("自定义数值 opens empty") << "自定义数值" << "" << "12" << "确定" << "12";
    // "traditional" is a marker and not a label; valueEditor swaps it for the placeholder text in
    // the traditional script.
    QTest::newRow("the placeholder as stored in traditional opens empty") << "traditional" << "" << "4" << "确定" << "4";
}

void TstBlockEditors::valueEditor()
{
    QFETCH(QString, label);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QString, stored);
    // The script has to be switched before localizeText is called and before the dialog opens, so
    // that label and dialog use the same one. The check that follows makes sure the converted
    // placeholder really differs; otherwise this row would repeat the one before it.
    if (label == QLatin1String("traditional")) {
        LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
        label = localizeText(QStringLiteral("自定义数值"));
        QVERIFY(label != QStringLiteral("自定义数值"));
    }
    // The value is "3" in every data row. When the label is the placeholder the field must
    // nevertheless open empty, so the label decides what is shown.
    const ConditionToken before = num(QStringLiteral("3"), label);
    auto* d = qobject_cast<ValueEditorDialog*>(shown(BlockAttributeEditors::openBlockEditor(contextFor({ind("MA5"), op(">"), before}, 2))));
    QVERIFY(d);
    QCOMPARE(d->titleText(), localizeText(QStringLiteral("修改数值")));
    QCOMPARE(d->field()->text(), start);
    QCOMPARE(d->field()->placeholderText(), localizeText(QStringLiteral("请输入数值")));
    typeInto(d->field(), typed);
    QTest::mouseClick(d->action(action), Qt::LeftButton);
    QVERIFY(waitClosed(d)); // closes in every case
    if (stored.isEmpty()) {
        QCOMPARE(m_row->tokens.at(2), before);
        QCOMPARE(m_notified, 0);
    } else {
        QCOMPARE(m_row->tokens.at(2).value, stored);
        // The label takes the number too, so a block that showed the placeholder shows the entered
        // value afterwards.
        QCOMPARE(m_row->tokens.at(2).label, stored);
        QCOMPARE(m_notified, 1);
    }
}

// ---- Time offset and tags

void TstBlockEditors::timeOffset()
{
    auto* d = shown(BlockAttributeEditors::showTimeOffsetDialog(contextFor({dv(2, 30)}, 0)));
    QVERIFY(d);
    QCOMPARE(d->titleText(), QStringLiteral("修改时间偏移"));
    QCOMPARE(d->offsets()->width(), 120);
    QVERIFY(d->actions().isEmpty());
    QCOMPARE(selectedOf(d->offsets()->chips()), QStringList{"当天 (T0)"});
    // This dialog has no buttons, so the tap itself writes the offset and closes it. In the
    // indicator and tag dialogs the same chips leave the dialog open.
    QTest::mouseClick(d->offsets()->chip(2), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    QCOMPARE(m_row->tokens.at(0).shift, 2);
    QCOMPARE(m_notified, 1);
}

void TstBlockEditors::tagDialog()
{
    auto* d = shown(BlockAttributeEditors::showTagAttributeDialog(contextFor({tags(1)}, 0)));
    QVERIFY(d);
    QCOMPARE(d->titleText(), QStringLiteral("配置异动标签属性"));
    QCOMPARE(d->titleNote(), QStringLiteral("已选: 缩量"));
    QCOMPARE(d->listHeader()->text(), QStringLiteral("特征形态列表 (11种 · 可多选组合)"));
    QList<int> bits;
    for (TagAttributeRow* r : d->rows())
        bits << r->bit();
    // The rows follow the list's own order and not the size of the bits: 128 comes last, after
    // 4096.
    QCOMPARE(bits, (QList<int>{1, 2, 4, 8, 16, 32, 64, 512, 2048, 4096, 128}));
    QCOMPARE(d->row(2)->description(), QStringLiteral("KDJ的J值低位超卖"));
    QCOMPARE(d->row(2)->dotColor(), signalTagColor(2));
    QVERIFY(d->row(1)->isTicked());
    QVERIFY(!d->resetLink()->isVisible());

    // Clearing the only tag keeps it.
    QTest::mouseClick(d->row(1), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).tagMask, 1);
    QVERIFY(d->row(1)->isTicked());
    QVERIFY(!d->resetLink()->isVisible());

    // Tags are combined as bits: 1 with 2 added gives 3. The label and the note beside the title
    // are rebuilt from the new mask, and the reset link appears because the mask is no longer just
    // 1.
    QTest::mouseClick(d->row(2), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).tagMask, 3);
    QCOMPARE(m_row->tokens.at(0).label, signalTagMaskLabel(3));
    QCOMPARE(d->titleNote(), QStringLiteral("已选: ") + signalTagMaskLabel(3));
    QVERIFY(d->row(2)->isTicked());
    QVERIFY(d->resetLink()->isVisible());

    QTest::mouseClick(d->offsets()->chip(3), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).shift, 3);
    QCOMPARE(selectedOf(d->offsets()->chips()), QStringList{"大前日 (T3)"});

    QTest::mouseClick(d->resetLink(), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).tagMask, 1);
    QCOMPARE(m_row->tokens.at(0).label, QStringLiteral("缩量"));
    QVERIFY(!d->resetLink()->isVisible());
    // The four are the tap on row 1, the tap on row 2, the offset chip and the reset link. "完成"
    // adds none, as each change was written when it was made.
    QCOMPARE(m_notified, 4); // every tap, also the one that kept 缩量
    QVERIFY(stillOpen(d));
    QTest::mouseClick(d->action(QStringLiteral("完成")), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    QCOMPARE(m_notified, 4);
}

void TstBlockEditors::tagDialogFromMaskZero()
{
    auto* d = shown(BlockAttributeEditors::showTagAttributeDialog(contextFor({tags(0)}, 0)));
    QVERIFY(d);
    QVERIFY(d->row(1)->isTicked());
    QVERIFY(!d->resetLink()->isVisible());
    // A mask of 0 is shown as if tag 1 were set, and the edit starts from there: 1 with 4 added
    // gives 5, not 4.
    QTest::mouseClick(d->row(4), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).tagMask, 5);
}

// ---- Removing and stale blocks

void TstBlockEditors::removeBlock()
{
    BlockEditorContext c = contextFor({ind("MA5"), op(">")}, 1);
    QVERIFY(BlockAttributeEditors::removeBlock(c));
    QCOMPARE(m_row->tokens, (Row{ind("MA5")}));
    QCOMPARE(m_notified, 1);
    QVERIFY(!test::shownDialog<BarrierDialog>()); // no confirmation
    // The place no longer holds that block.
    QVERIFY(!BlockAttributeEditors::removeBlock(c));
    // The context still points at index 1 after the first removal, while the row has a single
    // token at index 0. Moving the index there lets the last block go, which leaves an empty row.
    // The refused call in between did not notify, hence two notifications.
    c.index = 0;
    QVERIFY(BlockAttributeEditors::removeBlock(c));
    QVERIFY(m_row->tokens.isEmpty());
    QCOMPARE(m_notified, 2);
}

void TstBlockEditors::staleBlockIsLeftAlone()
{
    auto* d = shown(BlockAttributeEditors::showTagAttributeDialog(contextFor({tags(1), op(">"), num("1")}, 0)));
    QVERIFY(d);
    QTest::mouseClick(d->row(2), Qt::LeftButton);
    QCOMPARE(m_row->tokens.at(0).tagMask, 3);
    // Something else moves the block away under the open dialog.
    m_row->tokens.move(0, 2);
    // After the move the row reads operator, number, tag block, so index 0 of the open dialog now
    // holds the operator. The copy is compared as a whole, to catch a write to the wrong block as
    // well as one to the moved block.
    const Row moved = m_row->tokens;
    QTest::mouseClick(d->row(4), Qt::LeftButton);
    QTest::mouseClick(d->offsets()->chip(2), Qt::LeftButton);
    QCOMPARE(m_row->tokens, moved);
    // The one notification comes from the tap before the move; the two refused taps add none.
    QCOMPARE(m_notified, 1);
}

// ---- Volume multiple

void TstBlockEditors::countEditor_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored"); // 0: refused
    QTest::addColumn<QString>("warning");
    // The enum travels through the data table as an int and is cast back in the test.
    const int window = int(VolumeField::Window);
    const int count = int(VolumeField::Count);
    QTest::newRow("window 60 accepted") << window << "60" << 60 << "";
    QTest::newRow("window 1 accepted") << window << "1" << 1 << "";
    QTest::newRow("window 61") << window << "61" << 0 << "统计周期不能超过 60";
    QTest::newRow("window 0") << window << "0" << 0 << "请输入大于 0 的有效整数";
    QTest::newRow("window -5") << window << "-5" << 0 << "请输入大于 0 的有效整数";
    QTest::newRow("window abc") << window << "abc" << 0 << "请输入大于 0 的有效整数";
    QTest::newRow("window 2.5") << window << "2.5" << 0 << "请输入大于 0 的有效整数";
    // The upper limit of 60 applies to the window alone; a count of 500 is stored.
    QTest::newRow("count 500 accepted") << count << "500" << 500 << "";
    QTest::newRow("count 0") << count << "0" << 0 << "请输入大于 0 的有效整数";
    QTest::newRow("count empty") << count << "" << 0 << "请输入大于 0 的有效整数";
}

void TstBlockEditors::countEditor()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, warning);
    // Both numbers differ from the defaults of 2 and 30, so an edit that fell back to a default
    // would be noticed.
    const ConditionToken before = dv(3, 20);
    auto* d = shown(VolumeMultipleEditors::showCountEditor(contextFor({before}, 0), VolumeField(field)));
    QVERIFY(d);
    typeInto(d->numberField(), typed);
    // Drops messages raised earlier, so that the list checked below holds just what the click on
    // "确定" produced.
    m_fx.presenter->clear();
    QTest::mouseClick(d->action(QStringLiteral("确定")), Qt::LeftButton);
    if (stored == 0) {
        QCOMPARE(m_fx.presenter->toasts(), QStringList{warning});
        QCOMPARE(m_fx.presenter->events.first().kind, ToastKind::Warning);
        QVERIFY(stillOpen(d));
        // A refused entry leaves the row alone both while the dialog stays open and, as checked
        // again below, after it is cancelled.
        QCOMPARE(m_row->tokens.at(0), before);
        QCOMPARE(m_notified, 0);
        QTest::mouseClick(d->action(QStringLiteral("取消")), Qt::LeftButton);
        QVERIFY(waitClosed(d));
        QCOMPARE(m_row->tokens.at(0), before);
        return;
    }
    QVERIFY(waitClosed(d));
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    const ConditionToken& t = m_row->tokens.at(0);
    QCOMPARE(VolumeField(field) == VolumeField::Window ? t.dvDays : t.tagMask, stored);
    // The other field must survive the edit: changing the window keeps the count of 3, changing
    // the count keeps the window of 20.
    QCOMPARE(VolumeField(field) == VolumeField::Window ? t.tagMask : t.dvDays, VolumeField(field) == VolumeField::Window ? 3 : 20);
    QCOMPARE(m_notified, 1);
}

void TstBlockEditors::countPresets_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("presets");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<int>("stored");
    QTest::newRow("window") << int(VolumeField::Window) << "修改统计周期 (1~60)" << "输入 1~60 之间的整数"
                            << QStringList{"5", "10", "20", "30", "60"} << "60" << 60;
    QTest::newRow("count") << int(VolumeField::Count) << "修改倍量次数" << "输入大于 0 的整数"
                           << QStringList{"1次", "2次", "3次", "5次", "8次"} << "8次" << 8;
}

void TstBlockEditors::countPresets()
{
    QFETCH(int, field);
    QFETCH(QString, title);
    QFETCH(QString, hint);
    QFETCH(QStringList, presets);
    QFETCH(QString, tap);
    QFETCH(int, stored);
    // A token with its defaults left at 0 opens on 30 and 2.
    auto* d = shown(VolumeMultipleEditors::showCountEditor(contextFor({dv(0, 0, QString())}, 0), VolumeField(field)));
    QVERIFY(d);
    QCOMPARE(d->titleText(), title);
    QCOMPARE(d->numberField()->placeholderText(), hint);
    QCOMPARE(d->numberField()->text(), VolumeField(field) == VolumeField::Window ? QStringLiteral("30") : QStringLiteral("2"));
    QCOMPARE(textsOf(d->presets()), presets);
    // 30 and 2 are among the presets, yet no chip is highlighted for the number the field opens
    // with.
    QVERIFY(selectedOf(d->presets()).isEmpty());
    // Tapping a preset stores its number and closes the dialog without "确定". The count chips carry
    // a suffix, so "8次" has to be stored as 8.
    QTest::mouseClick(chipNamed(d->presets(), tap), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    const ConditionToken& t = m_row->tokens.at(0);
    QCOMPARE(VolumeField(field) == VolumeField::Window ? t.dvDays : t.tagMask, stored);
    QCOMPARE(m_notified, 1);
}

void TstBlockEditors::countRelation()
{
    auto* d = shown(VolumeMultipleEditors::showCountRelationPicker(contextFor({dv(2, 30, QStringLiteral("<"))}, 0)));
    QVERIFY(d);
    QCOMPARE(d->titleText(), QStringLiteral("选择倍量次数比较关系"));
    // The order differs from the quick switch for operators: here ">=", the default, comes first.
    QCOMPARE(textsOf(d->chips()), (QStringList{"大于等于 (>=)", "大于 (>)", "等于 (==)", "小于等于 (<=)", "小于 (<)", "不等于 (!=)"}));
    QCOMPARE(selectedOf(d->chips()), QStringList{"小于 (<)"});
    QTest::mouseClick(chipNamed(d->chips(), QStringLiteral("不等于 (!=)")), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    QCOMPARE(m_row->tokens.at(0).dvOp, QStringLiteral("!="));
    QCOMPARE(m_notified, 1);

    // An empty comparator reads >=; "取消" writes nothing.
    auto* e = shown(VolumeMultipleEditors::showCountRelationPicker(contextFor({dv(2, 30, QString())}, 0)));
    QVERIFY(e);
    QCOMPARE(selectedOf(e->chips()), QStringList{"大于等于 (>=)"});
    QTest::mouseClick(e->action(QStringLiteral("取消")), Qt::LeftButton);
    QVERIFY(waitClosed(e));
    // The ">=" shown for an empty comparator is just a reading of it and must not be written back
    // on cancel. The count of 1 below is the one from the first picker.
    QCOMPARE(m_row->tokens.at(0).dvOp, QString());
    QCOMPARE(m_notified, 1);
}

void TstBlockEditors::comparatorChipOnTheRow()
{
    // The real row editor with the app's opener: hover and tap the painted comparator chip.
    installBlockEditorOpener();
    m_row = ConditionLeaf::create(QStringLiteral("cond_1"), {dv(3, 20, QStringLiteral("<"))});
    ExpressionRowConfig c;
    c.row = m_row;
    c.accentColor = QColor::fromRgb(0xFFE53935);
    c.onChanged = [this] { ++m_notified; };
    auto* editor = new ExpressionRowEditor(c, m_fx.window.get());
    // Destroys the editor at the end of the test, ahead of the window that is its parent. A child
    // deleted first removes itself from its parent, so it is not deleted twice.
    const std::unique_ptr<ExpressionRowEditor> owner(editor);
    editor->setGeometry(0, 60, 900, 200);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.window.get()));
    RowBlock* block = editor->blocks().at(0);
    DelayedToolTip* tip = block->toolTip();
    QVERIFY(tip);
    const QString expected = QStringLiteral("点击切换比较关系 (大于等于 / 大于 / 等于 / 小于等于 / 小于 / 不等于)");
    // The listed choices are the picker's, in its order.
    QStringList names;
    // Cuts each label before its bracket, so "大于等于 (>=)" gives "大于等于". The joined names must
    // appear in the tooltip in that order, which ties its fixed text to the picker's options.
    for (const CountRelationOption& o : countRelationOptions())
        names << o.label.left(o.label.indexOf(QStringLiteral(" (")));
    QVERIFY2(expected.contains(QStringLiteral("(") + names.join(QStringLiteral(" / ")) + QStringLiteral(")")), qPrintable(names.join('/')));

    // Only the comparator chip has the tooltip; the window and count chips have none.
    QTest::mouseMove(block, block->partRect(BlockPart::Window).center());
    QVERIFY(!tip->isPending());
    QTest::mouseMove(block, block->partRect(BlockPart::Comparator).center());
    QVERIFY(tip->isPending());
    QCOMPARE(tip->currentText(), expected);
    // The tooltip is pending as soon as the pointer reaches the chip but appears after a delay, so
    // its text is polled for.
    QTRY_COMPARE(test::renderedText(QToolTip::text()), expected);
    QTest::mouseMove(block, block->partRect(BlockPart::Count).center());
    QVERIFY(!tip->isPending());
    QCOMPARE(tip->currentText(), QString());
    // Held back while anything of the canvas is dragged.
    editorDragActive().setValue(true);
    QTest::mouseMove(block, block->partRect(BlockPart::Comparator).center());
    QVERIFY(!tip->isPending());
    editorDragActive().setValue(false);

    // A tap opens the picker and never steps the comparator by itself.
    QTest::mouseClick(block, Qt::LeftButton, {}, block->partRect(BlockPart::Comparator).center());
    CountRelationDialog* d = nullptr;
    // The tap returns no dialog, so it is looked up among the window's children until it exists
    // and is visible. The assignment inside the condition keeps the found pointer for the steps
    // below.
    QTRY_VERIFY((d = m_fx.window->findChild<CountRelationDialog*>()) && d->isVisible());
    QCOMPARE(m_row->tokens.at(0).dvOp, QStringLiteral("<"));
    QCOMPARE(selectedOf(d->chips()), QStringList{"小于 (<)"});
    // The same pause as in shown(), which is not used here because the row opened the dialog.
    QTest::qWait(200);
    QTest::mouseClick(chipNamed(d->chips(), QStringLiteral("不等于 (!=)")), Qt::LeftButton);
    QVERIFY(waitClosed(d));
    QCOMPARE(m_row->tokens.at(0).dvOp, QStringLiteral("!="));
    QCOMPARE(m_notified, 1);

    // With an operator in the row the block has no comparator chip and no tooltip.
    m_row->tokens << op(">=") << num("3");
    editor->setConfig(c);
    QVERIFY(editor->blocks().at(0)->partRect(BlockPart::Comparator).isEmpty());
    QVERIFY(!editor->blocks().at(0)->toolTip());
}

void TstBlockEditors::volumeDefaultsAndForms()
{
    const ConditionToken unset = dv(0, 0, QString());
    QCOMPARE(volumeWindowOf(unset), 30);
    QCOMPARE(volumeCountOf(unset), 2);
    QCOMPARE(volumeComparatorOf(unset), QStringLiteral(">="));
    // The first form is block, operator, number, where the operator compares the block. Taking out
    // the operator leaves block and number, and that already counts as standing alone: the
    // operator decides, not the length of the row.
    ConditionLeaf row(QStringLiteral("r"), {dv(2, 30), op(">="), num("3")});
    QVERIFY(!volumeBlockStandsAlone(row));
    row.tokens.removeAt(1);
    QVERIFY(volumeBlockStandsAlone(row));
    QCOMPARE(countRelationToolTip(), QStringLiteral("点击切换比较关系 (大于等于 / 大于 / 等于 / 小于等于 / 小于 / 不等于)"));
    // Only a volume-multiple block opens these editors.
    QVERIFY(!VolumeMultipleEditors::showCountEditor(contextFor({ind("MA5")}, 0), VolumeField::Window));
}

// The test class is declared in this source file, so the moc output has to be included here, after
// the class definition.
QTEST_MAIN(TstBlockEditors)
#include "tst_block_editors.moc"
