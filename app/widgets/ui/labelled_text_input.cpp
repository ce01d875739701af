/*
 * Paints a pill with a label and a separator and keeps a frameless line edit at its right end. The
 * line edit owns the text and the focus; a filter on it reports focus changes to onFocusChanged(),
 * which adds or removes the glow and repaints. refresh() reapplies everything taken from the theme
 * and the language, then fixes the width to sizeHint(). sizeHint(), layoutChildren() and
 * paintEvent() each work out the row from the same constants and must stay in step.
 */
#include "widgets/ui/labelled_text_input.h"

#include "theme/colors.h"
#include "widgets/ui/box_shadow_effect.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/text_input_focus_node.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr qreal kInputPadH = 10;
constexpr qreal kInputGap = 6;
constexpr qreal kSeparatorHeight = 14;
constexpr qreal kLabelSize = 12;
constexpr qreal kInputSize = 13;

// Calls back on each focus change of the object it is installed on. Returning false lets the event
// go on to that object, which still needs it for its cursor and selection. Qt has moved the focus
// by the time it sends these events, so hasFocus() gives the new state inside the callback.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            m_fn();
        return false;
    }

private:
    std::function<void()> m_fn;
};
} // namespace

// A width of 60 gives 44; 40 would give 24 and is raised to 34; 100 would give 84 and is cut to
// 70.
int LabelledTextInput::inputWidthFor(std::optional<double> width)
{
    if (!width)
        return 40;
    return int(std::lround(std::clamp(*width - 16, 34.0, 70.0)));
}

LabelledTextInput::LabelledTextInput(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    m_input = new QLineEdit(this);
    m_input->setAlignment(Qt::AlignCenter);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->setFixedWidth(inputWidthFor(m_options.width));
    switch (m_options.keyboardType) {
    case KeyboardType::Text: break;
    case KeyboardType::Number: m_input->setInputMethodHints(Qt::ImhDigitsOnly); break;
    case KeyboardType::Decimal: m_input->setInputMethodHints(Qt::ImhFormattedNumbersOnly); break;
    }
    // Keyboard action "done": Enter ends the editing.
    connect(m_input, &QLineEdit::returnPressed, m_input, [this]() { m_input->clearFocus(); });
    m_input->installEventFilter(new FocusWatcher(this, [this]() { onFocusChanged(); }));
    unfocusOnTapOutside(m_input, this);
    // Focus given to the pill by code or by the Tab key lands in the input.
    setFocusProxy(m_input);
    setFixedHeight(int(std::lround(m_options.height)));
    setCursor(Qt::IBeamCursor);
    RefreshHub::instance().add(this, this);
    // Runs last, as it needs the input and its fixed width to size the pill.
    refresh();
}

bool LabelledTextInput::inputHasFocus() const
{
    return m_input->hasFocus();
}

void LabelledTextInput::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    QColor selection = t.primary;
    selection.setAlphaF(0.3);
    styleBareLineEdit(m_input, t.text, t.textMuted, selection);
    // Set before layoutChildren() below, which takes the input's height from this font.
    m_input->setFont(t.numberFont(kInputSize));
    const QString label = m_options.label;
    // The texts are compared before they are localised.
    const bool showHint = !m_options.hint.isEmpty() && m_options.hint != label;
    m_input->setPlaceholderText(showHint ? localizeText(m_options.hint) : QString());
    onFocusChanged();
    setFixedWidth(sizeHint().width());
    layoutChildren();
    update();
}

// Brings the glow in line with the focus. refresh() calls it too, so a glow already shown takes
// the new theme's colour.
void LabelledTextInput::onFocusChanged()
{
    const ThemeTokens& t = ThemeTokens::current();
    if (m_input->hasFocus()) {
        if (!m_glow) {
            m_glow = new BoxShadowEffect(this);
            // The widget owns the effect from here on; m_glow only refers to it.
            setGraphicsEffect(m_glow);
        }
        QColor glow = t.primary;
        glow.setAlphaF(0.18);
        m_glow->setShadows({BoxShadow{glow, QPointF(0, 1), 6, 0}});
        m_glow->setRadius(height() / 2.0);
    } else if (m_glow) {
        setGraphicsEffect(nullptr); // deletes it
        // Cleared together with the effect, so the next focus makes a new one instead of using a
        // deleted one.
        m_glow = nullptr;
    }
    update();
}

QSize LabelledTextInput::sizeHint() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFontMetricsF fm(t.bodyFont(kLabelSize, 500));
    const qreal labelW = std::ceil(fm.horizontalAdvance(localizeText(m_options.label)));
    // A label 25 wide and an input of 40 give 10 + 25 + 6 + 1 + 6 + 40 + 10 = 98, where the 1 is
    // the separator.
    const qreal w = kInputPadH + labelW + kInputGap + 1 + kInputGap + m_input->width() + kInputPadH;
    return {int(std::ceil(w)), int(std::lround(m_options.height))};
}

void LabelledTextInput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void LabelledTextInput::layoutChildren()
{
    // The row is sized to its content and centred in the pill.
    const int inputW = m_input->width();
    const int inputH = std::min(height(), int(std::ceil(QFontMetricsF(m_input->font()).height() + 4)));
    // Counted from the right edge. At the hinted width of 98 the input starts at 98 - 10 - 40 =
    // 48, just after the label, separator and gaps; at 118 half of the spare 20 is taken off as
    // well, giving 58.
    const int x = width() - int(kInputPadH) - inputW - std::max(0, (width() - sizeHint().width()) / 2);
    m_input->setGeometry(x, (height() - inputH) / 2, inputW, inputH);
}

void LabelledTextInput::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool focused = m_input->hasFocus();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = focused ? 1.2 : 1.0;
    // Drawn inward by half the pen, so the thicker focused outline is not cut at the widget's
    // edge.
    const QRectF pill = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const qreal r = pill.height() / 2;
    p.setPen(QPen(focused ? t.primary : borderColor(t.dark), bw));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(pill, r, r);

    const QFont labelFont = t.bodyFont(kLabelSize, 500);
    const QFontMetricsF fm(labelFont);
    const QString label = localizeText(m_options.label);
    const qreal labelW = std::ceil(fm.horizontalAdvance(label));
    // The same half of the spare width as in layoutChildren(), so label and input move together.
    const qreal left = std::max<qreal>(0, (width() - sizeHint().width()) / 2.0) + kInputPadH;
    p.setFont(labelFont);
    p.setPen(focused ? t.primary : t.textMuted);
    p.drawText(QRectF(left, 0, labelW + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    // The half point puts the 1-wide line on a whole column: 41.5 covers 41 to 42.
    const qreal sepX = left + labelW + kInputGap + 0.5;
    p.setPen(QPen(borderColor(t.dark), 1));
    p.drawLine(QPointF(sepX, (height() - kSeparatorHeight) / 2), QPointF(sepX, (height() + kSeparatorHeight) / 2));
}

void LabelledTextInput::mousePressEvent(QMouseEvent* event)
{
    // A press on the label or the padding starts editing too.
    m_input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

} // namespace tavo
