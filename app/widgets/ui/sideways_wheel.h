#pragma once
// Strips of chips and pills that scroll sideways: the wheel moves them along.
class QScrollArea;
class QWheelEvent;

namespace tavo {

// Scrolls the area's horizontal bar by the wheel (a vertical wheel counts as sideways) and accepts
// the event; with nothing to scroll the event is ignored, so the page around scrolls instead.
void scrollSideways(QScrollArea* area, QWheelEvent* event);

} // namespace tavo
