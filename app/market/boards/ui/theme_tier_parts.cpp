/*
 * Fetches a theme's tier ladder and draws the small pieces it is shown with. The request turns an
 * answer, a server error or a failure to send into one ThemeTierOutcome for the caller. The
 * widgets paint themselves from a look or from the current theme tokens, and the free helpers
 * build labels whose colours are fixed when they are made. Stock views keep their line widgets in
 * lists, and tierTexts reads the shown texts back out of them. After a theme change, colours held
 * in a widget must be set again, while those read during painting follow by themselves.
 */
#include "market/boards/ui/theme_tier_parts.h"

#include "market/boards/ui/board_palette.h"
#include "net/api_client.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/sideways_wheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <exception>

namespace tavo {

// The outcome has three shapes: a ladder, an error, or neither when the answer came but its data
// was no object. A caller has to handle the third as well, since neither optional is set then.
void requestThemeTierLadder(QObject* context, const Json& query, std::function<void(const ThemeTierOutcome&)> done)
{
    // Watches the context for the catch branch below, where done is called directly and not
    // through the request's own callbacks.
    QPointer<QObject> alive(context);
    ApiRequestOptions o;
    o.query = query;
    o.showError = false;
    o.context = context;
    o.onSuccess = [done](const Json& data) {
        ThemeTierOutcome out;
        if (data.is_object())
            out.ladder = ThemeTierLadder::fromJson(data);
        done(out);
    };
    o.onError = [done](const ApiError& e) {
        ThemeTierOutcome out;
        // The error is set even when the message is empty, so failure must be tested by whether
        // the optional holds a value, not by its text.
        out.error = e.message.isEmpty() ? QString() : localizeText(e.message);
        done(out);
    };
    try {
        ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/market/theme/tier-ladder"), std::move(o));
    } catch (const std::exception&) {
        // This branch runs before the function returns, so done may be called while the caller is
        // still inside its own call. State that done relies on has to be set before the request is
        // made.
        if (!alive)
            return;
        ThemeTierOutcome out;
        out.error = localizeText(QStringLiteral("网络连接异常，请检查网络"));
        out.unsent = true;
        done(out);
    }
}

std::optional<std::int64_t> signedInUserId()
{
    const auto& user = UserData::currentUser();
    return user ? std::optional<std::int64_t>(user->id) : std::nullopt;
}

// --- Pill ------------------------------------------------------------------------------------------

TierPill::TierPill(QString text, Look look, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_look(std::move(look))
{
    // With a fixed policy the layout gives the pill exactly its sizeHint, so a change of text or
    // look has to call updateGeometry or the pill keeps its old width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TierPill::setText(const QString& text)
{
    // An unchanged text returns early and spares the layout a pass.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void TierPill::setLook(const Look& look)
{
    m_look = look;
    updateGeometry();
    update();
}

QSize TierPill::sizeHint() const
{
    // Rounded up so that a fraction of a pixel never cuts the text: a text 30.2 wide with padX 6
    // gives 42.2, so 43.
    const QFontMetricsF fm(m_look.font);
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + 2 * m_look.padX)), int(std::ceil(fm.height() + 2 * m_look.padY)));
}

void TierPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its outline, so the box shrinks by half the border to keep the whole
    // stroke inside the widget: a 0.8 border moves each edge in by 0.4.
    const qreal half = m_look.border.isValid() ? m_look.borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setPen(m_look.border.isValid() ? QPen(m_look.border, m_look.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(m_look.fill.isValid() ? QBrush(m_look.fill) : QBrush(Qt::NoBrush));
    // Half the height is the largest useful radius. On a 20 high pill without a border, a radius
    // of 99 becomes 10 and gives round ends.
    const qreal r = std::min(m_look.radius, box.height() / 2);
    p.drawRoundedRect(box, r, r);
    p.setFont(m_look.font);
    p.setPen(m_look.text);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// --- Strip -----------------------------------------------------------------------------------------

// --- Stock view ------------------------------------------------------------------------------------

ThemeTierStockView::ThemeTierStockView(ThemeTierStock stock, QWidget* parent) : QWidget(parent), m_stock(std::move(stock)) {}

QStringList ThemeTierStockView::firstLine() const
{
    return tierTexts(m_first);
}

QStringList ThemeTierStockView::secondLine() const
{
    return tierTexts(m_second);
}

QString ThemeTierStockView::reasonText() const
{
    // m_reason stays null until a subclass sets it, which reads as an empty text here.
    return m_reason ? m_reason->text() : QString();
}

// --- Icon ------------------------------------------------------------------------------------------

TierIcon::TierIcon(MaterialIconName icon, QColor color, int size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color))
{
    setFixedSize(size, size);
}

void TierIcon::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TierIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintMaterialIcon(p, QRectF(rect()), m_icon, m_color);
}

TierStrip::TierStrip(int spacing, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body fills the viewport when the row is short, but does not shrink below its minimum
    // size, so a long row overflows and can be scrolled.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Made without a parent because setWidget takes ownership. The layout is installed first, as
    // QScrollArea expects.
    auto* body = new QWidget;
    m_row = new QHBoxLayout(body);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    setWidget(body);
    body->setAutoFillBackground(false); // setWidget turns it on
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TierStrip::sizeHint() const
{
    return widget()->sizeHint();
}

QSize TierStrip::minimumSizeHint() const
{
    // A minimum width of 0 lets the parent make the strip narrower than its texts, which then
    // scroll. The height stays that of the row, so nothing is cut off vertically.
    return QSize(0, widget()->sizeHint().height());
}

QLabel* TierStrip::addText(const QString& text, const QFont& font, const QColor& color)
{
    QLabel* l = tierLabel(text, font, color, widget());
    m_row->addWidget(l);
    return l;
}

void TierStrip::wheelEvent(QWheelEvent* event)
{
    scrollSideways(this, event);
}

// --- Text button -----------------------------------------------------------------------------------

TierTextButton::TierTextButton(MaterialIconName icon, const QString& text, bool outlined, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_outlined(outlined)
{
    // The text is stored unlocalised and translated when measured and when painted, so text()
    // returns the original wording.
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize TierTextButton::sizeHint() const
{
    const QFont f = ThemeTokens::current().bodyFont(13, 600);
    // Icon 16, gap 6 and 28 of side room: a label 52 wide gives 102. The font, icon size and gap
    // must match those in paintEvent, or the label no longer fits.
    return QSize(int(QFontMetricsF(f).horizontalAdvance(localizeText(text()))) + 16 + 6 + 28, 34);
}

void TierTextButton::enterEvent(QEnterEvent* event)
{
    // paintEvent picks the fill from underMouse, so both entering and leaving have to ask for a
    // repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void TierTextButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void TierTextButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1 pixel outline on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_outlined ? QPen(withOpacity(t.primary, 0.7), 1) : QPen(Qt::NoPen));
    p.setBrush(underMouse() ? withOpacity(t.primary, 0.08) : QColor(Qt::transparent));
    p.drawRoundedRect(box, 8, 8);
    const QFont f = t.bodyFont(13, 600);
    const QString label = localizeText(text());
    const qreal w = 16 + 6 + QFontMetricsF(f).horizontalAdvance(label);
    // Icon and label are centred as one block: in a button 102 wide with a label of 52, w is 74
    // and x is 14, so the label starts at 36.
    const qreal x = (width() - w) / 2;
    paintMaterialIcon(p, QRectF(x, (height() - 16) / 2.0, 16, 16), m_icon, t.primary);
    p.setFont(f);
    p.setPen(t.primary);
    // 22 is the icon plus the gap; the extra pixel of width absorbs rounding of the measured text.
    p.drawText(QRectF(x + 22, 0, w - 22 + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

// --- Message ---------------------------------------------------------------------------------------

TierMessageView::TierMessageView(MaterialIconName icon, int iconSize, bool outlinedReload, QWidget* parent) : QWidget(parent)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* col = new QVBoxLayout(this);
    col->addStretch(1);
    m_icon = new TierIcon(icon, t.textMuted, iconSize, this);
    col->addWidget(m_icon, 0, Qt::AlignHCenter);
    // The label starts empty; the owner sets the message through label().
    m_label = tierLabel(QString(), t.bodyFont(13), t.textMuted, this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    col->addWidget(m_label);
    m_reload = new TierTextButton("refresh", QStringLiteral("重新加载"), outlinedReload, this);
    col->addWidget(m_reload, 0, Qt::AlignHCenter);
    col->addStretch(1);
}

// Only colours are taken again; the label keeps the font it was built with. The reload button is
// left out because it reads the theme tokens each time it paints.
void TierMessageView::restyle()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setColor(t.textMuted);
    setTierLabelColor(m_label, t.textMuted);
}

QColor tierChangeColor(bool dark, double pct)
{
    // Uses the same threshold as tierChangeText, so the colour and the sign agree: 0 is shown as a
    // rise, "+0.00%".
    return pct >= 0 ? upColor(dark) : downColor(dark);
}

QString tierChangeText(double pct)
{
    return (pct >= 0 ? QStringLiteral("+") : QString()) + formatFixed(pct, 2) + QStringLiteral("%");
}

QLabel* tierLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // QLabel would otherwise guess the format, and a text that looks like markup would be rendered
    // as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    setTierLabelColor(l, color);
    return l;
}

void setTierLabelColor(QLabel* label, const QColor& color)
{
    // Works on a copy of the label's palette so that its other roles are kept.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

ElidedLabel* tierNameLabel(const ThemeTierStock& stock, const QFont& font, QWidget* parent)
{
    auto* name = new ElidedLabel(2, parent);
    name->setText(stock.name.isEmpty() ? stock.bareCode() : stock.name);
    name->setTextFont(font);
    name->setColor(ThemeTokens::current().text);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return name;
}

QStringList tierTexts(const QList<QWidget*>& widgets)
{
    QStringList out;
    // Null entries and widgets of other kinds are skipped, so the result can be shorter than the
    // list and its positions need not match.
    for (QWidget* w : widgets) {
        if (auto* e = qobject_cast<ElidedLabel*>(w))
            out << e->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        else if (auto* p = qobject_cast<TierPill*>(w))
            out << p->text();
    }
    return out;
}

ElidedLabel* addTierReason(QVBoxLayout* col, QWidget* parent, const QString& reason, const QFont& font, const QMargins& padding,
                           const QString& objectName)
{
    const bool dark = ThemeTokens::current().dark;
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    // A plain QWidget paints its palette's Window colour only with this on; without it the faint
    // box would not show.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    // Alpha values out of 255, so the tint is about 4 % white on dark and 3 % black on light.
    pal.setColor(QPalette::Window, dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 8));
    box->setPalette(pal);
    auto* boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(padding);
    auto* label = new ElidedLabel(4, box);
    label->setText(reason);
    label->setTextFont(font);
    label->setColor(boardSecondaryGrey(dark));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxCol->addWidget(label);
    col->addWidget(box);
    // The label belongs to the box and goes with it, so the caller must not keep this pointer
    // longer than the box.
    return label;
}

} // namespace tavo
