/*
 * Shows one short-lived notice at a time, centred near the bottom of a host window. showOver
 * creates the bar as a child of that window, records it in a single static pointer and starts a
 * timer that deletes it. The bar watches its host for resizes to keep its place, and a refresh
 * sets its size before its position, since the position depends on the size.
 */
#include "widgets/ui/snack_bar.h"

#include "platform/clock.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/overlay_host.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {
constexpr int kSnackPadH = 16;
constexpr int kSnackPadV = 14;
constexpr qreal kSnackRadius = 4;
constexpr int kShadowRoom = 8;

QPointer<SnackBar>& bar()
{
    // A QPointer turns null by itself once the bar is destroyed, so current() gives null after the
    // timer or the host window has removed it.
    static QPointer<SnackBar> b;
    return b;
}

QFont snackTextFont() { return ThemeTokens::current().bodyFont(14); }
} // namespace

SnackBar* SnackBar::showOver(QWidget* context, const QString& text, int width, int durationMs)
{
    QWidget* host = overlayHostWindow(context);
    if (!host)
        return nullptr;
    // deleteLater leaves the old bar alive until the event loop runs, so the pointer moves to the
    // new bar at once.
    if (bar())
        bar()->deleteLater();
    auto* b = new SnackBar(host, text, width);
    bar() = b;
    b->show();
    b->raise();
    QPointer<SnackBar> alive = b;
    Clock::instance().singleShot(durationMs, b, [alive] {
        if (alive)
            alive->deleteLater();
    });
    return b;
}

SnackBar* SnackBar::current()
{
    return bar();
}

SnackBar::SnackBar(QWidget* host, const QString& text, int width) : QWidget(host), m_text(text), m_width(width)
{
    setObjectName(QStringLiteral("SnackBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
    host->installEventFilter(this);
    RefreshHub::instance().add(this, this);
    refresh();
}

void SnackBar::refresh()
{
    resize(sizeHint());
    place();
    update();
}

QSize SnackBar::sizeHint() const
{
    const QFontMetrics fm(snackTextFont());
    // The height of 1000 only leaves room for wrapping. With the default width of 280 the text
    // wraps at 248 and the widget is 296 wide.
    const QRect text = fm.boundingRect(QRect(0, 0, m_width - 2 * kSnackPadH, 1000), Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    return {m_width + 2 * kShadowRoom, text.height() + 2 * kSnackPadV + 2 * kShadowRoom};
}

void SnackBar::place()
{
    if (!parentWidget())
        return;
    const QWidget* host = parentWidget();
    // The widget's lowest pixels hold shadow, so kShadowRoom is added back: the visible box, not
    // the widget, ends kBottomMargin above the host's bottom edge.
    move((host->width() - width()) / 2, host->height() - kBottomMargin - height() + kShadowRoom);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    paintBoxShadows(p, box, kSnackRadius, {{QColor(0, 0, 0, 60), {0, 3}, 6, 0}});
    // The inverse surface: dark on a light theme, light on a dark one.
    const QColor fill = t.dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x32, 0x33, 0x38);
    const QColor ink = t.dark ? QColor(0x1A, 0x20, 0x2C) : QColor(0xF4, 0xF4, 0xF6);
    QPainterPath shape;
    shape.addRoundedRect(box, kSnackRadius, kSnackRadius);
    p.fillPath(shape, fill);
    p.setPen(ink);
    p.setFont(snackTextFont());
    p.drawText(box.adjusted(kSnackPadH, kSnackPadV, -kSnackPadH, -kSnackPadV), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavo
