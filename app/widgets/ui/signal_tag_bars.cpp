#include "widgets/ui/signal_tag_bars.h"

#include "config/signal_tags.h"

namespace tavo {

QList<qint64> SignalTagBars::shownBits(const Input& input)
{
    QList<qint64> out;
    for (qint64 bit : splitTagMaskBits(input.mask))
        if (!input.allowed || input.allowed->contains(bit))
            out << bit;
    return out;
}

QSizeF SignalTagBars::size(const Input& input)
{
    const qsizetype n = shownBits(input).size();
    if (n == 0)
        return {0, 0};
    return {kLeadingGap + double(n) * kBarWidth + double(n - 1) * kBarGap, kBarHeight};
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
