#pragma once
// The host's end of the push channel as tests need it: it answers the permission as set, hands out
// a token (at once, or from a given poll on), keeps the clicked notification of a cold start and
// records every call.
#include "platform/method_channel.h"

#include <QStringList>
#include <QVariant>
#include <optional>

namespace tavo::test {

class FakePushHost {
public:
    FakePushHost();
    ~FakePushHost();
    FakePushHost(const FakePushHost&) = delete;
    FakePushHost& operator=(const FakePushHost&) = delete;

    int count(const QString& method) const { return int(calls.count(method)); }
    void send(const QString& method, const QVariant& argument) { m_channel.invokeMethod(method, argument); }

    bool permission = true;
    std::optional<QString> token;
    // From this getDeviceToken call on (counted from 1, after that many), the host has laterToken.
    int tokenAfterPolls = -1;
    QString laterToken;
    QVariant initial;
    QStringList calls;

private:
    MethodChannel m_channel;
};

} // namespace tavo::test
