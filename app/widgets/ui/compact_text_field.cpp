/*
 * Paints a rounded, tinted box and lets QLineEdit draw its text and cursor on top. The constructor
 * fixes what does not change, such as size, alignment and focus node, while refresh() sets font,
 * colours and placeholder and can run again on a theme or language change. A given height changes
 * three things together: the corner radius, the text's line height and the size hint.
 */
#include "widgets/ui/compact_text_field.h"

#include "theme/colors.h"
#include "widgets/responsive_layout.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/text_input_focus_node.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
constexpr int kFieldPadH = 10;
constexpr int kFieldPadV = 8; // without a given height; with one the text sits in its middle
constexpr qreal kFontSize = 14;

QColor mutedTint(bool dark)
{
    QColor c = mutedColor(dark);
    c.setAlphaF(dark ? 0.22 : 0.18);
    return c;
}
} // namespace

CompactTextField::CompactTextField(Options options, QWidget* parent)
    : QLineEdit(parent), m_options(std::move(options))
{
    // A node made here is a child of the field and is deleted with it. An owner's node is held
    // through a guarded pointer, which turns null if the owner deletes it first.
    if (m_options.focusNode) {
        m_node = m_options.focusNode;
    } else {
        m_node = new TextInputFocusNode(QStringLiteral("StyledTextField"), this);
        m_ownsNode = true;
    }
    m_node->attach(this);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAlignment(m_options.alignment | Qt::AlignVCenter);
    setTextMargins(kFieldPadH, 0, kFieldPadH, 0);
    // These hints steer on-screen keyboards; they do not reject characters, so owners still have
    // to check the text.
    switch (m_options.keyboardType) {
    case KeyboardType::Text: break;
    case KeyboardType::Number: setInputMethodHints(Qt::ImhDigitsOnly); break;
    case KeyboardType::Decimal: setInputMethodHints(Qt::ImhFormattedNumbersOnly); break;
    }
    if (m_options.width)
        setFixedWidth(int(std::lround(*m_options.width)));
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_options.height)
        setFixedHeight(int(std::lround(*m_options.height)));
    // The owner's callback runs before the focus is dropped, so it sees the field still focused.
    // Search and Next leave the focus where it is.
    connect(this, &QLineEdit::returnPressed, this, [this]() {
        if (m_options.onSubmitted)
            m_options.onSubmitted(text());
        if (m_options.inputAction == InputAction::Done)
            clearFocus();
    });
    unfocusOnTapOutside(this);
    RefreshHub::instance().add(this, this);
    refresh();
}

qreal CompactTextField::cornerRadius() const
{
    return m_options.height ? UiRadii::medium : ThemeTokens::current().data.extension.radiusMd;
}

void CompactTextField::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The last colour is the accent at 77 of 255, about 30 % alpha.
    styleBareLineEdit(this, t.text, t.textMuted, QColor(t.primary.red(), t.primary.green(), t.primary.blue(), 77));
    ThemeTextStyle style = t.numberStyle.withSize(kFontSize);
    // A fixed height leaves no room for the style's extra line spacing, so the text gets a line
    // height of 1.
    if (m_options.height)
        style = style.withHeight(1.0);
    setFont(style.toFont(t.textScale));
    setPlaceholderText(localizeText(m_options.hint));
    updateGeometry();
    update();
}

// Without given sizes, a font 20 px high with 8 px average characters yields 12 * 8 + 20 = 116 by
// 20 + 16 = 36.
QSize CompactTextField::sizeHint() const
{
    const QFontMetricsF fm(font());
    const int h = m_options.height ? int(std::lround(*m_options.height)) : int(std::ceil(fm.height() + 2 * kFieldPadV));
    const int w = m_options.width ? int(std::lround(*m_options.width)) : int(std::ceil(fm.averageCharWidth() * 12 + 2 * kFieldPadH));
    return {w, h};
}

QSize CompactTextField::minimumSizeHint() const
{
    const QSize s = sizeHint();
    // A field of free width may shrink to 36 px: both side paddings and 16 px of text.
    return {m_options.width ? s.width() : 2 * kFieldPadH + 16, s.height()};
}

void CompactTextField::paintEvent(QPaintEvent* event)
{
    const ThemeTokens& t = ThemeTokens::current();
    {
        // The inner scope ends this painter before QLineEdit opens its own; two painters cannot be
        // active on one widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = hasFocus();
        const qreal w = focused ? 1.5 : 1.0;
        // Half the stroke is taken off each side, so the 1.5 px focus outline is not clipped at
        // the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        const qreal r = std::min(cornerRadius(), box.height() / 2);
        p.setPen(QPen(focused ? t.primary : borderColor(t.dark), w));
        p.setBrush(isEnabled() ? mutedTint(t.dark) : Qt::transparent);
        p.drawRoundedRect(box, r, r);
    }
    QLineEdit::paintEvent(event);
}

void CompactTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The outline's colour and width depend on the focus, so the whole box is repainted, not just
    // the cursor.
    update();
}

void CompactTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace tavo
