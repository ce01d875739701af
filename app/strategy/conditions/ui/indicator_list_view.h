#pragma once
// The result list of the indicator picker: one row per entry (label, the runtime code in a small
// monospace chip, the description under them), hairlines between rows, and the slot's current
// indicator marked in the accent colour with a check. Rows are painted, not made of widgets, so a
// keystroke only swaps the list's entries.
#include "strategy/conditions/indicator_search_index.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QAbstractListModel>
#include <QListView>

namespace tavo {

class IndicatorListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setEntries(QList<IndicatorEntry> entries);
    const QList<IndicatorEntry>& entries() const { return m_entries; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<IndicatorEntry> m_entries;
};

// How a row reads: the picker's (label, code chip, a check on the current entry), or a list to add
// from (a circled plus on every row), with the code in its chip or in the title "label (code)".
enum class IndicatorRowStyle { Check, AddCodeBeside, AddCodeInTitle };

class IndicatorListView : public QListView {
    Q_OBJECT
public:
    // current: the slot's indicator code (marked); may be empty.
    IndicatorListView(const PickerContext& context, const QString& current, QWidget* parent = nullptr,
                      IndicatorRowStyle style = IndicatorRowStyle::Check);

    void setEntries(QList<IndicatorEntry> entries);
    const QList<IndicatorEntry>& entries() const { return m_model->entries(); }
    // Where a row is drawn (viewport coordinates), after laying the rows out.
    QRect rowRect(int row);

Q_SIGNALS:
    void entryChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    IndicatorListModel* m_model;
};

} // namespace tavo
