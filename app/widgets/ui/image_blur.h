#pragma once
// A Gaussian blur of an image (three box passes per axis, close to a true Gaussian), used where
// Qt 6.4 has no live blur: shadows, text coming into focus, backdrops drawn from a snapshot.
#include <QImage>

namespace tavo {

// Blurs in place; the image becomes ARGB32 premultiplied. Pixels beyond the edges count as
// transparent, so a blurred shape fades out at the borders. Sigma ≤ 0 leaves it unchanged.
void gaussianBlur(QImage& image, qreal sigma);

// The margin (px) a blur of this sigma spreads beyond a shape: 3 sigma.
int blurMargin(qreal sigma);

} // namespace tavo
