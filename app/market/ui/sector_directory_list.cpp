/*
 * Holds the rows of the sector directory and paints them. setRows() hands the full entry list and
 * the visible positions to the model, then tells the base list that its rows changed; keyOf() and
 * paintRow() look entries up through the model by row. Painting reserves space from the right edge
 * first and gives the name what is left, with fonts and colours cached per theme.
 */
#include "market/ui/sector_directory_list.h"

#include "market/boards/theme_directory_state.h"
#include "market/ui/board_colors.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>

namespace tavo {

void SectorDirectoryModel::setRows(const QList<SectorEntry>& all, const QList<int>& rows)
{
    // Both lists change inside one reset, so a view never pairs new positions with old entries.
    // Pointers from entry() lead into m_all and must not be kept across this call.
    beginResetModel();
    m_all = all;
    m_rows = rows;
    endResetModel();
}

const SectorEntry* SectorDirectoryModel::entry(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    // With rows {4, 0}, row 0 is entry 4 of m_all. A row or a position out of range gives null,
    // which the callers take as no entry.
    const int at = m_rows.at(row);
    return at >= 0 && at < m_all.size() ? &m_all.at(at) : nullptr;
}

int SectorDirectoryModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SectorDirectoryModel::data(const QModelIndex& index, int role) const
{
    const SectorEntry* e = entry(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e->themeName;
    if (role == Qt::UserRole)
        return e->themeSymbol;
    return {};
}

namespace {

// Fonts and colours of the rows, made once per theme.
struct DirectoryInk : BoardInkStamp {
    QFont name, badge, count, flow, drill;
    // Optional because QFontMetricsF has no default constructor; they are filled once the fonts
    // are set.
    std::optional<QFontMetricsF> nameMetrics, badgeMetrics, countMetrics, flowMetrics, drillMetrics;
    QColor text, muted, primary, industry, conceptKind, fill, border, hoverFill;
};

const DirectoryInk& directoryInk()
{
    static DirectoryInk ink;
    const ThemeTokens& t = ThemeTokens::current();
    // When renew() returns false the cached values still fit the theme, so painting a row makes no
    // new fonts.
    if (!ink.renew(t))
        return ink;
    ink.name = t.bodyFont(13.5, 600);
    ink.badge = t.bodyFont(10.5, 600);
    ink.count = t.bodyFont(11);
    ink.flow = t.monoFont(12, 600);
    ink.drill = t.bodyFont(12, 500);
    ink.nameMetrics.emplace(ink.name);
    ink.badgeMetrics.emplace(ink.badge);
    ink.countMetrics.emplace(ink.count);
    ink.flowMetrics.emplace(ink.flow);
    ink.drillMetrics.emplace(ink.drill);
    ink.text = t.text;
    ink.muted = t.textMuted;
    ink.primary = t.primary;
    ink.industry = t.dark ? QColor(100, 210, 255) : QColor(2, 136, 209);
    ink.conceptKind = t.dark ? QColor(191, 90, 242) : QColor(123, 31, 162);
    const QColor base = t.dark ? QColor(Qt::white) : QColor(Qt::black);
    ink.fill = withOpacity(base, t.dark ? 0.025 : 0.015);
    ink.border = withOpacity(base, t.dark ? 0.06 : 0.06);
    ink.hoverFill = withOpacity(base, t.dark ? 0.08 : 0.04);
    return ink;
}

} // namespace

void paintSectorDirectoryRow(QPainter& p, const QRectF& row, const SectorEntry& e, bool hovered)
{
    const DirectoryInk& ink = directoryInk();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = row.adjusted(2, 3, -2, -3);
    p.setPen(QPen(hovered ? withOpacity(ink.primary, 0.5) : ink.border, 1));
    p.setBrush(hovered ? ink.hoverFill : ink.fill);
    // The half-pixel inset keeps the 1 px outline inside box and sharp at whole coordinates, as
    // the pen is centred on the path.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const qreal cy = box.center().y();
    // From the right: the open-in-new mark, then the flow chip (or the drill-down text).
    qreal right = box.right() - 12;
    paintMaterialIcon(p, QRectF(right - 16, cy - 8, 16, 16), "open_in_new", withOpacity(ink.muted, 0.8));
    right -= 16 + 10;
    // The sign picks the rise or fall colour. A zero amount has no direction to show, so the
    // drill-down text takes the chip's place.
    if (e.mainNetAmount != 0) {
        const QString flow = formatSectorFlowAmount(e.mainNetAmount);
        const QColor colour = e.mainNetAmount > 0 ? boardRiseColor(ink.dark) : boardFallColor(ink.dark);
        const qreal w = ink.flowMetrics->horizontalAdvance(flow) + 16;
        const QRectF chip(right - w, cy - 12, w, 24);
        paintBoardChip(p, chip, flow, colour, withOpacity(colour, ink.dark ? 0.15 : 0.08), ink.flow, 6);
        right = chip.left() - 10;
    } else {
        const QString drill = localizeText(QStringLiteral("穿透查看成分股"));
        const qreal w = ink.drillMetrics->horizontalAdvance(drill);
        p.setFont(ink.drill);
        p.setPen(withOpacity(ink.primary, 0.8));
        p.drawText(QRectF(right - w, box.top(), w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, drill);
        right -= w + 10;
    }

    // From the left: the name, its kind, its member count.
    const QString kind = localizeText(e.level == QLatin1String("parent") ? QStringLiteral("行业") : QStringLiteral("概念"));
    const QColor kindColour = e.level == QLatin1String("parent") ? ink.industry : ink.conceptKind;
    const qreal kindW = ink.badgeMetrics->horizontalAdvance(kind) + 10;
    const QString count = e.stockCount > 0 ? QString::number(e.stockCount) + localizeText(QStringLiteral("只标的")) : QString();
    // The extra 8 is the gap between badge and count, so a row without a count reserves neither
    // text nor gap.
    const qreal countW = count.isEmpty() ? 0 : ink.countMetrics->horizontalAdvance(count) + 8;
    const qreal left = box.left() + 14;
    const QString name = localizeName(e.themeName);
    // In a row 600 wide, box runs from 2 to 598 and the open-in-new mark leaves right at 560. A
    // flow chip 80 wide moves it to 470. With left at 16, a badge of 32 and a count of 48, the
    // name may take 470 - 16 - 8 - 32 - 48 = 366. In a very narrow row the room is held at 0
    // instead of going negative.
    const qreal nameRoom = std::max<qreal>(0, right - left - 8 - kindW - countW);
    const QString shown = ink.nameMetrics->horizontalAdvance(name) <= nameRoom
                              ? name
                              : ink.nameMetrics->elidedText(name, Qt::ElideRight, nameRoom);
    // The badge is placed after the width really drawn, so it follows a short name closely instead
    // of standing at the end of the name's room.
    const qreal nameW = std::min(nameRoom, ink.nameMetrics->horizontalAdvance(shown));
    p.setFont(ink.name);
    p.setPen(ink.text);
    p.drawText(QRectF(left, box.top(), nameW + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    qreal x = left + nameW + 8;
    const QRectF badge(x, cy - 9, kindW, 18);
    paintBoardChip(p, badge, kind, kindColour, withOpacity(kindColour, ink.dark ? 0.18 : 0.1), ink.badge, 4);
    x = badge.right() + 8;
    if (!count.isEmpty()) {
        p.setFont(ink.count);
        p.setPen(ink.muted);
        p.drawText(QRectF(x, box.top(), countW, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count);
    }
    p.restore();
}

SectorDirectoryList::SectorDirectoryList(ValueNotifier<QString>& hovered, QWidget* parent)
    : KeyedRowList(hovered, kRowHeight, parent), m_model(new SectorDirectoryModel(this))
{
    setObjectName(QStringLiteral("sectorDirectoryList"));
    setModel(m_model);
}

void SectorDirectoryList::setRows(const QList<SectorEntry>& all, const QList<int>& rows)
{
    m_model->setRows(all, rows);
    // Called after the model holds the new rows, because the base list finds keys through keyOf(),
    // which reads the model.
    rowsChanged();
}

void SectorDirectoryList::paintRow(QPainter& painter, const QRectF& box, int row) const
{
    if (const SectorEntry* e = m_model->entry(row))
        paintSectorDirectoryRow(painter, box, *e, row == markedRow());
}

QString SectorDirectoryList::keyOf(int row) const
{
    const SectorEntry* e = m_model->entry(row);
    // A row without an entry gets the empty key, the same value that stands for no hovered row.
    return e ? e->themeSymbol : QString();
}

} // namespace tavo
