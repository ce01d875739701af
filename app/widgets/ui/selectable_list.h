#pragma once
// The left-hand list of split pages: a small filter field over a scrolling list of rows. One row
// is selected; arrow keys and clicks move the selection, a highlight slides to it, and the page
// hears of every choice through rowSelected. The page owns the items (any item model, rows of
// column 0) and the SelectableListController, and can select a row through the controller.
// Only the rows in view are painted, so lists of thousands of rows scroll smoothly.
#include "base/refresh_hub.h"
#include "widgets/selectable_list_controller.h"

#include <QList>
#include <QModelIndex>
#include <QRectF>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QAbstractScrollArea;
class QLineEdit;
class QMenu;

namespace tavo {

class SelectableFilterModel;
class SelectableListView;
class ListFilterField;

class SelectableList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // The second line of the default row painter (a text; the first line is Qt::DisplayRole).
    static constexpr int SubtitleRole = Qt::UserRole + 0x100;

    // Paints one row's content (its first line and, when it has one, its second line) into the
    // content box; `selected` is true for the selected row.
    using RowPainter = std::function<void(QPainter& painter, const QRectF& content, const QModelIndex& source, bool selected)>;
    // (item, query as typed) → shown. A missing filter shows every row.
    using Filter = std::function<bool(const QModelIndex& source, const QString& query)>;
    // Fills the context menu of a row; a menu left empty is not opened. Each action does its own work.
    using MenuBuilder = std::function<void(QMenu& menu, const QModelIndex& source, int row)>;

    // A part of a row that acts on its own: a small button painted by the row painter, or text
    // with a tooltip of its own. A click on a zone with an action runs the action (on release,
    // inside the zone) and does not select the row; elsewhere the row is chosen as usual.
    struct RowZone {
        QRectF rect; // in the rows view's viewport, inside the row's content box
        QString toolTip;
        int toolTipWaitMs = 350;
        std::function<void()> action;
    };
    // The zones of one row, from the same content box and state the row painter is given.
    using ZoneBuilder = std::function<QList<RowZone>(const QRectF& content, const QModelIndex& source, bool selected)>;
    // A shown row and one of its zones; -1 for none.
    struct ZoneHit {
        int row = -1;
        int zone = -1;
        bool operator==(const ZoneHit& o) const { return row == o.row && zone == o.zone; }
    };

    struct Options {
        // Callers pass defaultBaseRowHeight(): 38 when the text scale enlarges text, else 36.
        double baseRowHeight = 36;
        RowPainter paintRow;
        Filter filter;
        MenuBuilder menu;
        ZoneBuilder zones;
    };

    static double defaultBaseRowHeight();
    // Every row is this tall: (base + 26) under the text scale (62 at scale 1 for 36).
    static double rowExtentFor(double baseRowHeight, double textScale);

    SelectableList(QAbstractItemModel* items, SelectableListController* controller, Options options,
                   QWidget* parent = nullptr);
    ~SelectableList() override;

    // A different items model: filtered again with the current query, and the list takes the
    // focus back after this turn unless a text input has it.
    void setItems(QAbstractItemModel* items);
    QAbstractItemModel* items() const;
    void setController(SelectableListController* controller);
    SelectableListController* controller() const { return m_controller; }

    // The rows as shown (after the filter).
    int rowCount() const;
    QModelIndex sourceIndex(int row) const;
    // The shown row of a row of the items; -1 when the filter hides it.
    int rowOfSource(int sourceRow) const;
    void setBaseRowHeight(double baseRowHeight);
    double rowExtent() const;

    QLineEdit* filterField() const;
    // The keyboard-focusable area that holds the rows.
    QAbstractScrollArea* rowsView() const;
    // The list's width at which a row's content box is this wide, with room for the scroll bar.
    int widthForRowContent(double contentWidth) const;

    // Chooses a row as a click or an arrow key does: clamped to the rows; the selected row again
    // counts as a reselection; the row is scrolled into view; rowSelected follows.
    void selectRow(int row);

    // The highlight box as painted now, in the rows view's viewport; null when none is drawn.
    QRectF highlightRect() const;
    // The box a shown row's painter is given, in the rows view's viewport.
    QRectF rowContentBox(int row) const;

    // The zones of a shown row as they lie now (none for a row out of range or without zones).
    QList<RowZone> rowZones(int row) const;
    // The zone under the pointer and the one held down, for the row painter's hover and press looks.
    ZoneHit hoveredZone() const;
    ZoneHit pressedZone() const;

    void refresh() override;

    // The look of a plain row: the title, and under it, 3 px apart, the subtitle when not empty.
    static void paintTextRow(QPainter& painter, const QRectF& content, const QString& title,
                             const QString& subtitle, bool selected);

Q_SIGNALS:
    void rowSelected(const QModelIndex& source, int row);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class SelectableListView;

    void applyQuery(const QString& text);
    void afterFiltering(bool countChanged);
    void onControllerChanged();
    void takeFocusUnlessTyping();

    Options m_options;
    QPointer<SelectableListController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    SelectableFilterModel* m_model = nullptr;
    ListFilterField* m_filter = nullptr;
    SelectableListView* m_view = nullptr;
    bool m_shownOnce = false;
};

} // namespace tavo
