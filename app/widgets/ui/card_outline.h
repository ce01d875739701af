#pragma once
// What a dialog's card widget tells the dialog about its shape: the outline of the card it draws
// inside its rectangle (the room around it holds the shadows). A dialog window that cannot be
// see-through is cut to this outline, so the shadow room never shows as an opaque box.
#include <QPainterPath>

namespace tavo {

class CardOutline {
public:
    virtual ~CardOutline() = default;
    // In the widget's own coordinates.
    virtual QPainterPath cardOutline() const = 0;

protected:
    CardOutline() = default;
    CardOutline(const CardOutline&) = default;
    CardOutline& operator=(const CardOutline&) = default;
};

// A rounded rectangle, the usual outline.
QPainterPath roundedCardOutline(const QRectF& box, qreal radius);

} // namespace tavo
