/*
 * Turns a stored or default window rectangle into a size, minimum size and position that fit one
 * display. Unusable displays are dropped first, then one is chosen: by overlap with the stored
 * rectangle, then by cursor, then the primary, then the first left. The content size is limited to
 * that display less the frame, and only then is the position settled, since centring and clamping
 * need the final size.
 */
#include "shell/window_layout.h"

#include <algorithm>
#include <cmath>

namespace tavo {

using namespace WindowGeometry;

namespace {
bool finitePositive(double v)
{
    return std::isfinite(v) && v > 0;
}

bool usable(const DisplayInfo& d)
{
    const QRectF r = displayVisibleRect(d);
    return r.width() > 0 && r.height() > 0;
}

// Left-closed, right-open, so a point on a shared edge belongs to one display only.
bool contains(const QRectF& r, const QPointF& p)
{
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

double clampTo(double v, double lo, double hi)
{
    // With lo above hi this yields hi, whereas std::clamp would be undefined.
    return std::min(std::max(v, lo), hi);
}
} // namespace

QRectF displayVisibleRect(const DisplayInfo& d)
{
    const QPointF pos = d.visiblePosition.value_or(QPointF(0, 0));
    QSizeF size = d.size;
    if (d.visibleSize && d.visibleSize->width() > 0 && d.visibleSize->height() > 0)
        size = *d.visibleSize;
    // The negated comparisons also catch NaN, which a plain <= 0 test would let through.
    if (!(size.width() > 0) || !(size.height() > 0))
        return QRectF(0, 0, 0, 0);
    return QRectF(pos, size);
}

WindowLayout computeWindowLayout(const WindowLayoutRequest& r)
{
    QVector<DisplayInfo> candidates;
    for (const DisplayInfo& d : r.displays)
        if (usable(d))
            candidates.append(d);
    if (candidates.isEmpty() && !displayVisibleRect(r.primary).isEmpty())
        candidates.append(r.primary);

    const double w0 = finitePositive(r.requestedWidth) ? r.requestedWidth : kDefaultWidth;
    const double h0 = finitePositive(r.requestedHeight) ? r.requestedHeight : kDefaultHeight;

    if (candidates.isEmpty())
        return WindowLayout{QSizeF(w0, r.forceAspectRatio ? w0 / kAspectRatio : h0),
                            QSizeF(kMinimumWidth, kMinimumHeight), QPointF(0, 0)};

    // Both coordinates are needed; one alone is treated as no stored position.
    const bool hasPosition = r.storedX && r.storedY && std::isfinite(*r.storedX) && std::isfinite(*r.storedY);
    // The frame's share of the window (negative or odd margins count as none).
    auto margin = [](double m) { return std::isfinite(m) && m > 0 ? m : 0.0; };
    const double frameW = margin(r.frame.left()) + margin(r.frame.right());
    const double frameH = margin(r.frame.top()) + margin(r.frame.bottom());

    const DisplayInfo* chosen = nullptr;
    bool matchedByOverlap = false;

    if (hasPosition) {
        const double x = *r.storedX;
        const double y = *r.storedY;
        double best = 0;
        for (const DisplayInfo& d : candidates) {
            const QRectF v = displayVisibleRect(d);
            const double overlapW = std::min(x + w0 + frameW, v.right()) - std::max(x, v.left());
            // On a display 1920 wide the limit is min(64, 192) = 64; the 10% share applies only
            // below 640. The limits are positive, so negative overlaps stop here; otherwise two of
            // them would multiply into a positive score.
            if (overlapW < std::min(kOverlapMinX, kOverlapShare * v.width()))
                continue;
            const double overlapH = std::min(y + h0 + frameH, v.bottom()) - std::max(y, v.top());
            if (overlapH < std::min(kOverlapMinY, kOverlapShare * v.height()))
                continue;
            const double score = overlapW * overlapH;
            // Strictly greater, so the earlier display wins a tie.
            if (score > best) {
                best = score;
                chosen = &d;
            }
        }
        matchedByOverlap = chosen != nullptr;
    }

    if (!chosen && r.cursor && std::isfinite(r.cursor->x()) && std::isfinite(r.cursor->y())) {
        for (const DisplayInfo& d : candidates)
            if (contains(displayVisibleRect(d), *r.cursor)) {
                chosen = &d;
                break;
            }
        if (!chosen)
            for (const DisplayInfo& d : candidates)
                if (contains(QRectF(d.visiblePosition.value_or(QPointF(0, 0)), d.size), *r.cursor)) {
                    chosen = &d;
                    break;
                }
    }

    const DisplayInfo* primary = displayVisibleRect(r.primary).isEmpty() ? nullptr : &r.primary;
    const QRectF v = displayVisibleRect(chosen ? *chosen : primary ? *primary : candidates.first());
    const double L = v.left(), T = v.top(), R = v.right(), B = v.bottom();
    // What the content may take once the frame has its room.
    const double W = std::max(0.0, R - L - frameW), H = std::max(0.0, B - T - frameH);

    const double minW = std::min(kMinimumWidth, W);
    const double minH = std::min(kMinimumHeight, H);
    double maxW = W;
    double maxH = H;
    // Without a stored size a tight display leaves a margin: at W = 1366 and w0 = 1440, 1366 <
    // 1488 gives maxW = 1318.
    if (!r.hasStoredSize) {
        if (W < w0 + kMarginX)
            maxW = std::max(minW, W - kMarginX);
        if (H < h0 + kMarginY)
            maxH = std::max(minH, H - kMarginY);
    }

    double w = 0, h = 0;
    if (r.forceAspectRatio) {
        double w1 = clampTo(w0, minW, maxW);
        double h1 = w1 / kAspectRatio;
        // Height is the tighter limit here, so width follows it: with maxW 1318 and maxH 692, 1318
        // / 1.6 = 823.75 is too tall, giving 1107.2 × 692.
        if (maxH < h1) {
            w1 = maxH * kAspectRatio;
            h1 = maxH;
        }
        if (W < w1) {
            w = W;
            h = W / kAspectRatio;
        } else {
            w = w1;
            h = h1;
        }
        if (H < h) {
            h = H;
            w = H * kAspectRatio;
        }
    } else {
        w = clampTo(w0, minW, maxW);
        h = clampTo(h0, minH, std::max(minH, maxH));
    }

    // The forced shape can end below the usual minimum, as 864 × 540 on a frameless 1000 × 560
    // area, so the minimum shrinks with it.
    const QSizeF minimum(std::min(minW, w), std::min(minH, h));

    double x = 0, y = 0;
    if (matchedByOverlap) {
        x = *r.storedX;
        y = *r.storedY;
    } else {
        x = L + (W - w) / 2;
        y = T + (H - h) / 2;
    }
    // Pulls a partly hidden window fully inside, frame included; the inner max keeps the top-left
    // corner visible when the frame alone exceeds the display.
    x = clampTo(x, L, std::max(L, R - frameW - w));
    y = clampTo(y, T, std::max(T, B - frameH - h));

    return WindowLayout{QSizeF(w, h), minimum, QPointF(x, y)};
}

} // namespace tavo
