/*
 * Tells whether a painter draws through the raster engine; having no engine counts as yes.
 */
#include "widgets/ui/pixel_cache.h"

#include <QPaintEngine>
#include <QPainter>

namespace tavo {

bool paintsOnPixels(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return !engine || engine->type() == QPaintEngine::Raster;
}

} // namespace tavo
