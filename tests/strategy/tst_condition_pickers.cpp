// The picker sheets of a condition row, opened through their openers over a real window: the
// number input's steps and presets, the signal tag picker's rules, the indicator picker's search
// and categories, the component sheet's single pick, every way of closing without a value, and
// the tables the development server supplies (a reordered tag guide list, a ninth indicator
// category) through the real client.
#include "base/refresh_hub.h"
#include "chart_screen_fixture.h"
#include "config/signal_tags.h"
#include "config/tag_guides.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/haptics.h"
#include "strategy/conditions/ui/block_palette.h"
#include "strategy/conditions/ui/component_sheet.h"
#include "strategy/conditions/ui/condition_pickers.h"
#include "strategy/conditions/ui/day_offset_bar.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/indicator_picker.h"
#include "strategy/conditions/ui/number_input.h"
#include "strategy/conditions/ui/palette_block_button.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "strategy/conditions/ui/signal_tag_picker.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "text/language_controller.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavo;

namespace {

// Tests compare these counts exactly, so a sound added to or dropped from a sheet shows up here.
// The picker checks below expect a light impact for opening a sheet and for confirming or picking,
// and selection clicks for number steps and tag ticks.
class CountingHaptics : public Haptics {
public:
    void lightImpact() override { ++light; }
    void selectionClick() override { ++selection; }
    int light = 0;
    int selection = 0;
};

// What a done callback received, and how often it ran. The record outlives the test function, so
// a sheet left open by a failed check can still close at tear-down.
template <class T>
class Outcome {
public:
    // Zero means the sheet has not reported yet. One with an empty value() means it closed without
    // a choice, so tests read both to tell the two apart.
    int calls() const { return m_data->calls; }
    const std::optional<T>& value() const { return m_data->value; }
    ConditionPickers::Done<T> done()
    {
        // The lambda copies the shared pointer and not the Outcome's address. A callback that runs
        // after the test function has returned therefore still writes into live memory.
        return [data = m_data](std::optional<T> v) {
            ++data->calls;
            data->value = std::move(v);
        };
    }

private:
    struct Data {
        int calls = 0;
        std::optional<T> value;
    };
    // A copied Outcome shares this record with its source, so use a separate Outcome for a sheet
    // whose calls are to be counted alone.
    std::shared_ptr<Data> m_data = std::make_shared<Data>();
};

// Looks through the dialog's whole child tree for the sheet type. A null dialog gives null, as
// does a dialog with other content, so one QVERIFY on the result covers both.
template <class Sheet>
Sheet* contentOf(AdaptiveSheetDialog* dialog)
{
    return dialog ? dialog->findChild<Sheet*>() : nullptr;
}

// Sends a mouse press and release to the middle of the button instead of calling its slot, so the
// test goes through the same event handling as a user's click.
void clickButton(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Types as a person would: Latin characters as keys, Chinese ones committed by the input method.
void typeText(QLineEdit* field, const QString& text)
{
    // Works on single QChar units. A character outside the basic plane would be split into two
    // commits, so keep test texts within that plane.
    for (QChar c : text) {
        // The key path needs a Latin-1 char, which a Chinese character does not fit. The commit
        // event delivers the character as finished text, without a key press.
        if (c.unicode() < 128) {
            QTest::keyClick(field, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(field, &commit);
        }
    }
}

// Replaces the field's text: select all, type.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // The selection is what makes this a replacement: the first typed character overwrites it.
    // Without it the new text would be inserted into the old.
    field->selectAll();
    // Typing nothing would leave the old text selected but still there, so an empty text needs a
    // key that deletes the selection.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        typeText(field, text);
}

// POSTs a control path of the development server through the client; true when it was taken.
bool postDev(const QString& path, const Json& body)
{
    // Empty until an answer arrives, then true for success or false for an error. The wait below
    // ends on either answer.
    std::optional<bool> taken;
    ApiRequestOptions o;
    o.body = body;
    o.showError = false;
    o.onSuccess = [&taken](const Json&) { taken = true; };
    o.onError = [&taken](const ApiError&) { taken = false; };
    ApiClient::instance().request(NWMethod::POST, path, std::move(o));
    (void)QTest::qWaitFor([&taken] { return taken.has_value(); }, 5000);
    // An error and five seconds without an answer both come out as false.
    return taken.value_or(false);
}

// Selects which tables the server supplies. The change is on the server's side, so a test still
// has to make the client fetch before a sheet can show it.
bool postDevVariant(const Json& body)
{
    return postDev(QStringLiteral("dev/variant"), body);
}

// Keeps the list's order and its duplicates, so a comparison of the result also checks the order
// and that no entry is offered twice.
QStringList valuesOf(const QList<IndicatorEntry>& entries)
{
    QStringList out;
    for (const IndicatorEntry& e : entries)
        out << e.value;
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around every data row as well as every plain test, so haptic
// counts and client tables start afresh for each row. A slot whose name ends in _data supplies the
// rows of the slot it is named after.
class TstConditionPickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void numberSteps_data();
    void numberSteps();
    void numberConfirmAndPresets();
    void closeRoutesGiveNothing_data();
    void closeRoutesGiveNothing();

    void signalTagRules_data();
    void signalTagRules();
    void signalTagsInServerOrder();
    void failedTablesKeepTheBuiltInOnes();

    void indicatorSearch_data();
    void indicatorSearch();
    void indicatorExcludesStandalone();
    void indicatorOpening_data();
    void indicatorOpening();
    void indicatorPickInTraditional();
    void indicatorNinthCategoryFromServer();

    void componentPicks_data();
    void componentPicks();
    void componentKeepsOpenOnNotANumber();
    void componentCategoriesFollowTheServer();

    void screenshots();

private:
    // Built anew at each call because the window belongs to the fixture, which init() sets up
    // again before each test. Call it from a test body, after init().
    PickerContext context(bool dark = false) const { return PickerContext{m_fx.window.get(), QColor::fromRgb(0xFFFF5252), dark}; }
    // Waits until the dialog is really on screen, since mouse and key events need an exposed
    // window. A dialog that does not appear becomes null, which contentOf() passes on, so the
    // caller's QVERIFY on the sheet catches it.
    AdaptiveSheetDialog* shown(AdaptiveSheetDialog* dialog)
    {
        if (dialog && !QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }

    test::ChartScreenFixture m_fx;
    // The same object is registered with Facilities. The test keeps its own pointer to read the
    // counts.
    std::shared_ptr<CountingHaptics> m_haptics;
};

void TstConditionPickers::init()
{
    // A failed QVERIFY here makes QtTest skip the test function, so test bodies can rely on the
    // window being there.
    QVERIFY(m_fx.setUp(QSize(1280, 820)));
    m_haptics = std::make_shared<CountingHaptics>();
    // Must be in place before a sheet is opened, because the opener's own impact is part of the
    // expected counts.
    Facilities::set<Haptics>(m_haptics);
    // These tables are static and outlive a test. Without the resets, a tag order or an extra
    // category fetched by one test would show up in the next.
    SignalTags::resetForTests();
    StrategySchema::resetForTests();
    StrategyService::resetForTests();
}

void TstConditionPickers::cleanup()
{
    // QtTest calls cleanup() after a failed test too, so the script is put back here and not at
    // the end of the test that switches it. Other tests compare Simplified texts.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    Facilities::remove<Haptics>();
    SignalTags::resetForTests();
    StrategySchema::resetForTests();
    StrategyService::resetForTests();
    m_fx.tearDown();
}

// ---- number input ----------------------------------------------------------------------------

void TstConditionPickers::numberSteps_data()
{
    // The "typed" column needs its marker because an empty string is itself a case: it clears the
    // field, while "-" leaves the opening value alone. "after" holds one expected text per press.
    QTest::addColumn<QString>("unit"); // empty: no unit
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed"); // "-": nothing typed
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("presses"); // '+' and '-', one per step
    QTest::addColumn<QStringList>("after");

    // In these rows an opening value with a decimal point goes with a step of 0.5 and a whole one
    // with a step of 1. The point is kept in the result: 2.0 + 0.5 is "2.5", and another 0.5 gives
    // "3.0", not "3".
    QTest::newRow("scale up") << "倍" << "2.0" << "-" << 0.5 << "++" << QStringList{"2.5", "3.0"};
    QTest::newRow("scale down to zero") << "倍" << "2.0" << "0.5" << 0.5 << "-" << QStringList{"0.0"};
    QTest::newRow("window up") << "天" << "30" << "-" << 1.0 << "+" << QStringList{"31"};
    // Zero is no lower limit: 1 goes to 0 and then to -1.
    QTest::newRow("window below zero") << "天" << "30" << "1" << 1.0 << "--" << QStringList{"0", "-1"};
    QTest::newRow("percent with point") << "%" << "3.0" << "-" << 0.5 << "+" << QStringList{"3.5"};
    // The step is settled by the opening value "20", not by what is typed later. 20.5 therefore
    // moves by 1 to 21.5, not by 0.5 to 21.0.
    QTest::newRow("typed point, step stays 1") << "" << "20" << "20.5" << 1.0 << "+" << QStringList{"21.5"};
    // An empty field counts as 0, so one step up gives 1, written without a decimal. The next row
    // expects the same of text that is not a number.
    QTest::newRow("empty field") << "" << "20" << "" << 1.0 << "+" << QStringList{"1"};
    QTest::newRow("not a number") << "" << "20" << "abc" << 1.0 << "+" << QStringList{"1"};
    QTest::newRow("integer step") << "次" << "3" << "-" << 1.0 << "+" << QStringList{"4"};
}

void TstConditionPickers::numberSteps()
{
    QFETCH(QString, unit);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(double, step);
    QFETCH(QString, presses);
    QFETCH(QStringList, after);

    Outcome<QString> out;
    // The test table has no way to hold "no unit", so its empty string is turned into an empty
    // optional here.
    NumberInputRequest request{QStringLiteral("设置"), value, {}, unit.isEmpty() ? std::nullopt : std::optional<QString>(unit)};
    auto* dialog = shown(ConditionPickers::inputNumber(context(), request, out.done()));
    auto* sheet = contentOf<NumberInput>(dialog);
    QVERIFY(sheet);
    QCOMPARE(m_haptics->light, 1); // the opener
    QCOMPARE(sheet->step(), step);
    QCOMPARE(sheet->field()->text(), value);
    // Visibility is asked relative to the sheet, so the answer depends on the label being hidden
    // or not and not on the state of the window around it.
    QCOMPARE(sheet->unitLabel()->isVisibleTo(sheet), !unit.isEmpty());
    if (typed != QLatin1String("-"))
        typeInto(sheet->field(), typed);
    for (int i = 0; i < presses.size(); ++i) {
        // The text is checked after each press and not just at the end, because a press starts
        // from the text the one before it left in the field.
        clickButton(presses.at(i) == QLatin1Char('+') ? sheet->plusButton() : sheet->minusButton());
        QCOMPARE(sheet->field()->text(), after.at(i));
        // The cursor has to end up behind the new number, so that a person who goes on typing
        // appends to it.
        QCOMPARE(sheet->field()->cursorPosition(), int(after.at(i).size()));
    }
    // One selection click per press, whatever the field held before, including the rows that start
    // from empty or unreadable text.
    QCOMPARE(m_haptics->selection, int(presses.size()));
    QCOMPARE(out.calls(), 0); // nothing reaches the caller before "确定"
    // Closing from code counts as closing without a value: the callback still runs, once, with an
    // empty optional. The check waits because the callback need not run inside dismiss() itself.
    dialog->dismiss();
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(!out.value());
}

void TstConditionPickers::numberConfirmAndPresets()
{
    Outcome<QString> out;
    // The second field is the opening text, the third the presets and the fourth the unit. Presets
    // are given without the unit.
    NumberInputRequest request{QStringLiteral("设置倍数"), QStringLiteral("2.0"),
                               {QStringLiteral("1.2"), QStringLiteral("1.5"), QStringLiteral("3.0")}, QStringLiteral("倍")};
    auto* dialog = shown(ConditionPickers::inputNumber(context(), request, out.done()));
    auto* sheet = contentOf<NumberInput>(dialog);
    QVERIFY(sheet);
    QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("设置倍数"));
    QCOMPARE(sheet->field()->placeholderText(), QStringLiteral("请输入数值"));

    // Blanks only: "确定" plays its tap and the sheet stays open.
    typeInto(sheet->field(), QStringLiteral("   "));
    clickButton(sheet->confirmButton());
    // Two impacts so far: opening the sheet and the press on the confirm button, which counts even
    // though blanks are refused.
    QCOMPARE(m_haptics->light, 2);
    // Gives a close that was wrongly started the time to show itself. Checking at once could pass
    // before the dialog had begun to go.
    QTest::qWait(250);
    QVERIFY(dialog->isVisible() && !dialog->isClosing());
    QCOMPARE(out.calls(), 0);

    // A preset fills the field without its unit and keeps the sheet open.
    QCOMPARE(sheet->presetChips().size(), 3);
    PickerChip* chip = sheet->presetChips().at(1);
    // The unit is added for display alone: the chip reads "1.5倍" while the field receives "1.5",
    // so the unit does not end up in the confirmed text.
    QCOMPARE(chip->displayedText(), QStringLiteral("1.5倍"));
    clickButton(chip);
    QCOMPARE(sheet->field()->text(), QStringLiteral("1.5"));
    QCOMPARE(m_haptics->light, 3);
    QVERIFY(!dialog->isClosing());

    // Enter in the field confirms with the trimmed text, unexamined.
    typeInto(sheet->field(), QStringLiteral(" 7x "));
    // " 7x " loses its outer blanks and is handed over as "7x". The sheet does not test for a
    // number, so whoever receives the text must be ready for one that does not parse.
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    QTRY_COMPARE(out.calls(), 1);
    QCOMPARE(out.value(), std::optional<QString>(QStringLiteral("7x")));
    // The fourth impact, after opening, the refused confirm and the preset. Enter therefore plays
    // the same feedback as the button.
    QCOMPARE(m_haptics->light, 4);
}

void TstConditionPickers::closeRoutesGiveNothing_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("route");
    // Crosses four sheets with three routes into twelve rows, so a new sheet or route is one more
    // word in a list. The names must match the comparisons in the test, whose final else branches
    // take whatever is left.
    for (const char* sheet : {"tags", "number", "indicator", "component"})
        for (const char* route : {"close button", "barrier", "escape"})
            QTest::addRow("%s, %s", sheet, route) << QString::fromLatin1(sheet) << QString::fromLatin1(route);
}

void TstConditionPickers::closeRoutesGiveNothing()
{
    QFETCH(QString, sheet);
    QFETCH(QString, route);
    // The four callbacks take different value types, so they share this plain pair of records
    // instead of an Outcome. Shared ownership keeps the pair alive for a sheet that closes after
    // the test has ended.
    auto calls = std::make_shared<int>(0);
    auto gotValue = std::make_shared<bool>(false);
    AdaptiveSheetDialog* dialog = nullptr;
    SheetHeader* header = nullptr;
    if (sheet == QLatin1String("tags")) {
        // Mask 5 is tags 1 and 4 ticked, with offset T-1. The tap on tag 2 then gives the sheet a
        // changed state that closing must throw away.
        dialog = ConditionPickers::pickSignalTags(context(), 5, 1, [calls, gotValue](std::optional<SignalTagChoice> v) {
            ++*calls;
            *gotValue = v.has_value();
        });
        if (auto* c = contentOf<SignalTagPicker>(dialog)) {
            header = c->header();
            c->tapTag(2); // a change inside the sheet does not leak out
        }
    } else if (sheet == QLatin1String("number")) {
        dialog = ConditionPickers::inputNumber(context(), {QStringLiteral("修改常数数值"), QStringLiteral("3.0"), {}, {}},
                                               [calls, gotValue](std::optional<QString> v) {
                                                   ++*calls;
                                                   *gotValue = v.has_value();
                                               });
        if (auto* c = contentOf<NumberInput>(dialog)) {
            header = c->header();
            c->stepBy(true);
        }
    } else if (sheet == QLatin1String("component")) {
        dialog = ConditionPickers::pickComponent(context(), [calls, gotValue](std::optional<ConditionToken> v) {
            ++*calls;
            *gotValue = v.has_value();
        });
        if (auto* c = contentOf<ComponentSheet>(dialog)) {
            header = c->header();
            // The category comes first because the offset chips belong to the indicator
            // categories, and the palette opens on category 0, which shows operators and numbers
            // instead.
            c->palette()->tapCategory(2);
            c->palette()->tapShift(3);
        }
    } else {
        dialog = ConditionPickers::showIndicatorPicker(context(), QStringLiteral("MA5"), 0, false,
                                                       [calls, gotValue](std::optional<IndicatorChoice> v) {
                                                           ++*calls;
                                                           *gotValue = v.has_value();
                                                       });
        if (auto* c = contentOf<IndicatorPicker>(dialog)) {
            header = c->header();
            c->tapShift(3);
        }
    }
    // The sheets above were changed through their methods, which needs no visible window. The
    // routes below use real mouse and key events, so the wait for exposure has to come before
    // them.
    QVERIFY(shown(dialog));
    QVERIFY(header);
    if (route == QLatin1String("close button")) {
        clickButton(header->closeButton());
    } else if (route == QLatin1String("barrier")) {
        QVERIFY(dialog->barrier());
        // A point close to the barrier's top left corner, where the sheet is not in the way.
        QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(6, 6));
    } else {
        // Escape goes to the widget that has the focus, such as a text field, as it would from a
        // keyboard. This also checks that the field does not keep the key to itself. Without a
        // focus widget the dialog gets it.
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    QTRY_COMPARE(*calls, 1);
    QVERIFY(!*gotValue);
    // The first check passes as soon as the callback has run once. This pause leaves room for a
    // second, unwanted call, which the next line would then catch.
    QTest::qWait(50);
    QCOMPARE(*calls, 1);
}

// ---- signal tag picker -----------------------------------------------------------------------

void TstConditionPickers::signalTagRules_data()
{
    // Masks are sums of tag bits, and the rows use 1, 2, 4 and 8 as listed tags. The label is the
    // listed names joined by a slash.
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QStringList>("taps"); // "row:BIT", "tick:BIT", "shift:N"
    QTest::addColumn<int>("expectedMask");
    QTest::addColumn<QString>("expectedLabel");
    QTest::addColumn<int>("expectedShift");

    // An empty choice cannot be shown: mask 0 is replaced by the first tag's bit, so confirming at
    // once gives 1, not 0.
    QTest::newRow("mask 0 opens on the first tag") << 0 << 0 << QStringList{} << 1 << "缩量" << 0;
    // Tapping the one ticked tag leaves it ticked, since at least one has to remain. This row does
    // it through the row and the next through the check box, which must follow the same rule.
    QTest::newRow("the last tag stays (row)") << 2 << 0 << QStringList{"row:2"} << 2 << "低J" << 0;
    QTest::newRow("the last tag stays (check box)") << 2 << 0 << QStringList{"tick:2"} << 2 << "低J" << 0;
    QTest::newRow("two tags") << 1 << 0 << QStringList{"row:4"} << 5 << "缩量/知长" << 0;
    QTest::newRow("untick one of two") << 5 << 0 << QStringList{"tick:1"} << 4 << "知长" << 0;
    QTest::newRow("offset T-2") << 1 << 0 << QStringList{"shift:2"} << 1 << "缩量" << 2;
    QTest::newRow("offset kept") << 8 << 3 << QStringList{} << 8 << "知短" << 3;
    // 256 is in no table: it stays in the mask, unseen, whatever is ticked around it.
    QTest::newRow("unlisted bit survives") << 257 << 0 << QStringList{"row:2", "row:1"} << 258 << "低J" << 0;
}

void TstConditionPickers::signalTagRules()
{
    QFETCH(int, mask);
    QFETCH(int, shift);
    QFETCH(QStringList, taps);
    QFETCH(int, expectedMask);
    QFETCH(QString, expectedLabel);
    QFETCH(int, expectedShift);

    Outcome<SignalTagChoice> out;
    auto* dialog = shown(ConditionPickers::pickSignalTags(context(), mask, shift, out.done()));
    auto* sheet = contentOf<SignalTagPicker>(dialog);
    QVERIFY(sheet);
    QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("选择异动标签 (支持单选或多选组合)"));
    // What the sheet shows at the start: the ticks of the mask (0 ticks the first tag), the offset chip.
    const int start = mask > 0 ? mask : 1;
    for (const auto& [bit, name] : sheet->listedTags())
        QCOMPARE(sheet->tickBox(bit)->isChecked(), (start & bit) != 0);
    // The chip filled at the start must be the offset that was passed in, before a tap has changed
    // anything.
    QCOMPARE(sheet->offsetBar()->filledShift(), std::optional<int>(shift));

    for (const QString& tap : taps) {
        // Splits a step such as "row:4" into its kind and its number. For tags the number is the
        // bit itself, not a position in the list.
        const QString kind = tap.section(QLatin1Char(':'), 0, 0);
        const int n = tap.section(QLatin1Char(':'), 1).toInt();
        if (kind == QLatin1String("row")) {
            QWidget* row = sheet->tagRow(n);
            QVERIFY(row);
            // Aims at the middle of the row, to show that the row as a whole reacts and not just
            // its check box.
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        } else if (kind == QLatin1String("tick")) {
            clickButton(sheet->tickBox(n));
        } else {
            clickButton(sheet->offsetBar()->chip(n));
        }
    }
    // A tap that is refused because it would remove the last tag clicks as well: those rows have
    // one tap, no change of mask, and still expect one selection click.
    QCOMPARE(m_haptics->selection, int(taps.size()));
    for (const auto& [bit, name] : sheet->listedTags())
        QCOMPARE(sheet->tickBox(bit)->isChecked(), (expectedMask & bit) != 0);
    QCOMPARE(sheet->footerText(), QStringLiteral("当前已选: ") + expectedLabel);
    // Ticks and the footer have changed by now, but the caller hears nothing until the confirm
    // button is pressed.
    QCOMPARE(out.calls(), 0);

    clickButton(sheet->confirmButton());
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(out.value());
    QCOMPARE(out.value()->mask, expectedMask);
    QCOMPARE(out.value()->label, expectedLabel);
    QCOMPARE(out.value()->shift, expectedShift);
    QCOMPARE(m_haptics->light, 2); // opening and "确定"
}

void TstConditionPickers::signalTagsInServerOrder()
{
    // The built-in table: 128 整理 comes after 4096 洗盘.
    {
        Outcome<SignalTagChoice> out;
        auto* dialog = shown(ConditionPickers::pickSignalTags(context(), 1, 0, out.done()));
        auto* sheet = contentOf<SignalTagPicker>(dialog);
        QVERIFY(sheet);
        QList<int> bits;
        for (const auto& [bit, name] : sheet->listedTags())
            bits << bit;
        // The order is compared as it stands, because the label of a multiple choice follows it.
        // Bit 256 is absent here, which is what makes it the unlisted bit of the rule rows.
        QCOMPARE(bits, (QList<int>{1, 2, 4, 8, 16, 32, 64, 512, 2048, 4096, 128}));
        dialog->dismiss();
        QTRY_COMPARE(out.calls(), 1);
    }
    // The server's guides, reordered, reach the sheet through the client's tag-guide refresh.
    QVERIFY(!postDevVariant(Json{{"tagGuides", "sideways"}}));
    // The call before this one sends a value the server must refuse, which shows that a true from
    // this helper means the variant was really taken.
    QVERIFY(postDevVariant(Json{{"tagGuides", "reordered"}}));
    bool refreshed = false;
    // An empty list does not count as refreshed, so the wait ends on real guides and the sheet
    // opened next reads the new table.
    refreshTagGuides([&refreshed](const QList<TagGuide>& guides) { refreshed = !guides.isEmpty(); });
    QTRY_VERIFY(refreshed);

    Outcome<SignalTagChoice> out;
    // Opens on 256, which the built-in table does not list. With the server's table it has a row,
    // a name and a tick of its own.
    auto* dialog = shown(ConditionPickers::pickSignalTags(context(), 256, 0, out.done()));
    auto* sheet = contentOf<SignalTagPicker>(dialog);
    QVERIFY(sheet);
    const auto listed = sheet->listedTags();
    QList<int> bits;
    for (const auto& [bit, name] : listed)
        bits << bit;
    QCOMPARE(bits, (QList<int>{4096, 2048, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1}));
    QCOMPARE(listed.at(3).second, QStringLiteral("新高"));
    QVERIFY(sheet->tickBox(256)->isChecked());
    QTest::mouseClick(sheet->tagRow(4096), Qt::LeftButton, {}, sheet->tagRow(4096)->rect().center());
    clickButton(sheet->confirmButton());
    QTRY_COMPARE(out.calls(), 1);
    // The tap adds to the opening tag instead of replacing it: 256 + 4096 = 4352.
    QCOMPARE(out.value()->mask, 256 | 4096);
    QCOMPARE(out.value()->label, QStringLiteral("洗盘/新高")); // the names in the table's order
    // The variant lives in the server, which the client resets in cleanup() do not reach, so the
    // test asks for the default tables itself.
    QVERIFY(postDevVariant(Json{{"tagGuides", "default"}}));
}

void TstConditionPickers::failedTablesKeepTheBuiltInOnes()
{
    // Both answers fail inside an accepted envelope: the sheets keep the built-in tables.
    QVERIFY(postDevVariant(Json{{"tagGuides", "reordered"}, {"schema", "extra-category"}}));
    QVERIFY(postDev(QStringLiteral("dev/fault"), Json{{"mode", "error-envelope"}, {"path", "app/guide/tags"}}));
    QVERIFY(postDev(QStringLiteral("dev/fault"), Json{{"mode", "error-envelope"}, {"path", "strategy/schema"}}));
    bool refreshed = false;
    // The flag is set without looking at the list, since the point is just that the refresh has
    // finished. The callback is expected to run after a failed answer too.
    refreshTagGuides([&refreshed](const QList<TagGuide>&) { refreshed = true; });
    // An optional separates "no answer yet" from "answered, nothing applied". A plain false would
    // let the check below pass before the request had finished.
    std::optional<bool> applied;
    StrategyService::fetchSchema(nullptr, [&applied](bool a) { applied = a; });
    QTRY_VERIFY(refreshed && applied.has_value());
    QVERIFY(!*applied);

    Outcome<SignalTagChoice> tags;
    auto* d1 = shown(ConditionPickers::pickSignalTags(context(), 1, 0, tags.done()));
    auto* tagSheet = contentOf<SignalTagPicker>(d1);
    QVERIFY(tagSheet);
    // Compares bits, names and order together with the built-in table, so a partly applied answer
    // would fail too.
    QCOMPARE(tagSheet->listedTags(), builtInSignalTagNames());
    d1->dismiss();
    QTRY_COMPARE(tags.calls(), 1);

    Outcome<IndicatorChoice> indicator;
    auto* d2 = shown(ConditionPickers::showIndicatorPicker(context(), QString(), 0, false, indicator.done()));
    auto* indicatorSheet = contentOf<IndicatorPicker>(d2);
    QVERIFY(indicatorSheet);
    // Eight built-in categories. The extra-category variant would have made it nine.
    QCOMPARE(indicatorSheet->categoryChips().size(), 8);
    d2->dismiss();
    QTRY_COMPARE(indicator.calls(), 1);
    QVERIFY(postDevVariant(Json{{"tagGuides", "default"}, {"schema", "default"}}));
}

// ---- indicator picker ------------------------------------------------------------------------

void TstConditionPickers::indicatorSearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");

    // The match is on a part of the text and ignores case, so "ma" also finds VolMA5, MACD and
    // EMA10. The columns name samples to be found or missed, not the whole result.
    QTest::newRow("ma, across categories")
        << "ma" << QStringList{"MA5", "MA10", "MA20", "MA30", "MA60", "MA90", "MA120", "MA250", "VolMA5", "VolMA10", "MACD", "EMA10"}
        << QStringList{"Close", "Tun"};
    QTest::newRow("label") << "换手" << QStringList{"Tun"} << QStringList{"MA5"};
    QTest::newRow("code, any case") << "TUN" << QStringList{"Tun"} << QStringList{"MA5"};
    // Found only through its description.
    QTest::newRow("description") << "流通股本" << QStringList{"Tun"} << QStringList{"Volume"};
    // Blanks around the query are cut before matching. K, D and J are found by "kdj" although no
    // one of these codes contains it.
    QTest::newRow("padded") << "  kdj " << QStringList{"K", "D", "J"} << QStringList{"MA5"};
    QTest::newRow("nothing") << "zzzz" << QStringList{} << QStringList{"MA5"};
}

void TstConditionPickers::indicatorSearch()
{
    QFETCH(QString, query);
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);

    Outcome<IndicatorChoice> out;
    auto* dialog = shown(ConditionPickers::showIndicatorPicker(context(), QString(), 0, false, out.done()));
    auto* sheet = contentOf<IndicatorPicker>(dialog);
    QVERIFY(sheet);
    QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("选择技术指标"));
    QVERIFY(sheet->categoryRow()->isVisible());
    QVERIFY(!sheet->clearAction()->isVisible());
    // Kept to compare with the list after the search is cleared, which must be the same category
    // in the same order.
    const QStringList firstCategory = valuesOf(sheet->offered());

    typeText(sheet->searchField(), query);
    QCOMPARE(sheet->searchText(), query.trimmed());
    const QStringList offered = valuesOf(sheet->offered());
    for (const QString& v : includes)
        QVERIFY2(offered.contains(v), qPrintable(v));
    for (const QString& v : excludes)
        QVERIFY2(!offered.contains(v), qPrintable(v));
    // Catalogue order is kept.
    QStringList inCatalogueOrder;
    // Rebuilds the expected list by walking the schema and taking each offered code at its first
    // place. Because of the duplicate check, the comparison below also fails if the picker offers
    // a code twice.
    for (const StrategyComponent& c : StrategySchema::components())
        if (offered.contains(c.value) && !inCatalogueOrder.contains(c.value))
            inCatalogueOrder << c.value;
    QCOMPARE(offered, inCatalogueOrder);
    // A search runs across categories, so the chips are hidden while there is a query: a selected
    // category would say nothing about the results.
    QVERIFY(!sheet->categoryRow()->isVisible());
    QVERIFY(sheet->clearAction()->isVisible());
    QCOMPARE(sheet->showsEmptyState(), includes.isEmpty());
    if (includes.isEmpty()) {
        QVERIFY(sheet->emptyLabel()->isVisible());
        QCOMPARE(sheet->emptyLabel()->text(), QStringLiteral("未找到匹配的技术指标"));
    }

    // Clearing brings the category chips and the category's list back.
    sheet->clearAction()->trigger();
    QCOMPARE(sheet->searchText(), QString());
    QVERIFY(sheet->categoryRow()->isVisible());
    QVERIFY(!sheet->clearAction()->isVisible());
    QCOMPARE(valuesOf(sheet->offered()), firstCategory);
    // Searching and clearing are changes within the sheet and must not reach the caller.
    QCOMPARE(out.calls(), 0);
}

void TstConditionPickers::indicatorExcludesStandalone()
{
    const QStringList standalone{"IsLimitUp", "BreakWhiteLine", "DvHistory", "YdTags", "JUp"};
    // The run with false proves that these codes can be found by the clicks and searches below.
    // Without it, their absence in the run with true could simply mean the test looked in the
    // wrong place.
    for (bool exclude : {true, false}) {
        Outcome<IndicatorChoice> out;
        auto* dialog = shown(ConditionPickers::showIndicatorPicker(context(), QString(), 0, exclude, out.done()));
        auto* sheet = contentOf<IndicatorPicker>(dialog);
        QVERIFY(sheet);
        QStringList seen;
        // Excluded codes must be missing from the category lists and from search results, so both
        // are gathered into one list.
        for (PickerChip* chip : sheet->categoryChips()) {
            clickButton(chip);
            QVERIFY(chip->isSelected());
            seen << valuesOf(sheet->offered());
        }
        for (const char* q : {"涨停", "破白线", "倍量", "异动标签", "J线向上"}) {
            typeInto(sheet->searchField(), QString::fromUtf8(q));
            seen << valuesOf(sheet->offered());
        }
        // One comparison serves both runs: with exclude true the code must be absent, with false
        // it must be present.
        for (const QString& v : standalone)
            QVERIFY2(seen.contains(v) != exclude, qPrintable(v));
        dialog->dismiss();
        QTRY_COMPARE(out.calls(), 1);
    }
}

void TstConditionPickers::indicatorOpening_data()
{
    // The opening category follows from the code passed in, and the filled chip from the shift.
    // The rows vary the two separately.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("chipFilled");

    QTest::newRow("MA20 on 均线") << "MA20" << 0 << "均线" << true;
    QTest::newRow("J on its category, T-2") << "J" << 2 << "KDJ&RSI&洗盘" << true;
    // Without a code the sheet falls back to the first category but still takes over the offset,
    // here T-1.
    QTest::newRow("empty code: first category") << "" << 1 << "价格与基础" << true;
    QTest::newRow("unknown code: first category") << "NoSuchCode" << 0 << "价格与基础" << true;
    // No chip stands for 7, so none is filled, but the value is not corrected: the pick in the
    // test must give 7 back.
    QTest::newRow("shift outside the chips") << "MA5" << 7 << "均线" << false;
}

void TstConditionPickers::indicatorOpening()
{
    QFETCH(QString, code);
    QFETCH(int, shift);
    QFETCH(QString, category);
    QFETCH(bool, chipFilled);

    Outcome<IndicatorChoice> out;
    auto* dialog = shown(ConditionPickers::showIndicatorPicker(context(), code, shift, false, out.done()));
    auto* sheet = contentOf<IndicatorPicker>(dialog);
    QVERIFY(sheet);
    // The category is looked up by name, so the rows stay valid if categories change places. A
    // name that is not found gives -1 and stops the test before it is used as an index.
    const int at = int(indicatorCategories().indexOf(category));
    QVERIFY(at >= 0);
    QCOMPARE(sheet->selectedCategory(), at);
    QVERIFY(sheet->categoryChips().at(at)->isSelected());
    QCOMPARE(sheet->offsetBar()->filledShift(), chipFilled ? std::optional<int>(shift) : std::nullopt);
    // Without a query, entries of other categories must not appear in the list.
    for (const IndicatorEntry& e : sheet->offered())
        QCOMPARE(e.category, category);

    // The first entry of the list, by a click on its row: its code, label and the offset as it came.
    IndicatorListView* list = sheet->list();
    QVERIFY(!list->entries().isEmpty());
    const IndicatorEntry first = list->entries().first();
    const QRect row = list->rowRect(0);
    // The click goes to the viewport, the widget of a scrolling view that receives mouse events,
    // at the centre of the rectangle the list reports for row 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_COMPARE(out.calls(), 1);
    QCOMPARE(out.value(), std::optional<IndicatorChoice>(IndicatorChoice{first.value, first.label, shift}));
    QCOMPARE(m_haptics->light, 2); // opening and the pick
}

void TstConditionPickers::indicatorPickInTraditional()
{
    // Set before the sheet is opened, so that its title, chips and labels are made in the
    // Traditional script from the start.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    Outcome<IndicatorChoice> out;
    auto* dialog = shown(ConditionPickers::showIndicatorPicker(context(), QStringLiteral("Tun"), 0, true, out.done()));
    auto* sheet = contentOf<IndicatorPicker>(dialog);
    QVERIFY(sheet);
    QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("選擇技術指標"));
    QCOMPARE(sheet->categoryChips().at(sheet->selectedCategory())->displayedText(), QStringLiteral("價格與基礎"));
    // In this sheet the offset chip plays a light impact, which is why the final count is three.
    // The tag picker and the component sheet give a selection click for the same chip.
    clickButton(sheet->offsetBar()->chip(1));
    QCOMPARE(sheet->selectedShift(), 1);
    typeText(sheet->searchField(), QStringLiteral("tun"));
    QCOMPARE(valuesOf(sheet->offered()), QStringList{"Tun"});
    QTest::keyClick(sheet->searchField(), Qt::Key_Down); // into the list, on its first row
    QTest::keyClick(sheet->list(), Qt::Key_Return);
    QTRY_COMPARE(out.calls(), 1);
    // The code "Tun" is the same in both scripts, but the label comes back as displayed. Code that
    // has to recognise an indicator should compare the code, not the label.
    QCOMPARE(out.value(), std::optional<IndicatorChoice>(IndicatorChoice{QStringLiteral("Tun"), QStringLiteral("週轉率"), 1}));
    QCOMPARE(m_haptics->light, 3); // opening, the offset chip, the pick
}

void TstConditionPickers::indicatorNinthCategoryFromServer()
{
    QVERIFY(postDevVariant(Json{{"schema", "extra-category"}}));
    std::optional<bool> applied;
    // Posting the variant changes nothing in the client. The fetch brings the new schema in, and
    // it has to finish before the sheet is opened.
    StrategyService::fetchSchema(nullptr, [&applied](bool a) { applied = a; });
    QTRY_VERIFY(applied.has_value());
    QVERIFY(*applied);
    QCOMPARE(indicatorCategories().size(), 9);
    QCOMPARE(indicatorCategories().last(), QStringLiteral("筹码分布"));

    Outcome<IndicatorChoice> out;
    auto* dialog = shown(ConditionPickers::showIndicatorPicker(context(), QStringLiteral("ChipConc90"), 0, false, out.done()));
    auto* sheet = contentOf<IndicatorPicker>(dialog);
    QVERIFY(sheet);
    QCOMPARE(sheet->categoryChips().size(), 9);
    // ChipConc90 belongs to the new category, so the sheet opens on the ninth chip, index 8. An
    // unknown code would have opened it on index 0.
    QCOMPARE(sheet->selectedCategory(), 8);
    QCOMPARE(valuesOf(sheet->offered()), (QStringList{"ChipProfit", "ChipAvgCost", "ChipConc90"}));
    dialog->dismiss();
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(postDevVariant(Json{{"schema", "default"}}));
}

// ---- component sheet -------------------------------------------------------------------------

void TstConditionPickers::componentPicks_data()
{
    // Steps are played in order and the last one is the pick that closes the sheet. Comparators
    // and arithmetic signs are given by chip index, categories and indicators by name and code.
    QTest::addColumn<QStringList>("steps"); // "category:NAME", "shift:N", "indicator:CODE", "comparator:I", "arithmetic:I", "number:TEXT"
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("tagMask");
    QTest::addColumn<int>("light"); // the opener and the pick; the number button plays none
    QTest::addColumn<int>("selection");

    const int ind = int(TokenType::Indicator);
    // Two selection clicks, for the category and the offset, and two light impacts, for the opener
    // and the pick. The tag indicator arrives with tag mask 1 already set.
    QTest::newRow("signal tags at T-2") << QStringList{"category:异动与倍量", "shift:2", "indicator:YdTags"} << ind << "异动标签"
                                        << "YdTags" << 2 << 1 << 2 << 2;
    // The offset of 3 belongs to indicators: a comparator picked afterwards must come out with
    // shift 0. The three selection clicks are the two categories and the offset chip.
    QTest::newRow("comparator after an offset") << QStringList{"category:均线", "shift:3", "category:关系与算术", "comparator:2"}
                                                << int(TokenType::Operator) << "小于 (<)" << "Lt" << 0 << 0 << 2 << 3;
    // This indicator starts with tag mask 2, not the 1 of the signal tags.
    QTest::newRow("volume-multiple count") << QStringList{"category:异动与倍量", "indicator:DvHistory"} << ind << "倍量" << "DvHistory"
                                           << 0 << 2 << 2 << 1;
    QTest::newRow("division") << QStringList{"arithmetic:3"} << int(TokenType::MathOp) << "/" << "/" << 0 << 0 << 2 << 0;
    QTest::newRow("bracket") << QStringList{"arithmetic:5"} << int(TokenType::Bracket) << ")" << ")" << 0 << 0 << 2 << 0;
    QTest::newRow("typed number") << QStringList{"category:均线", "shift:1", "category:关系与算术", "number:8"} << int(TokenType::Constant)
                                  << "8" << "8" << 0 << 0 << 1 << 3;
    // The blanks around the number are cut, and a leading minus is accepted: " -0.5 " gives "-0.5"
    // as both label and value.
    QTest::newRow("padded number") << QStringList{"number: -0.5 "} << int(TokenType::Constant) << "-0.5" << "-0.5" << 0 << 0 << 1 << 0;
}

void TstConditionPickers::componentPicks()
{
    QFETCH(QStringList, steps);
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(int, shift);
    QFETCH(int, tagMask);
    QFETCH(int, light);
    QFETCH(int, selection);

    Outcome<ConditionToken> out;
    auto* dialog = shown(ConditionPickers::pickComponent(context(), out.done()));
    auto* sheet = contentOf<ComponentSheet>(dialog);
    QVERIFY(sheet);
    BlockPalette* palette = sheet->palette();
    for (const QString& step : steps) {
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the colon, blanks included, so that the padded number reaches the
        // field as written.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("category")) {
            const int at = int(palette->categories().indexOf(arg));
            QVERIFY2(at >= 0, qPrintable(arg));
            clickButton(palette->categoryChips().at(at));
            QCOMPARE(palette->selectedCategory(), at);
        } else if (kind == QLatin1String("shift")) {
            // Guards the order of steps in a row: an offset makes sense after an indicator
            // category has been chosen, not on the operator page.
            QVERIFY(palette->showsIndicators());
            clickButton(palette->offsetBar()->chip(arg.toInt()));
        } else if (kind == QLatin1String("indicator")) {
            IndicatorListView* list = palette->indicatorList();
            // Stays at -1 if the code is not in the current list, so a wrong category in a row
            // fails with the code's name instead of clicking nowhere.
            int row = -1;
            for (int i = 0; i < list->entries().size(); ++i)
                if (list->entries().at(i).value == arg)
                    row = i;
            QVERIFY2(row >= 0, qPrintable(arg));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        } else if (kind == QLatin1String("comparator")) {
            clickButton(palette->comparatorChips().at(arg.toInt()));
        } else if (kind == QLatin1String("arithmetic")) {
            clickButton(palette->arithmeticChips().at(arg.toInt()));
        } else {
            typeInto(palette->constantField(), arg);
            clickButton(palette->constantButton());
        }
    }
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(out.value());
    const ConditionToken& t = *out.value();
    QCOMPARE(int(t.type), type);
    QCOMPARE(t.label, label);
    QCOMPARE(t.value, value);
    QCOMPARE(t.shift, shift);
    QCOMPARE(t.tagMask, tagMask);
    // The two volume-multiple fields carry their defaults of 30 and ">=" in every row, brackets
    // and numbers included, so a new token has no unset values there.
    QCOMPARE(t.dvDays, 30);
    QCOMPARE(t.dvOp, QStringLiteral(">="));
    QCOMPARE(m_haptics->light, light);
    QCOMPARE(m_haptics->selection, selection);
    // The first pick closed the sheet: a second tap reaches nobody.
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QCOMPARE(out.calls(), 1);
}

void TstConditionPickers::componentKeepsOpenOnNotANumber()
{
    Outcome<ConditionToken> out;
    auto* dialog = shown(ConditionPickers::pickComponent(context(), out.done()));
    auto* sheet = contentOf<ComponentSheet>(dialog);
    QVERIFY(sheet);
    QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("选择要添加的组件"));
    BlockPalette* palette = sheet->palette();
    QCOMPARE(palette->selectedCategory(), 0);
    QCOMPARE(palette->constantText(), QStringLiteral("3.0"));
    QCOMPARE(palette->paletteHeadings(), (QStringList{"关系比较符", "算术运算与括号", "常数数值"}));
    QCOMPARE(palette->constantField()->placeholderText(), QStringLiteral("输入数值"));
    QCOMPARE(palette->constantButton()->text(), QStringLiteral("添加数值"));
    QVERIFY(palette->quickChips().isEmpty());
    QCOMPARE(palette->comparatorChips().first()->displayedText(), QStringLiteral("大于 (>) (Gt)"));
    const QSize frame = dialog->frame()->size();
    // The frame's size includes its shadow on the left and the right. Taking both margins off, the
    // visible sheet must be no wider than 560.
    QVERIFY(frame.width() <= 560 + 2 * dialog->frame()->shadowMargin());

    // Unlike the number input, this sheet checks the text before it closes. Even "1e3" is refused,
    // so the exponent form does not count as a number here.
    for (const char* text : {"abc", "", "1e3"}) {
        typeInto(palette->constantField(), QString::fromLatin1(text));
        clickButton(palette->constantButton());
        QTest::qWait(100);
        QVERIFY(dialog->isVisible() && !dialog->isClosing());
        // The refused text stays in the field, so the person can correct it instead of typing it
        // again.
        QCOMPARE(palette->constantText(), QString::fromLatin1(text));
    }
    QCOMPARE(out.calls(), 0);
    // The one impact is the opener's: three refused presses gave no feedback of this kind.
    QCOMPARE(m_haptics->light, 1);

    // The indicator rows read "label (code)"; the offset line is the sheet's own.
    clickButton(palette->categoryChips().at(2));
    QVERIFY(palette->showsIndicators());
    QCOMPARE(palette->offsetBar()->findChild<QLabel*>()->text(), QStringLiteral("时间偏移:"));
    dialog->dismiss();
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(!out.value());
}

void TstConditionPickers::componentCategoriesFollowTheServer()
{
    QVERIFY(postDevVariant(Json{{"schema", "extra-category"}}));
    std::optional<bool> applied;
    StrategyService::fetchSchema(nullptr, [&applied](bool a) { applied = a; });
    QTRY_VERIFY(applied.has_value());
    QVERIFY(*applied);

    Outcome<ConditionToken> out;
    auto* dialog = shown(ConditionPickers::pickComponent(context(), out.done()));
    auto* sheet = contentOf<ComponentSheet>(dialog);
    QVERIFY(sheet);
    BlockPalette* palette = sheet->palette();
    // One more than the nine indicator categories, because the palette puts its page of operators
    // and numbers first. The server's new category is therefore at index 9 here, but at index 8 in
    // the indicator picker.
    QCOMPARE(palette->categories().size(), 10);
    QCOMPARE(palette->categories().last(), QStringLiteral("筹码分布"));
    clickButton(palette->categoryChips().at(9));
    QStringList codes;
    for (const StrategyComponent& c : palette->listedIndicators())
        codes << c.value;
    QCOMPARE(codes, (QStringList{"ChipProfit", "ChipAvgCost", "ChipConc90"}));

    // The server drops the category while the sheet is open: the next redraw falls back to the first.
    QVERIFY(postDevVariant(Json{{"schema", "default"}}));
    StrategyService::resetForTests(); // the schema is fetched once a run: this is the next run's
    // Emptied again so that the wait below is for the second answer. The value left from the first
    // fetch would end it at once.
    applied.reset();
    StrategyService::fetchSchema(nullptr, [&applied](bool a) { applied = a; });
    QTRY_VERIFY(applied.has_value());
    // The open sheet is redrawn on the spot, so the checks can follow without a wait.
    RefreshHub::instance().refreshNow();
    QCOMPARE(palette->categories().size(), 9);
    QCOMPARE(palette->categoryChips().size(), 9);
    // The selected index 9 no longer exists among nine categories, so the selection must move to 0
    // and the operator page must replace the indicator list.
    QCOMPARE(palette->selectedCategory(), 0);
    QVERIFY(!palette->showsIndicators());
    // The chip is asked for again after the redraw instead of being kept from before, since the
    // set of chips has changed.
    QVERIFY(palette->categoryChips().at(0)->isSelected());
    dialog->dismiss();
    QTRY_COMPARE(out.calls(), 1);
}

void TstConditionPickers::screenshots()
{
    for (bool dark : {false, true}) {
        // The theme and the dark flag in the context are two separate inputs, so both have to be
        // set for a sheet to be drawn in one look.
        test::setTestTheme(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        Outcome<SignalTagChoice> tags;
        auto* d1 = shown(ConditionPickers::pickSignalTags(context(dark), 5, 2, tags.done()));
        QVERIFY(d1);
        // Leaves time for the sheet to finish appearing before the picture is taken.
        QTest::qWait(200);
        test::saveScreenshot(d1, QStringLiteral("condition_pickers_tags_") + look);
        d1->dismiss();
        // One sheet has to be closed before the next opens, so that the pictures do not show two
        // of them on top of each other.
        QTRY_COMPARE(tags.calls(), 1);

        Outcome<QString> number;
        auto* d2 = shown(ConditionPickers::inputNumber(
            context(dark), {QStringLiteral("设置倍数"), QStringLiteral("2.0"),
                            {QStringLiteral("1.2"), QStringLiteral("1.5"), QStringLiteral("1.8"), QStringLiteral("2.0"),
                             QStringLiteral("2.5"), QStringLiteral("3.0")},
                            QStringLiteral("倍")},
            number.done()));
        QVERIFY(d2);
        QTest::qWait(200);
        test::saveScreenshot(d2, QStringLiteral("condition_pickers_number_") + look);
        d2->dismiss();
        QTRY_COMPARE(number.calls(), 1);

        Outcome<IndicatorChoice> indicator;
        auto* d3 = shown(ConditionPickers::showIndicatorPicker(context(dark), QStringLiteral("MA20"), 1, true, indicator.done()));
        QVERIFY(d3);
        QTest::qWait(200);
        test::saveScreenshot(d3, QStringLiteral("condition_pickers_indicator_") + look);
        auto* sheet = contentOf<IndicatorPicker>(d3);
        // Typed after the first picture, so the same open sheet supplies both views: a category's
        // list and the search results.
        typeText(sheet->searchField(), QStringLiteral("ma"));
        QTest::qWait(200);
        test::saveScreenshot(d3, QStringLiteral("condition_pickers_indicator_search_") + look);
        d3->dismiss();
        QTRY_COMPARE(indicator.calls(), 1);

        Outcome<ConditionToken> component;
        auto* d4 = shown(ConditionPickers::pickComponent(context(dark), component.done()));
        QVERIFY(d4);
        QTest::qWait(200);
        test::saveScreenshot(d4, QStringLiteral("condition_pickers_component_") + look);
        BlockPalette* palette = contentOf<ComponentSheet>(d4)->palette();
        // An indicator category has to be chosen before the offset chip on the next line can be
        // clicked, because the palette opens on the operator page.
        clickButton(palette->categoryChips().at(6));
        clickButton(palette->offsetBar()->chip(2));
        QTest::qWait(200);
        test::saveScreenshot(d4, QStringLiteral("condition_pickers_component_list_") + look);
        d4->dismiss();
        QTRY_COMPARE(component.calls(), 1);
    }
    // The loop ends on the dark theme and cleanup() does not touch the theme, so the light one is
    // put back here.
    test::setTestTheme(false);
}

// Supplies main() with a QApplication, which the widgets need, and runs the test slots. The class
// is declared in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TstConditionPickers)
#include "tst_condition_pickers.moc"
