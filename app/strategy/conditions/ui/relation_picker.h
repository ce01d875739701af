#pragma once
// The sheet that picks the relation of a condition row "选择关系运算符": the crosses (unless the
// row cannot take one) and the six comparators, each with its description; the row's current
// relation is marked in the accent colour with a check. A click picks at once.
#include "strategy/conditions/condition_row_model.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QAbstractButton>
#include <QList>

namespace tavo {

class SheetHeader;

// One relation of the list: its label over its description.
class RelationOptionRow : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    RelationOptionRow(RelationOption option, bool current, const PickerSheetContent& sheet, QWidget* parent = nullptr);

    const RelationOption& option() const { return m_option; }
    bool isCurrent() const { return m_current; }
    QString displayedLabel() const;
    QString displayedDescription() const;
    // The label's ink: the accent on the current relation.
    QColor labelColor() const;

    QSize sizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    RelationOption m_option;
    bool m_current;
    QColor m_accent;
    PickerPalette m_colors;
    bool m_hovered = false;
};

class RelationPicker : public PickerSheetContent {
    Q_OBJECT
public:
    static constexpr PickerSheetSize kSize{460, 0.72};

    // current: the row's operator code (compared after normalizing: "Gte" marks ">=").
    RelationPicker(const PickerContext& context, const QString& current, bool excludeCross, QWidget* parent = nullptr);

    SheetHeader* header() const { return m_header; }
    const QList<RelationOptionRow*>& rows() const { return m_rows; }
    RelationOptionRow* row(const QString& value) const;

    void choose(const QString& value);
    void refresh() override {}

Q_SIGNALS:
    void chosen(const QString& value);

protected:
    QWidget* initialFocus() const override;

private:
    SheetHeader* m_header;
    QList<RelationOptionRow*> m_rows;
};

} // namespace tavo
