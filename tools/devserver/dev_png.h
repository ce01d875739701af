#pragma once
// PNG files written without an image library (the server links no GUI module): QR codes, the
// sample avatars, uploaded screenshots.
#include <QByteArray>

namespace tavo::dev {

enum class PngColour { Grey = 0, Rgb = 2 };

// A PNG of 8-bit samples: rows holds each row led by its filter byte (0: none), then the
// samples (one a pixel for Grey, three for Rgb). Empty when compression fails.
QByteArray encodePng(int width, int height, PngColour colour, const QByteArray& rows);

// A round emblem on a two-colour gradient, size × size: the demo account's avatar.
QByteArray sampleAvatarPng(int size);

} // namespace tavo::dev
