#pragma once
// What the watchlist's list pages build alike: the options of a SelectableList over a model of
// typed rows (its item(row) gives the row's item, or null), each row painted, filtered and given
// its menu from its item; the item of a shown row; the counting of a tap; and the centred spinner
// their list column shows while it first loads.
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"

#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavo {

// paint(painter, content box, item, selected); Filter: a keyword test with an
// operator()(item, query), made once per list; menu(menu, item).
template <class Filter, class Model, class Paint, class Menu>
SelectableList::Options itemListOptions(const Model* model, Paint paint, Menu menu)
{
    SelectableList::Options o;
    o.baseRowHeight = SelectableList::defaultBaseRowHeight();
    o.paintRow = [model, paint](QPainter& p, const QRectF& content, const QModelIndex& source, bool selected) {
        if (const auto* item = model->item(source.row()))
            paint(p, content, *item, selected);
    };
    o.filter = [model, filter = std::make_shared<Filter>()](const QModelIndex& source, const QString& query) {
        const auto* item = model->item(source.row());
        return item && (*filter)(*item, query);
    };
    o.menu = [model, menu](QMenu& m, const QModelIndex& source, int) {
        if (const auto* item = model->item(source.row()))
            menu(m, *item);
    };
    return o;
}

// A copy of the item of the row'th row the list shows (after its keyword filter); none past the ends.
template <class Model>
auto shownListItem(const SelectableList* list, const Model* model, int row)
    -> std::optional<std::remove_cvref_t<decltype(*model->item(0))>>
{
    if (row < 0 || row >= list->rowCount())
        return std::nullopt;
    if (const auto* item = model->item(list->sourceIndex(row).row()))
        return *item;
    return std::nullopt;
}

// A tap on a row counts as one re-selection: the list itself counts a tap on the chosen row, any
// other row is counted here. seen is the page's last known count.
inline void countRowTap(SelectableListController& controller, int& seen)
{
    if (controller.reselectCount() == seen)
        controller.reselect();
    seen = controller.reselectCount();
}

// A box with a 28-point spinner in its middle; the spinner goes to *spinner.
inline QWidget* centredSpinnerBox(QWidget* parent, const QString& spinnerName, ProgressSpinner** spinner)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    *spinner = new ProgressSpinner(28, box);
    (*spinner)->setObjectName(spinnerName);
    layout->addWidget(*spinner, 0, Qt::AlignCenter);
    return box;
}

} // namespace tavo
