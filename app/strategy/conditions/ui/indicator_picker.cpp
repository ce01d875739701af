/*
 * Combines a search text, a category and a day offset into one IndicatorChoice. Typing, a category
 * tap and refresh() all end in showEntries(), which filters the shared search index and swaps
 * between the list and the empty label. A tap on an offset changes only m_shift, which travels
 * with the choice when a row is picked. The picker emits chosen and doesn't close itself.
 */
#include "strategy/conditions/ui/indicator_picker.h"

#include "platform/haptics.h"
#include "strategy/conditions/ui/day_offset_bar.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/wrap_layout.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

QIcon searchIcon(const QColor& color)
{
    // The pixmap has 36 pixels at a ratio of 2, so painting works in an 18 by 18 space: a 14 pixel
    // icon with a margin of 2 on each side.
    QPixmap pm(QSize(36, 36));
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintMaterialIcon(p, QRectF(2, 2, 14, 14), "search", color);
    return QIcon(pm);
}

} // namespace

IndicatorPicker::IndicatorPicker(const PickerContext& context, const QString& initial, int shift, bool excludeStandalone,
                                 QWidget* parent)
    : PickerSheetContent(context, kSize, true, parent), m_initial(initial), m_shift(shift),
      m_excludeStandalone(excludeStandalone)
{
    setObjectName(QStringLiteral("IndicatorPicker"));
    const IndicatorSearchIndex& index = IndicatorSearchIndex::current();
    m_categories = index.categories();
    // Opens on the category the index gives for the slot's present indicator; the chips are marked
    // later, in showEntries().
    m_category = index.initialCategory(initial);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_header = new SheetHeader(QStringLiteral("选择技术指标"), context.isDark, this);
    connect(m_header, &SheetHeader::closeRequested, this, &PickerSheetContent::dismissRequested);
    col->addWidget(m_header);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("indicatorSearch"));
    m_field->setFixedHeight(40);
    m_field->addAction(searchIcon(colors().muted), QLineEdit::LeadingPosition);
    m_clear = m_field->addAction(materialIcon("close", colors().muted), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("indicatorSearchClear"));
    m_clear->setVisible(false);
    // Clearing the field fires textChanged, so the list is updated through searchChanged() without
    // a further call here.
    connect(m_clear, &QAction::triggered, this, [this] { m_field->clear(); });
    connect(m_field, &QLineEdit::textChanged, this, &IndicatorPicker::searchChanged);
    // The filter sees key presses before the line edit does, which is how Down can leave the
    // field.
    m_field->installEventFilter(this);
    col->addWidget(m_field);

    m_offsets = new DayOffsetBar(context, false, this);
    connect(m_offsets, &DayOffsetBar::shiftTapped, this, &IndicatorPicker::tapShift);
    col->addWidget(m_offsets);

    m_categoryRow = new QWidget(this);
    m_categoryRow->setObjectName(QStringLiteral("indicatorCategories"));
    m_categoryRow->setAttribute(Qt::WA_TranslucentBackground);
    new WrapLayout(m_categoryRow, 8, 8);
    col->addWidget(m_categoryRow);

    m_stack = new QStackedWidget(this);
    m_list = new IndicatorListView(context, initial, m_stack);
    connect(m_list, &IndicatorListView::entryChosen, this, &IndicatorPicker::choose);
    m_empty = new QLabel(m_stack);
    m_empty->setObjectName(QStringLiteral("indicatorEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    col->addWidget(m_stack, 1);

    // The chips have to exist before refresh(), which rebuilds them only if the categories have
    // changed and otherwise just marks the chosen one.
    rebuildCategoryChips();
    RefreshHub::instance().add(this, this);
    refresh();
}

bool IndicatorPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Down from the search field walks into the list; Enter there picks the row.
    if (watched == m_field && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down
        && !m_list->entries().isEmpty()) {
        m_list->setFocus(Qt::TabFocusReason);
        m_list->setCurrentIndex(m_list->model()->index(0, 0));
        return true;
    }
    return PickerSheetContent::eventFilter(watched, event);
}

QWidget* IndicatorPicker::initialFocus() const
{
    return m_field;
}

const QList<IndicatorEntry>& IndicatorPicker::offered() const
{
    // This refers to the model's own list, so its contents change with the next showEntries();
    // copy it to keep it longer.
    return m_list->entries();
}

bool IndicatorPicker::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void IndicatorPicker::rebuildCategoryChips()
{
    auto* wrap = static_cast<WrapLayout*>(m_categoryRow->layout());
    wrap->clearWidgets();
    // Emptied together with the layout, so that showEntries() doesn't reach chips of the former
    // set.
    m_categoryChips.clear();
    for (int i = 0; i < m_categories.size(); ++i) {
        auto* chip = new PickerChip(m_categories.at(i), accent(), isDark(), PickerChip::Look::Tinted, m_categoryRow);
        chip->setObjectName(QStringLiteral("indicatorCategory%1").arg(i));
        // The chip's position doubles as its category index, so chips must be created in the order
        // of m_categories.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { tapCategory(i); });
        wrap->addWidget(chip);
        m_categoryChips.append(chip);
    }
}

void IndicatorPicker::searchChanged(const QString& text)
{
    const QString search = text.trimmed();
    m_clear->setVisible(!search.isEmpty());
    // Only the trimmed text counts: going from "MA" to "MA " changes nothing, and the list keeps
    // its scroll position and current row.
    if (search == m_search)
        return;
    m_search = search;
    showEntries();
}

void IndicatorPicker::tapShift(int shift)
{
    hapticLightImpact();
    m_shift = shift;
    m_offsets->setSelectedShift(m_shift);
}

void IndicatorPicker::tapCategory(int index)
{
    hapticLightImpact();
    if (index == m_category) {
        // Tapping the chosen chip again keeps it chosen.
        m_categoryChips.at(index)->setSelected(true);
        return;
    }
    m_category = index;
    showEntries();
}

void IndicatorPicker::choose(int row)
{
    const QList<IndicatorEntry>& entries = m_list->entries();
    // The row counts within the filtered list on show, not the whole catalogue. Row numbers
    // outside it are ignored, with no haptic and no signal.
    if (row < 0 || row >= entries.size())
        return;
    hapticLightImpact();
    const IndicatorEntry& e = entries.at(row);
    Q_EMIT chosen(IndicatorChoice{e.value, e.label, m_shift});
}

void IndicatorPicker::showEntries()
{
    m_list->setEntries(IndicatorSearchIndex::current().filter(m_search, m_category, m_excludeStandalone));
    // The category chips are hidden during a search, but m_category is kept, so clearing the field
    // brings the earlier category back.
    m_categoryRow->setVisible(m_search.isEmpty());
    for (int i = 0; i < m_categoryChips.size(); ++i)
        m_categoryChips.at(i)->setSelected(i == m_category);
    // The cast gives both branches a common type; a QLabel pointer and a list view pointer don't
    // convert to each other.
    m_stack->setCurrentWidget(m_list->entries().isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
}

void IndicatorPicker::refresh()
{
    const PickerPalette& c = colors();
    const ThemeTokens& t = ThemeTokens::current();
    // The catalogue or the script may have changed while the sheet is open.
    const QStringList categories = IndicatorSearchIndex::current().categories();
    // Rebuilding only on a real difference keeps the present chips through plain theme or language
    // refreshes.
    if (categories != m_categories) {
        m_categories = categories;
        // An index past the new end falls back to the first category: with 5 chosen and only 4
        // categories left, it becomes 0. An index still in range is kept as it is.
        if (m_category >= m_categories.size())
            m_category = 0;
        rebuildCategoryChips();
    }
    m_field->setPlaceholderText(localizeText(QStringLiteral("搜索指标名称或代号 (如 MA20 / KDJ / 换手率)...")));
    m_field->setFont(t.bodyFont(14));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                                          " padding: 0 6px; }"
                                          "QLineEdit:focus { border: 1px solid %4; }")
                               .arg(c.subtleFill.name(QColor::HexArgb), c.text.name(), c.outline.name(QColor::HexArgb),
                                    withOpacity(accent(), 0.7).name(QColor::HexArgb)));
    m_clear->setToolTip(localizeText(QStringLiteral("清除")));
    m_empty->setText(localizeText(QStringLiteral("未找到匹配的技术指标")));
    m_empty->setFont(t.bodyFont(13));
    m_empty->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.muted.name()));
    m_offsets->setSelectedShift(m_shift);
    // Filters again even if the categories are unchanged, since the entries within them may
    // differ.
    showEntries();
}

} // namespace tavo
