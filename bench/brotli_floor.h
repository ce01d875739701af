#pragma once
// The floor of a compressed JSON answer: what any program must do to read it at all. libbrotli
// into a new buffer of the right size, then a simdjson parse with a new parser, as any decoder
// needs them for each answer.
#include <QByteArray>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <cstdint>
#include <memory>
#include <simdjson.h>

namespace tavo::bench {

// The answer as a server sends it with Content-Encoding: br.
inline QByteArray brotliCompressed(const QByteArray& data)
{
    size_t size = BrotliEncoderMaxCompressedSize(size_t(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size_t(data.size()),
                          reinterpret_cast<const uint8_t*>(data.constData()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(qsizetype(size));
    return out;
}

// The decompressed text and the parser holding its document: the document lives as long as this.
struct FloorDocument {
    std::unique_ptr<char[]> buffer;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    bool ok = false;
};

inline void parseBrotliFloor(const QByteArray& in, std::size_t plainSize, FloorDocument& out)
{
    out.buffer.reset(new char[plainSize + simdjson::SIMDJSON_PADDING]);
    std::size_t size = plainSize;
    out.ok = BrotliDecoderDecompress(std::size_t(in.size()), reinterpret_cast<const uint8_t*>(in.constData()), &size,
                                     reinterpret_cast<uint8_t*>(out.buffer.get())) == BROTLI_DECODER_RESULT_SUCCESS
             && out.parser.parse(out.buffer.get(), size, false).get(out.root) == simdjson::SUCCESS;
}

} // namespace tavo::bench
