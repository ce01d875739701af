/*
 * Lays out, paints and handles input for a row whose text and icon tile are drawn by hand, while
 * the trailing control is a real child widget. The options struct is the row's state: the setters
 * write into it and ask for a new layout or repaint, and painting and input read from it. One text
 * layout function serves both the height the row reports and the painting, so the two agree for a
 * given width. Refreshing localizes the accessible texts again and passes dark mode to the row's
 * own switch.
 */
#include "shell/ui/settings_row.h"

#include "theme/theme_tokens.h"

#include "text/localization.h"
#include "theme/theme_controller.h"
#include "theme/theme_palette.h"
#include "widgets/ui/toggle_switch.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace tavo {

namespace {

// Text starts at 16 + 32 + 16 = 64 px from the left, whether or not the row has an icon.
constexpr int kPadH = 16;
constexpr int kPadV = 12;
constexpr int kTile = 32;
constexpr qreal kSettingsTileRadius = 12;
constexpr int kIcon = 18;
constexpr int kTileGap = 16;
constexpr int kTrailingGap = 12;
constexpr int kTextGap = 3;
// Equals the tile plus its vertical padding, 32 + 2 * 12, so a row without a subtitle at normal
// text scale sits exactly at this height.
constexpr int kMinHeight = 56;
constexpr qreal kLineHeight = 1.2;

const QColor kInk(0x2D, 0x37, 0x48);
const QColor kLightInk(0xE2, 0xE8, 0xF0);
const QColor kInkMuted(0x71, 0x80, 0x96);
const QColor kLightInkMuted(0xA0, 0xAE, 0xC0);

double textScale() { return ThemeController::instance().textScaleFactor(); }

// Breaks text into at most maxLines lines. Empty text or no width gives an empty list, which
// callers treat as no subtitle at all.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's start and length are read, since it decides
        // where the line breaks.
        line.setLineWidth(width);
        // With maxLines 2 this is true on the second pass, when one line is already stored. The
        // remainder is elided only if it is too wide, so a short second line comes back whole.
        if (lines.size() == maxLines - 1) {
            // Last allowed line: the rest of the text, cut with an ellipsis.
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

SettingsRow::SettingsRow(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    if (m_options.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // A given control wins over a switch handler: m_switch then stays null and onSwitch is not
    // connected to anything.
    if (m_options.trailing) {
        m_trailing = m_options.trailing;
        m_trailing->setParent(this);
        // Reparenting hides a widget, so it has to be shown again.
        m_trailing->show();
    } else if (m_options.onSwitch) {
        auto* sw = new ToggleSwitch(this);
        sw->setChecked(m_options.switchValue);
        // Connected after the initial value is set, so building the row does not call onSwitch.
        connect(sw, &QAbstractButton::toggled, this, [this](bool on) {
            m_options.switchValue = on;
            if (m_options.onSwitch)
                m_options.onSwitch(on);
        });
        m_switch = sw;
        m_trailing = sw;
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RefreshHub::instance().add(this, this);
    refresh();
}

void SettingsRow::setTitle(const QString& title)
{
    m_options.title = title;
    updateGeometry();
    update();
}

void SettingsRow::setSubtitle(const QString& subtitle)
{
    m_options.subtitle = subtitle;
    updateGeometry();
    update();
}

// The caller must connect the result itself. Passed in as a trailing control it is not kept in
// m_switch, so neither setSwitchValue nor refresh reaches it.
QAbstractButton* SettingsRow::makeSwitch(QWidget* parent)
{
    return new ToggleSwitch(parent);
}

void SettingsRow::setIcon(const QIcon& icon, std::optional<QColor> color)
{
    m_options.icon = icon;
    m_options.iconColor = color;
    update();
}

void SettingsRow::setSwitchValue(bool value)
{
    // Stored directly because the blocked signal below will not run the handler that normally
    // updates it.
    m_options.switchValue = value;
    if (m_switch) {
        const QSignalBlocker block(m_switch); // a value from outside is not a user toggle
        m_switch->setChecked(value);
    }
}

bool SettingsRow::dark() const
{
    return ThemeController::instance().isDark();
}

void SettingsRow::refresh()
{
    if (auto* sw = qobject_cast<ToggleSwitch*>(m_switch))
        sw->setDark(dark());
    setAccessibleName(localizeText(m_options.title));
    setAccessibleDescription(localizeText(m_options.subtitle));
    updateGeometry();
    update();
}

int SettingsRow::textLeft() const
{
    return kPadH + kTile + kTileGap;
}

// A widget without a valid size hint, such as a plain QWidget with no layout, falls back to its
// current size.
QSize SettingsRow::trailingSize() const
{
    if (!m_trailing)
        return {};
    const QSize hint = m_trailing->sizeHint();
    return hint.isValid() ? hint.expandedTo(m_trailing->minimumSize()) : m_trailing->size();
}

int SettingsRow::trailingWidth() const
{
    return m_trailing ? trailingSize().width() : 0;
}

// Computes fonts, text rectangles and row height for a width. At scale 1 with a one-line subtitle
// the text is 16.8 + 3 + 14.4 = 34.2 px high, giving 35 + 24 = 59 px; a second line makes it 73
// px.
SettingsRow::TextLayout SettingsRow::layoutText(int width) const
{
    TextLayout t;
    const double scale = textScale();
    t.titleFont = font();
    // Rounded to whole pixels and kept at 1 or more, because QFont rejects a pixel size of zero.
    // At scale 1.25 the title gets 17.5, rounded to 18.
    t.titleFont.setPixelSize(std::max(1, int(std::lround(14 * scale))));
    t.titleFont.setWeight(QFont::DemiBold);
    t.subtitleFont = font();
    t.subtitleFont.setPixelSize(std::max(1, int(std::lround(12 * scale))));
    t.subtitleFont.setWeight(QFont::Normal);

    const int trailing = trailingWidth();
    // The gap before the trailing part counts only when there is one: a 480 px row leaves 400 px
    // for text, or 348 px beside a 40 px control. Clamping to 0 makes wrapLines drop the subtitle
    // in a very narrow row.
    const qreal textWidth = std::max(0, width - textLeft() - kPadH - (trailing ? trailing + kTrailingGap : 0));
    const qreal titleLine = t.titleFont.pixelSize() * kLineHeight;
    const qreal subLine = t.subtitleFont.pixelSize() * kLineHeight;
    const QString title = localizeText(m_options.title);
    const QString subtitle = localizeText(m_options.subtitle);
    t.subtitleLines = wrapLines(subtitle, t.subtitleFont, textWidth, 2);
    const qreal textHeight = titleLine + (t.subtitleLines.isEmpty() ? 0 : kTextGap + subLine * t.subtitleLines.size());
    const qreal content = std::max<qreal>({qreal(kTile), textHeight, m_trailing ? qreal(trailingSize().height()) : 0});
    t.height = std::max(kMinHeight, int(std::ceil(content)) + 2 * kPadV);
    // Centres the text block as a whole, so a title without a subtitle lines up with the middle of
    // the tile.
    const qreal top = (t.height - textHeight) / 2;
    t.titleRect = QRectF(textLeft(), top, textWidth, titleLine);
    t.subtitleRect = QRectF(textLeft(), top + titleLine + kTextGap, textWidth, subLine * t.subtitleLines.size());
    return t;
}

int SettingsRow::heightForWidth(int width) const
{
    return layoutText(width).height;
}

QSize SettingsRow::sizeHint() const
{
    // A row that is still narrow, for example before its first layout, measures itself at 360 px
    // so its subtitle does not wrap needlessly.
    const int w = std::max(width(), 360);
    return {w, heightForWidth(w)};
}

QSize SettingsRow::minimumSizeHint() const
{
    return {textLeft() + kPadH + trailingWidth() + kTrailingGap + 40, kMinHeight};
}

void SettingsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_trailing) {
        const QSize s = trailingSize().boundedTo(QSize(width(), height()));
        m_trailing->setGeometry(width() - kPadH - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    const bool isDark = dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (m_options.onTap && (m_pressed || m_hovered)) {
        QColor ink = themeAccentColor(isDark, ThemeController::instance().scheme());
        ink.setAlphaF(m_pressed ? 0.12f : 0.05f);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

    const QRectF tile(kPadH, (height() - kTile) / 2.0, kTile, kTile);
    p.setBrush(isDark ? withOpacity(QColor(0x4A, 0x55, 0x68), 0.4) : withOpacity(QColor(0xED, 0xF2, 0xF7), 0.8));
    p.setPen(QPen(isDark ? withOpacity(kInkMuted, 0.3) : QColor(0xE2, 0xE8, 0xF0), 1));
    // The half-pixel inset keeps the 1 px outline inside the tile.
    p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), kSettingsTileRadius, kSettingsTileRadius);
    if (!m_options.icon.isNull()) {
        const QColor iconColor = m_options.iconColor.value_or(isDark ? kLightInk : QColor(0x4A, 0x55, 0x68));
        const qreal dpr = devicePixelRatioF();
        QPixmap pm = m_options.icon.pixmap(QSize(kIcon, kIcon), dpr);
        // Monochrome icons take the icon colour.
        QPainter tint(&pm);
        // SourceIn keeps the pixmap's alpha and replaces its colour, so a multicoloured icon would
        // also come out in one colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), iconColor);
        // Painting on the pixmap must end before it is drawn into the row.
        tint.end();
        const QRectF iconRect(tile.center() - QPointF(kIcon / 2.0, kIcon / 2.0), QSizeF(kIcon, kIcon));
        // The source rectangle is in device pixels and the target in logical ones, so the icon
        // stays 18 px wide and sharp on high-density screens.
        p.drawPixmap(iconRect, pm, QRectF(pm.rect()));
    }

    const TextLayout t = layoutText(width());
    p.setFont(t.titleFont);
    p.setPen(isDark ? kLightInk : kInk);
    const QString title = QFontMetricsF(t.titleFont).elidedText(localizeText(m_options.title), Qt::ElideRight, t.titleRect.width());
    p.drawText(t.titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(t.subtitleFont);
    p.setPen(isDark ? kLightInkMuted : kInkMuted);
    const qreal line = t.subtitleFont.pixelSize() * kLineHeight;
    for (int i = 0; i < t.subtitleLines.size(); ++i) {
        const QRectF r(t.subtitleRect.left(), t.subtitleRect.top() + i * line, t.subtitleRect.width(), line);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t.subtitleLines[i]);
    }
}

void SettingsRow::mousePressEvent(QMouseEvent* event)
{
    if (m_options.onTap && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        // Cleared before the handler runs, so the row does not stay drawn as pressed while a
        // handler opens a modal dialog. Releasing outside the row cancels the tap.
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()) && m_options.onTap)
            m_options.onTap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsRow::keyPressEvent(QKeyEvent* event)
{
    if (m_options.onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_options.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Dropping the press here means a later release no longer counts as a tap.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tavo
