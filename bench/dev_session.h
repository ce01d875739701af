#pragma once
// What the benchmarks that run the app's own code against a development server in their process
// share: the app's facilities in a scratch folder, the server on its port (TAVO_BENCH_PORT, else
// a free one) with the client signed in as its demo account, and waits that turn the event loop
// meanwhile.
#include "bench_env.h"
#include "net/api_client.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "platform/secret_store.h"
#include "store/session.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tavo::bench {

// Turns the event loop until done() holds or ms have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The app's paths in a scratch folder and its secrets in memory, while this lives.
class ScratchFacilities {
public:
    ScratchFacilities()
    {
        Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(m_dir.path()));
        Facilities::set<SecretStore>(std::make_shared<MemorySecretStore>());
    }

private:
    QTemporaryDir m_dir;
};

// A development server that logs nothing, listening on the benchmark's port, with the client pointed at it
// and signed in as its demo account; null when it cannot listen. `prepare` runs first with the
// demo account's id (to seed its data); false from it gives null too.
inline std::unique_ptr<dev::DevServer> demoDevServer(const std::function<bool(dev::DevServer&, qint64 demo)>& prepare = {})
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    auto server = std::make_unique<dev::DevServer>(o);
    if (!server->listen(benchPort()))
        return nullptr;
    const qint64 demo = server->users().ensureDemo().id;
    if (prepare && !prepare(*server, demo))
        return nullptr;
    ApiClient::setBaseUrl(server->baseUrl());
    Session::setToken(server->users().issueToken(demo));
    return server;
}

} // namespace tavo::bench
