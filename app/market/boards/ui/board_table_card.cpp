/*
 * Draws a rounded card with a fixed header above a scrolling view of rows, and an empty box in the
 * same frame that shows a centred text. New rows and resizes both work out the wide mode from the
 * card's width and the row count, then give it to header and view alike so that their columns
 * agree. The disclaimer banner is the view's footer, so it scrolls with the rows.
 */
#include "market/boards/ui/board_table_card.h"

#include "market/boards/board_table_layout.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/board_table_header.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/disclaimer_banner.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace tavo {

namespace {
constexpr int kCardInset = 1; // the 0.8 border, to whole pixels
}

void paintBoardCardFrame(QPainter& p, const QRectF& rect, bool dark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(dark), kBoardCardBorder));
    p.setBrush(dark ? withOpacity(boardSlate(), 0.5) : QColor(Qt::white));
    // A pen is centred on its path, so the rectangle shrinks by half the border; otherwise the
    // outer half of the stroke would fall outside the widget and be cut off.
    const qreal half = kBoardCardBorder / 2;
    p.drawRoundedRect(rect.adjusted(half, half, -half, -half), kBoardCardRadius, kBoardCardRadius);
    p.restore();
}

BoardTableCard::BoardTableCard(BoardViewState* state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BoardTableCard"));
    m_header = new BoardTableHeader(this);
    // The header sits one pixel inside the card, so its corners take a radius smaller by that
    // pixel to follow the frame.
    m_header->setCornerRadius(kBoardCardRadius - kCardInset);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_view = new BoardRowsView(state);
    m_view->setAutoFillBackground(false);
    m_footer = new DisclaimerBanner;
    m_view->setFooter(m_footer);
    m_scroll->setWidget(m_view);
    // The path is built in card coordinates and moved into the view's on each call, since
    // scrolling shifts the view. With the view's origin at (1, -60) in the card, the path moves by
    // (-1, 60) and so stays on the card's corners.
    m_view->setClipPath([this] {
        QPainterPath path;
        const qreal in = kBoardCardBorder;
        path.addRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), kBoardCardRadius - in, kBoardCardRadius - in);
        return path.translated(-QPointF(m_view->mapTo(this, QPoint(0, 0))));
    });
    RefreshHub::instance().add(this, this);
}

void BoardTableCard::setRows(BoardRows rows)
{
    m_header->setColumns(rows.columns);
    // Columns and count are read before the rows are moved into the view, as the moved-from value
    // can't be relied on afterwards.
    const bool wide = boardTableIsWide(width(), rows.count);
    m_view->setRows(std::move(rows));
    m_header->setWide(wide);
    m_view->setWide(wide);
}

bool BoardTableCard::isWide() const
{
    return m_view->isWide();
}

// Places the children by hand, inside the border. A card lower than the header leaves the scroll
// area a height of 0, not a negative one.
void BoardTableCard::place()
{
    const QRect inner = rect().adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    m_header->setGeometry(inner.left(), inner.top(), inner.width(), BoardTableHeader::kHeight);
    m_scroll->setGeometry(inner.left(), inner.top() + BoardTableHeader::kHeight, inner.width(),
                          std::max(0, inner.height() - BoardTableHeader::kHeight));
}

void BoardTableCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Decided again at every layout: a resize may flip it.
    const bool wide = boardTableIsWide(width(), m_view->rows().count);
    m_header->setWide(wide);
    m_view->setWide(wide);
    place();
}

void BoardTableCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBoardCardFrame(p, QRectF(rect()), ThemeTokens::current().dark);
}

BoardEmptyBox::BoardEmptyBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BoardEmptyBox"));
    RefreshHub::instance().add(this, this);
}

void BoardEmptyBox::setText(const QString& text)
{
    m_text = text;
    update();
}

QString BoardEmptyBox::text() const
{
    // The text is kept as given and localized at each call, so a repaint is enough to show it in
    // another language.
    return localizeText(m_text);
}

void BoardEmptyBox::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    // Painted first, because the frame also fills its inside and would cover the text.
    paintBoardCardFrame(p, QRectF(rect()), t.dark);
    p.setFont(t.bodyFont(13));
    p.setPen(boardSecondaryGrey(t.dark));
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace tavo
