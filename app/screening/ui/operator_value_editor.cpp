/*
 * Lays out the label, operator button and value field in one row and passes the user's edits to
 * the host's callbacks. A picked operator is written to the host's holder and read back from there
 * for the button, so the holder stays the one source of it. The focus node's state is copied to a
 * flag, which starts an animation of m_focusLevel that painting uses for the frame. refresh()
 * reapplies texts, fonts and colours and then measures the row, so it must run after the child
 * widgets exist.
 */
#include "screening/ui/operator_value_editor.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/text_input_focus_node.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>

namespace tavo {

namespace {

// The colour is read at each paint, so a repaint is enough to follow a theme change.
class EditorDivider : public QWidget {
public:
    explicit EditorDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, OperatorValueEditor::kDividerHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ThemeTokens::current().divider);
    }
};

} // namespace

// The limit itself belongs to the larger set: a height of 32 gets a 36 high menu item, 31 gets 32.
// The values fill Sizes in the order of its fields, so reordering those changes their meaning
// here.
OperatorValueEditor::Sizes OperatorValueEditor::sizesFor(double height)
{
    if (height < kCompactBelow)
        return {32, 14, 14, 8, 12, 6, 16};
    return {36, 15, 18, 12, 14, 8, 18};
}

// Built once and kept for the program's life, so the returned reference stays valid. The shown
// forms must agree with displayText(), or the button would differ from the menu.
const QList<QPair<QString, QString>>& OperatorValueEditor::operators()
{
    static const QList<QPair<QString, QString>> ops = {{QStringLiteral(">"), QStringLiteral(">")},
                                                       {QStringLiteral("="), QStringLiteral("=")},
                                                       {QStringLiteral("<"), QStringLiteral("<")},
                                                       {QStringLiteral("<="), QStringLiteral("≤")},
                                                       {QStringLiteral(">="), QStringLiteral("≥")}};
    return ops;
}

QString OperatorValueEditor::displayText(const QString& code)
{
    if (code == QLatin1String(">="))
        return QStringLiteral("≥");
    if (code == QLatin1String("<="))
        return QStringLiteral("≤");
    return code;
}

OperatorValueEditor::OperatorValueEditor(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("OperatorValueEditor"));
    setAttribute(Qt::WA_Hover);
    const Sizes s = sizesFor(m_options.height);
    setFixedHeight(int(m_options.height));
    if (m_options.width)
        setFixedWidth(int(*m_options.width));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(4);
    // Without a label both the label and its divider stay null, and the later code tests m_label
    // before using either.
    if (m_options.label) {
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("OperatorValueEditorLabel"));
        row->addWidget(m_label);
        m_labelDivider = new EditorDivider(this);
        row->addWidget(m_labelDivider, 0, Qt::AlignVCenter);
    }
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("OperatorValueEditorOperator"));
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setContentsMargins(int(s.operatorPadding), 0, int(s.operatorPadding), 0);
    // The menu is built anew for each click, so it takes the theme's current font. popup() returns
    // at once and does not wait for a choice.
    connect(m_button, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
    });
    row->addWidget(m_button);
    m_valueDivider = new EditorDivider(this);
    row->addWidget(m_valueDivider, 0, Qt::AlignVCenter);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("OperatorValueEditorValue"));
    m_value->setFrame(false);
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setText(m_options.text);
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_value->setTextMargins(int(s.valuePadding), 0, int(s.valuePadding), 0);
    // textEdited is sent for the user's edits and not for setText(), so filling the field from
    // code does not call the host back.
    connect(m_value, &QLineEdit::textEdited, this, [this] {
        if (m_options.onValueChanged)
            m_options.onValueChanged();
    });
    connect(m_value, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted();
    });
    row->addWidget(m_value, 1);

    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kLookMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_focusLevel = v.toDouble();
        update();
    });
    // Keeps the button right when the host changes the operator itself.
    if (m_options.op)
        connect(m_options.op, &ChangeNotifier::changed, this, [this] { syncOperator(); });
    // Needs the value field and the animation made above: the node attaches to the one and a focus
    // change starts the other. With no focus yet it returns early, hence the separate refresh()
    // below.
    setFocusNode(m_options.focusNode);
    RefreshHub::instance().add(this, this);
    refresh();
}

OperatorValueEditor::~OperatorValueEditor()
{
    // Cut before the base class deletes the child widgets, so that a focus change during that
    // cannot reach a half-destroyed editor.
    disconnect(m_nodeConnection);
}

void OperatorValueEditor::setFocusNode(TextInputFocusNode* node)
{
    // The old node is let go first, otherwise both would drive the focused flag. A null node is
    // allowed and leaves the editor unfocused.
    disconnect(m_nodeConnection);
    m_node = node;
    m_options.focusNode = node;
    if (node) {
        node->attach(m_value);
        m_nodeConnection = connect(node, &TextInputFocusNode::focusChanged, this, [this](bool) { followFocus(); });
    }
    // The new node may already differ from the flag, and no signal would tell of it.
    followFocus();
}

void OperatorValueEditor::followFocus()
{
    const bool focused = m_node && m_node->hasFocus();
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_anim->stop();
    // Starts from the level reached so far: focus that returns while the frame has faded to 0.4
    // runs from 0.4 to 1 without a jump.
    m_anim->setStartValue(m_focusLevel);
    m_anim->setEndValue(focused ? 1.0 : 0.0);
    m_anim->start();
    // The label's colour depends on the flag and is set in refresh(), not during painting.
    refresh();
}

QMenu* OperatorValueEditor::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("OperatorValueEditorMenu"));
    // Frees the menu once it closes. As a child of the editor it would otherwise live on, one more
    // for each click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(50);
    menu->setMaximumWidth(70);
    const Sizes s = sizesFor(m_options.height);
    QFont f = ThemeTokens::current().bodyFont(s.menuTextSize, 600);
    menu->setFont(f);
    // Takes 8 off the size's item height: 36 becomes 28 and the compact 32 becomes 24.
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; padding: 0 14px; }").arg(int(s.menuItemHeight) - 8));
    for (const auto& [code, shown] : operators()) {
        QAction* a = menu->addAction(shown);
        a->setData(code);
        // A plain copy for the lambda, as C++17 does not let a lambda capture a structured
        // binding.
        const QString c = code;
        connect(a, &QAction::triggered, this, [this, c] { pickOperator(c); });
    }
    return menu;
}

void OperatorValueEditor::pickOperator(const QString& code)
{
    if (m_options.op)
        m_options.op->setValue(code);
    // Called directly as well, so the button does not depend on the holder sending a change. The
    // host's callback comes last, after the holder was given the new code.
    syncOperator();
    if (m_options.onOperatorChanged)
        m_options.onOperatorChanged(code);
}

void OperatorValueEditor::syncOperator()
{
    const Sizes s = sizesFor(m_options.height);
    // Without a holder the code is empty and the button shows just its arrow; with ">=" it reads
    // "≥ ▾".
    const QString code = m_options.op ? m_options.op->value() : QString();
    m_button->setText(displayText(code) + QStringLiteral(" ▾"));
    m_button->setToolTip(localizeText(QStringLiteral("选择操作符")));
    QFont f = ThemeTokens::current().numberFont(s.menuTextSize, 700);
    m_button->setFont(f);
}

void OperatorValueEditor::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const Sizes s = sizesFor(m_options.height);
    if (m_label) {
        m_label->setText(localizeText(*m_options.label));
        m_label->setFont(t.bodyFont(isCompact() ? 12 : 13, 500));
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, m_focused ? t.primary : t.textMuted);
        m_label->setPalette(pal);
    }
    m_value->setPlaceholderText(localizeText(m_options.hint));
    QFont vf = t.numberFont(s.hintSize + 1, 700);
    m_value->setFont(vf);
    styleBareLineEdit(m_value, t.text, t.textMuted, withOpacity(t.primary, 0.3));
    // Half the operator padding goes on each side, 6 for the larger set and 4 for the compact one.
    // The colour is written with its alpha.
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; padding: 0 %2px; }")
                                .arg(t.text.name(QColor::HexArgb))
                                .arg(int(s.operatorPadding) / 2));
    // Must come before fitWidth(), which measures the button and so needs its final text and font.
    // The value field's font and hint are set above for the same reason.
    syncOperator();
    fitWidth();
    update();
}

void OperatorValueEditor::fitWidth()
{
    // The given width holds unless the label, the operator and the hint would not fit in it:
    // a value field narrower than its hint shows an empty box.
    const Sizes s = sizesFor(m_options.height);
    const QMargins m = layout()->contentsMargins();
    const int gap = layout()->spacing();
    int needed = m.left() + m.right() + m_button->sizeHint().width();
    if (m_label)
        needed += m_label->sizeHint().width() + gap + m_labelDivider->sizeHint().width() + gap;
    needed += gap + m_valueDivider->sizeHint().width() + gap;
    const QFontMetrics fm(m_value->font());
    // A hint shorter than three digits still leaves room for "000".
    const int text = std::max(fm.horizontalAdvance(m_value->placeholderText()), fm.horizontalAdvance(QStringLiteral("000")));
    needed += text + 2 * int(s.valuePadding) + 16; // and the line edit's own margins
    // Worked out from the host's width and not from the present one, so the editor can shrink
    // again: with 120 given, a need of 138 widens it to 138, and a later need of 110 brings it
    // back to 120. Without a given width nothing is fixed here.
    const int width = std::max(needed, m_options.width ? int(*m_options.width) : 0);
    if (m_options.width && width != this->width())
        setFixedWidth(width);
}

QSize OperatorValueEditor::sizeHint() const
{
    // The fixed width also sets the minimum width, so the hint reports the widened size when
    // fitWidth() had to enlarge the editor.
    return {m_options.width ? std::max(int(*m_options.width), minimumWidth()) : 125, int(m_options.height)};
}

void OperatorValueEditor::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = 8;
    // The glow takes the shadow's place from the first step of the animation, and the light
    // theme's shadow returns when the level is back at 0.
    if (m_focusLevel > 0) {
        QColor glow = t.primary;
        glow.setAlphaF(0.18 * m_focusLevel);
        p.setPen(QPen(glow, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 1, radius + 1);
    } else if (!t.dark) {
        QColor shadow(0, 0, 0, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(box.translated(0, 1), radius, radius);
    }
    QColor idle = t.textMuted;
    idle.setAlphaF(0.45);
    const QColor border = mixColor(idle, t.primary, m_focusLevel);
    p.setBrush(t.fieldFill);
    // The border grows with the focus from 0.6 to 1.2, and is 0.9 half-way.
    p.setPen(QPen(border, 0.6 + 0.6 * m_focusLevel));
    p.drawRoundedRect(box, radius, radius);
}

// Presses on the label and the dividers arrive here too, since those widgets leave them to their
// parent.
void OperatorValueEditor::mousePressEvent(QMouseEvent* event)
{
    // A tap on the frame outside the value field takes the focus away from it.
    if (m_node && !m_value->geometry().contains(event->position().toPoint()))
        m_node->unfocus();
    QWidget::mousePressEvent(event);
}

} // namespace tavo
