#pragma once
// Tests that need a private session bus or an X server run themselves again inside one
// (dbus-run-session, xvfb-run). The marker variable tells the second run that it is inside.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <utility>

namespace tavo::test {

// Unless `marker` is set: sets it and `env`, then replaces this process by
// `runner runnerArgs... argv...`. Returns (doing nothing more) when already inside or when the
// runner is not installed; the caller then goes on, usually to skip its cases.
void reexecInside(const char* marker, const QString& runner, const QStringList& runnerArgs, int argc, char** argv,
                  const QList<std::pair<QByteArray, QByteArray>>& env = {});

} // namespace tavo::test
