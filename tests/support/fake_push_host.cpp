/*
 * Answers calls on the push channel from public fields that a test may change between calls.
 */
#include "fake_push_host.h"

#include "alerts/push_manager.h"

#include <utility>

namespace tavo::test {

FakePushHost::FakePushHost()
    : m_channel(MethodChannel::hostSide(PushManager::kChannel))
{
    m_channel.setMethodCallHandler([this](const MethodCall& call, MethodChannel::Reply reply) {
        calls << call.method;
        if (call.method == QLatin1String("requestPermission") || call.method == QLatin1String("isPermissionGranted"))
            return reply(MethodResult::success(permission));
        if (call.method == QLatin1String("getDeviceToken")) {
            // The current call is already counted: with tokenAfterPolls at 2, the third call is
            // the first to give laterToken. A negative value turns this off.
            if (tokenAfterPolls >= 0 && count(QStringLiteral("getDeviceToken")) > tokenAfterPolls)
                token = laterToken;
            return reply(MethodResult::success(token ? QVariant(*token) : QVariant()));
        }
        // Handed out once; later calls get an empty value.
        if (call.method == QLatin1String("getInitialNotification"))
            return reply(MethodResult::success(std::exchange(initial, QVariant())));
        reply(MethodResult::success(true));
    });
}

FakePushHost::~FakePushHost()
{
    // The handler captures this, so it is detached here.
    m_channel.setMethodCallHandler({});
}

} // namespace tavo::test
