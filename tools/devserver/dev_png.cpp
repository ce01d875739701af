/*
 * Builds a PNG in memory with zlib alone: the signature, then the IHDR, IDAT and IEND chunks, with
 * lengths and checksums added by appendChunk. sampleAvatarPng draws its pixels into rows led by a
 * filter byte and passes them to encodePng, which compresses them in one go. The rows must already
 * match the width, height and colour given, as those go into the header as they are.
 */
#include "tools/devserver/dev_png.h"

#include <cmath>
#include <zlib.h>

namespace tavo::dev {

namespace {
void appendBigEndian(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    // The length counts the data alone, while the checksum covers the type and the data, hence the
    // joined copy.
    appendBigEndian(out, quint32(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    out += typed;
    appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}
} // namespace

QByteArray encodePng(int width, int height, PngColour colour, const QByteArray& rows)
{
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()),
                 uLong(rows.size()))
        != Z_OK)
        return {};
    // compress has replaced the capacity in packedSize by the length it really wrote.
    packed.resize(qsizetype(packedSize));
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    // Bit depth, colour type, then zero for compression, filter method and no interlacing.
    header.append(char(8)).append(char(colour)).append(char(0)).append(char(0)).append(char(0));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray sampleAvatarPng(int size)
{
    QByteArray rows;
    rows.reserve((size * 3 + 1) * size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        rows.append(char(0));
        for (int x = 0; x < size; ++x) {
            // A diagonal teal-to-indigo gradient with a light disc (a head) over a light arc (the shoulders).
            const double t = double(x + y) / (2.0 * (size - 1));
            double r = 20 + t * (79 - 20), g = 184 + t * (70 - 184), b = 166 + t * (229 - 166);
            const double hx = (x - c) / size, hy = (y - size * 0.40) / size;
            const double sy = (y - size * 1.02) / size;
            const bool head = hx * hx + hy * hy < 0.036;
            const bool body = hx * hx + sy * sy < 0.16 && y < size;
            // Moves the colour 82% of the way to white: a red of 20 becomes about 213.
            if (head || body) {
                r = r + (255 - r) * 0.82;
                g = g + (255 - g) * 0.82;
                b = b + (255 - b) * 0.82;
            }
            rows.append(char(std::lround(r))).append(char(std::lround(g))).append(char(std::lround(b)));
        }
    }
    return encodePng(size, size, PngColour::Rgb, rows);
}

} // namespace tavo::dev
