/*
 * Shows the favourite groups as a scrolling row of tabs and turns clicks, menus and dialogs into
 * callbacks to the owner. The setters feed rebuildTabs, which replaces the tabs when names or
 * counts differ and otherwise only moves the highlight. A click just calls select; the highlight
 * follows when the owner calls setChosenGroup. The group menu and the group sheet both lead to
 * runGroupAction, started from the event loop after the popup has answered. Dialogs open on the
 * window, so their answers check a QPointer to the bar first.
 */
#include "watchlist/ui/watchlist_group_tabs.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/group_rows.h"
#include "watchlist/ui/group_sheet.h"
#include "watchlist/ui/move_stocks_in_dialog.h"
#include "watchlist/ui/new_group_dialog.h"
#include "watchlist/ui/rename_group_dialog.h"
#include "widgets/ui/arrow_scroll_strip.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidgetAction>

namespace tavo {

namespace {

constexpr int kTabHeight = 28;
constexpr int kTabPadding = 12;
constexpr int kArrowWidth = 14;
constexpr int kBadgeHeight = 16;

// Mixes linearly, alpha included: t = 0 gives a and t = 1 gives b.
QColor blend(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A round button with one of the watchlist glyphs.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(MaterialIconName glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
    {
        setCursor(Qt::PointingHandCursor);
        // Focus comes by the Tab key only, so a mouse click leaves no focus circle behind.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint on entering and leaving, which the underMouse() test in paintEvent
        // relies on.
        setAttribute(Qt::WA_Hover);
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height()) - 2.0;
        const QPointF centre = QRectF(rect()).center();
        if (underMouse() || hasFocus() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.text, isDown() ? 0.12 : 0.07));
            p.drawEllipse(centre, side / 2, side / 2);
        }
        paintMaterialIcon(p, QRectF(centre - QPointF(8, 8), QSizeF(16, 16)), m_glyph, t.textMuted);
    }

private:
    MaterialIconName m_glyph;
};

// One entry of the group menu: 36 high, its own ink (deleting is red); a click or Enter picks it.
class GroupMenuRow : public QWidget {
public:
    // The value only names the object for lookup; what a pick does lies wholly in the callback.
    GroupMenuRow(const QString& value, MaterialIconName glyph, const QString& label, bool danger, std::function<void()> pick)
        : m_glyph(glyph), m_label(label), m_danger(danger), m_pick(std::move(pick))
    {
        setObjectName(QStringLiteral("groupMenuRow_") + value);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(WatchlistGroupTabs::kMenuEntryHeight);
    }
    QSize sizeHint() const override
    {
        // The text is drawn from 38 to 6 before the right edge. A label 52 wide gives a row of 128
        // and room for 84, so it is not cut.
        return QSize(44 + QFontMetrics(ThemeTokens::current().bodyFont(13, 500)).horizontalAdvance(localizeText(m_label)) + 32,
                     WatchlistGroupTabs::kMenuEntryHeight);
    }
    QString text() const { return localizeText(m_label); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const QColor ink = m_danger ? t.danger : t.text;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(ink, 0.10));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
        }
        paintMaterialIcon(p, QRectF(12, height() / 2.0 - 8, 16, 16), m_glyph, ink);
        p.setPen(ink);
        p.setFont(t.bodyFont(13, 500));
        p.drawText(QRectF(38, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release also arrives here after dragging off the row; checking the position lets the
        // user back out that way.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_pick();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Other keys go to the base class, which leaves them unaccepted so that the parent can
        // handle them.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_pick();
        else
            QWidget::keyPressEvent(event);
    }

private:
    MaterialIconName m_glyph;
    QString m_label;
    bool m_danger;
    std::function<void()> m_pick;
};

} // namespace

// --- GroupTab -----------------------------------------------------------------------------------

GroupTab::GroupTab(const QString& label, int count, bool groupTab, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_count(count), m_groupTab(groupTab)
{
    setObjectName(QStringLiteral("groupTab_") + label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kTabHeight);
    // Right-clicks come to the tab itself, never as a context menu of something around it.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The animation moves m_progress between 0 (not chosen) and 1 (chosen); the text, fill, badge
    // and arrow colours all follow from it.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(WatchlistGroupTabs::kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(WatchlistGroupTabs::kLongPressMs);
    // Fires while the button is still held. The flag tells mouseReleaseEvent to swallow the
    // release, and setDown(false) ends the pressed state before the sheet opens.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        setDown(false);
        Q_EMIT sheetRequested();
    });
}

void GroupTab::setChosen(bool chosen, bool animate)
{
    // An unchanged state is ignored only when nothing is moving. During an animation the call goes
    // on, so that a call with animate false can finish it at once.
    if (m_chosen == chosen && m_animation->state() != QAbstractAnimation::Running)
        return;
    m_chosen = chosen;
    m_animation->stop();
    const qreal target = chosen ? 1.0 : 0.0;
    if (animate) {
        // Starting from the present progress avoids a jump when the choice flips halfway, for
        // instance from 0.4 back to 0.
        m_animation->setStartValue(m_progress);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_progress = target;
    }
    updateGeometry(); // the arrow comes or goes
    update();
}

int GroupTab::badgeWidth() const
{
    // A count of zero or less has no badge, and the callers then leave out its gap too.
    if (m_count <= 0)
        return 0;
    const QFont f = ThemeTokens::current().numberFont(10, 600);
    // Never narrower than high, so a short number gets a circle: digits 5 wide give 15, raised to
    // 16, while digits 12 wide give 22.
    return std::max(kBadgeHeight, QFontMetrics(f).horizontalAdvance(QString::number(m_count)) + 10);
}

QSize GroupTab::sizeHint() const
{
    const QFont f = ThemeTokens::current().bodyFont(12, 600);
    // The sum has to follow the steps of x in paintEvent. A text 40 wide gives 64, a badge of 16
    // with its gap makes 85, and the arrow adds 10 for 95.
    int w = kTabPadding + QFontMetrics(f).horizontalAdvance(groupDisplayName(m_label)) + kTabPadding;
    if (const int badge = badgeWidth())
        w += 5 + badge;
    if (showsArrow())
        w += kArrowWidth - 4;
    return QSize(w, kTabHeight);
}

QRect GroupTab::arrowRect() const
{
    if (!showsArrow())
        return {};
    // The area reaches to the tab's right edge, which makes the arrow easier to hit: in a tab 95
    // wide it starts at 75 and is 20 wide.
    return QRect(width() - kTabPadding - kArrowWidth + 6, 0, kArrowWidth + 6, height());
}

void GroupTab::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = withOpacity(t.primary, 0.12 * m_progress);
    // Hovering replaces the fading highlight on a tab that is not chosen, even if its animation is
    // still running.
    if (m_hovered && !m_chosen)
        fill = withOpacity(t.text, 0.05);
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, kTabHeight / 2.0, kTabHeight / 2.0);
    }
    const QColor ink = blend(t.textMuted, t.primary, m_progress);
    const QFont f = t.bodyFont(12, 600);
    p.setFont(f);
    p.setPen(ink);
    const QString text = groupDisplayName(m_label);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text);
    // Walks right past the text, the badge and then the arrow; a change in these steps belongs in
    // sizeHint as well.
    double x = kTabPadding;
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += textWidth;
    if (const int badge = badgeWidth()) {
        x += 5;
        const QRectF b(x, (height() - kBadgeHeight) / 2.0, badge, kBadgeHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(blend(withOpacity(t.textMuted, 0.14), withOpacity(t.primary, 0.18), m_progress));
        p.drawRoundedRect(b, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
        p.setPen(ink);
        p.setFont(t.numberFont(10, 600));
        p.drawText(b, Qt::AlignCenter, QString::number(m_count));
        x += badge;
    }
    if (showsArrow()) {
        QPainter::RenderHints hints = p.renderHints();
        // The font's triangle is small in its square: a larger square keeps it as wide as before.
        paintMaterialIcon(p, QRectF(x - 1, height() / 2.0 - 9, 18, 18), "arrow_drop_down", withOpacity(ink, m_progress));
        p.setRenderHints(hints);
    }
}

void GroupTab::mousePressEvent(QMouseEvent* event)
{
    // The menu opens on the press. The event is accepted on reserved tabs too, so a right-click
    // there does nothing and does not reach the parent.
    if (event->button() == Qt::RightButton) {
        if (m_groupTab)
            Q_EMIT menuRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // Clears what an earlier long press may have left, or this press would lose its click.
    m_longPressed = false;
    // Only tabs of real groups have a sheet, so only they start the timer.
    if (event->button() == Qt::LeftButton && m_groupTab)
        m_longPress->start();
    // The base class sets the down state that mouseReleaseEvent tests for the arrow.
    QAbstractButton::mousePressEvent(event);
}

void GroupTab::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A release before the timeout makes this an ordinary tap.
    m_longPress->stop();
    if (m_longPressed) {
        // The sheet answered the press; no tap follows it.
        m_longPressed = false;
        setDown(false);
        event->accept();
        return;
    }
    // Skipping the base class here means clicked is not emitted, so the arrow opens the menu
    // without selecting the group.
    if (showsArrow() && arrowRect().contains(event->position().toPoint()) && isDown()) {
        setDown(false);
        Q_EMIT menuRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void GroupTab::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GroupTab::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Drops a press still waiting for its timeout, so the sheet does not open after the pointer
    // has gone.
    m_longPress->stop();
    update();
    QAbstractButton::leaveEvent(event);
}

// --- WatchlistGroupTabs -------------------------------------------------------------------------

WatchlistGroupTabs::WatchlistGroupTabs(WatchlistGroupTabsCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("WatchlistGroupTabs"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 1);
    row->setSpacing(2);

    // The list column is narrow: no room for arrows, the strip fades out where more tabs lie.
    m_strip = new ArrowScrollStrip(this, ArrowScrollStrip::Ends::Fades);
    m_strip->setObjectName(QStringLiteral("groupTabScroll"));
    m_strip->setFixedHeight(kTabHeight);
    row->addWidget(m_strip, 1, Qt::AlignVCenter);

    auto* allGroups = new GlyphButton("arrow_drop_down", this);
    allGroups->setObjectName(QStringLiteral("groupTabsAll"));
    // Overrides the 30 by 30 set in the button's constructor; the glyph stays 16 and the hover
    // circle follows the smaller side.
    allGroups->setFixedSize(24, 30);
    m_allGroups = allGroups;
    // Stays hidden until the strip reports that its tabs overflow.
    m_allGroups->hide();
    row->addWidget(allGroups);
    connect(allGroups, &QAbstractButton::clicked, this, [this] { showAllGroupsMenu(); });
    connect(m_strip, &ArrowScrollStrip::overflowChanged, this, [this](bool overflows) { m_allGroups->setVisible(overflows); });

    auto* newGroup = new GlyphButton("create_new_folder", this);
    newGroup->setObjectName(QStringLiteral("groupTabsNewGroup"));
    m_newGroup = newGroup;
    row->addWidget(newGroup);
    QPointer<WatchlistGroupTabs> self(this);
    // The dialog gets the entries as they are at the click. Its answer may come after the bar is
    // gone, hence the check of self.
    connect(newGroup, &QAbstractButton::clicked, this, [this, self] {
        showNewGroupDialog(window(), m_entries, [self](const QString& name, const QStringList& codes) {
            if (self && self->m_callbacks.groupCreated)
                self->m_callbacks.groupCreated(name, codes);
        });
    });

    auto* reload = new IconButton("refresh", 30, 16, this);
    reload->setObjectName(QStringLiteral("groupTabsReload"));
    m_reload = reload;
    row->addWidget(reload);
    m_spinner = new ProgressSpinner(16, this);
    m_spinner->setObjectName(QStringLiteral("groupTabsReloadSpinner"));
    m_spinner->setFixedSize(30, 30);
    m_spinner->hide();
    row->addWidget(m_spinner);
    connect(reload, &QAbstractButton::clicked, this, [this] {
        // A reload in progress is not started twice.
        if (!m_loading && m_callbacks.reload)
            m_callbacks.reload();
    });

    // refresh() uses all three buttons, so they have to exist before the bar is registered for it.
    RefreshHub::instance().add(this, this);
    rebuildTabs();
    refresh();
}

// Blank names, the all-favourites view and repeated names are left out, the first of a repeated
// name winning. Groups A 3, A 5 and a blank one, with B chosen, give A 3 and B 0.
QList<FavoriteGroup> WatchlistGroupTabs::tabGroups(const QList<FavoriteGroup>& groups, const QString& chosen)
{
    QList<FavoriteGroup> out;
    auto listed = [&out](const QString& name) {
        return std::any_of(out.cbegin(), out.cend(), [&name](const FavoriteGroup& g) { return g.name == name; });
    };
    for (const FavoriteGroup& g : groups)
        if (!g.name.trimmed().isEmpty() && g.name != kAllFavoritesView && !listed(g.name))
            out.append(g);
    // Tested before the chosen group is added, so with no usable groups and B chosen both the
    // default group and B appear.
    if (out.isEmpty())
        out.append({kDefaultFavoriteGroup, 0});
    // A chosen group missing from the list still gets a tab, so there is something to highlight.
    if (!chosen.isEmpty() && chosen != kAllFavoritesView && !listed(chosen))
        out.append({chosen, 0});
    return out;
}

void WatchlistGroupTabs::setGroups(const QList<FavoriteGroup>& groups)
{
    m_groups = groups;
    rebuildTabs();
}

void WatchlistGroupTabs::setChosenGroup(const QString& name)
{
    if (m_chosen == name)
        return;
    m_chosen = name;
    rebuildTabs();
}

void WatchlistGroupTabs::setEntries(int entryCount, const QList<WatchItem>& entries)
{
    // Stored before the early return: the entries can change while their count does not, and the
    // dialogs need the current ones. The tabs themselves show only the count.
    m_entries = entries;
    if (m_entryCount == entryCount)
        return;
    m_entryCount = entryCount;
    rebuildTabs();
}

void WatchlistGroupTabs::setLoading(bool loading)
{
    // Button and spinner take turns in the row, so exactly one of them is shown.
    m_loading = loading;
    m_reload->setVisible(!loading);
    m_reload->setEnabled(!loading);
    m_spinner->setVisible(loading);
}

// Compares the stored name, not the translated one on the tab; the result is null if no tab has
// it.
GroupTab* WatchlistGroupTabs::tab(const QString& label) const
{
    for (GroupTab* t : m_tabs)
        if (t->label() == label)
            return t;
    return nullptr;
}

void WatchlistGroupTabs::rebuildTabs()
{
    // The first tab is the all-favourites view, counted by m_entryCount; the groups follow in the
    // order given.
    QList<FavoriteGroup> wanted{{kAllFavoritesView, m_entryCount}};
    wanted += tabGroups(m_groups, m_chosen);
    bool same = wanted.size() == m_tabs.size();
    // Starting from equal sizes keeps m_tabs[i] in range, and the loop stops at the first
    // difference.
    for (qsizetype i = 0; same && i < wanted.size(); ++i)
        same = m_tabs[i]->label() == wanted[i].name && m_tabs[i]->count() == wanted[i].count;
    if (!same) {
        // The member list is emptied before the tabs are deleted, so it never holds a deleted tab.
        for (GroupTab* t : std::exchange(m_tabs, {}))
            delete t;
        for (const FavoriteGroup& g : wanted) {
            // Reserved groups get false here, which turns off the right-click menu and the long
            // press.
            auto* t = new GroupTab(g.name, g.count, !isReservedGroupName(g.name), m_strip->content());
            // The size before the append is the next free place, so strip and list keep the same
            // order.
            m_strip->insertItem(int(m_tabs.size()), t);
            m_tabs.append(t);
            // The handlers live longer than this loop, so they capture their own copy of the name.
            const QString name = g.name;
            connect(t, &QAbstractButton::clicked, this, [this, name] {
                if (m_callbacks.select)
                    m_callbacks.select(name);
            });
            connect(t, &GroupTab::menuRequested, this, [this, name](const QPoint& at) { showGroupMenu(name, at); });
            connect(t, &GroupTab::sheetRequested, this, [this, name] { showGroupSheet(name); });
            // A new tab has no earlier state to move from, so its highlight is set at once.
            t->setChosen(name == m_chosen, false);
        }
    } else {
        // The tabs are reused here, so the highlight can glide from the old one to the new; a
        // hidden bar skips the animation.
        for (GroupTab* t : m_tabs)
            t->setChosen(t->label() == m_chosen, isVisible());
    }
    // Also once the new tabs have their sizes, and whenever the bar's width changes.
    m_strip->keepInView(tab(m_chosen));
}

void WatchlistGroupTabs::showAllGroupsMenu()
{
    // A menu still open from before is closed, so no two of them show together.
    if (m_allMenu)
        m_allMenu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("allGroupsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (GroupTab* t : m_tabs) {
        const QString name = t->label();
        QString text = groupDisplayName(name);
        if (t->count() > 0)
            text += QStringLiteral("  %1").arg(t->count());
        QAction* action = menu->addAction(text);
        // The visible text is translated and may carry a count, so the stored name travels as the
        // action's data.
        action->setData(name);
        action->setCheckable(true);
        action->setChecked(name == m_chosen);
    }
    // The choice is made once the menu has gone, and only while the bar is there.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        const QString name = action->data().toString();
        QTimer::singleShot(0, this, [this, name] {
            if (m_callbacks.select)
                m_callbacks.select(name);
        });
    });
    m_allMenu = menu;
    // Lines up the menu's right edge with the button's and hangs it below: a button corner at
    // (300, 40) and a menu 180 wide put it at (120, 40).
    menu->popup(m_allGroups->mapToGlobal(QPoint(m_allGroups->width(), m_allGroups->height())) - QPoint(menu->sizeHint().width(), 0));
}

QMenu* WatchlistGroupTabs::groupMenu() const
{
    return m_menu;
}

GroupSheet* WatchlistGroupTabs::groupSheet() const
{
    return m_sheet;
}

void WatchlistGroupTabs::showGroupMenu(const QString& group, const QPoint& globalPos)
{
    if (isReservedGroupName(group))
        return;
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("groupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the rows and the hide handler, and it stays alive when the menu has already been
    // deleted. It is still empty if the menu was dismissed without a choice.
    auto chosen = std::make_shared<QString>();
    auto add = [&](const QString& value, MaterialIconName glyph, const QString& label, bool danger) {
        auto* action = new QWidgetAction(menu);
        action->setData(value);
        action->setText(localizeText(label));
        QPointer<QMenu> guard(menu);
        // The row is a widget that handles its own clicks, so it closes the menu itself. The value
        // is stored before closing, as hiding is what schedules the action.
        action->setDefaultWidget(new GroupMenuRow(value, glyph, label, danger, [guard, chosen, value] {
            *chosen = value;
            if (guard)
                guard->close();
        }));
        menu->addAction(action);
    };
    // Without any entries there is nothing to move in, so that line is left out.
    if (!m_entries.isEmpty())
        add(QStringLiteral("add_stocks"), "playlist_add_check", QStringLiteral("移入股票"), false);
    add(QStringLiteral("rename"), "edit", QStringLiteral("重命名"), false);
    add(QStringLiteral("delete"), "delete_outline", QStringLiteral("删除分组"), true);
    // The action runs once the menu has gone, and only while the bar is there.
    connect(menu, &QMenu::aboutToHide, this, [this, chosen, group] {
        QTimer::singleShot(0, this, [this, chosen, group] {
            if (!chosen->isEmpty())
                runGroupAction(*chosen, group);
        });
    });
    m_menu = menu;
    menu->popup(globalPos);
}

void WatchlistGroupTabs::showGroupSheet(const QString& group)
{
    if (isReservedGroupName(group))
        return;
    // The last argument carries the same condition that decides about the 移入股票 line in the menu.
    auto* sheet = new GroupSheet(window(), group, !m_entries.isEmpty());
    m_sheet = sheet;
    connect(sheet, &BarrierDialog::closed, this, [this, sheet, group](std::optional<int> result) {
        // Without an answer the sheet may be closing from its destructor: leave it alone.
        if (!result)
            return;
        // Read now and captured as a copy, so the delayed call does not touch the sheet.
        const QString value = sheet->chosen();
        if (!value.isEmpty())
            QTimer::singleShot(0, this, [this, value, group] { runGroupAction(value, group); });
    });
    sheet->present();
}

// The strings must match those given to add() in showGroupMenu, and the sheet's answers arrive
// here too; an unknown value does nothing.
void WatchlistGroupTabs::runGroupAction(const QString& value, const QString& group)
{
    QPointer<WatchlistGroupTabs> self(this);
    if (value == QLatin1String("add_stocks")) {
        showMoveStocksInDialog(window(), m_entries, [self, group](const QStringList& codes) {
            if (self && self->m_callbacks.stocksMovedIn)
                self->m_callbacks.stocksMovedIn(group, codes);
        }, group);
    } else if (value == QLatin1String("rename")) {
        showRenameGroupDialog(window(), group, [self, group](const QString& newName) {
            if (self && self->m_callbacks.groupRenamed)
                self->m_callbacks.groupRenamed(group, newName);
        });
    } else if (value == QLatin1String("delete")) {
        confirmDeleteGroup(group);
    }
}

void WatchlistGroupTabs::confirmDeleteGroup(const QString& group)
{
    ConfirmDialogOptions options;
    options.title = QStringLiteral("确认删除分组");
    options.content = QStringLiteral("删除【") + group + QStringLiteral("】分组后，组内自选股将安全移回“默认”分组，不会被删除。是否确认？");
    options.confirmLabel = QStringLiteral("删除");
    options.danger = true;
    QPointer<WatchlistGroupTabs> self(this);
    showConfirmDialog(window(), options, [self, group](std::optional<bool> confirmed) {
        // A dialog dismissed without an answer gives an empty optional, which counts as no.
        if (!self || !confirmed.value_or(false))
            return;
        // The owner hears of the deletion only once the service has reported success.
        FavoritesService::instance().deleteGroup(group, [self, group](bool ok) {
            if (ok && self->m_callbacks.groupDeleted)
                self->m_callbacks.groupDeleted(group);
        }, self);
    }, this);
}

void WatchlistGroupTabs::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setPen(QPen(t.divider, 1));
    // The half pixel centres the line on the last pixel row, which the layout's bottom margin of 1
    // keeps free of tabs.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void WatchlistGroupTabs::refresh()
{
    m_newGroup->setToolTip(localizeText(QStringLiteral("新建分组")));
    m_allGroups->setToolTip(localizeText(QStringLiteral("全部分组")));
    m_reload->setToolTip(localizeText(QStringLiteral("刷新自选列表")));
    // Tabs store untranslated names and translate them while measuring and painting. A new
    // language or font therefore needs new sizes and a repaint, not new tabs.
    for (GroupTab* t : m_tabs) {
        t->updateGeometry();
        t->update();
    }
    m_newGroup->update();
    update();
}

} // namespace tavo
