#pragma once
// What a benchmark takes from its environment: the port of a server it starts
// (TAVO_BENCH_PORT; a free one when unset) and the folder it leaves its pictures in
// (TAVO_BENCH_OUT; by default bench-pictures/ in the build folder the program lives in).
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace tavo::bench {

// The port a benchmark's server listens on: TAVO_BENCH_PORT when set (1..65535), else 0 (any
// free port, for a server that picks its own).
inline quint16 benchPort()
{
    bool given = false;
    const int port = qEnvironmentVariableIntValue("TAVO_BENCH_PORT", &given);
    return given && port > 0 && port < 65536 ? quint16(port) : quint16(0);
}

// The same for a server started as a process, which must be told a number: a free one now
// when none is given; 0 when none can be found.
inline quint16 benchProcessPort()
{
    if (const quint16 given = benchPort())
        return given;
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
}

// The folder for a benchmark's pictures, made when missing, with a trailing slash.
inline QString benchOutDir()
{
    QString dir = qEnvironmentVariable("TAVO_BENCH_OUT");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-pictures");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath() + QLatin1Char('/');
}

// Where a picture of that name goes.
inline QString benchPicture(const QString& name)
{
    return benchOutDir() + name;
}

} // namespace tavo::bench
