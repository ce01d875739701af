#pragma once
// The ticket suites' development server on a real socket, with the demo account signed in, and
// what it served: how often each path, and the last body sent to it.
#include "base/json_reader.h"
#include "net/api_client.h"
#include "store/session.h"
#include "tools/devserver/dev_server.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QTimer>
#include <memory>

namespace tavo::test {

struct TicketServerFixture {
    std::unique_ptr<dev::DevServer> dev;
    QHash<QString, int> served;
    QHash<QString, Json> lastBody;
    qint64 demoId = 0;

    // A new server; the client points at it and holds a session of the demo account.
    bool start(QObject* context)
    {
        auto o = dev::DevServer::defaultOptions();
        o.logRequests = false;
        dev = std::make_unique<dev::DevServer>(o);
        if (!dev->listen(0))
            return false;
        served.clear();
        lastBody.clear();
        QObject::connect(dev.get(), &dev::DevServer::requestServed, context,
                         [this](const QString&, const QString& path, const Json& body) {
                             ++served[path];
                             lastBody[path] = body;
                         });
        ApiClient::setBaseUrl(dev->baseUrl());
        demoId = dev->users().ensureDemo().id;
        Session::setToken(dev->users().issueToken(demoId));
        return true;
    }

    // An unsigned POST of a development control path (dev/...), as the scripts send it: the
    // answer's envelope, or null when none came within 10 s.
    Json devPost(const QString& path, const Json& body) const
    {
        QNetworkAccessManager net;
        QNetworkRequest req(QUrl(dev->baseUrl() + path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = net.post(req, json::dumpBytes(body));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return json::parse(answer).value_or(Json());
    }
};

} // namespace tavo::test
