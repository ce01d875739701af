#include "tools/devserver/dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace tavo::dev;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local development server of the API (plain HTTP on 127.0.0.1)."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8082)."), QStringLiteral("port"), QStringLiteral("8082"));
    QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the sample data."), QStringLiteral("N"));
    QCommandLineOption faultOpt(QStringLiteral("fault"),
                                QStringLiteral("Fault for the next requests: MODE[:COUNT[:DELAYMS]], MODE one of 401, "
                                               "403-timestamp, 429, slow, new-token. May be repeated."),
                                QStringLiteral("fault"));
    QCommandLineOption skewOpt(QStringLiteral("clock-skew"), QStringLiteral("Run the server clock this many seconds ahead."),
                               QStringLiteral("seconds"));
    QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Do not log each request."));
    parser.addOptions({portOpt, seedOpt, faultOpt, skewOpt, quietOpt});
    parser.process(app);

    DevServer::Options options = DevServer::defaultOptions();
    if (parser.isSet(seedOpt))
        options.seed = parser.value(seedOpt).toULongLong();
    if (parser.isSet(skewOpt))
        options.clockSkewSec = parser.value(skewOpt).toLongLong();
    options.logRequests = !parser.isSet(quietOpt);

    DevServer server(options);
    for (const QString& text : parser.values(faultOpt)) {
        const QStringList parts = text.split(QLatin1Char(':'));
        const auto fault = DevServer::faultFromName(parts.value(0));
        if (!fault) {
            std::fprintf(stderr, "unknown fault: %s\n", qPrintable(text));
            return 2;
        }
        server.addFault(*fault, parts.size() > 1 ? parts[1].toInt() : 1, parts.size() > 2 ? parts[2].toInt() : 3000);
    }
    const quint16 port = quint16(parser.value(portOpt).toUInt());
    if (!server.listen(port)) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                     qPrintable(server.http().errorString()));
        return 1;
    }
    server.log(QStringLiteral("listening on %1 (seed %2)").arg(server.baseUrl()).arg(options.seed));
    server.log(QStringLiteral("demo account: %1 / %2 (or %3)")
                   .arg(DevUsers::demoPhone(), DevUsers::demoPassword(), DevUsers::demoEmail()));
    return app.exec();
}
