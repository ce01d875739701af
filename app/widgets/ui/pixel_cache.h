#pragma once
// Pictures kept as pixels (row images, faded layers) only pay off where the painter draws pixels.
// On any other device (a printer, a picture, a recording of the paint calls) a widget paints in
// place, so what it draws stays text and shapes.
class QPainter;

namespace tavo {

bool paintsOnPixels(const QPainter& painter);

} // namespace tavo
