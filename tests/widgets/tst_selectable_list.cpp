#include "widgets/selectable_list_controller.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/text_input_focus_node.h"
#include "theme/theme_controller.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

QStringList rowsNamed(int count, const QString& prefix = QStringLiteral("R"))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

bool containsQuery(const QModelIndex& source, const QString& query)
{
    return source.data().toString().contains(query);
}

constexpr int kFilterBlock = 8 + 28 + 6; // margin, field, spacing above the rows

// A page with the list on the left and a text field and a button beside it.
struct Page {
    explicit Page(int rows, int visibleRows = 10)
    {
        model.setStringList(rowsNamed(rows));
        SelectableList::Options o;
        o.baseRowHeight = 36;
        o.filter = containsQuery;
        o.menu = [this](QMenu& menu, const QModelIndex& source, int row) {
            menuCalls << qMakePair(source.data().toString(), row);
            if (!emptyMenu)
                menu.addAction(QStringLiteral("复制代码"));
        };
        // Each row: a small button at its right end and a note with a tooltip of its own.
        o.zones = [this](const QRectF& content, const QModelIndex& source, bool) {
            const QString name = source.data().toString();
            SelectableList::RowZone button;
            button.rect = QRectF(content.right() - 20, content.center().y() - 10, 20, 20);
            button.toolTip = QStringLiteral("按钮");
            button.action = [this, name]() { zoneActions << name; };
            SelectableList::RowZone note;
            note.rect = QRectF(content.left(), content.top(), 60, content.height());
            note.toolTip = QStringLiteral("说明 ") + name;
            note.toolTipWaitMs = 450;
            return QList<SelectableList::RowZone>{button, note};
        };
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new SelectableList(&model, &controller, o);
        list->setFixedSize(240, kFilterBlock + visibleRows * 62);
        layout->addWidget(list);
        auto* side = new QVBoxLayout;
        field = new CompactTextField({});
        button = new QPushButton(QStringLiteral("确定"));
        button->setFocusPolicy(Qt::StrongFocus);
        side->addWidget(field);
        side->addWidget(button);
        side->addStretch();
        layout->addLayout(side);
        window.show();
        window.activateWindow();
    }

    QAbstractScrollArea* view() const { return list->rowsView(); }
    int offset() const { return list->rowsView()->verticalScrollBar()->value(); }

    QWidget window;
    QStringListModel model;
    SelectableListController controller;
    SelectableList* list = nullptr;
    CompactTextField* field = nullptr;
    QPushButton* button = nullptr;
    QList<QPair<QString, int>> menuCalls;
    QStringList zoneActions;
    bool emptyMenu = false;
};

bool sendKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    return press.isAccepted();
}

} // namespace

class TstSelectableList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void keyboardModel();
    void clickSelectsAndFocuses();
    void filtering_data();
    void filtering();
    void noMatchThenClear();
    void highlightSlidesOrJumps();
    void selectFromOutsideScrollsIntoView();
    void focusRules();
    void rowExtentFollowsTextScale();
    void contextMenu();
    void controllerSwap();
    void rowZones();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstSelectableList::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
}

void TstSelectableList::init()
{
    test::setTestTheme(false);
}

void TstSelectableList::keyboardModel()
{
    Page page(100);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    // The list takes the keyboard focus after its first frame.
    QTRY_VERIFY(page.view()->hasFocus());
    QSignalSpy spy(page.list, &SelectableList::rowSelected);

    QTest::keyClick(page.view(), Qt::Key_Down);
    QCOMPARE(page.controller.selectedIndex(), 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.last().at(1).toInt(), 1);
    QCOMPARE(spy.last().at(0).value<QModelIndex>().data().toString(), QStringLiteral("R001"));

    QTest::keyClick(page.view(), Qt::Key_Up);
    QCOMPARE(page.controller.selectedIndex(), 0);
    QCOMPARE(page.controller.reselectCount(), 0);
    // Up on the first row chooses it again: a reselection, and the page hears of it.
    QTest::keyClick(page.view(), Qt::Key_Up);
    QCOMPARE(page.controller.selectedIndex(), 0);
    QCOMPARE(page.controller.reselectCount(), 1);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.last().at(1).toInt(), 0);

    // Left and right are consumed and do nothing; other keys go on to the parent.
    QVERIFY(sendKey(page.view(), Qt::Key_Left));
    QVERIFY(sendKey(page.view(), Qt::Key_Right));
    QVERIFY(!sendKey(page.view(), Qt::Key_A));
    QCOMPARE(page.controller.selectedIndex(), 0);
    QCOMPARE(spy.size(), 3);

    // Down at the end stays at the end, as a reselection.
    page.list->selectRow(99);
    QTest::keyClick(page.view(), Qt::Key_Down);
    QCOMPARE(page.controller.selectedIndex(), 99);
    QCOMPARE(page.controller.reselectCount(), 2);
}

void TstSelectableList::clickSelectsAndFocuses()
{
    Page page(30);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.field->setFocus();
    QVERIFY(page.field->hasFocus());
    QSignalSpy spy(page.list, &SelectableList::rowSelected);
    QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {}, QPoint(100, 3 * 62 + 30));
    QCOMPARE(page.controller.selectedIndex(), 3);
    QCOMPARE(spy.size(), 1);
    QVERIFY(page.view()->hasFocus());
    // Clicking the selected row again counts as a reselection.
    QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {}, QPoint(100, 3 * 62 + 10));
    QCOMPARE(page.controller.reselectCount(), 1);
    QCOMPARE(spy.size(), 2);
    // Below the last row nothing is chosen.
    Page shortPage(2);
    QTest::mouseClick(shortPage.view()->viewport(), Qt::LeftButton, {}, QPoint(100, 5 * 62));
    QCOMPARE(shortPage.controller.selectedIndex(), 0);
    QCOMPARE(shortPage.controller.reselectCount(), 0);
}

void TstSelectableList::filtering_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("shrinks below the selection") << 50 << QStringLiteral("R00") << 10 << 0 << QStringLiteral("R000");
    QTest::newRow("selection still inside") << 3 << QStringLiteral("R00") << 10 << 3 << QStringLiteral("R000");
    QTest::newRow("selection at the end") << 10 << QStringLiteral("R00") << 10 << 0 << QStringLiteral("R000");
    QTest::newRow("typed as is, no case folding") << 7 << QStringLiteral("r00") << 0 << 7 << QString();
    QTest::newRow("middle of the text") << 60 << QStringLiteral("5") << 19 << 0 << QStringLiteral("R005");
}

void TstSelectableList::filtering()
{
    QFETCH(int, start);
    QFETCH(QString, query);
    QFETCH(int, rows);
    QFETCH(int, index);
    QFETCH(QString, firstRow);
    Page page(100);
    page.controller.select(start);
    QSignalSpy changed(&page.controller, &ChangeNotifier::changed);
    QTest::keyClicks(page.list->filterField(), query);
    QCOMPARE(page.list->rowCount(), rows);
    QCOMPARE(page.controller.selectedIndex(), index);
    if (rows > 0)
        QCOMPARE(page.list->sourceIndex(0).data().toString(), firstRow);
    if (index != start)
        QVERIFY(changed.size() >= 1); // the reset is announced
}

void TstSelectableList::noMatchThenClear()
{
    Page page(40);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.controller.select(5);
    QSignalSpy spy(page.list, &SelectableList::rowSelected);
    QTest::keyClicks(page.list->filterField(), QStringLiteral("zzz"));
    QCOMPARE(page.list->rowCount(), 0);
    QVERIFY(page.list->highlightRect().isNull());
    // No rows: the arrow keys do nothing and are not consumed.
    QVERIFY(!sendKey(page.view(), Qt::Key_Down));
    QVERIFY(!sendKey(page.view(), Qt::Key_Up));
    QCOMPARE(spy.size(), 0);
    QCOMPARE(page.controller.selectedIndex(), 5);

    page.list->filterField()->clear();
    QCOMPARE(page.list->rowCount(), 40);
    QCOMPARE(page.controller.selectedIndex(), 5);
    QVERIFY(!page.list->highlightRect().isNull());
    QCOMPARE(page.list->highlightRect().top(), 5 * 62 + 3.0 - page.offset());
}

void TstSelectableList::highlightSlidesOrJumps()
{
    Page page(100);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    QTRY_VERIFY(page.view()->hasFocus());
    QCOMPARE(page.list->highlightRect(), QRectF(6, 3, page.view()->viewport()->width() - 12, 56));

    QTest::keyClick(page.view(), Qt::Key_Down);
    // It slides: just after the key the box has not reached row 1 ...
    QVERIFY(page.list->highlightRect().top() < 62 + 3);
    // ... and arrives within its 250 ms.
    QTRY_COMPARE_WITH_TIMEOUT(page.list->highlightRect().top(), 62 + 3.0, 1000);

    // After a filtering that changed the number of rows it jumps.
    QTest::keyClicks(page.list->filterField(), QStringLiteral("R0"));
    QCOMPARE(page.list->rowCount(), 100); // same number of rows: R000..R099
    QTest::keyClick(page.list->filterField(), Qt::Key_1);
    QCOMPARE(page.list->rowCount(), 10); // R010..R019
    page.view()->setFocus();
    QTest::keyClick(page.view(), Qt::Key_Down);
    QCOMPARE(page.controller.selectedIndex(), 2);
    QCOMPARE(page.list->highlightRect().top(), 2 * 62 + 3.0);
}

void TstSelectableList::selectFromOutsideScrollsIntoView()
{
    Page page(100, 21); // rows 0 to 20 in view
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    QCOMPARE(page.view()->viewport()->height(), 21 * 62);
    QSignalSpy spy(page.list, &SelectableList::rowSelected);

    page.controller.select(40);
    QVERIFY(!page.controller.selectedFromOutside()); // cleared once the list has acted on it
    // Row 40's bottom edge meets the viewport's bottom.
    QTRY_COMPARE_WITH_TIMEOUT(page.offset(), 41 * 62 - 21 * 62, 1000);
    // A selection from the page is not a choice of the user.
    QCOMPARE(spy.size(), 0);

    // Above the view: the row's top edge meets the viewport's top.
    page.controller.select(5);
    QTRY_COMPARE_WITH_TIMEOUT(page.offset(), 5 * 62, 1000);
    // Already in view: no move.
    page.controller.select(10);
    QTest::qWait(50);
    QCOMPARE(page.offset(), 5 * 62);
    // Past the end: the scroll stays within its range.
    page.controller.select(99);
    QTRY_COMPARE_WITH_TIMEOUT(page.offset(), page.view()->verticalScrollBar()->maximum(), 1000);
    QCOMPARE(page.offset(), 100 * 62 - 21 * 62);
}

void TstSelectableList::focusRules()
{
    Page page(20);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    QTRY_VERIFY(page.view()->hasFocus());

    // A focused text field keeps its focus when the items change, by reset or by new rows.
    page.field->setFocus();
    QVERIFY(focusBelongsToTextInput());
    page.model.setStringList(rowsNamed(30, QStringLiteral("S")));
    QTest::qWait(20);
    QVERIFY(page.field->hasFocus());
    page.model.insertRows(0, 2);
    QTest::qWait(20);
    QVERIFY(page.field->hasFocus());
    QStringListModel other(rowsNamed(5, QStringLiteral("T")));
    page.list->setItems(&other);
    QTest::qWait(20);
    QVERIFY(page.field->hasFocus());
    QCOMPARE(page.list->rowCount(), 5);
    QTest::keyClicks(page.field, QStringLiteral("12"));
    QCOMPARE(page.field->text(), QStringLiteral("12"));

    // Typing in the list's own filter field is never interrupted either.
    page.list->filterField()->setFocus();
    QTest::keyClicks(page.list->filterField(), QStringLiteral("T00"));
    QTest::qWait(20);
    QVERIFY(page.list->filterField()->hasFocus());
    QCOMPARE(page.list->rowCount(), 5);
    page.list->filterField()->clear();

    // Any other widget gives the focus back to the list when the items change.
    page.button->setFocus();
    QVERIFY(!focusBelongsToTextInput());
    page.list->setItems(&page.model);
    QTRY_VERIFY(page.view()->hasFocus());

    // The filter field is a text input of its own kind.
    auto* node = TextInputFocusNode::of(page.list->filterField());
    QVERIFY(node);
    QCOMPARE(node->debugLabel(), QStringLiteral("StockListFilterFocus"));
}

void TstSelectableList::rowExtentFollowsTextScale()
{
    Page page(10);
    QCOMPARE(page.list->rowExtent(), 62.0);
    QCOMPARE(SelectableList::defaultBaseRowHeight(), 36.0);
    test::setTestTheme(false, ThemeScheme::Standard, 1.2);
    QCOMPARE(page.list->rowExtent(), 62 * 1.2);
    QCOMPARE(SelectableList::defaultBaseRowHeight(), 38.0);
    QCOMPARE(SelectableList::rowExtentFor(38, 1.2), 64 * 1.2);
    test::setTestTheme(false, ThemeScheme::Standard, 1.0);
    QCOMPARE(page.list->rowExtent(), 62.0);
}

void TstSelectableList::contextMenu()
{
    Page page(10);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    QWidget* vp = page.view()->viewport();
    const QPoint at(60, 2 * 62 + 20);
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &open);
    QCOMPARE(page.menuCalls.size(), 1);
    QCOMPARE(page.menuCalls.last(), qMakePair(QStringLiteral("R002"), 2));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("复制代码"));
    // The menu is about the row; it does not change the selection.
    QCOMPARE(page.controller.selectedIndex(), 0);
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // A builder that adds nothing opens nothing.
    page.emptyMenu = true;
    QContextMenuEvent again(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &again);
    QCOMPARE(page.menuCalls.size(), 2);
    QVERIFY(!QApplication::activePopupWidget());
}

void TstSelectableList::controllerSwap()
{
    Page page(30);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    SelectableListController second;
    second.select(7);
    page.list->setController(&second);
    QTRY_COMPARE(page.list->highlightRect().top(), 7 * 62 + 3.0 - page.offset());
    page.controller.select(2); // the old controller is no longer heard
    QTest::qWait(300);
    QCOMPARE(page.list->highlightRect().top(), 7 * 62 + 3.0 - page.offset());
    page.list->selectRow(9);
    QCOMPARE(second.selectedIndex(), 9);
    QCOMPARE(page.controller.selectedIndex(), 2);
}

// A row's zones: a button acts on release inside it and leaves the selection alone; a zone
// without an action chooses the row as any other part does; each has its own tooltip wait.
void TstSelectableList::rowZones()
{
    Page page(10);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    QWidget* vp = page.view()->viewport();
    QSignalSpy chosen(page.list, &SelectableList::rowSelected);
    const QList<SelectableList::RowZone> zones = page.list->rowZones(3);
    QCOMPARE(zones.size(), 2);
    const QPoint button = zones[0].rect.center().toPoint();

    QTest::mouseClick(vp, Qt::LeftButton, {}, button);
    QCOMPARE(page.zoneActions, QStringList{QStringLiteral("R003")});
    QCOMPARE(page.controller.selectedIndex(), 0);
    QCOMPARE(chosen.size(), 0);
    // Pressed on the button, let go beside it: nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, button);
    QCOMPARE(page.list->pressedZone(), (SelectableList::ZoneHit{3, 0}));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, button - QPoint(40, 0));
    QCOMPARE(page.zoneActions.size(), 1);
    QCOMPARE(page.list->pressedZone(), SelectableList::ZoneHit{});
    QCOMPARE(chosen.size(), 0);
    // The note has no action: the row is chosen.
    QTest::mouseClick(vp, Qt::LeftButton, {}, zones[1].rect.center().toPoint());
    QCOMPARE(page.controller.selectedIndex(), 3);
    QCOMPARE(chosen.size(), 1);

    // Hovering: the zone is known to the painter, its tooltip waits its own time.
    auto* tip = vp->findChild<DelayedToolTip*>();
    QVERIFY(tip);
    QTest::mouseMove(vp, page.list->rowZones(5)[1].rect.center().toPoint());
    QCOMPARE(page.list->hoveredZone(), (SelectableList::ZoneHit{5, 1}));
    QVERIFY(tip->isPending());
    QCOMPARE(tip->currentText(), QStringLiteral("说明 R005"));
    QTest::mouseMove(vp, page.list->rowZones(5)[0].rect.center().toPoint());
    QCOMPARE(tip->currentText(), QStringLiteral("按钮"));
    QTRY_COMPARE(test::renderedText(QToolTip::text()), QStringLiteral("按钮"));
    // Between zones: nothing is due.
    QTest::mouseMove(vp, page.list->rowZones(5)[0].rect.center().toPoint() - QPoint(60, 0));
    QCOMPARE(page.list->hoveredZone(), SelectableList::ZoneHit{});
    QVERIFY(!tip->isPending());
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TstSelectableList)
#include "tst_selectable_list.moc"
