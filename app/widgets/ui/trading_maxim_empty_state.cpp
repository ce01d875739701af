/*
 * Paints one maxim centred in the widget and fades to another when the left button is released
 * over it. showAnother moves the current index and image into the previous slot, picks a new index
 * and runs a linear animation whose ticks only store m_progress and ask for a repaint. paintEvent
 * does the rest: it eases the progress, has ensureRendered draw missing text into an image, and
 * has paintMaxim place that image with blur, shift and opacity. The images are cached, so a change
 * of font, colour or width must pass through invalidate before it shows.
 */
#include "widgets/ui/trading_maxim_empty_state.h"

#include "widgets/trading_maxims.h"
#include "widgets/ui/image_blur.h"
#include "widgets/ui/layout_context.h"
#include "widgets/ui/motion.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr qreal kMaximSideRoom = 20;
constexpr qreal kMaximLineHeight = 1.5;
constexpr qreal kMaxSigma = 6;
constexpr qreal kSlide = 0.05; // of the text's height
constexpr double kWideWindow = 600;

struct LaidLine {
    QString text;
    qreal width;
};

// Lines of the text at the width: each "\n" ends a line; long lines wrap.
QList<LaidLine> layoutLines(const QString& text, const QFont& font, qreal width)
{
    QList<LaidLine> lines;
    const QFontMetricsF fm(font);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The side room can exceed a very narrow widget and make the width negative; at least
            // 1 px is kept, and the wrap mode may then break inside words.
            line.setLineWidth(std::max<qreal>(1, width));
            const QString part = paragraph.mid(line.textStart(), line.textLength());
            lines << LaidLine{part, line.naturalTextWidth()};
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << LaidLine{QString(), 0};
    }
    return lines;
}
} // namespace

TradingMaximEmptyState::TradingMaximEmptyState(QWidget* parent, QRandomGenerator* random)
    : QWidget(parent), m_random(random)
{
    m_current = pickTradingMaxim(-1, m_random);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kTransitionMs);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // Once the new text has fully arrived, the old one is forgotten, so paintEvent stops drawing
    // it and its images are freed.
    connect(m_anim, &QVariantAnimation::finished, this, [this]() {
        m_previous = -1;
        m_previousImage = {};
        update();
    });
    RefreshHub::instance().add(this, this);
}

TradingMaximEmptyState::~TradingMaximEmptyState()
{
    // The QPointer is null if the window was destroyed first, and then there is no filter left to
    // remove.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

QString TradingMaximEmptyState::currentText() const
{
    return localizeText(tradingMaxims().at(m_current));
}

bool TradingMaximEmptyState::isTransitioning() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void TradingMaximEmptyState::showAnother()
{
    // The index and its images move together and before the pick, because the pick overwrites
    // m_current. A click in mid-transition drops the outgoing maxim and makes the half-arrived one
    // the new outgoing text.
    m_previous = m_current;
    m_previousImage = m_currentImage;
    m_current = pickTradingMaxim(m_current, m_random);
    m_currentImage = {};
    // Stopping in mid-run does not emit finished, so the handler that clears the previous slot
    // does not wipe what was just stored there.
    m_anim->stop();
    m_progress = 0;
    if (isVisible())
        m_anim->start();
    else
        m_progress = 1;
    update();
}

double TradingMaximEmptyState::windowWidth() const
{
    return layoutContextOf(this).windowSize.width();
}

double TradingMaximEmptyState::textSize() const
{
    return windowWidth() >= kWideWindow ? 24 : 18;
}

double TradingMaximEmptyState::letterSpacing() const
{
    return windowWidth() >= kWideWindow ? 4 : 2;
}

QFont TradingMaximEmptyState::maximFont() const
{
    const ThemeTokens& t = ThemeTokens::current();
    QFont f;
    // The calligraphic face where the system has it, then a Kai face, then serif ones.
    f.setFamilies({QStringLiteral("STKaiti"), QStringLiteral("AR PL UKai CN"), QStringLiteral("STSong"),
                   QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("serif")});
    // Rounds to whole pixels, for example 18 at a text scale of 1.25 gives 22.5 and so 23. The
    // floor of 1 is there because setPixelSize does not accept zero or less.
    f.setPixelSize(std::max(1, int(std::lround(textSize() * t.textScale))));
    f.setWeight(QFont::Normal);
    // This spacing is in absolute pixels and is not multiplied by the text scale.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing());
    return f;
}

int TradingMaximEmptyState::lineCount() const
{
    return int(layoutLines(currentText(), maximFont(), width() - 2 * kMaximSideRoom).size());
}

void TradingMaximEmptyState::invalidate()
{
    // An empty Rendered has a null sharp image, which is what makes ensureRendered draw again at
    // the next paint.
    m_currentImage = {};
    m_previousImage = {};
    update();
}

void TradingMaximEmptyState::refresh()
{
    invalidate();
}

void TradingMaximEmptyState::ensureRendered(Rendered& r, const QString& text) const
{
    // Only the text is compared. Width, font, theme colour and pixel ratio are not part of the
    // test, so whoever changes them has to clear the slot first.
    if (!r.sharp.isNull() && r.text == text)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const QFont font = maximFont();
    const QFontMetricsF fm(font);
    const qreal lineH = font.pixelSize() * kMaximLineHeight;
    const qreal avail = std::max<qreal>(1, width() - 2 * kMaximSideRoom);
    const QList<LaidLine> lines = layoutLines(text, font, avail);
    qreal blockW = 0;
    for (const auto& l : lines)
        blockW = std::max(blockW, l.width);
    const qreal blockH = lines.size() * lineH;
    // Room for the blur to spread beyond the letters. It is sized for the strongest blur, so the
    // sharp and blurred images share one size and stay aligned while the sigma changes.
    const int margin = blurMargin(kMaxSigma);
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels: a block 200 wide with a margin of 12 at a ratio of 1.5
    // needs (200 + 24) * 1.5 = 336. With the ratio set on the image, the painter below works in
    // logical pixels.
    QImage img(int(std::ceil((blockW + 2 * margin) * dpr)), int(std::ceil((blockH + 2 * margin) * dpr)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The painter ends with this scope, before the image is copied into r; copying a QImage
        // that is still being painted on makes a deep copy.
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font);
        QColor ink = t.data.colorScheme.onSurface;
        ink.setAlphaF(0.6);
        p.setPen(ink);
        qreal y = margin;
        for (const auto& l : lines) {
            const qreal x = margin + (blockW - l.width) / 2;
            // Splits the spare line height evenly above and below the glyphs: with a line of 36,
            // ascent 21 and descent 7, the baseline is 4 + 21 = 25 below the line's top.
            const qreal baseline = y + (lineH - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
            p.drawText(QPointF(x, baseline), l.text);
            y += lineH;
        }
    }
    r.text = text;
    r.sharp = img;
    // Blurred copies are keyed by sigma alone, so those made from the former sharp image must go.
    r.blurred.clear();
    r.textSize = QSizeF(blockW, blockH);
}

// Here t is the eased visibility: 0 draws nothing, 1 draws the sharp text in the centre, and
// values between add blur, a downward shift and transparency.
void TradingMaximEmptyState::paintMaxim(QPainter& p, Rendered& r, double t)
{
    if (t <= 0)
        return;
    const double sigma = kMaxSigma * (1 - t);
    const QImage* image = &r.sharp;
    if (sigma >= 0.1) {
        // Steps of a quarter pixel limit the cache to at most 25 images per text (keys 0 to 24).
        // At t = 0.7 sigma is 1.8, the key is 7 and the blur used is 1.75, scaled up to device
        // pixels.
        const int key = int(std::lround(sigma * 4));
        auto it = r.blurred.find(key);
        if (it == r.blurred.end()) {
            QImage b = r.sharp;
            gaussianBlur(b, key / 4.0 * r.sharp.devicePixelRatio());
            b.setDevicePixelRatio(r.sharp.devicePixelRatio());
            it = r.blurred.insert(key, b);
        }
        image = &it.value();
    }
    const QSizeF logical = QSizeF(image->size()) / image->devicePixelRatio();
    // The shift is downwards, so arriving text rises into place and leaving text sinks. For a
    // block 72 px high at t = 0.5 it is 0.05 * 72 * 0.5 = 1.8 px.
    const double dy = kSlide * r.textSize.height() * (1 - t);
    const QPointF at((width() - logical.width()) / 2, (height() - logical.height()) / 2 + dy);
    p.setOpacity(std::clamp(t, 0.0, 1.0));
    p.drawImage(at, *image);
    p.setOpacity(1);
}

void TradingMaximEmptyState::paintEvent(QPaintEvent*)
{
    if (width() != m_renderWidth) {
        m_renderWidth = width();
        m_currentImage = {};
        m_previousImage = {};
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QEasingCurve curve = easeInOutCubicCurve();
    // With no previous maxim the text is shown in full, whatever m_progress holds. The outgoing
    // text takes the same curve at 1 - m_progress and is painted first, so the new one lies on
    // top.
    const double in = m_previous >= 0 ? curve.valueForProgress(m_progress) : 1.0;
    if (m_previous >= 0) {
        ensureRendered(m_previousImage, localizeText(tradingMaxims().at(m_previous)));
        paintMaxim(p, m_previousImage, curve.valueForProgress(1 - m_progress));
    }
    ensureRendered(m_currentImage, currentText());
    paintMaxim(p, m_currentImage, in);
}

void TradingMaximEmptyState::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        showAnother();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TradingMaximEmptyState::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void TradingMaximEmptyState::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* w = window();
    // The window is only looked up on showing because the widget may have been moved to another
    // one since; the filter then moves along. A widget that is its own window needs no filter, as
    // resizeEvent already covers it.
    if (w != this && w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    invalidate();
}

void TradingMaximEmptyState::hideEvent(QHideEvent* event)
{
    finishAnimation(m_anim);
    QWidget::hideEvent(event);
}

bool TradingMaximEmptyState::eventFilter(QObject* watched, QEvent* event)
{
    // The text size follows the window's width, not this widget's.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        invalidate();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavo
