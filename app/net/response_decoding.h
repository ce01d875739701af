#pragma once
// Turning an answer's raw bytes into a JSON value: undo the content encoding (br, gzip, deflate),
// decode strict UTF-8, parse any JSON value. An empty body is an empty object. Pure functions,
// safe to run in a worker on copies.
#include "base/json_reader.h"
#include "net/api_interceptor.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavo {

// An answer body is refused past this size, on the wire and once its encodings are undone, and
// so is a compressed body that expands more than kMaxExpansionRatio times past its first MiB: a
// few hundred KB of Brotli can otherwise unpack to gigabytes.
constexpr qsizetype kMaxBodyBytes = qsizetype(64) * 1024 * 1024;
constexpr qsizetype kMaxExpansionRatio = 1000;
// The message of an answer refused for its size.
QString bodyTooLargeMessage();

struct DecodedBody {
    DecodedBody() = default;
    DecodedBody(DecodedBody&&) = default;
    DecodedBody& operator=(DecodedBody&&) = default;
    DecodedBody(const DecodedBody&) = default;
    DecodedBody& operator=(const DecodedBody&) = default;
    ~DecodedBody();

    std::optional<Json> value; // nothing when decoding failed
    // In place of value (decodeResponseData): the envelope's data, straight from the document.
    std::shared_ptr<const json::FastValue> parsedData;
    QString error;             // why it failed
    bool tooLarge = false;     // refused for its size: a failure of the request, never raw bytes
    bool ok() const { return value.has_value() || parsedData; }
};

// contentEncoding: the answer's "content-encoding" header (any case), or empty.
DecodedBody decodeResponseBytes(const QByteArray& bytes, const QString& contentEncoding);
// The same for a caller that reads the data straight from the parsed text: when simdjson settles
// the text, the envelope (read by ApiResponse's rules) is a success and its data is present and of
// the kind `expect` asks for (a list, a map, any value), parsedData holds that data and no JSON
// value is built. Everything else gives decodeResponseBytes's result.
DecodedBody decodeResponseData(const QByteArray& bytes, const QString& contentEncoding, ApiExpect expect);

// Undoes the listed encodings (last applied first); "identity" and unknown names pass through.
// *tooLarge (when given) tells a refusal for size from malformed data.
std::optional<QByteArray> undoContentEncoding(const QByteArray& bytes, const QString& contentEncoding, QString* error,
                                              bool* tooLarge = nullptr);

std::optional<QByteArray> brotliDecompress(const QByteArray& bytes, QString* error, bool* tooLarge = nullptr);
// gzip (with header) or zlib stream; raw deflate as a fallback, as some servers send it.
std::optional<QByteArray> zlibDecompress(const QByteArray& bytes, bool gzip, QString* error, bool* tooLarge = nullptr);

} // namespace tavo
