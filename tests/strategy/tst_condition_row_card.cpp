// The condition row card through the real widget over a real window: what each kind of row reads
// (words, slot texts, badge, switches), and every edit made as a person makes it: a click on a
// slot or a block, then clicks in the sheet that opens. After each edit the row's tokens, the
// callbacks (onEdited then onChanged, once) and the expression text are checked; a dismissed sheet
// changes nothing and calls nothing.
#include "chart_screen_fixture.h"
#include "config/signal_tags.h"
#include "platform/facilities.h"
#include "platform/haptics.h"
#include "strategy/conditions/condition_row_model.h"
#include "strategy/conditions/ui/block_palette.h"
#include "strategy/conditions/ui/component_sheet.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/indicator_picker.h"
#include "strategy/conditions/ui/number_input.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/relation_picker.h"
#include "strategy/conditions/ui/row_block_list.h"
#include "strategy/conditions/ui/row_card_header.h"
#include "strategy/conditions/ui/row_sentence_view.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "strategy/conditions/ui/signal_tag_picker.h"
#include "strategy/model/builtin_catalogue.h"
#include "strategy/model/strategy_schema.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/confirm_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavo;

namespace {

// Stands in for the device's haptics and counts the calls by kind, so a test can tell a light tap
// from a selection tick.
class CountingHaptics : public Haptics {
public:
    void lightImpact() override { ++light; }
    void selectionClick() override { ++selection; }
    // Both counts run on for the whole test, so checks take a baseline first and compare the
    // difference.
    int light = 0;
    int selection = 0;
};

// Leaving the label out makes it equal to the code, and rowText() then prints the bare code:
// ind("MA5") prints "MA5", while ind("Inc", "涨幅") prints "Inc(涨幅)". A shift of 1 means one day
// back and prints "@1".
ConditionToken ind(const QString& code, const QString& label = QString(), int shift = 0)
{
    return ConditionToken::make(TokenType::Indicator, label.isEmpty() ? code : label, code, shift);
}
// Without a label the operator gets its display label, so op(">=") prints ">=(大于等于 (>=))". A cross
// built here is labelled 向上穿过(金叉), while one chosen in the relation sheet is stored as 金叉, so the
// tests can tell an untouched operator from a written one.
ConditionToken op(const QString& code, const QString& label = QString())
{
    return ConditionToken::make(TokenType::Operator, label.isEmpty() ? operatorDisplayLabel(code) : label, code);
}
// The number stays text in both value and label. "3.0" and "3" are therefore different rows to
// rowText(), and a test can see that the typed form was kept.
ConditionToken num(const QString& v)
{
    return ConditionToken::make(TokenType::Constant, v, v);
}
// The shown sign can differ from the formula's code: "*" with "×" prints "*(×)", while "+" with
// "+" prints a plain "+".
ConditionToken math(const QString& code, const QString& label)
{
    return ConditionToken::make(TokenType::MathOp, label, code);
}
ConditionToken bracket(const QString& b)
{
    return ConditionToken::make(TokenType::Bracket, b, b);
}
// The mask is a sum of tag bits, and the label is built from it so that the two agree from the
// start. Mask 5 is 1 + 4 and is labelled 缩量/知长; mask 3 is 1 + 2, 缩量/低J.
ConditionToken tags(int mask, int shift = 0)
{
    ConditionToken t = ConditionToken::make(TokenType::Indicator, signalTagMaskLabel(mask), QStringLiteral("YdTags"), shift);
    t.tagMask = mask;
    return t;
}
// A whole count condition fits in one token: the wanted count sits in tagMask, the field a tag
// block uses for its bits, the window in dvDays and the comparator in dvOp. dv(3, 20) has the
// formula text "dvCount(20) >= 3".
ConditionToken dv(int count, int days, const QString& dvOp = QStringLiteral(">="))
{
    ConditionToken t = ConditionToken::make(TokenType::Indicator, QStringLiteral("倍量统计"), QStringLiteral("DvHistory"));
    t.tagMask = count;
    t.dvDays = days;
    t.dvOp = dvOp;
    return t;
}

using Row = QList<ConditionToken>;

// A row as the checks read it: value, "(label)" where it differs, "@shift", "#mask" of a tag or
// count block, "/days op" of a count block.
QString rowText(const QList<ConditionToken>& tokens)
{
    // The parts are appended in a fixed order, so one string compares a whole row. dv(3, 20) gives
    // "DvHistory", then "(倍量统计)", no "@" for shift 0, then "#3" and "/20>=".
    QStringList out;
    for (const ConditionToken& t : tokens) {
        QString s = t.value;
        if (t.label != t.value)
            s += QLatin1Char('(') + t.label + QLatin1Char(')');
        if (t.shift > 0)
            s += QStringLiteral("@%1").arg(t.shift);
        // A mask or count of 0 leaves no mark. This is how a stored 0 can be told from the default
        // a sentence shows for it: dv(0, 30) prints "DvHistory(倍量统计)/30>=" without "#2".
        if (t.tagMask != 0)
            s += QStringLiteral("#%1").arg(t.tagMask);
        // Window and comparator matter only to a count block, so the other tokens print without
        // them.
        if (t.value == QLatin1String("DvHistory"))
            s += QStringLiteral("/%1%2").arg(t.dvDays).arg(t.dvOp);
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

// The sentence as shown: words as they stand, slots in brackets.
QString sentenceText(const RowSentenceView* view)
{
    // A part with a role is a slot that can be clicked. The brackets let one comparison check both
    // the wording and which words are slots, as in "当 [MA5] [向上穿过(金叉)] [MA20]".
    QStringList out;
    for (const SentencePart& p : view->parts())
        out << (p.role ? QLatin1Char('[') + p.text + QLatin1Char(']') : p.text);
    return out.join(QLatin1Char(' '));
}

// The catalogue without any default peers: a cross falls back on the category table.
QList<StrategyComponent> catalogueWithoutPeers()
{
    // The loop below takes each entry by reference, so the resets land in this local list. The
    // caller installs the result through StrategySchema::setComponents().
    QList<StrategyComponent> all = builtInComponents();
    for (StrategyComponent& c : all) {
        c.defaultPeerValue.reset();
        c.defaultPeerLabel.reset();
    }
    return all;
}

// The point is in the widget's own coordinates, as the slot, block and header rects are. Those
// rects are fractional, so the point is rounded to a whole pixel for the mouse event.
void click(QWidget* w, const QPointF& at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
}

} // namespace

// Qt Test pairs each slot with its "_data" twin by name and runs init() and cleanup() around every
// data row, so each row starts with a new window, an empty log and zero haptic counts. An edit
// test builds a card with makeCard(), opens a sheet with openSlot() or openBlock(), acts in it,
// waits in waitClosed(), then compares m_leaf through rowText() and the callbacks through m_log.
class TstConditionRowCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void rowsRead_data();
    void rowsRead();
    void parentGroupAndActions_data();
    void parentGroupAndActions();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void errorFrame_data();
    void errorFrame();
    void reconfiguredInPlace();
    void blockViewTurnedCustom();
    void headerScalesDown();

    void relationSheet_data();
    void relationSheet();
    void operatorSlot_data();
    void operatorSlot();
    void indicatorSlot_data();
    void indicatorSlot();
    void numberSlot_data();
    void numberSlot();
    void tagSlot();
    void compareTargetSwitch_data();
    void compareTargetSwitch();
    void blockTaps_data();
    void blockTaps();
    void blockSheets_data();
    void blockSheets();
    void addBlock();
    void drag_data();
    void drag();
    void dismissedSheetsChangeNothing_data();
    void dismissedSheetsChangeNothing();
    void removedCardStillEdits();
    void rowChangedUnderOpenSheet();
    void defaultCrossPeer_data();
    void defaultCrossPeer();

    void screenshots();

private:
    // A card over the window for a fresh leaf of these tokens; every callback is logged.
    ConditionRowCard* makeCard(const Row& tokens, bool withParent = true, bool dark = false);
    // Kept apart from makeCard() so that a test can hand the same leaf back to a living card
    // through setConfig(), with an error text or a new number.
    ConditionRowCardConfig configFor(const ConditionLeafPtr& leaf, bool withParent = true, bool dark = false);
    // Clicks a slot and returns the sheet it opened, shown.
    template <class Sheet>
    Sheet* openSlot(ConditionRowCard* card, SlotRole role);
    // The block view's counterpart of openSlot(), addressed by the token's index in the row. Null
    // means the blocks are hidden or no sheet of that type opened.
    template <class Sheet>
    Sheet* openBlock(ConditionRowCard* card, int index);
    // Finds the content of the wanted type inside a dialog, once the dialog is exposed on screen.
    template <class Sheet>
    Sheet* sheetOf(AdaptiveSheetDialog* dialog);
    void clickHeader(ConditionRowCard* card, HeaderPart part);
    // Searches the indicator picker for the code and clicks its row.
    bool pickIndicator(IndicatorPicker* picker, const QString& code);
    // False means there was no input to type into. A number the card refuses still returns true,
    // so the caller has to check the row itself.
    bool enterNumber(NumberInput* input, const QString& text);
    // True once the dialog is hidden or deleted, false after the timeout.
    bool waitClosed(AdaptiveSheetDialog* dialog);

    test::ChartScreenFixture m_fx;
    // Shared with Facilities, which hands it to the widgets, while the test keeps this pointer to
    // read the counts.
    std::shared_ptr<CountingHaptics> m_haptics;
    // The window's central widget and the parent of the cards. The window owns it, so it is not
    // deleted here.
    QWidget* m_host = nullptr;
    // The callbacks in the order they fired. Comparing the whole list checks order and number at
    // once: a second "changed", or "changed" before "edited", fails.
    QStringList m_log;
    // The row the card edits in place. The test holds it too, so the tokens can still be read
    // after the card has been deleted.
    ConditionLeafPtr m_leaf;
};

// Runs before each data row. If the window can't be set up, QVERIFY leaves here and Qt Test does
// not run the row's test function.
void TstConditionRowCard::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 820)));
    // A new counter for each row, registered before any card exists so that the first click
    // already reaches it.
    m_haptics = std::make_shared<CountingHaptics>();
    Facilities::set<Haptics>(m_haptics);
    // The tag and component registries are shared by the whole process, so both go back to their
    // defaults before a card reads them.
    SignalTags::resetForTests();
    StrategySchema::resetForTests();
    m_host = new QWidget;
    auto* col = new QVBoxLayout(m_host);
    col->setContentsMargins(24, 24, 24, 24);
    // The stretch takes the spare height, so a card inserted above it keeps its natural height at
    // the top of the host.
    col->addStretch(1);
    m_fx.window->setCentralWidget(m_host);
    m_log.clear();
}

// The registries are reset here as well as in init(), because Qt Test calls a "_data" function
// before init(). A catalogue set by one test would otherwise still be in place while the next test
// builds its rows.
void TstConditionRowCard::cleanup()
{
    Facilities::remove<Haptics>();
    SignalTags::resetForTests();
    StrategySchema::resetForTests();
    m_leaf.reset();
    m_fx.tearDown();
}

// Fills in every callback with a logger. The lambdas capture the test object and not the card, so
// they can still be called once the card is gone, which removedCardStillEdits() relies on.
ConditionRowCardConfig TstConditionRowCard::configFor(const ConditionLeafPtr& leaf, bool withParent, bool dark)
{
    ConditionRowCardConfig c;
    c.leaf = leaf;
    c.accentColor = QColor::fromRgb(0xFF7C4DFF);
    c.isDark = dark;
    // The index is the number the header shows: 2 gives "条件 2" for a row in a group, 1 gives "条件
    // 1" for a row without one.
    c.index = withParent ? 2 : 1;
    c.onEdited = [this] { m_log << QStringLiteral("edited"); };
    c.onChanged = [this] { m_log << QStringLiteral("changed"); };
    c.onDelete = [this] { m_log << QStringLiteral("delete"); };
    c.onSaveAsCombination = [this] { m_log << QStringLiteral("save"); };
    // Without a parent group the duplicate callback stays empty, and the header then leaves out
    // its 复制条件 button, as parentGroupAndActions() checks.
    if (withParent)
        c.onDuplicate = [this] { m_log << QStringLiteral("duplicate"); };
    return c;
}

// Replaces m_leaf, so after a second call the checks read the newer card's row. The id "cond_1"
// comes back as the card's key().
ConditionRowCard* TstConditionRowCard::makeCard(const Row& tokens, bool withParent, bool dark)
{
    m_leaf = ConditionLeaf::create(QStringLiteral("cond_1"), tokens);
    auto* card = new ConditionRowCard(configFor(m_leaf, withParent, dark), m_host);
    // The cast relies on init() having given the host a QVBoxLayout. Index 0 puts the card above
    // the stretch.
    static_cast<QVBoxLayout*>(m_host->layout())->insertWidget(0, card);
    card->show();
    // Lets the layout give the card its size. Slot, block and header rects are read right after
    // this and need the final geometry.
    QCoreApplication::processEvents();
    return card;
}

// Returns null for a null dialog, one that is not exposed in time, or one that holds no such
// sheet. Callers can therefore check a single pointer for all of these.
template <class Sheet>
Sheet* TstConditionRowCard::sheetOf(AdaptiveSheetDialog* dialog)
{
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog->findChild<Sheet*>();
}

// Goes through a real click on the slot's centre. It returns null if the sentence is hidden, the
// row has no such slot, or the sheet is of another type.
template <class Sheet>
Sheet* TstConditionRowCard::openSlot(ConditionRowCard* card, SlotRole role)
{
    const QRectF r = card->sentence()->slotRect(role);
    // An empty rect means that this kind of row has no slot for the role. Clicking its centre
    // would hit some other spot of the sentence.
    if (r.isEmpty() || !card->sentence()->isVisible())
        return nullptr;
    click(card->sentence(), r.center());
    auto* dialog = test::shownDialog<AdaptiveSheetDialog>();
    // The dialog on screen must be the one the card says it opened, so a dialog left from
    // elsewhere is not taken for this slot's sheet.
    return dialog == card->openSheet() ? sheetOf<Sheet>(dialog) : nullptr;
}

template <class Sheet>
Sheet* TstConditionRowCard::openBlock(ConditionRowCard* card, int index)
{
    RowBlockList* blocks = card->blocks();
    if (!blocks || !blocks->isVisible())
        return nullptr;
    // Clicks a quarter of the width in from the left edge: a block 80 wide at x 10 has its centre
    // at 50 and is clicked at 30. The close mark is a separate click area inside the list, and a
    // hit there would remove the block instead of opening its sheet.
    click(blocks, blocks->blockRect(index).center() - QPointF(blocks->blockRect(index).width() / 4, 0));
    auto* dialog = test::shownDialog<AdaptiveSheetDialog>();
    return dialog == card->openSheet() ? sheetOf<Sheet>(dialog) : nullptr;
}

// The rect is asked for at the moment of the click, so it follows the current layout and scale.
// Callers ask for parts the header shows at that time.
void TstConditionRowCard::clickHeader(ConditionRowCard* card, HeaderPart part)
{
    click(card->header(), card->header()->partRect(part).center());
}

// The search narrows the list first, then the row is found by its exact code. Text alone is not
// enough: "MA5" is also part of "VolMA5". False means that the picker does not offer the code.
bool TstConditionRowCard::pickIndicator(IndicatorPicker* picker, const QString& code)
{
    picker->searchField()->setText(code);
    IndicatorListView* list = picker->list();
    for (int i = 0; i < list->entries().size(); ++i) {
        if (list->entries().at(i).value == code) {
            // The scroll has to come before rowRect() is read, because the rect is in viewport
            // coordinates and moves with the scroll position.
            list->scrollTo(list->model()->index(i, 0));
            // An item view takes its mouse events on the viewport, so the click goes there and not
            // to the list widget.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(i).center());
            return true;
        }
    }
    return false;
}

// Empties the field by key, types the text and confirms. Real key events send even "abc" through
// the field's own input handling, which setText() would bypass.
bool TstConditionRowCard::enterNumber(NumberInput* input, const QString& text)
{
    if (!input)
        return false;
    input->field()->selectAll();
    QTest::keyClick(input->field(), Qt::Key_Backspace);
    QTest::keyClicks(input->field(), text);
    QTest::mouseClick(input->confirmButton(), Qt::LeftButton);
    return true;
}

// The dialog may be deleted as it closes, so a guarded pointer is watched: it turns null on
// deletion instead of dangling. A null argument counts as closed at once, which covers a card that
// has already let go of its sheet. The wait ends after 3 seconds.
bool TstConditionRowCard::waitClosed(AdaptiveSheetDialog* dialog)
{
    QPointer<AdaptiveSheetDialog> guard(dialog);
    return QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 3000);
}

// ---- What a row reads

void TstConditionRowCard::rowsRead_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<QString>("sentence"); // empty: the blocks show
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("compareSwitch");
    // In both switch columns an empty text means that the header has no such switch at all.
    QTest::addColumn<QString>("viewSwitch");

    QTest::newRow("golden cross") << Row{ind("MA5"), op("OverUp"), ind("MA20")} << "当 [MA5] [向上穿过(金叉)] [MA20]" << "趋势金叉"
                                  << "改比数值" << "自由积木";
    // The unit belongs to the indicator and appears only in the slot's text. The token still holds
    // "3.0", and the final comparison in rowsRead() confirms it.
    QTest::newRow("compare with a constant, % unit") << Row{ind("Inc", "涨幅"), op(">="), num("3.0")}
                                                      << "当 [涨幅] [大于等于 (>=)] [3.0 %]" << "指标阈值" << "改比指标" << "自由积木";
    // "Gt" is another code for ">" and reads the same. Each side carries its own shift: 1 and 3
    // are shown as [T-1] and [T-3].
    QTest::newRow("compare indicators, shifted") << Row{ind("MA5", "MA5", 1), op("Gt"), ind("MA20", "MA20", 3)}
                                                  << "当 [MA5[T-1]] [大于 (>)] [MA20[T-3]]" << "均线对比" << "改比数值" << "自由积木";
    // Mask 5 is 1 + 4, so two tag names share one slot, followed by the shift. The row has nothing
    // to compare with, hence no compare switch.
    QTest::newRow("tag mask 5, two days back") << Row{tags(5, 2)} << "当 异动标签 包含 [缩量/知长[T-2]]" << "异动标签" << "" << "自由积木";
    // Five tokens become four slots: the "×" is not shown, and 的 and 倍 carry the multiplication in
    // words.
    QTest::newRow("volume above twice its average")
        << Row{ind("Volume", "成交量"), op(">"), ind("VolMA5", "5日均量"), math("*", "×"), num("2.0")}
        << "当 [成交量] [大于 (>)] [5日均量] 的 [2.0 倍]" << "放量突破" << "" << "自由积木";
    // One token fills three slots: the window, the comparator and the count.
    QTest::newRow("volume-multiple count") << Row{dv(2, 30)} << "当 [30 天] 内倍量次数 [大于等于 (>=)] [2 次]" << "倍量统计" << ""
                                           << "自由积木";
    // The zeros are replaced for display only. The leaf must still hold 0 and 0 afterwards.
    QTest::newRow("unset count and window read 2 and 30") << Row{dv(0, 0)} << "当 [30 天] 内倍量次数 [大于等于 (>=)] [2 次]"
                                                           << "倍量统计" << "" << "自由积木";
    QTest::newRow("RSI threshold, no unit") << Row{ind("RSI1", "RSI(6)"), op("<"), num("20")} << "当 [RSI(6)] [小于 (<)] [20]"
                                            << "指标阈值" << "改比指标" << "自由积木";
    // A pattern signal is a condition by itself, so one token makes a full sentence. The header
    // offers neither switch.
    QTest::newRow("pattern signal") << Row{ind("JUp", "J线向上")} << "当 [J线向上]" << "形态信号" << "" << "";
    // Brackets and a calculation on the left fit no sentence form, so all nine tokens show as
    // blocks.
    QTest::newRow("bracketed custom expression")
        << Row{bracket("("), ind("MA5"), math("+", "+"), ind("MA10"), bracket(")"), math("/", "÷"), num("2"), op(">"), ind("Close", "收盘价")}
        << "" << "自定义" << "" << "";
    // The same shape as the pattern row, one indicator alone, but a number without a comparison is
    // no condition and falls to the block view.
    QTest::newRow("one number indicator alone") << Row{ind("MA5")} << "" << "自定义" << "" << "";
}

// Builds the card and compares what it shows with the row's columns. Sentence and blocks exclude
// each other: exactly one of them is visible for each row.
void TstConditionRowCard::rowsRead()
{
    QFETCH(Row, tokens);
    QFETCH(QString, sentence);
    QFETCH(QString, badge);
    QFETCH(QString, compareSwitch);
    QFETCH(QString, viewSwitch);

    ConditionRowCard* card = makeCard(tokens);
    RowCardHeader* h = card->header();
    QCOMPARE(h->partText(HeaderPart::Badge), badge);
    QCOMPARE(h->partText(HeaderPart::Number), QStringLiteral("条件 2"));
    QCOMPARE(h->partText(HeaderPart::CompareSwitch), compareSwitch);
    QCOMPARE(h->hasPart(HeaderPart::CompareSwitch), !compareSwitch.isEmpty());
    QCOMPARE(h->partText(HeaderPart::ViewSwitch), viewSwitch);
    QCOMPARE(h->hasPart(HeaderPart::ViewSwitch), !viewSwitch.isEmpty());
    QCOMPARE(card->sentence()->isVisible(), !sentence.isEmpty());
    if (!sentence.isEmpty()) {
        QCOMPARE(sentenceText(card->sentence()), sentence);
        // The block list may not exist while the sentence is showing, so a missing list counts the
        // same as a hidden one.
        QVERIFY(!card->blocks() || !card->blocks()->isVisible());
    } else {
        QVERIFY(card->blocks() && card->blocks()->isVisible());
        // One block for each token, with none merged or hidden.
        QCOMPARE(card->blocks()->blockCount(), int(tokens.size()));
    }
    // Reading changes nothing.
    QCOMPARE(rowText(m_leaf->tokens), rowText(tokens));
    QVERIFY(m_log.isEmpty());
}

// The tooltips are listed in header order, so a wrong order fails as well as a missing button.
void TstConditionRowCard::parentGroupAndActions_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("tooltips");
    QTest::newRow("in a group") << true << "条件 2" << QStringList{"复制条件", "另存为常用组合", "删除此条件"};
    QTest::newRow("no parent group") << false << "条件 1" << QStringList{"另存为常用组合", "删除此条件"};
}

void TstConditionRowCard::parentGroupAndActions()
{
    QFETCH(bool, withParent);
    QFETCH(QString, number);
    QFETCH(QStringList, tooltips);

    ConditionRowCard* card = makeCard(Row{ind("MA5"), op("OverUp"), ind("MA20")}, withParent);
    RowCardHeader* h = card->header();
    QCOMPARE(h->partText(HeaderPart::Number), number);
    QStringList shown;
    // Parts without a tooltip are skipped, which leaves the action buttons in the order parts()
    // gives them.
    for (HeaderPart p : h->parts())
        if (!h->partToolTip(p).isEmpty())
            shown << h->partToolTip(p);
    QCOMPARE(shown, tooltips);

    // Every action button plays the light haptic before it acts.
    QStringList expected;
    if (withParent) {
        const int before = m_haptics->light;
        clickHeader(card, HeaderPart::Duplicate);
        QCOMPARE(m_haptics->light, before + 1);
        expected << QStringLiteral("duplicate");
    }
    // A new baseline, since the duplicate click above may already have raised the count.
    const int before = m_haptics->light;
    clickHeader(card, HeaderPart::SaveAsCombination);
    QCOMPARE(m_haptics->light, before + 1);
    expected << QStringLiteral("save");
    // Delete is not clicked here because it opens a dialog first; deleteAsksFirst() covers it.
    QCOMPARE(m_log, expected);
}

void TstConditionRowCard::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void TstConditionRowCard::deleteAsksFirst()
{
    QFETCH(bool, confirm);
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op("OverUp"), ind("MA20")});
    const int before = m_haptics->light;
    clickHeader(card, HeaderPart::Delete);
    // The tap belongs to the click on the button and comes before the question is answered, so it
    // counts even if the user cancels.
    QCOMPARE(m_haptics->light, before + 1);
    auto* dialog = test::shownDialog<ConfirmDialog>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->contentLabel()->text().contains(QStringLiteral("确认要删除该条件表达式吗？")));
    // In the danger style: the confirming button is filled with the theme's danger colour.
    const QImage button = dialog->confirmButton()->grab().toImage();
    // Samples a pixel near the top edge at half the width, where the fill shows, and not the
    // middle, where the label's glyphs lie. rgb() drops the alpha, so just the colours are
    // compared.
    QCOMPARE(QColor(button.pixel(button.width() / 2, 3)).rgb(), ThemeTokens::current().danger.rgb());
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认删除"));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("取消"));
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
    // Cancelling leaves the log empty; confirming calls onDelete once. Taking the row out of its
    // group is left to that callback, which only logs here.
    QCOMPARE(m_log, confirm ? QStringList{QStringLiteral("delete")} : QStringList{});
    // The card removes nothing itself.
    QCOMPARE(m_leaf->tokens.size(), 3);
}

void TstConditionRowCard::errorFrame_data()
{
    QTest::addColumn<QString>("error");
    QTest::newRow("no error") << "";
    QTest::newRow("error") << "[买入条件]中拼装的公式有误：条件中缺少比较运算符";
}

// Uses one card for both cases: it is built without an error and then given a config through
// setConfig(), so the frame has to follow the config of a living card.
void TstConditionRowCard::errorFrame()
{
    QFETCH(QString, error);
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op("OverUp"), ind("MA20")});
    ConditionRowCardConfig c = configFor(m_leaf);
    // With no error the field is left unset, so the plain case also shows that a fresh config adds
    // no frame.
    if (!error.isEmpty())
        c.errorText = error;
    card->setConfig(c);
    QCoreApplication::processEvents();
    const QColor red = QColor::fromRgba(0xFFFF5252);
    if (error.isEmpty()) {
        // Without an error the line may be missing or merely hidden.
        QVERIFY(!card->errorLine() || !card->errorLine()->isVisible());
        QCOMPARE(card->borderWidth(), 0.8);
        QCOMPARE(card->backgroundColor(), QColor(Qt::white));
        return;
    }
    QVERIFY(card->errorLine()->isVisible());
    QCOMPARE(card->errorLine()->text(), error);
    QCOMPARE(card->borderWidth(), 1.2);
    QCOMPARE(card->borderColor().rgb(), red.rgb());
    // Half opacity is 0.5 * 255 = 127.5, which rounds to 128.
    QCOMPARE(card->borderColor().alpha(), qRound(0.5 * 255));
    // White with 4 % of the red over it.
    QCOMPARE(card->backgroundColor().green(), qRound(255 * 0.96 + red.green() * 0.04));
    // Through the real grab: the line's pixels are that red.
    const QImage shot = card->errorLine()->grab().toImage();
    // One pixel of the exact red is enough. The smoothed edges of the glyphs are blends, so most
    // of the line can't be expected to match.
    bool sawRed = false;
    for (int y = 0; y < shot.height() && !sawRed; ++y)
        for (int x = 0; x < shot.width() && !sawRed; ++x)
            sawRed = QColor(shot.pixel(x, y)).rgb() == red.rgb();
    QVERIFY(sawRed);
}

// A config given to a living card must be read anew without replacing its child widgets or falling
// back to the sentence.
void TstConditionRowCard::reconfiguredInPlace()
{
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op("OverUp"), ind("MA20")});
    clickHeader(card, HeaderPart::ViewSwitch);
    QVERIFY(card->blockView());
    // These pointers are kept to compare later: equal addresses show that the header and the block
    // list were reused and not rebuilt.
    RowCardHeader* header = card->header();
    RowBlockList* blocks = card->blocks();

    // The editor changed the row and renumbered it: the same card reads it anew, the view stays.
    m_leaf->tokens = {ind("Inc", "涨幅"), op(">="), num("3.0")};
    ConditionRowCardConfig c = configFor(m_leaf);
    c.index = 5;
    card->setConfig(c);
    // The leaf was changed directly, without the card, so it is this setConfig() call that makes
    // the new tokens visible.
    QCOMPARE(card->header(), header);
    QCOMPARE(card->blocks(), blocks);
    QVERIFY(card->blockView());
    QCOMPARE(card->semantic().type, SemanticConditionType::IndicatorCompareConstant);
    QCOMPARE(header->partText(HeaderPart::Number), QStringLiteral("条件 5"));
    // The row went from comparing with an indicator to comparing with a number, so the switch now
    // offers the opposite, 改比指标 instead of 改比数值.
    QCOMPARE(header->partText(HeaderPart::CompareSwitch), QStringLiteral("改比指标"));
    // A block shows the bare constant; the sentence would read "3.0 %" for the same token.
    QCOMPARE(blocks->blockText(2), QStringLiteral("3.0"));
    QCOMPARE(card->key(), QStringLiteral("cond_1"));
    // Neither the view switch nor the new config counts as an edit.
    QVERIFY(m_log.isEmpty());
}

// Follows one row from the sentence to the blocks and then, by removing tokens, to a row that has
// no sentence form any more.
void TstConditionRowCard::blockViewTurnedCustom()
{
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op("OverUp"), ind("MA20")});
    const int selection = m_haptics->selection;
    clickHeader(card, HeaderPart::ViewSwitch);
    // Switching the view gives the selection tick, not the light tap of the action buttons.
    QCOMPARE(m_haptics->selection, selection + 1);
    QVERIFY(card->blockView());
    QVERIFY(!card->sentence()->isVisible());
    RowBlockList* blocks = card->blocks();
    QVERIFY(blocks && blocks->isVisible());
    // The switch names the view it leads to: 语义视图 while the blocks show, 自由积木 while the sentence
    // shows.
    QCOMPARE(card->header()->partText(HeaderPart::ViewSwitch), QStringLiteral("语义视图"));
    QCOMPARE(card->header()->viewSwitchInk(), card->config().accentColor);
    QCOMPARE(blocks->hintText(), QStringLiteral("提示：点击任意积木可修改参数，长按积木可拖动调整顺序"));
    QCOMPARE(blocks->addChipText(), QStringLiteral("组件"));
    QVERIFY(m_log.isEmpty()); // the view is no edit

    // Removing the right side leaves MA5 OverUp: a custom expression, still shown as blocks.
    QVERIFY(blocks->hasCloseMark(2));
    click(blocks, blocks->closeRect(2).center());
    QCOMPARE(rowText(m_leaf->tokens), QStringLiteral("MA5 OverUp(向上穿过(金叉))"));
    // The removal is the first edit of this test, so the log holds exactly its two callbacks.
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    QCOMPARE(card->semantic().type, SemanticConditionType::CustomExpression);
    // A custom expression has no sentence to go back to, so the view switch goes, and the compare
    // switch with it.
    QVERIFY(!card->header()->hasPart(HeaderPart::ViewSwitch));
    QVERIFY(!card->header()->hasPart(HeaderPart::CompareSwitch));
    QCOMPARE(card->header()->partText(HeaderPart::Badge), QStringLiteral("自定义"));
    QVERIFY(card->blockView());
    QVERIFY(blocks->isVisible());

    // The last block has no close mark.
    click(blocks, blocks->closeRect(1).center());
    // The close mark at index 1 took away the operator and left MA5. A row can't be emptied this
    // way, since the one block that remains has no mark to click.
    QCOMPARE(blocks->blockCount(), 1);
    QVERIFY(!blocks->hasCloseMark(0));
    QVERIFY(blocks->closeRect(0).isEmpty());
}

// In a narrow window the header shrinks its parts to fit and does not wrap or clip them.
void TstConditionRowCard::headerScalesDown()
{
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op("OverUp"), ind("MA20")});
    RowCardHeader* h = card->header();
    QCOMPARE(h->scale(), 1.0);
    QCOMPARE(h->height(), RowCardHeader::kHeight);
    m_fx.window->resize(360, 600);
    // The new width arrives with later layout events, so the check is retried. The host's margins
    // take 48 of the 360 pixels, which leaves at most 312 for the card.
    QTRY_VERIFY(h->width() < h->naturalWidth());
    QVERIFY(h->scale() < 1.0);
    // One line still, every part inside the header, the buttons still answer.
    QCOMPARE(h->height(), RowCardHeader::kHeight);
    // partRect() has to return the scaled place. If it gave the natural one, parts at the right
    // would lie outside the header and clicks would miss them.
    for (HeaderPart p : h->parts())
        QVERIFY(QRectF(h->rect()).contains(h->partRect(p)));
    clickHeader(card, HeaderPart::SaveAsCombination);
    QCOMPARE(m_log, QStringList{QStringLiteral("save")});
}

// ---- Slots

void TstConditionRowCard::relationSheet_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("marked");
    // Listed in the order the sheet shows them, with the two crosses first, so mid(2) leaves the
    // six comparators.
    const QStringList all{"OverUp", "OverDown", ">", ">=", "<", "<=", "==", "!="};
    const QStringList noCross = all.mid(2);
    QTest::newRow("cross row: all eight") << Row{ind("MA5"), op("OverDown"), ind("MA20")} << all << "OverDown";
    QTest::newRow("compare-indicator row: all eight") << Row{ind("MA5"), op("<"), ind("MA20")} << all << "<";
    // The row stores the code "Gte" while the sheet lists ">=", so the current mark has to treat
    // the two as equal.
    QTest::newRow("Gte marks >=") << Row{ind("Inc", "涨幅"), op("Gte"), num("3.0")} << noCross << ">=";
    QTest::newRow("scaled row: no crosses") << Row{ind("Volume"), op(">"), ind("VolMA5"), math("*", "×"), num("2.0")} << noCross << ">";
    // This row has no operator token. The mark comes from the comparator stored inside the count
    // block.
    QTest::newRow("count row: no crosses") << Row{dv(2, 30, QStringLiteral("<="))} << noCross << "<=";
}

void TstConditionRowCard::relationSheet()
{
    QFETCH(Row, tokens);
    QFETCH(QStringList, offered);
    QFETCH(QString, marked);
    ConditionRowCard* card = makeCard(tokens);
    // The sheet is opened and read but nothing is chosen, so this test looks at its contents
    // alone.
    auto* sheet = openSlot<RelationPicker>(card, SlotRole::Operator);
    QVERIFY(sheet);
    QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("选择关系运算符"));
    QCOMPARE(sheet->sheetSize().maxWidth, 460.0);
    QCOMPARE(sheet->sheetSize().heightFactor, 0.72);
    QStringList values;
    // Collects every marked row instead of stopping at the first, so no mark or two marks both
    // fail.
    QStringList current;
    for (RelationOptionRow* r : sheet->rows()) {
        values << r->option().value;
        if (r->isCurrent()) {
            current << r->option().value;
            QCOMPARE(r->labelColor(), card->config().accentColor);
        }
    }
    QCOMPARE(values, offered);
    QCOMPARE(current, QStringList{marked});
    QCOMPARE(sheet->row(QStringLiteral(">="))->displayedLabel(), QStringLiteral("大于等于 (>=)"));
    QCOMPARE(sheet->row(QStringLiteral(">="))->displayedDescription(), QStringLiteral("大于或触碰目标数值"));
    // The cross rows are looked up only where they are offered. The sheet's wording, 金叉突破, is
    // longer than the 金叉 stored in the token.
    if (offered.contains(QStringLiteral("OverUp"))) {
        QCOMPARE(sheet->row(QStringLiteral("OverUp"))->displayedLabel(), QStringLiteral("向上穿过 (金叉突破)"));
        QCOMPARE(sheet->row(QStringLiteral("OverDown"))->displayedDescription(), QStringLiteral("当前周期向下跌破目标线位"));
    }
}

void TstConditionRowCard::operatorSlot_data()
{
    QTest::addColumn<bool>("barePeers"); // a catalogue without default peers
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("sentence");

    // The token stores the short label 金叉, while the sentence writes the cross in full.
    QTest::newRow("comparable sides: a cross labelled 金叉") << false << Row{ind("MA5"), op(">"), ind("MA20")} << "OverUp"
                                                           << "MA5 OverUp(金叉) MA20" << "当 [MA5] [向上穿过(金叉)] [MA20]";
    QTest::newRow("death cross labelled 死叉") << false << Row{ind("MA5"), op("OverUp"), ind("MA20")} << "OverDown"
                                               << "MA5 OverDown(死叉) MA20" << "当 [MA5] [向下穿过(死叉)] [MA20]";
    // The right side stays. A comparator is stored with its long label, unlike a cross.
    QTest::newRow("a comparator on a cross row") << false << Row{ind("MA5"), op("OverUp"), ind("MA20")} << ">="
                                                 << "MA5 >=(大于等于 (>=)) MA20" << "当 [MA5] [大于等于 (>=)] [MA20]";
    // An RSI can't be crossed with MA20, so the right side is replaced by MA20's default peer,
    // MA60. The old shift of 2 belonged to the RSI and goes with it.
    QTest::newRow("incomparable: the entry's default peer, shift 0")
        << false << Row{ind("MA20"), op(">"), ind("RSI1", "RSI(6)", 2)} << "OverUp" << "MA20 OverUp(金叉) MA60" << "当 [MA20] [向上穿过(金叉)] [MA60]";
    // The same case without default peers: the category table supplies MA20 for MA5.
    QTest::newRow("incomparable, no default peer: MA20 by category")
        << true << Row{ind("MA5"), op(">"), ind("RSI1", "RSI(6)", 2)} << "OverUp" << "MA5 OverUp(金叉) MA20" << "当 [MA5] [向上穿过(金叉)] [MA20]";
    // MA20 can't cross itself, so the table names another line for it.
    QTest::newRow("incomparable, no default peer: MA20 crosses 知行长线")
        << true << Row{ind("MA20"), op(">"), ind("RSI1", "RSI(6)")} << "OverUp" << "MA20 OverUp(金叉) ZxLong(知行长线)"
        << "当 [MA20] [向上穿过(金叉)] [知行长线]";
    QTest::newRow("MACD by category") << true << Row{ind("DEA"), op(">"), ind("Close", "收盘价")} << "OverDown"
                                      << "DEA OverDown(死叉) DIFF" << "当 [DEA] [向下穿过(死叉)] [DIFF]";
    // With no peer to be found the cross can't be built, so the row becomes a plain threshold, >=
    // 3.0, although a cross was chosen.
    QTest::newRow("no catalogue entry, no peer: >= 3.0") << false << Row{ind("Foo"), op(">"), ind("RSI1", "RSI(6)")} << "OverUp"
                                                         << "Foo >=(大于等于 (>=)) 3.0" << "当 [Foo] [大于等于 (>=)] [3.0]";
    QTest::newRow("compare-constant row") << false << Row{ind("Inc", "涨幅"), op(">="), num("3.0")} << "<"
                                          << "Inc(涨幅) <(小于 (<)) 3.0" << "当 [涨幅] [小于 (<)] [3.0 %]";
    // The choice goes into the block's own comparator. The row stays one token, with "#3/20" kept
    // and only ">=" turned into "!=".
    QTest::newRow("count row keeps its count") << false << Row{dv(3, 20)} << "!=" << "DvHistory(倍量统计)#3/20!="
                                               << "当 [20 天] 内倍量次数 [不等于 (!=)] [3 次]";
}

void TstConditionRowCard::operatorSlot()
{
    QFETCH(bool, barePeers);
    QFETCH(Row, tokens);
    QFETCH(QString, choice);
    QFETCH(QString, after);
    QFETCH(QString, sentence);
    // Has to happen before the card is built and the sheet is used, as the peers are read from
    // this catalogue. cleanup() puts the built-in one back.
    if (barePeers)
        StrategySchema::setComponents(catalogueWithoutPeers());
    ConditionRowCard* card = makeCard(tokens);
    const int light = m_haptics->light;
    auto* sheet = openSlot<RelationPicker>(card, SlotRole::Operator);
    QVERIFY(sheet);
    // The slot and the opener each tap lightly.
    QCOMPARE(m_haptics->light, light + 2);
    // Makes sure that the choice is offered before it is clicked; row() is used as a pointer on
    // the next line.
    QVERIFY(sheet->row(choice));
    QTest::mouseClick(sheet->row(choice), Qt::LeftButton);
    QVERIFY(waitClosed(card->openSheet()));
    QCOMPARE(rowText(m_leaf->tokens), after);
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    // The card updates its own sentence after an edit: no setConfig() comes in between.
    QCOMPARE(sentenceText(card->sentence()), sentence);
}

void TstConditionRowCard::indicatorSlot_data()
{
    QTest::addColumn<Row>("tokens");
    // The role travels as an int and is cast back to SlotRole in the test, which spares the enum a
    // metatype of its own.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("initialCode");
    QTest::addColumn<bool>("excludesStandalone");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("badge");

    const Row compare{ind("MA5"), op(">"), num("3.0")};
    QTest::newRow("left: another indicator") << compare << int(SlotRole::LeftIndicator) << "MA5" << false << "RSI1"
                                             << "RSI1(RSI(6)) >(大于 (>)) 3.0" << "指标阈值";
    // A tag row has no comparison, so the operator and the constant are dropped. The mask starts
    // at 1, because a mask of 0 would name no tag.
    QTest::newRow("left YdTags: a one-token tag row, mask 1") << compare << int(SlotRole::LeftIndicator) << "MA5" << false << "YdTags"
                                                              << "YdTags(缩量)#1" << "异动标签";
    // The row's ">" is not lost: it moves into the count block as its comparator, next to the
    // default count 2 and window 30.
    QTest::newRow("left DvHistory: a count row") << compare << int(SlotRole::LeftIndicator) << "MA5" << false << "DvHistory"
                                                 << "DvHistory(倍量统计)#2/30>" << "倍量统计";
    QTest::newRow("left pattern signal: a pattern row") << compare << int(SlotRole::LeftIndicator) << "MA5" << false << "JUp"
                                                        << "JUp(J线向上)" << "形态信号";
    // A pattern signal has no number to compare with, so the right side's picker does not list
    // any.
    QTest::newRow("right side, pattern signals left out") << Row{ind("MA5"), op("OverUp"), ind("MA20")} << int(SlotRole::RightIndicator)
                                                          << "MA20" << true << "MA60" << "MA5 OverUp(向上穿过(金叉)) MA60" << "趋势金叉";
    // Only the right indicator changes; the "× 2.0" after it stays.
    QTest::newRow("scaled right side") << Row{ind("Volume", "成交量"), op(">"), ind("VolMA5", "5日均量"), math("*", "×"), num("2.0")}
                                       << int(SlotRole::RightIndicator) << "VolMA5" << true << "VolMA10"
                                       << "Volume(成交量) >(大于 (>)) VolMA10(10日均量) *(×) 2.0" << "放量突破";
    // One pattern replaces the other in place, so the shift of one day is kept as "@1".
    QTest::newRow("pattern row: another pattern in place") << Row{ind("JUp", "J线向上", 1)} << int(SlotRole::PatternIndicator) << "JUp"
                                                           << false << "JDown" << "JDown(J线向下)@1" << "形态信号";
    // A number indicator needs a comparison, so one is added: ">=" and "0.0". The operator's label
    // here is the short 大于等于, without the "(>=)" that the relation sheet stores.
    QTest::newRow("pattern row: a number indicator >= 0.0") << Row{ind("JUp", "J线向上")} << int(SlotRole::PatternIndicator) << "JUp"
                                                            << false << "MA5" << "MA5 >=(大于等于) 0.0" << "指标阈值";
}

void TstConditionRowCard::indicatorSlot()
{
    QFETCH(Row, tokens);
    QFETCH(int, role);
    QFETCH(QString, initialCode);
    QFETCH(bool, excludesStandalone);
    QFETCH(QString, pick);
    QFETCH(QString, after);
    QFETCH(QString, badge);
    ConditionRowCard* card = makeCard(tokens);
    auto* sheet = openSlot<IndicatorPicker>(card, SlotRole(role));
    QVERIFY(sheet);
    // J线 matches the label of the pattern signal JUp, which makes the offered list show whether
    // patterns are left out. pickIndicator() then replaces this search text with its own.
    sheet->searchField()->setText(QStringLiteral("J线"));
    bool offersPattern = false;
    for (const IndicatorEntry& e : sheet->offered())
        offersPattern = offersPattern || e.value == QLatin1String("JUp");
    // Checked in both directions: patterns must be missing on a right side and present elsewhere.
    QCOMPARE(offersPattern, !excludesStandalone);
    QVERIFY(pickIndicator(sheet, pick));
    QVERIFY(waitClosed(card->openSheet()));
    QCOMPARE(rowText(m_leaf->tokens), after);
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    QCOMPARE(card->header()->partText(HeaderPart::Badge), badge);
    Q_UNUSED(initialCode);
}

void TstConditionRowCard::numberSlot_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("presets");
    // The presets are compared as displayed, unit included, while the typed text and the stored
    // value carry none.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after"); // empty: refused, the row unchanged
    QTest::addColumn<QString>("formula");

    const Row inc{ind("Inc", "涨幅"), op(">="), num("3.0")};
    const QStringList incPresets{"1.0%", "2.0%", "3.0%", "5.0%", "7.0%", "9.5%"};
    QTest::newRow("value as entered") << inc << int(SlotRole::Value) << "设置 涨幅 目标阈值" << "3.0" << incPresets << "5.5"
                                      << "Inc(涨幅) >=(大于等于 (>=)) 5.5" << "Inc >= 5.5";
    QTest::newRow("value presets of RSI") << Row{ind("RSI1", "RSI(6)"), op("<"), num("20")} << int(SlotRole::Value)
                                          << "设置 RSI(6) 目标阈值" << "20" << QStringList{"15", "20", "30", "70", "80"} << "30"
                                          << "RSI1(RSI(6)) <(小于 (<)) 30" << "RSI1 < 30";
    // A threshold may be negative, so "-30" is stored here, while the count slot refuses "-2".
    QTest::newRow("value presets of VolInc") << Row{ind("VolInc", "成交量涨幅"), op(">"), num("100")} << int(SlotRole::Value)
                                             << "设置 成交量涨幅 目标阈值" << "100"
                                             << QStringList{"-50%", "-30%", "30%", "50%", "100%", "200%"} << "-30"
                                             << "VolInc(成交量涨幅) >(大于 (>)) -30" << "VolInc > -30";
    QTest::newRow("value of TurnoverRatio in %") << Row{ind("TurnoverRatio", "换手率"), op(">"), num("2.0")} << int(SlotRole::Value)
                                                << "设置 换手率 目标阈值" << "2.0" << QStringList{"0.0%", "1.0%", "2.0%"} << "3.5"
                                                << "TurnoverRatio(换手率) >(大于 (>)) 3.5" << "TurnoverRatio > 3.5";
    const Row scaled{ind("Volume", "成交量"), op(">"), ind("VolMA5", "5日均量"), math("*", "×"), num("2.0")};
    QTest::newRow("scale as entered") << scaled << int(SlotRole::Scale) << "设置倍数" << "2.0"
                                      << QStringList{"1.2倍", "1.5倍", "1.8倍", "2.0倍", "2.5倍", "3.0倍"} << "2.5"
                                      << "Volume(成交量) >(大于 (>)) VolMA5(5日均量) *(×) 2.5" << "Volume > VolMA5 * 2.5";
    const Row count{dv(3, 20)};
    const QStringList windowPresets{"5天", "10天", "20天", "30天", "60天"};
    const QStringList countPresets{"1次", "2次", "3次", "5次"};
    // Text that is no number does not refuse the edit: the window falls back to 30, and the count
    // of 3 stays.
    QTest::newRow("window abc stores 30") << count << int(SlotRole::Window) << "统计周期跨度" << "20" << windowPresets << "abc"
                                          << "DvHistory(倍量统计)#3/30>=" << "dvCount(30) >= 3";
    QTest::newRow("window 45") << count << int(SlotRole::Window) << "统计周期跨度" << "20" << windowPresets << "45"
                               << "DvHistory(倍量统计)#3/45>=" << "dvCount(45) >= 3";
    // The slot's sheet stores 500 as it is. The block sheet for the same field limits the window
    // to 1 to 250, as blockSheets_data() shows.
    QTest::newRow("window taken without a limit") << count << int(SlotRole::Window) << "统计周期跨度" << "20" << windowPresets << "500"
                                                  << "DvHistory(倍量统计)#3/500>=" << "dvCount(500) >= 3";
    // The count is stored whole: 1.5 ends as 2, with no warning, in contrast to the refused 0 and
    // -2 below.
    QTest::newRow("count 1.5 stores 2") << count << int(SlotRole::Count) << "目标倍量次数" << "3" << countPresets << "1.5"
                                        << "DvHistory(倍量统计)#2/20>=" << "dvCount(20) >= 2";
    QTest::newRow("count 5") << count << int(SlotRole::Count) << "目标倍量次数" << "3" << countPresets << "5"
                             << "DvHistory(倍量统计)#5/20>=" << "dvCount(20) >= 5";
    // A refusal still closes the sheet. The row stays as it was, no callback runs and a warning
    // toast explains why.
    QTest::newRow("count 0 refused") << count << int(SlotRole::Count) << "目标倍量次数" << "3" << countPresets << "0" << "" << "";
    QTest::newRow("count -2 refused") << count << int(SlotRole::Count) << "目标倍量次数" << "3" << countPresets << "-2" << "" << "";
    // A row that compares the count with its own 0 keeps that 0 when its window changes.
    QTest::newRow("three-token count 0 keeps its form")
        << Row{dv(0, 30), op("=="), num("0")} << int(SlotRole::Window) << "统计周期跨度" << "30" << windowPresets << "10"
        << "DvHistory(倍量统计)/10>= ==(等于 (==)) 0" << "dvCount(10) == 0";
}

void TstConditionRowCard::numberSlot()
{
    QFETCH(Row, tokens);
    QFETCH(int, role);
    QFETCH(QString, title);
    QFETCH(QString, initial);
    QFETCH(QStringList, presets);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, formula);
    ConditionRowCard* card = makeCard(tokens);
    auto* input = openSlot<NumberInput>(card, SlotRole(role));
    QVERIFY(input);
    QCOMPARE(input->header()->displayedTitle(), title);
    QCOMPARE(input->field()->text(), initial);
    QStringList shown;
    for (PickerChip* chip : input->presetChips())
        shown << chip->displayedText();
    QCOMPARE(shown, presets);
    // Drops earlier toasts, so the checks below see just what this entry caused.
    m_fx.presenter->clear();
    QVERIFY(enterNumber(input, typed));
    QVERIFY(waitClosed(card->openSheet()));
    if (after.isEmpty()) {
        QCOMPARE(rowText(m_leaf->tokens), rowText(tokens));
        QVERIFY(m_log.isEmpty());
        QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("请输入大于 0 的有效整数")});
        // toasts() gives the texts alone; the kind of the message has to be read from the recorded
        // event.
        QCOMPARE(m_fx.presenter->events.first().kind, ToastKind::Warning);
        return;
    }
    QCOMPARE(rowText(m_leaf->tokens), after);
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    // The formula is built from the tokens, so this also shows that the new number reached the
    // value and not merely the label.
    QCOMPARE(m_leaf->toFormulaText(), formula);
    // An accepted number says nothing. A fallback such as "abc" to 30 is silent too.
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TstConditionRowCard::tagSlot()
{
    // A mask of 0 opens on 缩量; ticking 低J and two days back stores mask 3 with its label.
    ConditionRowCard* card = makeCard(Row{tags(0)});
    // The stored mask is still 0; the sentence only shows 缩量 in its place.
    QCOMPARE(sentenceText(card->sentence()), QStringLiteral("当 异动标签 包含 [缩量]"));
    auto* picker = openSlot<SignalTagPicker>(card, SlotRole::Tags);
    QVERIFY(picker);
    QCOMPARE(picker->selection().choice().mask, 1);
    // The argument is the tag's bit and not its position. Ticking 2 on top of the preset 1 gives 1
    // | 2 = 3.
    QTest::mouseClick(picker->tagRow(2), Qt::LeftButton);
    picker->tapShift(2);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    QVERIFY(waitClosed(card->openSheet()));
    QCOMPARE(rowText(m_leaf->tokens), QStringLiteral("YdTags(缩量/低J)@2#3"));
    // The slot text carries the new shift as [T-2], in the same slot as the tag names.
    QCOMPARE(sentenceText(card->sentence()), QStringLiteral("当 异动标签 包含 [缩量/低J[T-2]]"));
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
}

void TstConditionRowCard::compareTargetSwitch_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<QString>("switchText");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("formula");
    // The constant gives way to MA20, and the comparator stays.
    QTest::newRow("改比指标 on a threshold") << Row{ind("Inc", "涨幅"), op(">="), num("3.0")} << "改比指标"
                                            << "Inc(涨幅) >=(大于等于 (>=)) MA20" << "Inc >= MA20";
    // A cross needs two lines, so against a number it turns into ">=", with 3.0 as the starting
    // value.
    QTest::newRow("改比数值 on a cross") << Row{ind("MA5"), op("OverUp"), ind("MA20")} << "改比数值" << "MA5 >=(大于等于 (>=)) 3.0"
                                        << "MA5 >= 3.0";
    // An ordinary comparator works against a number too and is kept. The left side's shift stays
    // as well and appears in the formula as the prefix "prev1_".
    QTest::newRow("改比数值 keeps a comparator") << Row{ind("MA5", "MA5", 1), op("<"), ind("MA20")} << "改比数值"
                                                << "MA5@1 <(小于 (<)) 3.0" << "prev1_MA5 < 3.0";
}

void TstConditionRowCard::compareTargetSwitch()
{
    QFETCH(Row, tokens);
    QFETCH(QString, switchText);
    QFETCH(QString, after);
    QFETCH(QString, formula);
    ConditionRowCard* card = makeCard(tokens);
    QCOMPARE(card->header()->partText(HeaderPart::CompareSwitch), switchText);
    const int light = m_haptics->light;
    clickHeader(card, HeaderPart::CompareSwitch);
    // The switch acts at once, without a sheet, so there is a single tap and nothing to wait for
    // before the row is read.
    QCOMPARE(m_haptics->light, light + 1);
    QCOMPARE(rowText(m_leaf->tokens), after);
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    QCOMPARE(m_leaf->toFormulaText(), formula);
}

// ---- Blocks

void TstConditionRowCard::blockTaps_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("afterEachTap");
    // Four taps go once round and return to the sign the row began with: + to -, to ×, to ÷, and
    // back to +.
    QTest::newRow("arithmetic cycles") << Row{ind("MA5"), math("+", "+"), ind("MA10")} << 1
                                       << QStringList{"-", "*(×)", "/(÷)", "+"};
    // A sign outside the cycle enters it at "+", and the next tap goes on from there.
    QTest::newRow("an unknown sign becomes +") << Row{ind("MA5"), math("%", "%"), ind("MA10")} << 1 << QStringList{"+", "-"};
    QTest::newRow("brackets swap") << Row{bracket("("), ind("MA5"), op(">"), num("1")} << 0 << QStringList{")", "("};
}

// Covers the blocks that change on the tap itself. The rows used here are custom expressions, so
// the blocks show without the view switch.
void TstConditionRowCard::blockTaps()
{
    QFETCH(Row, tokens);
    QFETCH(int, index);
    QFETCH(QStringList, afterEachTap);
    ConditionRowCard* card = makeCard(tokens);
    RowBlockList* blocks = card->blocks();
    QVERIFY(blocks && blocks->isVisible());
    for (const QString& want : afterEachTap) {
        // Cleared before each tap, so every tap has to produce its own pair of callbacks.
        m_log.clear();
        click(blocks, blocks->blockRect(index).center() - QPointF(blocks->blockRect(index).width() / 4, 0));
        // Signs and brackets must not open a sheet; if one did, it would be on screen now.
        QVERIFY(!test::shownDialog<AdaptiveSheetDialog>());
        // Wraps the one token in a list so that rowText() can print it alone.
        QCOMPARE(rowText({m_leaf->tokens.at(index)}), want);
        QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    }
}

void TstConditionRowCard::blockSheets_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("input"); // typed, the indicator picked, the relation, or the tag bit ticked
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("blockText");

    // A custom row shows its blocks.
    const Row custom{ind("MA5"), math("+", "+"), num("2"), op(">"), ind("MA10")};
    QTest::newRow("constant") << custom << 2 << "7.5" << "MA5 + 7.5 >(大于 (>)) MA10" << "7.5";
    QTest::newRow("operator") << custom << 3 << "<=" << "MA5 + 2 <=(小于等于 (<=)) MA10" << "小于等于 (<=)";
    // The picked entry's name becomes the token's label, 异动标签. The block's text is built from the
    // mask instead and names the tag. The rest of the row stays, unlike the same pick in a
    // sentence slot.
    QTest::newRow("indicator picked: YdTags gets mask 1") << custom << 0 << "YdTags" << "YdTags(异动标签)#1 + 2 >(大于 (>)) MA10"
                                                          << "异动: 缩量";
    // The block comes with its defaults, count 2 and window 30. With an operator in front of it,
    // its text leaves out its own comparator and count.
    QTest::newRow("indicator picked: DvHistory gets its count")
        << custom << 4 << "DvHistory" << "MA5 + 2 >(大于 (>)) DvHistory(倍量)#2/30>=" << "30天倍量次数";
    // The trailing "+" keeps this from being a known sentence form, so the blocks show.
    const Row count{dv(2, 30), op(">="), num("3"), math("+", "+")};
    // Numbers outside 1 to 250 are moved to the nearer end: 0 becomes 1 here, and 999 becomes 250
    // in the next row.
    QTest::newRow("window 0 stores 1") << count << 0 << "0" << "DvHistory(倍量统计)#2/1>= >=(大于等于 (>=)) 3 +" << "1天倍量次数";
    QTest::newRow("window 999 stores 250") << count << 0 << "999" << "DvHistory(倍量统计)#2/250>= >=(大于等于 (>=)) 3 +"
                                           << "250天倍量次数";
    // Text that is no number gives 30 and is not clamped. No comparison follows this block, so its
    // text spells out its own one, ">= 2次".
    QTest::newRow("window abc stores 30") << Row{dv(2, 12), math("+", "+")} << 0 << "abc" << "DvHistory(倍量统计)#2/30>= +"
                                          << "30天倍量 >= 2次";
    QTest::newRow("tags: 缩量 and 低J") << Row{tags(1), math("+", "+")} << 0 << "2" << "YdTags(缩量/低J)#3 +" << "异动: 缩量/低J";
    // The picker opens with bit 1 set, since the mask is 0. Ticking 4 gives 1 | 4 = 5, so 缩量 is
    // stored although it was not clicked.
    QTest::newRow("tags: a mask of 0 opens on 缩量") << Row{tags(0), math("+", "+")} << 0 << "4" << "YdTags(缩量/知长)#5 +"
                                                   << "异动: 缩量/知长";
}

void TstConditionRowCard::blockSheets()
{
    QFETCH(Row, tokens);
    QFETCH(int, index);
    QFETCH(QString, input);
    QFETCH(QString, after);
    QFETCH(QString, blockText);
    ConditionRowCard* card = makeCard(tokens);
    const ConditionToken& t = tokens.at(index);
    // The token's kind decides which sheet has to open and how the input column is read. The
    // result is checked in the same way for all kinds after the switch.
    switch (tokenEditOf(t)) {
    case TokenEdit::Constant: {
        auto* sheet = openBlock<NumberInput>(card, index);
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("修改常数数值"));
        QStringList presets;
        for (PickerChip* chip : sheet->presetChips())
            presets << chip->displayedText();
        // General presets, because a constant in a custom expression is not tied to one indicator.
        // For the same reason no unit is shown.
        QCOMPARE(presets, (QStringList{"0", "1", "2", "3.0", "5.0", "10", "20", "30"}));
        QVERIFY(!sheet->unitLabel()->isVisible());
        QVERIFY(enterNumber(sheet, input));
        break;
    }
    case TokenEdit::Window: {
        auto* sheet = openBlock<NumberInput>(card, index);
        QVERIFY(sheet);
        QCOMPARE(sheet->header()->displayedTitle(), QStringLiteral("统计周期跨度"));
        // The sheet starts from the token's own window, such as 12, and not from the default of
        // 30.
        QCOMPARE(sheet->field()->text(), QString::number(t.dvDays));
        QVERIFY(enterNumber(sheet, input));
        break;
    }
    case TokenEdit::Operator: {
        auto* sheet = openBlock<RelationPicker>(card, index);
        QVERIFY(sheet);
        // A block offers all eight relations, crosses included, whatever the rest of the row looks
        // like. A slot's sheet is narrower where a cross makes no sense.
        QCOMPARE(sheet->rows().size(), 8);
        QTest::mouseClick(sheet->row(input), Qt::LeftButton);
        break;
    }
    case TokenEdit::Indicator: {
        auto* sheet = openBlock<IndicatorPicker>(card, index);
        QVERIFY(sheet);
        QVERIFY(pickIndicator(sheet, input));
        break;
    }
    case TokenEdit::SignalTags: {
        auto* sheet = openBlock<SignalTagPicker>(card, index);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->tagRow(input.toInt()), Qt::LeftButton);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        break;
    }
    // Signs and brackets change on the tap and have no sheet, so a data row that points at one is
    // a mistake in the table.
    default:
        QFAIL("no sheet for this block");
    }
    QVERIFY(waitClosed(card->openSheet()));
    QCOMPARE(rowText(m_leaf->tokens), after);
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    // blockText() is read from the card's current list, which shows that the blocks were redrawn
    // after the edit.
    QCOMPARE(card->blocks()->blockText(index), blockText);
}

// Starts from an unfinished row, MA5 and ">", which has no sentence form and therefore shows its
// blocks and the add chip.
void TstConditionRowCard::addBlock()
{
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op(">")});
    RowBlockList* blocks = card->blocks();
    click(blocks, blocks->addChipRect().center());
    auto* dialog = test::shownDialog<AdaptiveSheetDialog>();
    QVERIFY(dialog && dialog == card->openSheet());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The sheet's number field holds 3.0: "添加数值" hands it back, to the end of the row.
    auto* sheet = dialog->findChild<ComponentSheet*>();
    QVERIFY(sheet);
    QTest::mouseClick(sheet->palette()->constantButton(), Qt::LeftButton);
    QVERIFY(waitClosed(dialog));
    QCOMPARE(rowText(m_leaf->tokens), QStringLiteral("MA5 >(大于 (>)) 3.0"));
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
    // The appended 3.0 completes the comparison, so the card classifies the row anew and it is no
    // longer a custom expression.
    QCOMPARE(card->semantic().type, SemanticConditionType::IndicatorCompareConstant);
}

void TstConditionRowCard::drag_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("after");
    // The dragged block takes the place of the target: MA5 is taken out, MA10 and MA20 move up,
    // and MA5 goes in at index 2.
    QTest::newRow("first onto third") << 0 << 2 << "MA10 MA20 MA5";
    QTest::newRow("third onto first") << 2 << 0 << "MA20 MA5 MA10";
    QTest::newRow("second onto third") << 1 << 2 << "MA5 MA20 MA10";
    QTest::newRow("onto itself") << 1 << 1 << "MA5 MA10 MA20";
    // A target of -1 stands for a release at a spot outside the blocks.
    QTest::newRow("dropped off the blocks") << 0 << -1 << "MA5 MA10 MA20";
}

// Plays the whole gesture, press, hold, move and release, and checks what is shown at each stage
// before the row is compared.
void TstConditionRowCard::drag()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, after);
    ConditionRowCard* card = makeCard(Row{ind("MA5"), ind("MA10"), ind("MA20")});
    RowBlockList* blocks = card->blocks();
    // A little left of the centre, but still well inside the block.
    const QPoint start = (blocks->blockRect(from).center() - QPointF(8, 0)).toPoint();
    // For a drop off the blocks the end point is the top right corner of the list, 4 pixels in
    // from both edges.
    const QPoint end = to >= 0 ? (blocks->blockRect(to).center() - QPointF(8, 0)).toPoint() : QPoint(blocks->width() - 4, 4);
    const int selection = m_haptics->selection;
    QTest::mousePress(blocks, Qt::LeftButton, {}, start);
    // The drag starts only after the button has been held for a while. The retry keeps events
    // running so that this time can pass; moving at once would not start it.
    QTRY_VERIFY(blocks->isDragging());
    QCOMPARE(m_haptics->selection, selection + 1);
    QVERIFY(blocks->ghost());
    // 0.28 * 255 = 71.4, so the ghost's alpha is 71. The block left behind fades to 0.3 meanwhile.
    QCOMPARE(blocks->ghost()->fillColor().alpha(), qRound(0.28 * 255));
    QCOMPARE(blocks->blockOpacity(from), 0.3);
    QTest::mouseMove(blocks, end);
    if (to >= 0 && to != from) {
        QCOMPARE(blocks->dropTarget(), to);
        QCOMPARE(blocks->blockBorder(to), card->config().accentColor);
        QCOMPARE(blocks->blockBorderWidth(to), 1.5);
    } else {
        // Over the dragged block itself, or over none, there is no target and so nothing is marked
        // for the drop.
        QCOMPARE(blocks->dropTarget(), -1);
    }
    QTest::mouseRelease(blocks, Qt::LeftButton, {}, end);
    // The release ends the drag and removes the ghost at once, whether or not the block moved.
    QVERIFY(!blocks->isDragging());
    QVERIFY(!blocks->ghost());
    QCOMPARE(rowText(m_leaf->tokens), after);
    const bool moved = to >= 0 && to != from;
    QCOMPARE(m_log, (moved ? QStringList{"edited", "changed"} : QStringList{}));
    // One tick for picking the block up and a second one for a drop that changes the order. A drop
    // without effect gives no second tick.
    QCOMPARE(m_haptics->selection, selection + (moved ? 2 : 1));
}

// Takes four kinds of sheet and both ways out, Escape and the header's close button.
void TstConditionRowCard::dismissedSheetsChangeNothing_data()
{
    QTest::addColumn<Row>("tokens");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("escape"); // else the header's close button
    QTest::newRow("relation, Escape") << Row{ind("MA5"), op("OverUp"), ind("MA20")} << int(SlotRole::Operator) << true;
    QTest::newRow("indicator, close button") << Row{ind("MA5"), op("OverUp"), ind("MA20")} << int(SlotRole::LeftIndicator) << false;
    QTest::newRow("number, Escape") << Row{dv(2, 30)} << int(SlotRole::Count) << true;
    QTest::newRow("tags, close button") << Row{tags(3)} << int(SlotRole::Tags) << false;
}

void TstConditionRowCard::dismissedSheetsChangeNothing()
{
    QFETCH(Row, tokens);
    QFETCH(int, role);
    QFETCH(bool, escape);
    ConditionRowCard* card = makeCard(tokens);
    // The sheets' common base class is enough here, as findChild() also matches derived types. One
    // line can open any of the four.
    auto* sheet = openSlot<PickerSheetContent>(card, SlotRole(role));
    QVERIFY(sheet);
    // Kept before closing, because the card may have let go of the dialog by the time waitClosed()
    // looks.
    AdaptiveSheetDialog* dialog = card->openSheet();
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(sheet->findChild<SheetHeader*>()->closeButton(), Qt::LeftButton);
    QVERIFY(waitClosed(dialog));
    QCOMPARE(rowText(m_leaf->tokens), rowText(tokens));
    QVERIFY(m_log.isEmpty());
}

// An open sheet has to outlive its card: the number confirmed later must reach the leaf and both
// callbacks without touching the deleted widget.
void TstConditionRowCard::removedCardStillEdits()
{
    ConditionRowCard* card = makeCard(Row{ind("Inc", "涨幅"), op(">="), num("3.0")});
    auto* input = openSlot<NumberInput>(card, SlotRole::Value);
    QVERIFY(input);
    // Has to be read now, since the card can't be asked for its dialog after the delete below.
    AdaptiveSheetDialog* dialog = card->openSheet();
    // The editor rebuilt without this card while the sheet was open.
    delete card;
    QVERIFY(enterNumber(input, QStringLiteral("4.2")));
    QVERIFY(waitClosed(dialog));
    // The leaf is shared with the test, so the edit is visible here even though no card is left to
    // show it.
    QCOMPARE(rowText(m_leaf->tokens), QStringLiteral("Inc(涨幅) >=(大于等于 (>=)) 4.2"));
    QCOMPARE(m_log, (QStringList{"edited", "changed"}));
}

void TstConditionRowCard::rowChangedUnderOpenSheet()
{
    // A block sheet writes only while its index still holds the token it was opened on.
    ConditionRowCard* card = makeCard(Row{ind("MA5"), op(">"), num("3"), math("+", "+"), num("1")});
    // Index 2 is the constant 3. The row goes on with "+ 1", which makes it custom, so its blocks
    // are showing.
    auto* input = openBlock<NumberInput>(card, 2);
    QVERIFY(input);
    AdaptiveSheetDialog* dialog = card->openSheet();
    // With MA5 gone everything moves up by one, and index 2 now holds the "+". Writing the 8 there
    // would overwrite the sign instead of the constant.
    m_leaf->tokens.removeAt(0);
    const QString before = rowText(m_leaf->tokens);
    QVERIFY(enterNumber(input, QStringLiteral("8")));
    QVERIFY(waitClosed(dialog));
    QCOMPARE(rowText(m_leaf->tokens), before);
    QVERIFY(m_log.isEmpty());
}

// The first four rows use the built-in catalogue, where an entry names its own peer. The others
// clear those peers and go through the category table.
void TstConditionRowCard::defaultCrossPeer_data()
{
    QTest::addColumn<bool>("barePeers");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("peer"); // "code label", empty: none
    QTest::newRow("entry's peer with its label") << false << "RSI1" << "RSI2 RSI(12)";
    QTest::newRow("entry's peer, label from the catalogue") << false << "MA20" << "MA60 MA60";
    // A yes-or-no signal has no line to cross, so it has no peer even though the catalogue knows
    // it.
    QTest::newRow("boolean entry") << false << "JUp" << "";
    QTest::newRow("unknown code") << false << "Foo" << "";
    QTest::newRow("均线") << true << "MA5" << "MA20 MA20";
    // An indicator must not be paired with itself, so the category's usual answer, MA20, is
    // replaced for MA20.
    QTest::newRow("均线 MA20") << true << "MA20" << "ZxLong 知行长线";
    QTest::newRow("MACD DEA") << true << "DEA" << "DIFF DIFF";
    QTest::newRow("MACD") << true << "MACD" << "DEA DEA";
    // RSI2 and RSI3 name each other, which again keeps an indicator from being its own peer.
    QTest::newRow("RSI2") << true << "RSI2" << "RSI3 RSI(24)";
    QTest::newRow("RSI3") << true << "RSI3" << "RSI2 RSI(12)";
    QTest::newRow("ZLong") << true << "ZLong" << "ZShort 洗盘短线";
    QTest::newRow("ZShort") << true << "ZShort" << "ZLong 洗盘长线";
    QTest::newRow("D") << true << "D" << "K KDJ K";
    QTest::newRow("J") << true << "J" << "D KDJ D";
    QTest::newRow("ZxLongHit") << true << "ZxLongHit" << "ZxShortHit 知行短线趋势";
    QTest::newRow("趋势") << true << "ZxtHit" << "ZxLongHit 知行长线趋势";
    // A category the table does not cover gives no peer. operatorSlot() shows the result of having
    // none: a threshold instead of a cross.
    QTest::newRow("other category") << true << "Close" << "";
}

void TstConditionRowCard::defaultCrossPeer()
{
    QFETCH(bool, barePeers);
    QFETCH(QString, code);
    QFETCH(QString, peer);
    if (barePeers)
        StrategySchema::setComponents(catalogueWithoutPeers());
    // The namespace is needed: inside the class the plain name would find this test slot and not
    // the function under test.
    const std::optional<CrossPeer> p = tavo::defaultCrossPeer(code);
    // No peer becomes a null string, which QCOMPARE treats as equal to the empty text in the
    // table.
    QCOMPARE(p ? p->code + QLatin1Char(' ') + p->label : QString(), peer);
}

// Draws one card of each kind, in the light and the dark theme, and checks that both pictures
// could be saved. The looks themselves are not compared.
void TstConditionRowCard::screenshots()
{
    m_fx.window->resize(760, 1000);
    const QList<Row> rows{
        {ind("MA5"), op("OverUp"), ind("MA20")},
        {ind("Inc", "涨幅"), op(">="), num("3.0")},
        {tags(5, 2)},
        {ind("Volume", "成交量"), op(">"), ind("VolMA5", "5日均量"), math("*", "×"), num("2.0")},
        {dv(2, 30)},
        {ind("JUp", "J线向上")},
        {bracket("("), ind("MA5"), math("+", "+"), ind("MA10"), bracket(")"), math("/", "÷"), num("2"), op(">"), ind("Close", "收盘价")},
    };
    for (bool dark : {false, true}) {
        // The theme is set before the cards are built, so that they take their colours from it.
        test::setTestTheme(dark);
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, dark ? QColor::fromRgb(0xFF16161F) : QColor::fromRgb(0xFFF3F4F8));
        page->setPalette(pal);
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(20, 20, 20, 20);
        col->setSpacing(12);
        // Keeps the leaves of this pass alive until the page has been laid out and saved.
        QList<ConditionLeafPtr> leaves;
        for (int i = 0; i < rows.size(); ++i) {
            leaves << ConditionLeaf::create(QStringLiteral("cond_%1").arg(i), rows.at(i));
            // The first card is built as a row without a parent group, so the picture shows a
            // header without the duplicate button too. The index is then overwritten to number the
            // cards from 1.
            ConditionRowCardConfig c = configFor(leaves.last(), i > 0, dark);
            c.index = i + 1;
            // The second card carries an error, which puts the red frame and the message line into
            // the picture.
            if (i == 1)
                c.errorText = QStringLiteral("[买入条件]中拼装的公式有误：“金叉”左侧仅能指定单个指标");
            auto* card = new ConditionRowCard(c, page);
            col->addWidget(card);
            // The first card is switched to its blocks. The last row shows blocks by itself, so
            // the picture holds both a switched card and a custom one.
            if (i == 0)
                card->toggleView();
        }
        col->addStretch(1);
        m_fx.window->setCentralWidget(page);
        // The page needs its layout before it is grabbed, or the cards would be drawn without
        // their final sizes.
        QCoreApplication::processEvents();
        QVERIFY(!test::saveScreenshot(page, dark ? QStringLiteral("condition_row_cards_dark") : QStringLiteral("condition_row_cards"))
                     .isEmpty());
        // The window has replaced the host with this page, so the old pointer is dropped and can't
        // be used by mistake.
        m_host = nullptr;
    }
    // The theme is shared by the process, so the light one is put back after the dark pass.
    test::setTestTheme(false);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstConditionRowCard)
#include "tst_condition_row_card.moc"
