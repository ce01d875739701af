/*
 * Supplies what the pickers have in common: neutral colours, the size a content asks for, the
 * first keyboard focus, and the modal dialog around it. A content carries its own size and
 * colours, and presenting it copies these into the dialog's parameters, so they must be settled
 * when the content is constructed.
 */
#include "strategy/conditions/ui/picker_sheet.h"

#include "platform/haptics.h"

#include <QLayout>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr QRgb kDarkSheet = 0xFF1E1E2E;
// Asked for by contents with a list: the frame caps it at its share of the window.
constexpr int kFullHeight = 4000;
// The frame's padding on the left and right together.
constexpr int kFramePadding = 32;
} // namespace

// The values are positional and follow the field order in the struct, so a reordered field needs
// both lists changed. Divider, fill and outline are translucent white or black and tint whatever
// lies beneath.
PickerPalette PickerPalette::of(bool dark)
{
    if (dark)
        return PickerPalette{QColor::fromRgba(kDarkSheet), QColor::fromRgb(0xFFE8ECF4), QColor::fromRgb(0xFFA0AEC0),
                             QColor(255, 255, 255, 20), QColor(255, 255, 255, 14), QColor(255, 255, 255, 36)};
    return PickerPalette{QColor(Qt::white), QColor::fromRgb(0xFF1A202C), QColor::fromRgb(0xFF718096),
                         QColor(0, 0, 0, 18), QColor(0, 0, 0, 10), QColor(0, 0, 0, 30)};
}

PickerSheetContent::PickerSheetContent(const PickerContext& context, PickerSheetSize size, bool fillsHeight, QWidget* parent)
    : QWidget(parent), m_dark(context.isDark), m_accent(context.accentColor), m_colors(PickerPalette::of(context.isDark)),
      m_size(size), m_fillsHeight(fillsHeight)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the content out of the tab order, while a click on an empty area still takes the focus
    // from a field.
    setFocusPolicy(Qt::ClickFocus);
}

bool PickerSheetContent::hasHeightForWidth() const
{
    return !m_fillsHeight && QWidget::hasHeightForWidth();
}

// Without fillsHeight, the height is measured at the width left inside the frame: a maxWidth of
// 460 gives 428, where texts may wrap to more lines than at 460.
QSize PickerSheetContent::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    s.setWidth(std::max(s.width(), int(std::lround(m_size.maxWidth))));
    if (m_fillsHeight) {
        s.setHeight(kFullHeight);
    } else if (layout() && layout()->hasHeightForWidth()) {
        // Wrapped texts and chips at the width the frame will give (its padding taken off).
        s.setHeight(std::max(s.height(), layout()->totalHeightForWidth(int(std::lround(m_size.maxWidth)) - kFramePadding)));
    }
    return s;
}

// Focus is placed on the first show only, so a later show does not take it from the widget the
// user had moved to. The virtual initialFocus is asked here, when the derived content is fully
// built.
void PickerSheetContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    if (QWidget* w = initialFocus())
        w->setFocus(Qt::OtherFocusReason);
}

AdaptiveSheetDialog* presentPickerSheet(const PickerContext& context, PickerSheetContent* content)
{
    hapticLightImpact();
    AdaptiveSheetParams params;
    params.maxWidth = content->sheetSize().maxWidth;
    params.maxHeightFactor = content->sheetSize().heightFactor;
    params.background = content->colors().surface;
    params.dark = content->isDark();
    BarrierOptions options;
    options.label = QStringLiteral("PickerSheet");
    auto* dialog = new AdaptiveSheetDialog(context.widget, content, params, options);
    dialog->setObjectName(QStringLiteral("PickerSheet"));
    // Connected before present, so the close button works from the moment the sheet appears.
    QObject::connect(content, &PickerSheetContent::dismissRequested, dialog, &BarrierDialog::dismiss);
    dialog->present();
    return dialog;
}

} // namespace tavo
