/*
 * Wraps a QLineEdit in a box that it paints itself, with icon, label and glow. Two states drive
 * the look. m_progress runs between 0 and 1 after each focus change and blends the colours, while
 * labelFloats() switches at once and decides where label, hint and edit go. Focus changes, text
 * changes and RefreshHub lead to refresh(), which restyles the edit, places the children and
 * repaints.
 */
#include "account/ui/auth_text_field.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tavo {

namespace {
constexpr int kAuthFieldHeight = 56;
constexpr qreal kRadius = 14;
constexpr int kIconSize = 20;
constexpr int kPadLeft = 14;
constexpr int kGap = 12;
constexpr int kPadRight = 12;
constexpr int kAuthFieldTransitionMs = 200;

QColor mix(const QColor& a, const QColor& b, double t)
{
    return mixColor(a, b, t);
}

// White on dark, black on light: the base of the idle border, which borderColor() thins to 12 %.
QColor ink(bool dark) { return dark ? QColor(255, 255, 255) : QColor(0, 0, 0); }
} // namespace

AuthTextField::AuthTextField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new QLineEdit(this)),
      m_node(new TextInputFocusNode(QStringLiteral("AuthTextField"), this)), m_anim(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field as a whole lands in the edit, so forms can treat the field as one
    // control.
    setFocusProxy(m_edit);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_node->attach(m_edit);
    switch (m_options.keyboard) {
    case Keyboard::Text: break;
    case Keyboard::Email: m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase); break;
    case Keyboard::Phone: m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly); break;
    case Keyboard::Digits: m_edit->setInputMethodHints(Qt::ImhDigitsOnly); break;
    }
    setObscure(m_options.obscure);
    // The suffix is placed by hand in layoutChildren(), in this widget's coordinates, so it has to
    // be a child of the field.
    if (m_options.suffix)
        m_options.suffix->setParent(this);
    m_anim->setDuration(kAuthFieldTransitionMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
    connect(m_node, &TextInputFocusNode::focusChanged, this, [this](bool focused) {
        m_hasFocus = focused;
        m_anim->stop();
        // Starting from the current progress avoids a jump when the focus turns round midway: lost
        // at 0.4, the look fades from 0.4 to 0, not from 1.
        m_anim->setStartValue(m_progress);
        m_anim->setEndValue(focused ? 1.0 : 0.0);
        m_anim->start();
        refresh();
    });
    // The first character typed and the last one removed can change labelFloats(), and with it the
    // hint and the edit's position.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { refresh(); });
    unfocusOnTapOutside(m_edit, this);
    RefreshHub::instance().add(this, this);
    refresh();
}

AuthTextField::~AuthTextField()
{
    // Secrets do not outlive the form.
    if (m_options.obscure)
        m_edit->clear();
    // The edit goes after this part of the field and, deleted with the focus, still reports its
    // focus-out: it must not reach the half-destroyed field.
    m_node->disconnect(this);
    m_edit->disconnect(this);
    m_anim->disconnect(this);
}

QString AuthTextField::text() const { return m_edit->text(); }
void AuthTextField::setText(const QString& text) { m_edit->setText(text); }

void AuthTextField::setLabel(const QString& label)
{
    if (label == m_options.label)
        return;
    m_options.label = label;
    refresh();
}

// Changes the echo mode only. m_options.obscure keeps the value the field was built with, so the
// destructor still clears a password that is being shown in plain at that moment.
void AuthTextField::setObscure(bool obscure)
{
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

bool AuthTextField::isObscured() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

// The hint, the edit's geometry and the label's font and rect all depend on this one test; they
// must agree, or the label would lie over the typed text.
bool AuthTextField::labelFloats() const
{
    return m_hasFocus || !m_edit->text().isEmpty();
}

QColor AuthTextField::borderColor() const
{
    const ThemeTokens& t = ThemeTokens::current();
    QColor idle = ink(t.dark);
    idle.setAlphaF(0.12);
    return mix(idle, withOpacity(t.primary, 0.8), m_progress);
}

QColor AuthTextField::iconColor() const
{
    const ThemeTokens& t = ThemeTokens::current();
    return mix(QColor(0xA0, 0xAE, 0xC0), t.primary, m_progress);
}

void AuthTextField::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    styleBareLineEdit(m_edit, t.text, t.hint, withOpacity(t.primary, 0.3));
    // The "•" for every character of an obscured field.
    QString sheet = m_edit->styleSheet();
    // Added only when missing, so that repeated refreshes do not pile up copies of the rule.
    if (!sheet.contains(QLatin1String("lineedit-password-character")))
        m_edit->setStyleSheet(sheet + QStringLiteral(" QLineEdit { lineedit-password-character: 8226; }"));
    m_edit->setFont(t.bodyFont(15));
    // The resting label fills the same spot as the hint, so the hint appears only once the label
    // has moved up.
    m_edit->setPlaceholderText(labelFloats() ? localizeText(m_options.hint) : QString());
    m_edit->setAccessibleName(localizeText(m_options.label));
    layoutChildren();
    update();
}

QSize AuthTextField::sizeHint() const { return {320, kAuthFieldHeight}; }
QSize AuthTextField::minimumSizeHint() const { return {160, kAuthFieldHeight}; }

// Works inwards from the right edge: the suffix takes its size hint plus a gap of 6, and the edit
// gets the rest. At 320 x 56 without a suffix the edit runs from x 46 to 308; it is 24 high under
// a floating label and 32 high with the label resting. The minimum of 10 keeps its width positive
// in a very narrow field.
void AuthTextField::layoutChildren()
{
    int right = width() - kPadRight;
    if (QWidget* s = m_options.suffix) {
        const QSize sz = s->sizeHint();
        s->setGeometry(right - sz.width(), (height() - sz.height()) / 2, sz.width(), sz.height());
        right -= sz.width() + 6;
    }
    const int left = kPadLeft + kIconSize + kGap;
    // The edit sits under the floating label; with the label resting it fills the middle.
    const int top = labelFloats() ? 24 : 16;
    m_edit->setGeometry(left, top, qMax(10, right - left), height() - top - 8);
}

void AuthTextField::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void AuthTextField::mousePressEvent(QMouseEvent*)
{
    // Presses on the icon, the label or the padding arrive here, since they lie outside the edit,
    // and should start typing too.
    m_edit->setFocus(Qt::MouseFocusReason);
}

void AuthTextField::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the border, whose stroke grows from 1 to 1.5 px with the focus.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The focused glow: the scheme colour at 18 %, blur 10, 2 down, faded in with the focus.
    if (m_progress > 0) {
        for (int i = 4; i >= 1; --i) {
            // Four stacked rectangles imitate the blur, the widest drawn first and faintest. At
            // full focus their opacities are 0.018, 0.036, 0.054 and 0.072, which add up to the 18
            // % in the middle.
            QColor g = withOpacity(t.primary, 0.18 * m_progress * (0.25 * (5 - i)) / 2.5);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(box.translated(0, 2).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), kRadius + i * 0.5,
                              kRadius + i * 0.5);
        }
    }
    // Translucent fills: black at 20 % on dark and white at 60 % on light, rising to about 35 %
    // and 85 % with the focus.
    const QColor idleFill = t.dark ? QColor(0, 0, 0, 51) : QColor(255, 255, 255, 153);
    const QColor focusFill = t.dark ? QColor(0, 0, 0, 89) : QColor(255, 255, 255, 217);
    p.setBrush(mix(idleFill, focusFill, m_progress));
    p.setPen(QPen(borderColor(), 1.0 + 0.5 * m_progress));
    p.drawRoundedRect(box, kRadius, kRadius);

    const QRectF iconBox(kPadLeft, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintMaterialIcon(p, iconBox, m_options.icon, iconColor());

    const qreal left = kPadLeft + kIconSize + kGap;
    QFont labelFont = t.bodyFont(labelFloats() ? 12 : 14);
    p.setFont(labelFont);
    // A floating label blends towards the scheme colour with the focus; a resting one belongs to
    // an empty, unfocused field and is muted at once, even while the border is still fading.
    p.setPen(labelFloats() ? mix(t.textMuted, t.primary, m_progress) : t.textMuted);
    const QRectF labelRect = labelFloats() ? QRectF(left, 7, width() - left - kPadRight, 16)
                                           : QRectF(left, 0, width() - left - kPadRight, height());
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_options.label));
}

} // namespace tavo
