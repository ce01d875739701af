#pragma once
// Content encodings the servers send: gzip, deflate (zlib stream) and Brotli.
#include <QByteArray>

namespace tavo::dev {

QByteArray gzipCompress(const QByteArray& data);
QByteArray deflateCompress(const QByteArray& data); // zlib-wrapped, as HTTP "deflate" means
QByteArray brotliCompress(const QByteArray& data, int quality = 5);

// "gzip", "deflate" or "br"; anything else returns the data unchanged.
QByteArray encodeContent(const QByteArray& data, const QByteArray& encoding);

} // namespace tavo::dev
