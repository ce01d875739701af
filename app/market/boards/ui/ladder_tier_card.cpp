/*
 * Draws one tier of the ladder as a framed card: a painted header strip above a column header and
 * the tier's rows. A tap on the strip does not fold the card directly. It toggles the tier's
 * height in LimitUpBoardState, and the state's collapsedChanged signal leads back to syncOpen,
 * which shows or hides the table. Width takes a separate path: each resize works out one wide flag
 * and hands it to both the column header and the rows.
 */
#include "market/boards/ui/ladder_tier_card.h"

#include "market/boards/board_table_layout.h"
#include "market/boards/limit_up_board_state.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/board_table_card.h"
#include "market/boards/ui/board_table_header.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kTierInset = 1; // the card's 0.8 border, to whole pixels

} // namespace

LadderTierHeader::LadderTierHeader(QString title, QString count, QString seal, QColor color, QWidget* parent)
    : QAbstractButton(parent), m_title(std::move(title)), m_count(std::move(count)), m_seal(std::move(seal)), m_color(color)
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void LadderTierHeader::setOpen(bool open)
{
    m_open = open;
    update();
}

void LadderTierHeader::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The faint tint, its top corners following the card's.
    const qreal r = kBoardCardRadius - kTierInset;
    QPainterPath band;
    const QRectF box(rect());
    // An open header meets the table below, so its bottom corners must be square; a folded one is
    // the whole card and keeps all four round.
    const qreal bottomRadius = m_open ? 0 : r;
    band.addRoundedRect(box, r, r);
    // Uniting the rounded band with a plain rectangle over its lower half fills in the two bottom
    // corners and leaves the top ones curved.
    if (bottomRadius == 0)
        band = band.united([&] {
            QPainterPath lower;
            lower.addRect(box.adjusted(0, box.height() / 2, 0, 0));
            return lower;
        }());
    p.fillPath(band, withOpacity(m_color, t.dark ? 0.07 : 0.045));
    if (m_open)
        p.fillRect(QRectF(0, height() - 0.8, width(), 0.8), borderColor(t.dark));

    qreal x = 16;
    const QFont titleFont = t.titleFont(14, 700);
    p.setFont(titleFont);
    p.setPen(t.text);
    // Measured on the localised text, the same string that is drawn, because the badge is placed
    // from this width.
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(localizeText(m_title));
    p.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_title));
    x += titleWidth + 8;
    // The count badge.
    const QFont badgeFont = t.bodyFont(11, 700);
    const QString count = localizeText(m_count);
    // Seven pixels of padding on each side of the count and a fixed height of 20: in the 46 pixel
    // header the badge spans y 13 to 33.
    const QRectF badge(x, height() / 2.0 - 10, QFontMetricsF(badgeFont).horizontalAdvance(count) + 14, 20);
    p.setPen(QPen(withOpacity(m_color, 0.35), 0.8));
    p.setBrush(withOpacity(m_color, 0.12));
    // The inset of 0.4 is half the 0.8 pen, which keeps the stroke inside the badge rectangle.
    p.drawRoundedRect(badge.adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);
    p.setFont(badgeFont);
    p.setPen(m_color);
    p.drawText(badge, Qt::AlignCenter, count);
    // Right: the seal orders, then the arrow.
    const QRectF arrow(width() - 16 - 18, height() / 2.0 - 9, 18, 18);
    paintMaterialIcon(p, arrow, m_open ? MaterialIconName("keyboard_arrow_up") : MaterialIconName("keyboard_arrow_down"),
                      boardSecondaryGrey(t.dark));
    const QFont sealFont = t.monoFont(11.5, 600);
    p.setFont(sealFont);
    p.setPen(boardSecondaryGrey(t.dark));
    const QString seal = localizeText(QStringLiteral("梯队封单: ")) + QStringLiteral("¥") + m_seal;
    // The text gets what is left between badge and arrow, less 8 on each side. It is cut from the
    // left, so on a narrow card the amount at the end outlasts the label.
    p.drawText(QRectF(badge.right() + 8, 0, arrow.left() - 8 - badge.right() - 8, height()), Qt::AlignRight | Qt::AlignVCenter,
               QFontMetricsF(sealFont).elidedText(seal, Qt::ElideLeft, arrow.left() - 8 - badge.right() - 8));
}

QColor LadderTierCard::tierColor(int height)
{
    if (height >= 4)
        return QColor(0xFF, 0x33, 0x4B);
    if (height == 3)
        return QColor(0xFF, 0x6A, 0x00);
    if (height == 2)
        return QColor(0xF5, 0x9E, 0x0B);
    // Height 1 ends up here, as would 0 or a negative height.
    return QColor(0x3B, 0x82, 0xF6);
}

// The tier is read only during construction: count and summed seal become fixed strings, so new
// figures need a new card.
LadderTierCard::LadderTierCard(const LadderTier& tier, LimitUpBoardState* state, BoardRows rows, QWidget* parent)
    : QWidget(parent), m_height(tier.height), m_title(ladderTierTitle(tier)), m_state(state)
{
    setObjectName(QStringLiteral("LadderTierCard"));
    double seal = 0;
    for (const LimitUpStock& s : tier.stocks)
        seal += s.fdAmount;
    m_count = QString::number(tier.stocks.size()) + QStringLiteral("只");
    m_seal = formatBoardAmount(seal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kTierInset, kTierInset, kTierInset, kTierInset);
    col->setSpacing(0);
    m_header = new LadderTierHeader(m_title, m_count, m_seal, tierColor(m_height), this);
    col->addWidget(m_header);
    m_tableHeader = new BoardTableHeader(this);
    // The columns are taken before rows is moved into the view below; after the move they could no
    // longer be relied on.
    m_tableHeader->setColumns(rows.columns);
    col->addWidget(m_tableHeader);
    m_view = new BoardRowsView(state, this);
    m_view->setRows(std::move(rows));
    col->addWidget(m_view);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        hapticSelectionClick();
        // A QPointer reads null once the state is destroyed; the tap then gives its haptic and
        // changes nothing.
        if (m_state)
            m_state->toggleCollapsed(m_height);
    });
    if (m_state)
        connect(m_state, &LimitUpBoardState::collapsedChanged, this, [this](int height) {
            // Every tier's card hears the signal, so each one checks the height: folding tier 3
            // leaves the card of tier 4 alone.
            if (height == m_height)
                syncOpen();
        });
    // The state outlives the cards, so a newly built card may belong to a tier that is already
    // folded.
    syncOpen();
    RefreshHub::instance().add(this, this);
}

bool LadderTierCard::isOpen() const
{
    // Without a state there is nothing to hold the fold, so the card counts as open.
    return !m_state || !m_state->isCollapsed(m_height);
}

bool LadderTierCard::isWide() const
{
    return m_view->isWide();
}

void LadderTierCard::syncOpen()
{
    const bool open = isOpen();
    m_header->setOpen(open);
    m_tableHeader->setVisible(open);
    m_view->setVisible(open);
    updateGeometry();
}

void LadderTierCard::syncWide()
{
    // The choice depends on the row count as well as the width. Header and rows must get the same
    // answer or their columns would not line up.
    const bool wide = boardTableIsWide(width(), m_view->rows().count);
    m_tableHeader->setWide(wide);
    m_view->setWide(wide);
}

void LadderTierCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncWide();
}

void LadderTierCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The children start kTierInset inside the edge, which leaves the border painted here
    // uncovered.
    paintBoardCardFrame(p, QRectF(rect()), ThemeTokens::current().dark);
}

} // namespace tavo
