// The canvas editor's block rows through their real widgets: what a typed piece becomes, blocks
// moved between slots and rows and components dropped by real mouse events, the block looks, the
// compact row, typing and Backspace in the row's field, the block palette and its number field,
// the builder sheets, and rows and groups dragged between groups (the "editor" seed set's three
// levels of groups) with the drag flag after every drag.
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/row_block_editing.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/builder_sheet.h"
#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/row_block_palette.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "text/localization.h"
#include "ui_test_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// The same text serves as label and value, so a row can be checked by its labels alone, and blocks
// such as A or X need no catalogue entry.
ConditionToken tok(TokenType type, const QString& text, int shift = 0)
{
    ConditionToken t = ConditionToken::make(type, text, text, shift);
    return t;
}

// Reduces a row to its block labels in order, which is enough to tell where a move or drop has
// landed.
QStringList labels(const ConditionLeaf& row)
{
    QStringList out;
    for (const ConditionToken& t : row.tokens)
        out << t.label;
    return out;
}

// The rows are stored as JSON and read back by the editor, so the view works on its own leaves.
// Tests must fetch those from state()->trees.buy; changes to the leaves passed in here do not
// reach the screen.
StrategyRecord withBuyRows(const QList<ConditionLeafPtr>& rows)
{
    Json children = Json::array();
    for (const ConditionLeafPtr& l : rows)
        children.push_back(l->toJson());
    Json meta{{"buyTree", Json{{"type", "logical"}, {"id", "buy_root"}, {"logicType", "AND"}, {"children", std::move(children)}}}};
    return StrategyRecord(7, QString(), QStringLiteral("积木")).withUiMeta(std::move(meta));
}

ConditionLeafPtr abcRow(const QString& id)
{
    return ConditionLeaf::create(id, {tok(TokenType::Indicator, QStringLiteral("A")), tok(TokenType::Indicator, QStringLiteral("B")),
                                      tok(TokenType::Indicator, QStringLiteral("C"))});
}

// Finds a catalogue entry by its value. An unknown value gives an empty component, so a misspelt
// one shows up only in the caller's comparison.
StrategyComponent component(const QString& value)
{
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.value == value)
            return c;
    return {};
}

// A real drag: press on the source, move past the drag distance, then over the target point, and
// release there (or Escape first); the drop lands on the next turn of the event loop.
void mouseDrag(QWidget* source, QPoint from, QWidget* target, QPoint to, bool cancel = false)
{
    QTest::mousePress(source, Qt::LeftButton, {}, from);
    // Three pixels beyond the platform's drag distance, so the first move is enough to turn the
    // press into a drag.
    const QPoint away = from + QPoint(QApplication::startDragDistance() + 3, 2);
    QTest::mouseMove(source, away);
    // The events all go to the source widget, so the target point is converted into the source's
    // coordinates. This is done after the drag has begun and uses the target's position at that
    // moment.
    const QPoint end = source->mapFromGlobal(target->mapToGlobal(to));
    // The pointer travels in thirds, so the drag sees moves on the way. The last step has i = 3
    // and ends exactly on the target: from x = 10 to x = 100 it passes 40 and 70.
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(source, away + (end - away) * i / 3);
    // Escape goes to the window, not to the source. The button is still released afterwards, so a
    // cancelled drag leaves no pressed button behind for the next one.
    if (cancel)
        QTest::keyClick(source->window(), Qt::Key_Escape);
    QTest::mouseRelease(source, Qt::LeftButton, {}, end);
    // The first turn runs the drop; the second handles events that the drop has posted in turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QPoint centre(QWidget* w)
{
    return w->rect().center();
}

} // namespace

// The tests share one fixture with its window, server and presenter, set up and torn down around
// every data row. Most load a record into a real editor view, drive it by mouse or keyboard, and
// then check both the rule tree and the widgets showing it.
class TstExpressionRowEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void typedPieces_data();
    void typedPieces();
    void slotMoves_data();
    void slotMoves();
    void crossRowMoves_data();
    void crossRowMoves();
    void componentDrops();
    void blockLooks();
    void compactRowAndNoCopy();
    void typing();
    void backspace();
    void editorKeptAcrossRebuilds();
    void palette();
    void palettePreviewCentred_data();
    void palettePreviewCentred();
    void builderSheets();
    void nodeDrags();
    void cancelledAndRefusedDrags();

private:
    StrategyEditorView* makeEditor(const StrategyRecord& s);
    std::optional<StrategyRecord> seededDeep();

    // Held by the class rather than by a test, because the preferences are opened once and stay
    // open across all of them.
    std::unique_ptr<test::TestEnv> m_prefsEnv;
    test::ChartScreenFixture m_fx;
    qint64 m_userId = 0;
    // Turns null when the widget is destroyed elsewhere, for example by its window, so the delete
    // in cleanup() cannot hit it twice.
    QPointer<QWidget> m_editor;
};

void TstExpressionRowEditor::initTestCase()
{
    m_prefsEnv = std::make_unique<test::TestEnv>();
    PreferencesStore::openDefault();
}

void TstExpressionRowEditor::init()
{
    // A failed check in init() makes QtTest skip the test function, so the tests can rely on the
    // window and server being there.
    QVERIFY(m_fx.setUp(QSize(1100, 800)));
    // The session token belongs to the same user whose strategies seededDeep() seeds; with another
    // user the list it fetches would lack them.
    m_userId = m_fx.server->users().ensureDemo().id;
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    test::setTestTheme(false);
}

void TstExpressionRowEditor::cleanup()
{
    // The editor is deleted while the window that holds it still exists; the fixture is torn down
    // after that.
    delete m_editor;
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
    // The flag is shared by the whole process. A test that stops halfway through a drag would
    // otherwise leave it raised for the next one.
    editorDragActive().setValue(false);
}

// Shows the record in a live editor inside the fixture's window. The window takes ownership of the
// view as its central widget, and a second call within one test would delete the first view.
StrategyEditorView* TstExpressionRowEditor::makeEditor(const StrategyRecord& s)
{
    StrategyEditorViewConfig c;
    c.strategy = s;
    auto* v = new StrategyEditorView(c);
    m_fx.window->setCentralWidget(v);
    v->show();
    m_editor = v;
    (void)QTest::qWaitForWindowExposed(m_fx.window.get());
    // Gives the layout time to settle, since the drags work with real widget positions.
    QTest::qWait(50);
    return v;
}

// Seeds the "editor" set on the server, fetches the list through the normal service and picks one
// record by name. A refused seed, a timeout and a missing name all end in nullopt, which the
// caller checks.
std::optional<StrategyRecord> TstExpressionRowEditor::seededDeep()
{
    if (!m_fx.server->strategies().seed(m_userId, QStringLiteral("editor")))
        return std::nullopt;
    // Empty means that no answer has come yet. A failed fetch is turned into an empty list, so the
    // wait below ends at once instead of running the full eight seconds.
    std::optional<QList<StrategyRecord>> got;
    StrategyService().fetchStrategyList(this, [&got](std::optional<QList<StrategyRecord>> list) { got = list ? *list : QList<StrategyRecord>(); });
    (void)QTest::qWaitFor([&got] { return got.has_value(); }, 8000);
    for (const StrategyRecord& r : got.value_or(QList<StrategyRecord>()))
        if (r.name == QStringLiteral("三层条件组"))
            return r;
    return std::nullopt;
}

void TstExpressionRowEditor::typedPieces_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("recognised");
    // For refused pieces the kind is filled in as 0 and the texts are left blank; typedPieces()
    // returns before it would compare them.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    const int op = int(TokenType::Operator), c = int(TokenType::Constant), ind = int(TokenType::Indicator);
    QTest::newRow("+") << "+" << true << int(TokenType::MathOp) << "+" << "+";
    QTest::newRow(")") << ")" << true << int(TokenType::Bracket) << ")" << ")";
    QTest::newRow(">=") << ">=" << true << op << ">=" << ">=";
    // The block shows 金叉 but stores OverUp, so label and value differ for cross words whichever
    // spelling was typed.
    QTest::newRow("overup") << "overup" << true << op << "金叉" << "OverUp";
    QTest::newRow("死叉") << "死叉" << true << op << "死叉" << "OverDown";
    // Not a cross word (case counts there), but the catalogue's 金叉 entry matches its value.
    QTest::newRow("OVERUP from the catalogue") << "OVERUP" << true << op << "金叉" << "OverUp";
    // Numbers are rewritten in their shortest plain form, so 10.0, 10.50 and 1e3 become 10, 10.5
    // and 1000.
    QTest::newRow("10.0") << "10.0" << true << c << "10" << "10";
    QTest::newRow("1e3") << "1e3" << true << c << "1000" << "1000";
    // Given as one piece, +5 is a constant that loses its sign. Typed key by key into a row it
    // becomes two blocks instead, as typing() shows.
    QTest::newRow("+5") << "+5" << true << c << "5" << "5";
    QTest::newRow("-5") << "-5" << true << c << "-5" << "-5";
    QTest::newRow("10.50") << "10.50" << true << c << "10.5" << "10.5";
    // A very small value must be written out in full, because the text becomes the block's label
    // and value.
    QTest::newRow("1e-7 without exponent") << "1e-7" << true << c << "0.0000001" << "0.0000001";
    QTest::newRow("NaN") << "NaN" << false << 0 << "" << "";
    // 1e400 exceeds the range of a double. Like NaN it gives no finite number, so there is no
    // block.
    QTest::newRow("1e400") << "1e400" << false << 0 << "" << "";
    // Catalogue names match regardless of case, and the block takes the catalogue's spelling. The
    // next row matches by label and gets the value Close.
    QTest::newRow("ma5") << "ma5" << true << ind << "MA5" << "MA5";
    QTest::newRow("收盘价") << "收盘价" << true << ind << "收盘价" << "Close";
    QTest::newRow("gte from the catalogue") << "gte" << true << op << ">=" << ">=";
    // The first match is a group entry: the search ends there without a block.
    QTest::newRow("GROUP_AND") << "group_and" << false << 0 << "" << "";
    QTest::newRow("xx") << "xx" << false << 0 << "" << "";
}

void TstExpressionRowEditor::typedPieces()
{
    QFETCH(QString, piece);
    QFETCH(bool, recognised);
    const std::optional<TypedBlock> got = recogniseTypedPiece(piece);
    QCOMPARE(got.has_value(), recognised);
    // An unrecognised piece has no block to inspect, and the has_value() comparison above has
    // already judged the row.
    if (!got)
        return;
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QCOMPARE(int(got->kind), kind);
    QCOMPARE(got->label, label);
    QCOMPARE(got->value, value);
}

void TstExpressionRowEditor::slotMoves_data()
{
    QTest::addColumn<int>("block");
    // Slots are the gaps around the blocks, numbered before the move: three blocks have slots 0 to
    // 3. Slots 0 and 1 both touch A, so dropping A on either changes nothing.
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("order");
    QTest::newRow("A onto slot 0") << 0 << 0 << "A B C";
    QTest::newRow("A onto slot 1") << 0 << 1 << "A B C";
    // Slot 2 lies between B and C. Once A is taken out, that gap has moved down to index 1, so A
    // goes in there and the row reads B A C.
    QTest::newRow("A onto slot 2") << 0 << 2 << "B A C";
    QTest::newRow("A onto slot 3") << 0 << 3 << "B C A";
    // The target lies before the source, so taking C out does not shift it and the slot number is
    // used as it stands.
    QTest::newRow("C onto slot 0") << 2 << 0 << "C A B";
    QTest::newRow("B onto slot 3") << 1 << 3 << "A C B";
}

void TstExpressionRowEditor::slotMoves()
{
    QFETCH(int, block);
    QFETCH(int, slot);
    QFETCH(QString, order);
    ConditionLeafPtr row = abcRow(QStringLiteral("cond_abc"));
    StrategyEditorView* v = makeEditor(withBuyRows({row}));
    // The leaf the view parsed from the record, not the one built above. The checks have to look
    // at this one.
    const ConditionLeafPtr live = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.first());
    // A message left over from an earlier check is planted and shown first, so that its removal by
    // the drop can be observed.
    v->state()->rowErrors.insert(live->id, QStringLiteral("旧错误"));
    v->state()->update();
    ExpressionRowEditor* e = v->rowEditorFor(live.get());
    QVERIFY(e);
    QVERIFY(e->errorLabel()->isVisible());
    // Counting starts after the update() above, so only notifications caused by the drag are
    // included.
    int changes = 0;
    connect(v->state(), &EditorStateBase::changed, this, [&changes] { ++changes; });
    RowBlock* b = e->blocks().at(block);
    RowDropSlot* target = e->dropSlots().at(slot);
    bool flagDuring = false;
    // The flag goes up and down again inside mouseDrag(), so its value must be sampled on each
    // change; looking afterwards would show only that it is down.
    auto probe = connect(&editorDragActive(), &ChangeNotifier::changed, this, [&flagDuring] { flagDuring |= editorDragActive().value(); });
    // The block is gripped near its left edge, at half height. The close mark is the block's last
    // part, and a press there is meant to remove the block.
    mouseDrag(b, QPoint(6, b->height() / 2), target, centre(target));
    disconnect(probe);
    QVERIFY(flagDuring);
    QVERIFY(!editorDragActive().value());
    QCOMPARE(labels(*live).join(QLatin1Char(' ')), order);
    // Notified also when nothing moved: the stale message goes.
    QVERIFY(changes >= 1);
    QVERIFY(!v->state()->rowErrors.contains(live->id));
    // The row's widget must survive the update. Only the blocks within it are arranged anew.
    QCOMPARE(v->rowEditorFor(live.get()), e);
    QCOMPARE(e->blocks().size(), 3);
}

void TstExpressionRowEditor::crossRowMoves_data()
{
    QTest::addColumn<bool>("last");
    QTest::newRow("onto slot 0") << false;
    QTest::newRow("onto the last slot") << true;
}

void TstExpressionRowEditor::crossRowMoves()
{
    // The same move, B out of A B C, is aimed at either end of X Y: slot 0 puts it in front and
    // the last slot behind.
    QFETCH(bool, last);
    ConditionLeafPtr one = abcRow(QStringLiteral("cond_one"));
    ConditionLeafPtr two = ConditionLeaf::create(QStringLiteral("cond_two"), {tok(TokenType::Constant, QStringLiteral("X")), tok(TokenType::Constant, QStringLiteral("Y"))});
    StrategyEditorView* v = makeEditor(withBuyRows({one, two}));
    auto src = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.at(0));
    auto dst = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.at(1));
    v->state()->rowErrors.insert(src->id, QStringLiteral("源行错误"));
    // Puts the planted message on screen before the drag begins.
    v->state()->update();
    ExpressionRowEditor* from = v->rowEditorFor(src.get());
    ExpressionRowEditor* to = v->rowEditorFor(dst.get());
    RowBlock* b = from->blocks().at(1);
    RowDropSlot* slot = last ? to->dropSlots().last() : to->dropSlots().first();
    mouseDrag(b, QPoint(6, b->height() / 2), slot, centre(slot));
    // The block is moved, not copied: B leaves the source row and appears once in the receiving
    // row.
    QCOMPARE(labels(*src), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(labels(*dst), last ? (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("B")})
                                : (QStringList{QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y")}));
    // Only the receiving row told the editor: the source row keeps its message until edited.
    QVERIFY(v->state()->rowErrors.contains(src->id));
    // The source row's widgets can follow its tokens a little later, so their count is polled
    // rather than read once.
    QTRY_COMPARE(from->blocks().size(), 2);
    QCOMPARE(to->blocks().size(), 3);

    // Onto the other row's body (a block, not a slot): appended there.
    RowBlock* a = from->blocks().at(0);
    // The pointer is over X, the first block, yet A ends up last. Position matters only over a
    // slot; the rest of the row means append.
    RowBlock* over = to->blocks().at(0);
    mouseDrag(a, QPoint(6, a->height() / 2), over, centre(over));
    QCOMPARE(labels(*src), QStringList{QStringLiteral("C")});
    QCOMPARE(dst->tokens.last().label, QStringLiteral("A"));
}

void TstExpressionRowEditor::componentDrops()
{
    // One row with blocks and one without, because a cross component behaves differently on each.
    ConditionLeafPtr filled = ConditionLeaf::create(QStringLiteral("cond_f"), {tok(TokenType::Indicator, QStringLiteral("MA5")),
                                                                               tok(TokenType::Operator, QStringLiteral(">"))});
    ConditionLeafPtr empty = ConditionLeaf::create(QStringLiteral("cond_e"), {});
    StrategyEditorView* v = makeEditor(withBuyRows({filled, empty}));
    LogicGroupPtr root = v->state()->trees.buy;
    auto f = std::static_pointer_cast<ConditionLeaf>(root->children.at(0));
    auto e = std::static_pointer_cast<ConditionLeaf>(root->children.at(1));
    // A plain label in the same window acts as the source. It has no drag handling of its own, so
    // the lambda below starts the component drag by calling the function directly.
    QLabel* source = new QLabel(QStringLiteral("卡片"), m_fx.window.get());
    source->setGeometry(10, 10, 80, 30);
    source->show();
    // A failing QVERIFY in here returns from the lambda only: the test is marked as failed, but
    // the following steps still run.
    const auto drop = [&](const StrategyComponent& c, QWidget* target, QPoint at) {
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(startComponentDrag(source, c, source->mapToGlobal(QPoint(5, 5))));
        QVERIFY(editorDragActive().value());
        const QPoint end = source->mapFromGlobal(target->mapToGlobal(at));
        // Two moves, the first two pixels short of the target, so the drag sees movement and not
        // just a single jump.
        QTest::mouseMove(source, end - QPoint(2, 0));
        QTest::mouseMove(source, end);
        QTest::mouseRelease(source, Qt::LeftButton, {}, end);
        QCoreApplication::processEvents();
        QVERIFY(!editorDragActive().value());
    };
    // A cross onto an empty row: three blocks; onto a row with blocks: one, at the slot.
    ExpressionRowEditor* er = v->rowEditorFor(e.get());
    // An empty row has nothing to compare, so the cross brings default operands: MA5, 金叉, MA20.
    drop(component(QStringLiteral("OverUp")), er->dropSlots().first(), centre(er->dropSlots().first()));
    QCOMPARE(labels(*e), (QStringList{QStringLiteral("MA5"), QStringLiteral("金叉"), QStringLiteral("MA20")}));
    ExpressionRowEditor* fr = v->rowEditorFor(f.get());
    drop(component(QStringLiteral("Close")), fr->dropSlots().first(), centre(fr->dropSlots().first()));
    QCOMPARE(labels(*f), (QStringList{QStringLiteral("收盘价"), QStringLiteral("MA5"), QStringLiteral(">")}));
    // This row has blocks already, so the cross adds just itself. Slot 1 is the gap between 收盘价
    // and MA5.
    drop(component(QStringLiteral("OverUp")), fr->dropSlots().at(1), centre(fr->dropSlots().at(1)));
    QCOMPARE(labels(*f), (QStringList{QStringLiteral("收盘价"), QStringLiteral("金叉"), QStringLiteral("MA5"), QStringLiteral(">")}));
    // On the row's field (no slot there): appended.
    drop(component(QStringLiteral("MA20")), fr->typingField(), centre(fr->typingField()));
    QCOMPARE(f->tokens.last().value, QStringLiteral("MA20"));
    // The row began with two blocks, and three drops have added one each.
    QCOMPARE(f->tokens.size(), 5);
    // A group component over a row is the group's: an empty group is appended, the row unchanged.
    drop(component(QStringLiteral("GROUP_OR")), fr->typingField(), centre(fr->typingField()));
    QCOMPARE(f->tokens.size(), 5);
    // The root held two rows; the new group becomes its third child, next to the row that was
    // under the pointer rather than inside it.
    QCOMPARE(root->children.size(), 3);
    auto made = std::dynamic_pointer_cast<LogicGroup>(root->children.at(2));
    QVERIFY(made);
    QCOMPARE(made->logicType, QStringLiteral("OR"));
    // A component onto a group's free space: a new row, no toast.
    m_fx.presenter->clear();
    CanvasGroupView* g = v->groupViewFor(made.get());
    // The view of the new group and its drop box appear with a later update, so they are waited
    // for before being used as a target.
    QTRY_VERIFY(g && g->dropBox()->isVisible());
    drop(component(QStringLiteral("MA10")), g->dropBox(), centre(g->dropBox()));
    QCOMPARE(made->children.size(), 1);
    QCOMPARE(labels(*std::static_pointer_cast<ConditionLeaf>(made->children.first())), QStringList{QStringLiteral("MA10")});
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TstExpressionRowEditor::blockLooks()
{
    // Window, count and comparator are all left blank, to see which defaults the block displays.
    ConditionToken dv = ConditionToken::make(TokenType::Indicator, QStringLiteral("倍量"), QStringLiteral("DvHistory"));
    dv.dvDays = 0;
    dv.tagMask = 0;
    dv.dvOp.clear();
    ConditionToken tags = ConditionToken::make(TokenType::Indicator, QStringLiteral("缩量"), QStringLiteral("YdTags"));
    tags.tagMask = 0;
    ConditionToken ma = ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5"), 3);
    // This editor stands alone, without a view or state behind it, and works directly on this
    // leaf. The test can therefore change the tokens itself and read the editor's changes back.
    auto row = ConditionLeaf::create(QStringLiteral("cond_look"), {dv, tags, ma});
    ExpressionRowConfig c;
    c.row = row;
    c.accentColor = QColor::fromRgb(0xFFE53935);
    auto* e = new ExpressionRowEditor(c, m_fx.window.get());
    m_editor = e;
    e->setGeometry(0, 60, 900, 200);
    e->show();
    // Blank fields show as 30, >= and 2. Window, comparator and count are separate parts because
    // each can be tapped on its own.
    QCOMPARE(e->blocks().at(0)->partTexts(), (QStringList{QStringLiteral("30"), QStringLiteral("天内倍量"), QStringLiteral(">="),
                                                          QStringLiteral("2"), QStringLiteral("次"), QStringLiteral("当天"), QStringLiteral("×")}));
    QCOMPARE(e->blocks().at(1)->partTexts().first(), QStringLiteral("异动: [缩量]"));
    // The tag block has a colour of its own, different from the operator colour checked further
    // down.
    QCOMPARE(e->blocks().at(1)->color(), QColor::fromRgb(0xFF9C27B0));
    QCOMPARE(e->blocks().at(2)->partTexts(), (QStringList{QStringLiteral("MA5"), QStringLiteral("前3天"), QStringLiteral("×")}));
    // An operator in the row: the volume block keeps only its window and "天内倍量次数".
    row->tokens.insert(1, tok(TokenType::Operator, QStringLiteral(">=")));
    // The editor does not watch the leaf. After a change from outside, setting the configuration
    // again is what brings the blocks up to date.
    e->setConfig(c);
    // The comparison now belongs to the operator block, so the volume block drops its own >= and 2
    // and keeps the window and the day label.
    QCOMPARE(e->blocks().at(0)->partTexts(), (QStringList{QStringLiteral("30"), QStringLiteral("天内倍量次数"), QStringLiteral("当天"), QStringLiteral("×")}));
    // The inserted operator has taken index 1 and pushed the tag block to 2, hence the different
    // colour at the same index.
    QCOMPARE(e->blocks().at(1)->color(), QColor::fromRgb(0xFF00BCD4));
    // A tap on a part says which; the close mark removes the block.
    QList<int> taps; // index * 10 + part
    connect(e, &ExpressionRowEditor::blockActivated, this, [&taps](int i, BlockPart p) { taps.append(i * 10 + int(p)); });
    RowBlock* volume = e->blocks().at(0);
    QTest::mouseClick(volume, Qt::LeftButton, {}, volume->partRect(BlockPart::Window).center());
    QTest::mouseClick(volume, Qt::LeftButton, {}, volume->partRect(BlockPart::DayLabel).center());
    // The volume block has index 0, so the encoded numbers are just the parts, in the order they
    // were clicked.
    QCOMPARE(taps, (QList<int>{int(BlockPart::Window), int(BlockPart::DayLabel)}));
    RowBlock* op = e->blocks().at(1);
    QTest::mouseClick(op, Qt::LeftButton, {}, op->partRect(BlockPart::Close).center());
    // Four blocks less the closed operator leave three, and the tag block is back at index 1.
    QCOMPARE(row->tokens.size(), 3);
    QCOMPARE(row->tokens.at(1).value, QStringLiteral("YdTags"));
}

void TstExpressionRowEditor::compactRowAndNoCopy()
{
    auto row = abcRow(QStringLiteral("cond_c"));
    ExpressionRowConfig c;
    c.row = row;
    c.accentColor = QColor::fromRgb(0xFF1E88E5);
    c.position = 2;
    c.errorText = QStringLiteral("右侧缺少比较对象");
    // The callback does nothing; its presence alone decides whether the copy button is offered.
    c.onDuplicate = [] {};
    auto* e = new ExpressionRowEditor(c, m_fx.window.get());
    m_editor = e;
    e->setGeometry(0, 60, 560, 200);
    e->show();
    QCOMPARE(e->positionLabel()->text(), QStringLiteral("条件2"));
    // Visibility is asked relative to the editor, so the answer depends on the row's own choice
    // and not on whether the window is on screen.
    QVERIFY(e->errorMarker()->isVisibleTo(e));
    // In the wide layout the delete button sits outside the wrapping line of blocks. The compact
    // layout below pulls it in.
    QVERIFY(!e->flowItems().contains(e->deleteButton()));
    c.compact = true;
    e->setConfig(c);
    const QList<QWidget*> items = e->flowItems();
    const int button = int(items.indexOf(e->paletteButton()));
    QVERIFY(button > 0);
    // Comparing the whole remainder fixes the order of the four buttons and also proves that
    // nothing else follows them.
    QCOMPARE(items.mid(button + 1), (QList<QWidget*>{e->errorMarker(), e->duplicateButton(), e->saveButton(), e->deleteButton()}));
    QCOMPARE(items.first(), static_cast<QWidget*>(e->dropSlots().first()));
    // No parent, no copy button.
    c.onDuplicate = nullptr;
    // Clearing the text must hide both the marker and the message line.
    c.errorText.reset();
    e->setConfig(c);
    QVERIFY(!e->duplicateButton()->isVisibleTo(e));
    QVERIFY(!e->errorMarker()->isVisibleTo(e));
    QVERIFY(!e->messageLine()->isVisibleTo(e));
}

void TstExpressionRowEditor::typing()
{
    auto row = ConditionLeaf::create(QStringLiteral("cond_t"), {});
    StrategyEditorView* v = makeEditor(withBuyRows({row}));
    auto live = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.first());
    ExpressionRowEditor* e = v->rowEditorFor(live.get());
    QLineEdit* field = e->typingField();
    // The long hint is for a row without blocks. As soon as the first block exists, the short one
    // takes its place.
    QCOMPARE(field->placeholderText(), QStringLiteral("打字键入符号/数值 (如 >= 10.5) 或拖动左侧..."));
    QCOMPARE(field->width(), 260);
    field->setFocus();
    // > waits, >= goes at once.
    QTest::keyClicks(field, QStringLiteral(">"));
    // A single > could still grow into >=, so it stays in the field until the next key settles it.
    QCOMPARE(field->text(), QStringLiteral(">"));
    QVERIFY(live->tokens.isEmpty());
    QTest::keyClicks(field, QStringLiteral("="));
    QCOMPARE(labels(*live), QStringList{QStringLiteral(">=")});
    // The field is emptied once its text has become a block, ready for the next piece.
    QCOMPARE(field->text(), QString());
    QCOMPARE(field->placeholderText(), QStringLiteral("键入..."));
    // +5 key by key: + at once, then 5 waits for a blank.
    QTest::keyClicks(field, QStringLiteral("+5 "));
    // + cannot grow into anything longer and is taken at once, whereas 5 might be the start of 50
    // and needs the closing blank.
    QCOMPARE(labels(*live), (QStringList{QStringLiteral(">="), QStringLiteral("+"), QStringLiteral("5")}));
    // The same leaf is reused for the next step. The tokens are cleared behind the editor's back,
    // so update() is needed to bring the widgets into line.
    live->tokens.clear();
    v->state()->update();
    // 金叉 into an empty row: three blocks.
    // Typed character by character (an input method commits each one).
    field->insert(QStringLiteral("金"));
    field->insert(QStringLiteral("叉"));
    // As with a dropped component, a cross typed into an empty row brings its default operands,
    // MA5 and MA20.
    QCOMPARE(labels(*live), (QStringList{QStringLiteral("MA5"), QStringLiteral("金叉"), QStringLiteral("MA20")}));
    live->tokens.clear();
    v->state()->update();
    // The ideographic space alone does not split while typing; Enter does.
    QTest::keyClicks(field, QStringLiteral("ma5"));
    // U+3000 is the wide blank that Chinese input methods produce. If it split the text like an
    // ordinary blank, ma5 would already have become a block here.
    field->insert(QString(QChar(0x3000)));
    QVERIFY(live->tokens.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(labels(*live), QStringList{QStringLiteral("MA5")});
    QCOMPARE(field->text(), QString());
    // Enter on blanks clears them; on nothing does nothing.
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QString());
    QTest::keyClick(field, Qt::Key_Return);
    // The row still has the one block made from ma5: Enter on an empty field neither adds a block
    // nor takes one away.
    QCOMPARE(live->tokens.size(), 1);
    // Every piece is tried; the warning names the last unknown one, which stays in the field.
    live->tokens.clear();
    v->state()->update();
    m_fx.presenter->clear();
    // Five pieces, of which MA5, >= and 10 become blocks. Both xx and yy are unknown, but only the
    // last of them is reported and kept, so xx is gone.
    field->setText(QStringLiteral("MA5 xx >= yy 10"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(labels(*live), (QStringList{QStringLiteral("MA5"), QStringLiteral(">="), QStringLiteral("10")}));
    QCOMPARE(field->text(), QStringLiteral("yy"));
    // The cursor stands behind the two letters with nothing selected, so the next key extends yy
    // instead of replacing it.
    QCOMPARE(field->cursorPosition(), 2);
    QVERIFY(!field->hasSelectedText());
    QTRY_VERIFY(!m_fx.presenter->toasts().isEmpty());
    QCOMPARE(m_fx.presenter->toasts().last(),
             QStringLiteral("“yy”不是合法的符号或数值。您可以直接输入指标名称（如MA20）或在左侧拖拽/点击加入"));
    QCOMPARE(e->blocks().size(), 3);
}

void TstExpressionRowEditor::backspace()
{
    auto row = abcRow(QStringLiteral("cond_b"));
    // The second row has no blocks and serves the last step, where Backspace finds nothing to
    // remove.
    StrategyEditorView* v = makeEditor(withBuyRows({row, ConditionLeaf::create(QStringLiteral("cond_b2"), {})}));
    auto live = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.first());
    QLineEdit* field = v->rowEditorFor(live.get())->typingField();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace);
    // In an empty field Backspace takes the block before it, the last one in the row.
    QCOMPARE(labels(*live), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // A held key's repeats do not count.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    // The key event is built by hand with its auto-repeat argument set to true, because keyClick()
    // sends ordinary presses. Without this rule, holding the key to erase text would run on into
    // the blocks.
    QCoreApplication::sendEvent(field, &repeat);
    QCOMPARE(live->tokens.size(), 2);
    // With text, Backspace only edits the text.
    QTest::keyClicks(field, QStringLiteral("m"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    // Erasing the last letter empties the field, but that same key press must not remove a block
    // as well.
    QCOMPARE(live->tokens.size(), 2);
    // An empty row: nothing.
    auto empty = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.at(1));
    QLineEdit* other = v->rowEditorFor(empty.get())->typingField();
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Backspace);
    QVERIFY(empty->tokens.isEmpty());
}

void TstExpressionRowEditor::editorKeptAcrossRebuilds()
{
    StrategyEditorView* v = makeEditor(withBuyRows({abcRow(QStringLiteral("cond_k1")), abcRow(QStringLiteral("cond_k2"))}));
    auto first = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.at(0));
    auto second = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.at(1));
    ExpressionRowEditor* e = v->rowEditorFor(first.get());
    QLineEdit* field = e->typingField();
    // Focus is set up as for a real user, so that the rebuild has a keyboard position to lose.
    m_fx.window->activateWindow();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("MA1"));
    // Another row changes, a row is added before this one: the text and the keyboard stay.
    v->rowEditorFor(second.get())->removeBlockAt(0);
    // The row is inserted straight into the tree, and update() makes the view catch up. cond_k1
    // moves from first to second place, which the label 条件2 confirms below.
    v->state()->trees.buy->children.insert(0, ConditionLeaf::create(QStringLiteral("cond_k0"), {}));
    v->state()->update();
    // Comparing pointers shows that the widgets were kept. New ones filled with the same text
    // would lose the cursor and any unfinished input.
    QCOMPARE(v->rowEditorFor(first.get()), e);
    QCOMPARE(e->typingField(), field);
    QCOMPARE(field->text(), QStringLiteral("MA1"));
    QCOMPARE(e->positionLabel()->text(), QStringLiteral("条件2"));
    // The window's own focus widget is asked, which does not depend on the platform really having
    // made the window active.
    QCOMPARE(m_fx.window->focusWidget(), static_cast<QWidget*>(field));
}

void TstExpressionRowEditor::palette()
{
    auto row = ConditionLeaf::create(QStringLiteral("cond_p"), {});
    StrategyEditorView* v = makeEditor(withBuyRows({row}));
    auto live = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.first());
    ExpressionRowEditor* e = v->rowEditorFor(live.get());
    QTest::mouseClick(e->paletteButton(), Qt::LeftButton);
    auto* dialog = test::shownDialog<BuilderSheetDialog>();
    QVERIFY(dialog);
    BuilderSheet* sheet = dialog->sheet();
    // Widgets are looked up by name each time because a rebuild replaces the sheet's content, and
    // a pointer kept from before would refer to the old widgets.
    const auto find = [&sheet](const QString& name) { return sheet->content()->findChild<QWidget*>(name); };
    QVERIFY(find(QStringLiteral("palettePreviewEmpty")));
    // Categories: the catalogue's, groups left out.
    const QStringList categories = rowPaletteCategories();
    QVERIFY(!categories.contains(QStringLiteral("逻辑组合")));
    // The names are compared after localisation, in catalogue order, since that is the form the
    // palette shows.
    QCOMPARE(categories.first(), localizeText(StrategySchema::components().first().category));
    // Typed text survives a category switch (the content is built again).
    auto* field = qobject_cast<QLineEdit*>(find(QStringLiteral("paletteNumberField")));
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("10.5"));
    // Taken before the click so that the check below can tell a real rebuild from a content that
    // was merely changed in place.
    const int builds = sheet->buildCount();
    const int ma = int(categories.indexOf(localizeText(component(QStringLiteral("MA5")).category)));
    // Index 0 is the category open at the start. Anything above it guarantees that the click
    // really switches.
    QVERIFY(ma > 0);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("paletteCategory%1").arg(ma))), Qt::LeftButton);
    QVERIFY(sheet->buildCount() > builds);
    field = qobject_cast<QLineEdit*>(find(QStringLiteral("paletteNumberField")));
    QCOMPARE(field->text(), QStringLiteral("10.5"));
    // Component clicks append and the palette stays open.
    QString firstOfCategory;
    // paletteComponent0 is the first entry of the chosen category, so the expected value is found
    // by walking the catalogue in the same order.
    for (const StrategyComponent& c : StrategySchema::components())
        if (localizeText(c.category) == categories.at(ma)) {
            firstOfCategory = c.value;
            break;
        }
    QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("paletteComponent0"))), Qt::LeftButton);
    QCOMPARE(live->tokens.size(), 1);
    QCOMPARE(live->tokens.first().value, firstOfCategory);
    // The same dialog object must still be open, not a second one in its place.
    QVERIFY(test::shownDialog<BuilderSheetDialog>() == dialog);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("paletteConstant20"))), Qt::LeftButton);
    QCOMPARE(live->tokens.last().label, QStringLiteral("20"));
    // The field: 10.5 becomes a constant and the field clears; text that is no symbol stays.
    field = qobject_cast<QLineEdit*>(find(QStringLiteral("paletteNumberField")));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(live->tokens.last().label, QStringLiteral("10.5"));
    field = qobject_cast<QLineEdit*>(find(QStringLiteral("paletteNumberField")));
    // The text went into a block, so the field must be empty. It is fetched again because
    // accepting the number may have rebuilt the content.
    QCOMPARE(field->text(), QString());
    m_fx.presenter->clear();
    QTest::keyClicks(field, QStringLiteral("xyz"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QStringLiteral("xyz"));
    // The three blocks are the component, 20 and 10.5. Unlike the row's own field, the palette
    // refuses xyz without a warning.
    QCOMPARE(live->tokens.size(), 3);
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    // Pills are numbered from 0, so number 2 stands for the third block.
    QVERIFY(find(QStringLiteral("palettePreviewPill2")));
    // The backspace takes the last block.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("paletteBackspace"))), Qt::LeftButton);
    QCOMPARE(live->tokens.size(), 2);
    // The row behind the palette follows along: its widgets match the tokens while the sheet is
    // still open.
    QCOMPARE(e->blocks().size(), 2);
    // 完成 closes it; the controller goes with it; a new opening starts empty, on the first category.
    QPointer<TextController> controller = sheet->controller();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("paletteDone"))), Qt::LeftButton);
    // The controller is destroyed along with the sheet, which may happen some turns after the
    // click, so this is polled.
    QTRY_VERIFY(!controller);
    QTest::mouseClick(e->paletteButton(), Qt::LeftButton);
    auto* again = test::shownDialog<BuilderSheetDialog>();
    QVERIFY(again);
    auto* fresh = again->sheet()->content()->findChild<QLineEdit*>(QStringLiteral("paletteNumberField"));
    QCOMPARE(fresh->text(), QString());
    auto* first = qobject_cast<EditorChip*>(again->sheet()->content()->findChild<QWidget*>(QStringLiteral("paletteCategory0")));
    QVERIFY(first);
    // White ink is how the selected chip is told apart from the others.
    QCOMPARE(first->look().ink, QColor(Qt::white));
    test::saveScreenshot(again, QStringLiteral("row_block_palette"));
}

void TstExpressionRowEditor::palettePreviewCentred_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("one short line") << 3 << false;
    // Fourteen pills are meant to exceed one line at this window size; rows.size() is compared
    // with this flag to confirm it.
    QTest::newRow("wrapped lines") << 14 << true;
}

// The preview's pills and its backspace sit in the middle of the box, line by line.
void TstExpressionRowEditor::palettePreviewCentred()
{
    QFETCH(int, blocks);
    QFETCH(bool, wraps);
    QList<ConditionToken> tokens;
    // Alternates MA20 and MA5, starting with MA20, so the pills do not all carry the same text.
    for (int i = 0; i < blocks; ++i)
        tokens << tok(TokenType::Indicator, QStringLiteral("MA%1").arg(i % 2 ? 5 : 20));
    StrategyEditorView* v = makeEditor(withBuyRows({ConditionLeaf::create(QStringLiteral("cond_pc"), tokens)}));
    auto live = std::static_pointer_cast<ConditionLeaf>(v->state()->trees.buy->children.first());
    QTest::mouseClick(v->rowEditorFor(live.get())->paletteButton(), Qt::LeftButton);
    auto* dialog = test::shownDialog<BuilderSheetDialog>();
    QVERIFY(dialog);
    QWidget* content = dialog->sheet()->content();
    QWidget* preview = content->findChild<QWidget*>(QStringLiteral("palettePreview"));
    QVERIFY(preview);
    QTRY_VERIFY(preview->isVisible() && preview->width() > 0);
    QList<QWidget*> pills;
    for (int i = 0; i < blocks; ++i)
        pills << content->findChild<QWidget*>(QStringLiteral("palettePreviewPill%1").arg(i));
    // The backspace flows along behind the last pill and counts towards the width of its line.
    pills << content->findChild<QWidget*>(QStringLiteral("paletteBackspace"));
    // Widgets with the same top edge form one line. Uniting their rectangles gives the line's full
    // extent, from its first pill to its last.
    QMap<int, QRect> rows; // top → the line's extent, in the box's coordinates
    for (QWidget* p : pills) {
        QVERIFY(p && p->isVisible());
        const QRect r(p->mapTo(preview, QPoint(0, 0)), p->size());
        rows[r.top()] = rows.contains(r.top()) ? rows[r.top()].united(r) : r;
    }
    QCOMPARE(rows.size() > 1, wraps);
    for (const QRect& line : std::as_const(rows)) {
        const int left = line.left();
        // QRect::right() is left + width - 1, hence the extra 1. In a box 300 wide, a line from 50
        // with width 200 has right() = 249, which leaves 50 on both sides.
        const int right = preview->width() - 1 - line.right();
        // One pixel of difference is allowed, because an odd remainder cannot be split evenly.
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
    }
}

void TstExpressionRowEditor::builderSheets()
{
    int builds = 0;
    QPointer<QLineEdit> shown;
    // The build function runs again on each rebuild and returns new widgets. The text lives in the
    // controller, which outlasts them, and bind() connects it to the current field.
    auto* sheet = new SeededBuilderSheet(QStringLiteral("5"), [&](BuilderSheet&, TextController& c) {
        ++builds;
        auto* w = new QWidget;
        auto* f = new QLineEdit(w);
        c.bind(f);
        shown = f;
        return w;
    });
    // The first build happens while the sheet is being constructed, before anybody asks for it.
    QCOMPARE(builds, 1);
    QCOMPARE(shown->text(), QStringLiteral("5"));
    // The key is added behind the seeded 5, so the text becomes 50.
    QTest::keyClicks(shown, QStringLiteral("0"));
    // The initial text counts for the opening only. Setting it later must not replace what the
    // user has typed, so the rebuilt field shows 50 and not 9.
    sheet->setInitialText(QStringLiteral("9"));
    sheet->rebuild();
    QCOMPARE(builds, 2);
    QCOMPARE(shown->text(), QStringLiteral("50"));
    QPointer<TextController> controller = sheet->controller();
    delete sheet;
    // The sheet owns its controller, and deleting the sheet must take the controller along.
    QVERIFY(!controller);
    auto* plain = new BuilderSheet([](BuilderSheet&, TextController& c) {
        auto* f = new QLineEdit;
        c.bind(f);
        return f;
    });
    // A sheet without a seed starts with empty text, not with that of an earlier sheet.
    QCOMPARE(plain->controller()->text(), QString());
    delete plain;
}

// The steps build on one another: each drag starts from the tree that the one before it left
// behind, so they cannot be reordered or dropped singly.
void TstExpressionRowEditor::nodeDrags()
{
    const std::optional<StrategyRecord> deep = seededDeep();
    QVERIFY(deep);
    StrategyEditorView* v = makeEditor(*deep);
    // Tall enough for the buy and the stop-loss set at once.
    m_fx.window->resize(1100, 1700);
    // The larger window has to be laid out before any positions are read from it.
    QTest::qWait(50);
    LogicGroupPtr root = v->state()->trees.buy;
    // root: cond_deep_0, logic_deep_1 [cond_deep_1a, logic_deep_2 [cond_deep_2a, logic_deep_3 [3a, 3b]]]
    auto g1 = std::static_pointer_cast<LogicGroup>(root->children.at(1));
    auto g2 = std::static_pointer_cast<LogicGroup>(g1->children.at(1));
    auto g3 = std::static_pointer_cast<LogicGroup>(g2->children.at(1));
    auto row0 = root->children.at(0);
    // Moving a row within the tree does not change its content, so its message has to travel with
    // it. This entry makes that visible.
    v->state()->rowErrors.insert(row0->id, QStringLiteral("保留的错误"));
    v->state()->update();
    // A group is gripped by its label, away from the rows inside it, which would start a drag of
    // their own.
    const auto groupGrip = [](CanvasGroupView* g) { return g->label()->geometry().center() + QPoint(0, 0); };
    // A point just inside the row's corner, clear of the blocks, so that the row is dragged and
    // not one of its blocks.
    const auto rowGrip = [](ExpressionRowEditor* r) { return r->body()->geometry().topLeft() + QPoint(4, 4); };

    // A row onto its own group: to the end, with the success toast; it keeps its id and message.
    m_fx.presenter->clear();
    ExpressionRowEditor* r0 = v->rowEditorFor(row0.get());
    CanvasGroupView* rootView = v->groupViewFor(root.get());
    // The logic chip belongs to the group itself and lies on no row, so a drop there is the
    // group's own. The root now reads logic_deep_1, cond_deep_0.
    mouseDrag(r0, rowGrip(r0), rootView->logicChip(), QPoint(4, 4));
    QVERIFY(root->children.last() == row0);
    QCOMPARE(row0->id, QStringLiteral("cond_deep_0"));
    QVERIFY(v->state()->rowErrors.contains(row0->id));
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("已成功移动条件组/表达式")));
    QVERIFY(!editorDragActive().value());

    // A group onto its own body: nothing, and nothing shown.
    m_fx.presenter->clear();
    CanvasGroupView* v3 = v->groupViewFor(g3.get());
    mouseDrag(v3, groupGrip(v3), v3, v3->rect().center() + QPoint(0, 10));
    QVERIFY(g2->children.at(1) == g3);
    // Toasts arrive late, so an immediate check for none would prove nothing.
    QTest::qWait(50);
    QVERIFY(m_fx.presenter->toasts().isEmpty());

    // A group into a group below it: the warning, the tree unchanged.
    CanvasGroupView* v1 = v->groupViewFor(g1.get());
    // This row lies in logic_deep_3 and so below the dragged logic_deep_1. Accepting the drop
    // would cut the branch off the root and make it contain itself.
    ExpressionRowEditor* deepRow = v->rowEditorFor(g3->children.at(0).get());
    mouseDrag(v1, groupGrip(v1), deepRow, deepRow->rect().center());
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("不能将父条件组拖入到它自己的子节点中")));
    // logic_deep_1 is at index 0 because the first step moved the row that stood before it to the
    // end.
    QVERIFY(root->children.at(0) == g1);
    QCOMPARE(g2->children.size(), 2);

    // A row held over another row lands at the end of that row's group (the innermost).
    auto row2a = g2->children.at(0);
    ExpressionRowEditor* r2a = v->rowEditorFor(row2a.get());
    ExpressionRowEditor* r3b = v->rowEditorFor(g3->children.at(1).get());
    mouseDrag(r2a, rowGrip(r2a), r3b, r3b->rect().center());
    // logic_deep_3 goes from two rows to three, and logic_deep_2 is left with that group as its
    // only child.
    QCOMPARE(g3->children.size(), 3);
    QVERIFY(g3->children.last() == row2a);
    QCOMPARE(g2->children.size(), 1);
    // The row's widget moves along with its leaf, so text typed into its field would not be lost
    // by regrouping.
    QCOMPARE(v->rowEditorFor(row2a.get()), r2a);

    // The group with its subtree into a sibling (g2 out to the root first, then into g1).
    v3 = v->groupViewFor(g3.get());
    // The view is looked up anew because the previous drop may have replaced it.
    mouseDrag(v3, groupGrip(v3), rootView->logicChip(), QPoint(4, 4));
    QVERIFY(root->children.last() == g3);
    QVERIFY(g2->children.isEmpty());
    // The emptied group stays, with its drop box.
    QTRY_VERIFY(v->groupViewFor(g2.get())->dropBox()->isVisible());
    v3 = v->groupViewFor(g3.get());
    CanvasGroupView* v2 = v->groupViewFor(g2.get());
    // An empty group has no rows to aim at, so its drop box is the target.
    mouseDrag(v3, groupGrip(v3), v2->dropBox(), centre(v2->dropBox()));
    QVERIFY(g2->children.size() == 1 && g2->children.first() == g3);
    // The whole branch travels as one: its three rows and its id are unchanged after two moves.
    QCOMPARE(g3->children.size(), 3);
    QCOMPARE(g3->id, QStringLiteral("logic_deep_3"));

    // Across rule sets: a buy row into the stop-loss set.
    LogicGroupPtr sl = v->state()->trees.stopLoss;
    QTRY_VERIFY(v->card(RuleSet::StopLoss)->isVisible());
    ExpressionRowEditor* mover = v->rowEditorFor(g1->children.at(0).get());
    // Keeps hold of the node itself, so that after the drop the same object can be recognised in
    // the other tree.
    auto moved = g1->children.at(0);
    CanvasGroupView* slView = v->groupViewFor(sl.get());
    v->scrollArea()->ensureWidgetVisible(slView);
    QTest::qWait(50);
    // The target was scrolled into view first and the source last, because the press must land on
    // a visible widget. The next check tells whether both fit together.
    v->scrollArea()->ensureWidgetVisible(mover);
    QTest::qWait(50);
    // A drag by real mouse events needs both ends on screen. On a small display this step is
    // skipped rather than reported as a failure.
    if (mover->visibleRegion().isEmpty() || slView->visibleRegion().isEmpty())
        QSKIP("both sets do not fit on the screen");
    mouseDrag(mover, rowGrip(mover), slView->logicChip(), QPoint(4, 4));
    QVERIFY(sl->children.last() == moved);
    QVERIFY(!editorDragActive().value());
}

// Each step tries a drag that must end without effect, and checks the tree as well as the shared
// drag flag, which has to come down however the drag ends.
void TstExpressionRowEditor::cancelledAndRefusedDrags()
{
    ConditionLeafPtr one = abcRow(QStringLiteral("cond_x1"));
    ConditionLeafPtr two = abcRow(QStringLiteral("cond_x2"));
    StrategyEditorView* v = makeEditor(withBuyRows({one, two}));
    LogicGroupPtr root = v->state()->trees.buy;
    auto first = std::static_pointer_cast<ConditionLeaf>(root->children.at(0));
    ExpressionRowEditor* e = v->rowEditorFor(first.get());
    CanvasGroupView* group = v->groupViewFor(root.get());
    // Escape mid-drag: nothing moves, the flag is down, the source is drawn plainly again.
    RowBlock* b = e->blocks().at(0);
    // The target slot would have moved A to the end, so an unchanged row shows that Escape took
    // effect before the release.
    mouseDrag(b, QPoint(6, b->height() / 2), e->dropSlots().last(), centre(e->dropSlots().last()), true);
    QCOMPARE(labels(*first).join(QLatin1Char(' ')), QStringLiteral("A B C"));
    QVERIFY(!editorDragActive().value());
    // No drag object may remain, or the release that follows Escape could still be taken for a
    // drop.
    QVERIFY(!CanvasDrag::current());
    // The dragged block carries a graphics effect during the drag, and it has to be removed on
    // cancelling as well as on a drop.
    QVERIFY(!e->blocks().at(0)->graphicsEffect());
    // A row's drag cancelled the same way.
    mouseDrag(e, e->body()->geometry().topLeft() + QPoint(4, 4), group->logicChip(), QPoint(4, 4), true);
    QVERIFY(root->children.first() == first);
    QVERIFY(!editorDragActive().value());
    QVERIFY(!e->graphicsEffect());
    // A block onto a group's free space: the group and the row stay as they were.
    b = e->blocks().at(1);
    // Groups take rows, groups and components but not single blocks, since a block has no meaning
    // outside a row.
    mouseDrag(b, QPoint(6, b->height() / 2), group->logicChip(), QPoint(4, 4));
    QCOMPARE(root->children.size(), 2);
    QCOMPARE(labels(*first).join(QLatin1Char(' ')), QStringLiteral("A B C"));
    QVERIFY(!editorDragActive().value());
    // Released over nothing that takes it (the status strip): the block stays.
    b = e->blocks().at(2);
    // The strip lies outside the rule sets, so no widget there takes the block and it stays in its
    // row.
    mouseDrag(b, QPoint(6, b->height() / 2), v->statusStrip(), centre(v->statusStrip()));
    QCOMPARE(labels(*first).join(QLatin1Char(' ')), QStringLiteral("A B C"));
    QVERIFY(!editorDragActive().value());
    // A block whose row changed meanwhile is not taken.
    BlockDragPayload stale;
    // The payload claims that block 0 is Z, while the row holds A there. That mismatch is how a
    // row changed since the drag began is recognised.
    stale.sourceRow = first;
    stale.index = 0;
    stale.token = tok(TokenType::Indicator, QStringLiteral("Z"));
    QVERIFY(!ExpressionRowEditor::rowTakes(stale));
    // The drop is also handed straight to the other row, past the check made while hovering.
    // Accepting it must still take nothing from the source row.
    v->rowEditorFor(root->children.at(1).get())->acceptSlotDrop(stale, 0);
    QCOMPARE(labels(*first).join(QLatin1Char(' ')), QStringLiteral("A B C"));
}

QTEST_MAIN(TstExpressionRowEditor)
#include "tst_expression_row_editor.moc"
