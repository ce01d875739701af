/*
 * Builds the default ApiGet, which translates a service's GET request into ApiRequestOptions and
 * hands it to the shared ApiClient.
 */
#include "net/api_get.h"

#include "net/api_client.h"

namespace tavo {

ApiGet defaultApiGet()
{
    return [](const ApiGetRequest& request, QObject* context, ApiGetSuccess onSuccess, ApiGetFailure onError) {
        ApiRequestOptions options;
        if (!request.query.isEmpty()) {
            options.query = Json::object();
            // Values are sent as JSON strings, and a repeated name keeps only its last value.
            for (const auto& [name, value] : request.query)
                options.query[name.toStdString()] = value.toStdString();
        }
        options.onSuccess = std::move(onSuccess);
        options.onError = std::move(onError);
        options.showError = request.showError;
        options.quiet = request.quiet;
        options.context = context;
        // Any hands over the envelope's data, Raw the whole body.
        options.expect = request.rawBody ? ApiExpect::Raw : ApiExpect::Any;
        ApiClient::instance().request(NWMethod::GET, request.path, std::move(options));
    };
}

} // namespace tavo
