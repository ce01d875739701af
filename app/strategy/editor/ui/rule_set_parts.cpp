/*
 * Gives both editor layouts their shared looks: lookups from a rule set or status to title, icon
 * and colour, a flat copy of a rule tree for comparing, and the bar above the exit sets.
 * Theme-dependent colours are read at the moment of the call, so they have to be asked for again
 * after a theme change. The bar keeps an open flag and a count; setState stores them and restyle
 * pushes them into the child widgets. A click or key just emits tapped, and the bar looks the same
 * until setState is called.
 */
#include "strategy/editor/ui/rule_set_parts.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace tavo {

namespace {

// The bar's arrow, drawn in the bar's ink.
class ArrowMark : public QWidget {
public:
    explicit ArrowMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }
    void set(bool open, const QColor& ink)
    {
        // restyle calls this on every setState, so an unchanged arrow returns here without a
        // repaint.
        if (open == m_open && ink == m_ink)
            return;
        m_open = open;
        m_ink = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()), m_open ? MaterialIconName("expand_more") : MaterialIconName("chevron_right"), m_ink);
    }

private:
    bool m_open = false;
    QColor m_ink;
};

} // namespace

// Returns the source text as it is, without localizeText, unlike pillText and hintText.
QString ruleSetTitle(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy: return QStringLiteral("买入条件集 (选股触发规则)");
    case RuleSet::Sell: return QStringLiteral("卖出条件集");
    case RuleSet::TakeProfit: return QStringLiteral("止盈条件集");
    case RuleSet::StopLoss: return QStringLiteral("止损条件集");
    }
    return {};
}

MaterialIconName editorRuleSetIcon(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy: return "arrow_downward";
    case RuleSet::Sell: return "arrow_upward";
    case RuleSet::TakeProfit: return "monetization_on";
    case RuleSet::StopLoss: return "shield";
    }
    return MaterialIconName();
}

// The form's colours are fixed, while the canvas takes some from the current theme. Red marks
// buying in the form but selling in the canvas, so an accent must not be carried from one layout
// to the other.
QColor ruleSetAccent(EditorLayout layout, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    if (layout == EditorLayout::Form) {
        switch (set) {
        case RuleSet::Buy: return QColor::fromRgb(0xFFF44336);
        case RuleSet::Sell: return QColor::fromRgb(0xFF4CAF50);
        case RuleSet::TakeProfit: return QColor::fromRgb(0xFFFF9800);
        case RuleSet::StopLoss: return QColor::fromRgb(0xFF2196F3);
        }
    }
    switch (set) {
    case RuleSet::Buy: return t.success;
    case RuleSet::Sell: return QColor::fromRgb(0xFFF44336);
    case RuleSet::TakeProfit: return t.accent;
    case RuleSet::StopLoss: return QColor::fromRgb(t.dark ? 0xFFB388FF : 0xFF9C27B0);
    }
    return t.primary;
}

QColor formConnectorColor(bool isOr, bool dark)
{
    if (isOr)
        return QColor::fromRgb(dark ? 0xFFFBBF24 : 0xFFF59E0B);
    return QColor::fromRgb(dark ? 0xFF64B5F6 : 0xFF2196F3);
}

QColor buyStatusColor(EditorLayout layout, BuyRuleState state)
{
    const ThemeTokens& t = ThemeTokens::current();
    switch (state) {
    case BuyRuleState::Valid: return layout == EditorLayout::Canvas ? t.success : QColor::fromRgb(0xFF4CAF50);
    case BuyRuleState::Erroneous: return QColor::fromRgb(0xFFF44336);
    // Incomplete leaves the switch to share the amber or theme accent below.
    case BuyRuleState::Incomplete: break;
    }
    return layout == EditorLayout::Canvas ? t.accent : QColor::fromRgb(t.dark ? 0xFFFBBF24 : 0xFFF59E0B);
}

MaterialIconName buyStatusIcon(BuyRuleState state)
{
    switch (state) {
    case BuyRuleState::Valid: return "check_circle";
    case BuyRuleState::Erroneous: return "error";
    case BuyRuleState::Incomplete: break;
    }
    return "info";
}

void styleEditorLabel(QLabel* label, const QFont& font, const QColor& color)
{
    // The style sheet first: setting one resolves the label's font again, which would drop a
    // weight set before it.
    const QString css = QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
    // The sheet's colour includes its alpha, so a change of translucency alone also counts as a
    // change.
    if (label->styleSheet() != css)
        label->setStyleSheet(css);
    if (label->font() != font)
        label->setFont(font);
}

// Replaces the alpha and does not multiply it: a colour at 0.5 given 0.2 ends at 0.2, not 0.1. The
// alpha must lie between 0 and 1.
QColor withAlpha(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

namespace {

// Adds the node before its children, each level one deeper. A root holding a row and a group with
// one row gives the depths 0, 1, 1, 2, so moving a row between groups changes the snapshot even if
// its content stays the same.
void appendSnapshot(RuleTreeSnapshot& out, const ConditionNode& node, int depth, const RowErrors& errors)
{
    RuleTreeSnapshotEntry e;
    e.node = &node;
    e.depth = depth;
    e.id = node.id;
    if (const auto* leaf = dynamic_cast<const ConditionLeaf*>(&node)) {
        e.tokens = leaf->tokens;
        const auto it = errors.constFind(node.id);
        // Without an entry the error stays unset, which compares as different from an empty error
        // text.
        if (it != errors.cend())
            e.error = *it;
        out.push_back(std::move(e));
        return;
    }
    const auto* group = dynamic_cast<const LogicGroup*>(&node);
    if (group)
        e.logic = group->logicType;
    // Pushed before the recursion to keep the parent ahead of its children; e is moved from here
    // on and must not be read again.
    out.push_back(std::move(e));
    if (group)
        for (const ConditionNodePtr& child : group->children)
            if (child)
                appendSnapshot(out, *child, depth + 1, errors);
}

} // namespace

// The entries hold bare node addresses that keep nothing alive, so they serve for comparing and
// must not be followed once the tree may have changed.
RuleTreeSnapshot ruleTreeSnapshot(const ConditionNode& root, const RowErrors& errors)
{
    RuleTreeSnapshot out;
    appendSnapshot(out, root, 0, errors);
    return out;
}

// Zero gives the muted "未配置"; a count of 3 gives "3 条规则" in the accent.
void styleCountPill(EditorChip* pill, int count, const QColor& accent, bool dark)
{
    const ThemeTokens& t = ThemeTokens::current();
    EditorChipLook look;
    look.height = 22;
    look.padding = 8;
    look.fontSize = 11;
    if (count == 0) {
        look.ink = t.textMuted;
        look.fill = withAlpha(t.textMuted, dark ? 0.16 : 0.1);
        pill->setContent(MaterialIconName(), localizeText(QStringLiteral("未配置")));
    } else {
        look.ink = accent;
        look.fill = withAlpha(accent, dark ? 0.2 : 0.12);
        pill->setContent(MaterialIconName(), QString::number(count) + QLatin1Char(' ') + localizeText(QStringLiteral("条规则")));
    }
    pill->setLook(look);
    pill->setInert(true);
    pill->setFocusPolicy(Qt::NoFocus);
}

ExitRulesBar::ExitRulesBar(EditorLayout layout, QWidget* parent) : QWidget(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("exitRulesBar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_arrow = new ArrowMark(this);
    m_caption = new ElidedLabel(layout == EditorLayout::Canvas ? 2 : 1, this);
    // Caption, pill and hint let the mouse through, so a click on them lands on the bar itself.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pill = new EditorChip(this);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    row->addWidget(m_caption, 1);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    // The form has no hint, so m_hint stays null there and restyle has to check it.
    if (layout == EditorLayout::Canvas) {
        m_hint = new QLabel(this);
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_hint, 0, Qt::AlignVCenter);
    }
    // Comes last because restyle uses the child widgets made above.
    setState(false, 0);
}

QString ExitRulesBar::caption() const
{
    return m_layout == EditorLayout::Form ? QStringLiteral("高级回测出场条件 (卖/盈/损 · 选股仅用买入)")
                                          : QStringLiteral("高级回测出场条件 (卖出 / 止盈 / 止损 · 选股扫描仅使用买入条件)");
}

QString ExitRulesBar::pillText() const
{
    return m_count <= 0 ? localizeText(QStringLiteral("可选"))
                        : localizeText(QStringLiteral("已设")) + QLatin1Char(' ') + QString::number(m_count) + QLatin1Char(' ')
                              + localizeText(QStringLiteral("条"));
}

QString ExitRulesBar::hintText() const
{
    if (m_layout != EditorLayout::Canvas)
        return {};
    return localizeText(m_open ? QStringLiteral("点击收起") : QStringLiteral("点击展开配置"));
}

// Restyles even when nothing changed, so calling it with the same values also picks up a new
// theme. It does not emit tapped, so a listener may call it from there.
void ExitRulesBar::setState(bool open, int count)
{
    m_open = open;
    m_count = count;
    restyle();
}

void ExitRulesBar::restyle()
{
    const ThemeTokens& t = ThemeTokens::current();
    // m_arrow is declared as a plain QWidget because ArrowMark is local to this source; the
    // constructor puts nothing else there, which makes the cast valid.
    static_cast<ArrowMark*>(m_arrow)->set(m_open, t.textMuted);
    m_caption->setTextFont(t.bodyFont(13, 600));
    m_caption->setColor(t.text);
    m_caption->setText(localizeText(caption()));
    EditorChipLook look;
    look.height = 22;
    look.padding = 9;
    look.fontSize = 11;
    look.ink = m_count > 0 ? t.primary : t.textMuted;
    // The fill derives from the ink, so both switch together between primary and muted.
    look.fill = withAlpha(look.ink, t.dark ? 0.18 : 0.1);
    m_pill->setLook(look);
    m_pill->setContent(MaterialIconName(), pillText());
    if (m_hint) {
        styleEditorLabel(m_hint, t.bodyFont(11), t.hint);
        m_hint->setText(hintText());
    }
    const QColor frame = t.border;
    if (frame != m_frame) {
        m_frame = frame;
        update();
    }
}

void ExitRulesBar::tap()
{
    Q_EMIT tapped();
}

void ExitRulesBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_frame, 1));
    p.setBrush(t.dark ? withAlpha(Qt::white, 0.04) : withAlpha(t.text, 0.03));
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ExitRulesBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the bar cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void ExitRulesBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    // Other keys go to the base class, which leaves them to the parent.
    QWidget::keyPressEvent(event);
}

} // namespace tavo
