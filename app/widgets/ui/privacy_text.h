#pragma once
// Text that is drawn blurred while the compliance masking setting is on: for stock codes and
// names in rows a view paints itself (privacyBlur covers whole widgets).
#include <QRectF>
#include <QString>

class QPainter;

namespace tavo {

// Draws the text like QPainter::drawText(rect, flags, text) with the painter's pen and font;
// blurred (sigma 2.5) while UserData::complianceMode is on.
void drawPrivacyText(QPainter& painter, const QRectF& rect, int flags, const QString& text);

} // namespace tavo
