// The add-condition dialog, opened through its opener over a real window with the development
// server behind the client: the tabs, the eight templates and the leaves they build, the free
// assembly by clicks (categories, offsets, palette, constants), reordering by a held press and a
// drag of real mouse events, and the rules that turn components and blocks into tokens.
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "platform/facilities.h"
#include "platform/haptics.h"
#include "strategy/conditions/assembled_blocks.h"
#include "strategy/conditions/component_blocks.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/assembled_block_chip.h"
#include "strategy/conditions/ui/block_assembly_tab.h"
#include "strategy/conditions/ui/block_palette.h"
#include "strategy/conditions/ui/condition_tab_bar.h"
#include "strategy/conditions/ui/condition_template_card.h"
#include "strategy/conditions/ui/day_offset_bar.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/palette_block_button.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/selected_blocks_box.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "strategy/model/strategy_schema.h"
#include "text/language_controller.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Drives the add-condition dialog with mouse and key events and checks the condition leaf it hands
// back, the texts it shows and the haptic feedback it asks for. Each test opens the dialog through
// its opener, acts on the tab bar, template cards, palette or block row, then reads the result
// that the done callback left in a LeafOutcome. A counting haptics object, registered before each
// test, tells taps, selections and confirmations apart. Data-driven tests at the end call the
// block rules directly, without a dialog. The screenshots test saves pictures in both themes.
class CountingHaptics : public Haptics {
public:
    void lightImpact() override { ++light; }
    void selectionClick() override { ++selection; }
    void mediumImpact() override { ++medium; }
    int light = 0;
    int selection = 0;
    int medium = 0;
};

// What the opener's done received, and how often. Outlives the test function, so a dialog left
// open by a failed check can still close at tear-down.
class LeafOutcome {
public:
    int calls() const { return m_data->calls; }
    // Empty both before done has run and after a dismissal, so tests check calls() first. A filled
    // value still holds a pointer, which they check separately before using the leaf.
    const std::optional<ConditionLeafPtr>& value() const { return m_data->value; }
    std::function<void(std::optional<ConditionLeafPtr>)> done()
    {
        // The lambda holds its own share of the data, so a call that arrives after the LeafOutcome
        // has gone out of scope still writes to live memory.
        return [data = m_data](std::optional<ConditionLeafPtr> v) {
            ++data->calls;
            data->value = std::move(v);
        };
    }

private:
    struct Data {
        int calls = 0;
        std::optional<ConditionLeafPtr> value;
    };
    std::shared_ptr<Data> m_data = std::make_shared<Data>();
};

void clickButton(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

void clickTab(ConditionTabBar* bar, int index)
{
    // The segments are areas of one widget rather than buttons, so the click is aimed by position.
    // segmentRect is in fractional units and is rounded to a pixel here.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(index).center().toPoint());
}

// The row of the listed indicator with that code, clicked.
bool clickIndicator(BlockPalette* palette, const QString& code)
{
    // Only the category now shown is searched, so the caller has to select the right one first.
    // The result is false when the code is not listed, which is why callers wrap the call in
    // QVERIFY.
    IndicatorListView* list = palette->indicatorList();
    for (int i = 0; i < list->entries().size(); ++i) {
        if (list->entries().at(i).value != code)
            continue;
        // The click goes to the viewport, the child widget that receives mouse events in a Qt
        // scroll area.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(i).center());
        return true;
    }
    return false;
}

void typeInto(QLineEdit* field, const QString& text)
{
    // Selecting everything and pressing Backspace empties the field even when the text to type is
    // empty: keyClicks then sends nothing and the field stays blank.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QStringList chipTexts(const SelectedBlocksBox* box)
{
    QStringList out;
    for (const AssembledBlockChip* chip : box->chips())
        out << chip->displayedText();
    return out;
}

QStringList valuesOf(const QList<ConditionToken>& tokens)
{
    QStringList out;
    for (const ConditionToken& t : tokens)
        out << t.value;
    return out;
}

QString tokensJson(const ConditionLeafPtr& leaf)
{
    // Comparing the written JSON instead of the token objects also pins the key order and which
    // default fields are left out.
    return json::dump(leaf->toJson()["tokens"]);
}

StrategyComponent component(ComponentType type, const QString& label, const QString& value)
{
    // Only the three fields that the token rules are tested with are set; the others keep their
    // defaults.
    StrategyComponent c;
    c.type = type;
    c.label = label;
    c.value = value;
    return c;
}

} // namespace

class TstAddConditionDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void templates_data();
    void templates();
    void tabsOpenOnAssemblyAndKeepBlocks();
    void templateLeavesAreFresh();
    void traditionalTextsKeepTokenLabels();
    void closeRoutesGiveNothing_data();
    void closeRoutesGiveNothing();

    void assembleByClicks();
    void constantInput_data();
    void constantInput();
    void quickConstantFillsAndAppends();
    void confirmFollowsTheCount();
    void dragReorders_data();
    void dragReorders();
    void keyboardMovesAndRemoves();

    void blockLabels_data();
    void blockLabels();
    void tokenFromComponentRules_data();
    void tokenFromComponentRules();
    void moveBlockRule_data();
    void moveBlockRule();

    void screenshots();

private:
    // The parent is the fixture's window, so this can be used only after init() has set the
    // fixture up. The accent colour is fixed, which lets tests compare drawn colours with
    // context().accentColor.
    PickerContext context(bool dark = false) const { return PickerContext{m_fx.window.get(), QColor::fromRgb(0xFF448AFF), dark}; }
    // Opens the dialog through its opener; nullptr when it does not show.
    AddConditionDialog* open(LeafOutcome& out, bool dark = false)
    {
        // Two objects are involved: m_dialog is the sheet that is dismissed and has the barrier,
        // and the returned AddConditionDialog is the content found inside it. Opening costs one
        // light impact, so the light counts in the tests start from 1.
        m_dialog = showAddConditionDialog(context(dark), out.done());
        if (!m_dialog || !QTest::qWaitForWindowExposed(m_dialog))
            return nullptr;
        return m_dialog->findChild<AddConditionDialog*>();
    }

    test::ChartScreenFixture m_fx;
    // Shared with the Facilities registry, so the counters read here are the ones the dialog
    // raises.
    std::shared_ptr<CountingHaptics> m_haptics;
    // A plain pointer to the sheet opened last. It is replaced by the next open() and must not be
    // used once that sheet has closed.
    AdaptiveSheetDialog* m_dialog = nullptr;
};

void TstAddConditionDialog::init()
{
    // Qt Test runs init() before every test function and every data row, so each row gets its own
    // window, counters starting at zero and a reset schema.
    QVERIFY(m_fx.setUp(QSize(1280, 820)));
    m_haptics = std::make_shared<CountingHaptics>();
    Facilities::set<Haptics>(m_haptics);
    StrategySchema::resetForTests();
}

void TstAddConditionDialog::cleanup()
{
    // cleanup() also runs after a failed check, so the language, which belongs to a process-wide
    // object, is put back here and not at the end of the test that changes it.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    Facilities::remove<Haptics>();
    StrategySchema::resetForTests();
    // Dropped before the tear-down so that no pointer to a sheet remains once the window behind it
    // goes.
    m_dialog = nullptr;
    m_fx.tearDown();
}

// ---- templates -------------------------------------------------------------------------------

void TstAddConditionDialog::templates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("tokens"); // the JSON of the leaf's tokens

    // The extra text lands just before the closing brace and so has to bring its own comma:
    // ,"tagMask":1 after the value gives
    // {"type":"indicator","label":"缩量","value":"YdTags","tagMask":1}. The arguments are filled in
    // with a single arg() call, so a percent sign inside one of them would not be taken as a
    // placeholder.
    const auto tok = [](const char* type, const char* label, const char* value, const char* extra = "") {
        return QStringLiteral(R"({"type":"%1","label":"%2","value":"%3"%4})")
            .arg(QString::fromUtf8(type), QString::fromUtf8(label), QString::fromUtf8(value), QString::fromUtf8(extra));
    };
    const auto list = [](const QStringList& tokens) { return QLatin1Char('[') + tokens.join(QLatin1Char(',')) + QLatin1Char(']'); };
    // The cross operator is one token, but the formula spells it out in three parts: the left side
    // was below the right one a day earlier, is above it now, and has risen since that day.
    QTest::newRow("1 MA cross") << 0 << "均线金叉 (MA5 上穿 MA20)" << "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)"
                                << list({tok("indicator", "MA5", "MA5"), tok("operator", "金叉", "OverUp"), tok("indicator", "MA20", "MA20")});
    // Label and value differ here: the formula is built from Close and MA20, while the Chinese
    // labels are only for display.
    QTest::newRow("2 close over MA20")
        << 1 << "价格突破均线 (收盘价 上穿 MA20)" << "(prev1_Close < prev1_MA20 && Close > MA20 && Close > prev1_Close)"
        << list({tok("indicator", "收盘价", "Close"), tok("operator", "金叉", "OverUp"), tok("indicator", "20日均线", "MA20")});
    QTest::newRow("3 trend lines") << 2 << "知行多头排列 (知行短线 > 知行长线)" << "ZxShort > ZxLong"
                                   << list({tok("indicator", "知行短线", "ZxShort"), tok("operator", "大于", ">"),
                                            tok("indicator", "知行长线", "ZxLong")});
    // Shows that a leaf is not limited to left, operator, right: five tokens are written in order,
    // and the constant keeps its text 2.0 instead of becoming 2.
    QTest::newRow("4 volume surge") << 3 << "放量突破 (成交量 > 5日均量 × 2.0)" << "Volume > VolMA5 * 2.0"
                                    << list({tok("indicator", "成交量", "Volume"), tok("operator", "大于", ">"),
                                             tok("indicator", "5日均量", "VolMA5"), tok("mathOp", "×", "*"), tok("constant", "2.0", "2.0")});
    QTest::newRow("5 MACD cross") << 4 << "MACD 金叉 (DIFF 上穿 DEA)" << "(prev1_DIFF < prev1_DEA && DIFF > DEA && DIFF > prev1_DIFF)"
                                  << list({tok("indicator", "DIFF", "DIFF"), tok("operator", "金叉", "OverUp"), tok("indicator", "DEA", "DEA")});
    QTest::newRow("6 RSI oversold") << 5 << "RSI 超跌区间 (RSI(6) < 20.0)" << "RSI1 < 20.0"
                                    << list({tok("indicator", "RSI(6)", "RSI1"), tok("operator", "小于", "<"), tok("constant", "20.0", "20.0")});
    // tagMask 1 sets the lowest bit, which appears in the formula as the 1 that YdTags is masked
    // with.
    QTest::newRow("7 signal tag") << 6 << "异动标签 (缩量 / 低J / 金叉 / 蓄势 等10类)" << "((YdTags & 1) != 0)"
                                  << list({tok("indicator", "缩量", "YdTags", R"(,"tagMask":1)")});
    // The count lives in tagMask; the default window and comparator are not written.
    QTest::newRow("8 volume-multiple count") << 7 << "历史倍量统计 (支持 >= / == / < 等任意比较)" << "dvCount(30) >= 2"
                                             << list({tok("indicator", "倍量统计", "DvHistory", R"(,"tagMask":2)")});
}

void TstAddConditionDialog::templates()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, formula);
    QFETCH(QString, tokens);

    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    QCOMPARE(m_haptics->light, 1); // the opener
    clickTab(dialog->tabBar(), AddConditionDialog::TemplatesTab);
    QCOMPARE(dialog->activeTab(), 1);
    QVERIFY(dialog->templatesPage()->isVisible());
    // The index column of the rows points into this list, so adding or moving a template means
    // changing the rows as well.
    QCOMPARE(dialog->templateCards().size(), 8);
    ConditionTemplateCard* card = dialog->templateCards().at(index);
    QCOMPARE(card->displayedTitle(), title);
    QVERIFY(!card->displayedDescription().isEmpty());
    clickButton(card);
    // The card closes the dialog by itself, with no confirm step. The result may come after the
    // click returns, hence the retrying compare.
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(out.value() && *out.value());
    const ConditionLeafPtr leaf = *out.value();
    // The rest of the id differs from leaf to leaf, as templateLeavesAreFresh checks, so only the
    // prefix can be compared.
    QVERIFY(leaf->id.startsWith(QStringLiteral("cond_")));
    QCOMPARE(leaf->toFormulaText(), formula);
    QCOMPARE(tokensJson(leaf), tokens);
    QCOMPARE(m_haptics->light, 2); // and the tap
    QCOMPARE(m_haptics->selection, 1); // the tab switch
    QCOMPARE(m_haptics->medium, 0);
}

void TstAddConditionDialog::tabsOpenOnAssemblyAndKeepBlocks()
{
    {
        // The first opening has a block of its own, so its outcome and pointers are out of reach
        // when the dialog is opened a second time.
        LeafOutcome out;
        AddConditionDialog* dialog = open(out);
        QVERIFY(dialog);
        ConditionTabBar* tabs = dialog->tabBar();
        QCOMPARE(tabs->displayedLabel(0), QStringLiteral("自由选择与拖拽拼装"));
        QCOMPARE(tabs->displayedLabel(1), QStringLiteral("常用条件模板"));
        QCOMPARE(dialog->header()->displayedTitle(), QStringLiteral("添加量化条件"));
        QCOMPARE(dialog->activeTab(), 0);
        QVERIFY(dialog->assembly()->isVisible());
        QCOMPARE(tabs->labelColor(0), context().accentColor);
        QVERIFY(tabs->labelColor(1) != context().accentColor);
        // Half the track less its 3-unit margin on each side, under the active segment.
        QCOMPARE(tabs->highlightRect(), tabs->segmentRect(0));
        QCOMPARE(tabs->highlightRect().width(), (tabs->width() - 6) / 2.0);

        // The active segment: nothing, not even a click.
        clickTab(tabs, 0);
        QCOMPARE(m_haptics->selection, 0);
        QCOMPARE(dialog->activeTab(), 0);

        BlockAssemblyTab* assembly = dialog->assembly();
        // Chip 3 of the quick constants is "3.0", after "0", "1" and "2". One block is enough to
        // show later whether the row survives a tab switch.
        clickButton(assembly->palette()->quickChips().at(3));
        QCOMPARE(valuesOf(assembly->blocks()), QStringList{"3.0"});

        // The other one: the selection click, and the highlight slides over rather than jumps.
        clickTab(tabs, 1);
        QCOMPARE(m_haptics->selection, 1);
        QCOMPARE(dialog->activeTab(), 1);
        // Read straight after the click, before the event loop can move the highlight far. A
        // highlight that jumped would already be at the second segment and fail here; the next
        // line waits for it to arrive.
        QVERIFY(tabs->highlightRect().left() < tabs->segmentRect(1).left());
        QTRY_COMPARE(tabs->highlightRect(), tabs->segmentRect(1));
        QCOMPARE(tabs->labelColor(1), context().accentColor);
        clickTab(tabs, 1);
        QCOMPARE(m_haptics->selection, 1);

        clickTab(tabs, 0);
        QCOMPARE(m_haptics->selection, 2);
        QCOMPARE(valuesOf(assembly->blocks()), QStringList{"3.0"}); // kept across the switch
        QCOMPARE(chipTexts(assembly->blocksBox()), QStringList{"3.0"});

        // Left on the templates tab, with a changed state.
        clickTab(tabs, 1);
        m_dialog->dismiss();
        QTRY_COMPARE(out.calls(), 1);
        QVERIFY(!out.value());
    }
    // The result can arrive while the old sheet is still on screen. Waiting for it to go makes
    // sure that what is checked below belongs to the new one.
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    // Opened again: the assembly tab, nothing selected, the first category, offset 0, "3.0".
    LeafOutcome again;
    AddConditionDialog* dialog = open(again);
    QVERIFY(dialog);
    QCOMPARE(dialog->activeTab(), 0);
    BlockAssemblyTab* assembly = dialog->assembly();
    QVERIFY(assembly->isVisible());
    QVERIFY(assembly->blocks().isEmpty());
    // Category, offset and constant are not remembered between openings: each dialog starts from
    // the defaults.
    QCOMPARE(assembly->palette()->selectedCategory(), 0);
    QCOMPARE(assembly->palette()->shift(), 0);
    QCOMPARE(assembly->palette()->constantText(), QStringLiteral("3.0"));
    QVERIFY(assembly->palette()->categoryChips().at(0)->isSelected());
}

void TstAddConditionDialog::templateLeavesAreFresh()
{
    // The leaves are kept past the life of their dialogs, so the two rounds can be compared side
    // by side.
    QList<ConditionLeafPtr> leaves;
    for (int round = 0; round < 2; ++round) {
        LeafOutcome out;
        AddConditionDialog* dialog = open(out);
        QVERIFY(dialog);
        clickTab(dialog->tabBar(), 1);
        clickButton(dialog->templateCards().at(3));
        QTRY_COMPARE(out.calls(), 1);
        QVERIFY(out.value() && *out.value());
        leaves << *out.value();
        QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    }
    // Different objects with different ids but equal tokens: the template is built anew on each
    // tap, not handed out as one shared leaf.
    QVERIFY(leaves.at(0) != leaves.at(1));
    QVERIFY(leaves.at(0)->id != leaves.at(1)->id);
    QCOMPARE(leaves.at(0)->tokens, leaves.at(1)->tokens);
    // A change to one leaf's tokens leaves the other's alone.
    leaves[0]->tokens[4].value = QStringLiteral("3.0");
    // Token 4 is the constant 2.0 and token 0 the volume indicator, so the changes cover a token's
    // text and its offset.
    leaves[0]->tokens[0].shift = 2;
    QCOMPARE(leaves.at(1)->tokens.at(4).value, QStringLiteral("2.0"));
    QCOMPARE(leaves.at(1)->tokens.at(0).shift, 0);
    // A third leaf, straight from the template's builder, still has 2.0, so the edit did not reach
    // the template either.
    QCOMPARE(conditionTemplates().at(3).builder()->tokens.at(4).value, QStringLiteral("2.0"));
}

void TstAddConditionDialog::traditionalTextsKeepTokenLabels()
{
    // Set before opening, so the dialog is built with Traditional texts from the start. cleanup()
    // switches back.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    QCOMPARE(dialog->header()->displayedTitle(), QStringLiteral("添加量化條件"));
    QCOMPARE(dialog->tabBar()->displayedLabel(0), QStringLiteral("自由選擇與拖曳拼裝"));
    QCOMPARE(dialog->tabBar()->displayedLabel(1), QStringLiteral("常用條件範本"));
    clickTab(dialog->tabBar(), 1);
    ConditionTemplateCard* card = dialog->templateCards().at(1);
    QCOMPARE(card->displayedTitle(), QStringLiteral("價格突破均線 (收盤價 上穿 MA20)"));
    QCOMPARE(card->displayedDescription(), QStringLiteral("當日收盤價向上穿過20日均線，波段走強參考"));
    clickButton(card);
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(out.value() && *out.value());
    const QList<ConditionToken>& tokens = (*out.value())->tokens;
    // The card reads 收盤價, yet the token keeps the Simplified 收盘价: the script preference changes
    // what is displayed, not what goes into the leaf.
    QCOMPARE(tokens.at(0).label, QStringLiteral("收盘价"));
    QCOMPARE(tokens.at(1).label, QStringLiteral("金叉"));
    QCOMPARE(tokens.at(2).label, QStringLiteral("20日均线"));
}

void TstAddConditionDialog::closeRoutesGiveNothing_data()
{
    QTest::addColumn<QString>("route");
    // The names double as the route value that the test branches on. Anything other than the first
    // two is treated as Escape.
    for (const char* route : {"close button", "barrier", "escape"})
        QTest::newRow(route) << QString::fromLatin1(route);
}

void TstAddConditionDialog::closeRoutesGiveNothing()
{
    QFETCH(QString, route);
    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    // Blocks in the row do not leak out of a dismissed dialog.
    clickButton(dialog->assembly()->palette()->comparatorChips().at(0));
    // Makes sure that there really is a block to lose; with an empty row the check on the result
    // would prove little.
    QCOMPARE(dialog->assembly()->blocks().size(), 1);
    if (route == QLatin1String("close button")) {
        clickButton(dialog->header()->closeButton());
    } else if (route == QLatin1String("barrier")) {
        QVERIFY(m_dialog->barrier());
        QTest::mouseClick(m_dialog->barrier(), Qt::LeftButton, {}, QPoint(6, 6));
    } else {
        // A key event needs a receiver. The sheet may have no focused child, and then the key goes
        // to the sheet itself.
        QWidget* focus = m_dialog->focusWidget() ? m_dialog->focusWidget() : m_dialog;
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(!out.value());
    // A short wait gives a second, late call of done the chance to show up before the count is
    // checked again.
    QTest::qWait(50);
    QCOMPARE(out.calls(), 1);
    QCOMPARE(m_haptics->medium, 0);
}

// ---- free assembly ---------------------------------------------------------------------------

void TstAddConditionDialog::assembleByClicks()
{
    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    BlockAssemblyTab* assembly = dialog->assembly();
    BlockPalette* palette = assembly->palette();
    QCOMPARE(palette->categories().first(), QStringLiteral("关系与算术"));
    // The first category, with comparators, arithmetic and constants, is put in front of the
    // schema's indicator categories, so palette index 1 is indicator category 0.
    QCOMPARE(palette->categories().mid(1), indicatorCategories());
    QCOMPARE(palette->categoryChips().size(), palette->categories().size());
    QVERIFY(!palette->showsIndicators());
    QCOMPARE(palette->paletteHeadings(), (QStringList{"关系比较符", "算术运算与括号", "添加常数数值"}));
    QStringList comparators;
    for (PaletteBlockButton* chip : palette->comparatorChips())
        comparators << chip->displayedText();
    QCOMPARE(comparators, (QStringList{"大于 (>) (Gt)", "大于等于 (>=) (Gte)", "小于 (<) (Lt)", "小于等于 (<=) (Lte)", "等于 (==) (Eq)",
                                       "不等于 (!=) (NEq)", "金叉 (OverUp)", "死叉 (OverDown)"}));
    QStringList arithmetic;
    for (PaletteBlockButton* chip : palette->arithmeticChips())
        arithmetic << chip->displayedText();
    QCOMPARE(arithmetic, (QStringList{"+", "-", "*", "/", "(", ")"})); // not 自定义数值, no nested groups
    QCOMPARE(palette->quickChips().size(), 10);
    // With no blocks in the row, the button is disabled and its text says what to do first.
    QVERIFY(!assembly->confirmButton()->isEnabled());
    QCOMPARE(assembly->confirmButton()->text(), QStringLiteral("请先点选上方积木组件"));

    // 收盘价 of 价格与基础 at the first offset.
    const int price = int(palette->categories().indexOf(QStringLiteral("价格与基础")));
    const int ma = int(palette->categories().indexOf(QStringLiteral("均线")));
    // indexOf gives -1 for a missing name, and 0 is the operator category, so only an index above
    // 0 is an indicator category.
    QVERIFY(price > 0 && ma > 0);
    clickButton(palette->categoryChips().at(price));
    QVERIFY(palette->showsIndicators());
    QCOMPARE(palette->offsetBar()->filledShift(), std::optional<int>(0));
    QVERIFY(clickIndicator(palette, QStringLiteral("Close")));
    // 昨日(T-1), then a comparator: the offset is not a comparator's.
    clickButton(palette->offsetBar()->chip(1));
    clickButton(palette->categoryChips().at(0));
    clickButton(palette->comparatorChips().at(0));
    // MA20 of 均线: the offset held across the categories.
    clickButton(palette->categoryChips().at(ma));
    QCOMPARE(palette->offsetBar()->filledShift(), std::optional<int>(1));
    for (const StrategyComponent& c : palette->listedIndicators())
        QCOMPARE(c.category, QStringLiteral("均线"));
    // The list now shows another category than when Close was picked, so MA20 is found only
    // because 均线 was selected first.
    QVERIFY(clickIndicator(palette, QStringLiteral("MA20")));

    // The offset is fixed at the moment a block is added: 收盘价 was picked at offset 0 and stays
    // without a suffix although the bar has moved to T-1 since.
    QCOMPARE(chipTexts(assembly->blocksBox()), (QStringList{"收盘价", "大于 (>)", "MA20[T-1]"}));
    QCOMPARE(assembly->blocksBox()->heading()->text(), QStringLiteral("已选积木 (3) · 长按可拖动调整位置"));
    QCOMPARE(assembly->confirmButton()->text(), QStringLiteral("确认添加此条件 (3 个组件)"));
    QCOMPARE(m_haptics->light, 4);     // the opener and three blocks
    QCOMPARE(m_haptics->selection, 4); // three categories and an offset

    clickButton(assembly->confirmButton());
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(out.value() && *out.value());
    const ConditionLeafPtr leaf = *out.value();
    QVERIFY(leaf->id.startsWith(QStringLiteral("cond_")));
    QCOMPARE(leaf->tokens.size(), 3);
    QCOMPARE(leaf->tokens.at(0), ConditionToken::make(TokenType::Indicator, QStringLiteral("收盘价"), QStringLiteral("Close"), 0));
    // The token carries the code Gt and offset 0, not the sign or the T-1 that was selected. The
    // sign appears only when the formula is written.
    QCOMPARE(leaf->tokens.at(1), ConditionToken::make(TokenType::Operator, QStringLiteral("大于 (>)"), QStringLiteral("Gt"), 0));
    QCOMPARE(leaf->tokens.at(2), ConditionToken::make(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"), 1));
    // An offset of 1 turns MA20 into prev1_MA20; Close at offset 0 gets no prefix.
    QCOMPARE(leaf->toFormulaText(), QStringLiteral("Close > prev1_MA20"));
    // Confirming gives a medium impact and no light one, unlike a tap on a template card.
    QCOMPARE(m_haptics->medium, 1);
    QCOMPARE(m_haptics->light, 4);
}

void TstAddConditionDialog::constantInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("added"); // empty: nothing

    // The spaces are trimmed from the block only; the field itself still shows them afterwards.
    QTest::newRow("padded decimal") << " 12.5 " << "12.5";
    // The typed text is kept and not rewritten as a number: "3" stays "3" and "3.0" in the next
    // row stays "3.0".
    QTest::newRow("integer as typed") << "3" << "3";
    QTest::newRow("one decimal as typed") << "3.0" << "3.0";
    QTest::newRow("negative") << "-2.5" << "-2.5";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << "   " << "";
    QTest::newRow("two points") << "1.2.3" << "";
    // Written into the expression as it stands: no exponent, no infinity.
    QTest::newRow("exponent") << "1e5" << "";
    QTest::newRow("infinity") << "inf" << "";
}

void TstAddConditionDialog::constantInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, added);

    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    BlockPalette* palette = dialog->assembly()->palette();
    QCOMPARE(palette->constantField()->text(), QStringLiteral("3.0"));
    QCOMPARE(palette->constantField()->placeholderText(), QStringLiteral("输入常数数值 (如 3.0 / 20 / 0)"));
    QCOMPARE(palette->constantButton()->text(), QStringLiteral("加入数值"));
    // The field starts with 3.0, so it has to be emptied before typing; otherwise the rows would
    // test the default with text added to it.
    typeInto(palette->constantField(), typed);
    clickButton(palette->constantButton());
    const QList<ConditionToken>& blocks = dialog->assembly()->blocks();
    if (added.isEmpty()) {
        QVERIFY(blocks.isEmpty());
        QCOMPARE(m_haptics->light, 1); // silently nothing
    } else {
        QCOMPARE(blocks.size(), 1);
        // A typed constant has no separate name: the trimmed text is both its label and its value.
        QCOMPARE(blocks.first(), ConditionToken::make(TokenType::Constant, added, added));
        QCOMPARE(m_haptics->light, 2);
    }
    QCOMPARE(palette->constantField()->text(), typed); // the field keeps what was typed
    // Neither a good nor a refused number closes the dialog; adding a constant only extends the
    // row.
    QVERIFY(!m_dialog->isClosing());
}

void TstAddConditionDialog::quickConstantFillsAndAppends()
{
    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    BlockPalette* palette = dialog->assembly()->palette();
    QStringList quick;
    for (PaletteBlockButton* chip : palette->quickChips())
        quick << chip->displayedText();
    QCOMPARE(quick, (QStringList{"0", "1", "2", "3.0", "5.0", "10", "20", "30", "50", "100"}));
    clickButton(palette->quickChips().at(4));
    // One click does two things: it replaces the text in the field and adds the block. The button
    // beside the field is not needed.
    QCOMPARE(palette->constantField()->text(), QStringLiteral("5.0"));
    clickButton(palette->quickChips().at(9));
    QCOMPARE(palette->constantField()->text(), QStringLiteral("100"));
    // The second chip replaces the field's text but not the first block, so the row holds both
    // constants in click order.
    QCOMPARE(dialog->assembly()->blocks(), (QList<ConditionToken>{ConditionToken::make(TokenType::Constant, "5.0", "5.0"),
                                                                  ConditionToken::make(TokenType::Constant, "100", "100")}));
    // One light impact from the opener and one for each of the two chips; filling the field adds
    // none.
    QCOMPARE(m_haptics->light, 3);
}

void TstAddConditionDialog::confirmFollowsTheCount()
{
    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    BlockAssemblyTab* assembly = dialog->assembly();
    SelectedBlocksBox* box = assembly->blocksBox();
    QPushButton* confirm = assembly->confirmButton();
    QCOMPARE(box->heading()->text(), QStringLiteral("请从下方点选积木拼装条件（支持长按积木拖动排序）"));
    QVERIFY(box->exampleLabel()->isVisible());
    QCOMPARE(box->exampleLabel()->text(), QStringLiteral("例如依次点选：[收盘价]  [>=]  [MA20]  或  [倍量]  [==]  [2]"));
    QVERIFY(!box->clearButton()->isVisible());
    // Remembered while the row is empty, to compare with the accent outline once there are blocks
    // and with the outline after clearing.
    const QColor idle = box->outlineColor();

    // An empty row confirms nothing.
    confirm->click();
    // QAbstractButton::click() does nothing on a disabled button, so no confirmation is felt and
    // the dialog stays open for the steps below.
    QCOMPARE(m_haptics->medium, 0);

    BlockPalette* palette = assembly->palette();
    clickButton(palette->arithmeticChips().at(4)); // (
    clickButton(palette->quickChips().at(2));      // 2
    clickButton(palette->arithmeticChips().at(5)); // )
    QVERIFY(confirm->isEnabled());
    QCOMPARE(confirm->text(), QStringLiteral("确认添加此条件 (3 个组件)"));
    QVERIFY(!box->exampleLabel()->isVisible());
    QVERIFY(box->clearButton()->isVisible());
    QCOMPARE(box->outlineColor(), withOpacity(context().accentColor, 0.4));
    QVERIFY(box->outlineColor() != idle);
    // The bracket chips sit among the arithmetic ones but give their own token type, not MathOp.
    QCOMPARE(assembly->blocks().at(0).type, TokenType::Bracket);

    // The close mark of the middle block.
    AssembledBlockChip* middle = box->chips().at(1);
    // closeRect is in the chip's own coordinates. The later steps take their chips from the box
    // again, because removing a block changes the row.
    QTest::mouseClick(middle, Qt::LeftButton, {}, middle->closeRect().center());
    QCOMPARE(valuesOf(assembly->blocks()), (QStringList{"(", ")"}));
    QCOMPARE(confirm->text(), QStringLiteral("确认添加此条件 (2 个组件)"));
    QCOMPARE(box->heading()->text(), QStringLiteral("已选积木 (2) · 长按可拖动调整位置"));
    // A click on a block's text removes nothing.
    QTest::mouseClick(box->chips().at(0), Qt::LeftButton, {}, QPoint(8, box->chips().at(0)->height() / 2));
    QCOMPARE(assembly->blocks().size(), 2);

    clickButton(box->clearButton());
    QVERIFY(assembly->blocks().isEmpty());
    QVERIFY(!confirm->isEnabled());
    QCOMPARE(confirm->text(), QStringLiteral("请先点选上方积木组件"));
    QCOMPARE(box->outlineColor(), idle);
    QCOMPARE(m_haptics->light, 1 + 3 + 1 + 1); // open, three adds, a removal, the clear

    clickButton(palette->quickChips().at(0));
    QCOMPARE(confirm->text(), QStringLiteral("确认添加此条件 (1 个组件)"));
    // An unbalanced row is handed on as it stands: the editor checks grammar.
    clickButton(palette->arithmeticChips().at(5));
    // The row is now "0" followed by a closing bracket without an opening one.
    clickButton(confirm);
    QTRY_COMPARE(out.calls(), 1);
    QVERIFY(out.value() && *out.value());
    QCOMPARE(valuesOf((*out.value())->tokens), (QStringList{"0", ")"}));
    QCOMPARE(m_haptics->medium, 1);
}

void TstAddConditionDialog::dragReorders_data()
{
    // Both columns are positions in the row before the drag, and the dragged block ends up at the
    // onto position.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("clicks"); // selection clicks: the pick-up and the drop

    const QStringList unchanged{"1", "2", "3", "4"};
    // Taking 1 out of 1 2 3 4 leaves 2 3 4, and putting it back at index 2 gives 2 3 1 4. The
    // block therefore lands after the target when moved forward.
    QTest::newRow("first onto third") << 0 << 2 << 180 << QStringList{"2", "3", "1", "4"} << 2;
    // Taking 4 out leaves 1 2 3, and index 1 then gives 1 4 2 3: moved backward, the block lands
    // before its target.
    QTest::newRow("last onto second") << 3 << 1 << 180 << QStringList{"1", "4", "2", "3"} << 2;
    QTest::newRow("last onto first") << 3 << 0 << 180 << QStringList{"4", "1", "2", "3"} << 2;
    QTest::newRow("first onto last") << 0 << 3 << 180 << QStringList{"2", "3", "4", "1"} << 2;
    // The single click is the pick-up; a drop that changes nothing gives none.
    QTest::newRow("dropped on itself") << 1 << 1 << 180 << unchanged << 1;
    // Moved off before 140 ms: not a long press, nothing picked up.
    QTest::newRow("held too briefly") << 0 << 2 << 40 << unchanged << 0;
}

void TstAddConditionDialog::dragReorders()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(int, holdMs);
    QFETCH(QStringList, order);
    QFETCH(int, clicks);

    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    BlockAssemblyTab* assembly = dialog->assembly();
    for (int i : {1, 2, 3, 4})
        assembly->addBlock(ConditionToken::make(TokenType::Constant, QString::number(i), QString::number(i)));
    // addBlock skips the palette but still gives a light impact per block, which is why the light
    // count at the end is 1 + 4.
    SelectedBlocksBox* box = assembly->blocksBox();
    QTRY_VERIFY(box->chips().at(3)->isVisible());
    QTest::qWait(50); // the old chips go on the next turn

    AssembledBlockChip* source = box->chips().at(from);
    AssembledBlockChip* target = box->chips().at(onto);
    // On the block's text (its right end is the close mark).
    const QPoint start(10, source->height() / 2);
    QVERIFY(!source->closeRect().contains(start));
    // Real mouse events, as the pressed chip receives them: press, hold, move, release.
    QTest::mousePress(source, Qt::LeftButton, {}, start);
    QTest::qWait(holdMs);
    // Derived from the hold time and not stored in the rows: with the 140 ms threshold, 180 ms
    // picks the block up and 40 ms does not.
    const bool picked = holdMs >= SelectedBlocksBox::kHoldMs;
    // qWait can return without a last pass of the event loop when the machine is loaded: a hold
    // that lasted long enough picks the block up by the next pass.
    if (picked)
        QTRY_VERIFY(box->isDragging());
    // All the events go to the pressed chip, so the target's centre is taken to global coordinates
    // and then into the chip's own. The two extra pixels keep the point slightly off the exact
    // centre.
    const QPoint end = source->mapFromGlobal(target->mapToGlobal(target->rect().center() + QPoint(0, 2)));
    // Away first, so a drop on itself has left its place and come back.
    const QPoint away = start + QPoint(0, 60);
    // The path is cut into steps so that the box sees a movement and not one jump. The last step
    // of each loop lands exactly on its end point: three thirds on away, four quarters on end.
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(source, start + (away - start) * i / 3);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(source, away + (end - away) * i / 4);
    // For the short hold this shows that moving away cancelled the press: no drag begins later,
    // while the mouse is still down.
    QCOMPARE(box->isDragging(), picked);
    if (picked) {
        QCOMPARE(box->dragSource(), from);
        // The block stays in its place during the drag, only faded; the ghost is what follows the
        // mouse.
        QCOMPARE(source->drawnOpacity(), 0.3);
        QVERIFY(box->ghost() && box->ghost()->isVisible());
        const QRect ghost(box->ghost()->mapToGlobal(QPoint(0, 0)), box->ghost()->size());
        QVERIFY(ghost.contains(target->mapToGlobal(target->rect().center())));
        const bool accepts = from != onto;
        // The block's own place is no drop target: dragging 1 onto 1 reports -1 and leaves the
        // border at its normal width.
        QCOMPARE(box->dropTarget(), accepts ? onto : -1);
        QCOMPARE(target->isDropTarget(), accepts);
        QCOMPARE(target->borderWidth(), accepts ? 1.5 : 1.0);
        if (accepts)
            QCOMPARE(target->borderColor(), context().accentColor);
    }
    // Sent to the chip that was pressed, like the moves; the drop place follows from the position.
    QTest::mouseRelease(source, Qt::LeftButton, {}, end);
    QVERIFY(!box->isDragging());
    QVERIFY(!box->ghost());
    QCOMPARE(valuesOf(assembly->blocks()), order);
    // The tokens and the drawn chips are compared separately, since the row could be reordered
    // without the chips following.
    QCOMPARE(chipTexts(box), order);
    QCOMPARE(m_haptics->selection, clicks);
    QCOMPARE(m_haptics->light, 1 + 4); // reordering adds and removes nothing
    // No chip may keep its faded or highlighted state after the drop.
    for (const AssembledBlockChip* chip : box->chips()) {
        QVERIFY(!chip->isDragSource());
        QVERIFY(!chip->isDropTarget());
    }
}

void TstAddConditionDialog::keyboardMovesAndRemoves()
{
    LeafOutcome out;
    AddConditionDialog* dialog = open(out);
    QVERIFY(dialog);
    BlockAssemblyTab* assembly = dialog->assembly();
    for (const char* v : {"1", "2", "3"})
        assembly->addBlock(ConditionToken::make(TokenType::Constant, QString::fromLatin1(v), QString::fromLatin1(v)));
    SelectedBlocksBox* box = assembly->blocksBox();
    // Ctrl+Left moves the focused block one place back and keeps the keyboard on it.
    box->chips().at(2)->setFocus(Qt::TabFocusReason);
    // The row is 1 2 3 and the last block moves, giving 1 3 2.
    QTest::keyClick(box->chips().at(2), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(valuesOf(assembly->blocks()), (QStringList{"1", "3", "2"}));
    // Focus can settle after the key event has returned, so the check retries. Index 1 is where
    // the moved block 3 now stands.
    QTRY_VERIFY(box->chips().at(1)->hasFocus());
    // At the front there is nowhere further to go.
    QTest::keyClick(box->chips().at(0), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(valuesOf(assembly->blocks()), (QStringList{"1", "3", "2"}));
    // Position 1 holds block 3 after the move, so deleting it leaves 1 and 2.
    QTest::keyClick(box->chips().at(1), Qt::Key_Delete);
    QCOMPARE(valuesOf(assembly->blocks()), (QStringList{"1", "2"}));
    // Only the move that changed the row counts; the press at the front gives no feedback.
    QCOMPARE(m_haptics->selection, 1);
    // The opener, three added blocks and the removal by key.
    QCOMPARE(m_haptics->light, 1 + 3 + 1);
}

// ---- block rules -----------------------------------------------------------------------------

void TstAddConditionDialog::blockLabels_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("tagMask");
    QTest::addColumn<int>("dvDays");
    QTest::addColumn<QString>("dvOp");
    QTest::addColumn<QString>("text");

    // The enum travels through the table as an int and is cast back in the test.
    const int ind = int(TokenType::Indicator);
    QTest::newRow("tag") << "YdTags" << ind << 0 << 1 << 30 << ">=" << "异动:缩量";
    // A mask of 0 names no tag, and the label falls back to 缩量, the same as for mask 1.
    QTest::newRow("tag, no mask, T-1") << "YdTags" << ind << 1 << 0 << 30 << ">=" << "异动:缩量[T-1]";
    // 5 is 1 + 4, so the lowest and the third bit are set and both names are joined with a slash.
    QTest::newRow("two tags") << "YdTags" << ind << 0 << 5 << 30 << ">=" << "异动:缩量/知长";
    QTest::newRow("count, defaults") << "DvHistory" << ind << 0 << 2 << 30 << ">=" << "30天倍量>=2次";
    // A window of 0 days is replaced by 30 and a negative count by 2, so the label matches the one
    // with defaults.
    QTest::newRow("count, no window, negative count") << "DvHistory" << ind << 0 << -1 << 0 << ">=" << "30天倍量>=2次";
    // Only negative counts are replaced: zero is a real count and is shown as such.
    QTest::newRow("count of zero stays") << "DvHistory" << ind << 0 << 0 << 30 << ">=" << "30天倍量>=0次";
    QTest::newRow("count, own window, T-2") << "DvHistory" << ind << 2 << 3 << 20 << "<" << "20天倍量<3次[T-2]";
    QTest::newRow("indicator T-3") << "MA20" << ind << 3 << 0 << 30 << ">=" << "MA20[T-3]";
    QTest::newRow("a constant's shift is no look-back") << "2" << int(TokenType::Constant) << 2 << 0 << 30 << ">=" << "2";
}

void TstAddConditionDialog::blockLabels()
{
    QFETCH(QString, value);
    QFETCH(int, type);
    QFETCH(int, shift);
    QFETCH(int, tagMask);
    QFETCH(int, dvDays);
    QFETCH(QString, dvOp);
    QFETCH(QString, text);
    ConditionToken t = ConditionToken::make(TokenType(type), value, value, shift);
    // The count and the tag bits share this field: for DvHistory it is the number of times, for
    // YdTags the set of tags.
    t.tagMask = tagMask;
    t.dvDays = dvDays;
    t.dvOp = dvOp;
    QCOMPARE(selectedBlockLabel(t), text);
}

void TstAddConditionDialog::tokenFromComponentRules_data()
{
    QTest::addColumn<int>("componentType");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("tokenType"); // -1: no token
    QTest::addColumn<int>("tokenShift");
    QTest::addColumn<int>("tagMask");

    // A negative token type cannot be a real one, so the test reads it as no token expected.
    const int none = -1;
    QTest::newRow("indicator takes the offset") << int(ComponentType::Indicator) << "MA20" << "MA20" << 2 << int(TokenType::Indicator) << 2 << 0;
    // The offset and the starting mask are both set: shift 2 is kept, and tagMask 1 selects 缩量
    // instead of leaving the block without a tag.
    QTest::newRow("signal tags start on 缩量") << int(ComponentType::Indicator) << "异动标签" << "YdTags" << 2 << int(TokenType::Indicator) << 2 << 1;
    QTest::newRow("count starts at two days") << int(ComponentType::Indicator) << "倍量" << "DvHistory" << 0 << int(TokenType::Indicator) << 0 << 2;
    // The offset of 3 is dropped, and the value stays Gt instead of becoming the > sign that the
    // templates use.
    QTest::newRow("comparator keeps its code") << int(ComponentType::Operator) << "大于 (>)" << "Gt" << 3 << int(TokenType::Operator) << 0 << 0;
    // Arithmetic signs, brackets and the custom number share one component type. The value decides
    // the token: + gives MathOp, ( gives Bracket, 1.0 gives Constant.
    QTest::newRow("plus") << int(ComponentType::Constant) << "+" << "+" << 1 << int(TokenType::MathOp) << 0 << 0;
    QTest::newRow("bracket") << int(ComponentType::Constant) << "(" << "(" << 1 << int(TokenType::Bracket) << 0 << 0;
    QTest::newRow("custom number") << int(ComponentType::Constant) << "自定义数值" << "1.0" << 1 << int(TokenType::Constant) << 0 << 0;
    // Groups and logic words join whole conditions and cannot be a block inside one, so neither
    // yields a token.
    QTest::newRow("nested group") << int(ComponentType::LogicGroup) << "嵌套组 (AND)" << "GROUP_AND" << 0 << none << 0 << 0;
    QTest::newRow("logic") << int(ComponentType::Logic) << "且" << "AND" << 0 << none << 0 << 0;
}

void TstAddConditionDialog::tokenFromComponentRules()
{
    QFETCH(int, componentType);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(int, shift);
    QFETCH(int, tokenType);
    QFETCH(int, tokenShift);
    QFETCH(int, tagMask);
    const std::optional<ConditionToken> t = tokenFromComponent(component(ComponentType(componentType), label, value), shift);
    QCOMPARE(t.has_value(), tokenType >= 0);
    // With no token expected and none given, there is nothing more to compare.
    if (!t)
        return;
    QCOMPARE(int(t->type), tokenType);
    QCOMPARE(t->label, label);
    QCOMPARE(t->value, value);
    QCOMPARE(t->shift, tokenShift);
    QCOMPARE(t->tagMask, tagMask);
    // These defaults are on each token, whatever its type, and match the 30 and >= used in the
    // label rows.
    QCOMPARE(t->dvDays, 30);
    QCOMPARE(t->dvOp, QStringLiteral(">="));
}

void TstAddConditionDialog::moveBlockRule_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("moved");
    // The target index applies after the removal: ABCD without A is BCD, and A inserted at index 2
    // gives BCAD.
    QTest::newRow("A onto C") << 0 << 2 << "BCAD" << true;
    QTest::newRow("D onto B") << 3 << 1 << "ADBC" << true;
    QTest::newRow("A onto D") << 0 << 3 << "BCDA" << true;
    QTest::newRow("onto itself") << 2 << 2 << "ABCD" << false;
    // Index 4 is one past the last of the four blocks. Both bad positions are refused and the list
    // stays as it was.
    QTest::newRow("outside") << 4 << 0 << "ABCD" << false;
    QTest::newRow("negative") << 0 << -1 << "ABCD" << false;
}

void TstAddConditionDialog::moveBlockRule()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, after);
    QFETCH(bool, moved);
    QList<ConditionToken> blocks;
    for (QChar c : QStringLiteral("ABCD"))
        blocks << ConditionToken::make(TokenType::Indicator, QString(c), QString(c));
    // moveBlock changes the list in place, and its return value says whether anything moved. The
    // box needs that to tell a real drop from one without effect.
    QCOMPARE(moveBlock(blocks, from, to), moved);
    QCOMPARE(valuesOf(blocks).join(QString()), after);
}

// ---- screenshots -----------------------------------------------------------------------------

void TstAddConditionDialog::screenshots()
{
    for (bool dark : {false, true}) {
        // Set before the dialog opens, and passed to open() as well, so the theme and the dialog's
        // own dark flag agree.
        test::setTestTheme(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LeafOutcome out;
        AddConditionDialog* dialog = open(out, dark);
        QVERIFY(dialog);
        // Time for the opening animation to finish, so the picture shows the sheet at rest.
        QTest::qWait(250);
        test::saveScreenshot(m_dialog, QStringLiteral("add_condition_empty_") + look);

        BlockAssemblyTab* assembly = dialog->assembly();
        BlockPalette* palette = assembly->palette();
        const int ma = int(palette->categories().indexOf(QStringLiteral("均线")));
        clickButton(palette->categoryChips().at(ma));
        QVERIFY(clickIndicator(palette, QStringLiteral("MA5")));
        clickButton(palette->categoryChips().at(0));
        // Chip 6 is 金叉. Together with the clicks around it, the row becomes MA5, 金叉, MA20 at T-1,
        // * and 3.0.
        clickButton(palette->comparatorChips().at(6));
        clickButton(palette->categoryChips().at(ma));
        clickButton(palette->offsetBar()->chip(1));
        QVERIFY(clickIndicator(palette, QStringLiteral("MA20")));
        clickButton(palette->categoryChips().at(0));
        clickButton(palette->arithmeticChips().at(2));
        clickButton(palette->quickChips().at(3));
        // Both lookups and both conversions are dereferenced unchecked, so the schema has to
        // contain YdTags and DvHistory as indicators.
        assembly->addBlock(*tokenFromComponent(*StrategySchema::findByValue(QStringLiteral("YdTags")), 1));
        assembly->addBlock(*tokenFromComponent(*StrategySchema::findByValue(QStringLiteral("DvHistory")), 0));
        QTest::qWait(150);
        test::saveScreenshot(m_dialog, QStringLiteral("add_condition_blocks_") + look);

        // A block carried over another one.
        SelectedBlocksBox* box = assembly->blocksBox();
        AssembledBlockChip* source = box->chips().at(0);
        AssembledBlockChip* target = box->chips().at(2);
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(10, source->height() / 2));
        // Longer than the hold time of the row, so the block is picked up before the mouse moves.
        QTest::qWait(180);
        QTest::mouseMove(source, source->mapFromGlobal(target->mapToGlobal(target->rect().center() + QPoint(6, 4))));
        QTest::qWait(50);
        test::saveScreenshot(m_dialog, QStringLiteral("add_condition_drag_") + look);
        // Ends the drag before the palette is used again; otherwise the later pictures would still
        // show the ghost.
        QTest::mouseRelease(source, Qt::LeftButton, {}, source->mapFromGlobal(target->mapToGlobal(target->rect().center())));

        clickButton(palette->categoryChips().at(ma));
        QTest::qWait(100);
        test::saveScreenshot(m_dialog, QStringLiteral("add_condition_indicators_") + look);

        clickTab(dialog->tabBar(), 1);
        // Longer than the other waits, to let the highlight finish its slide to the templates tab.
        QTest::qWait(350);
        test::saveScreenshot(m_dialog, QStringLiteral("add_condition_templates_") + look);
        m_dialog->dismiss();
        QTRY_COMPARE(out.calls(), 1);
        // The second round opens its own dialog, so the first has to be off the screen before the
        // theme changes.
        QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    }
    // The loop ends on the dark theme, so the light one is put back.
    test::setTestTheme(false);
}

// The dialogs are widgets, so this test needs the full application object that QTEST_MAIN creates.
QTEST_MAIN(TstAddConditionDialog)
#include "tst_add_condition_dialog.moc"
