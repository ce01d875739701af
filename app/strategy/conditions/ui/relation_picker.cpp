/*
 * Lists the relation operators as two-line rows and reports the code of the one clicked. The
 * picker normalises the incoming operator, builds a row for each option and marks the matching
 * one, which also receives the first keyboard focus. Rows copy their colours from the sheet and
 * localise their texts on each read, so a refresh only has to renew the accessible texts, geometry
 * and painting. A click passes through choose to the chosen signal; closing the sheet is left to
 * whoever listens.
 */
#include "strategy/conditions/ui/relation_picker.h"

#include "platform/haptics.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kRowPadX = 14;
constexpr int kRowPadY = 10;
constexpr int kCheckSize = 20;
constexpr int kLineGap = 3;
} // namespace

// The sheet is only read during construction, for its accent and palette. The option parameter has
// been moved from by the time the body runs, so the body uses m_option.
RelationOptionRow::RelationOptionRow(RelationOption option, bool current, const PickerSheetContent& sheet, QWidget* parent)
    : QAbstractButton(parent), m_option(std::move(option)), m_current(current), m_accent(sheet.accent()), m_colors(sheet.colors())
{
    setObjectName(QStringLiteral("relationOption_") + m_option.value);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

QString RelationOptionRow::displayedLabel() const
{
    return localizeText(m_option.label);
}

QString RelationOptionRow::displayedDescription() const
{
    return localizeText(m_option.description);
}

QColor RelationOptionRow::labelColor() const
{
    return m_current ? m_accent : m_colors.text;
}

void RelationOptionRow::refresh()
{
    setAccessibleName(displayedLabel());
    setAccessibleDescription(displayedDescription());
    updateGeometry();
    update();
}

// Uses the same fonts and gap as paintEvent; change them together or the lines will no longer fit.
// With line heights of 19 and 15 the text takes 37, and the padding makes the row 57. The check
// icon's size is the lower limit for the content.
QSize RelationOptionRow::sizeHint() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const int h = QFontMetrics(t.bodyFont(14, 600)).height() + kLineGap + QFontMetrics(t.bodyFont(11)).height();
    return {240, std::max(h, kCheckSize) + 2 * kRowPadY};
}

void RelationOptionRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RelationOptionRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RelationOptionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -1);
    if (m_current || m_hovered || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        // The current row has the accent at 0.08 in every state. Other rows use the text colour,
        // at 0.08 while pressed and 0.04 for hover or focus.
        p.setBrush(withOpacity(m_current ? m_accent : m_colors.text, m_current ? 0.08 : (isDown() ? 0.08 : 0.04)));
        p.drawRoundedRect(r, 10, 10);
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(m_accent, 0.7), 1.2, Qt::DotLine));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 9, 9);
    }
    const ThemeTokens& t = ThemeTokens::current();
    const QFont labelFont = t.bodyFont(14, 600);
    const QFont descFont = t.bodyFont(11);
    // Text stops 30 px earlier on the current row to clear the check icon and a 10 px gap. In a
    // row 400 wide it ends at 356 instead of 386, and longer text is elided.
    const int right = width() - kRowPadX - (m_current ? kCheckSize + 10 : 0);
    const int lh = QFontMetrics(labelFont).height();
    const int dh = QFontMetrics(descFont).height();
    // Centres the two lines as one block, so a row taller than its hint shares the spare height
    // above and below.
    const int top = (height() - lh - kLineGap - dh) / 2;
    p.setFont(labelFont);
    p.setPen(labelColor());
    p.drawText(QRect(kRowPadX, top, right - kRowPadX, lh), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(labelFont).elidedText(displayedLabel(), Qt::ElideRight, right - kRowPadX));
    p.setFont(descFont);
    p.setPen(m_colors.muted);
    p.drawText(QRect(kRowPadX, top + lh + kLineGap, right - kRowPadX, dh), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(descFont).elidedText(displayedDescription(), Qt::ElideRight, right - kRowPadX));
    if (m_current)
        paintMaterialIcon(p, QRectF(width() - kRowPadX - kCheckSize, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize),
                     "check_circle", m_accent);
}

RelationPicker::RelationPicker(const PickerContext& context, const QString& current, bool excludeCross, QWidget* parent)
    : PickerSheetContent(context, kSize, false, parent)
{
    setObjectName(QStringLiteral("RelationPicker"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 4);
    col->setSpacing(6);
    m_header = new SheetHeader(QStringLiteral("选择关系运算符"), context.isDark, this);
    connect(m_header, &SheetHeader::closeRequested, this, &PickerSheetContent::dismissRequested);
    col->addWidget(m_header);

    // Rows are compared by exact code, so the stored operator is normalised first. If no option
    // matches, for instance because the list leaves it out, no row is marked.
    const QString marked = normalizeOperatorCode(current);
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("relationOptions"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QList<RelationOption> options = relationOptions(excludeCross);
    for (int i = 0; i < options.size(); ++i) {
        // Dividers go between rows only, so four options get three lines.
        if (i > 0) {
            auto* line = new QWidget(list);
            line->setFixedHeight(1);
            line->setAttribute(Qt::WA_StyledBackground);
            // HexArgb keeps the divider's alpha. The plain colour name would drop it and turn the
            // faint line into solid black or white.
            line->setStyleSheet(QStringLiteral("background: %1;").arg(colors().divider.name(QColor::HexArgb)));
            rows->addWidget(line);
        }
        const RelationOption& o = options.at(i);
        auto* row = new RelationOptionRow(o, o.value == marked, *this, list);
        // The value is captured by copy because o refers into the local options list, which is
        // gone once the constructor returns.
        connect(row, &QAbstractButton::clicked, this, [this, value = o.value] { choose(value); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    // On a short window the list scrolls under the header.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Rows take the viewport's width, so with no horizontal scroll bar long texts are elided
    // rather than cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // Both the scroll area and the list are transparent so that the sheet's own surface shows
    // through. The selector relies on the list's object name set above.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#relationOptions { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Keeps up to three rows visible when space is short: 171 px for rows of 57, or two rows'
    // height if there are only two. It reads the first row, so the option list must not be empty.
    scroll->setMinimumHeight(std::min(3, int(m_rows.size())) * m_rows.first()->sizeHint().height());
    col->addWidget(scroll, 1);
}

// Expects the code exactly as the option holds it, since nothing is normalised here; an unknown
// code gives null.
RelationOptionRow* RelationPicker::row(const QString& value) const
{
    for (RelationOptionRow* r : m_rows)
        if (r->option().value == value)
            return r;
    return nullptr;
}

// Also runs for the row that is already current, so picking it again still emits its value.
void RelationPicker::choose(const QString& value)
{
    hapticLightImpact();
    Q_EMIT chosen(value);
}

// Starting on the marked row lets the keyboard continue from the present choice. With none marked,
// the picker itself takes the focus and no row shows a focus ring.
QWidget* RelationPicker::initialFocus() const
{
    for (RelationOptionRow* r : m_rows)
        if (r->isCurrent())
            return r;
    return const_cast<RelationPicker*>(this);
}

} // namespace tavo
