#pragma once
// Small antialiased shapes that a chart repeats many times a paint (the tag marks' dots, dashes
// and needles): each is drawn once into a picture per shape, size and quarter-pixel phase, and
// blitted from there. The picture holds what drawing the shape there would blend.
#include <QCache>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>
#include <cmath>
#include <functional>

class QPainter;

namespace tavo {

class ShapeStamps {
public:
    // What a picture shows: the kind of shape with its inks, and up to two sizes already
    // quantized with quantize() (so that one key always draws one picture).
    struct Key {
        quint64 shape = 0;
        double a = 0;
        double b = 0;
        bool operator==(const Key&) const = default;
    };
    // Draws the shape around (0, 0) in logical coordinates, with antialiasing on.
    using Draw = std::function<void(QPainter&)>;

    static ShapeStamps& instance();

    // Draws the shape with its origin at `at` (painter coordinates). `extent` bounds what `draw`
    // paints around the origin. Under a transform other than a translation, a partly
    // transparent painter or another composition mode the shape is drawn directly.
    void stamp(QPainter& p, QPointF at, const Key& key, const QRectF& extent, const Draw& draw);

    // A length on a quarter of a device pixel, the step the pictures are made in.
    static double quantize(double logical, double dpr) { return std::round(logical * dpr * 4) / (4 * dpr); }

    int size() const { return m_pictures.size(); }
    void clear() { m_pictures.clear(); }

private:
    struct PictureKey {
        Key key;
        double dpr;
        int phaseX; // quarters of a device pixel
        int phaseY;
        bool operator==(const PictureKey&) const = default;
    };
    friend size_t qHash(const PictureKey& k, size_t seed) noexcept;
    struct Picture {
        QImage image;
        QPoint offset; // device pixels from the origin's pixel to the picture's corner
    };
    QCache<PictureKey, Picture> m_pictures{4096}; // weighed in KiB
};

size_t qHash(const ShapeStamps::Key& k, size_t seed = 0) noexcept;

} // namespace tavo
