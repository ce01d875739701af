/*
 * Lays out, paints and animates the table of a sector's stocks. One function turns a row width
 * into column spans, and the row painter, the header painter and the hit test all use it, so they
 * agree on where a column lies. The table hands its rows to a list model and paints each one by
 * its position, with a highlight level that fades when the marked row moves. A timer drives those
 * fades and runs only while some are left; they refer to rows by number, so new rows must clear
 * them first.
 */
#include "market/ui/constituent_table.h"

#include "base/stock_code_helpers.h"
#include "market/ui/board_colors.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/privacy_text.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// Indexed by column, like the labels below. The 0 marks the name column, which takes the width the
// others leave; the fixed ones add up to 670 px.
constexpr int kConstituentWidths[ConstituentColumnCount] = {34, 78, 0, 72, 82, 68, 96, 88, 88, 64};
const char16_t* const kConstituentLabels[ConstituentColumnCount] = {u"#",    u"代码",     u"股票名称 / 信号", u"现价",     u"涨跌幅",
                                                                    u"换手率", u"主力净额", u"主力买入",       u"主力卖出", u"操作"};

// Relies on the number columns standing next to each other, from the price to the main sell
// amount; a column added between them is treated as a number too.
bool isNumberColumn(int column)
{
    return column >= CloseColumn && column <= MainSellColumn;
}

// Fonts and their metrics, made once per theme (brightness, scheme, text scale).
struct ConstituentInk : BoardInkStamp {
    QFont rank, code, name, chip, number, numberBold, action, header;
    // Optional because QFontMetricsF has no default constructor; constituentInk() fills them
    // before it returns.
    std::optional<QFontMetricsF> nameMetrics, chipMetrics, numberMetrics;
    QColor text, muted, primary, border, amber, stripe, highlight;
};

// Returns one shared static instance, rebuilt in place when the stamp differs from the current
// theme. The stamp's text scale starts at 0, so the first call with a non-zero scale builds it.
const ConstituentInk& constituentInk()
{
    static ConstituentInk ink;
    const ThemeTokens& t = ThemeTokens::current();
    if (!ink.renew(t))
        return ink;
    ink.rank = t.monoFont(12.5, 600);
    ink.code = t.monoFont(12.5);
    ink.name = t.bodyFont(13.5, 700);
    ink.chip = t.bodyFont(10.5, 600);
    ink.number = t.monoFont(12.5);
    ink.numberBold = t.monoFont(12.5, 700);
    ink.action = t.bodyFont(12, 600);
    ink.header = t.bodyFont(12, 600);
    ink.nameMetrics.emplace(ink.name);
    ink.chipMetrics.emplace(ink.chip);
    ink.numberMetrics.emplace(ink.number);
    ink.text = t.text;
    ink.muted = t.textMuted;
    ink.primary = t.primary;
    ink.border = borderColor(t.dark);
    ink.amber = t.dark ? QColor(0xFF, 0xD7, 0x40) : QColor(0xFF, 0x8F, 0x00);
    ink.stripe = t.dark ? QColor(255, 255, 255, 4) : QColor(0, 0, 0, 3);       // 1.5 %, 1 %
    ink.highlight = t.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 10);  // 8 %, 4 %
    return ink;
}

// Interpolates each channel, alpha included, from base to top; it does not composite one over the
// other. From a transparent base to a black of alpha 10, an amount of 0.5 gives an alpha of about
// 5. The ends return the given colours unchanged.
QColor blendOver(const QColor& base, const QColor& top, qreal amount)
{
    if (amount <= 0)
        return base;
    if (amount >= 1)
        return top;
    return QColor::fromRgbF(float(base.redF() + (top.redF() - base.redF()) * amount),
                            float(base.greenF() + (top.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (top.blueF() - base.blueF()) * amount),
                            float(base.alphaF() + (top.alphaF() - base.alphaF()) * amount));
}

// A chip of a signal (limit tag or quant badge): its text on a tint of its colour.
struct SignalChip {
    QString text;
    QColor ink;
    QColor fill;
    qreal width = 0;
};

// The order is also the priority: the limit tag comes first, then at most two badges, and the row
// painter drops chips from the end when room is short. Widths are measured on the localised text,
// with 5 px of padding on each side.
QList<SignalChip> signalChipsOf(const SectorConstituent& s, const ConstituentInk& ink)
{
    QList<SignalChip> chips;
    const auto add = [&](const QString& text, const QColor& colour, const QColor& tint) {
        SignalChip c{localizeText(text), colour, tint, 0};
        c.width = ink.chipMetrics->horizontalAdvance(c.text) + 10;
        chips.append(c);
    };
    if (s.hasLimitTag()) {
        const bool broken = s.limitTag == QStringLiteral("炸板");
        const QColor colour = broken ? (ink.dark ? QColor(0xFF, 0xAB, 0x40) : QColor(0xEF, 0x6C, 0x00))
                                     : (ink.dark ? QColor(0xFF, 0x69, 0x61) : QColor(0xD3, 0x2F, 0x2F));
        add(s.limitTag, colour, withOpacity(colour, ink.dark ? 0.16 : 0.1));
    }
    const QColor teal = ink.dark ? QColor(0x1D, 0xE9, 0xB6) : QColor(0x00, 0x89, 0x7B);
    const QColor tealTint = withOpacity(QColor(0x00, 0xBF, 0xA5), ink.dark ? 0.16 : 0.1);
    for (int i = 0; i < s.quantBadges.size() && i < 2; ++i)
        add(s.quantBadges[i], teal, tealTint);
    return chips;
}

} // namespace

// Positions count from the row's left edge. With 870 px between the paddings the name column gets
// 870 - 670 = 200 px, so the price column starts 34 + 78 + 200 = 312 px after the left padding.
// Below 670 px the name column drops to 0 and the fixed columns keep their widths, running past
// the row's right side.
std::array<ConstituentColumnSpan, ConstituentColumnCount> constituentColumnSpans(qreal rowWidth)
{
    std::array<ConstituentColumnSpan, ConstituentColumnCount> spans{};
    qreal fixed = 0;
    for (int w : kConstituentWidths)
        fixed += w;
    const qreal rest = std::max<qreal>(0, rowWidth - 2 * kConstituentRowPadding - fixed);
    qreal x = kConstituentRowPadding;
    for (int i = 0; i < ConstituentColumnCount; ++i) {
        const qreal w = kConstituentWidths[i] > 0 ? kConstituentWidths[i] : rest;
        spans[std::size_t(i)] = {x, w};
        x += w;
    }
    return spans;
}

int constituentColumnAt(qreal x, qreal rowWidth)
{
    const auto spans = constituentColumnSpans(rowWidth);
    // A span includes its left edge and not its right one, so a point on a boundary belongs to the
    // column on the right. A name column of width 0 never matches, and the side paddings give -1.
    for (int i = 0; i < ConstituentColumnCount; ++i)
        if (x >= spans[std::size_t(i)].x && x < spans[std::size_t(i)].x + spans[std::size_t(i)].width)
            return i;
    return -1;
}

QString constituentCloseText(double close)
{
    return close > 0 ? formatFixed(close, 2) : QStringLiteral("--");
}

QString constituentChangeText(double pctChg)
{
    return formatPercent(pctChg, 2, true);
}

QString constituentTurnoverText(double turnover)
{
    return turnover > 0 ? formatFixed(turnover, 1) + QLatin1Char('%') : QStringLiteral("--");
}

// Paints from back to front: the fill, the bottom line, then the cells from left to right. Font,
// pen and brush are left as the last cell set them, so a caller must not count on their earlier
// values.
void paintConstituentRow(QPainter& p, const QRectF& row, const SectorConstituent& s, const ConstituentRowLook& look)
{
    const ConstituentInk& ink = constituentInk();
    const QColor base = look.striped ? ink.stripe : QColor(0, 0, 0, 0);
    const QColor fill = blendOver(base, ink.highlight, look.highlight);
    if (fill.alpha() > 0)
        p.fillRect(row, fill);
    p.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), ink.border);

    const auto spans = constituentColumnSpans(row.width());
    // The cell stops 1 px above the row's bottom to leave the separator line free. The inset
    // applies to both sides, and the width is held at 0 or more.
    const auto cell = [&](int column, qreal inset = 0) {
        const ConstituentColumnSpan& c = spans[std::size_t(column)];
        return QRectF(row.left() + c.x + inset, row.top(), std::max<qreal>(0, c.width - 2 * inset), row.height() - 1);
    };
    const int right = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

    p.setFont(ink.rank);
    p.setPen(look.rank <= 3 ? ink.amber : ink.muted);
    p.drawText(cell(RankColumn), left, QString::number(look.rank));

    const QString code = stripExchangeSuffix(s.symbol);
    p.setFont(ink.code);
    p.setPen(ink.muted);
    drawPrivacyText(p, cell(CodeColumn), left, code);

    // The name, then its signal chips; the chips that do not fit are left out, the name elides.
    const QRectF nameCell = cell(NameColumn, 0);
    QList<SignalChip> chips = signalChipsOf(s, ink);
    const QString name = s.name.isEmpty() ? code : localizeName(s.name);
    const qreal nameWidth = ink.nameMetrics->horizontalAdvance(name);
    const auto chipsWidth = [&chips] {
        qreal w = 0;
        for (const SignalChip& c : chips)
            w += c.width + 5;
        return w;
    };
    // Drops chips from the end until the name has its full width or at least 56 px. In a cell of
    // 160 px, with a name of 80 px and chips of 40, 40 and 30 px, the name would get 160 - 8 - 125
    // = 27 px; without the last chip it gets 62 px, so two chips stay and the name is elided to 62
    // px. The 8 px reserve covers the 6 px gap before the first chip.
    while (!chips.isEmpty() && nameCell.width() - 8 - chipsWidth() < std::min<qreal>(nameWidth, 56))
        chips.removeLast();
    const qreal nameRoom = std::max<qreal>(0, nameCell.width() - 8 - chipsWidth());
    const QString shownName = nameWidth <= nameRoom ? name : ink.nameMetrics->elidedText(name, Qt::ElideRight, nameRoom);
    p.setFont(ink.name);
    p.setPen(ink.text);
    // Chips follow the text as drawn, not the room set aside for it. The limit matters in a very
    // narrow cell, where even the elided text may be wider than the room.
    const qreal shownWidth = std::min(nameRoom, ink.nameMetrics->horizontalAdvance(shownName));
    drawPrivacyText(p, QRectF(nameCell.left(), nameCell.top(), shownWidth + 1, nameCell.height()), left, shownName);
    p.setRenderHint(QPainter::Antialiasing, true);
    qreal x = nameCell.left() + shownWidth + 6;
    const qreal chipH = 18;
    for (const SignalChip& c : chips) {
        paintBoardChip(p, QRectF(x, nameCell.center().y() - chipH / 2, c.width, chipH), c.text, c.ink, c.fill, ink.chip, 4);
        x += c.width + 5;
    }

    p.setFont(ink.number);
    p.setPen(ink.text);
    p.drawText(cell(CloseColumn, 4), right, constituentCloseText(s.close));

    // The change as a chip at the right of its cell.
    const QColor changeColour = boardSignColor(ink.dark, s.pctChg);
    const QString change = constituentChangeText(s.pctChg);
    const QRectF changeCell = cell(ChangeColumn, 4);
    // The text gets 6 px on each side, but the chip never grows beyond its cell, which is 82 - 8 =
    // 74 px wide.
    const qreal changeW = std::min(changeCell.width(), ink.numberMetrics->horizontalAdvance(change) + 12);
    const QRectF changeChip(changeCell.right() - changeW, changeCell.center().y() - 11, changeW, 22);
    paintBoardChip(p, changeChip, change, changeColour, withOpacity(changeColour, ink.dark ? 0.15 : 0.1), ink.number, 5);

    // A turnover of 10 % or more stands out in its own colour; exactly 10 counts.
    const bool busy = s.turnover >= 10;
    p.setFont(ink.number);
    p.setPen(busy ? (ink.dark ? QColor(0xFF, 0xD7, 0x40) : QColor(0xFF, 0x57, 0x22)) : ink.muted);
    p.drawText(cell(TurnoverColumn, 4), right, constituentTurnoverText(s.turnover));

    p.setFont(ink.numberBold);
    p.setPen(boardSignColor(ink.dark, s.mainNetAmount));
    p.drawText(cell(MainNetColumn, 4), right, formatAmount(s.mainNetAmount, true));
    p.setFont(ink.number);
    p.setPen(ink.muted);
    p.drawText(cell(MainBuyColumn, 4), right, formatAmount(s.mainBuyAmount, false));
    p.drawText(cell(MainSellColumn, 4), right, formatAmount(s.mainSellAmount, false));

    const QRectF actionCell = cell(ActionColumn);
    // This is a painted shape and not a widget: a tap on it arrives in tapped() and is reported as
    // a tap on the row.
    const QRectF button(actionCell.center().x() - 22, actionCell.center().y() - 11, 44, 22);
    paintBoardChip(p, button, localizeText(QStringLiteral("看盘")), ink.primary, withOpacity(ink.primary, ink.dark ? 0.18 : 0.1),
              ink.action, 6);
    // The hint is switched off here rather than put back to what the caller had.
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Uses the same spans and the same 4 px inset for numbers as the rows, so labels stand over their
// values when the box has the left edge and width of the rows.
void paintConstituentHeader(QPainter& p, const QRectF& box)
{
    const ConstituentInk& ink = constituentInk();
    const auto spans = constituentColumnSpans(box.width());
    p.setPen(ink.muted);
    for (int i = 0; i < ConstituentColumnCount; ++i) {
        const ConstituentColumnSpan& c = spans[std::size_t(i)];
        const bool number = isNumberColumn(i);
        const QRectF r(box.left() + c.x + (number ? 4 : 0), box.top(), std::max<qreal>(0, c.width - (number ? 8 : 0)), box.height());
        const int align = (number ? Qt::AlignRight : (i == ActionColumn ? Qt::AlignHCenter : Qt::AlignLeft)) | Qt::AlignVCenter;
        p.setFont(ink.header);
        const QString label = localizeText(QString::fromUtf16(kConstituentLabels[i]));
        p.drawText(r, align | Qt::TextSingleLine, QFontMetricsF(p.font()).elidedText(label, Qt::ElideRight, r.width()));
    }
    p.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), ink.border);
}

void ConstituentListModel::setRows(QList<SectorConstituent> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ConstituentListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent reports 0 rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The display and accessible texts are the name as stored, not localised, with the bare code in
// place of an empty name. Qt::UserRole gives the bare code, the same string keyOf() returns for
// the row.
QVariant ConstituentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SectorConstituent& s = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return s.name.isEmpty() ? stripExchangeSuffix(s.symbol) : s.name;
    if (role == Qt::UserRole)
        return stripExchangeSuffix(s.symbol);
    return {};
}

// The clock runs from here on and is the time base of the fades. The frame timer is only prepared,
// at about 60 frames a second; markMoved() starts it when there is something to fade.
ConstituentTable::ConstituentTable(ValueNotifier<QString>& highlighted, QWidget* parent)
    : KeyedRowList(highlighted, kRowHeight, parent), m_model(new ConstituentListModel(this)), m_frames(new QTimer(this))
{
    setObjectName(QStringLiteral("constituentTable"));
    setModel(m_model);
    m_clock.start();
    m_frames->setInterval(16);
    m_frames->setTimerType(Qt::PreciseTimer);
    connect(m_frames, &QTimer::timeout, this, &ConstituentTable::nextFrame);
}

void ConstituentTable::setRows(const QList<SectorConstituent>& rows)
{
    // Fades hold row numbers, which could mean other stocks after the change, so they go before
    // the model takes the new rows. rowsChanged() comes last, when rows() already answers with the
    // new list.
    m_frames->stop();
    m_fades.clear();
    m_model->setRows(rows);
    rowsChanged();
}

QString ConstituentTable::keyOf(int row) const
{
    return stripExchangeSuffix(rows().at(row).symbol);
}

// Rank and stripe follow from the position in the list: row 0 has rank 1 and no stripe, row 1 has
// rank 2 and a stripe.
void ConstituentTable::paintRow(QPainter& painter, const QRectF& box, int row) const
{
    ConstituentRowLook look;
    look.rank = row + 1;
    look.highlight = highlightOf(row);
    look.striped = row % 2 == 1;
    paintConstituentRow(painter, box, rows().at(row), look);
}

// Moves in a straight line from the start level to the end level; halfway through kFadeMs a fade
// from 0 to 1 stands at 0.5. The clamp makes a late frame land exactly on the end level.
qreal ConstituentTable::levelAt(const RowFade& fade, qint64 nowMs)
{
    const qreal t = std::clamp(qreal(nowMs - fade.startMs) / kFadeMs, 0.0, 1.0);
    return fade.from + (fade.to - fade.from) * t;
}

// A running fade wins over the resting state, which is 1 for the marked row and 0 for the others.
// The time is the one stored by the last frame or move, so rows painted in between share the same
// moment.
qreal ConstituentTable::highlightOf(int row) const
{
    if (row < 0)
        return 0;
    for (const RowFade& f : m_fades)
        if (f.row == row)
            return levelAt(f, m_nowMs);
    return row == markedRow() ? 1 : 0;
}

void ConstituentTable::fadeRow(int row, qreal to)
{
    if (row < 0)
        return;
    // Starts from the level now shown, so a row left in mid-fade turns back without a jump: at 0.4
    // it goes from 0.4 to 0, over the full kFadeMs. The old fade is removed first, which keeps one
    // per row. For a row without a fade the level comes from markedRow(), so a fade starts only if
    // that still answers with the row being left.
    const qreal from = highlightOf(row);
    m_fades.removeIf([row](const RowFade& f) { return f.row == row; });
    if (from != to)
        m_fades.append({row, from, to, m_nowMs});
}

void ConstituentTable::markMoved(int from, int to)
{
    // Only the row left and the row reached change now; the rows still fading repaint at the
    // next frame, as they would have.
    m_nowMs = m_clock.elapsed();
    fadeRow(from, 0);
    fadeRow(to, 1);
    // A running timer is left alone, since starting it again would restart its interval and delay
    // the fades already under way.
    if (!m_fades.isEmpty() && !m_frames->isActive())
        m_frames->start();
    updateRow(from);
    updateRow(to);
}

void ConstituentTable::nextFrame()
{
    m_nowMs = m_clock.elapsed();
    // Finished fades are still in the list here, so their rows get one last repaint at the resting
    // level before the entries are dropped.
    for (const RowFade& f : std::as_const(m_fades))
        updateRow(f.row);
    m_fades.removeIf([this](const RowFade& f) { return m_nowMs - f.startMs >= kFadeMs; });
    if (m_fades.isEmpty())
        m_frames->stop();
}

// Press and release must both fall in the code column to count as a tap on the code; a press there
// that is released over another column is reported as a tap on the row.
void ConstituentTable::tapped(int row, const QPoint& pressedAt, const QPoint& releasedAt)
{
    if (constituentColumnAt(pressedAt.x(), rowWidth()) == CodeColumn && constituentColumnAt(releasedAt.x(), rowWidth()) == CodeColumn)
        Q_EMIT codeTapped(row);
    else
        Q_EMIT rowTapped(row);
}

bool ConstituentTable::viewportEvent(QEvent* event)
{
    // The base class handles the event first, and the row width is read after that. A resize that
    // changes just the height emits nothing, because the width is compared with the last one
    // reported.
    const bool handled = KeyedRowList::viewportEvent(event);
    if (event->type() == QEvent::Resize && rowWidth() != m_laidOutWidth) {
        m_laidOutWidth = rowWidth();
        Q_EMIT rowWidthChanged(m_laidOutWidth);
    }
    return handled;
}

} // namespace tavo
