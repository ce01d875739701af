/*
 * Measures, shrinks and paints a row of small bars taken from a tag mask. Measuring, fitting and
 * painting all start from shownBits, so they agree on which bars exist.
 */
#include "widgets/ui/signal_tag_bars.h"

#include "config/signal_tags.h"

#include <algorithm>
#include <cmath>

namespace tavo {

QList<qint64> SignalTagBars::shownBits(const Input& input)
{
    QList<qint64> out;
    for (qint64 bit : splitTagMaskBits(input.mask)) {
        // The cap counts accepted bits, as refused ones never enter the list.
        if (input.maxBars >= 0 && out.size() >= input.maxBars)
            break;
        if (!input.allowed || input.allowed->contains(bit))
            out << bit;
    }
    return out;
}

QSizeF SignalTagBars::size(const Input& input)
{
    const qsizetype n = shownBits(input).size();
    if (n == 0)
        return {0, 0};
    // Three bars take 4 + 3 × 10 + 2 × 2 = 38.
    return {kLeadingGap + double(n) * kBarWidth + double(n - 1) * kBarGap, kBarHeight};
}

SignalTagBars::Input SignalTagBars::shrunkTo(const Input& input, double width)
{
    if (size(input).width() <= width)
        return input;
    const int shown = int(shownBits(input).size());
    // The last bar has no gap after it, hence + kBarGap: width 30 gives floor(28 / 12) = 2 bars,
    // 26 wide.
    const int fit = int(std::floor((width - kLeadingGap + kBarGap) / (kBarWidth + kBarGap)));
    Input out = input;
    out.maxBars = std::clamp(fit, 1, std::max(1, shown));
    return out;
}

void SignalTagBars::paint(QPainter& p, const QRectF& box, const Input& input)
{
    const QList<qint64> bits = shownBits(input);
    if (bits.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    double x = box.left() + kLeadingGap;
    const double y = box.center().y() - kBarHeight / 2;
    for (qint64 bit : bits) {
        p.setBrush(signalTagColor(bit));
        p.drawRoundedRect(QRectF(x, y, kBarWidth, kBarHeight), 1, 1);
        x += kBarWidth + kBarGap;
    }
    p.restore();
}

} // namespace tavo
