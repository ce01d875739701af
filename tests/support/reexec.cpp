/*
 * Replaces the running test process with a runner program that starts the same test again, using
 * an environment variable to stop the second run from doing so once more.
 */
#include "reexec.h"

#include <QStandardPaths>
#include <unistd.h>
#include <vector>

namespace tavo::test {

void reexecInside(const char* marker, const QString& runner, const QStringList& runnerArgs, int argc, char** argv,
                  const QList<std::pair<QByteArray, QByteArray>>& env)
{
    if (!qEnvironmentVariableIsEmpty(marker))
        return;
    const QString path = QStandardPaths::findExecutable(runner);
    if (path.isEmpty())
        return;
    // execv hands over the current environment, so the marker and the extra variables must be set
    // before it.
    qputenv(marker, "1");
    for (const auto& [name, value] : env)
        qputenv(name.constData(), value);
    // Owns the bytes that args points into, so it must stay alive and unchanged until execv.
    std::vector<QByteArray> storage;
    storage.push_back(runner.toLocal8Bit());
    for (const QString& a : runnerArgs)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& s : storage)
        args.push_back(s.data());
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    // execv finds the end of the list by this null pointer. On success it does not return.
    args.push_back(nullptr);
    const QByteArray exe = path.toLocal8Bit();
    execv(exe.constData(), args.data());
}

} // namespace tavo::test
