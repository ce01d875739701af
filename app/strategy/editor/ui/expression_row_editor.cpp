/*
 * Edits one condition row as a wrapping line of token blocks with drop slots between them, a
 * typing field and action buttons. The row's token list is the source of truth: closing a block,
 * dropping, typing and Backspace change it in place and then report through notifyRowChanged().
 * The blocks follow when setConfig() runs and finds tokens that differ from m_shownTokens. It
 * rebuilds the blocks, re-lays the flow or only renews the texts, as the change requires.
 * Callbacks can run in the middle of an edit, so replaced views are deleted later and code that
 * goes on after a callback checks a QPointer first.
 */
#include "strategy/editor/ui/expression_row_editor.h"

#include "base/toast.h"
#include "charts/ui/dashed_outline_painter.h"
#include "strategy/conditions/volume_multiple_edits.h"
#include "strategy/editor/condition_text.h"
#include "strategy/editor/row_block_editing.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/editor_chip.h"
#include "widgets/ui/material_icon.h"
#include "strategy/editor/ui/builder_sheet.h"
#include "strategy/editor/ui/editor_painted_widgets.h"
#include "strategy/editor/ui/row_block_palette.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/semantic_condition.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

// Shared by the block layout, its hit test and the drag ghost, so a change here moves all three
// together.
constexpr int kBlockHeight = 26;
constexpr int kBlockPad = 8;
constexpr int kPartGap = 4;
// Upper limit for the typing field; longer text scrolls inside it.
constexpr int kFieldMaxWidth = 300;

// One opener for all rows, created on first use. It stays empty until setBlockEditorOpener() is
// called, so users must test it before calling.
ExpressionRowEditor::BlockEditorOpener& blockEditorOpener()
{
    static ExpressionRowEditor::BlockEditorOpener opener;
    return opener;
}

// Asked once per rebuild for the whole row, because the answer changes how a DvHistory block is
// composed, wherever the operator stands.
bool rowHasOperator(const QList<ConditionToken>& tokens)
{
    for (const ConditionToken& t : tokens)
        if (t.type == TokenType::Operator)
            return true;
    return false;
}


class GlyphView : public QWidget {
public:
    MaterialIconName glyph;
    QColor color;
    GlyphView(MaterialIconName g, int size, QWidget* parent) : QWidget(parent), glyph(g) { setFixedSize(size, size); }
    // showTexts() sets the colour on every run, so the comparison saves a repaint when nothing
    // changed.
    void setColor(const QColor& c)
    {
        if (c != color) {
            color = c;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()), glyph, color);
    }
};

// The row's action buttons: a glyph on a tint that shows under the pointer.
class RowActionButton : public QAbstractButton {
public:
    MaterialIconName glyph;
    QColor ink;
    RowActionButton(MaterialIconName g, QWidget* parent) : QAbstractButton(parent), glyph(g)
    {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        // Clicking an action leaves the keyboard focus where it was, for example in the typing
        // field.
        setFocusPolicy(Qt::NoFocus);
        // Requests a repaint when the pointer enters or leaves; the tint below is drawn from
        // underMouse() and would otherwise lag behind.
        setAttribute(Qt::WA_Hover);
    }
    void setInk(const QColor& c)
    {
        if (c != ink) {
            ink = c;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(ink, isDown() ? 0.18 : 0.1));
            p.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        paintMaterialIcon(p, QRectF(rect()).adjusted(6, 6, -6, -6), glyph, ink);
    }
};

// The row's body: plain, in the error look, or in the rule set's colour under an accepted drag.
class RowBodyFrame : public QWidget {
public:
    bool error = false;
    bool hover = false;
    bool dark = false;
    QColor accent;
    using QWidget::QWidget;
    void setLook(bool e, bool h, bool d, const QColor& a)
    {
        if (e == error && h == hover && d == dark && a == accent)
            return;
        error = e;
        hover = h;
        dark = d;
        accent = a;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 3 px margin is the room the glow rings need outside the box.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        // An error wins over a hovering drag. With neither, the ink stays invalid and the plain
        // look is drawn.
        QColor ink;
        if (error)
            ink = kRowErrorColor;
        else if (hover)
            ink = accent;
        if (ink.isValid()) {
            // A soft glow: rings fading outwards.
            for (int i = 3; i >= 1; --i) {
                // The rings lie 3, 2 and 1 px outside the box with an alpha of 0.06, 0.12 and
                // 0.18, so the glow is strongest next to the border.
                p.setPen(QPen(withAlpha(ink, 0.06 * (4 - i)), 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(box.adjusted(-i, -i, i, i), 10 + i, 10 + i);
            }
            p.setPen(QPen(ink, 1.2));
            p.setBrush(withAlpha(ink, dark ? 0.14 : 0.06));
        } else {
            p.setPen(QPen(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 22), 1));
            p.setBrush(dark ? QColor(255, 255, 255, 10) : QColor(Qt::white));
        }
        p.drawRoundedRect(box, 10, 10);
    }
};

} // namespace

// ---- flow ----

// Left to right, wrapping, each line's items centred on the line.
class RowFlowLayout : public QLayout {
public:
    explicit RowFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // A QLayout subclass has to delete its own items. The widgets behind them belong to their
    // parent and are not touched.
    ~RowFlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which is how Qt's layout code finds the end of
    // the items.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arrange() that places the items, so the height asked for and the
    // wrapping drawn cannot disagree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and the tallest single item: the row may shrink until each item stands on a line
    // of its own.
    QSize minimumSize() const override
    {
        int w = 0, h = 0;
        for (QLayoutItem* item : m_items) {
            w = std::max(w, item->sizeHint().width());
            h = std::max(h, item->sizeHint().height());
        }
        return QSize(w, h);
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Fills lines greedily and returns the height used; positions are set only with apply. Hidden
    // widgets count as empty and take no room. In a width of 100, items 40, 50 and 30 wide and 26
    // high make two lines, as 40 + 50 fits but 30 more would reach 120; the height is 26 + 6 + 26
    // = 58.
    int arrange(const QRect& rect, bool apply) const
    {
        constexpr int kLineGap = 6;
        int y = rect.y();
        int i = 0;
        const int n = int(m_items.size());
        while (i < n) {
            // One line: as many items as fit, at least one.
            int x = 0;
            int height = 0;
            int j = i;
            for (; j < n; ++j) {
                QLayoutItem* item = m_items.at(j);
                if (item->isEmpty())
                    continue;
                const QSize s = item->sizeHint();
                // The test of x lets an item wider than the whole row take a line alone; without
                // it such an item would fit on no line.
                if (x > 0 && x + s.width() > rect.width())
                    break;
                x += s.width();
                height = std::max(height, s.height());
            }
            if (apply) {
                int left = rect.x();
                for (int k = i; k < j; ++k) {
                    QLayoutItem* item = m_items.at(k);
                    if (item->isEmpty())
                        continue;
                    const QSize s = item->sizeHint();
                    // Centres on the line's tallest item: a height of 24 in a line of 26 starts 1
                    // px lower.
                    item->setGeometry(QRect(left, y + (height - s.height()) / 2, s.width(), s.height()));
                    left += s.width();
                }
            }
            // Moves on by at least one item, so the loop ends whatever the sizes are.
            i = std::max(j, i + 1);
            y += height + (i < n ? kLineGap : 0);
        }
        return y - rect.y();
    }

    QList<QLayoutItem*> m_items;
};

// ---- colours ----

QColor rowBlockColor(const ConditionToken& token, bool dark)
{
    // Tested before the type, so these blocks keep their own colour whatever type the token has.
    if (token.value == QLatin1String("YdTags"))
        return QColor::fromRgb(0xFF9C27B0);
    switch (token.type) {
    // Follows the theme's scheme, which is why setConfig() also rebuilds the blocks when only the
    // theme accent changed.
    case TokenType::Indicator: return themeAccentColor(dark, ThemeTokens::current().scheme);
    case TokenType::Operator: return QColor::fromRgb(0xFF00BCD4);
    case TokenType::Constant: return dark ? QColor(255, 255, 255, 153) : QColor(0, 0, 0, 115);
    case TokenType::Bracket: return QColor::fromRgb(0xFFFFAB40);
    case TokenType::MathOp: return QColor::fromRgb(0xFF10B981);
    }
    return QColor(0, 0, 0, 115);
}

QColor rowDayLabelColor(bool dark)
{
    return dark ? QColor::fromRgb(0xFF18FFFF) : QColor::fromRgb(0xFF448AFF);
}

// ---- block ----

RowBlock::RowBlock(const ConditionToken& token, int index, bool rowHasOperator, bool dark, QWidget* parent)
    : QWidget(parent), m_token(token), m_index(index), m_dark(dark), m_color(rowBlockColor(token, dark))
{
    setObjectName(QStringLiteral("rowBlock%1").arg(index));
    // Delivers moves without a pressed button, which mouseMoveEvent() needs to set the cursor for
    // the part under the pointer.
    setMouseTracking(true);
    const auto part = [](BlockPart p, const QString& text) {
        Part out;
        out.part = p;
        out.text = text;
        return out;
    };
    // In a row without an operator the block carries its own comparison; with one it shows only
    // the window and the count's label. Zero or empty fields are shown as defaults: dvDays 0, dvOp
    // empty and tagMask 0 give the chips 30, >= and 2. Here tagMask holds a count, while YdTags
    // uses it as a mask of tags.
    if (token.value == QLatin1String("DvHistory")) {
        Part window = part(BlockPart::Window, QString::number(token.dvDays == 0 ? 30 : token.dvDays));
        window.chip = true;
        m_parts << window;
        m_parts << part(BlockPart::Body, localizeText(rowHasOperator ? QStringLiteral("天内倍量次数") : QStringLiteral("天内倍量")));
        if (!rowHasOperator) {
            Part op = part(BlockPart::Comparator, token.dvOp.isEmpty() ? QStringLiteral(">=") : token.dvOp);
            op.chip = true;
            Part count = part(BlockPart::Count, QString::number(token.tagMask == 0 ? 2 : token.tagMask));
            count.chip = true;
            m_parts << op << count << part(BlockPart::Body, localizeText(QStringLiteral("次")));
        }
        Part day = part(BlockPart::DayLabel, blockDayLabel(token.shift));
        day.day = true;
        m_parts << day;
    } else if (token.value == QLatin1String("YdTags")) {
        // An empty mask is shown as mask 1, the same fallback dragCaption() uses, so the block and
        // its ghost name the same tags.
        Part tags = part(BlockPart::Tags, localizeText(QStringLiteral("异动")) + QStringLiteral(": [")
                                              + signalTagMaskLabel(token.tagMask == 0 ? 1 : token.tagMask) + QLatin1Char(']'));
        tags.arrow = true;
        Part day = part(BlockPart::DayLabel, blockDayLabel(token.shift));
        day.day = true;
        m_parts << tags << day;
    } else {
        m_parts << part(BlockPart::Body, localizeText(token.label));
        if (token.type == TokenType::Indicator) {
            Part day = part(BlockPart::DayLabel, blockDayLabel(token.shift));
            day.day = true;
            // The whole of a plain indicator block opens its editor, offsets included.
            day.part = BlockPart::Body;
            m_parts << day;
        }
    }
    // Every block ends with this part. The text is there for partTexts(); painting replaces it
    // with an icon.
    m_parts << part(BlockPart::Close, QStringLiteral("×"));
    layoutParts();
    // partRect() is empty when the block has no such part, so only a DvHistory block with its own
    // comparison gets the tooltip.
    if (!partRect(BlockPart::Comparator).isEmpty()) {
        // The chip is painted, so its tooltip is an area of the block; held back while dragging.
        m_toolTip = DelayedToolTip::installForAreas(this, [this](const QPoint& pos) -> std::optional<DelayedToolTip::Area> {
            const QRect chip = partRect(BlockPart::Comparator);
            if (editorDragActive().value() || !chip.contains(pos))
                return std::nullopt;
            return DelayedToolTip::Area{chip, countRelationToolTip(), kCanvasToolTipWaitMs};
        });
    }
}

// Places the parts from left to right and fixes the block's size. A body 40 wide plus the close
// mark: the body spans 8 to 48, the mark 52 to 64, and the block is 68 - 4 + 8 - 2 = 70 wide. The
// two fonts must match those in paintEvent(), or the painted text no longer fits its rectangles.
void RowBlock::layoutParts()
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFont bold = t.bodyFont(12, 700);
    const QFont small = t.bodyFont(10, 600);
    double x = kBlockPad;
    for (Part& p : m_parts) {
        const QFont& f = p.day || p.part == BlockPart::Close ? small : bold;
        const QFontMetricsF fm(f);
        double w = fm.horizontalAdvance(p.text);
        // Side room for the chip's outline; the 10 px added for an arrow are the ones paintEvent()
        // keeps clear of text for its icon.
        if (p.chip)
            w += 10;
        if (p.arrow)
            w += 10;
        if (p.part == BlockPart::Close)
            w = 12;
        // Chips are 18 high and other parts 20, so their tops lie at 4 and 3 in the block of 26.
        const double h = p.chip ? 18 : kBlockHeight - 6;
        p.rect = QRectF(x, (kBlockHeight - h) / 2, w, h);
        x += w + kPartGap;
    }
    m_size = QSize(int(std::ceil(x - kPartGap + kBlockPad - 2)), kBlockHeight);
    setFixedSize(m_size);
}

QSize RowBlock::sizeHint() const
{
    return m_size;
}

QStringList RowBlock::partTexts() const
{
    QStringList out;
    for (const Part& p : m_parts)
        out << p.text;
    return out;
}

// Returns the first part of that kind, or an empty rectangle. The day text of a plain indicator
// also reports Body but keeps its day flag, so it is passed over and Body means the label.
QRect RowBlock::partRect(BlockPart part) const
{
    for (const Part& p : m_parts)
        if (p.part == part && !(part == BlockPart::Body && p.day))
            return p.rect.toAlignedRect();
    return {};
}

// Hit test with widened parts: 2 px to each side, so that neighbours meet in the middle of the 4
// px gap, and 4 px up and down, so that the block's full height counts. The padding at both ends
// falls through to Body.
BlockPart RowBlock::partAt(const QPoint& pos) const
{
    for (const Part& p : m_parts)
        if (p.rect.adjusted(-kPartGap / 2.0, -4, kPartGap / 2.0, 4).contains(pos))
            return p.part;
    return BlockPart::Body;
}

// The ghost names the block by its tags or its label alone, without day, window or comparison.
QString RowBlock::dragCaption() const
{
    if (m_token.value == QLatin1String("YdTags"))
        return QLatin1Char('[') + signalTagMaskLabel(m_token.tagMask == 0 ? 1 : m_token.tagMask) + QLatin1Char(']');
    return localizeText(m_token.label);
}

void RowBlock::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_color, 0.75), 1));
    p.setBrush(withAlpha(m_color, m_dark ? 0.2 : 0.1));
    p.drawRoundedRect(box, 8, 8);
    const QFont bold = t.bodyFont(12, 700);
    const QFont small = t.bodyFont(10, 600);
    // A constant's block colour is a translucent grey, too faint for text, so its ink is a
    // stronger one.
    const QColor ink = m_token.type == TokenType::Constant ? (m_dark ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 190)) : m_color;
    for (const Part& part : m_parts) {
        if (part.part == BlockPart::Close) {
            const QPointF c = part.rect.center();
            paintMaterialIcon(p, QRectF(c.x() - 5.5, c.y() - 5.5, 11, 11), "close", t.textMuted);
            continue;
        }
        QRectF r = part.rect;
        if (part.chip) {
            p.setPen(QPen(withAlpha(m_color, 0.6), 1));
            p.setBrush(m_dark ? QColor(0, 0, 0, 60) : QColor(255, 255, 255, 200));
            p.drawRoundedRect(r, 5, 5);
        }
        p.setFont(part.day ? small : bold);
        p.setPen(part.day ? rowDayLabelColor(m_dark) : ink);
        if (part.arrow) {
            p.drawText(r.adjusted(0, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, part.text);
            paintMaterialIcon(p, QRectF(r.right() - 11, r.center().y() - 6, 12, 12), "expand_more", ink);
        } else {
            p.drawText(r, Qt::AlignCenter, part.text);
        }
    }
}

// A press only arms m_pressed. The first move then turns it into a drag, while a release with the
// flag still set is a tap, so one press never gives both.
void RowBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressAt = event->position().toPoint();
    event->accept();
}

void RowBlock::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        // A block drags as soon as the pointer moves while pressed.
        if (pos != m_pressAt) {
            // Cleared before the signal, as the drag starts from inside it: further moves ask for
            // no second drag and the release is no tap.
            m_pressed = false;
            Q_EMIT dragRequested(event->globalPosition().toPoint(), m_pressAt);
        }
        event->accept();
        return;
    }
    // No left button is held here, so a press whose release never arrived is dropped.
    m_pressed = false;
    const BlockPart part = partAt(pos);
    // Only the body of a Bracket or MathOp block keeps the arrow; chips, tags, day label and close
    // mark show the hand on every block.
    const bool pointer = part != BlockPart::Body || m_token.type == TokenType::Indicator || m_token.type == TokenType::Operator
                         || m_token.type == TokenType::Constant;
    setCursor(pointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RowBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Releasing outside the block cancels the tap, as with a button.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped(partAt(event->position().toPoint()));
}

// QWidget's default passes a double click on to mousePressEvent(), which would arm the block again
// and let the release send a second tap.
void RowBlock::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double tap: the first one has opened the editor already.
    event->accept();
}

// ---- slot ----

RowDropSlot::RowDropSlot(ExpressionRowEditor* editor, int slot, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_slot(slot), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("rowSlot%1").arg(slot));
    setFixedSize(kIdleWidth, kHeight);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The animated width feeds both the fixed width and sizeHint(), and updateGeometry() makes the
    // flow lay out again, so the neighbouring blocks move aside step by step.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_width = v.toInt();
        setFixedWidth(m_width);
        updateGeometry();
    });
    const auto cursor = [this] { setCursor(editorDragActive().value() ? Qt::DragCopyCursor : Qt::ArrowCursor); };
    cursor();
    // With the slot as context the connection ends with it, which matters because slots are
    // replaced on each rebuild.
    connect(&editorDragActive(), &ChangeNotifier::changed, this, cursor);
}

bool RowDropSlot::acceptsPayload(const CanvasDragPayload& payload) const
{
    return ExpressionRowEditor::rowTakes(payload);
}

// Opens only while an editor drag is running. The animation starts from the current width, so a
// pointer that leaves half way makes the slot close from there without a jump.
void RowDropSlot::setDropHover(bool hovering)
{
    if (hovering == m_hover)
        return;
    m_hover = hovering && editorDragActive().value();
    m_animation->stop();
    m_animation->setStartValue(m_width);
    m_animation->setEndValue(m_hover ? kOpenWidth : kIdleWidth);
    m_animation->start();
    update();
}

// Slot i stands before block i and the last slot behind all blocks, so the number is the insertion
// index in the token list as it was when the slots were built.
void RowDropSlot::takeDrop(const CanvasDragPayload& payload)
{
    m_editor->acceptSlotDrop(payload, m_slot);
}

QSize RowDropSlot::sizeHint() const
{
    return QSize(m_width, kHeight);
}

void RowDropSlot::paintEvent(QPaintEvent*)
{
    // An idle slot paints nothing; a closing one is still painted until it is back at its idle
    // width.
    if (m_width <= kIdleWidth && !m_hover)
        return;
    const QColor accent = m_editor->themeAccent();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(accent, 0.12));
    p.drawRoundedRect(box, 6, 6);
    DashedOutlinePainter(withAlpha(accent, 0.6), 1, 3, 4, 6).paint(p, box);
    // The insertion mark: a bar 3 wide and 14 high in the slot's middle.
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(width() / 2.0 - 1.5, (height() - 14) / 2.0, 3, 14), 1.5, 1.5);
}

// ---- editor ----

ExpressionRowEditor::ExpressionRowEditor(ExpressionRowConfig config, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("expressionRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(8);
    m_position = new QLabel(m_header);
    m_position->setObjectName(QStringLiteral("rowPosition"));
    header->addWidget(m_position, 0, Qt::AlignVCenter);
    // The pill that carries the row's one-sentence reading.
    auto* pill = new TintedBox(9, 0.08, 0.16, m_header);
    pill->setObjectName(QStringLiteral("rowSentencePill"));
    m_pill = pill;
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(8, 3, 10, 3);
    pillRow->setSpacing(5);
    m_bulb = new GlyphView("lightbulb_outline", 14, pill);
    pillRow->addWidget(m_bulb, 0, Qt::AlignVCenter);
    m_sentence = new QLabel(pill);
    m_sentence->setObjectName(QStringLiteral("rowSentence"));
    m_sentence->setTextFormat(Qt::PlainText);
    m_sentence->setWordWrap(true);
    pillRow->addWidget(m_sentence, 1);
    header->addWidget(pill, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addWidget(m_header);

    auto* body = new RowBodyFrame(this);
    body->setObjectName(QStringLiteral("rowBody"));
    m_body = body;
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(10, 8, 8, 8);
    bodyRow->setSpacing(6);
    m_flowHost = new QWidget(body);
    m_flowHost->setObjectName(QStringLiteral("rowFlow"));
    m_flow = new RowFlowLayout(m_flowHost);
    bodyRow->addWidget(m_flowHost, 1);
    m_actions = new QWidget(body);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    bodyRow->addWidget(m_actions, 0, Qt::AlignVCenter);
    column->addWidget(body);

    // The error marker and the three buttons begin as children of the editor; rebuildFlow() moves
    // them into the flow or the column beside it, depending on the compact setting.
    auto* marker = new GlyphView("error", 18, this);
    marker->setObjectName(QStringLiteral("rowErrorMarker"));
    m_errorMarker = marker;
    // Reads m_config when asked instead of capturing a text, so the tooltip is not tied to the
    // error of the first config.
    installCanvasToolTip(marker, [this] { return m_config.errorText.value_or(QString()); });
    auto* duplicate = new RowActionButton("content_copy", this);
    duplicate->setObjectName(QStringLiteral("rowDuplicate"));
    m_duplicate = duplicate;
    installCanvasToolTip(duplicate, [] { return localizeText(QStringLiteral("复制该条件行")); });
    auto* save = new RowActionButton("bookmark_border", this);
    save->setObjectName(QStringLiteral("rowSaveCombination"));
    m_save = save;
    installCanvasToolTip(save, [] { return localizeText(QStringLiteral("设为常用条件")); });
    auto* del = new RowActionButton("delete_outline", this);
    del->setObjectName(QStringLiteral("rowDelete"));
    m_delete = del;
    installCanvasToolTip(del, [] { return localizeText(QStringLiteral("删除整个条件")); });
    // The handlers look up their callback at click time, so setConfig() can replace it without new
    // connections; a callback that is not set is ignored.
    connect(duplicate, &QAbstractButton::clicked, this, [this] {
        if (m_config.onDuplicate)
            m_config.onDuplicate();
    });
    connect(save, &QAbstractButton::clicked, this, [this] {
        if (m_config.onSaveAsCombination)
            m_config.onSaveAsCombination(m_config.row);
    });
    connect(del, &QAbstractButton::clicked, this, [this] {
        if (m_config.onDelete)
            m_config.onDelete();
    });

    m_field = new QLineEdit(m_flowHost);
    m_field->setObjectName(QStringLiteral("rowTypingField"));
    m_field->setFrame(false);
    // Lets eventFilter() see Backspace before the line edit consumes it.
    m_field->installEventFilter(this);
    // Every change of the text is tried without force, so unfinished input can stay in the field;
    // Return forces the split.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { parseTypedSymbols(text, false); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { parseTypedSymbols(m_field->text(), true); });

    m_paletteButton = new EditorChip(m_flowHost);
    m_paletteButton->setObjectName(QStringLiteral("rowPaletteButton"));
    installCanvasToolTip(m_paletteButton, [] { return localizeText(QStringLiteral("点击从组件库中逐个选择添加指标、运算符、括号或数值")); });
    connect(m_paletteButton, &QAbstractButton::clicked, this, [this] { openBlockPalette(); });

    m_messageLine = new QWidget(this);
    auto* message = new QHBoxLayout(m_messageLine);
    message->setContentsMargins(6, 0, 4, 0);
    message->setSpacing(5);
    m_messageIcon = new GlyphView("error", 13, m_messageLine);
    message->addWidget(m_messageIcon, 0, Qt::AlignTop);
    m_error = new QLabel(m_messageLine);
    m_error->setObjectName(QStringLiteral("rowError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    message->addWidget(m_error, 1);
    column->addWidget(m_messageLine);

    // Must come last: it runs rebuildFlow() and showTexts(), which use all the widgets made above.
    setConfig(std::move(config));
}

// Static, so it replaces the opener for every row at once, those already built included.
void ExpressionRowEditor::setBlockEditorOpener(BlockEditorOpener opener)
{
    blockEditorOpener() = std::move(opener);
}

// The app theme's colour, used for slots and the palette button; m_config.accentColor colours the
// sentence and the body frame instead.
QColor ExpressionRowEditor::themeAccent() const
{
    return themeAccentColor(m_config.isDark, ThemeTokens::current().scheme);
}

// Compares the new config with what is shown and does the least work that fits: new blocks for
// changed tokens or theme, a new flow for a changed compact flag, otherwise texts only. All
// comparisons come before the move, which empties the argument.
void ExpressionRowEditor::setConfig(ExpressionRowConfig config, bool force)
{
    // Edits change the row in place, so the same pointer can hold other tokens; the copy in
    // m_shownTokens reveals that. A null row is tested before its tokens are read and counts as
    // changed.
    const bool rowChanged = force || !m_built || config.row != m_config.row || !config.row || config.row->tokens != m_shownTokens;
    const QColor themeAccentNow = themeAccentColor(config.isDark, ThemeTokens::current().scheme);
    const bool themeChanged = !m_built || config.isDark != m_shownDark || themeAccentNow != m_shownThemeAccent;
    const bool compactChanged = m_shownCompact != config.compact;
    m_config = std::move(config);
    // Every other method dereferences m_config.row, so a missing row is replaced by an empty one.
    if (!m_config.row)
        m_config.row = ConditionLeaf::create(QString(), {});
    if (rowChanged || themeChanged) {
        // Marks the sentence to be derived again; on other calls showTexts() reuses the stored
        // one.
        m_sentenceStale = true;
        rebuildBlocks();
    }
    else if (compactChanged)
        rebuildFlow();
    m_built = true;
    m_shownDark = m_config.isDark;
    m_shownThemeAccent = themeAccentNow;
    // Runs after any rebuild, because rebuildFlow() shows widgets that have to be hidden again
    // when the row has no use for them.
    showTexts();
}

// Replaces all blocks and slots from a fresh copy of the tokens. Blocks keep their token, index
// and colour from construction, so they are remade and not updated.
void ExpressionRowEditor::rebuildBlocks()
{
    m_shownTokens = m_config.row->tokens;
    // Old views go later: this may run from inside one of their own events.
    for (RowBlock* b : std::as_const(m_blocks)) {
        // Deletion waits for the event loop, so the old view is hidden now and does not linger
        // beside the new ones.
        b->hide();
        b->deleteLater();
    }
    for (RowDropSlot* s : std::as_const(m_slots)) {
        s->hide();
        s->deleteLater();
    }
    m_blocks.clear();
    m_slots.clear();
    const bool withOperator = rowHasOperator(m_shownTokens);
    const int n = int(m_shownTokens.size());
    // Runs to n inclusive, as a row has one slot more than blocks: two tokens give slot 0, block
    // 0, slot 1, block 1, slot 2. An empty row still has one slot.
    for (int i = 0; i <= n; ++i) {
        m_slots << new RowDropSlot(this, i, m_flowHost);
        if (i == n)
            break;
        auto* block = new RowBlock(m_shownTokens.at(i), i, withOperator, m_config.isDark, m_flowHost);
        connect(block, &RowBlock::tapped, this, [this, i](BlockPart part) {
            if (part == BlockPart::Close) {
                // Returns at once: the removal reports the change, and this block may already have
                // been replaced by then.
                removeBlockAt(i);
                return;
            }
            // The signal goes out whether or not an opener is set, and before the opener runs.
            Q_EMIT blockActivated(i, part);
            if (const BlockEditorOpener& open = blockEditorOpener())
                open(*this, i, part);
        });
        connect(block, &RowBlock::dragRequested, this,
                [this, block](const QPoint& global, const QPoint& grabbedAt) { startBlockDrag(block, global, grabbedAt); });
        m_blocks << block;
    }
    rebuildFlow();
}

// Lays the existing widgets out anew. Only the layout items are deleted; blocks, slots, field and
// buttons live on, so a switch of the compact setting needs no new blocks.
void ExpressionRowEditor::rebuildFlow()
{
    m_shownCompact = m_config.compact;
    while (QLayoutItem* item = m_flow->takeAt(0))
        delete item;
    auto* actions = static_cast<QHBoxLayout*>(m_actions->layout());
    while (QLayoutItem* item = actions->takeAt(0))
        delete item;
    for (int i = 0; i < m_slots.size(); ++i) {
        m_flow->addWidget(m_slots.at(i));
        m_slots.at(i)->show();
        if (i < m_blocks.size()) {
            m_flow->addWidget(m_blocks.at(i));
            m_blocks.at(i)->show();
        }
    }
    // The field follows the last slot, so typed blocks, which are appended, appear directly before
    // it.
    m_flow->addWidget(m_field);
    m_flow->addWidget(m_paletteButton);
    // Narrow: the four actions end the flow; wide: they stand right of it.
    const QList<QWidget*> tail = {m_errorMarker, m_duplicate, m_save, m_delete};
    for (QWidget* w : tail) {
        QWidget* host = m_config.compact ? m_flowHost : m_actions;
        // A new parent hides a widget; showTexts() then hides what the row does not show.
        if (w->parentWidget() != host) {
            w->setParent(host);
            w->show();
        }
        if (m_config.compact)
            m_flow->addWidget(w);
        else
            actions->addWidget(w, 0, Qt::AlignVCenter);
    }
    // Hidden in the compact form, so the empty column takes no width from the flow.
    m_actions->setVisible(!m_config.compact);
    m_flow->invalidate();
}

// Asks isHidden() and not isVisible(), so the result is the same while the window itself is not
// shown.
QList<QWidget*> ExpressionRowEditor::flowItems() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_flow->count(); ++i)
        if (QWidget* w = m_flow->itemAt(i)->widget(); w && !w->isHidden())
            out << w;
    return out;
}

// Brings all texts, colours and visibilities in line with m_config. It runs on every setConfig(),
// so label texts are set only when they differ, which spares the layout needless work.
void ExpressionRowEditor::showTexts()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = m_config.isDark;
    const QColor accent = m_config.accentColor;
    const QList<ConditionToken>& tokens = m_config.row->tokens;

    // Header: 条件N and the sentence.
    styleEditorLabel(m_position, t.bodyFont(11, 700), t.textMuted);
    const QString position = m_config.position ? localizeText(QStringLiteral("条件")) + QString::number(*m_config.position) : QString();
    if (m_position->text() != position)
        m_position->setText(position);
    m_position->setVisible(!position.isEmpty());
    // The sentence is stored before localisation and localised on each run, so later runs follow
    // the current language without reading the row again. An empty row has no sentence, and its
    // pill is hidden.
    if (m_sentenceStale) {
        m_sentenceStale = false;
        m_sentenceText.clear();
        if (!tokens.isEmpty())
            m_sentenceText = semanticRowText(SemanticCondition::fromLeaf(m_config.row)).trimmed();
    }
    const QString sentence = localizeText(m_sentenceText);
    static_cast<TintedBox*>(m_pill)->setTint(accent, dark);
    static_cast<GlyphView*>(m_bulb)->setColor(accent);
    // On a light background the plain accent is weak for small text; darker(125) divides its
    // brightness by 1.25.
    styleEditorLabel(m_sentence, t.bodyFont(11, 500), dark ? t.text : accent.darker(125));
    if (m_sentence->text() != sentence)
        m_sentence->setText(sentence);
    m_pill->setVisible(!sentence.isEmpty());
    m_header->setVisible(!position.isEmpty() || !sentence.isEmpty());

    // Body and actions.
    static_cast<RowBodyFrame*>(m_body)->setLook(m_config.errorText.has_value(), m_hover, dark, accent);
    static_cast<GlyphView*>(m_errorMarker)->setColor(kRowErrorColor);
    // Having an error text is what counts, not its content: a set but empty text still shows the
    // marker and the message line.
    m_errorMarker->setVisible(m_config.errorText.has_value());
    static_cast<RowActionButton*>(m_duplicate)->setInk(t.textMuted);
    static_cast<RowActionButton*>(m_save)->setInk(t.textMuted);
    static_cast<RowActionButton*>(m_delete)->setInk(QColor::fromRgb(0xFFF44336));
    m_duplicate->setVisible(bool(m_config.onDuplicate));

    // The typing field and the 组件 button.
    styleField();
    const QColor themeAccentNow = themeAccent();
    EditorChipLook look;
    look.ink = themeAccentNow;
    look.fill = withAlpha(themeAccentNow, dark ? 0.16 : 0.08);
    look.border = withAlpha(themeAccentNow, 0.35);
    look.height = 24;
    look.radius = 12;
    look.fontSize = 11;
    look.weight = 700;
    look.padding = 9;
    look.iconSize = 12;
    m_paletteButton->setLook(look);
    m_paletteButton->setContent("add", localizeText(QStringLiteral("组件")));

    // Message line.
    m_messageLine->setVisible(m_config.errorText.has_value());
    if (m_config.errorText) {
        static_cast<GlyphView*>(m_messageIcon)->setColor(kRowErrorColor);
        styleEditorLabel(m_error, t.bodyFont(11, 600), kRowErrorColor);
        if (m_error->text() != *m_config.errorText)
            m_error->setText(*m_config.errorText);
    }
}

// Sets the field's hint, font and size for the current row. parseTypedSymbols() ends here, so the
// field also grows while the user types.
void ExpressionRowEditor::styleField()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool empty = m_config.row->tokens.isEmpty();
    const QString hint = localizeText(empty ? QStringLiteral("打字键入符号/数值 (如 >= 10.5) 或拖动左侧...") : QStringLiteral("键入..."));
    if (m_field->placeholderText() != hint)
        m_field->setPlaceholderText(hint);
    // The style sheet first: setting one resolves the field's font again.
    const QString css = QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px 2px; color: %1; }").arg(t.text.name(QColor::HexArgb));
    if (m_field->styleSheet() != css)
        m_field->setStyleSheet(css);
    const QFont font = t.bodyFont(12, 700);
    if (m_field->font() != font)
        m_field->setFont(font);
    const int minimum = empty ? 260 : 50;
    // The short hint of a row with blocks is never cut.
    const QFontMetrics fm = m_field->fontMetrics();
    // With blocks, a text 10 wide and a hint 40 wide, the field is 40 + 24 = 64 wide. In an empty
    // row the long hint is not measured: an empty text gives 24, raised to the minimum of 260. A
    // text 400 wide is held at 300.
    const int wanted = std::max(fm.horizontalAdvance(m_field->text()), empty ? 0 : fm.horizontalAdvance(hint)) + 24;
    const int width = std::clamp(wanted, minimum, kFieldMaxWidth);
    // As high as its font needs: a fixed smaller height cuts the text.
    const int height = std::max(24, fm.height() + 8);
    // A fixed size sets minimum and maximum alike; the check avoids a new layout pass for an
    // unchanged size.
    if (m_field->minimumWidth() != width || m_field->maximumWidth() != width || m_field->minimumHeight() != height)
        m_field->setFixedSize(width, height);
}

// Called after each change of the token list, with onChanged before onEdited. The second callback
// is stored in this object, so self is tested before it is read.
void ExpressionRowEditor::notifyRowChanged()
{
    // The callbacks may rebuild the canvas; this editor stays (it is kept per row).
    QPointer<ExpressionRowEditor> self(this);
    if (m_config.onChanged)
        m_config.onChanged();
    if (self && m_config.onEdited)
        m_config.onEdited();
}

void ExpressionRowEditor::insertComponent(const StrategyComponent& component, std::optional<int> position)
{
    insertComponentBlocks(m_config.row->tokens, component, position);
    notifyRowChanged();
}

// The one rule for both targets, the row and its slots. Single components are taken except logic
// connectives and groups, and a block only while its row still holds it. Any other payload is
// refused.
bool ExpressionRowEditor::rowTakes(const CanvasDragPayload& payload)
{
    if (const auto* c = std::get_if<StrategyComponent>(&payload))
        return c->type != ComponentType::Logic && c->type != ComponentType::LogicGroup;
    if (const auto* b = std::get_if<BlockDragPayload>(&payload))
        return b->stillInRow();
    return false;
}

bool ExpressionRowEditor::acceptsPayload(const CanvasDragPayload& payload) const
{
    return rowTakes(payload);
}

// Updates the frame alone; the texts do not depend on the hover, so showTexts() is not needed.
void ExpressionRowEditor::setDropHover(bool hovering)
{
    if (hovering == m_hover)
        return;
    m_hover = hovering;
    static_cast<RowBodyFrame*>(m_body)->setLook(m_config.errorText.has_value(), m_hover, m_config.isDark, m_config.accentColor);
}

// Moves a dragged block into this row: to the slot if one is given, otherwise to the end. A block
// that is already last stays in place when dropped on the row, but the change is still reported.
void ExpressionRowEditor::takeBlock(const BlockDragPayload& payload, std::optional<int> slot)
{
    // A block is found again by where it was; the row must still hold it there.
    if (!payload.stillInRow())
        return;
    // The payload does not own its row; the locked pointer keeps it alive until the move is done.
    const ConditionLeafPtr source = payload.sourceRow.lock();
    QList<ConditionToken>& tokens = m_config.row->tokens;
    if (source == m_config.row) {
        // The slot numbers were given with the dragged block still in the row, so a move within
        // one row is not a plain removal and insertion at the same number.
        if (slot)
            moveBlockToSlot(tokens, payload.index, *slot);
        else if (payload.index != tokens.size() - 1)
            tokens.move(payload.index, tokens.size() - 1);
    } else {
        // Only this editor's callbacks are run below; the source row's editor finds the missing
        // token at its next setConfig(), by comparing with the tokens it shows.
        source->tokens.removeAt(payload.index);
        const int n = int(tokens.size());
        // No slot means the end, and a number beyond it is pulled back: slot 5 in a row of three
        // inserts at 3.
        tokens.insert(std::clamp(slot.value_or(n), 0, n), payload.token);
    }
    notifyRowChanged();
}

// Components are checked again here, since a caller might not have asked acceptsPayload(); blocks
// are checked in takeBlock().
void ExpressionRowEditor::acceptRowDrop(const CanvasDragPayload& payload)
{
    if (const auto* c = std::get_if<StrategyComponent>(&payload)) {
        if (rowTakes(payload))
            insertComponent(*c);
    } else if (const auto* b = std::get_if<BlockDragPayload>(&payload)) {
        takeBlock(*b, std::nullopt);
    }
}

void ExpressionRowEditor::acceptSlotDrop(const CanvasDragPayload& payload, int slot)
{
    if (const auto* c = std::get_if<StrategyComponent>(&payload)) {
        if (rowTakes(payload))
            insertComponent(*c, slot);
    } else if (const auto* b = std::get_if<BlockDragPayload>(&payload)) {
        takeBlock(*b, slot);
    }
}

// An index out of range changes nothing and reports nothing.
void ExpressionRowEditor::removeBlockAt(int index)
{
    QList<ConditionToken>& tokens = m_config.row->tokens;
    if (index < 0 || index >= tokens.size())
        return;
    tokens.removeAt(index);
    notifyRowChanged();
}

// An empty row yields the index -1, which removeBlockAt() ignores.
void ExpressionRowEditor::removeLastBlock()
{
    removeBlockAt(int(m_config.row->tokens.size()) - 1);
}

// Starts the drag with the block's index and a copy of its token, so that the target can check
// later whether the row still holds it there.
void ExpressionRowEditor::startBlockDrag(RowBlock* block, const QPoint& global, const QPoint& grabbedAt)
{
    const ThemeTokens& t = ThemeTokens::current();
    BlockDragPayload payload;
    payload.sourceRow = m_config.row;
    payload.index = block->index();
    payload.token = block->token();
    // The pill the pointer carries: the block's colour with a white caption.
    const QFont font = t.bodyFont(12, 700);
    const QString caption = block->dragCaption();
    // A caption 40 wide gives a ghost of 64 by 28 logical pixels; at a pixel ratio of 2 the pixmap
    // has 128 by 56.
    const QSize size(QFontMetrics(font).horizontalAdvance(caption) + 24, kBlockHeight + 2);
    const qreal dpr = block->devicePixelRatioF();
    QPixmap ghost(size * dpr);
    ghost.setDevicePixelRatio(dpr);
    ghost.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the look.
        QPainter p(&ghost);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A constant's colour is translucent and would leave the white caption hard to read, so
        // the ghost is made opaque.
        QColor fill = block->color();
        fill.setAlpha(255);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, caption);
    }
    CanvasDragLook look;
    look.ghost = ghost;
    // The ghost can be smaller than the block: a grab at x = 90 on a ghost 64 wide is pulled back
    // to 63, so the pointer stays on it.
    look.hotSpot = QPoint(std::clamp(grabbedAt.x(), 0, size.width() - 1), std::clamp(grabbedAt.y(), 0, size.height() - 1));
    look.sourceOpacity = 0.25;
    CanvasDrag::start(block, payload, look, global);
}

QWidget* ExpressionRowEditor::openBlockPalette()
{
    QWidget* dialog = showRowBlockPalette(this);
    m_palette = dialog;
    Q_EMIT paletteOpened(dialog);
    return dialog;
}

// ---- typed input ----

void ExpressionRowEditor::parseTypedSymbols(const QString& text, bool force)
{
    // The field's own updates below come back through its change signal.
    if (m_parsing || text.isEmpty())
        return;
    // Each recognised piece runs the row's callbacks. Should they destroy this editor, the checks
    // below return before a member is touched.
    QPointer<ExpressionRowEditor> self(this);
    m_parsing = true;
    // Text that splits is handled piece by piece. Text that does not split but is a quick symbol
    // becomes a block without waiting for Return, and anything else stays in the field for more
    // typing. Accepted pieces are kept even if another is refused: of A, B and C with only B
    // refused, A and C become blocks and B stays in the field. With several refused, the last one
    // is kept and named.
    if (typedTextSplits(text, force)) {
        std::optional<QString> refused;
        for (const QString& piece : splitTypedPieces(text)) {
            if (!parseOperatorText(piece))
                refused = piece;
            if (!self)
                return;
        }
        if (refused) {
            showWarningToast(localizeText(QStringLiteral("“") + *refused
                                          + QStringLiteral("”不是合法的符号或数值。您可以直接输入指标名称（如MA20）或在左侧拖拽/点击加入")));
            // The refused text goes back with the caret behind it and nothing selected, so further
            // typing extends it and does not replace it.
            m_field->setText(*refused);
            m_field->setCursorPosition(int(refused->size()));
            m_field->deselect();
        } else {
            m_field->clear();
        }
    } else if (isQuickTypedSymbol(text)) {
        parseOperatorText(text);
        if (!self)
            return;
        m_field->clear();
    }
    // Released only after the field's own updates, each of which would otherwise start another
    // parse.
    m_parsing = false;
    styleField();
}

// Returns false, with the row unchanged, when the piece is not recognised. After true the
// callbacks have run, so a caller must check that the editor still exists before using it.
bool ExpressionRowEditor::parseOperatorText(const QString& piece)
{
    const std::optional<TypedBlock> block = recogniseTypedPiece(piece);
    if (!block)
        return false;
    appendTypedToken(block->kind, block->label, block->value);
    return true;
}

// Typed tokens skip the slots and join the row through appendTypedBlock(), then are reported like
// any other edit.
void ExpressionRowEditor::appendTypedToken(TokenType kind, const QString& label, const QString& value)
{
    appendTypedBlock(m_config.row->tokens, TypedBlock{kind, label, value});
    notifyRowChanged();
}

bool ExpressionRowEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Backspace removes a block only when the field is empty; with text in it the key edits
        // the text as usual.
        if (e->key() == Qt::Key_Backspace && m_field->text().isEmpty()) {
            // One block per press: a held key's repeats do not count.
            if (!e->isAutoRepeat() && !m_config.row->tokens.isEmpty())
                removeLastBlock();
            // Consumed even when nothing was removed, repeats included, so holding the key to
            // clear the text does not run on into the blocks.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavo
