/*
 * Shows the rows of an item model under a filter field, all painted by hand in one scroll area.
 * Typing goes through applyQuery to the filter model, and afterFiltering then brings scroll range
 * and highlight into line. A click or an arrow key goes through selectRow to the controller, whose
 * changed signal comes back to onControllerChanged and moves the highlight. The chosen row is the
 * controller's index into the filtered rows, not the source rows. One extent for each row
 * underlies painting, hit testing and scrolling alike.
 */
#include "widgets/ui/selectable_list.h"

#include "widgets/selectable_filter_model.h"
#include "widgets/selectable_list_controller.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/text_input_focus_node.h"
#include "platform/haptics.h"
#include "theme/theme_tokens.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <vector>

namespace tavo {

namespace {

constexpr int kFilterHeight = 28;
constexpr qreal kRowInsetV = 3;     // the row box stands 3 px off the rows above and below
constexpr qreal kRowInsetH = 6;
constexpr qreal kRowPadLeft = 12;
constexpr qreal kRowPadRight = 10;
constexpr qreal kBarWidth = 3;
constexpr int kHighlightMs = 250;
constexpr int kScrollMs = 200;
constexpr int kListHoverMs = 150;
constexpr qreal kListLineGap = 3;

QColor tinted(const QColor& c, qreal alpha)
{
    QColor t = c;
    t.setAlphaF(alpha);
    return t;
}

} // namespace

// The search field over the rows: 28 px high, a search icon in front, no placeholder.
class ListFilterField : public QLineEdit {
public:
    explicit ListFilterField(QWidget* parent) : QLineEdit(parent)
    {
        m_node = new TextInputFocusNode(QStringLiteral("StockListFilterFocus"), this);
        m_node->attach(this);
        setFixedHeight(kFilterHeight);
        // The 26 on the left clears the search icon, which paintEvent draws from 9 to 22.
        setTextMargins(26, 0, 8, 0);
        setClearButtonEnabled(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
    }

    // Colours and font are written into the field, so they have to be set again whenever the theme
    // changes; SelectableList::refresh does so.
    void restyle()
    {
        const ThemeTokens& t = ThemeTokens::current();
        styleBareLineEdit(this, t.text, t.hint, tinted(t.primary, 0.3));
        setFont(t.bodyFont(13));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        {
            // This painter lives in a block of its own because it must end before the base class
            // opens another on the same widget.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const bool focused = hasFocus();
            const qreal w = focused ? 1.2 : 1.0;
            // Drawn in by half the pen, 0.6 when focused and 0.5 otherwise, so the border lies
            // wholly inside the field.
            const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
            p.setPen(QPen(focused ? themeAccentColor(t.dark, t.scheme) : t.border, w));
            p.setBrush(t.fieldFill);
            p.drawRoundedRect(box, t.radii.sm, t.radii.sm);
            paintMaterialIcon(p, QRectF(9, (height() - 13) / 2.0, 13, 13), "search", t.textMuted);
        }
        QLineEdit::paintEvent(event);
    }
    // The border's colour and width depend on the focus, so gaining and losing it both need a
    // repaint.
    void focusInEvent(QFocusEvent* e) override { QLineEdit::focusInEvent(e); update(); }
    void focusOutEvent(QFocusEvent* e) override { QLineEdit::focusOutEvent(e); update(); }

private:
    TextInputFocusNode* m_node;
};

// The scrolling rows: paints them, follows the pointer and runs the highlight, scroll and hover
// animations. It keeps no copy of the rows; count, source index and selection are asked of the
// owner at each use, and the zones of a row are built anew each time, so nothing here goes stale
// when the model changes except the hover and press state that resetHover clears.
class SelectableListView : public QAbstractScrollArea {
public:
    explicit SelectableListView(SelectableList* owner) : QAbstractScrollArea(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("selectableRows"));
        // Bound to the object name so that the rule does not spread to the children, such as the
        // scroll bar.
        setStyleSheet(QStringLiteral("#selectableRows { background: transparent; border: none; }"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        viewport()->setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);

        m_highlightAnim = new QVariantAnimation(this);
        m_highlightAnim->setDuration(kHighlightMs);
        m_highlightAnim->setEasingCurve(easeOutCubicCurve());
        connect(m_highlightAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_highlightPos = v.toReal();
            viewport()->update();
        });

        m_scrollAnim = new QVariantAnimation(this);
        m_scrollAnim->setDuration(kScrollMs);
        m_scrollAnim->setEasingCurve(easeOutCubicCurve());
        connect(m_scrollAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            verticalScrollBar()->setValue(int(std::lround(v.toReal())));
        });
        // Scrolling moves the rows under a pointer that stands still, and no mouse move reports
        // that, so the hover is worked out again here.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() {
            updateHoverFromCursor();
            viewport()->update();
        });

        DelayedToolTip::installForAreas(viewport(), [this](const QPoint& pos) -> std::optional<DelayedToolTip::Area> {
            const SelectableList::ZoneHit hit = zoneAt(pos);
            if (hit.row < 0)
                return std::nullopt;
            // The zones are built a second time here; value() gives an empty zone rather than
            // failing should the list have become shorter.
            const SelectableList::RowZone zone = zonesOf(hit.row).value(hit.zone);
            return DelayedToolTip::Area{zone.rect.toAlignedRect(), zone.toolTip, zone.toolTipWaitMs};
        });
    }

    int rows() const { return m_owner->rowCount(); }
    double extent() const { return m_extent; }
    int offset() const { return verticalScrollBar()->value(); }

    void setExtent(double extent)
    {
        m_extent = extent;
        // Three steps make about one row: 62 / 3 rounds to 21 px.
        verticalScrollBar()->setSingleStep(std::max(1, int(std::lround(extent / 3))));
        updateScrollRange();
    }

    void updateScrollRange()
    {
        const double content = rows() * m_extent;
        // Rounded up so that the end of the last row can be reached: 7 rows of 62.4 in a 400 px
        // view leave 36.8, so the range ends at 37. Rows that fit give 0.
        const int max = std::max(0, int(std::ceil(content - viewport()->height())));
        verticalScrollBar()->setRange(0, max);
        verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    }

    // The highlight goes to the row: sliding, or at once after a filtering that changed the
    // number of rows (or when nothing is on screen to watch).
    void moveHighlight(int row, bool jump)
    {
        // A repeated notice for the same row must not restart the slide; the controller can report
        // changes that leave the index alone.
        if (row == m_highlightTarget && m_highlightPos >= 0)
            return;
        m_highlightTarget = row;
        // No row chosen (-1): the highlight goes at once rather than sliding off the top.
        if (jump || row < 0 || m_highlightPos < 0 || !isVisible()) {
            m_highlightAnim->stop();
            m_highlightPos = row;
            viewport()->update();
            return;
        }
        m_highlightAnim->stop();
        // Starts at the position now drawn, which may be a fraction in mid slide, so quick changes
        // join up without a jump.
        m_highlightAnim->setStartValue(m_highlightPos);
        m_highlightAnim->setEndValue(double(row));
        m_highlightAnim->start();
    }

    // Ends a slide by putting the highlight on its target row. afterFiltering needs this when the
    // number of rows changes, since sliding on across a different set of rows would have no
    // meaning.
    void snapHighlight()
    {
        finishAnimation(m_highlightAnim);
        if (m_highlightTarget >= 0)
            m_highlightPos = m_highlightTarget;
        viewport()->update();
    }

    // Scrolls by the least amount that shows the whole row, and not at all when it is in view
    // already.
    void scrollRowIntoView(int row)
    {
        const int n = rows();
        if (n <= 0 || viewport()->height() <= 0 || row < 0 || row >= n)
            return;
        const double top = row * m_extent;
        // While a scroll is running, its end counts and not the present offset. Otherwise a held
        // arrow key would measure each step from a half-finished scroll.
        const double current = m_scrollAnim->state() == QAbstractAnimation::Running
            ? m_scrollAnim->endValue().toReal()
            : double(offset());
        const double view = viewport()->height();
        double target = current;
        // With rows of 62 in a 300 px view at offset 0, row 5 ends at 372, so the target is 72.
        // Rounding down at the top and up at the bottom keeps a fraction of the row from being cut
        // off.
        if (top < current)
            target = std::floor(top);
        else if (top + m_extent > current + view)
            target = std::ceil(top + m_extent - view);
        if (std::abs(target - current) <= 0.1)
            return;
        // Limited by the scroll bar's range, so updateScrollRange must have run for the present
        // rows beforehand.
        target = std::clamp(target, 0.0, double(verticalScrollBar()->maximum()));
        m_scrollAnim->stop();
        // A hidden view goes to the target at once, as hideEvent would end an animation anyway.
        if (!isVisible()) {
            verticalScrollBar()->setValue(int(target));
            return;
        }
        m_scrollAnim->setStartValue(double(offset()));
        m_scrollAnim->setEndValue(target);
        m_scrollAnim->start();
    }

    QRectF rowBox(int row) const
    {
        // In viewport coordinates: with an extent of 62 and an offset of 100, row 2 has its top at
        // 24 and its box from 27 to 83.
        const double top = row * m_extent - offset();
        return QRectF(kRowInsetH, top + kRowInsetV, viewport()->width() - 2 * kRowInsetH, m_extent - 2 * kRowInsetV);
    }

    QRectF contentBox(int row) const
    {
        return rowBox(row).adjusted(kRowPadLeft, 0, -kRowPadRight, 0);
    }

    // The zones lie in viewport coordinates at the present scroll offset, so a list kept across a
    // scroll would be wrong; callers ask again each time.
    QList<SelectableList::RowZone> zonesOf(int row) const
    {
        const SelectableList::ZoneBuilder& build = m_owner->m_options.zones;
        if (!build || row < 0 || row >= rows())
            return {};
        const int sel = m_owner->m_controller ? m_owner->m_controller->selectedIndex() : -1;
        return build(contentBox(row), m_owner->sourceIndex(row), row == sel);
    }

    SelectableList::ZoneHit zoneAt(const QPointF& pos) const
    {
        const int row = rowAt(pos);
        // Row -1 yields no zones, so a point off the rows is a miss too. Where zones overlap, the
        // first in the builder's order wins.
        const QList<SelectableList::RowZone> zones = zonesOf(row);
        for (int i = 0; i < zones.size(); ++i)
            if (zones[i].rect.contains(pos))
                return {row, i};
        return {};
    }

    bool hasAction(const SelectableList::ZoneHit& hit) const
    {
        // A zone may lack an action and only carry a tooltip; a press on it then chooses the row
        // like a press anywhere else.
        return hit.row >= 0 && bool(zonesOf(hit.row).value(hit.zone).action);
    }

    SelectableList::ZoneHit hoverZone() const { return m_hoverZone; }
    SelectableList::ZoneHit pressZone() const { return m_pressZone; }

    QRectF highlightBox() const
    {
        const int n = rows();
        const int sel = m_owner->m_controller ? m_owner->m_controller->selectedIndex() : -1;
        // The selected index only decides whether there is a highlight; its place comes from
        // m_highlightPos, which lags behind during a slide.
        if (n <= 0 || sel < 0 || sel >= n || m_highlightPos < 0)
            return {};
        const double top = m_highlightPos * m_extent - offset();
        return QRectF(kRowInsetH, top + kRowInsetV, viewport()->width() - 2 * kRowInsetH, m_extent - 2 * kRowInsetV);
    }

    int rowAt(const QPointF& pos) const
    {
        if (pos.y() < 0 || pos.x() < 0 || pos.x() > viewport()->width())
            return -1;
        // With an extent of 62 and an offset of 100, y = 30 gives 130 / 62, which is row 2. Below
        // the last row the result is past the count and becomes -1.
        const int row = int(std::floor((pos.y() + offset()) / m_extent));
        return row >= 0 && row < rows() ? row : -1;
    }

    // For rows that have been replaced or filtered: the old indices now mean other rows, so fades
    // are thrown away instead of running out, and a button press under way is dropped.
    void resetHover()
    {
        for (auto& f : m_fades)
            delete f.anim;
        m_fades.clear();
        // Set directly, since setHoverRow would start a new fade on the row being forgotten.
        m_hoverRow = -1;
        m_pressZone = {};
        setHoverZone({});
        viewport()->update();
    }

    void finishAnimations()
    {
        finishAnimation(m_highlightAnim);
        finishAnimation(m_scrollAnim);
        for (auto& f : m_fades)
            finishAnimation(f.anim);
        // Runs after the loop because it erases from the vector the loop walks over.
        pruneFades();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // The range depends on the viewport's height, so a taller view needs less of it.
        updateScrollRange();
    }

    void hideEvent(QHideEvent* event) override
    {
        finishAnimations();
        QAbstractScrollArea::hideEvent(event);
    }

    bool viewportEvent(QEvent* event) override
    {
        // Leaving the viewport brings no mouse move with an outside position, so the hover is
        // cleared here.
        if (event->type() == QEvent::Leave) {
            setHoverRow(-1);
            setHoverZone({});
        }
        return QAbstractScrollArea::viewportEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeTokens& t = ThemeTokens::current();
        const QColor accent = themeAccentColor(t.dark, t.scheme);
        const int n = rows();
        if (n <= 0 || m_extent <= 0)
            return;
        const int sel = m_owner->m_controller ? m_owner->m_controller->selectedIndex() : -1;
        // Only rows in view are painted: with an extent of 62, an offset of 100 and a height of
        // 300 these are rows 1 to 6, both ends possibly cut.
        const int first = std::max(0, int(std::floor(offset() / m_extent)));
        const int last = std::min(n - 1, int(std::floor((offset() + viewport()->height()) / m_extent)));
        const qreal radius = t.radii.sm;

        // The sliding highlight, under the rows.
        const QRectF hl = highlightBox();
        if (!hl.isNull()) {
            p.setPen(Qt::NoPen);
            p.setBrush(tinted(accent, t.dark ? 0.16 : 0.10));
            p.drawRoundedRect(hl, radius, radius);
            // Uses the sliding position too, so the bar stays with the highlight. It takes the
            // middle 60 % of the row: with an extent of 62, from 12.4 to 49.6.
            const double top = m_highlightPos * m_extent - offset();
            const QRectF bar(kRowInsetH, top + 0.2 * m_extent, kBarWidth, 0.6 * m_extent);
            paintBoxShadows(p, bar, kBarWidth / 2, schemeIndicatorShadow(t.dark, t.scheme));
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
        }

        // Hover tints of the rows that are not selected.
        for (const auto& f : m_fades) {
            // The level runs from 0 to 1 and scales the tint, so half way in a light theme the
            // alpha is 0.025. The selected row is left out because the highlight already marks it.
            const qreal level = f.anim->currentValue().toReal();
            if (f.row == sel || f.row < first || f.row > last || level <= 0)
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(tinted(accent, (t.dark ? 0.07 : 0.05) * level));
            p.drawRoundedRect(rowBox(f.row), radius, radius);
        }

        const SelectableList::RowPainter& painter = m_owner->m_options.paintRow;
        for (int row = first; row <= last; ++row) {
            const QRectF box = rowBox(row);
            const QRectF content = contentBox(row);
            const QModelIndex source = m_owner->sourceIndex(row);
            // The row painter comes from the owner and may change pen, font or clip; save and
            // restore keep that from the next row, and the clip keeps its drawing inside the row's
            // box.
            p.save();
            p.setClipRect(box);
            if (painter) {
                painter(p, content, source, row == sel);
            } else {
                SelectableList::paintTextRow(p, content, source.data(Qt::DisplayRole).toString(),
                                             source.data(SelectableList::SubtitleRole).toString(), row == sel);
            }
            p.restore();
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int n = rows();
        // Without rows or a controller the key is left to the parent.
        if (n <= 0 || !m_owner->m_controller) {
            event->ignore();
            return;
        }
        const int sel = m_owner->m_controller->selectedIndex();
        switch (event->key()) {
        case Qt::Key_Down:
            // selectRow clamps, so Down on the last row chooses that row again. With nothing
            // chosen (-1), Down gives row 0, and Up asks for -2, which becomes 0 as well.
            m_owner->selectRow(sel + 1);
            event->accept();
            return;
        case Qt::Key_Up:
            m_owner->selectRow(sel - 1);
            event->accept();
            return;
        // Left and Right do nothing here but are accepted, so neither the parent nor a scroll
        // reacts to them.
        case Qt::Key_Left:
        case Qt::Key_Right:
            event->accept();
            return;
        default:
            event->ignore();
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QAbstractScrollArea::mousePressEvent(event);
            return;
        }
        const SelectableList::ZoneHit hit = zoneAt(event->position());
        if (hasAction(hit)) {
            // A button of the row: it acts when released over it, the row is not chosen.
            m_pressZone = hit;
            viewport()->update();
            event->accept();
            return;
        }
        const int row = rowAt(event->position());
        if (row < 0) {
            event->ignore();
            return;
        }
        // A row is chosen on the press already, unlike a button in it, which waits for the
        // release.
        m_owner->selectRow(row);
        setFocus(Qt::MouseFocusReason);
        hapticLightImpact();
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Without a press held on a button of a row there is nothing to carry out.
        if (event->button() != Qt::LeftButton || m_pressZone.row < 0) {
            QAbstractScrollArea::mouseReleaseEvent(event);
            return;
        }
        // Copied and cleared before the action runs, so no pressed state is left behind whatever
        // the action does.
        const SelectableList::ZoneHit pressed = m_pressZone;
        m_pressZone = {};
        viewport()->update();
        event->accept();
        // Released over another zone or row, the press is called off.
        if (!(zoneAt(event->position()) == pressed))
            return;
        // A copy of its own, so the function stays alive while it runs even if it replaces the
        // options it was built from.
        const std::function<void()> action = zonesOf(pressed.row).value(pressed.zone).action;
        if (action) {
            hapticLightImpact();
            action(); // may replace the rows or remove the list: nothing of this runs after it
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        setHoverRow(rowAt(event->position()));
        setHoverZone(zoneAt(event->position()));
        QAbstractScrollArea::mouseMoveEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        m_scrollAnim->stop(); // the user's scrolling wins over a row being brought into view
        QAbstractScrollArea::wheelEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        int row = -1;
        QPoint global = event->globalPos();
        // A right click means the row under the pointer. A menu asked for in another way, such as
        // by the menu key, means the selected row and opens at the middle of its box.
        if (event->reason() == QContextMenuEvent::Mouse) {
            row = rowAt(event->pos());
        } else if (m_owner->m_controller) {
            row = m_owner->m_controller->selectedIndex();
            if (row >= 0 && row < rows())
                global = viewport()->mapToGlobal(rowBox(row).center().toPoint());
        }
        if (row < 0 || row >= rows() || !m_owner->m_options.menu)
            return;
        auto* menu = new QMenu(this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        m_owner->m_options.menu(*menu, m_owner->sourceIndex(row), row);
        // A menu that is never shown is never closed either, so an empty one must be deleted by
        // hand.
        if (menu->actions().isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(global);
    }

private:
    // The hover tint of one row. Several run side by side when the pointer crosses rows quickly.
    // The animation is a child of the view and is deleted by hand when its entry leaves m_fades.
    struct Fade {
        int row;
        QVariantAnimation* anim;
    };

    void updateHoverFromCursor()
    {
        // With the pointer elsewhere, a scroll by keys or by the controller must not light up a
        // row.
        if (!viewport()->underMouse())
            return;
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        setHoverRow(rowAt(at));
        setHoverZone(zoneAt(at));
    }

    void setHoverZone(const SelectableList::ZoneHit& hit)
    {
        if (hit == m_hoverZone)
            return;
        m_hoverZone = hit;
        if (hasAction(hit))
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
        viewport()->update();
    }

    // Finds the fade of the row or adds one at level 0. The reference points into m_fades, so it
    // holds only until an entry is added or erased.
    Fade& fadeFor(int row)
    {
        for (auto& f : m_fades)
            if (f.row == row)
                return f;
        auto* anim = new QVariantAnimation(this);
        anim->setDuration(kListHoverMs);
        anim->setEasingCurve(easeOutCurve());
        anim->setStartValue(0.0);
        anim->setEndValue(0.0);
        connect(anim, &QVariantAnimation::valueChanged, viewport(), [this]() { viewport()->update(); });
        // Put off to the event loop because pruneFades deletes animations, and this one is still
        // sending its signal. That also keeps the erasing out of any loop now walking m_fades.
        connect(anim, &QVariantAnimation::finished, this, [this]() { QTimer::singleShot(0, this, [this]() { pruneFades(); }); });
        m_fades.push_back({row, anim});
        return m_fades.back();
    }

    void fadeTo(int row, qreal level)
    {
        Fade& f = fadeFor(row);
        // Read before the start value changes: a row left at level 0.6 fades out from 0.6 and does
        // not flash to full first.
        const qreal from = f.anim->currentValue().toReal();
        f.anim->stop();
        f.anim->setStartValue(from);
        f.anim->setEndValue(level);
        if (isVisible())
            f.anim->start();
        else
            f.anim->setCurrentTime(kListHoverMs);
    }

    void pruneFades()
    {
        for (auto it = m_fades.begin(); it != m_fades.end();) {
            // A fade that ended at 1 stays, since its current value is what keeps the hovered row
            // tinted. Only those that have stopped at 0 and are not hovered go.
            if (it->anim->state() != QAbstractAnimation::Running && it->anim->currentValue().toReal() <= 0
                && it->row != m_hoverRow) {
                delete it->anim;
                it = m_fades.erase(it);
            } else {
                ++it;
            }
        }
        viewport()->update();
    }

    void setHoverRow(int row)
    {
        if (row == m_hoverRow)
            return;
        // The row left behind keeps its own fade, so its tint goes out while the next one comes
        // in.
        if (m_hoverRow >= 0)
            fadeTo(m_hoverRow, 0.0);
        m_hoverRow = row;
        if (row >= 0)
            fadeTo(row, 1.0);
    }

    SelectableList* m_owner;
    // Stands until the owner's refresh sets the real value; it must be above 0, as rowAt divides
    // by it.
    double m_extent = 62;
    // Where the highlight is drawn now, counted in rows: 2.5 lies half way between rows 2 and 3.
    // Below 0 there is no highlight.
    double m_highlightPos = -1;
    // The row the highlight stands on or slides to; -1 for none.
    int m_highlightTarget = -1;
    QVariantAnimation* m_highlightAnim = nullptr;
    QVariantAnimation* m_scrollAnim = nullptr;
    int m_hoverRow = -1;
    SelectableList::ZoneHit m_hoverZone;
    SelectableList::ZoneHit m_pressZone;
    std::vector<Fade> m_fades;

public:
    // Set by SelectableList::afterFiltering and read by onControllerChanged, which turns it into a
    // jump.
    bool countChanged = false;
};

double SelectableList::defaultBaseRowHeight()
{
    // Scaling 10 tells whether text is enlarged; the base height then grows by 2 before
    // rowExtentFor applies the scale itself.
    return ThemeTokens::current().scaled(10) > 10 ? 38 : 36;
}

double SelectableList::rowExtentFor(double baseRowHeight, double textScale)
{
    // A base of 36 at scale 1.25 gives (36 + 26) × 1.25 = 77.5. A scale of 0 or less counts as 1.
    return (baseRowHeight + 26) * (textScale > 0 ? textScale : 1.0);
}

SelectableList::SelectableList(QAbstractItemModel* items, SelectableListController* controller, Options options,
                               QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    m_model = new SelectableFilterModel(this);
    m_model->setFilter(m_options.filter);
    m_model->setSourceModel(items);
    // Connected after the first source is set, as the slot works on m_view, which is only made
    // further down.
    connect(m_model, &SelectableFilterModel::sourceRowsChanged, this, [this](bool countChanged) {
        afterFiltering(countChanged);
        takeFocusUnlessTyping();
    });

    m_filter = new ListFilterField(this);
    m_view = new SelectableListView(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* filterRow = new QVBoxLayout;
    filterRow->setContentsMargins(8, 8, 8, 0);
    filterRow->addWidget(m_filter);
    column->addLayout(filterRow);
    column->addWidget(m_view, 1);
    setTabOrder(m_filter, m_view);
    connect(m_filter, &QLineEdit::textChanged, this, &SelectableList::applyQuery);

    // Needs m_view, so it comes after the view is built; refresh follows and gives the rows their
    // real extent.
    setController(controller);
    RefreshHub::instance().add(this, this);
    refresh();
}

SelectableList::~SelectableList()
{
    // The controller is not deleted here; only the link from it to this list is cut.
    if (m_controller)
        disconnect(m_controllerConnection);
}

void SelectableList::setItems(QAbstractItemModel* items)
{
    // The same model needs no work: changes to its rows arrive through sourceRowsChanged.
    if (items == m_model->sourceModel())
        return;
    const bool countChanged = m_model->setSourceModel(items);
    m_view->resetHover();
    afterFiltering(countChanged);
    takeFocusUnlessTyping();
}

QAbstractItemModel* SelectableList::items() const
{
    return m_model->sourceModel();
}

void SelectableList::setController(SelectableListController* controller)
{
    if (controller == m_controller && controller)
        return;
    if (m_controller)
        disconnect(m_controllerConnection);
    m_controller = controller;
    // Without a controller the highlight need not be moved, since highlightBox gives nothing when
    // there is no selected index.
    if (controller) {
        m_controllerConnection = connect(controller, &ChangeNotifier::changed, this, &SelectableList::onControllerChanged);
        // Jumps, because the old place of the highlight belonged to another controller's
        // selection.
        m_view->moveHighlight(controller->selectedIndex(), true);
    }
    m_view->viewport()->update();
}

int SelectableList::rowCount() const
{
    return m_model->rowCount();
}

QModelIndex SelectableList::sourceIndex(int row) const
{
    return m_model->sourceIndex(row);
}

int SelectableList::rowOfSource(int sourceRow) const
{
    return m_model->rowOfSource(sourceRow);
}

void SelectableList::setBaseRowHeight(double baseRowHeight)
{
    if (baseRowHeight == m_options.baseRowHeight)
        return;
    m_options.baseRowHeight = baseRowHeight;
    refresh();
}

double SelectableList::rowExtent() const
{
    return m_view->extent();
}

QLineEdit* SelectableList::filterField() const
{
    return m_filter;
}

QAbstractScrollArea* SelectableList::rowsView() const
{
    return m_view;
}

int SelectableList::widthForRowContent(double contentWidth) const
{
    const int bar = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view->verticalScrollBar());
    // What the view takes beyond its viewport, less the scroll bar, which is counted on its own
    // whether it shows or not.
    const int frame = m_view->width() - m_view->viewport()->width() - (m_view->verticalScrollBar()->isVisible() ? bar : 0);
    // Reverses contentBox: 200 of content needs 200 + 12 + 12 + 10 = 234, then the scroll bar, the
    // frame and whatever this widget has around the view. Counting the bar always keeps the
    // content's width when it appears.
    return int(std::ceil(contentWidth + 2 * kRowInsetH + kRowPadLeft + kRowPadRight)) + bar + std::max(0, frame) +
           (width() - m_view->width());
}

QRectF SelectableList::highlightRect() const
{
    return m_view->highlightBox();
}

QRectF SelectableList::rowContentBox(int row) const
{
    return m_view->contentBox(row);
}

QList<SelectableList::RowZone> SelectableList::rowZones(int row) const
{
    return m_view->zonesOf(row);
}

SelectableList::ZoneHit SelectableList::hoveredZone() const
{
    return m_view->hoverZone();
}

SelectableList::ZoneHit SelectableList::pressedZone() const
{
    return m_view->pressZone();
}

void SelectableList::selectRow(int row)
{
    const int n = rowCount();
    if (n <= 0 || !m_controller)
        return;
    // Out-of-range requests land on the nearest end, which the arrow keys rely on.
    row = std::clamp(row, 0, n - 1);
    // Choosing the current row again goes to reselect() and does not scroll; rowSelected is
    // emitted in both cases.
    if (row == m_controller->selectedIndex()) {
        m_controller->reselect();
    } else {
        m_controller->setSelectedIndex(row);
        m_view->scrollRowIntoView(row);
    }
    Q_EMIT rowSelected(sourceIndex(row), row);
}

// Unlike setItems this leaves the focus alone, since the user is typing in the field.
void SelectableList::applyQuery(const QString& text)
{
    const bool countChanged = m_model->setQuery(text);
    m_view->resetHover();
    afterFiltering(countChanged);
}

void SelectableList::afterFiltering(bool countChanged)
{
    // Remembered until the next filtering: while set, the highlight jumps instead of sliding.
    m_view->countChanged = countChanged;
    if (countChanged)
        m_view->snapHighlight();
    // Comes before the selection can change below, because a scroll to the new row is limited by
    // this range.
    m_view->updateScrollRange();
    const int n = rowCount();
    // While a query is set, a selection past the end goes to the first hit: with row 5 chosen and
    // 3 rows left it becomes 0. Without a query, or with no hits, the index is kept.
    if (!m_model->query().isEmpty() && n > 0 && m_controller && m_controller->selectedIndex() >= n)
        m_controller->setSelectedIndex(0);
    m_view->viewport()->update();
}

void SelectableList::onControllerChanged()
{
    if (!m_controller)
        return;
    m_view->moveHighlight(m_controller->selectedIndex(), m_view->countChanged);
    // selectRow scrolls for itself; this covers a change the controller marks as coming from
    // outside. The mark is cleared so that it is answered once.
    if (m_controller->selectedFromOutside()) {
        m_view->scrollRowIntoView(m_controller->selectedIndex());
        m_controller->clearSelectedFromOutside();
    }
    m_view->viewport()->update();
}

void SelectableList::takeFocusUnlessTyping()
{
    // Waits for the next turn of the event loop, when focus changes under way have settled, and
    // tests only then. With this as context, the call is dropped if the list is deleted first.
    QTimer::singleShot(0, this, [this]() {
        if (!isVisible() || focusBelongsToTextInput())
            return;
        m_view->setFocus(Qt::OtherFocusReason);
    });
}

void SelectableList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing takes the focus; a list hidden and shown again leaves it where it is.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Put off so that the layout has given the view a size by the time it is tested.
    QTimer::singleShot(0, this, [this]() {
        if (isVisible() && m_view->width() > 0 && m_view->height() > 0)
            m_view->setFocus(Qt::OtherFocusReason);
    });
}

void SelectableList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::current().pageBackground);
}

void SelectableList::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The extent follows the text scale, and setExtent renews the scroll range with it.
    m_view->setExtent(rowExtentFor(m_options.baseRowHeight, t.textScale));
    m_filter->restyle();
    update();
    m_view->viewport()->update();
}

void SelectableList::paintTextRow(QPainter& painter, const QRectF& content, const QString& title,
                                  const QString& subtitle, bool selected)
{
    const ThemeTokens& t = ThemeTokens::current();
    // Fonts and metrics are built once per theme, not once per row.
    struct Fonts {
        bool dark = false;
        ThemeScheme scheme = ThemeScheme::Standard;
        double scale = 0;
        QFont title, titleSelected, sub;
        qreal titleHeight = 0, subHeight = 0;
    };
    // Shared by all lists and not guarded, so for the GUI thread only. It starts with scale 0, so
    // the first call with a scale above 0 fills it.
    static Fonts f;
    if (f.scale != t.textScale || f.dark != t.dark || f.scheme != t.scheme) {
        f.dark = t.dark;
        f.scheme = t.scheme;
        f.scale = t.textScale;
        f.title = t.bodyFont(13, 500);
        f.titleSelected = t.bodyFont(13, 600);
        f.sub = t.bodyFont(11);
        f.titleHeight = QFontMetricsF(f.title).height();
        f.subHeight = QFontMetricsF(f.sub).height();
    }
    const QFont& titleFont = selected ? f.titleSelected : f.title;
    const bool two = !subtitle.isEmpty();
    // The lines are centred as one block: heights of 16 and 14 make 16 + 3 + 14 = 33, which in a
    // content box of 56 starts 11.5 below its top. A title alone is centred by itself.
    const qreal total = f.titleHeight + (two ? kListLineGap + f.subHeight : 0);
    qreal y = content.top() + (content.height() - total) / 2;
    painter.setFont(titleFont);
    painter.setPen(selected ? t.primaryDeep : t.text);
    // Taken after setFont, as the metrics are those of the painter's current font.
    const QFontMetricsF tm = painter.fontMetrics();
    painter.drawText(QRectF(content.left(), y, content.width(), f.titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     tm.horizontalAdvance(title) > content.width() ? tm.elidedText(title, Qt::ElideRight, content.width())
                                                                   : title);
    if (two) {
        y += f.titleHeight + kListLineGap;
        painter.setFont(f.sub);
        painter.setPen(t.textMuted);
        const QFontMetricsF sm = painter.fontMetrics();
        painter.drawText(QRectF(content.left(), y, content.width(), f.subHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         sm.horizontalAdvance(subtitle) > content.width()
                             ? sm.elidedText(subtitle, Qt::ElideRight, content.width())
                             : subtitle);
    }
}

} // namespace tavo
