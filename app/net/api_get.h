#pragma once
// One GET request as a service sees it. Services that keep server data (the stock library, the
// sector catalogue) send through this seam: the app's default goes through ApiClient, tests can
// answer directly and control the timing.
#include "net/api_error.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

namespace tavo {

struct ApiGetRequest {
    QString path;
    QList<QPair<QString, QString>> query;
    bool rawBody = false;   // the success callback gets the whole answer body, not the envelope's data
    bool showError = true;  // the client shows a failure as a toast
    bool quiet = false;     // no verbose trace of this request
};

using ApiGetSuccess = std::function<void(const Json& data)>;
using ApiGetFailure = std::function<void(const ApiError& error)>;
// Exactly one of the callbacks runs, on the UI thread, unless context is gone by then.
using ApiGet = std::function<void(const ApiGetRequest& request, QObject* context, ApiGetSuccess onSuccess,
                                  ApiGetFailure onError)>;

// The app's default: the request goes through the shared API client.
ApiGet defaultApiGet();

} // namespace tavo
