#pragma once
// Turning an answer's raw bytes into a JSON value: undo the content encoding (br, gzip, deflate),
// decode strict UTF-8, parse any JSON value. An empty body is an empty object. Pure functions,
// safe to run in a worker on copies.
#include "base/json_reader.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavo {

struct DecodedBody {
    std::optional<Json> value; // nothing when decoding failed
    QString error;             // why it failed
    bool ok() const { return value.has_value(); }
};

// contentEncoding: the answer's "content-encoding" header (any case), or empty.
DecodedBody decodeResponseBytes(const QByteArray& bytes, const QString& contentEncoding);

// Undoes the listed encodings (last applied first); "identity" and unknown names pass through.
std::optional<QByteArray> undoContentEncoding(const QByteArray& bytes, const QString& contentEncoding, QString* error);

std::optional<QByteArray> brotliDecompress(const QByteArray& bytes, QString* error);
// gzip (with header) or zlib stream; raw deflate as a fallback, as some servers send it.
std::optional<QByteArray> zlibDecompress(const QByteArray& bytes, bool gzip, QString* error);

} // namespace tavo
