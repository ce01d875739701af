#pragma once
// The pictures the development server makes itself (QR codes, sample avatars), written as PNG
// without an image library.
#include <QByteArray>

namespace tavo::dev {

// rows: height rows of width × channels bytes, each led by its filter byte (0); channels 1 is
// 8-bit grey, 3 is 8-bit RGB. Empty when compressing fails.
QByteArray encodePng(int width, int height, int channels, const QByteArray& rows);

// A round emblem on a two-colour gradient, size × size: the demo account's avatar.
QByteArray sampleAvatarPng(int size);

} // namespace tavo::dev
