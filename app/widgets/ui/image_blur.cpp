/*
 * Blurs an image by running three box averages over it, each along the rows and then along the
 * columns. The box widths come from sigma, and a running sum makes the cost per pixel independent
 * of the width. Each line goes through a separate buffer because a pass cannot read and write the
 * same pixels.
 */
#include "widgets/ui/image_blur.h"

#include <cmath>
#include <vector>

namespace tavo {

namespace {

// Box sizes whose three passes approximate a Gaussian of this sigma.
void boxSizes(qreal sigma, int sizes[3])
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // The first m passes use the smaller odd width. For sigma 2, ideal is 4.12, lower 3, upper 5
    // and m = round(1.5) = 2, giving 3, 3, 5. For sigma 0.3 all three are 1 and the pixels stay as
    // they are.
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4));
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? lower : upper;
}

// One running-sum box pass over `count` pixels spaced `stride` apart, four channels.
void boxPass(const quint32* src, quint32* dst, int count, int stride, int radius)
{
    if (radius <= 0) {
        for (int i = 0; i < count; ++i)
            dst[i * stride] = src[i * stride];
        return;
    }
    const int window = 2 * radius + 1;
    quint32 sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
        if (i < 0 || i >= count)
            return;
        // src must not overlap dst: a pixel is read again when it leaves the window, after its
        // place in dst was written.
        const quint32 p = src[i * stride];
        sum[0] += sign * int(p & 0xff);
        sum[1] += sign * int((p >> 8) & 0xff);
        sum[2] += sign * int((p >> 16) & 0xff);
        sum[3] += sign * int(p >> 24);
    };
    for (int i = -radius; i < radius; ++i)
        add(i, 1);
    const quint32 half = quint32(window / 2);
    for (int i = 0; i < count; ++i) {
        add(i + radius, 1);
        // The divisor is the full window even at the ends, which makes the edges fade: radius 1
        // over a row of 255 gives (510 + 1) / 3 = 170 at the first pixel.
        dst[i * stride] = ((sum[0] + half) / window) | (((sum[1] + half) / window) << 8)
            | (((sum[2] + half) / window) << 16) | (((sum[3] + half) / window) << 24);
        add(i - radius, -1);
    }
}

} // namespace

int blurMargin(qreal sigma)
{
    return sigma > 0 ? int(std::ceil(3 * sigma)) : 0;
}

void gaussianBlur(QImage& image, qreal sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    int sizes[3];
    boxSizes(sigma, sizes);
    // Rows are stepped in pixels by the real line length, which may include padding.
    const int stride = int(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    // Both buffers take the longer side, since line holds a row's source and later a column's
    // result.
    std::vector<quint32> line(std::max(w, h));
    std::vector<quint32> tmp(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        const int r = (sizes[pass] - 1) / 2;
        for (int y = 0; y < h; ++y) {
            quint32* row = bits + y * stride;
            std::copy(row, row + w, line.begin());
            boxPass(line.data(), row, w, 1, r);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                tmp[y] = bits[y * stride + x];
            boxPass(tmp.data(), line.data(), h, 1, r);
            for (int y = 0; y < h; ++y)
                bits[y * stride + x] = line[y];
        }
    }
}

} // namespace tavo
