/*
 * Draws a sidebar of grouped entries whose width animates between collapsed and expanded. One
 * number, m_value, moves linearly from 0 to 1; currentWidth() eases it into a width, and
 * progress() turns that width into the fraction from which headers and tiles take their heights
 * and opacities. Tiles are known by a flat index and ask the sidebar whether they are selected or
 * hovered. A click or key goes through select() to the owner's callback, and the highlight moves
 * only when setSelectedIndex() is called. setGroups() replaces all headers and tiles.
 */
#include "shell/ui/app_sidebar.h"

#include "shell/ui/shell_style.h"
#include "store/preferences.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/menu_action_row.h"
#include "widgets/ui/motion.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetAction>

namespace tavo {

namespace {

constexpr int kListMargin = 8;
constexpr qreal kSidebarTileRadius = 10;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Applied in currentWidth() rather than on the animation, so m_value stays a plain time position
// on which toggle() can measure the remaining distance.
const QEasingCurve& widthCurve()
{
    static const QEasingCurve curve = cubicBezierCurve(0.42, 0.0, 0.58, 1.0);
    return curve;
}

QIcon glyphIcon(MaterialIconName glyph, const QColor& color)
{
    // The 16 px icon is drawn into a 32 x 32 pixel map, and the ratio set on the map lets the
    // painter go on using 16 px coordinates.
    const qreal dpr = 2;
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintMaterialIcon(p, QRectF(0, 0, 16, 16), glyph, color);
    p.end();
    return QIcon(pm);
}

// The list's content: paints the selected tile's shadow under the tiles, so the shadow is not
// cut at the tile's edges.
class SidebarContent : public QWidget {
public:
    explicit SidebarContent(AppSidebar* sidebar) : m_sidebar(sidebar) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // tile() gives null for an index without a tile, so no shadow is drawn when nothing is
        // selected.
        SidebarEntryTile* selected = m_sidebar->tile(m_sidebar->selectedIndex());
        if (!selected || !selected->isVisible())
            return;
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tiles are children of this widget, so their geometry is already in its coordinates.
        paintBoxShadows(p, QRectF(selected->geometry()), kSidebarTileRadius, schemeCardShadow(t.dark, t.scheme));
    }

private:
    AppSidebar* m_sidebar;
};

// A menu row with its own colour for label and icon; a click or Enter triggers its action.
class ColouredMenuRow : public MenuActionRow {
public:
    ColouredMenuRow(QWidgetAction* action, MaterialIconName glyph, QColor ink) : MenuActionRow(action, 30), m_glyph(glyph), m_ink(ink)
    {
    }
    QSize sizeHint() const override
    {
        // The label starts at 40 px, after the icon, and 28 px follow it: a label 60 px wide asks
        // for 128.
        return QSize(40 + fontMetrics().horizontalAdvance(action()->text()) + 28, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_ink, 0.12));
            p.drawRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), 6, 6);
        }
        paintMaterialIcon(p, QRectF(16, height() / 2.0 - 8, 16, 16), m_glyph, m_ink);
        p.setPen(m_ink);
        p.setFont(t.bodyFont(13, 500));
        p.drawText(QRectF(40, 0, width() - 48, height()), Qt::AlignLeft | Qt::AlignVCenter, action()->text());
    }

private:
    MaterialIconName m_glyph;
    QColor m_ink;
};

// The small button at the right end of a group title, with a tint under the mouse and a ring when
// focused.
class HeaderAddButton : public QAbstractButton {
public:
    HeaderAddButton(MaterialIconName glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(22, 22);
        // Makes Qt repaint on enter and leave, which the underMouse() test in paintEvent() relies
        // on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.primary, 0.12));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        if (hasFocus())
            shellstyle::paintFocusRing(p, QRectF(rect()), 6, t);
        paintMaterialIcon(p, QRectF(rect()).adjusted(4, 4, -4, -4), m_glyph, t.primary);
    }

private:
    MaterialIconName m_glyph;
};

} // namespace

// ---- group header ----

SidebarGroupHeader::SidebarGroupHeader(AppSidebar* sidebar, SidebarMenuGroup group, QWidget* parent)
    : QWidget(parent), m_sidebar(sidebar), m_group(std::move(group))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A group without an add action leaves m_add null, which is why later uses check it.
    if (m_group.addAction) {
        m_add = new HeaderAddButton(m_group.addIcon.value_or(MaterialIconName("add")), this);
        m_add->setObjectName(QStringLiteral("sidebarGroupAdd"));
        connect(m_add, &QAbstractButton::clicked, this, [this] {
            if (m_group.addAction)
                m_group.addAction();
        });
        // The tip is a callback, so its text is localized when asked for rather than fixed here.
        DelayedToolTip::install(m_add, AppSidebar::kEntryTooltipMs,
                                [this] { return m_group.addHint ? localizeText(*m_group.addHint) : QString(); });
        if (m_group.addHint)
            m_add->setAccessibleName(localizeText(*m_group.addHint));
    }
    sync();
}

double SidebarGroupHeader::titleOpacity() const
{
    // The title fades in over the last 70 % of the widening: nothing up to progress 0.3, half at
    // 0.65, full at 1.
    return clamp01((m_sidebar->progress() - 0.3) / 0.7);
}

double SidebarGroupHeader::separatorOpacity() const
{
    // The reverse of the title: full when collapsed, half at 0.35, gone from 0.7 on. Between 0.3
    // and 0.7 both are partly visible.
    return clamp01((0.7 - m_sidebar->progress()) / 0.7);
}

bool SidebarGroupHeader::isCounterShown() const
{
    // The counter appears only near full width, at the same threshold as the add button, so the
    // two do not crowd a narrow title.
    return m_group.counter.has_value() && titleOpacity() > 0 && m_sidebar->progress() > 0.85;
}

QSize SidebarGroupHeader::sizeHint() const
{
    // The height grows with the width, from 16 px collapsed through 24 px halfway to 32 px
    // expanded.
    return QSize(AppSidebar::kExpandedWidth - 2 * kListMargin, int(std::round(16 + 16 * m_sidebar->progress())));
}

void SidebarGroupHeader::sync()
{
    // The height comes first, because the button's position below is measured from it.
    setFixedHeight(sizeHint().height());
    if (m_add) {
        m_add->setVisible(titleOpacity() > 0 && m_sidebar->progress() > 0.85);
        // Right-aligned and 2 px above the bottom: y is 8 in a 32 px header. Below 24 px the
        // result would be negative, so it is held at 0.
        m_add->move(width() - m_add->width(), std::max(0, height() - m_add->height() - 2));
    }
    update();
}

void SidebarGroupHeader::resizeEvent(QResizeEvent*)
{
    // sync() runs before the layout has passed on a new width, so the right-aligned button has to
    // be moved again here.
    if (m_add)
        m_add->move(width() - m_add->width(), std::max(0, height() - m_add->height() - 2));
}

void SidebarGroupHeader::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double sep = separatorOpacity();
    if (sep > 0) {
        p.setOpacity(sep);
        p.setPen(QPen(borderColor(t.dark), 1));
        const qreal y = height() / 2.0;
        p.drawLine(QPointF(10, y), QPointF(width() - 10, y));
    }
    const double title = titleOpacity();
    if (title <= 0)
        return;
    p.setOpacity(title);
    QFont f = t.bodyFont(11, 600);
    p.setFont(f);
    const QFontMetricsF fm(f);
    // Text may run up to the button less a 4 px gap, or to the edge while the button is hidden.
    const qreal right = (m_add && m_add->isVisible()) ? width() - m_add->width() - 4 : width();
    QString counter;
    qreal chipW = 0;
    if (isCounterShown()) {
        counter = *m_group.counter;
        QFont cf = t.bodyFont(10, 600);
        chipW = QFontMetricsF(cf).horizontalAdvance(counter) + 10;
    }
    const qreal textLeft = 6;
    // Room for the chip and its 6 px gap is taken off first, so a long title cannot push the
    // counter out.
    const qreal textW = std::max<qreal>(0, right - textLeft - (chipW > 0 ? chipW + 6 : 0));
    const QString text = localizeText(m_group.title);
    // At most two lines, bottom-aligned above the entries.
    const qreal lineH = fm.height();
    const bool twoLines = fm.horizontalAdvance(text) > textW;
    const qreal boxH = twoLines ? 2 * lineH : lineH;
    const QRectF box(textLeft, height() - 4 - boxH, textW, boxH);
    p.setPen(t.textMuted);
    QString shown = text;
    // Only a title longer than two full lines is shortened. One average character is held back
    // because wrapping rarely fills the first line: with 100 px of room and 6 px characters, the
    // limit is 194 px.
    if (twoLines && fm.horizontalAdvance(text) > 2 * textW)
        shown = fm.elidedText(text, Qt::ElideRight, 2 * textW - fm.averageCharWidth());
    p.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, shown);
    if (chipW > 0) {
        // A wrapped title counts as using the full width, so the chip then stands right of the
        // text block. It is centred on the last line in both cases.
        const qreal usedW = twoLines ? textW : fm.horizontalAdvance(text);
        const QRectF chip(textLeft + usedW + 6, height() - 4 - lineH + (lineH - 15) / 2, chipW, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, 0.14));
        p.drawRoundedRect(chip, 7.5, 7.5);
        p.setPen(t.primary);
        p.setFont(t.bodyFont(10, 600));
        p.drawText(chip, Qt::AlignCenter, counter);
    }
}

// ---- entry tile ----

SidebarEntryTile::SidebarEntryTile(AppSidebar* sidebar, SidebarMenuEntry entry, int flatIndex, QWidget* parent)
    : QWidget(parent), m_sidebar(sidebar), m_entry(std::move(entry)), m_index(flatIndex)
{
    setObjectName(QStringLiteral("sidebarEntry_%1").arg(m_entry.key));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_entry.shownLabel());
    m_barAnim = new QVariantAnimation(this);
    m_barAnim->setDuration(AppSidebar::kDurationMs);
    m_barAnim->setEasingCurve(easeOutCubicCurve());
    // The animation drives only m_bar, the current height of the selection bar.
    connect(m_barAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_bar = v.toDouble();
        update();
    });
    DelayedToolTip::install(this, AppSidebar::kEntryTooltipMs, [this] { return toolTipText(); });
    // Takes the selection from the sidebar without animating, so a rebuilt list shows its bar at
    // once.
    syncSelection(false);
}

bool SidebarEntryTile::isSelected() const
{
    return m_sidebar->selectedIndex() == m_index;
}

bool SidebarEntryTile::isHovered() const
{
    return m_sidebar->hoverIndex() == m_index;
}

double SidebarEntryTile::labelOpacity() const
{
    // Labels start to fade in at progress 0.2, earlier than group titles, and reach half at 0.6.
    return clamp01((m_sidebar->progress() - 0.2) / 0.8);
}

QString SidebarMenuEntry::shownLabel() const
{
    // Names and interface texts go through different localization functions, and the entry says
    // which kind its label is.
    return labelIsName ? localizeName(label) : localizeText(label);
}

QString SidebarMenuEntry::shownHint() const
{
    if (!hint)
        return {};
    // The optional name is put directly before the hint text; without a hint it is not used at
    // all.
    return (hintName ? localizeName(*hintName) : QString()) + localizeText(*hint);
}

bool SidebarEntryTile::isLabelShown() const
{
    // The icon cell ends at 46 px, so a tile of 52 px or less has no useful room for text,
    // whatever the opacity.
    return width() > 52 && labelOpacity() > 0;
}

QString SidebarEntryTile::toolTipText() const
{
    // A hint is offered in both states. The plain label serves as the tip only while collapsed,
    // when it cannot be read in the tile.
    if (m_entry.hint)
        return m_entry.shownHint();
    if (!m_sidebar->isExpanded())
        return m_entry.shownLabel();
    return {};
}

QSize SidebarEntryTile::sizeHint() const
{
    return QSize(AppSidebar::kExpandedWidth - 2 * kListMargin, kHeight);
}

void SidebarEntryTile::syncSelection(bool animate)
{
    const double target = isSelected() ? kSelectionBarHeight : 0;
    // A tile that is not visible jumps to its final state, since nobody would see the movement.
    if (!animate || !isVisible()) {
        m_barAnim->stop();
        m_bar = target;
        update();
        return;
    }
    // setSelectedIndex() calls this on each tile, so one already moving to the same height must
    // not start over.
    if (m_barAnim->state() == QAbstractAnimation::Running && m_barAnim->endValue().toDouble() == target)
        return;
    const double from = m_bar;
    // Setting new values on a used animation can report interim ones, which would overwrite m_bar
    // and make the bar jump. Starting from the current height lets a quick change of selection
    // reverse smoothly.
    m_barAnim->blockSignals(true);
    m_barAnim->stop();
    m_barAnim->setStartValue(from);
    m_barAnim->setEndValue(target);
    m_barAnim->setCurrentTime(0);
    m_barAnim->blockSignals(false);
    m_barAnim->start();
}

void SidebarEntryTile::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = isSelected();
    const bool hovered = isHovered();
    if (selected) {
        // In the light theme the opaque white covers the shadow that the content widget painted
        // underneath, and the second pass adds the tint and border. In the dark theme the second
        // fill is fully transparent, so that pass adds only the border.
        p.setBrush(t.dark ? withOpacity(t.primary, 0.16) : QColor(Qt::white));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, kSidebarTileRadius, kSidebarTileRadius);
        p.setBrush(withOpacity(t.primary, t.dark ? 0.0 : 0.08));
        p.setPen(QPen(withOpacity(t.primary, 0.45), 1));
        p.drawRoundedRect(box, kSidebarTileRadius, kSidebarTileRadius);
    } else if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(shellstyle::hoverTint(t.dark));
        p.drawRoundedRect(box, kSidebarTileRadius, kSidebarTileRadius);
    }
    // The ring needs both tests: m_keyboardFocus records how focus arrived, and focus set from
    // code, as rebuildEntries() does, shows none.
    if (m_keyboardFocus && hasFocus())
        shellstyle::paintFocusRing(p, QRectF(rect()), kSidebarTileRadius, t);
    if (m_bar > 0.1) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.primary);
        // Centred on the tile's height, so the bar grows from the middle both ways.
        p.drawRoundedRect(QRectF(0, (height() - m_bar) / 2.0, 3, m_bar), 1.5, 1.5);
    }

    const QColor iconColor = selected ? t.primary : hovered ? shellstyle::strongText(t.dark) : t.textMuted;
    // The cell has a fixed place and width, so the icon stays at x 16 to 36 while the sidebar
    // changes width.
    const QRectF cell(6, 0, 40, height());
    const QRectF iconBox(cell.center().x() - 10, cell.center().y() - 10, 20, 20);
    paintMaterialIcon(p, iconBox, m_entry.icon, iconColor);
    const double tProgress = m_sidebar->progress();
    if (m_entry.badge && !m_sidebar->isExpanded()) {
        // The outline in the window colour sets the dot apart from the icon it overlaps.
        p.setPen(QPen(m_sidebar->palette().window().color(), 1.2));
        p.setBrush(m_entry.effectiveBadgeColor());
        p.drawEllipse(QPointF(iconBox.right() - 1, iconBox.top() + 1), 3.5, 3.5);
    }
    if (!isLabelShown())
        return;
    p.setOpacity(labelOpacity());
    QFont f = t.bodyFont(13, selected ? 700 : 500);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const qreal left = cell.right();
    const bool badgeDot = m_entry.badge && tProgress > 0.85;
    // Keeps 8 px free at the right, and 10 more when a dot follows the label, so the label is
    // shortened before the dot runs out of room.
    const qreal right = width() - 8 - (badgeDot ? 10 : 0);
    const QString text = fm.elidedText(m_entry.shownLabel(), Qt::ElideRight, std::max<qreal>(0, right - left));
    p.setPen(selected ? (t.dark ? shellstyle::strongText(true) : t.primaryDeep) : t.text);
    p.drawText(QRectF(left, 0, right - left, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (badgeDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_entry.effectiveBadgeColor());
        p.drawEllipse(QPointF(left + fm.horizontalAdvance(text) + 7, height() / 2.0), 3, 3);
    }
}

void SidebarEntryTile::enterEvent(QEnterEvent* event)
{
    m_sidebar->setHoverIndex(m_index);
    QWidget::enterEvent(event);
}

void SidebarEntryTile::leaveEvent(QEvent* event)
{
    m_sidebar->clearHoverIndex(m_index);
    QWidget::leaveEvent(event);
}

void SidebarEntryTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting the press makes this tile the receiver of the matching release.
    event->accept();
}

void SidebarEntryTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        openContextMenu(event->globalPosition().toPoint());
        return;
    }
    // A tap needs the left button pressed and released inside this tile; dragging off it before
    // the release cancels.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before select(), whose callback may replace all the entries.
    m_pressed = false;
    if (tap)
        m_sidebar->select(m_index);
}

void SidebarEntryTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_sidebar->select(m_index);
        return;
    case Qt::Key_Menu:
        openContextMenu(mapToGlobal(QPoint(width() / 2, height() / 2)));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SidebarEntryTile::focusInEvent(QFocusEvent* event)
{
    // Only Tab and Shift+Tab count as keyboard focus.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void SidebarEntryTile::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void SidebarEntryTile::openContextMenu(const QPoint& globalPos)
{
    if (!m_entry.contextMenu)
        return;
    // The items are requested at each opening, so they can reflect the current state; an empty
    // list opens no menu.
    const QList<SidebarMenuAction> items = m_entry.contextMenu();
    if (items.isEmpty())
        return;
    const ThemeTokens& t = ThemeTokens::current();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sidebarEntryMenu"));
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const SidebarMenuAction& item : items) {
        if (item.separatorBefore)
            menu->addSeparator();
        const QColor ink = item.color.value_or(t.text);
        QAction* action = nullptr;
        if (item.color) {
            // The menu's style sheet gives every label one ink; a coloured item draws its own row.
            auto* wa = new QWidgetAction(menu);
            wa->setText(localizeText(item.label));
            wa->setDefaultWidget(new ColouredMenuRow(wa, item.icon, ink));
            menu->addAction(wa);
            action = wa;
        } else {
            action = menu->addAction(glyphIcon(item.icon, ink), localizeText(item.label));
        }
        // Copied into the handler, because the list of items is gone by the time one is chosen.
        auto run = item.run;
        connect(action, &QAction::triggered, this, [run] {
            if (run)
                run();
        });
    }
    m_menu = menu;
    menu->popup(globalPos);
}

// ---- toggle ----

SidebarToggle::SidebarToggle(AppSidebar* sidebar, QWidget* parent) : QAbstractButton(parent), m_sidebar(sidebar)
{
    setObjectName(QStringLiteral("sidebarToggle"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_hoverAnim = new QVariantAnimation(this);
    m_hoverAnim->setDuration(50);
    connect(m_hoverAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toDouble();
        update();
    });
    DelayedToolTip::install(this, AppSidebar::kToggleTooltipMs, [this] { return toolTipText(); });
    connect(this, &QAbstractButton::clicked, this, [this] { m_sidebar->toggle(); });
}

QString SidebarToggle::toolTipText() const
{
    // The tip names what a click will do: collapse when expanded, expand when collapsed.
    return localizeText(m_sidebar->isExpanded() ? QStringLiteral("收起") : QStringLiteral("展开"));
}

QSize SidebarToggle::sizeHint() const
{
    return QSize(AppSidebar::kCollapsedWidth, kHeight);
}

void SidebarToggle::fadeHover(double to)
{
    // Starts from the level shown now, so leaving during the fade-in turns it round without a
    // jump. Signals are blocked for the same reason as in syncSelection().
    const double from = m_hover;
    m_hoverAnim->blockSignals(true);
    m_hoverAnim->stop();
    m_hoverAnim->setStartValue(from);
    m_hoverAnim->setEndValue(to);
    m_hoverAnim->setCurrentTime(0);
    m_hoverAnim->blockSignals(false);
    m_hoverAnim->start();
}

void SidebarToggle::enterEvent(QEnterEvent* event)
{
    fadeHover(1);
    QAbstractButton::enterEvent(event);
}

void SidebarToggle::leaveEvent(QEvent* event)
{
    fadeHover(0);
    QAbstractButton::leaveEvent(event);
}

void SidebarToggle::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SidebarToggle::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void SidebarToggle::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover > 0) {
        QColor c = shellstyle::hoverTint(t.dark);
        // Scales the tint's own alpha: a tint of 0.08 is drawn at 0.04 halfway through the fade.
        c.setAlphaF(c.alphaF() * m_hover);
        p.fillRect(rect(), c);
    }
    if (m_keyboardFocus && hasFocus())
        shellstyle::paintFocusRing(p, QRectF(rect()).adjusted(4, 2, -4, -2), 6, t);
    const QRectF icon(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
    paintMaterialIcon(p, icon, m_sidebar->isExpanded() ? MaterialIconName("keyboard_double_arrow_left") : MaterialIconName("keyboard_double_arrow_right"), m_hover > 0.5 ? shellstyle::strongText(t.dark) : t.textMuted);
}

// ---- sidebar ----

AppSidebar::AppSidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppSidebar"));
    setAttribute(Qt::WA_StyledBackground, false);
    try {
        // With nothing stored the sidebar starts expanded.
        m_expanded = readPreference(kExpandedKey).value_or(true);
    } catch (const std::exception&) {
        m_expanded = true; // a value of another type counts as absent
    }
    // Set directly to the end position, so the first display does not animate.
    m_value = m_expanded ? 1 : 0;

    auto* col = new QVBoxLayout(this);
    // The 1 px right margin leaves free the column where paintEvent() draws the border; a child
    // there would cover it.
    col->setContentsMargins(0, 0, 1, 0);
    col->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The scroll area, viewport and content stay unfilled so that the background from paintEvent()
    // shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_content = new SidebarContent(this);
    m_content->setObjectName(QStringLiteral("sidebarContent"));
    m_content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(kListMargin, 10, kListMargin, 10);
    m_list->setSpacing(3);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turns it on
    col->addWidget(m_scroll, 1);
    // This widget only reserves the pixel row; paintEvent() draws the line in it.
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("sidebarDivider"));
    divider->setFixedHeight(1);
    col->addWidget(divider);
    m_toggle = new SidebarToggle(this, this);
    col->addWidget(m_toggle);

    m_anim = new QVariantAnimation(this);
    m_anim->setEasingCurve(QEasingCurve::Linear);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyValue(v.toDouble()); });

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    RefreshHub::instance().add(this, this);
    // Comes after the children are built, because it resizes and repaints them.
    applyValue(m_value);
    refresh();
}

QSize AppSidebar::sizeHint() const
{
    return QSize(int(std::round(currentWidth())), 600);
}

double AppSidebar::currentWidth() const
{
    return kCollapsedWidth + (kExpandedWidth - kCollapsedWidth) * widthCurve().valueForProgress(m_value);
}

double AppSidebar::progress() const
{
    // Taken from the eased width rather than from m_value, so the contents fade in step with what
    // the eye sees.
    return clamp01((currentWidth() - kCollapsedWidth) / double(kExpandedWidth - kCollapsedWidth));
}

bool AppSidebar::isAnimating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void AppSidebar::toggle()
{
    m_expanded = !m_expanded;
    const double target = m_expanded ? 1 : 0;
    const double from = m_value;
    // Reconfiguring a used animation reports values of its old run: keep them out.
    m_anim->blockSignals(true);
    m_anim->stop();
    const double distance = std::abs(target - from);
    if (distance > 0) {
        // From where the width is now, so a toggle during the animation turns it round.
        m_anim->setStartValue(from);
        m_anim->setEndValue(target);
        // The duration shrinks with the distance left: turned back when m_value is 0.25, the
        // collapse takes a quarter of kDurationMs. At least 1 ms keeps it a real run.
        m_anim->setDuration(std::max(1, int(std::round(kDurationMs * distance))));
        m_anim->setCurrentTime(0);
    }
    m_anim->blockSignals(false);
    if (distance > 0)
        m_anim->start();
    else
        applyValue(target);
    m_toggle->update();
    // Stores the target state at once, without waiting for the animation to end.
    writeBoolPreference(kExpandedKey, m_expanded);
}

void AppSidebar::applyValue(double value)
{
    // Runs for each animation step. m_value and the width must be updated before the headers and
    // tiles, which read them through progress().
    m_value = clamp01(value);
    setFixedWidth(int(std::round(currentWidth())));
    for (auto* h : std::as_const(m_headers))
        h->sync();
    for (auto* tile : std::as_const(m_tiles))
        tile->update();
    m_content->update();
    // Sent last, when the sizes are in place, and with the unrounded width.
    Q_EMIT widthChanged(currentWidth());
}

void AppSidebar::setGroups(const QList<SidebarMenuGroup>& groups)
{
    m_groups = groups;
    rebuildEntries();
}

void AppSidebar::rebuildEntries()
{
    QWidget* focused = focusWidget();
    // The cast pointer is only compared here; it is used as a tile after the list has confirmed it
    // is one.
    const bool hadFocus = focused && (m_tiles.contains(static_cast<SidebarEntryTile*>(focused)));
    const int focusedIndex = hadFocus ? static_cast<SidebarEntryTile*>(focused)->flatIndex() : -1;
    for (auto* h : std::as_const(m_headers))
        h->deleteLater();
    // Deletion is deferred because a tile's own click handler can lead here through the select()
    // callback.
    for (auto* tile : std::as_const(m_tiles))
        tile->deleteLater();
    // Deleting a layout item frees the item and any spacing, not the widget it held.
    while (QLayoutItem* item = m_list->takeAt(0))
        delete item;
    m_headers.clear();
    m_tiles.clear();
    int index = 0;
    for (const SidebarMenuGroup& group : std::as_const(m_groups)) {
        auto* header = new SidebarGroupHeader(this, group, m_content);
        m_headers.append(header);
        m_list->addWidget(header);
        for (const SidebarMenuEntry& entry : group.entries) {
            // The index runs on across groups and skips headers: with groups of 4 and 2 entries,
            // the second group holds 4 and 5.
            auto* tile = new SidebarEntryTile(this, entry, index++, m_content);
            m_tiles.append(tile);
            m_list->addWidget(tile);
        }
        m_list->addSpacing(6);
    }
    m_list->addStretch(1);
    if (m_hover >= index)
        m_hover = -1;
    // Focus returns to the same position, even if another entry now stands there; it is lost when
    // the list has become shorter than that.
    if (focusedIndex >= 0 && focusedIndex < m_tiles.size())
        m_tiles[focusedIndex]->setFocus(Qt::OtherFocusReason);
    m_content->update();
}

void AppSidebar::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    // Stored before the loop, because each tile compares its index with this value.
    m_selected = index;
    for (auto* tile : std::as_const(m_tiles))
        tile->syncSelection(true);
    // The selected tile's shadow belongs to the content widget, so repainting the tiles alone
    // would leave it at the old place.
    m_content->update();
}

SidebarEntryTile* AppSidebar::tile(int flatIndex) const
{
    // Accepts any index, including -1 and one left over from a longer list, and returns null for
    // those.
    return flatIndex >= 0 && flatIndex < m_tiles.size() ? m_tiles[flatIndex] : nullptr;
}

void AppSidebar::select(int flatIndex)
{
    if (m_onSelect)
        m_onSelect(flatIndex);
}

void AppSidebar::setHoverIndex(int index)
{
    if (m_hover == index)
        return;
    const int old = m_hover;
    m_hover = index;
    if (auto* t = tile(old))
        t->update();
    if (auto* t = tile(index))
        t->update();
}

void AppSidebar::clearHoverIndex(int index)
{
    // When the mouse moves to a neighbour whose enter was handled first, the late leave of the old
    // tile must not wipe out the new hover.
    if (m_hover == index)
        setHoverIndex(-1);
}

void AppSidebar::refresh()
{
    // Accessible names are stored copies and must be set again after a language change; painted
    // texts are localized at each paint.
    for (auto* tile : std::as_const(m_tiles))
        tile->setAccessibleName(tile->entry().shownLabel());
    update();
    for (auto* h : std::as_const(m_headers))
        h->update();
    for (auto* tile : std::as_const(m_tiles))
        tile->update();
    m_toggle->update();
}

void AppSidebar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.fillRect(rect(), t.subtleSurface);
    p.setPen(QPen(borderColor(t.dark), 1));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    // The divider above the toggle.
    const int y = m_toggle->geometry().top() - 1;
    p.drawLine(QPointF(0, y + 0.5), QPointF(width() - 1, y + 0.5));
}

} // namespace tavo
