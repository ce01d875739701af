/*
 * Starts the local API server: the command line becomes server options, queued faults and optional
 * TLS, then the port is opened and the Qt event loop takes over. The order of the steps matters.
 * The options go into the constructor, the store is checked for an error before anything else uses
 * the server, and faults and TLS are set before it listens. Arguments or TLS files refused here
 * end the program with status 2, a store or port that fails with status 1.
 */
#include "tools/devserver/dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <cstdio>

using namespace tavo::dev;

namespace {

// "--tls CERT KEY" takes two values, which the parser cannot express: take it out first.
bool takeTlsArguments(QStringList& args, QString& cert, QString& key)
{
    const qsizetype i = args.indexOf(QStringLiteral("--tls"));
    if (i < 0)
        return true;
    // Both values must follow the option. With "devserver --tls a.pem", i is 1 and the size is 3,
    // so 3 >= 3 refuses it.
    if (i + 2 >= args.size())
        return false;
    cert = args.at(i + 1);
    key = args.at(i + 2);
    // The option and its two values go together, so the parser never meets an option it does not
    // know. Only the first --tls is taken out.
    args.remove(i, 3);
    return true;
}

// A file that cannot be opened gives the same empty result as an empty file, so the caller notices
// it as a null certificate or key and not as a read error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    // The program name stays at index 0, where process() expects it.
    QStringList args = app.arguments();
    QString tlsCert, tlsKey;
    if (!takeTlsArguments(args, tlsCert, tlsKey)) {
        std::fprintf(stderr, "devserver: --tls needs a certificate file and a key file (PEM)\n");
        return 2;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local development server of the API on 127.0.0.1 (plain HTTP, or HTTPS with --tls CERT KEY)."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8082)."), QStringLiteral("port"), QStringLiteral("8082"));
    QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the sample data."), QStringLiteral("N"));
    QCommandLineOption faultOpt(QStringLiteral("fault"),
                                QStringLiteral("Fault for the next requests: MODE[:COUNT[:DELAYMS[:PATH]]], MODE one of 401, "
                                               "403-timestamp, 429, slow, new-token, error-envelope, non-object, "
                                               "wrong-type, thin, malformed-kline; PATH limits it to paths that "
                                               "begin so. May be repeated."),
                                QStringLiteral("fault"));
    QCommandLineOption skewOpt(QStringLiteral("clock-skew"), QStringLiteral("Run the server clock this many seconds ahead."),
                               QStringLiteral("seconds"));
    QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Do not log each request."));
    QCommandLineOption fingerprintKeyOpt(
        QStringLiteral("fingerprint-key"),
        QStringLiteral("With --tls CERT KEY (HTTPS with that certificate and key, PEM): sign the certificate and "
                       "public-key fingerprint headers of every answer with this Ed25519 key (a PEM file or the "
                       "32-byte seed as 64 hexadecimal digits)."),
        QStringLiteral("key"));
    QCommandLineOption dataDirOpt(QStringLiteral("data-dir"),
                                  QStringLiteral("Keep accounts, sessions, strategies and watchlists in this folder "
                                                 "(devserver.db, SQLite) and read them back at the next start; without it "
                                                 "everything lasts only while the server runs."),
                                  QStringLiteral("dir"));
    parser.addOptions({portOpt, seedOpt, faultOpt, skewOpt, quietOpt, fingerprintKeyOpt, dataDirOpt});
    // Prints the help text or an error and exits by itself for --help or an unknown option, so the
    // code below sees only options added above.
    parser.process(args);

    // Starts from the defaults, so an option that is not given keeps its default value.
    DevServer::Options options = DevServer::defaultOptions();
    if (parser.isSet(seedOpt))
        options.seed = parser.value(seedOpt).toULongLong();
    if (parser.isSet(skewOpt))
        options.clockSkewSec = parser.value(skewOpt).toLongLong();
    options.logRequests = !parser.isSet(quietOpt);
    options.dataDir = parser.value(dataDirOpt);

    DevServer server(options);
    // The constructor has no return value, so a failure to open the store is read from here.
    if (!server.storeError().isEmpty()) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(server.storeError()));
        return 1;
    }
    for (const QString& text : parser.values(faultOpt)) {
        // "429:2:500:app/market/" gives count 2, delay 500 ms and that path. "slow" alone gives
        // count 1, delay 3000 ms and the path that belongs to the mode.
        const QStringList parts = text.split(QLatin1Char(':'));
        const auto fault = DevServer::faultFromName(parts.value(0));
        if (!fault) {
            std::fprintf(stderr, "unknown fault: %s\n", qPrintable(text));
            return 2;
        }
        // Tests the number of parts, not their content: a trailing colon, as in "429:1:0:", passes
        // an empty path instead of the mode's own.
        const QString path = parts.size() > 3 ? parts[3] : DevServer::faultPathFromName(parts.value(0));
        server.addFault(*fault, parts.size() > 1 ? parts[1].toInt() : 1, parts.size() > 2 ? parts[2].toInt() : 3000, path);
    }
    if (!tlsCert.isEmpty()) {
        const QSslCertificate certificate(readFile(tlsCert), QSsl::Pem);
        QSslKey key(readFile(tlsKey), QSsl::Rsa, QSsl::Pem);
        // QSslKey must be told the algorithm and is null when the PEM holds another kind, so RSA
        // is tried first and then EC.
        if (key.isNull())
            key = QSslKey(readFile(tlsKey), QSsl::Ec, QSsl::Pem);
        QString error;
        if (!server.enableTls(certificate, key, parser.value(fingerprintKeyOpt), &error)) {
            std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
            return 2;
        }
        for (const auto& [name, value] : server.fingerprintHeaders())
            server.log(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), QString::fromLatin1(value)));
    } else if (parser.isSet(fingerprintKeyOpt)) {
        // The fingerprint headers describe the TLS certificate, so without one the option is
        // refused, not silently ignored.
        std::fprintf(stderr, "devserver: --fingerprint-key needs --tls CERT KEY\n");
        return 2;
    }
    const quint16 port = quint16(parser.value(portOpt).toUInt());
    if (!server.listen(port)) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                     qPrintable(server.http().errorString()));
        return 1;
    }
    server.log(QStringLiteral("listening on %1 (seed %2)").arg(server.baseUrl()).arg(options.seed));
    if (server.store().persistent()) {
        server.log(QStringLiteral("keeping its data in %1").arg(server.store().filePath()));
        // An earlier version kept only strategies there, under account numbers that did not
        // survive a restart: they cannot be given back to their owners.
        if (QFile::exists(QDir(options.dataDir).filePath(QStringLiteral("strategies.json"))))
            server.log(QStringLiteral("strategies.json of an earlier version is not read; delete it when it is not needed"));
    } else {
        server.log(QStringLiteral("keeping its data in memory only (--data-dir DIR keeps it)"));
    }
    server.log(QStringLiteral("demo account: %1 / %2 (or %3)")
                   .arg(DevUsers::demoPhone(), DevUsers::demoPassword(), DevUsers::demoEmail()));
    // The server is a local of main, so it lives as long as this loop runs and is destroyed before
    // app.
    return app.exec();
}
