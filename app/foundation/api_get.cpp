#include "foundation/api_get.h"

#include "foundation/json_reader.h"

#include <QTimer>

namespace tavo {

ApiGet defaultApiGet()
{
    // Until the API client is wired in, a request fails at once as a connection failure.
    return [](const ApiGetRequest&, QObject* context, ApiGetSuccess, ApiGetFailure onError) {
        QTimer::singleShot(0, context, [onError] {
            if (onError)
                onError(ApiGetError{-104, QStringLiteral("网络连接失败")});
        });
    };
}

} // namespace tavo
