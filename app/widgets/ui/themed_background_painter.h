#pragma once
// The backdrop of an empty chart area: the skeleton grid of a price pane over an indicator pane
// in faint lines that suit the dark or light appearance. No vertical lines, no labels.
#include <QRectF>

class QPainter;

namespace tavo {

class ThemedBackgroundPainter {
public:
    explicit ThemedBackgroundPainter(bool dark) : m_dark(dark) {}

    bool isDark() const { return m_dark; }
    // Nothing is drawn when the width or the height is 0 or less.
    void paint(QPainter& painter, const QRectF& rect) const;
    bool shouldRepaint(const ThemedBackgroundPainter& previous) const { return previous.m_dark != m_dark; }

    // The y of the lines for a height: four thin, the strong pane border, two thin.
    static QList<double> thinLines(double height);
    static double paneBorder(double height);

private:
    bool m_dark;
};

} // namespace tavo
