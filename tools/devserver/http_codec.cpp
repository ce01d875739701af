/*
 * Compresses a whole body in one call, into a buffer sized beforehand for the worst case;
 * encodeContent picks the function by name. An empty result means failure, since even empty input
 * compresses to a few bytes.
 */
#include "tools/devserver/http_codec.h"

#include <brotli/encode.h>
#include <zlib.h>

namespace tavo::dev {

namespace {
QByteArray zlibCompress(const QByteArray& data, int windowBits)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // The bound depends on the settings made by deflateInit2, so it is asked for afterwards. With
    // that much room, a single Z_FINISH call can complete the stream.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype produced = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(produced);
    return out;
}
} // namespace

// 15 is the largest window, 32 KB; adding 16 makes zlib write a gzip wrapper instead of its own.
QByteArray gzipCompress(const QByteArray& data) { return zlibCompress(data, 15 + 16); }
QByteArray deflateCompress(const QByteArray& data) { return zlibCompress(data, 15); }

QByteArray brotliCompress(const QByteArray& data, int quality)
{
    // Gives 0 when the bound would overflow. The variable is then the buffer's capacity going in
    // and the compressed length coming out.
    size_t size = BrotliEncoderMaxCompressedSize(size_t(data.size()));
    if (size == 0)
        size = 64;
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size_t(data.size()),
                               reinterpret_cast<const uint8_t*>(data.constData()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return {};
    out.resize(qsizetype(size));
    return out;
}

QByteArray encodeContent(const QByteArray& data, const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "gzip")
        return gzipCompress(data);
    if (e == "deflate")
        return deflateCompress(data);
    if (e == "br")
        return brotliCompress(data);
    return data;
}

} // namespace tavo::dev
