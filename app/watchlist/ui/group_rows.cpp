/*
 * Paints the selectable rows of the group dialogs and gathers the checked state of a stock list.
 * Both row types read the theme while painting, so a theme change needs no more than a repaint. A
 * StockCheckRow toggles itself as a checkable button, and StockCheckList passes that on as
 * checkedChanged and answers in stock codes. A GroupChoiceRow, in contrast, only reports clicks:
 * its mark changes when someone calls setChosen(), which also has to clear the row chosen before.
 */
#include "watchlist/ui/group_rows.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/privacy_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kRowRadius = 8;
constexpr int kMarkSize = 16;
} // namespace

QString groupDisplayName(const QString& name)
{
    return isReservedGroupName(name) ? localizeText(name) : localizeName(name);
}

// Saves and restores the painter, so the caller's pen, brush and hints survive.
void drawCheckMark(QPainter& p, const QRectF& box, bool checked, const QColor& accent, const QColor& border)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(box, 4, 4);
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath path;
        // Corners are fractions of the box. In a 16 px box the tick runs from (3.84, 8.32) through
        // (6.88, 11.2) to (12.32, 5.12).
        path.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        path.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
        // drawPath also fills with the current brush, which would turn the open tick into a
        // triangle.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        p.setPen(QPen(border, 1.4));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.4 pen, so the outline stays inside the box.
        p.drawRoundedRect(box.adjusted(0.7, 0.7, -0.7, -0.7), 4, 4);
    }
    p.restore();
}

// --- StockCheckRow ------------------------------------------------------------------------------

StockCheckRow::StockCheckRow(const WatchItem& item, QWidget* parent) : QAbstractButton(parent), m_item(item)
{
    setObjectName(QStringLiteral("stockCheckRow_") + item.code);
    // The base class then flips the state on a click or the space key and emits toggled; the row
    // needs no input code.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by clicking, so a clicked row does not keep the focus tint once
    // the mouse has left.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString StockCheckRow::label() const
{
    return localizeName(m_item.name) + QStringLiteral(" (") + m_item.code + QStringLiteral(")");
}

QSize StockCheckRow::sizeHint() const
{
    return QSize(280, kHeight);
}

void StockCheckRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StockCheckRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Lays out from both ends: the mark at the left, the group at the right, and the name in what
// remains between them.
void StockCheckRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0, 1, 0, -1);
    if (isChecked() || m_hovered || hasFocus()) {
        p.setPen(Qt::NoPen);
        // The checked tint takes precedence, so hovering over a checked row does not change it.
        p.setBrush(withOpacity(t.primary, isChecked() ? 0.10 : 0.06));
        p.drawRoundedRect(r, kRowRadius, kRowRadius);
    }
    drawCheckMark(p, QRectF(10, (height() - kMarkSize) / 2.0, kMarkSize, kMarkSize), isChecked(), t.primary, t.textMuted);

    const QString group = groupDisplayName(m_item.effectiveGroup());
    const QFont groupFont = t.bodyFont(11);
    // The group may take a third of the row at most, 100 in a row 300 wide; a longer name is
    // elided so the stock's name keeps its room.
    const int groupWidth = std::min(QFontMetrics(groupFont).horizontalAdvance(group), width() / 3);
    p.setFont(groupFont);
    p.setPen(t.textMuted);
    const QRectF groupBox(width() - 10 - groupWidth, 0, groupWidth, height());
    p.drawText(groupBox, Qt::AlignRight | Qt::AlignVCenter,
               QFontMetrics(groupFont).elidedText(group, Qt::ElideRight, groupWidth));

    const QFont nameFont = t.bodyFont(13, isChecked() ? 600 : 400);
    p.setFont(nameFont);
    p.setPen(t.text);
    const double left = 10 + kMarkSize + 10;
    // In a row 300 wide with a group 60 wide, the name starts at 36, the group at 300 - 10 - 60 =
    // 230, and the name gets 230 - 10 - 36 = 184.
    const QRectF nameBox(left, 0, groupBox.left() - 10 - left, height());
    drawPrivacyText(p, nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(label(), Qt::ElideRight, int(nameBox.width())));
}

// --- StockCheckList -----------------------------------------------------------------------------

StockCheckList::StockCheckList(const QList<WatchItem>& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockCheckList"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    // One row for each entry, in the given order; the same code twice gives two rows.
    for (const WatchItem& item : items) {
        auto* row = new StockCheckRow(item, this);
        col->addWidget(row);
        m_rows.append(row);
        connect(row, &QAbstractButton::toggled, this, &StockCheckList::checkedChanged);
    }
    // Takes up spare height, so a short list stays at the top.
    col->addStretch(1);
    RefreshHub::instance().add(this, this);
}

// Returns the first row with the code, or null when there is none.
StockCheckRow* StockCheckList::row(const QString& code) const
{
    for (StockCheckRow* r : m_rows)
        if (r->item().code == code)
            return r;
    return nullptr;
}

// Lists a code once even if several of its rows are checked: rows A, B, A give A, B.
QStringList StockCheckList::checkedCodes() const
{
    QStringList codes;
    for (const StockCheckRow* r : m_rows)
        if (r->isChecked() && !codes.contains(r->item().code))
            codes.append(r->item().code);
    return codes;
}

// Counts distinct codes, which can be fewer than the checked rows.
int StockCheckList::checkedCount() const
{
    return int(checkedCodes().size());
}

// An empty list counts as not all checked.
bool StockCheckList::allChecked() const
{
    if (m_rows.isEmpty())
        return false;
    for (const StockCheckRow* r : m_rows)
        if (!r->isChecked())
            return false;
    return true;
}

// Codes without a row are ignored. However many rows change, listeners hear of it once, after the
// last one.
void StockCheckList::setCheckedCodes(const QStringList& codes)
{
    bool changed = false;
    for (StockCheckRow* r : m_rows) {
        const bool want = codes.contains(r->item().code);
        if (r->isChecked() != want) {
            // Silences this row's toggled, which would otherwise emit checkedChanged for a
            // half-updated list. The row still repaints.
            const QSignalBlocker block(r);
            r->setChecked(want);
            changed = true;
        }
    }
    // No signal when the rows already matched, so a listener that sets the same codes again does
    // not loop.
    if (changed)
        Q_EMIT checkedChanged();
}

void StockCheckList::refresh()
{
    for (StockCheckRow* r : m_rows)
        r->update();
}

// --- GroupChoiceRow -----------------------------------------------------------------------------

GroupChoiceRow::GroupChoiceRow(const QString& name, int count, QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_count(count)
{
    // Not made checkable: a click emits clicked and leaves the mark as it was.
    setObjectName(QStringLiteral("groupChoiceRow_") + name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GroupChoiceRow::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

void GroupChoiceRow::setDividerBelow(bool divider)
{
    m_divider = divider;
    update();
}

QSize GroupChoiceRow::sizeHint() const
{
    return QSize(280, kHeight);
}

void GroupChoiceRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GroupChoiceRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Works like the stock row, but the count keeps its full width and the name alone is elided.
void GroupChoiceRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, 0.06));
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), kRowRadius, kRowRadius);
    }
    const QRectF mark(10, (height() - kMarkSize) / 2.0, kMarkSize, kMarkSize);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_chosen ? t.primary : t.textMuted, 1.5));
    // Inset by half the 1.5 pen. That leaves an inner radius of 6.5, so the 4.2 dot of a chosen
    // row has a gap of 2.3 around it.
    p.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    if (m_chosen) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.primary);
        p.drawEllipse(mark.center(), 4.2, 4.2);
    }

    const QString countText = QString::number(m_count) + localizeText(QStringLiteral("只"));
    const QFont countFont = t.bodyFont(11);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(countText);
    p.setFont(countFont);
    p.setPen(t.textMuted);
    const QRectF countBox(width() - 10 - countWidth, 0, countWidth, height());
    p.drawText(countBox, Qt::AlignRight | Qt::AlignVCenter, countText);

    const QFont nameFont = t.bodyFont(13, m_chosen ? 600 : 400);
    p.setFont(nameFont);
    p.setPen(m_chosen ? t.primary : t.text);
    const double left = mark.right() + 12;
    // In a row 300 wide with a count 30 wide, the name starts at 10 + 16 + 12 = 38 and gets 260 -
    // 10 - 38 = 212.
    const QRectF nameBox(left, 0, countBox.left() - 10 - left, height());
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(groupDisplayName(m_name), Qt::ElideRight, int(nameBox.width())));

    if (m_divider) {
        p.setPen(QPen(t.divider, 0.6));
        // Half a pixel above the lower edge, so the line falls within the row's last pixel and is
        // not clipped.
        p.drawLine(QPointF(10, height() - 0.5), QPointF(width() - 10, height() - 0.5));
    }
}

} // namespace tavo
