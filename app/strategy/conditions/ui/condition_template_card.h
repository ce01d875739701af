#pragma once
// One card of the templates tab: the template's icon on a tile of its colour, the title with the
// description under it, and a circled plus in the accent colour. A click (or Enter / Space with
// the keyboard) taps it.
#include "base/refresh_hub.h"
#include "strategy/conditions/condition_template_list.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QAbstractButton>

namespace tavo {

class ElidedLabel;

class ConditionTemplateCard : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    ConditionTemplateCard(const PickerContext& context, const ConditionTemplate& entry, QWidget* parent = nullptr);

    QString displayedTitle() const;
    QString displayedDescription() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTexts();

    ConditionTemplate m_entry;
    QColor m_accent;
    bool m_dark;
    PickerPalette m_colors;
    bool m_hovered = false;
    ElidedLabel* m_title;
    ElidedLabel* m_desc;
};

} // namespace tavo
