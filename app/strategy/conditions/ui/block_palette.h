#pragma once
// The categories and blocks a condition row is built from, shared by the free assembly of the
// add-condition dialog and the component sheet: a sideways row of category chips ("关系与算术",
// then the catalogue's categories, recomputed at every refresh), and under it either the palette
// of comparators, arithmetic and constants or the category's indicators with the day offset.
// Every pick becomes a token through tokenFromComponent; the owner decides what follows (append
// and stay, or close with it) and which haptic marks it.
#include "base/refresh_hub.h"
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/condition_token.h"
#include "strategy/model/strategy_component.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace tavo {

class DayOffsetBar;
class IndicatorListView;
class PaletteBlockButton;
class PickerChip;

class BlockPalette : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // Assembly: the dialog's wording, the code in a box beside each indicator, quick constants.
    // Sheet: the component sheet's wording, "label (code)" rows, no quick constants.
    enum class Mode { Assembly, Sheet };

    BlockPalette(const PickerContext& context, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    const QStringList& categories() const { return m_categories; }
    int selectedCategory() const { return m_category; }
    int shift() const { return m_shift; }
    QString constantText() const;
    // The indicators the list offers now (empty on the palette page).
    const QList<StrategyComponent>& listedIndicators() const { return m_indicators; }

    const QList<PickerChip*>& categoryChips() const { return m_categoryChips; }
    const QList<PaletteBlockButton*>& comparatorChips() const { return m_comparatorChips; }
    const QList<PaletteBlockButton*>& arithmeticChips() const { return m_arithmeticChips; }
    const QList<PaletteBlockButton*>& quickChips() const { return m_quickChips; }
    QLineEdit* constantField() const { return m_constantField; }
    QPushButton* constantButton() const { return m_constantButton; }
    DayOffsetBar* offsetBar() const { return m_offsets; }
    IndicatorListView* indicatorList() const { return m_list; }
    bool showsIndicators() const;
    // The section headings of the palette page, as shown.
    QStringList paletteHeadings() const;

    void tapCategory(int index);
    void tapShift(int shift);
    // A palette chip or an indicator row: the component becomes a token (logic entries give none).
    void pickComponent(const StrategyComponent& component);
    // The constant button (or Enter in the field): the trimmed text when it is a number.
    void submitConstant();
    void tapQuickConstant(const QString& value);

    void refresh() override;

Q_SIGNALS:
    void tokenPicked(const ConditionToken& token);
    // From the constant button, the field's Enter or a quick constant.
    void constantPicked(const ConditionToken& token);
    // What the palette shows changed (another category, new rows).
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildCategoryChips();
    void rebuildPalettePage();
    void showCategory();

    Mode m_mode;
    PickerContext m_context;
    PickerPalette m_colors;
    QStringList m_categories;
    int m_category = 0;
    int m_shift = 0;
    QList<StrategyComponent> m_comparators;
    QList<StrategyComponent> m_arithmetic;
    QList<StrategyComponent> m_indicators;

    QScrollArea* m_categoryScroll;
    QWidget* m_categoryStrip;
    QList<PickerChip*> m_categoryChips;
    QStackedWidget* m_stack;
    QScrollArea* m_paletteScroll;
    QWidget* m_palettePage;
    QList<QLabel*> m_headings;
    QWidget* m_comparatorHost;
    QWidget* m_arithmeticHost;
    QList<PaletteBlockButton*> m_comparatorChips;
    QList<PaletteBlockButton*> m_arithmeticChips;
    QList<PaletteBlockButton*> m_quickChips;
    QLineEdit* m_constantField;
    QPushButton* m_constantButton;
    QWidget* m_indicatorPage;
    DayOffsetBar* m_offsets;
    IndicatorListView* m_list;
};

} // namespace tavo
