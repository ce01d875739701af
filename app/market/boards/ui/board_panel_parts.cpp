/*
 * Builds the small widgets that the board panels have in common, with their sizes, tooltip and
 * callbacks set in one place. Each function hands its parent argument to the new widget, which
 * ties the widget's lifetime to that parent.
 */
#include "market/boards/ui/board_panel_parts.h"

#include "market/overview/ui/refresh_icon_button.h"
#include "text/localization.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kListTabHeight = 32;
constexpr int kRefreshTipMs = 500;

} // namespace

SegmentedTabs* makeBoardListTabs(const QList<std::pair<QVariant, QString>>& entries, int segmentWidth,
                                 std::function<void(int)> onChanged, QWidget* parent)
{
    SegmentedTabs::Options o;
    o.options = entries;
    // Value 0 is selected at the start, and a change turns the QVariant back into an int, so the
    // entries carry ints. onChanged is called without a test and must hold a function.
    o.selected = 0;
    o.onChanged = [onChanged = std::move(onChanged)](const QVariant& v) { onChanged(v.toInt()); };
    o.segmentWidth = segmentWidth;
    o.height = kListTabHeight;
    o.fontSize = 12;
    return new SegmentedTabs(o, parent);
}

RefreshIconButton* makeBoardRefreshButton(const QString& tooltip, std::function<void()> onClick, QWidget* parent)
{
    auto* button = new RefreshIconButton(32, 16, 2, parent);
    // The raw text is captured and localised inside the callback, not when the button is built.
    DelayedToolTip::install(button, kRefreshTipMs, [tooltip] { return localizeText(tooltip); });
    QObject::connect(button, &QAbstractButton::clicked, button, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return button;
}

QWidget* makeBoardSpinnerBox(ProgressSpinner** spinner, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    *spinner = new ProgressSpinner(28, box);
    col->addWidget(*spinner, 0, Qt::AlignCenter);
    return box;
}

QLabel* makeBoardPlainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // The format is set before the text, so characters that look like markup are shown as they
    // stand.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QLabel* makeNamedPlainLabel(QWidget* parent, const QString& objectName)
{
    QLabel* l = makeBoardPlainLabel({}, parent);
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}

} // namespace tavo
