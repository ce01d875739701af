#pragma once
// What the watchlist's list pages build alike: the options of a SelectableList over a model of
// typed rows (its item(row) gives the row's item, or null), each row painted, filtered and given
// its menu from its item; and the centred spinner their list column shows while it first loads.
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"

#include <QVBoxLayout>
#include <QWidget>
#include <memory>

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
