/*
 * Builds the two rows of controls above the chart and keeps them in step with a State passed in
 * from outside. User actions leave through the Callbacks and change nothing in m_state; the
 * controls are brought into line when setState() is called with the new values. setState() pushes
 * the state into each control and rebuilds the tag chips only when their table changed. Localized
 * texts, icons and theme colours are applied by refresh(), which ends in fitGuide() because the
 * width of the guide button depends on them.
 */
#include "screening/ui/screening_header_panel.h"

#include "screening/ui/base_date_bar.h"
#include "screening/ui/industry_filter_field.h"
#include "widgets/ui/material_icon.h"
#include "screening/ui/target_pool_selector.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/signal_tag_hover_chip.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavo {

// --- Counts pill ----------------------------------------------------------------------------------

ScreeningCountsPill::ScreeningCountsPill(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScreeningCountsPill"));
    setFixedHeight(kHeight);
    RefreshHub::instance().add(this, this);
}

// With 12 of 40 shown this gives the filtered wording with both numbers. With 40 of 40, or with a
// total of 0, filteredLook() is false and only the shown count appears, worded by whether the pool
// is "etf".
QString ScreeningCountsPill::textFor(int shown, int total, const QString& pool)
{
    if (filteredLook(shown, total))
        return QStringLiteral("已筛选 %1 / %2 只").arg(shown).arg(total);
    return QStringLiteral("共 %1 ").arg(shown) + (pool == QLatin1String("etf") ? QStringLiteral("只 ETF") : QStringLiteral("只标的"));
}

void ScreeningCountsPill::setCounts(int shown, int total, const QString& pool)
{
    if (shown == m_shown && total == m_total && pool == m_pool)
        return;
    m_shown = shown;
    m_total = total;
    m_pool = pool;
    // The wanted width follows the text, so the layout has to ask sizeHint() again; a repaint
    // alone would leave the old width.
    updateGeometry();
    update();
}

QSize ScreeningCountsPill::sizeHint() const
{
    const QFont f = ThemeTokens::current().bodyFont(12, 600);
    // The 42 px beyond the text match paintEvent(): the text starts at 30.5 px (0.5 edge, 10
    // padding, 14 icon, 6 gap) and about 11 px stay free after it. Font and localized text must be
    // the same in both places, or the words get cut.
    return {QFontMetrics(f).horizontalAdvance(localizeText(text())) + 12 + 14 + 6 + 10, kHeight};
}

void ScreeningCountsPill::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool filtered = isFilteredLook();
    const QColor ink = filtered ? t.primary : t.textMuted;
    QColor fill = ink;
    fill.setAlphaF(filtered ? (t.dark ? 0.18 : 0.1) : (t.dark ? 0.1 : 0.06));
    // Leaves a pill 23 px high within the 28 px widget; the half pixels at the sides keep its edge
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF icon(box.left() + 10, box.center().y() - 7, 14, 14);
    paintMaterialIcon(p, icon, filtered ? MaterialIconName("filter_alt") : MaterialIconName("bar_chart"), ink);
    p.setPen(ink);
    p.setFont(t.bodyFont(12, 600));
    p.drawText(QRectF(icon.right() + 6, box.top(), box.right() - icon.right() - 6, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               localizeText(text()));
}

// --- Panel ----------------------------------------------------------------------------------------

ScreeningHeaderPanel::ScreeningHeaderPanel(Callbacks callbacks, QWidget* parameterPanel, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_parameters(parameterPanel)
{
    setObjectName(QStringLiteral("ScreeningHeaderPanel"));
    auto* col = new QVBoxLayout(this);
    // The controls' row adds kControlsInset around itself, so it is taken off here: 9 + 3 puts the
    // controls 12 px from the panel's edge, and the spacing of 7 plus the row's bottom inset makes
    // 10.
    col->setContentsMargins(12 - kControlsInset, 10 - kControlsInset, 12 - kControlsInset, 8);
    col->setSpacing(10 - kControlsInset);

    // The controls' row wraps in a narrow window rather than widening the window or hiding its
    // end: the page sits beside the list, and all of it must show down to the window's minimum
    // width. "策略指南" and "查询" keep to the right end of the last line.
    auto* topRow = new QWidget(this);
    m_topBox = topRow;
    topRow->setObjectName(QStringLiteral("ScreeningHeaderControls"));
    m_topRow = new WrapLayout(topRow, 10, 8);
    m_topRow->setContentsMargins(kControlsInset, kControlsInset, kControlsInset, kControlsInset);
    m_topRow->setLastItemAtEnd(true);
    m_topRow->setItemsCentredInLine(true);
    // Pages without fields of their own pass null here. Otherwise the panel is moved into the
    // controls' row, whose widget then owns it as its Qt parent.
    if (m_parameters) {
        m_parameters->setParent(topRow);
        m_topRow->addWidget(m_parameters);
    }
    BaseDateBar::Options bo;
    bo.date = m_state.baseDate;
    bo.period = m_state.period;
    // Callbacks may be left unset, and calling an empty std::function throws, so each one is
    // tested before use.
    bo.onDateChanged = [this](const QDate& d) {
        if (m_callbacks.baseDateChanged)
            m_callbacks.baseDateChanged(d);
    };
    bo.onPeriodChanged = [this](const QString& p) {
        if (m_callbacks.periodChanged)
            m_callbacks.periodChanged(p);
    };
    m_dateBar = new BaseDateBar(bo, topRow);
    m_topRow->addWidget(m_dateBar);
    m_pool = new TargetPoolSelector(
        m_state.pool,
        [this](const QString& key) {
            if (m_callbacks.poolChanged)
                m_callbacks.poolChanged(key);
        },
        32, topRow);
    m_topRow->addWidget(m_pool);
    auto* actions = new QWidget(topRow);
    m_actions = actions;
    actions->setObjectName(QStringLiteral("ScreeningHeaderActions"));
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    m_guide = new QToolButton(actions);
    m_guide->setObjectName(QStringLiteral("ScreeningGuideLink"));
    m_guide->setAutoRaise(true);
    m_guide->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_guide->setCursor(Qt::PointingHandCursor);
    connect(m_guide, &QToolButton::clicked, this, [this] {
        if (m_callbacks.openGuide)
            m_callbacks.openGuide();
    });
    // The text comes from a function rather than a fixed string, so it can follow
    // guideIsCompact(): the compact button has no visible words, and the tooltip then starts with
    // them.
    DelayedToolTip::install(m_guide, 300, [this] {
        const QString tip = localizeText(QStringLiteral("查看当前策略量化原理与多周期实战指南"));
        return guideIsCompact() ? localizeText(QStringLiteral("策略指南")) + QLatin1Char('\n') + tip : tip;
    });
    actionRow->addWidget(m_guide);
    GradientButton::Options qo;
    qo.height = 32;
    qo.labelSize = 13;
    qo.label = QStringLiteral("查询");
    qo.icon = materialIcon("search", Qt::white);
    qo.onPressed = [this] {
        if (m_callbacks.query)
            m_callbacks.query();
    };
    m_query = new GradientButton(qo, actions);
    m_query->setObjectName(QStringLiteral("ScreeningQueryButton"));
    actionRow->addWidget(m_query);
    m_topRow->addWidget(actions);
    col->addWidget(topRow);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    second->setContentsMargins(kControlsInset, 0, kControlsInset, 0);
    m_chipBox = new QWidget(this);
    m_chipRow = new WrapLayout(m_chipBox, 8, 6);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    IndustryFilterField::Options io;
    io.onChanged = [this](const std::optional<QString>& name) {
        if (m_callbacks.industryChanged)
            m_callbacks.industryChanged(name);
    };
    m_industry = new IndustryFilterField(io, m_chipBox);
    m_reset = new QToolButton(m_chipBox);
    m_reset->setObjectName(QStringLiteral("ScreeningResetFilters"));
    m_reset->setAutoRaise(true);
    m_reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reset->setFixedHeight(28);
    m_reset->setCursor(Qt::PointingHandCursor);
    connect(m_reset, &QToolButton::clicked, this, [this] {
        if (m_callbacks.resetFilters)
            m_callbacks.resetFilters();
    });
    DelayedToolTip::install(m_reset, 300, [] { return localizeText(QStringLiteral("清除标签与行业筛选")); });
    m_chipRow->addWidget(m_industry);
    m_chipRow->addWidget(m_reset);
    second->addWidget(m_chipBox, 1);
    m_pill = new ScreeningCountsPill(this);
    second->addWidget(m_pill, 0, Qt::AlignTop);
    col->addLayout(second);

    RefreshHub::instance().add(this, this);
    // State and chip table are both empty at this point, so this returns at once; the chips first
    // appear with a setState() that brings a tag table. refresh() comes last because it needs the
    // buttons, the pill and the top row to exist.
    rebuildChips();
    refresh();
}

// Makes one chip per entry of the tag table, in table order. An unchanged table returns early, so
// a chip whose click led to a new state is not deleted while it is still handling that click. The
// industry field and the reset button are taken out first and added again last, which keeps them
// behind the chips.
void ScreeningHeaderPanel::rebuildChips()
{
    if (m_chipTable == m_state.tagTable)
        return;
    m_chipRow->removeWidget(m_industry);
    m_chipRow->removeWidget(m_reset);
    qDeleteAll(m_chips);
    m_chips.clear();
    m_chipTable = m_state.tagTable;
    for (const auto& [bit, name] : m_chipTable) {
        // A plain copy for the lambda below: before C++20 a structured binding cannot be captured.
        const int tag = bit;
        auto* chip = new SignalTagHoverChip(tag, name, m_state.selectedTags.contains(tag), m_state.dark,
                                            [this, tag] {
                                                if (m_callbacks.tagToggled)
                                                    m_callbacks.tagToggled(tag);
                                            },
                                            m_chipBox);
        chip->setObjectName(QStringLiteral("ScreeningTagChip_%1").arg(tag));
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipRow->addWidget(m_industry);
    m_chipRow->addWidget(m_reset);
}

// The state is stored first because rebuildChips() reads it. No callback of the panel is called
// from here directly.
void ScreeningHeaderPanel::setState(const State& state)
{
    m_state = state;
    rebuildChips();
    m_dateBar->setDate(m_state.baseDate);
    m_dateBar->setPeriod(m_state.period);
    m_pool->setCurrentKey(m_state.pool);
    // Chips that were kept still carry the selection and theme of the previous state, so these are
    // set on each chip, not just on new ones.
    for (SignalTagHoverChip* chip : m_chips) {
        chip->setSelected(m_state.selectedTags.contains(chip->tag()));
        chip->setDark(m_state.dark);
    }
    m_industry->setCounts(m_state.inView, m_state.all);
    m_industry->setFilter(m_state.industry);
    // The field stays while either list has entries, so an industry can still be changed when the
    // current view has no counts left.
    m_industry->setVisible(!m_state.inView.isEmpty() || !m_state.all.isEmpty());
    m_reset->setVisible(m_state.filtersActive());
    m_pill->setCounts(m_state.shown, m_state.total, m_state.pool);
    // Widgets in the row may have been shown, hidden or resized, so geometry cached by the layout
    // must not be used again.
    m_chipRow->invalidate();
}

bool ScreeningHeaderPanel::guideIsCompact() const
{
    return m_guide->toolButtonStyle() == Qt::ToolButtonIconOnly;
}

// Measures the controls' row twice at its present width, first with icon and words, then with the
// icon alone. The icon-only style stays only if it makes the row lower: if the words need two
// lines and the icon one, the words go; if both need two, the words come back. Each style change
// is followed by updateGeometry(), so that the next measurement does not use the old size of the
// actions box.
void ScreeningHeaderPanel::fitGuide()
{
    const int width = m_topBox->width();
    if (width <= 0)
        return;
    m_guide->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_actions->updateGeometry();
    const int full = m_topRow->heightForWidth(width);
    m_guide->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_actions->updateGeometry();
    if (m_topRow->heightForWidth(width) >= full) {
        m_guide->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_actions->updateGeometry();
    }
}

void ScreeningHeaderPanel::resizeEvent(QResizeEvent* event)
{
    // Qt hands a resize to the widget's layout before this handler, so m_topBox already has its
    // new width when fitGuide() reads it.
    QWidget::resizeEvent(event);
    fitGuide();
}

void ScreeningHeaderPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_guide->setText(localizeText(QStringLiteral("策略指南")));
    m_guide->setIcon(materialIcon("help_outline", t.primary));
    m_guide->setFont(t.bodyFont(13, 500));
    // HexArgb keeps the alpha channel of the colour, which the plain "#rrggbb" name would drop.
    m_guide->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; padding: 0 4px; }")
                               .arg(t.primary.name(QColor::HexArgb)));
    m_reset->setText(localizeText(QStringLiteral("重置")));
    m_reset->setIcon(materialIcon("filter_alt_off", t.textMuted));
    m_reset->setFont(t.bodyFont(12, 500));
    QColor hover = t.textMuted;
    hover.setAlphaF(0.12);
    // The 14 px radius is half the button's fixed height of 28, which rounds its ends fully.
    m_reset->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 14px; background: transparent; color: %2; "
                                          "padding: 0 10px; } QToolButton:hover { background: %3; }")
                               .arg(t.border.name(QColor::HexArgb), t.textMuted.name(QColor::HexArgb), hover.name(QColor::HexArgb)));
    m_pill->refresh();
    fitGuide();
}

} // namespace tavo
