/*
 * Shows the hits of a stock search on a card, or a no-match page with a refresh link.
 * GlobalSearchRows paints the rows and turns the mouse into entry numbers that run across boards
 * and stocks; its rowRect supplies the geometry, so painting, hit tests and scrolling agree.
 * setContent replaces the lists and calls relayout, which picks the page and fixes the panel's
 * size. The owner moves the highlight with setHighlight and learns of clicks through entryClicked
 * and refreshRequested.
 */
#include "stocks/ui/global_search_panel.h"

#include "base/stock_code_helpers.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/privacy_text.h"
#include "widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

// The rows: painted by one widget; entries are numbered boards first, then the shown stocks.
class GlobalSearchRows : public QWidget {
public:
    explicit GlobalSearchRows(GlobalSearchPanel* panel) : QWidget(panel), m_panel(panel)
    {
        // Without tracking, move events arrive only while a button is held, and the hover tint
        // would not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QList<BoardHit> boards;
    QList<StockCode> stocks; // the shown ones
    // In both highlight and hover, -1 stands for no row.
    int highlight = -1;
    int hover = -1;

    int count() const { return int(boards.size() + stocks.size()); }
    bool bothKinds() const { return !boards.isEmpty() && !stocks.isEmpty(); }

    // With 2 boards and 3 stocks, entry 3 is the second stock: above it lie 4 px of padding, a
    // heading, two board rows, the second heading and one stock row. An index out of range gives a
    // null rect, which setHighlight and entryRect rely on.
    QRect rowRect(int index) const
    {
        if (index < 0 || index >= count())
            return {};
        int y = 4;
        const int b = int(boards.size());
        if (b > 0)
            y += GlobalSearchPanel::kHeaderHeight;
        if (index < b)
            return QRect(0, y + index * GlobalSearchPanel::kBoardRowHeight, width(), GlobalSearchPanel::kBoardRowHeight);
        y += b * GlobalSearchPanel::kBoardRowHeight;
        // Stocks get a heading only when boards stand above them; a list of stocks alone starts
        // right after the padding.
        if (bothKinds())
            y += GlobalSearchPanel::kHeaderHeight;
        return QRect(0, y + (index - b) * GlobalSearchPanel::kStockRowHeight, width(), GlobalSearchPanel::kStockRowHeight);
    }

    int contentHeight() const
    {
        if (count() == 0)
            return 0;
        // QRect::bottom() is the last pixel inside the rect, so 1 is added to get the edge; the 4
        // repeats the padding at the top.
        return rowRect(count() - 1).bottom() + 1 + 4;
    }

    int entryAt(const QPoint& pos) const
    {
        // Headings and padding belong to no row and give -1.
        for (int i = 0; i < count(); ++i)
            if (rowRect(i).contains(pos))
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int b = int(boards.size());
        auto header = [&](int y, const QString& left, const QString& right) {
            p.setFont(t.bodyFont(11, 600));
            p.setPen(t.textMuted);
            const QRectF r(14, y, width() - 28, GlobalSearchPanel::kHeaderHeight);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, left);
            if (!right.isEmpty()) {
                p.setFont(t.bodyFont(11));
                p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, right);
            }
        };
        auto rowBack = [&](const QRect& r, int index) {
            const QRectF box = QRectF(r).adjusted(6, 1, -6, -1);
            // The highlight takes precedence over the hover when a row has both. Without accentBar
            // the row gets a plain tint; with it, a tint that depends on the theme plus a 3 by 16
            // px bar at the left.
            if (index == highlight && !m_panel->look().accentBar) {
                p.setPen(Qt::NoPen);
                p.setBrush(withOpacity(t.primary, 0.15));
                p.drawRoundedRect(box, 8, 8);
            } else if (index == highlight) {
                p.setPen(Qt::NoPen);
                p.setBrush(withOpacity(t.primary, t.dark ? 0.16 : 0.09));
                p.drawRoundedRect(box, 8, 8);
                p.setBrush(t.primary);
                p.drawRoundedRect(QRectF(box.left() + 3, box.center().y() - 8, 3, 16), 1.5, 1.5);
            } else if (index == hover) {
                p.setPen(Qt::NoPen);
                p.setBrush(withOpacity(t.text, 0.05));
                p.drawRoundedRect(box, 8, 8);
            }
        };
        if (b > 0)
            header(4, localizeText(QStringLiteral("所属板块 / 行业概念")), localizeText(QStringLiteral("点击查看成分股")));
        for (int i = 0; i < b; ++i) {
            const BoardHit& e = boards[i];
            const QRect r = rowRect(i);
            rowBack(r, i);
            const bool on = i == highlight;
            qreal x = 16;
            const QString kind = localizeText(e.isIndustry() ? QStringLiteral("行业") : QStringLiteral("概念"));
            QFont kf = t.bodyFont(10.5, 600);
            p.setFont(kf);
            const qreal kw = QFontMetricsF(kf).horizontalAdvance(kind) + 10;
            const QRectF chip(x, r.center().y() - 9, kw, 18);
            const QColor kindColor = e.isIndustry() ? t.primary : QColor::fromRgba(0xFFF59E0B);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(kindColor, 0.14));
            p.drawRoundedRect(chip, 5, 5);
            p.setPen(kindColor);
            p.drawText(chip, Qt::AlignCenter, kind);
            x += kw + 8;
            // A count of zero or less is left out, and the name gets its space.
            const QString count = e.stockCount > 0 ? QString::number(e.stockCount) + localizeText(QStringLiteral("只标的")) : QString();
            QFont cf = t.bodyFont(11);
            const qreal cw = count.isEmpty() ? 0 : QFontMetricsF(cf).horizontalAdvance(count);
            // The x at which the name has to end. In a row 400 px wide with a count of 40 px it is
            // 400 - 16 - 14 - 48 = 322; the count then spans 330 to 370 and the arrow starts at
            // 372.
            const qreal right = width() - 16 - 14 - (cw > 0 ? cw + 8 : 0);
            QFont nf = t.bodyFont(13.5, on ? 700 : 500);
            p.setFont(nf);
            p.setPen(t.text);
            p.drawText(QRectF(x, r.top(), right - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(nf).elidedText(localizeName(e.name), Qt::ElideRight, std::max<qreal>(0, right - x)));
            if (cw > 0) {
                p.setFont(cf);
                p.setPen(t.textMuted);
                p.drawText(QRectF(right + 8, r.top(), cw, r.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
            }
            paintMaterialIcon(p, QRectF(width() - 28, r.center().y() - 8, 16, 16), "chevron_right", t.textMuted);
        }
        // The heading's place is worked back from the first stock's rect instead of being summed
        // again, so it follows any change in rowRect.
        if (!stocks.isEmpty() && bothKinds())
            header(rowRect(b).top() - GlobalSearchPanel::kHeaderHeight, localizeText(QStringLiteral("匹配个股 / ETF")), {});
        const QFont codeFont = t.numberFont(13.5, 700);
        const QFont nameFont = t.bodyFont(13.5);
        const QFont chipFont = t.bodyFont(10.5);
        for (int k = 0; k < stocks.size(); ++k) {
            const int index = b + k;
            const StockCode& s = stocks[k];
            const QRect r = rowRect(index);
            rowBack(r, index);
            // Lines separate neighbouring stocks, so the last one gets none.
            if (m_panel->look().stockDividers && k + 1 < stocks.size()) {
                p.setPen(QPen(borderColor(t.dark), 0.6));
                p.drawLine(QPointF(14, r.bottom() + 0.5), QPointF(width() - 14, r.bottom() + 0.5));
            }
            qreal x = 16;
            p.setFont(codeFont);
            p.setPen(t.text);
            const qreal codeW = QFontMetricsF(codeFont).horizontalAdvance(s.code);
            drawPrivacyText(p, QRectF(x, r.top(), codeW + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, s.code);
            // Codes take a column of at least 64 px so that names line up: they start at 90 for
            // shorter codes, while a code 80 px wide moves its name to 106.
            x += std::max<qreal>(codeW, 64) + 10;
            const bool etf = isEtfCode(s.code, s.industry.value_or(QString()));
            // An ETF shows its badge in place of the industry. A stock with neither keeps tagW at
            // 0, and its name may run up to the right margin.
            const QString industry = !etf && s.industry ? localizeName(*s.industry) : QString();
            qreal tagW = 0;
            if (etf)
                tagW = EtfBadge::badgeSize().width();
            else if (!industry.isEmpty())
                tagW = std::min<qreal>(QFontMetricsF(chipFont).horizontalAdvance(industry) + 12, 110);
            const qreal nameRight = width() - 16 - (tagW > 0 ? tagW + 8 : 0);
            p.setFont(nameFont);
            p.setPen(t.text);
            const QString name = QFontMetricsF(nameFont).elidedText(localizeName(s.name), Qt::ElideRight, std::max<qreal>(0, nameRight - x));
            drawPrivacyText(p, QRectF(x, r.top(), std::max<qreal>(0, nameRight - x), r.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, name);
            if (etf) {
                const QSizeF bs = EtfBadge::badgeSize();
                EtfBadge::paint(p, QRectF(width() - 16 - bs.width(), r.center().y() - bs.height() / 2, bs.width(), bs.height()), t.dark);
            } else if (!industry.isEmpty()) {
                const QRectF chip(width() - 16 - tagW, r.center().y() - 9, tagW, 18);
                p.setPen(Qt::NoPen);
                p.setBrush(withOpacity(t.textMuted, 0.12));
                p.drawRoundedRect(chip, 5, 5);
                p.setFont(chipFont);
                p.setPen(t.textMuted);
                // The chip is 12 px wider than its text unless the cap of 110 px applied, so only
                // a capped industry is shortened, to at most 100 px.
                p.drawText(chip, Qt::AlignCenter, QFontMetricsF(chipFont).elidedText(industry, Qt::ElideRight, tagW - 10));
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int at = entryAt(event->position().toPoint());
        // Repaints only when the pointer reaches another entry, not on each move.
        if (at != hover) {
            hover = at;
            update();
        }
    }
    void leaveEvent(QEvent*) override
    {
        hover = -1;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press with another button clears the remembered entry, so its release cannot count as
        // a click.
        m_pressed = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int at = entryAt(event->position().toPoint());
        // A click needs the left button pressed and released on the same entry; dragging to
        // another row cancels it.
        const bool tap = event->button() == Qt::LeftButton && at >= 0 && at == m_pressed;
        // Reset before the signal, because a slot may replace the rows through setContent.
        m_pressed = -1;
        if (tap)
            Q_EMIT m_panel->entryClicked(at);
    }

private:
    // Kept as a member because QScrollArea::setWidget gives this widget a new parent, after which
    // parentWidget() is no longer the panel.
    GlobalSearchPanel* m_panel;
    int m_pressed = -1;
};

namespace {

// Reads the theme at each paint, so refresh has nothing to set on it.
class CrossedSearchIcon : public QWidget {
public:
    explicit CrossedSearchIcon(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintMaterialIcon(p, QRectF(rect()), "search_off", withOpacity(t.textMuted, 0.7));
    }
};

} // namespace

GlobalSearchPanel::GlobalSearchPanel(QWidget* parent, Look look) : QWidget(parent), m_look(look)
{
    setObjectName(QStringLiteral("GlobalSearchPanel"));
    // The panel and its scroll area take no focus, so a click on a row leaves the keyboard with
    // the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    // The margin is the space outside cardRect into which paintEvent draws the shadow.
    outer->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    m_body = new QStackedWidget(this);
    m_body->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_body);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area stays transparent so that the card painted by the panel shows behind the
    // rows.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows = new GlobalSearchRows(this);
    m_scroll->setWidget(m_rows);
    m_rows->setAutoFillBackground(false); // setWidget turns it on
    // relayout sets the size of m_rows itself, so the scroll area must not resize it.
    m_scroll->setWidgetResizable(false);
    m_body->addWidget(m_scroll);

    m_empty = new QWidget(m_body);
    auto* col = new QVBoxLayout(m_empty);
    col->setContentsMargins(16, 22, 16, 20);
    col->setSpacing(10);
    col->addWidget(new CrossedSearchIcon(m_empty), 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    col->addWidget(m_emptyText);
    m_link = new QLabel(m_empty);
    m_link->setObjectName(QStringLiteral("globalSearchRefreshLink"));
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setFocusPolicy(Qt::NoFocus);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_link, &QLabel::linkActivated, this, &GlobalSearchPanel::refreshRequested);
    col->addWidget(m_link);
    m_syncing = new QWidget(m_empty);
    auto* row = new QHBoxLayout(m_syncing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(new ProgressSpinner(14, m_syncing));
    m_syncingText = new QLabel(m_syncing);
    row->addWidget(m_syncingText);
    row->addStretch(1);
    col->addWidget(m_syncing);
    m_body->addWidget(m_empty);
    RefreshHub::instance().add(this, this);
    // Texts and fonts are set before setContent, whose relayout measures the no-match page;
    // measured first, the page would lack the height of its labels.
    refresh();
    setContent({}, {}, -1, false);
}

void GlobalSearchPanel::setContent(const QList<BoardHit>& boards, const QList<StockCode>& stocks, int highlight, bool refreshing)
{
    m_rows->boards = boards;
    // Cut here, so entry numbers, entryCount and clicks cover only the stocks shown.
    m_rows->stocks = stocks.mid(0, kMaxStocks);
    m_rows->highlight = highlight;
    // The row under the pointer may now be another entry, so the hover waits for the next mouse
    // move.
    m_rows->hover = -1;
    // The link gives way to the spinner during a refresh, which keeps it from being clicked again.
    // Both stand on the no-match page and are not seen while there are hits. They are switched
    // before relayout because hidden items do not count in the page's size hint.
    m_link->setVisible(!refreshing);
    m_syncing->setVisible(refreshing);
    relayout();
}

void GlobalSearchPanel::relayout()
{
    const bool empty = m_rows->count() == 0;
    m_body->setCurrentWidget(empty ? m_empty : static_cast<QWidget*>(m_scroll));
    int bodyH;
    if (empty) {
        bodyH = m_empty->sizeHint().height();
    } else {
        const int contentH = m_rows->contentHeight();
        // The rows give up the scroll bar's width only when the content is higher than kMaxHeight.
        // Otherwise their right end would lie outside the viewport, with no horizontal bar to
        // reach it.
        m_rows->setFixedSize(m_look.width - (contentH > kMaxHeight ? m_scroll->verticalScrollBar()->sizeHint().width() : 0), contentH);
        bodyH = std::min(contentH, kMaxHeight);
        // New content starts at the top, whatever the scroll position of the old list was.
        m_scroll->verticalScrollBar()->setValue(0);
    }
    setFixedSize(m_look.width + 2 * kShadowRoom, bodyH + 2 * kShadowRoom);
    m_rows->update();
    update();
}

void GlobalSearchPanel::setHighlight(int index)
{
    m_rows->highlight = index;
    m_rows->update();
    const QRect r = m_rows->rowRect(index);
    // An index without a row, such as -1, just clears the highlight. Otherwise a full row height
    // is asked for on both sides of the row's centre, which brings the whole row into view with
    // half a row to spare.
    if (!r.isNull())
        m_scroll->ensureVisible(r.center().x(), r.center().y(), 0, r.height());
}

int GlobalSearchPanel::highlight() const
{
    return m_rows->highlight;
}

int GlobalSearchPanel::entryCount() const
{
    return m_rows->count();
}

bool GlobalSearchPanel::isNoMatchShown() const
{
    return m_body->currentWidget() == m_empty;
}

int GlobalSearchPanel::entryAt(const QPoint& panelPos) const
{
    // Mapping through the child widget takes the scroll position into account.
    return m_rows->entryAt(m_rows->mapFrom(this, panelPos));
}

QRect GlobalSearchPanel::entryRect(int index) const
{
    const QRect r = m_rows->rowRect(index);
    // Given in panel coordinates; for a row scrolled out of view the rect lies outside the visible
    // part of the list.
    return r.isNull() ? r : QRect(m_rows->mapTo(this, r.topLeft()), r.size());
}

QRect GlobalSearchPanel::cardRect() const
{
    return rect().adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
}

void GlobalSearchPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_emptyText->setFont(t.bodyFont(13, 600));
    // The labels keep colour, font and text as set values, so a change of theme or language
    // reaches them only through this method; the rows read the theme when painting and need just
    // an update.
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_emptyText->setText(localizeText(QStringLiteral("未找到相关标的与板块")));
    m_link->setFont(t.bodyFont(12.5));
    // The localized text is escaped because it is placed inside markup.
    m_link->setText(QStringLiteral("<a href=\"refresh\" style=\"color:%1; text-decoration: underline;\">%2</a>")
                        .arg(t.primary.name(), localizeText(QStringLiteral("未找到新股票？点击更新股票库")).toHtmlEscaped()));
    m_syncingText->setFont(t.bodyFont(12));
    m_syncingText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_syncingText->setText(localizeText(QStringLiteral("正在同步股票数据...")));
    update();
    m_rows->update();
}

void GlobalSearchPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect());
    // The shadow is stronger on a dark theme, with alpha 110 instead of 40, and drops by half the
    // elevation: an elevation of 8 moves it down by 4.
    BoxShadows elevation{BoxShadow{QColor(0, 0, 0, t.dark ? 110 : 40), QPointF(0, m_look.elevation / 2.0), m_look.elevation + 2.0, 0}};
    paintBoxShadows(p, card, 12, elevation);
    QColor fill = t.surface;
    fill.setAlphaF(0.97);
    p.setBrush(fill);
    p.setPen(QPen(borderColor(t.dark), 0.8));
    // The inset of 0.4 is half the pen's width, which keeps the border within the card.
    p.drawRoundedRect(card.adjusted(0.4, 0.4, -0.4, -0.4), 12, 12);
}

} // namespace tavo
