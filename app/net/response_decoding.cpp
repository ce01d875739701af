/*
 * Unpacks an answer's body and parses it, with size limits applied before and during unpacking.
 * Both entry points first get the plain text from plainBody, which records a failure in the
 * result. decodeResponseBytes then builds a full JSON value, while decodeResponseData first tries
 * to hand out the envelope's data straight from the simdjson document and falls back to the full
 * value. The decompressors report through optional error and tooLarge pointers, so a refusal for
 * size stays distinct from malformed data.
 */
#include "net/response_decoding.h"

#include "base/json_fast_parse.h"
#include "base/json_fast_value.h"
#include "net/api_response.h"

#include <brotli/decode.h>
#include <zlib.h>

namespace tavo {

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Whether out, unpacked from `in` compressed bytes, has grown past what any answer may be.
bool overLimit(qsizetype out, qsizetype in)
{
    constexpr qsizetype kRatioFreeBytes = 1024 * 1024;
    // For 10000 bytes in, 10009999 out still passes because the division gives 1000, and 10010000
    // is refused. For 1000 bytes in, the ratio is already exceeded once the free first MiB is
    // passed. The max avoids dividing by zero on empty input.
    return out > kMaxBodyBytes || (out > kRatioFreeBytes && out / std::max<qsizetype>(in, 1) > kMaxExpansionRatio);
}

void refuseSize(QString* error, bool* tooLarge)
{
    setError(error, bodyTooLargeMessage());
    if (tooLarge)
        *tooLarge = true;
}

// windowBits chooses the format as zlib defines it: 31 for gzip, 15 for a zlib header, -15 for
// bare deflate. Output is collected in 64 KiB chunks and checked after each, so a body that
// expands without end is stopped within one chunk of the limit.
std::optional<QByteArray> inflateWith(const QByteArray& bytes, int windowBits, QString* error, bool* tooLarge)
{
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) {
        setError(error, QStringLiteral("zlib init failed"));
        return std::nullopt;
    }
    QByteArray out;
    out.reserve(std::max<qsizetype>(bytes.size() * 4, 4096));
    char chunk[64 * 1024];
    // zlib declares next_in without const by default, but inflate does not write to the input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        if (overLimit(out.size(), bytes.size())) {
            inflateEnd(&zs);
            refuseSize(error, tooLarge);
            return std::nullopt;
        }
        if (rc == Z_STREAM_END) {
            // gzip allows several members one after another.
            if (zs.avail_in > 0 && windowBits > 15) {
                // The reset leaves next_in and avail_in alone, so decoding goes on at the next
                // member and its output is appended to the same buffer. Bytes after the last
                // member that are not gzip therefore make the whole body fail.
                if (inflateReset(&zs) != Z_OK)
                    break;
                continue;
            }
            break;
        }
        // Z_OK loops again even when the input has run out; the next call can then make no
        // progress and returns Z_BUF_ERROR, which ends the loop as a failure. Empty input ends the
        // same way.
        if (rc != Z_OK) {
            if (rc == Z_BUF_ERROR && zs.avail_in == 0)
                rc = Z_DATA_ERROR; // truncated stream
            break;
        }
    }
    const QString msg = zs.msg ? QString::fromLatin1(zs.msg) : QString();
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        setError(error, QStringLiteral("invalid compressed data") + (msg.isEmpty() ? QString() : QStringLiteral(": ") + msg));
        return std::nullopt;
    }
    return out;
}
} // namespace

std::optional<QByteArray> zlibDecompress(const QByteArray& bytes, bool gzip, QString* error, bool* tooLarge)
{
    if (gzip)
        return inflateWith(bytes, 15 + 16, error, tooLarge);
    // The zlib attempt gets its own flag and no error text, because its failure just leads to the
    // raw deflate attempt, whose message is the one reported. A refusal for size ends here
    // instead: the data did unpack as zlib, so another reading would not help.
    bool zlibTooLarge = false;
    if (auto z = inflateWith(bytes, 15, nullptr, &zlibTooLarge))
        return z;
    if (zlibTooLarge) {
        refuseSize(error, tooLarge);
        return std::nullopt;
    }
    return inflateWith(bytes, -15, error, tooLarge);
}

std::optional<QByteArray> brotliDecompress(const QByteArray& bytes, QString* error, bool* tooLarge)
{
    BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!st) {
        setError(error, QStringLiteral("brotli init failed"));
        return std::nullopt;
    }
    QByteArray out;
    out.reserve(std::max<qsizetype>(bytes.size() * 6, 4096));
    size_t availIn = size_t(bytes.size());
    const uint8_t* nextIn = reinterpret_cast<const uint8_t*>(bytes.constData());
    uint8_t chunk[64 * 1024];
    BrotliDecoderResult rc;
    do {
        size_t availOut = sizeof chunk;
        uint8_t* nextOut = chunk;
        // The decoder advances nextIn and lowers availIn itself, so the next round continues where
        // this one stopped with an empty chunk.
        rc = BrotliDecoderDecompressStream(st, &availIn, &nextIn, &availOut, &nextOut, nullptr);
        out.append(reinterpret_cast<const char*>(chunk), qsizetype(sizeof chunk - availOut));
        if (overLimit(out.size(), bytes.size())) {
            BrotliDecoderDestroyInstance(st);
            refuseSize(error, tooLarge);
            return std::nullopt;
        }
    } while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    QString msg;
    // All the input was offered at once, so a request for more means the data was cut off.
    // Leftover bytes after a complete stream are refused as well. The error code is read from the
    // decoder state and has to be fetched before the state is destroyed.
    if (rc == BROTLI_DECODER_RESULT_ERROR)
        msg = QString::fromLatin1(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(st)));
    else if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
        msg = QStringLiteral("truncated brotli data");
    else if (availIn != 0)
        msg = QStringLiteral("trailing bytes after brotli data");
    BrotliDecoderDestroyInstance(st);
    if (!msg.isEmpty()) {
        setError(error, QStringLiteral("brotli: ") + msg);
        return std::nullopt;
    }
    return out;
}

QString bodyTooLargeMessage()
{
    return QStringLiteral("服务器返回的数据过大（超过 %1 MB），已停止接收").arg(kMaxBodyBytes / (1024 * 1024));
}

std::optional<QByteArray> undoContentEncoding(const QByteArray& bytes, const QString& contentEncoding, QString* error,
                                              bool* tooLarge)
{
    // For "gzip, br" the loop undoes br first and then gzip, trimming the blank after the comma.
    // The expansion ratio is judged for each step against that step's own input, while the
    // absolute limit holds for each step's output.
    const QStringList codings = contentEncoding.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QByteArray data = bytes;
    // Encodings are listed in the order they were applied.
    for (auto it = codings.crbegin(); it != codings.crend(); ++it) {
        const QString c = it->trimmed();
        std::optional<QByteArray> next;
        if (c == QLatin1String("br"))
            next = brotliDecompress(data, error, tooLarge);
        else if (c == QLatin1String("gzip") || c == QLatin1String("x-gzip"))
            next = zlibDecompress(data, true, error, tooLarge);
        else if (c == QLatin1String("deflate"))
            next = zlibDecompress(data, false, error, tooLarge);
        else
            continue;
        if (!next)
            return std::nullopt;
        data = std::move(*next);
    }
    return data;
}

namespace {

// The body with its encodings undone; nothing (and `out` holding the failure) when that failed.
std::optional<QByteArray> plainBody(const QByteArray& bytes, const QString& contentEncoding, DecodedBody& out)
{
    // Checked before any unpacking, and for bodies without an encoding too, which no decompressor
    // would measure.
    if (bytes.size() > kMaxBodyBytes) {
        out.error = bodyTooLargeMessage();
        out.tooLarge = true;
        return std::nullopt;
    }
    if (contentEncoding.isEmpty())
        return bytes;
    QString error;
    std::optional<QByteArray> plain = undoContentEncoding(bytes, contentEncoding, &error, &out.tooLarge);
    if (!plain)
        out.error = error;
    return plain;
}

void parseBody(const QByteArray& plain, DecodedBody& out)
{
    if (plain.isEmpty()) {
        out.value = Json::object();
        return;
    }
    // Both parsers check UTF-8 strictly (bytes outside strings must be ASCII anyway). The
    // decompressed buffer usually has room to spare, which saves the fast parser a copy.
    const std::size_t padding = std::size_t(plain.capacity() - plain.size());
    out.value = json::parseFast(plain.constData(), std::size_t(plain.size()), padding, &out.error);
}

// The data of an answer the envelope reads as a success, when it is what `expect` asks for.
std::optional<simdjson::dom::element> successData(simdjson::dom::element root, ApiExpect expect)
{
    // A root that is not an object has no envelope and counts as the data itself.
    simdjson::dom::element data = root;
    if (root.is_object()) {
        // The envelope's own fields as a JSON value, read by the one set of envelope rules; a
        // repeated key keeps its last value, as in the whole body's value.
        Json envelope = Json::object();
        std::optional<simdjson::dom::element> found;
        for (simdjson::dom::key_value_pair kv : simdjson::dom::object(root)) {
            if (kv.key == "data") {
                found = kv.value;
            } else if (kv.key == "code" || kv.key == "msg" || kv.key == "message" || kv.key == "success") {
                // A field that cannot be converted gives up the fast way instead of judging the
                // envelope without it.
                std::optional<Json> v = json::toJson(kv.value);
                if (!v)
                    return std::nullopt;
                envelope[std::string(kv.key)] = std::move(*v);
            }
        }
        try {
            if (!ApiResponse::fromJsonWithoutData(envelope).isSuccess())
                return std::nullopt;
        } catch (const ApiFormatError&) {
            return std::nullopt; // refused on the usual path, with its message
        }
        // A success without data also takes the usual path, where the whole body becomes the
        // value.
        if (!found)
            return std::nullopt;
        data = *found;
    }
    switch (expect) {
    case ApiExpect::List:
        if (data.is_array())
            return data;
        break;
    case ApiExpect::Map:
        if (data.is_object())
            return data;
        break;
    case ApiExpect::Any:
        if (!data.is_null())
            return data;
        break;
    // These two give nothing here, so their callers get the whole body as a JSON value.
    case ApiExpect::Raw:
    case ApiExpect::Nothing: break;
    }
    return std::nullopt;
}

} // namespace

DecodedBody::~DecodedBody()
{
    if (value)
        json::release(*value);
}

DecodedBody decodeResponseBytes(const QByteArray& bytes, const QString& contentEncoding)
{
    DecodedBody out;
    // On failure plainBody has already filled in error and tooLarge, so out is returned as it
    // stands.
    if (const std::optional<QByteArray> plain = plainBody(bytes, contentEncoding, out))
        parseBody(*plain, out);
    return out;
}

DecodedBody decodeResponseData(const QByteArray& bytes, const QString& contentEncoding, ApiExpect expect)
{
    DecodedBody out;
    const std::optional<QByteArray> plain = plainBody(bytes, contentEncoding, out);
    if (!plain)
        return out;
    if (!plain->isEmpty()) {
        const std::size_t padding = std::size_t(plain->capacity() - plain->size());
        if (std::shared_ptr<json::FastValue> doc = json::parseFastValue(plain->constData(), std::size_t(plain->size()), padding)) {
            if (const auto data = successData(doc->element, expect)) {
                // A simdjson element points into its document, so the whole doc is handed over
                // with its element narrowed to the data.
                doc->element = *data;
                out.parsedData = std::move(doc);
                return out;
            }
        }
    }
    // Reached when the fast parse gave nothing, the envelope was no success or the data was of
    // another kind. The text is already unpacked and is parsed anew, so value or error comes out
    // as in decodeResponseBytes.
    parseBody(*plain, out);
    return out;
}

} // namespace tavo
