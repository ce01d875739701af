#pragma once
// The sheet that picks one indicator of the catalogue for a slot of a condition row, by category
// or by a search over all categories, together with its day offset.
#include "strategy/conditions/condition_picker_results.h"
#include "strategy/conditions/indicator_search_index.h"
#include "strategy/conditions/ui/picker_sheet.h"

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tavo {

class DayOffsetBar;
class IndicatorListView;
class PickerChip;
class SheetHeader;

class IndicatorPicker : public PickerSheetContent {
    Q_OBJECT
public:
    static constexpr PickerSheetSize kSize{640, 0.8};

    // initial: the slot's indicator code (may be empty); shift: its day offset; excludeStandalone:
    // boolean entries (pattern signals) are not offered.
    IndicatorPicker(const PickerContext& context, const QString& initial, int shift, bool excludeStandalone,
                    QWidget* parent = nullptr);

    int selectedCategory() const { return m_category; }
    int selectedShift() const { return m_shift; }
    QString searchText() const { return m_search; }
    const QList<IndicatorEntry>& offered() const;

    SheetHeader* header() const { return m_header; }
    QLineEdit* searchField() const { return m_field; }
    QAction* clearAction() const { return m_clear; }
    DayOffsetBar* offsetBar() const { return m_offsets; }
    QWidget* categoryRow() const { return m_categoryRow; }
    const QList<PickerChip*>& categoryChips() const { return m_categoryChips; }
    IndicatorListView* list() const { return m_list; }
    // The line shown instead of the list when nothing is offered.
    QLabel* emptyLabel() const { return m_empty; }
    bool showsEmptyState() const;

    void tapShift(int shift);
    void tapCategory(int index);
    void choose(int row);

    void refresh() override;

Q_SIGNALS:
    void chosen(const IndicatorChoice& choice);

protected:
    QWidget* initialFocus() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchChanged(const QString& text);
    // Recomputes the offered entries and shows them.
    void showEntries();
    void rebuildCategoryChips();

    QString m_initial;
    int m_shift;
    bool m_excludeStandalone;
    int m_category;
    QString m_search;
    QStringList m_categories;

    SheetHeader* m_header;
    QLineEdit* m_field;
    QAction* m_clear;
    DayOffsetBar* m_offsets;
    QWidget* m_categoryRow;
    QList<PickerChip*> m_categoryChips;
    QStackedWidget* m_stack;
    IndicatorListView* m_list;
    QLabel* m_empty;
};

} // namespace tavo
