/*
 * Keeps one process-wide shared source, null until installed; replacing it may end the life of
 * pointers handed out earlier.
 */
#include "stocks/ui/board_source.h"

namespace tavo {

namespace {

std::shared_ptr<BoardSource>& installed()
{
    static std::shared_ptr<BoardSource> source;
    return source;
}

} // namespace

BoardSource* boardSource()
{
    return installed().get();
}

void setBoardSource(std::shared_ptr<BoardSource> source)
{
    installed() = std::move(source);
}

} // namespace tavo
