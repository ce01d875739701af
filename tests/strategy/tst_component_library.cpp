// The canvas editor's component library on a real editor: the search across categories with its
// count line and its empty state, the clear icon, the tabs and a stale category, the hover
// description, the cards' colours, a double-click's additions to the buy rules, and the compact
// sheet keeping the query.
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "strategy/editor/component_library.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/editor/ui/component_library_panel.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/elided_label.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <nlohmann/json.hpp>

// Lets a list of tokens travel through addColumn and QFETCH in doubleClick. The macro must stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(QList<tavo::ConditionToken>)

using namespace tavo;

namespace {

// Id and value get the same text, and description and example stay unset unless the caller fills
// them in. The texts are read as UTF-8, which the Chinese labels need.
StrategyComponent comp(const char* label, ComponentType type, const char* value, const char* category, DataType data = DataType::Number)
{
    StrategyComponent c;
    c.id = QString::fromUtf8(value);
    c.label = QString::fromUtf8(label);
    c.type = type;
    c.value = QString::fromUtf8(value);
    c.category = QString::fromUtf8(category);
    c.dataType = data;
    return c;
}

// A small catalogue over three categories; MA20 turns up by label, code and description.
QList<StrategyComponent> catalogue()
{
    // The code is found by "ma20", while the label spells it 20日均线, so a hit shows that more than
    // labels are searched.
    StrategyComponent ma20 = comp("20日均线", ComponentType::Indicator, "MA20", "均线");
    ma20.desc = QStringLiteral("二十日收盘价的平均");
    ma20.example = QStringLiteral("Close > MA20");
    StrategyComponent ma5 = comp("MA5", ComponentType::Indicator, "MA5", "均线");
    // Mentions ma20 in small letters, which is why a search for MA20 finds this component as well.
    ma5.desc = QStringLiteral("五日均线，常与 ma20 配合");
    StrategyComponent limit = comp("涨停", ComponentType::Indicator, "IsLimitUp", "信号", DataType::Boolean);
    // The order is part of the tests, which use these positions: 0 MA20, 1 MA5, 2 Close, 3
    // IsLimitUp, 4 Gt, 5 OverUp, 6 +, 7 (, 8 the constant 10, 9 GROUP_OR, 10 GROUP_AND. The tabs
    // follow the first appearance of each category: 均线, 行情, 信号, 运算, 逻辑. Add new components at the
    // end, or adjust the indices.
    return {ma20,
            ma5,
            comp("收盘价", ComponentType::Indicator, "Close", "行情"),
            limit,
            comp("大于", ComponentType::Operator, "Gt", "运算"),
            comp("金叉", ComponentType::Operator, "OverUp", "运算"),
            comp("加", ComponentType::Constant, "+", "运算"),
            comp("左括号", ComponentType::Constant, "(", "运算"),
            comp("数值 10", ComponentType::Constant, "10", "运算"),
            comp("或分支", ComponentType::LogicGroup, "GROUP_OR", "逻辑"),
            comp("且分支", ComponentType::LogicGroup, "GROUP_AND", "逻辑")};
}

ConditionToken tok(TokenType type, const char* label, const char* value)
{
    return ConditionToken::make(type, QString::fromUtf8(label), QString::fromUtf8(value));
}

// Reduces tokens to their codes, so comparisons leave out labels and types.
QStringList values(const QList<ConditionToken>& tokens)
{
    QStringList out;
    for (const ConditionToken& t : tokens)
        out << t.value;
    return out;
}

} // namespace

// Every test starts with the small catalogue in the schema and opens its own canvas editor. Most
// drive the real panel with mouse and keys and then read the buy tree from the editor's state.
class TstComponentLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void search_data();
    void search();
    void clearIconAndTabs();
    void staleCategory();
    void tabsBlend();
    void hoverDescription_data();
    void hoverDescription();
    void cardColours();
    void doubleClick_data();
    void doubleClick();
    void firstRowAndLogicGroups();
    void compactSheetKeepsState();
    void dragsOntoGroupsRowsAndSlots();
    void largeCatalogueSearch();

private:
    StrategyEditorView* open(const QList<ConditionNodePtr>& buy = {});
    // Needs an editor from open(). In the compact layout this panel is hidden and the sheet has
    // one of its own, see compactSheetKeepsState.
    ComponentLibraryPanel* panel() const { return m_view->libraryPanel(); }
    // Searches for the component's code and double-clicks its card.
    void doubleClickCard(ComponentLibraryPanel* p, const QString& value);

    test::ChartScreenFixture m_fx;
    // Turns null when the view is deleted, whether by cleanup() or by the window that owns it.
    QPointer<StrategyEditorView> m_view;
};

void TstComponentLibrary::initTestCase()
{
    installStrategyEditorHooks();
}

void TstComponentLibrary::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 760)));
    test::setTestTheme(false);
    // In place before any editor is built. largeCatalogueSearch replaces it before its own open()
    // call.
    StrategySchema::setComponents(catalogue());
}

void TstComponentLibrary::cleanup()
{
    // The view goes before the fixture's window, as the window would otherwise delete it during
    // tearDown().
    delete m_view;
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    // The drag flag is shared by the whole process. A test that fails halfway through a drag would
    // leave it true and disturb the tests after it.
    editorDragActive().setValue(false);
}

// Opens the canvas with the given rows under an AND buy root and no other trees. The nodes travel
// as JSON, so the tests read them back from state()->trees; the objects passed in are not the ones
// edited.
StrategyEditorView* TstComponentLibrary::open(const QList<ConditionNodePtr>& buy)
{
    Json children = Json::array();
    for (const ConditionNodePtr& n : buy)
        children.push_back(n->toJson());
    StrategyEditorViewConfig c;
    c.strategy = StrategyRecord(9, QString(), QStringLiteral("组件库")).withUiMeta(
        Json{{"buyTree", Json{{"type", "logical"}, {"id", "buy_root"}, {"logicType", "AND"}, {"children", std::move(children)}}}});
    m_view = new StrategyEditorView(c);
    // The window takes ownership and deletes an earlier central widget, so a second call would
    // invalidate pointers into the first view.
    m_fx.window->setCentralWidget(m_view);
    m_view->show();
    // Lets the show and layout events run, since the tests aim the mouse at card rectangles.
    QTest::qWait(50);
    return m_view;
}

// Searching first brings up a card from any category, whichever tab is selected. The query stays
// in the field afterwards, so a caller that needs another one must set it again.
void TstComponentLibrary::doubleClickCard(ComponentLibraryPanel* p, const QString& value)
{
    p->searchField()->setText(value);
    ComponentCardGrid* grid = p->grid();
    // Matched by exact code, not by taking the first hit: a search for MA5 or MA20 may show other
    // cards too. Stays at -1 if the card is not there.
    int position = -1;
    for (int i = 0; i < grid->entries().size(); ++i)
        if (grid->componentAt(i)->value == value)
            position = i;
    // Ends only this helper; the caller continues, and its own checks then fail as well.
    QVERIFY2(position >= 0, qPrintable(value));
    // The event goes to the grid itself, at a rectangle in the grid's own coordinates.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cardRect(position).center());
}

void TstComponentLibrary::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Label, code and description, in any letter case, across categories, in catalogue order.
    QTest::newRow("ma20 with blanks") << QStringLiteral("  ma20  ") << QStringList{"MA20", "MA5"};
    QTest::newRow("MA20") << QStringLiteral("MA20") << QStringList{"MA20", "MA5"};
    // None of the labels or codes contains 运算; all five are found by their category.
    QTest::newRow("a category") << QStringLiteral("运算") << QStringList{"Gt", "OverUp", "+", "(", "10"};
    QTest::newRow("nothing") << QStringLiteral("不存在的指标") << QStringList();
}

void TstComponentLibrary::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    open();
    ComponentLibraryPanel* p = panel();
    p->searchField()->setFocus();
    // As an input method commits it (key clicks carry Latin-1 only).
    p->searchField()->insert(typed);
    // The state keeps the query trimmed but in the typed letter case: "  ma20  " becomes "ma20",
    // and "MA20" stays as it is.
    QCOMPARE(m_view->state()->libraryQuery, typed.trimmed());
    QStringList shown;
    // The entries are positions in the catalogue, so they go through componentAt() to become codes
    // that can be compared.
    for (int i = 0; i < p->grid()->entries().size(); ++i)
        shown << p->grid()->componentAt(i)->value;
    QCOMPARE(shown, found);
    // A search runs across categories, so the tabs give way to the count line or the empty state.
    QVERIFY(!p->tabsArea()->isVisible());
    QVERIFY(p->clearAction()->isVisible());
    if (found.isEmpty()) {
        QVERIFY(p->noMatchView()->isVisible());
        QCOMPARE(p->noMatchLabel()->text(), QStringLiteral("未找到匹配的指标或算子"));
        QVERIFY(!p->countLabel()->isVisible());
    } else {
        QVERIFY(!p->noMatchView()->isVisible());
        QCOMPARE(p->countLabel()->text(), QStringLiteral("检索到 %1 个匹配组件").arg(found.size()));
    }
    // The same rule as the one-component test.
    for (const StrategyComponent& c : catalogue())
        QCOMPARE(componentMatchesQuery(c, typed.trimmed().toLower()), found.contains(c.value));
}

void TstComponentLibrary::clearIconAndTabs()
{
    open();
    ComponentLibraryPanel* p = panel();
    QCOMPARE(p->tabs().size(), 5);
    QCOMPARE(p->tabs().at(0)->text(), QStringLiteral("均线"));
    // A new editor starts on the first category.
    QCOMPARE(p->selectedTab(), 0);
    QVERIFY(!p->clearAction()->isVisible());
    QCOMPARE(p->searchField()->placeholderText(), QStringLiteral("搜索指标 / 代码 (如 MA20、金叉)..."));
    QCOMPARE(p->searchField()->height(), 30);
    QCOMPARE(p->width(), kLibraryPanelWidth);
    // Blanks only are no query: no clear icon, the tabs stay.
    QTest::keyClicks(p->searchField(), QStringLiteral("   "));
    QVERIFY(!p->clearAction()->isVisible());
    QVERIFY(p->tabsArea()->isVisible());
    // The last tab, 逻辑, is picked so that its return after the search cannot be mistaken for a
    // fall back to the first one.
    QTest::mouseClick(p->tabs().at(4), Qt::LeftButton);
    QCOMPARE(m_view->state()->libraryCategory, QStringLiteral("逻辑"));
    // Catalogue positions 9 and 10 are the two logic groups.
    QCOMPARE(p->grid()->entries(), (QList<int>{9, 10}));
    // Typed after the three blanks already in the field; the first letter is what turns them into
    // a query.
    QTest::keyClicks(p->searchField(), QStringLiteral("ma"));
    QVERIFY(p->clearAction()->isVisible());
    QVERIFY(!p->tabsArea()->isVisible());
    p->clearAction()->trigger();
    // Clearing empties the field completely, including the blanks typed before the letters.
    QCOMPARE(p->searchField()->text(), QString());
    QCOMPARE(m_view->state()->libraryQuery, QString());
    QVERIFY(!p->clearAction()->isVisible());
    QVERIFY(p->tabsArea()->isVisible());
    // The selected category comes back with its cards.
    QCOMPARE(p->selectedTab(), 4);
    QCOMPARE(p->grid()->entries(), (QList<int>{9, 10}));
    QCOMPARE(p->footerHint()->text(), QStringLiteral("拖拽入画布 · 双击快速添入买入池"));
    QCOMPARE(p->titleLabel()->text(), QStringLiteral("策略组件库"));
}

void TstComponentLibrary::staleCategory()
{
    open();
    ComponentLibraryPanel* p = panel();
    // A category no tab shows (the script switched meanwhile): nothing highlighted, no cards.
    m_view->state()->setLibraryCategory(QStringLiteral("均線"));
    QCOMPARE(p->selectedTab(), -1);
    QVERIFY(p->grid()->entries().isEmpty());
    // An unselected tab has a translucent fill, so this holds for all five when none is
    // highlighted.
    for (EditorChip* tab : p->tabs())
        QCOMPARE(tab->look().fill.alpha() < 255, true);
    // One click is enough to get out of the stale state: the tab is highlighted and its cards
    // return, here position 2, Close.
    QTest::mouseClick(p->tabs().at(1), Qt::LeftButton);
    QCOMPARE(p->selectedTab(), 1);
    QCOMPARE(p->tabs().at(1)->look().fill, ThemeTokens::current().primary);
    QCOMPARE(p->grid()->entries(), (QList<int>{2}));
}

// Clicks from tab 0 to tab 2 and follows both through the colour change. look() is the target, set
// at once; shownLook() is what is painted at the moment and trails behind it.
void TstComponentLibrary::tabsBlend()
{
    open();
    ComponentLibraryPanel* p = panel();
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.window.get()));
    const ThemeTokens& t = ThemeTokens::current();
    const QList<EditorChip*> tabs = p->tabs();
    QCOMPARE(tabs.size(), 5);
    // The first build shows its looks at once.
    for (EditorChip* tab : tabs)
        QVERIFY(!tab->isBlending());
    QCOMPARE(tabs.at(0)->shownLook().fill, t.primary);
    // Kept as copies before the click: tab 2 must move away from these colours and tab 0 must
    // arrive at them.
    const QColor neutral = tabs.at(2)->shownLook().fill;
    const QColor neutralInk = tabs.at(2)->shownLook().ink;
    QVERIFY(neutral.alpha() < 255);
    // Where the fill shows, left of the text.
    const auto pixel = [](EditorChip* tab) { return tab->grab().toImage().pixelColor(5, tab->height() / 2); };
    const QColor before = pixel(tabs.at(2));

    // Started before the click, so the elapsed time read later covers the whole blend.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(tabs.at(2), Qt::LeftButton);
    // The target is set at once; only the two tabs whose selection changed blend.
    QCOMPARE(tabs.at(2)->look().fill, t.primary);
    QVERIFY(tabs.at(2)->isBlending());
    QVERIFY(tabs.at(0)->isBlending());
    // Tabs 1, 3 and 4 are unselected before and after, so they have nothing to blend.
    for (int i : {1, 3, 4})
        QVERIFY(!tabs.at(i)->isBlending());
    // Part way: fill and text between the neutral look and the accent, painted so.
    const auto between = [](const QColor& a, const QColor& b, const QColor& c) {
        return c != a && c != b && c.alpha() >= std::min(a.alpha(), b.alpha()) && c.alpha() <= std::max(a.alpha(), b.alpha());
    };
    // Polls instead of sleeping for a fixed time, so a slow machine has more than one chance to
    // see an intermediate colour before the 140 ms are up.
    QVERIFY(QTest::qWaitFor([&] { return between(neutral, t.primary, tabs.at(2)->shownLook().fill); }, 140));
    const EditorChipLook mid = tabs.at(2)->shownLook();
    QVERIFY(mid.ink != QColor(Qt::white) && mid.ink != neutralInk);
    // Read from a grab of the tab, which shows that the blend reaches the painting and not just
    // the look's values.
    const QColor midPixel = pixel(tabs.at(2));
    QVERIFY(midPixel != before);
    QTRY_COMPARE(tabs.at(2)->shownLook().fill, t.primary);
    // A fill that jumped to the accent would get here early, so the lower bound proves that the
    // change takes time.
    QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(tabs.at(2)->shownLook().ink, QColor(Qt::white));
    QVERIFY(pixel(tabs.at(2)) != midPixel);
    // Waited for separately, because tab 0 fades out on its own and may finish a little after tab
    // 2.
    QTRY_VERIFY(!tabs.at(0)->isBlending());
    QCOMPARE(tabs.at(0)->shownLook().fill, neutral);
    QCOMPARE(tabs.at(0)->shownLook().ink, neutralInk);
    QCOMPARE(p->selectedTab(), 2);
}

void TstComponentLibrary::hoverDescription_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("withExample");
    QTest::newRow("desc and example") << QStringLiteral("MA20") << true << true;
    QTest::newRow("desc only") << QStringLiteral("MA5") << true << false;
    // Close has no description, so hovering over it must show nothing however long the pointer
    // rests.
    QTest::newRow("no desc") << QStringLiteral("Close") << false << false;
}

void TstComponentLibrary::hoverDescription()
{
    QFETCH(QString, value);
    QFETCH(bool, shown);
    QFETCH(bool, withExample);
    open();
    ComponentLibraryPanel* p = panel();
    p->searchField()->setText(value == QLatin1String("Close") ? QStringLiteral("收盘") : value);
    ComponentCardGrid* grid = p->grid();
    // Looked up by code, because the search may show several cards and their order is not what is
    // tested here.
    int position = -1;
    for (int i = 0; i < grid->entries().size(); ++i)
        if (grid->componentAt(i)->value == value)
            position = i;
    QVERIFY(position >= 0);
    QTest::mouseMove(grid, grid->cardRect(position).center());
    QCOMPARE(grid->cursor().shape(), Qt::OpenHandCursor);
    // Checks on both sides of the delay: 250 ms before it the box must still be hidden, and 450 ms
    // later, 200 ms past it, the box must be there.
    QTest::qWait(kLibraryHoverWaitMs - 250);
    QVERIFY(!grid->hoverBox()->isVisible());
    QTest::qWait(450);
    QCOMPARE(grid->hoverBox()->isVisible(), shown);
    if (!shown)
        return;
    const StrategyComponent* c = grid->componentAt(position);
    QCOMPARE(grid->hoverBox()->titleLabel()->text(), QStringLiteral("💡 ") + c->label);
    // Safe to dereference at this point, since the row without a description has already returned.
    QCOMPARE(grid->hoverBox()->descriptionLabel()->text(), *c->desc);
    // isVisibleTo() asks whether the heading itself is hidden inside the box, apart from whether
    // the box is on screen.
    QCOMPARE(grid->hoverBox()->exampleHeading()->isVisibleTo(grid->hoverBox()), withExample);
    if (withExample) {
        QCOMPARE(grid->hoverBox()->exampleHeading()->text(), QStringLiteral("【使用图例与公式】"));
        QCOMPARE(grid->hoverBox()->exampleLabel()->text(), QStringLiteral("Close > MA20"));
        // fixedPitch() reports what the font asks for, QFontInfo what the system really supplies.
        // Either one is accepted, as not every machine has a matching font.
        QVERIFY(grid->hoverBox()->exampleLabel()->font().fixedPitch() || QFontInfo(grid->hoverBox()->exampleLabel()->font()).fixedPitch());
    }
    // Below the card.
    QVERIFY(grid->hoverBox()->geometry().top() >= grid->mapToGlobal(grid->cardRect(position).bottomLeft()).y());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("component_library_hover_") + value);
    // Gone as soon as the pointer leaves.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    QVERIFY(!grid->hoverBox()->isVisible());
}

// Needs no editor, as the colour depends on the component and the theme alone. The indices are
// positions in catalogue().
void TstComponentLibrary::cardColours()
{
    const ThemeTokens& t = ThemeTokens::current();
    const QList<StrategyComponent> c = catalogue();
    QCOMPARE(componentCardColor(c.at(0)), t.primary);
    QCOMPARE(componentCardColor(c.at(4)), t.accent);
    // A logic group shares the colour of a plain logic component, and the next check keeps it
    // apart from a constant.
    QCOMPARE(componentCardColor(c.at(9)), componentCardColor(comp("逻辑", ComponentType::Logic, "AND", "逻辑")));
    QVERIFY(componentCardColor(c.at(9)) != componentCardColor(c.at(8)));
    // A boolean indicator is amber, not the indicator colour.
    QCOMPARE(componentCardColor(c.at(3)), QColor::fromRgb(0xFFF59E0B));
}

// "joins" tells whether the component is appended to the last buy row or begins a new one. The
// rows cover indicators, constants, arithmetic, comparison operators and booleans, each after a
// last row that matters for it.
void TstComponentLibrary::doubleClick_data()
{
    QTest::addColumn<QList<ConditionToken>>("lastRow");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("joins");
    const ConditionToken ma5 = tok(TokenType::Indicator, "MA5", "MA5");
    const ConditionToken gt = tok(TokenType::Operator, ">", ">");
    const ConditionToken ma20 = tok(TokenType::Indicator, "MA20", "MA20");
    const ConditionToken plus = tok(TokenType::MathOp, "+", "+");
    const ConditionToken open = tok(TokenType::Bracket, "(", "(");
    QTest::newRow("indicator completes a comparison") << QList<ConditionToken>{ma5, gt} << QStringLiteral("MA20") << true;
    // MA5 > MA20 is already complete, so a further indicator opens the next row.
    QTest::newRow("indicator after a full row") << QList<ConditionToken>{ma5, gt, ma20} << QStringLiteral("MA20") << false;
    QTest::newRow("indicator after an arithmetic operator") << QList<ConditionToken>{ma5, plus} << QStringLiteral("Close") << true;
    QTest::newRow("indicator after (") << QList<ConditionToken>{open} << QStringLiteral("Close") << true;
    // The same full row as above, yet a constant joins it: constants and arithmetic do not look at
    // what the row ends with.
    QTest::newRow("constant continues any row") << QList<ConditionToken>{ma5, gt, ma20} << QStringLiteral("10") << true;
    QTest::newRow("arithmetic continues any row") << QList<ConditionToken>{ma5} << QStringLiteral("+") << true;
    QTest::newRow("operator continues") << QList<ConditionToken>{ma5} << QStringLiteral("Gt") << true;
    // A boolean indicator does not serve as the right side of a comparison, where an ordinary
    // indicator would. It joins only in the empty row below.
    QTest::newRow("boolean after an operator") << QList<ConditionToken>{ma5, gt} << QStringLiteral("IsLimitUp") << false;
    QTest::newRow("boolean into an empty row") << QList<ConditionToken>{} << QStringLiteral("IsLimitUp") << true;
    QTest::newRow("indicator into an empty row") << QList<ConditionToken>{} << QStringLiteral("MA5") << true;
}

// Runs one double-click against a buy set of two rows and checks where the token landed, the row
// error, the new row's id and the toast.
void TstComponentLibrary::doubleClick()
{
    QFETCH(QList<ConditionToken>, lastRow);
    QFETCH(QString, value);
    QFETCH(bool, joins);
    auto row = ConditionLeaf::create(QStringLiteral("cond_last"), lastRow);
    // A complete row in front of the tested one: the decision must rest on the last row and leave
    // this one alone.
    auto first = ConditionLeaf::create(QStringLiteral("cond_first"), {tok(TokenType::Indicator, "MA5", "MA5"),
                                                                     tok(TokenType::Operator, ">", ">"),
                                                                     tok(TokenType::Indicator, "MA20", "MA20")});
    open({first, row});
    StrategyEditorState* st = m_view->state();
    // Planted to see what becomes of it: joining the row clears its error, while starting a new
    // row leaves it in place.
    st->rowErrors.insert(QStringLiteral("cond_last"), QStringLiteral("错误"));
    doubleClickCard(panel(), value);
    const auto& children = st->trees.buy->children;
    // Two rows were there, so a join keeps two and a new row makes three.
    QCOMPARE(int(children.size()), joins ? 2 : 3);
    auto last = std::dynamic_pointer_cast<ConditionLeaf>(children.last());
    QVERIFY(last);
    // The catalogue calls the operator Gt, but the token written into the row carries ">".
    const QString expected = value == QLatin1String("Gt") ? QStringLiteral(">") : value;
    if (joins) {
        QCOMPARE(last->id, QStringLiteral("cond_last"));
        QCOMPARE(values(last->tokens), values(lastRow) << expected);
        QVERIFY(!st->rowErrors.contains(QStringLiteral("cond_last")));
    } else {
        QCOMPARE(values(last->tokens), QStringList{expected});
        // The suffix is the number of children before the addition: with two rows present, the new
        // id ends in _2.
        QVERIFY(last->id.startsWith(QStringLiteral("cond_")) && last->id.endsWith(QStringLiteral("_2")));
        QVERIFY(st->rowErrors.contains(QStringLiteral("cond_last")));
    }
    const StrategyComponent* c = StrategySchema::findByValue(value);
    // The toast is the same whether the component joined a row or started one, and it names the
    // label, not the code.
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已添入买入条件: ") + c->label);
}

void TstComponentLibrary::firstRowAndLogicGroups()
{
    open();
    StrategyEditorState* st = m_view->state();
    // An empty buy set: the first row's id ends in _0.
    doubleClickCard(panel(), QStringLiteral("MA20"));
    // MA20 finds no row to join and starts the first one.
    QCOMPARE(st->trees.buy->children.size(), 1);
    QVERIFY(st->trees.buy->children.at(0)->id.endsWith(QStringLiteral("_0")));
    // A cross is a row of its own, MA5 金叉 MA20, even after an operator.
    doubleClickCard(panel(), QStringLiteral("Gt"));
    // Gt has just joined the first row, leaving MA20 >, which an indicator could complete. The
    // cross starts a second row even so.
    doubleClickCard(panel(), QStringLiteral("OverUp"));
    QCOMPARE(st->trees.buy->children.size(), 2);
    auto cross = std::static_pointer_cast<ConditionLeaf>(st->trees.buy->children.at(1));
    // The cross keeps its code OverUp in the token, unlike Gt, which becomes ">".
    QCOMPARE(values(cross->tokens), (QStringList{"MA5", "OverUp", "MA20"}));
    QCOMPARE(cross->tokens.at(1).label, QStringLiteral("金叉"));
    // Logic components: an empty group, OR for GROUP_OR, AND otherwise.
    doubleClickCard(panel(), QStringLiteral("GROUP_OR"));
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已添加逻辑分支组: 或分支"));
    doubleClickCard(panel(), QStringLiteral("GROUP_AND"));
    // Rows take positions 0 and 1, so the two groups follow at 2 and 3.
    auto orGroup = std::dynamic_pointer_cast<LogicGroup>(st->trees.buy->children.at(2));
    auto andGroup = std::dynamic_pointer_cast<LogicGroup>(st->trees.buy->children.at(3));
    QVERIFY(orGroup && andGroup);
    QCOMPARE(orGroup->logicType, QStringLiteral("OR"));
    QCOMPARE(andGroup->logicType, QStringLiteral("AND"));
    QVERIFY(orGroup->children.isEmpty());
    QVERIFY(orGroup->id.startsWith(QStringLiteral("logic_")) && orGroup->id.endsWith(QStringLiteral("_2")));
    // After a group every double-click starts something new.
    doubleClickCard(panel(), QStringLiteral("10"));
    QCOMPARE(st->trees.buy->children.size(), 5);
    QVERIFY(m_view->groupViewFor(orGroup.get()));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("component_library_double_clicks"));
}

void TstComponentLibrary::compactSheetKeepsState()
{
    open();
    // Typed while the window is still wide; the sheet opened later must show the same query.
    panel()->searchField()->setText(QStringLiteral("ma"));
    m_fx.window->resize(560, 700);
    QTRY_VERIFY(m_view->isCompact());
    QVERIFY(!panel()->isVisible());
    // The second round opens the sheet again after a dismissal, so the query has to survive the
    // closing as well as the change of layout.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(m_view->libraryButton(), Qt::LeftButton);
        QTRY_VERIFY(m_view->librarySheet() && m_view->librarySheet()->isVisible());
        ComponentLibraryPanel* sheet = m_view->librarySheetPanel();
        QVERIFY(sheet && sheet->isEmbedded());
        QCOMPARE(sheet->searchField()->text(), QStringLiteral("ma"));
        // Only MA20 and MA5 contain "ma".
        QCOMPARE(sheet->grid()->entries().size(), 2);
        // The sheet stays open after a double-click.
        doubleClickCard(sheet, QStringLiteral("MA5"));
        // Long enough for a sheet that wrongly began to close after the addition to be gone.
        QTest::qWait(200);
        QVERIFY(m_view->librarySheet() && m_view->librarySheet()->isVisible());
        if (round == 0)
            test::saveScreenshot(m_fx.window.get(), QStringLiteral("component_library_sheet"));
        // doubleClickCard() has replaced the query by MA5, so "ma" is put back for the check in
        // the next round.
        sheet->searchField()->setText(QStringLiteral("ma"));
        m_view->librarySheet()->dismiss();
        // The sheet may be deleted or just hidden after the dismissal; both count as closed.
        QTRY_VERIFY(!m_view->librarySheet() || !m_view->librarySheet()->isVisible());
    }
    // Two indicators: each starts a row of its own.
    QCOMPARE(m_view->state()->trees.buy->children.size(), 2);
}

void TstComponentLibrary::largeCatalogueSearch()
{
    // 900 entries over 12 categories: one keystroke re-lays the matches only.
    QList<StrategyComponent> big;
    // The numbers run through 12 categories in turn, giving 75 entries each. Codes are in capitals
    // and the query below in small letters, so letter case is tested too.
    for (int i = 0; i < 900; ++i) {
        StrategyComponent c = comp("指标", ComponentType::Indicator, "X", "类");
        c.label = QStringLiteral("指标%1").arg(i);
        c.value = QStringLiteral("IND%1").arg(i);
        c.category = QStringLiteral("类别%1").arg(i % 12);
        big << c;
    }
    StrategySchema::setComponents(big);
    open();
    ComponentLibraryPanel* p = panel();
    QCOMPARE(p->tabs().size(), 12);
    QTest::keyClicks(p->searchField(), QStringLiteral("ind1"));
    // ind1, ind10..19, ind100..199
    QCOMPARE(p->grid()->entries().size(), 1 + 10 + 100);
    // The grid asks for the height of all its matches rather than of the visible part, so the
    // panel around it can scroll.
    QVERIFY(p->grid()->minimumHeight() > p->grid()->cardRect(0).height() * 10);
}

void TstComponentLibrary::dragsOntoGroupsRowsAndSlots()
{
    // An unfinished comparison, to which a dropped indicator can be added at the end.
    auto row = ConditionLeaf::create(QStringLiteral("cond_r"), {tok(TokenType::Indicator, "MA5", "MA5"), tok(TokenType::Operator, ">", ">")});
    open({row});
    StrategyEditorState* st = m_view->state();
    ComponentLibraryPanel* p = panel();
    p->searchField()->setText(QStringLiteral("MA20"));
    ComponentCardGrid* grid = p->grid();
    QCOMPARE(grid->componentAt(0)->value, QStringLiteral("MA20"));
    // Press and move: the drag starts at once, the card stays at 25 %, tooltips are held back.
    auto startDrag = [&] {
        // These two lambdas are used in pairs, startDrag and then dropAt. Their check macros
        // return from the lambda alone, so a failed start still runs on into the drop.
        const QPoint at = grid->cardRect(0).center();
        QTest::mousePress(grid, Qt::LeftButton, {}, at);
        // Built by hand to state that the left button is held during the move; the event's own
        // button is none, because a move presses nothing.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(12, 4)), grid->mapToGlobal(QPointF(at + QPoint(12, 4))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(grid, &move);
        // Checked straight after sendEvent(), so the drag must begin within that one move.
        QVERIFY(CanvasDrag::current());
        QVERIFY(editorDragActive().value());
        QVERIFY(!grid->hoverBox()->isVisible());
    };
    auto dropAt = [&](QWidget* target) {
        // The grid took the press and goes on receiving the mouse until the release, so the
        // target's centre is translated into the grid's coordinates even though it lies outside
        // the grid.
        const QPoint end = grid->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        // Two moves, the second exactly on the target, so the drag has seen the final position
        // before the release.
        QTest::mouseMove(grid, end - QPoint(2, 0));
        QTest::mouseMove(grid, end);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, end);
        QCoreApplication::processEvents();
        // The drag object may outlive the release for a moment, so the test waits for it to go
        // before it checks the flag.
        QTRY_VERIFY(!CanvasDrag::current());
        QVERIFY(!editorDragActive().value());
    };
    // Onto the row as a whole (its typing field): the block joins it at the end.
    startDrag();
    // The row's editor is found by its node in the live tree, not by the leaf built at the top of
    // this test.
    dropAt(m_view->rowEditorFor(st->trees.buy->children.at(0).get())->typingField());
    QCOMPARE(values(std::static_pointer_cast<ConditionLeaf>(st->trees.buy->children.at(0))->tokens), (QStringList{"MA5", ">", "MA20"}));
    // Onto the first slot of the row: inserted before its first block.
    startDrag();
    // Looked up again after the first drop has changed the row, and with the drag already running,
    // so the slots belong to the row as it is now.
    ExpressionRowEditor* editor = m_view->rowEditorFor(st->trees.buy->children.at(0).get());
    QVERIFY(!editor->dropSlots().isEmpty());
    dropAt(editor->dropSlots().first());
    // From MA5 > MA20 with MA20 put in front: a drop on a slot inserts exactly there and does not
    // ask whether the result is a sensible comparison.
    QCOMPARE(values(std::static_pointer_cast<ConditionLeaf>(st->trees.buy->children.at(0))->tokens),
             (QStringList{"MA20", "MA5", ">", "MA20"}));
    // Onto the sell set's empty group: a row of its own there.
    m_view->state()->toggleExitSection();
    CanvasGroupView* sell = m_view->groupViewFor(st->trees.sell.get());
    QTRY_VERIFY(sell->isVisible());
    startDrag();
    dropAt(sell->dropBox());
    // The new row lands in the sell tree, while the buy row keeps its four blocks.
    QCOMPARE(st->trees.sell->children.size(), 1);
    QCOMPARE(values(std::static_pointer_cast<ConditionLeaf>(st->trees.sell->children.at(0))->tokens), QStringList{"MA20"});
}

// As the class with Q_OBJECT is declared in this .cpp file, its moc output is included after it on
// the next line.
QTEST_MAIN(TstComponentLibrary)
#include "tst_component_library.moc"
