/*
 * Shows a modal-style question card with a cancel and a confirm button, and optionally a phrase
 * that has to be typed before confirm works. The constructor builds the widgets once, and
 * refresh() then fills in texts, fonts and colours, again after a theme or language change. Typing
 * in the phrase field runs updateEnabled(), which compares the text with the localised phrase and
 * switches the confirm button. showConfirmDialog() wraps all this for callers: it turns the
 * dialog's closing into true, false or no answer.
 */
#include "widgets/ui/confirm_dialog.h"

#include "theme/colors.h"
#include "theme/ui/text_shadow_effect.h"
#include "widgets/responsive_layout.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

constexpr int kOvershootRoom = 18; // the card grows a little past full size while it opens
constexpr int kConfirmPadH = 22;
constexpr int kPadTop = 22;
constexpr int kPadBottom = 18;
constexpr int kButtonHeight = 40;
constexpr int kFieldHeight = 38;

QColor grey(bool dark) { return QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096); }

// The card: the surface colour, a 0.8 px muted outline, large corners and the card shadows.
class DialogCard : public QWidget, public CardOutline {
public:
    explicit DialogCard(QWidget* parent) : QWidget(parent) {}
    // The room kept around the card for its shadows. It is measured on the light theme's shadows
    // whatever the current theme, because the constructor reads it once for width and margins, and
    // painting must still agree after a theme switch. The cast rounds down and the 2 px make up
    // for it: an extent of 23.7 gives 25.
    int shadowMargin() const { return int(boxShadowExtent(themeCardShadows(false))) + 2; }
    QPainterPath cardOutline() const override
    {
        // The same inset as in paintEvent(), so the outline given to the dialog matches the card
        // that is drawn.
        const int m = shadowMargin();
        return roundedCardOutline(QRectF(rect()).adjusted(m, m, -m, -m), UiRadii::large);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int m = shadowMargin();
        const QRectF box = QRectF(rect()).adjusted(m, m, -m, -m);
        const qreal r = UiRadii::large;
        // Shadows go first, so the card's surface covers the part that lies under it.
        paintBoxShadows(p, box, r, themeCardShadows(t.dark, t.scheme));
        p.setBrush(t.surface);
        p.setPen(QPen(mutedColor(t.dark), 0.8));
        // Half of the 0.8 px pen is taken off each side, which keeps the line inside the box.
        p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), r, r);
    }
};

// A button of the card's action row: outlined (cancel) or filled (confirm).
class ActionButton : public QAbstractButton {
public:
    ActionButton(bool filled, QWidget* parent) : QAbstractButton(parent), m_filled(filled)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(kButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Has an effect on the filled kind alone; refresh() calls it for the confirm button before the
    // dialog is shown.
    void setFill(const QColor& fill) { m_fill = fill; update(); }
    // The width is a mere wish: both buttons sit in the row with equal stretch and share its
    // width.
    QSize sizeHint() const override { return {100, kButtonHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = UiRadii::medium;
        const bool on = isEnabled();
        const bool hover = on && underMouse();
        QColor ink;
        if (m_filled) {
            // A disabled button drops the action colour for a neutral wash, so it does not look
            // ready to press. Pressed is tested before hover, since the pointer is usually over a
            // button while it is held down.
            QColor fill = on ? m_fill : (t.dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.08));
            if (on && isDown())
                fill = fill.darker(112);
            else if (hover)
                fill = fill.lighter(108);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r, radius, radius);
            ink = on ? QColor(Qt::white) : (t.dark ? withOpacity(Qt::white, 0.30) : withOpacity(Qt::black, 0.26));
        } else {
            // The hover wash goes under the outline drawn next, and is about twice as strong while
            // pressed.
            if (hover || isDown()) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.dark ? withOpacity(Qt::white, isDown() ? 0.10 : 0.05) : withOpacity(Qt::black, isDown() ? 0.07 : 0.035));
                p.drawRoundedRect(r, radius, radius);
            }
            p.setPen(QPen(borderColor(t.dark), 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
            ink = grey(t.dark);
        }
        // On the filled button the ring is white and 2 px inside, where it stands out from the
        // fill; on the outlined one it is the accent colour and lies almost on the border.
        if (hasFocus() && on) {
            p.setPen(QPen(withOpacity(m_filled ? QColor(Qt::white) : t.primary, m_filled ? 0.7 : 0.8), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(m_filled ? 2 : 0.6, m_filled ? 2 : 0.6, m_filled ? -2 : -0.6, m_filled ? -2 : -0.6),
                radius - 1, radius - 1);
        }
        p.setPen(ink);
        p.setFont(t.bodyFont(14, m_filled ? 600 : 500));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_filled;
    QColor m_fill;
};

// The phrase field: 38 px, a faint fill, medium corners, a thin border that thickens in the
// action colour while focused.
class PhraseBox : public QWidget {
public:
    // The edit arrives without a parent; adding it to this layout makes the box its parent and
    // owner. The 1 px margins keep it off the border painted here.
    PhraseBox(QLineEdit* edit, QWidget* parent) : QWidget(parent), m_edit(edit)
    {
        setFixedHeight(kFieldHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(1, 1, 1, 1);
        row->addWidget(edit);
        edit->installEventFilter(this);
    }
    void setFocusColor(const QColor& c) { m_focus = c; update(); }

protected:
    // The border belongs to this box but depends on the edit's focus, so the box watches the
    // edit's events and repaints. It consumes nothing: the event still reaches the edit.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = m_edit->hasFocus();
        const qreal w = focused ? 1.2 : 0.8;
        // The inset follows the pen: 0.6 px while focused, 0.4 px otherwise, so the outer edge of
        // the line stays put as it thickens.
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setBrush(t.dark ? withOpacity(Qt::white, 0.06) : withOpacity(Qt::black, 0.04));
        p.setPen(QPen(focused ? m_focus : borderColor(t.dark), w));
        p.drawRoundedRect(r, UiRadii::medium, UiRadii::medium);
    }

private:
    QLineEdit* m_edit;
    QColor m_focus;
};

// The optional icon: the glyph on a round 12 % tint of its colour.
class IconBadge : public QWidget {
public:
    IconBadge(MaterialIconName icon, const QColor& color, QWidget* parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, 0.12));
        p.drawEllipse(QRectF(rect()));
        // 12 px off each side of the 48 px badge leave a 24 px glyph.
        paintMaterialIcon(p, QRectF(rect()).adjusted(12, 12, -12, -12), m_icon, m_color);
    }

private:
    MaterialIconName m_icon;
    QColor m_color;
};

// Prepares plain text for a rich-text label. Escaping comes first; the other way round, the
// inserted break tags would be escaped too and appear as text.
QString escaped(const QString& s)
{
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

ConfirmDialog::ConfirmDialog(QWidget* context, ConfirmDialogOptions options)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("ConfirmDialog"), kTransitionMs,
                                            false, overshootCurve()}),
      m_options(std::move(options))
{
    auto* outer = new QVBoxLayout(this);
    // The card is animated with an overshoot, and without this margin the dialog's edge would cut
    // it off at its largest.
    outer->setContentsMargins(kOvershootRoom, kOvershootRoom, kOvershootRoom, kOvershootRoom);
    auto* card = new DialogCard(this);
    m_card = card;
    outer->addWidget(card);
    const int m = card->shadowMargin();
    // The fixed width includes the shadow room on both sides, so the visible card comes out
    // exactly cardWidth() wide. The content margins below start from the same m for that reason.
    card->setFixedWidth(cardWidth() + 2 * m);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(m + kConfirmPadH, m + kPadTop, m + kConfirmPadH, m + kPadBottom);
    col->setSpacing(0);
    if (!m_options.icon.isNull()) {
        auto* badge = new IconBadge(m_options.icon, m_options.iconColor, card);
        badge->setObjectName(QStringLiteral("confirmIcon"));
        col->addWidget(badge, 0, Qt::AlignHCenter);
        col->addSpacing(12);
    }
    m_title = new QLabel(card);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_content = new QLabel(card);
    m_content->setAlignment(Qt::AlignCenter);
    m_content->setWordWrap(true);
    // refresh() wraps the text in markup to set its line height, so the label must read it as rich
    // text.
    m_content->setTextFormat(Qt::RichText);
    col->addWidget(m_title);
    col->addSpacing(10);
    col->addWidget(m_content);

    // The prompt, edit and box are created together or not at all. Elsewhere a null test on one of
    // them stands for all three.
    if (requiresPhrase()) {
        col->addSpacing(16);
        m_prompt = new QLabel(card);
        m_prompt->setWordWrap(true);
        m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        col->addWidget(m_prompt);
        col->addSpacing(8);
        m_phraseEdit = new QLineEdit;
        m_phraseEdit->setObjectName(QStringLiteral("confirmPhrase"));
        m_phraseEdit->setFrame(false);
        auto* box = new PhraseBox(m_phraseEdit, card);
        m_phraseBox = box;
        col->addWidget(box);
        // The confirm button is judged again after each change of the text, including changes made
        // by code.
        connect(m_phraseEdit, &QLineEdit::textChanged, this, [this]() { updateEnabled(); });
    }

    col->addSpacing(20);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* cancel = new ActionButton(false, card);
    auto* confirm = new ActionButton(true, card);
    m_cancel = cancel;
    m_confirm = confirm;
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    col->addLayout(row);
    connect(cancel, &QAbstractButton::clicked, this, [this]() { closeWithResult(QDialog::Rejected); });
    // The condition is checked once more at the click, so the dialog cannot be accepted on a stale
    // button state.
    connect(confirm, &QAbstractButton::clicked, this, [this]() {
        if (isConfirmEnabled())
            closeWithResult(QDialog::Accepted);
    });

    setAnimatedWidget(card);
    RefreshHub::instance().add(this, this);
    // refresh() uses the labels and buttons without null tests, so it comes after they have been
    // built.
    refresh();
    // With a phrase the user can type straight away. Otherwise the dialog itself takes the focus,
    // and neither button starts out with a focus ring.
    if (m_phraseEdit)
        m_phraseEdit->setFocus();
    else
        setFocus();
}

// A phrase of nothing but spaces counts as none. It would be trimmed to an empty text, which an
// untouched field already matches.
bool ConfirmDialog::requiresPhrase() const
{
    return m_options.confirmPhrase && !m_options.confirmPhrase->trimmed().isEmpty();
}

// Pixels from line to line: when scaled(14) gives 14, that is 14 * 1.45 = 20.3.
double ConfirmDialog::contentLineHeight() const
{
    return ThemeTokens::current().scaled(14) * 1.45;
}

int ConfirmDialog::cardWidth() const
{
    return requiresPhrase() ? kPhraseWidth : kWidth;
}

// The expected phrase is localised at each call, so it follows the language. Typing "  delete "
// satisfies "delete", while "Delete" does not.
bool ConfirmDialog::isConfirmEnabled() const
{
    if (!requiresPhrase())
        return true;
    // Exact and case-sensitive once both sides are trimmed.
    return m_phraseEdit && m_phraseEdit->text().trimmed() == localizeText(*m_options.confirmPhrase).trimmed();
}

// Called on typing and at the end of refresh(), the two moments at which the answer can change.
void ConfirmDialog::updateEnabled()
{
    m_confirm->setEnabled(isConfirmEnabled());
    if (m_phraseBox)
        m_phraseBox->update();
}

// Safe to repeat: it derives texts and colours afresh from the options and the current theme, and
// leaves what the user has typed alone.
void ConfirmDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    const QColor danger = t.danger;
    // An explicit colour wins over the danger flag, and the theme's accent is the fallback. The
    // result colours the confirm button, the phrase field's focus border and its selection.
    const QColor action = m_options.confirmColor ? *m_options.confirmColor
                          : m_options.danger     ? danger
                                                 : themeAccentColor(dark, t.scheme);

    m_title->setFont(themeTitleTextStyle(dark, t.scheme).withSize(16).toFont(t.textScale));
    applyTextShadows(m_title, themeTitleTextStyle(dark, t.scheme));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(m_options.title));

    m_content->setFont(themeBodyTextStyle(dark, false, t.scheme).withSize(14).toFont(t.textScale));
    m_content->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    // Lines 1.45 times the text size apart. A percentage would multiply the font's own line
    // spacing (already about 1.4 for CJK faces), so the height is given in pixels.
    const double lineHeight = contentLineHeight();
    // The callback, when given, takes precedence over the fixed text and runs at each refresh, so
    // it can build its text anew in the current language.
    const QString content = m_options.localizedContent ? m_options.localizedContent() : localizeText(m_options.content);
    m_content->setText(QStringLiteral("<div style=\"-qt-line-height-type:fixed; line-height:%1px;\">%2</div>")
                           .arg(QString::number(lineHeight, 'f', 1), escaped(content)));
    // The test is on the bare content, since the wrapped text is not empty even when the content
    // is. The 10 px gap above the label remains.
    m_content->setVisible(!content.isEmpty());

    if (m_prompt) {
        // Localised and trimmed just as in isConfirmEnabled(), so what the prompt shows is what
        // the check accepts.
        const QString phrase = localizeText(*m_options.confirmPhrase).trimmed();
        QFont f = t.bodyFont(12, 600);
        m_prompt->setFont(f);
        const QColor promptInk = m_options.danger ? danger : grey(dark);
        m_prompt->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(promptInk.name()));
        // One text, so a server override can replace the whole line.
        m_prompt->setText(localizeText(QStringLiteral("请在下方输入“") + phrase + QStringLiteral("”以继续：")));

        m_phraseEdit->setPlaceholderText(phrase);
        m_phraseEdit->setFont(t.bodyFont(13.5, 600));
        const QColor ink = QColor::fromRgba(dark ? 0xFFE2E8F0 : 0xFF2D3748);
        // Alpha 90 of 255 makes the selection a tint of about 35 % of the action colour, through
        // which the field's fill still shows.
        m_phraseEdit->setStyleSheet(QStringLiteral(
            "QLineEdit, QLineEdit:focus { background: transparent; border: none; padding: 0 10px; color: %1;"
            " selection-background-color: %2; }")
                                        .arg(ink.name(), QStringLiteral("rgba(%1, %2, %3, 90)").arg(action.red()).arg(action.green()).arg(action.blue())));
        // The style sheet names no placeholder colour, so that goes through the palette, which is
        // read after the sheet has been set.
        QPalette pal = m_phraseEdit->palette();
        pal.setColor(QPalette::PlaceholderText, withOpacity(grey(dark), 0.45));
        m_phraseEdit->setPalette(pal);
        // The cast holds because the constructor stores a PhraseBox in m_phraseBox whenever it
        // creates m_prompt. The cast to ActionButton below rests on the same kind of pairing.
        static_cast<PhraseBox*>(m_phraseBox)->setFocusColor(action);
    }

    m_cancel->setText(localizeText(m_options.cancelLabel));
    m_confirm->setText(localizeText(m_options.confirmLabel));
    static_cast<ActionButton*>(m_confirm)->setFill(action);
    m_cancel->update();
    // The phrase may have changed with the language, so text typed earlier is compared again.
    updateEnabled();
    if (m_card)
        m_card->update();
}

// Opens the dialog and reports once it has closed. A receiver ties the callback to an object's
// life: if that object is gone by then, nothing is called. Without a receiver the callback runs in
// any case, so whatever it captures must last until then.
ConfirmDialog* showConfirmDialog(QWidget* context, ConfirmDialogOptions options,
    std::function<void(std::optional<bool>)> onResult, QObject* receiver)
{
    auto* dialog = new ConfirmDialog(context, std::move(options));
    QPointer<QObject> guard = receiver;
    // A null guard alone could mean either that no receiver was given or that it has been
    // destroyed; this flag tells the two apart.
    const bool guarded = receiver != nullptr;
    QObject::connect(dialog, &BarrierDialog::closed, [onResult, guard, guarded](std::optional<int> result) {
        if (!onResult || (guarded && !guard))
            return;
        // No result means the dialog closed without a button's decision and is passed on as
        // nullopt, distinct from the false that cancel gives.
        if (!result)
            onResult(std::nullopt);
        else
            onResult(*result == QDialog::Accepted);
    });
    // Shown after the connection is made, so no closing can go unreported.
    dialog->present();
    return dialog;
}

} // namespace tavo
