// Answer decoding: the first byte picks the content encoding, the rest is the body; a decoded
// body then goes through the envelope, and any body through the error mapping. The data read
// straight from the parsed text is the data of a successful envelope of the JSON value, and
// where it is not read so, the result is the JSON value's.
#include "base/json_fast_value.h"
#include "fuzz_support.h"
#include "net/api_error.h"
#include "net/api_response.h"
#include "net/response_decoding.h"

#include <cstdlib>

using namespace tavo;

namespace {

void compareParsedData(const QByteArray& body, const QString& encoding, const DecodedBody& decoded, ApiExpect expect)
{
    const DecodedBody parsed = decodeResponseData(body, encoding, expect);
    if (!parsed.parsedData) {
        if (parsed.value != decoded.value || parsed.error != decoded.error || parsed.tooLarge != decoded.tooLarge)
            std::abort();
        return;
    }
    if (!decoded.value)
        std::abort();
    const ApiResponse envelope = ApiResponse::fromJsonWithoutData(*decoded.value); // must not throw
    const Json* data = ApiResponse::dataOf(*decoded.value);
    const std::optional<Json> fast = json::toJson(parsed.parsedData->element);
    if (!envelope.isSuccess() || !data || !fast || *fast != *data)
        std::abort();
    const bool kindFits = expect == ApiExpect::List ? data->is_array()
                          : expect == ApiExpect::Map ? data->is_object()
                                                     : !data->is_null();
    if (!kindFits)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const encodings[] = {"", "br", "gzip", "deflate", "gzip, br", "BR", "identity"};
    const QString encoding = QString::fromLatin1(encodings[data[0] % (sizeof encodings / sizeof *encodings)]);
    const QByteArray body = fuzz::bytes(data + 1, size - 1);

    const DecodedBody decoded = decodeResponseBytes(body, encoding);
    static const ApiExpect expects[] = {ApiExpect::List, ApiExpect::Map, ApiExpect::Any};
    compareParsedData(body, encoding, decoded, expects[(size / 7) % 3]);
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
