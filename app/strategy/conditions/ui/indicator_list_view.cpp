/*
 * Shows indicator entries as painted rows and reports the chosen one by its row number.
 * setEntries() resets the model, the delegate reads each entry back through the item roles, and a
 * click or Enter leaves as entryChosen. The delegate measures a row in sizeHint() and draws it in
 * paint(); both take their fonts, paddings and line wrapping from the same helpers, so a change to
 * one has to be matched in the other or text will overlap or be cut.
 */
#include "strategy/conditions/ui/indicator_list_view.h"
#include "widgets/ui/material_icon.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

namespace tavo {

namespace {

constexpr int kIndicatorPadX = 12;
constexpr int kPadY = 11;
// Room kept free at the right for the 18 pixel icon. In a row 400 wide the text may take 400 - 24
// - 28 = 348 pixels and ends at x 360, while the icon starts at 369.
constexpr int kCheckRoom = 28;
constexpr int kDescGap = 4;

QFont labelFont()
{
    return ThemeTokens::current().bodyFont(14, 700);
}

QFont codeFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Rounded because setPixelSize() takes whole pixels.
    f.setPixelSize(int(std::lround(ThemeTokens::current().scaled(11))));
    return f;
}

QFont descFont()
{
    return ThemeTokens::current().bodyFont(12);
}

// The description's lines at a width, at most three (the last one elided).
QStringList descLines(const QString& desc, int width)
{
    return ElidedLabel::wrapLines(desc, descFont(), width, 3);
}

class IndicatorRowDelegate : public QStyledItemDelegate {
public:
    IndicatorRowDelegate(const PickerContext& context, QString current, IndicatorRowStyle style, QListView* view)
        : QStyledItemDelegate(view), m_view(view), m_accent(context.accentColor), m_colors(PickerPalette::of(context.isDark)),
          m_current(std::move(current)), m_style(style)
    {
    }

    // Adds up the paddings, the label and the wrapped description. With a label 20 high and two
    // lines of 16, that is 11 + 20 + 4 + 32 + 11 = 78; without a description the gap goes too,
    // leaving 42. The width comes from the viewport, since the wrapping depends on it.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        const QFontMetrics label(labelFont());
        int h = kPadY + label.height();
        const QStringList lines = descLines(index.data(Qt::ToolTipRole).toString(), textWidth(width));
        if (!lines.isEmpty())
            h += kDescGap + int(lines.size()) * QFontMetrics(descFont()).lineSpacing();
        return QSize(width, h + kPadY);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // Compared by code and not by row, so the mark follows its entry when the list is
        // filtered. An empty m_current marks nothing, even if an entry's code is empty.
        const bool current = index.data(Qt::UserRole).toString() == m_current && !m_current.isEmpty();
        // Both fills stop one pixel short of the bottom, where the divider is drawn.
        if (current)
            p->fillRect(r.adjusted(0, 0, 0, -1), withOpacity(m_accent, 0.07));
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(r.adjusted(0, 0, 0, -1), m_colors.subtleFill);
        // The view has no selection, so this dotted frame is what shows the keyboard's position.
        if (option.state & QStyle::State_HasFocus && m_view->hasFocus()) {
            p->setPen(QPen(withOpacity(m_accent, 0.6), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -2.5));
        }
        if (index.row() < index.model()->rowCount() - 1)
            p->fillRect(QRect(r.left() + kIndicatorPadX, r.bottom(), r.width() - 2 * kIndicatorPadX, 1), m_colors.divider);

        // Label, then the code in its chip.
        const QFont lf = labelFont();
        const QFontMetrics lm(lf);
        const QString code = index.data(Qt::UserRole).toString();
        QString label = index.data(Qt::DisplayRole).toString();
        if (m_style == IndicatorRowStyle::AddCodeInTitle)
            label += QStringLiteral(" (") + code + QLatin1Char(')');
        const int textLeft = r.left() + kIndicatorPadX;
        const int maxText = textWidth(r.width());
        const int top = r.top() + kPadY;
        const bool codeChip = m_style != IndicatorRowStyle::AddCodeInTitle;
        // With a code chip the label gets at most two thirds of the width, so a long label can't
        // push the chip out. Of 348 pixels the label may take 232, which leaves 348 - 232 - 8 =
        // 108 for the chip.
        const QString shownLabel = lm.elidedText(label, Qt::ElideRight, codeChip ? maxText * 2 / 3 : maxText);
        p->setFont(lf);
        p->setPen(current ? m_accent : m_colors.text);
        p->drawText(QRect(textLeft, top, maxText, lm.height()), Qt::AlignLeft | Qt::AlignVCenter, shownLabel);

        const QFont cf = codeFont();
        const QFontMetrics cm(cf);
        const int chipLeft = textLeft + lm.horizontalAdvance(shownLabel) + 8;
        // Text width plus 12 for padding, cut to what the label left over and never negative. A
        // result of 12 or less has no room for text, or has an empty code, and the chip is then
        // skipped.
        const int chipW = std::min(cm.horizontalAdvance(code) + 12, std::max(0, textLeft + maxText - chipLeft));
        if (codeChip && chipW > 12) {
            const QRectF chip(chipLeft, top + (lm.height() - (cm.height() + 4)) / 2.0, chipW, cm.height() + 4);
            p->setPen(Qt::NoPen);
            p->setBrush(current ? withOpacity(m_accent, 0.14) : m_colors.subtleFill);
            p->drawRoundedRect(chip, 4, 4);
            p->setFont(cf);
            p->setPen(current ? m_accent : m_colors.muted);
            p->drawText(chip, Qt::AlignCenter, cm.elidedText(code, Qt::ElideRight, chipW - 8));
        }

        const QStringList lines = descLines(index.data(Qt::ToolTipRole).toString(), maxText);
        if (!lines.isEmpty()) {
            const QFont df = descFont();
            const QFontMetrics dm(df);
            p->setFont(df);
            p->setPen(m_colors.muted);
            int y = top + lm.height() + kDescGap;
            for (const QString& line : lines) {
                p->drawText(QRect(textLeft, y, maxText, dm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += dm.lineSpacing();
            }
        }

        if (m_style != IndicatorRowStyle::Check) {
            // A circled plus at the right: every row adds its indicator.
            const QRectF c(r.right() - kIndicatorPadX - 18, r.top() + (r.height() - 18) / 2.0, 18, 18);
            const bool hovered = option.state & QStyle::State_MouseOver;
            if (hovered) {
                p->setPen(Qt::NoPen);
                p->setBrush(withOpacity(m_accent, 0.14));
                p->drawEllipse(c.adjusted(0.75, 0.75, -0.75, -0.75));
            }
            paintMaterialIcon(*p, c.adjusted(-1.5, -1.5, 1.5, 1.5), "add_circle_outline", m_accent);
        } else if (current) {
            // A check in a circle at the right.
            const QRectF c(r.right() - kIndicatorPadX - 18, r.top() + (r.height() - 18) / 2.0, 18, 18);
            p->setPen(Qt::NoPen);
            p->setBrush(m_accent);
            p->drawEllipse(c);
            paintMaterialIcon(*p, c.adjusted(3, 3, -3, -3), "check", Qt::white);
        }
        p->restore();
    }

private:
    // Clamped at zero for rows narrower than the paddings and the icon room together.
    static int textWidth(int rowWidth) { return std::max(0, rowWidth - 2 * kIndicatorPadX - kCheckRoom); }

    QListView* m_view;
    QColor m_accent;
    PickerPalette m_colors;
    QString m_current;
    IndicatorRowStyle m_style;
};

} // namespace

void IndicatorListModel::setEntries(QList<IndicatorEntry> entries)
{
    // A reset drops the view's current index, so after new entries Enter does nothing until a row
    // is current again.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int IndicatorListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant IndicatorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const IndicatorEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return e.label;
    case Qt::UserRole:
        return e.value;
    // The delegate reads the description from this role, and Qt also shows it as the row's
    // tooltip.
    case Qt::ToolTipRole:
        return e.desc;
    default:
        return {};
    }
}

IndicatorListView::IndicatorListView(const PickerContext& context, const QString& current, QWidget* parent,
                                     IndicatorRowStyle style)
    : QListView(parent), m_model(new IndicatorListModel(this))
{
    setObjectName(QStringLiteral("indicatorList"));
    setModel(m_model);
    setItemDelegate(new IndicatorRowDelegate(context, current, style, this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(18);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again on a resize, so their heights follow the new wrapping.
    setResizeMode(QListView::Adjust);
    // Rows differ in height with the length of their descriptions, so one size can't stand for
    // all.
    setUniformItemSizes(false);
    setCursor(Qt::PointingHandCursor);
    // Hover events on the viewport let the view track the row under the pointer, which paint()
    // sees as State_MouseOver.
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT entryChosen(index.row());
    });
}

void IndicatorListView::setEntries(QList<IndicatorEntry> entries)
{
    m_model->setEntries(std::move(entries));
}

QRect IndicatorListView::rowRect(int row)
{
    // Layout may still be pending after new entries or a resize, and visualRect() would then give
    // old positions. A row out of range yields an empty rectangle.
    doItemsLayout();
    return visualRect(m_model->index(row));
}

void IndicatorListView::keyPressEvent(QKeyEvent* event)
{
    // Enter takes the same signal as a click and isn't passed on to QListView; other keys go
    // there, including the arrows that move the current row.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT entryChosen(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace tavo
