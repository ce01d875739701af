/*
 * Shows a sheet at the bottom of the host with the actions for one group. Each action is a
 * GroupSheetLine whose string value serves both as its object name's ending and as the result: a
 * click passes it to choose(), which stores it and closes the sheet with Accepted. SheetCard
 * paints the background, the shadow and the grip. Its shadow room at the left, right and top is
 * part of the widget, so the layout margins and targetGeometry() both have to allow for it.
 */
#include "watchlist/ui/group_sheet.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "watchlist/ui/group_rows.h"
#include "widgets/ui/material_icon.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Applies to the left, right and top; at the bottom the card meets the host's edge and has no such
// room.
constexpr int kGroupSheetShadowRoom = 24;

// The sheet's card: rounded at the top only, resting on the window's bottom edge.
class SheetCard : public QWidget, public CardOutline {
public:
    explicit SheetCard(QWidget* parent) : QWidget(parent) {}
    // The visible card without its shadow room. The bottom is not inset.
    QRectF box() const { return QRectF(rect()).adjusted(kGroupSheetShadowRoom, kGroupSheetShadowRoom, -kGroupSheetShadowRoom, 0); }
    // Runs up the left side, over the two rounded corners and down the right. It ends 1 px below
    // the widget, so the antialiased lower edge is clipped and leaves no soft line.
    QPainterPath cardOutline() const override
    {
        const QRectF b = box();
        const qreal r = GroupSheet::kCornerRadius;
        QPainterPath shape;
        shape.moveTo(b.left(), b.bottom() + 1);
        shape.lineTo(b.left(), b.top() + r);
        // Angles count anticlockwise from the right: start at 180, the leftmost point, and sweep
        // -90 clockwise to the top. The other corner goes on from 90 to 0.
        shape.arcTo(QRectF(b.left(), b.top(), 2 * r, 2 * r), 180, -90);
        shape.lineTo(b.right() - r, b.top());
        shape.arcTo(QRectF(b.right() - 2 * r, b.top(), 2 * r, 2 * r), 90, -90);
        shape.lineTo(b.right(), b.bottom() + 1);
        shape.closeSubpath();
        return shape;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shadow's box is taller by one corner radius, which pushes its rounded lower corners
        // out of view.
        paintBoxShadows(p, box().adjusted(0, 0, 0, GroupSheet::kCornerRadius), GroupSheet::kCornerRadius, t.cardShadows);
        p.fillPath(cardOutline(), t.surface);
        // The grip that marks a sheet.
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.textMuted, 0.35));
        // 36 wide around the middle, from 8 to 12 below the card's top; the title's margin starts
        // at 22 and stays clear of it.
        p.drawRoundedRect(QRectF(width() / 2.0 - 18, box().top() + 8, 36, 4), 2, 2);
    }
};

} // namespace

// One action of the sheet: an icon, the label and, for deleting, a second line.
class GroupSheetLine : public QAbstractButton {
public:
    // The label and detail are stored unlocalized and converted at each paint, so a repaint is
    // enough to show them in another wording.
    GroupSheetLine(const QString& value, MaterialIconName glyph, const QString& label, const QString& detail, bool danger,
                   QWidget* parent)
        : QAbstractButton(parent), m_glyph(glyph), m_label(label), m_detail(detail), m_danger(danger)
    {
        setObjectName(QStringLiteral("groupSheetLine_") + value);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Makes the widget repaint when the mouse enters or leaves, which the underMouse() test in
        // paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        // The two-line form fills 9 to 31 with the label and 31 to 49 with the detail, leaving 9
        // below in 58.
        setFixedHeight(detail.isEmpty() ? 48 : 58);
        // paintEvent does not draw this text; it gives the button a name for accessibility tools.
        setText(localizeText(label));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_danger ? t.danger : t.text;
        // Keyboard focus is marked like hovering; focus that came another way stays unmarked.
        if (underMouse() || (hasFocus() && m_keyboardFocus)) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(ink, 0.07));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 10, 10);
        }
        paintMaterialIcon(p, QRectF(16, height() / 2.0 - 10, 20, 20), m_glyph, ink);
        p.setPen(ink);
        p.setFont(t.bodyFont(14, 500));
        if (m_detail.isEmpty()) {
            // Text starts at 52, after the icon's 16 + 20 and a gap of 16; taking 64 off the width
            // leaves 12 free at the right.
            p.drawText(QRectF(52, 0, width() - 64, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_label));
            return;
        }
        p.drawText(QRectF(52, 9, width() - 64, 22), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_label));
        p.setPen(t.textMuted);
        p.setFont(t.bodyFont(11));
        p.drawText(QRectF(52, 31, width() - 64, 18), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_detail));
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // The first line takes the focus when the sheet opens: marked only when the keys brought it.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    MaterialIconName m_glyph;
    QString m_label;
    QString m_detail;
    bool m_danger;
    // Set anew at each focus-in but not cleared when focus leaves, so it means something only
    // together with hasFocus().
    bool m_keyboardFocus = false;
};

GroupSheet::GroupSheet(QWidget* context, const QString& group, bool hasEntries)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("GroupSheet"), 200, true, std::nullopt}),
      m_group(group)
{
    setObjectName(QStringLiteral("GroupSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SheetCard(this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    // Side margins come to 24 + 12 = 36 and the top to 46; the bottom is a plain 14, having no
    // shadow room.
    col->setContentsMargins(kGroupSheetShadowRoom + 12, kGroupSheetShadowRoom + 22, kGroupSheetShadowRoom + 12, 14);
    col->setSpacing(2);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("groupSheetTitle"));
    m_title->setContentsMargins(8, 0, 8, 8);
    col->addWidget(m_title);
    auto* divider = new QWidget(card);
    divider->setObjectName(QStringLiteral("groupSheetDivider"));
    divider->setFixedHeight(1);
    col->addWidget(divider);
    col->addSpacing(4);
    // Runs only during construction, so capturing by reference is fine here. The click handler
    // outlives it and therefore holds its own copy of value.
    auto add = [&](const QString& value, MaterialIconName glyph, const QString& label, const QString& detail, bool danger) {
        auto* line = new GroupSheetLine(value, glyph, label, detail, danger, card);
        col->addWidget(line);
        m_lines.append(line);
        connect(line, &QAbstractButton::clicked, this, [this, value] { choose(value); });
    };
    // Without entries to move, the line is not made at all, and line("add_stocks") returns null.
    if (hasEntries)
        add(QStringLiteral("add_stocks"), "playlist_add_check", QStringLiteral("从现有自选移入股票"), {}, false);
    add(QStringLiteral("rename"), "edit", QStringLiteral("重命名"), {}, false);
    add(QStringLiteral("delete"), "delete_outline", QStringLiteral("删除分组"), QStringLiteral("组内股票将自动移至默认分组"), true);
    RefreshHub::instance().add(this, this);
    // Needs the title to exist and the divider to have its object name, by which refresh() finds
    // it.
    refresh();
}

// The pointers are handed out as the base type; the buttons still belong to the card.
QList<QAbstractButton*> GroupSheet::lines() const
{
    QList<QAbstractButton*> out;
    for (GroupSheetLine* l : m_lines)
        out.append(l);
    return out;
}

// Compares with the object name given in the line's constructor, so the two prefixes have to stay
// the same.
QAbstractButton* GroupSheet::line(const QString& value) const
{
    for (GroupSheetLine* l : m_lines)
        if (l->objectName() == QStringLiteral("groupSheetLine_") + value)
            return l;
    return nullptr;
}

void GroupSheet::choose(const QString& value)
{
    // A second click while the sheet is closing is ignored and the first choice stands.
    if (isClosing())
        return;
    // Stored before closing, so code that reacts to the close already finds the choice.
    m_chosen = value;
    closeWithResult(QDialog::Accepted);
}

// The card is as wide as the host up to kMaxWidth, and the shadow room is added outside that.
// QRect::bottom() is the last row inside, hence the + 1: a host from 0 and 600 high has bottom
// 599, so a sheet 250 high starts at 350 and ends flush.
QRect GroupSheet::targetGeometry(const QRect& hostGlobal) const
{
    const int width = std::min(hostGlobal.width(), kMaxWidth) + 2 * kGroupSheetShadowRoom;
    const int height = sizeHint().height();
    return QRect(hostGlobal.center().x() - width / 2, hostGlobal.bottom() + 1 - height, width, height);
}

void GroupSheet::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(15, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("分组管理")) + QStringLiteral(": ") + groupDisplayName(m_group));
    // The ARGB form keeps the divider colour's alpha, which the plain name() would drop.
    if (auto* divider = findChild<QWidget*>(QStringLiteral("groupSheetDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    // The lines read the theme and localize while painting, so a repaint suffices.
    for (GroupSheetLine* l : m_lines)
        l->update();
}

} // namespace tavo
