/*
 * Holds the painted and layout parts shared by the rule set views: the connector between rows, the
 * group box, the rule set box and the status box. They are long-lived widgets that are updated in
 * place, and their setters compare with the stored value first, so repeating the same state costs
 * no repaint or new layout. A group needs addBody before its first setBody, and the connectors it
 * hands out are kept for reuse.
 */
#include "strategy/editor/ui/rule_set_boxes.h"

#include "strategy/editor/ui/common_combination_strip.h"
#include "strategy/editor/ui/editor_painted_widgets.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

// ---- connector ----

RuleConnector::RuleConnector(Line line, QWidget* parent) : QWidget(parent), m_chip(new EditorChip(this)), m_shape(line) {}

void RuleConnector::setLineColor(const QColor& line)
{
    if (line == m_line)
        return;
    m_line = line;
    update();
}

// The line is drawn around the chip's current geometry. With inset 10, gap 6 and a chip from x 40,
// 60 wide, the left part runs from 10 to 34; right() is 99, so the right part starts at 105 and
// ends 10 before the edge.
void RuleConnector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(m_line, m_shape.width));
    const int y = height() / 2;
    const QRect box = m_chip->geometry();
    p.drawLine(QPoint(m_shape.inset, y), QPoint(box.left() - m_shape.gap, y));
    if (m_shape.bothSides)
        p.drawLine(QPoint(box.right() + m_shape.gap, y), QPoint(width() - m_shape.inset, y));
}

// ---- group ----

void RuleGroupBox::makeButtons(QWidget* parent)
{
    // Only creates and names the chips; placing them in a layout is left to the caller.
    m_logic = new EditorChip(parent);
    m_logic->setObjectName(QStringLiteral("groupLogicChip"));
    m_bookmark = new EditorChip(parent);
    m_bookmark->setObjectName(QStringLiteral("groupBookmark"));
    m_delete = new EditorChip(parent);
    m_delete->setObjectName(QStringLiteral("groupDelete"));
}

// Must run before setBody, which uses this layout unchecked. The column takes ownership of it.
void RuleGroupBox::addBody(QVBoxLayout* column, int spacing)
{
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setSpacing(spacing);
    column->addLayout(m_bodyLayout);
}

void RuleGroupBox::setAccent(const QColor& accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

// Grows the list up to the index and returns the same connector for it afterwards: asking for 2
// when one exists creates two more. The index must not be negative.
RuleConnector* RuleGroupBox::connector(int index)
{
    while (m_connectors.size() <= index)
        m_connectors << makeConnector();
    return m_connectors.at(index);
}

void RuleGroupBox::setBody(const QList<QWidget*>& widgets)
{
    if (widgets == m_body)
        return;
    // Deletes the layout items only; the widgets stay alive and can be added again below.
    while (m_bodyLayout->count() > 0)
        delete m_bodyLayout->takeAt(0);
    // What leaves the body and still belongs here (the empty text, the drop box) goes out of sight.
    for (QWidget* w : std::as_const(m_body))
        if (w && !widgets.contains(w) && w->parentWidget() == m_bodyLayout->parentWidget())
            w->hide();
    // Adding in list order sets the order on screen. show() is needed because a widget may have
    // been hidden when it left the body earlier.
    for (QWidget* w : widgets) {
        m_bodyLayout->addWidget(w);
        w->show();
    }
    // Connectors outlive the rows they joined, so the spare ones of a shrunken group are hidden
    // and wait for reuse.
    for (RuleConnector* c : std::as_const(m_connectors))
        if (!widgets.contains(c))
            c->hide();
    m_body = widgets;
}

// ---- rule set ----

RuleSetBox::RuleSetBox(RuleSet set, bool stripInHeader, QWidget* parent) : QWidget(parent), m_set(set)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 12, 14, 14);
    m_column->setSpacing(10);
    m_title = new QLabel(this);
    // Plain text keeps a title with markup characters from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_pill = new EditorChip(this);
    m_clear = new EditorChip(this);
    m_clear->setObjectName(QStringLiteral("ruleSetClear"));
    m_strip = new CommonCombinationStrip(stripInHeader, this);
    m_strip->hide();
}

// The root goes to the end of the column and must not be null. The previous one only leaves the
// layout; it is neither hidden nor deleted here.
void RuleSetBox::setRootBox(QWidget* root)
{
    if (root == m_root)
        return;
    if (m_root)
        m_column->removeWidget(m_root);
    m_root = root;
    m_column->addWidget(root);
    root->show();
}

// ---- status ----

RuleStatusBox::RuleStatusBox(double borderAlpha, QWidget* parent)
    : QWidget(parent), m_trial(new EditorChip(this)), m_iconView(new EditorIconWidget(18, this)), m_message(new ElidedLabel(2, this)),
      m_borderAlpha(borderAlpha)
{
    m_trial->setObjectName(QStringLiteral("trialChip"));
}

void RuleStatusBox::showState(const QColor& color, MaterialIconName icon, bool dark, const QString& text)
{
    m_icon = icon;
    m_iconView->set(icon, color);
    m_message->setTextFont(ThemeTokens::current().bodyFont(12, 600));
    m_message->setColor(color);
    m_message->setText(text);
    // The child widgets repaint themselves; the box's own background depends only on the colour
    // and the dark flag, so a new text alone needs no update here.
    if (color == m_color && dark == m_dark)
        return;
    m_color = color;
    m_dark = dark;
    update();
}

void RuleStatusBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_color, m_borderAlpha), 1));
    p.setBrush(withAlpha(m_color, m_dark ? 0.14 : 0.08));
    // The half-pixel inset puts the 1 wide border on whole pixels: in a box 100 wide it covers 0
    // to 1 and 99 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace tavo
