// Answer decoding: the first byte picks the content encoding, the rest is the body; a decoded
// body then goes through the envelope, and any body through the error mapping.
#include "fuzz_support.h"
#include "net/api_error.h"
#include "net/api_response.h"
#include "net/response_decoding.h"

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const encodings[] = {"", "br", "gzip", "deflate", "gzip, br", "BR", "identity"};
    const QString encoding = QString::fromLatin1(encodings[data[0] % (sizeof encodings / sizeof *encodings)]);
    const QByteArray body = fuzz::bytes(data + 1, size - 1);

    const DecodedBody decoded = decodeResponseBytes(body, encoding);
    if (decoded.value) {
        try {
            const ApiResponse envelope = ApiResponse::fromJson(*decoded.value);
            (void)envelope.isSuccess();
        } catch (const ApiFormatError&) {
            // A malformed envelope is reported as an error value by the client.
        }
    }

    TransportFailure failure;
    failure.kind = TransportKind::BadResponse;
    failure.hasAnswer = true;
    failure.httpStatus = 400 + data[0] % 200;
    failure.body = body;
    if (!encoding.isEmpty())
        failure.headers.append({QByteArrayLiteral("Content-Encoding"), encoding.toLatin1()});
    (void)mapTransportError(failure);
    return 0;
}
