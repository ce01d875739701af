/*
 * Keeps this device's push token registered with the server according to the user's switch and
 * language, and turns notification clicks into navigation requests. Start-up loads the stored
 * state, asks the host for a token, registers it if allowed, repeats an unregister that failed
 * earlier and then handles the click that launched the application. Host calls, timers and
 * requests finish later, so their callbacks compare a generation number and leave the state alone
 * if a reset has raised it since. What was last registered is held in members and mirrored in
 * preferences, which lets a later start skip a recent registration.
 */
#include "alerts/push_manager.h"

#include "account/auth_service.h"
#include "base/json_reader.h"
#include "base/navigation_request_bus.h"
#include "net/api_client.h"
#include "platform/app_version.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "store/preferences.h"
#include "text/language_controller.h"
#include "text/localization.h"

#include <QTimer>
#include <exception>

namespace tavo {

namespace {

const QString kDefaultBundleId = QStringLiteral("com.qelmora.zentraDesk");
const QString kDefaultAppVersion = QStringLiteral("1.0.0");

// Empty until a check is set; clicks that need the navigator are then treated as if it were not
// ready.
std::function<bool()>& navigatorReady()
{
    static std::function<bool()> check;
    return check;
}

void pushLog(const QString& text)
{
    // A debug line under the tag reads "[PushManager] " + text (long texts boxed, each line tagged).
    Log::write(Log::Level::Debug, QStringLiteral("PushManager"), text);
}

bool signedIn()
{
    return AuthService::isSignedIn();
}

QString errorMessage(const ApiError& e)
{
    return e.localizedMessage();
}

QString exceptionText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Preference writes whose failure is of no consequence.
void writeText(const QString& key, const QString& value)
{
    writeStringPreference(key, value);
}

void removeKey(const QString& key)
{
    removePreference(key);
}

// A stored empty text counts as no value, so code that uses the loaded members need only test
// whether they are set.
std::optional<QString> nonEmpty(const std::optional<QString>& v)
{
    return v && !v->isEmpty() ? v : std::nullopt;
}

// The package information the registration carries. Linux packages have no bundle identifier;
// the fallback is the one the server knows this client by.
struct PackageInfo {
    QString bundleId;
    QString appVersion;
};

// Only the version is looked up; the bundle identifier is always the constant. A blank version or
// an exception leaves the default version, so a registration never fails for lack of package
// details.
PackageInfo readPackageInfo()
{
    PackageInfo info{kDefaultBundleId, kDefaultAppVersion};
    try {
        const QString version = AppVersion::current().version().trimmed();
        if (!version.isEmpty())
            info.appVersion = version;
    } catch (const std::exception&) {
        return PackageInfo{kDefaultBundleId, kDefaultAppVersion};
    }
    return info;
}

Json tokenBody(const QString& token)
{
    Json body = Json::object();
    body["deviceToken"] = json::ss(token);
    return body;
}

// A device call: no toasts (failures are logged), and kept out of the request trace, whose body
// would show the token.
ApiRequestOptions deviceCall(Json body, QObject* context)
{
    ApiRequestOptions o;
    o.body = std::move(body);
    o.showError = false;
    o.quiet = true;
    o.expect = ApiExpect::Any;
    o.context = context;
    return o;
}

} // namespace

PushManager::PushManager()
    : m_channel(MethodChannel::appSide(kChannel))
{
}

PushManager& PushManager::instance()
{
    // Allocated once and never deleted, so callbacks that captured the manager stay valid until
    // the process ends.
    static auto* manager = new PushManager();
    return *manager;
}

void PushManager::setNavigatorReadyCheck(std::function<bool()> check)
{
    navigatorReady() = std::move(check);
}

QString PushManager::languageCode()
{
    return LanguageController::instance().isTraditional() ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
}

QString PushManager::maskedToken(const QString& token)
{
    // A longer token shows its first 6 and last 4 characters. At 12 or fewer that would hide at
    // most two, so the whole text is replaced instead.
    if (token.size() <= 12)
        return QStringLiteral("***");
    return token.left(6) + QStringLiteral("…") + token.right(4);
}

void PushManager::resetForTests()
{
    // Raised first, so answers still on their way from before the reset are recognised as stale.
    ++m_generation;
    if (m_handlerInstalled)
        m_channel.setMethodCallHandler({});
    m_handlerInstalled = false;
    m_initStarted = false;
    m_initialized = false;
    m_deviceToken.reset();
    m_pushEnabled = false;
    m_registrationInFlight = false;
    m_lastRegisteredToken.reset();
    m_lastRegisteredLang.reset();
    m_lastRegisteredTime.reset();
    navigatorReady() = {};
}

// --- The channel ------------------------------------------------------------------------------

void PushManager::installChannelHandler()
{
    if (m_handlerInstalled)
        return;
    m_handlerInstalled = true;
    m_channel.setMethodCallHandler([this](const MethodCall& call, MethodChannel::Reply reply) { onChannelCall(call, std::move(reply)); },
                                   this);
}

// Runs a host method without arguments and reduces its three outcomes to one callback. On success
// the optional is set, even if the variant inside is empty; on failure it is unset and the error
// text says why. Callers rely on this to tell "the host has nothing" from "the call failed". The
// callback is called unchecked, so it must not be empty.
void PushManager::callHost(const QString& method,
                           std::function<void(const std::optional<QVariant>& value, const QString& error)> done)
{
    const int generation = m_generation;
    m_channel.invokeMethod(
        method, {},
        [this, generation, method, done = std::move(done)](const MethodResult& r) {
            // A stale answer ends the chain here: done is not called at all, so no later step of
            // an old start-up or poll runs.
            if (generation != m_generation)
                return;
            if (r.kind == MethodResult::Kind::Success)
                done(r.value, QString());
            else if (r.kind == MethodResult::Kind::NotImplemented)
                done(std::nullopt, QStringLiteral("宿主未实现 ") + method);
            else
                done(std::nullopt, r.errorCode + (r.errorMessage.isEmpty() ? QString() : QStringLiteral(": ") + r.errorMessage));
        },
        this);
}

void PushManager::onChannelCall(const MethodCall& call, MethodChannel::Reply reply)
{
    if (call.method == QLatin1String("onTokenReceived")) {
        // Anything but a text counts as empty and is only acknowledged, so a malformed call cannot
        // replace a known token.
        const QString token = call.arguments.typeId() == QMetaType::QString ? call.arguments.toString() : QString();
        if (token.isEmpty())
            return reply(MethodResult::success());
        setDeviceToken(token);
        pushLog(QStringLiteral("收到 APNs Device Token: ") + maskedToken(token));
        if (m_pushEnabled && signedIn()) {
            // The reply is held back until the registration attempt is over. registerDevice calls
            // its callback on its early exits too, so the host still gets exactly one answer.
            registerDevice(token, false, [reply] { reply(MethodResult::success()); });
            return;
        }
        // With push off or nobody signed in the token is only stored, ready for a later enable or
        // start.
        return reply(MethodResult::success());
    }
    if (call.method == QLatin1String("onNotificationClicked")) {
        pushLog(QStringLiteral("点击了系统推送通知: ") + json::dump(jsonFromVariant(call.arguments)));
        handleNotificationPayload(call.arguments);
        return reply(MethodResult::success());
    }
    // Methods not handled above are acknowledged as success too, so the host never sees an error
    // from here.
    reply(MethodResult::success());
}

void PushManager::setDeviceToken(const QString& token)
{
    m_deviceToken = token;
    writeText(kDeviceTokenKey, token);
}

void PushManager::setPushEnabled(bool on)
{
    // The member is updated before the signal goes out, so slots that read it see the new state;
    // setting the same value again emits nothing.
    const bool changed = m_pushEnabled != on;
    m_pushEnabled = on;
    if (changed)
        Q_EMIT pushEnabledChanged(on);
}

// --- Start-up ---------------------------------------------------------------------------------

void PushManager::loadState()
{
    // A stored value of another type throws PreferenceTypeError: init reports it as its failure.
    setPushEnabled(readPreference(kPushEnabledKey).value_or(false));
    m_deviceToken = nonEmpty(readStringPreference(kDeviceTokenKey));
    m_lastRegisteredToken = nonEmpty(readStringPreference(kLastTokenKey));
    m_lastRegisteredLang = nonEmpty(readStringPreference(kLastLangKey));
    // Cleared first, so a missing or unparsable time leaves no time at all. registerDevice then
    // cannot treat the last registration as recent and sends a new one.
    m_lastRegisteredTime.reset();
    const QString time = readStringPreference(kLastTimeKey).value_or(QString());
    if (!time.isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(time, Qt::ISODateWithMs);
        if (parsed.isValid())
            m_lastRegisteredTime = parsed;
    }
}

void PushManager::init(Done done)
{
    // A second call returns at once, even while the first is still running. Its done therefore
    // means only that start-up has been requested, not that it is complete.
    if (m_initialized || m_initStarted) {
        if (done)
            done();
        return;
    }
    m_initStarted = true;
    // Installed before the host is asked for anything, so a token or click the host sends during
    // start-up is already handled.
    installChannelHandler();
    const int generation = m_generation;
    // A failure still goes through finishInit, so the caller's done runs and the manager counts as
    // initialised; a later init will not try again.
    auto fail = [this, generation, done](const QString& error) {
        if (generation != m_generation)
            return;
        pushLog(QStringLiteral("初始化失败: ") + error);
        finishInit(done);
    };
    try {
        loadState();
    } catch (const std::exception& e) {
        fail(exceptionText(e));
        return;
    }
    // The reset for tests leaves this flag alone because the connection survives it; connecting
    // again would run the handler twice for each change.
    if (!m_languageListened) {
        m_languageListened = true;
        connect(&LanguageController::instance(), &ChangeNotifier::changed, this, [this] { onLanguageChanged(); });
    }

    callHost(QStringLiteral("getDeviceToken"), [this, generation, done, fail](const std::optional<QVariant>& value, const QString&) {
        // A failed call or an empty answer keeps the token loaded from the preferences, which can
        // still be registered below.
        if (value && value->typeId() == QMetaType::QString && !value->toString().isEmpty())
            setDeviceToken(value->toString());
        auto afterRegistration = [this, generation, done, fail] {
            if (generation != m_generation)
                return;
            // Runs after the registration because a successful one removes the pending unregister.
            // The other way round, a stale unregister could be sent for a token that is about to
            // be registered.
            retryPendingUnregister([this, generation, done, fail] {
                if (generation != m_generation)
                    return;
                callHost(QStringLiteral("getInitialNotification"),
                         [this, done, fail](const std::optional<QVariant>& payload, const QString& error) {
                             // An unset optional means the call failed; a set but empty value
                             // means that no click launched the application, which is the normal
                             // case.
                             if (!payload) {
                                 fail(error);
                                 return;
                             }
                             if (payload->isValid() && !payload->isNull()) {
                                 pushLog(QStringLiteral("发现冷启动点击通知: ") + json::dump(jsonFromVariant(*payload)));
                                 handleNotificationPayload(*payload);
                             }
                             finishInit(done);
                         });
            });
        };
        // Not forced, so frequent restarts do not report the same token and language each time.
        // Without a switch, token or session the chain goes on directly.
        if (m_pushEnabled && m_deviceToken && signedIn())
            registerDevice(*m_deviceToken, false, afterRegistration);
        else
            afterRegistration();
    });
}

void PushManager::finishInit(Done done)
{
    m_initialized = true;
    if (done)
        done();
}

// --- Registration -----------------------------------------------------------------------------

void PushManager::registerDevice(const QString& token, bool force, Done done)
{
    // Runs on every way out, including the skips, so done tells the caller only that the attempt
    // is over, not that the device was registered.
    auto finish = [done] {
        if (done)
            done();
    };
    if (token.isEmpty() || !signedIn())
        return finish();
    const QString lang = languageCode();
    // This holds for forced calls too. The skipped call is not queued; its done runs at once,
    // while the first request is still open.
    if (m_registrationInFlight) {
        pushLog(QStringLiteral("已有设备注册请求在途，跳过本次并发触发"));
        return finish();
    }
    // Skips only if token, language and a known time all agree. A new token, a changed language or
    // a missing time leads to a request even without force.
    if (!force && m_lastRegisteredToken == token && m_lastRegisteredLang == lang && m_lastRegisteredTime) {
        // Whole hours, truncated towards zero: a time in the future counts as recent too.
        const std::int64_t elapsedMs = Clock::instance().nowMs() - m_lastRegisteredTime->toMSecsSinceEpoch();
        // With the 12 hours named in the log text, 11 hours 59 minutes is 43,140,000 ms, which
        // divides to 11 and is skipped; exactly 12 hours divides to 12 and registers again.
        if (elapsedMs / 3600000 < kReRegisterHours) {
            pushLog(QStringLiteral("设备 Token 与语言配置最近 12 小时内已注册成功，跳过重复上报"));
            return finish();
        }
    }
    // Must be cleared on every way out: onFinished does it for a request that was started, the
    // catch below for an exception before that. Left set, it would block all later registrations.
    m_registrationInFlight = true;
    const int generation = m_generation;
    try {
        const PackageInfo package = readPackageInfo();
        Json body = Json::object();
        body["deviceToken"] = json::ss(token);
        body["platform"] = "macos";
        body["bundleId"] = json::ss(package.bundleId);
        body["deviceName"] = "macOS";
        body["appVersion"] = json::ss(package.appVersion);
        body["environment"] = "prod";
        body["lang"] = json::ss(lang);
        ApiRequestOptions o = deviceCall(std::move(body), this);
        o.onSuccess = [this, generation, token, lang](const Json&) {
            if (generation != m_generation)
                return;
            pushLog(QStringLiteral("设备 Token 注册成功: ") + maskedToken(token) + QStringLiteral(" (") + lang + QStringLiteral(")"));
            // Taken once, so the member and the stored text name the same moment. The text is
            // local time without an offset, and loadState reads it back as local time.
            const QDateTime now = Clock::instance().now().toLocalTime();
            m_lastRegisteredToken = token;
            m_lastRegisteredLang = lang;
            m_lastRegisteredTime = now;
            writeText(kLastTokenKey, token);
            writeText(kLastLangKey, lang);
            writeText(kLastTimeKey, now.toString(Qt::ISODateWithMs));
            // The device is registered again: an unregister left over from an earlier disable
            // would otherwise remove it at the next start.
            removeKey(kPendingUnregisterKey);
        };
        o.onError = [this, generation](const ApiError& e) {
            if (generation == m_generation)
                pushLog(QStringLiteral("设备 Token 注册失败: ") + errorMessage(e));
        };
        o.onFinished = [this, generation, finish] {
            // Only a request of the current generation may clear the flag, since after a reset it
            // may belong to a newer one. finish runs regardless, so a waiting host reply is still
            // sent.
            if (generation == m_generation)
                m_registrationInFlight = false;
            finish();
        };
        ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/device/register"), std::move(o));
    } catch (const std::exception& e) {
        // Catches only what is thrown while the request is built or started; a failure reported by
        // the client arrives through onError.
        pushLog(QStringLiteral("设备 Token 注册异常: ") + exceptionText(e));
        m_registrationInFlight = false;
        finish();
    }
}

// --- Switching on and off ---------------------------------------------------------------------

void PushManager::pollForToken(int left, bool registerWhenFound, std::function<void()> done)
{
    // Ends when the tries are used up or a token is known, however it arrived; onTokenReceived may
    // have set it during the wait. done has to check the token itself.
    if (left <= 0 || m_deviceToken) {
        done();
        return;
    }
    const int generation = m_generation;
    // Waits before asking, so a full run without a token takes the given number of intervals plus
    // the host's answer times.
    Clock::instance().singleShot(kTokenPollMs, this, [this, generation, left, registerWhenFound, done] {
        if (generation != m_generation)
            return;
        callHost(QStringLiteral("getDeviceToken"),
                 [this, left, registerWhenFound, done](const std::optional<QVariant>& value, const QString& error) {
                     const QString token = value && value->typeId() == QMetaType::QString ? value->toString() : QString();
                     if (!value && registerWhenFound)
                         pushLog(QStringLiteral("测试推送前尝试获取 Token 失败: ") + error);
                     if (!token.isEmpty()) {
                         if (registerWhenFound) {
                             // The test push: register the new token (forced) and stop polling.
                             setDeviceToken(token);
                             registerDevice(token, true, done);
                             return;
                         }
                         // Held in memory only; enablePush writes it to the preferences once
                         // polling is over. The call below then finds the token set and finishes
                         // without another wait.
                         m_deviceToken = token;
                     } else if (!registerWhenFound) {
                         m_deviceToken.reset();
                     }
                     // Each round starts from a callback with one try fewer: 3 goes to 2, 1 and 0,
                     // and at 0 done runs without a token.
                     pollForToken(left - 1, registerWhenFound, done);
                 });
    });
}

void PushManager::enablePush(std::function<void(bool)> done)
{
    auto finish = [done](bool on) {
        if (done)
            done(on);
    };
    const int generation = m_generation;
    callHost(QStringLiteral("requestPermission"), [this, generation, finish](const std::optional<QVariant>& value, const QString& error) {
        // No answer and a refusal both report false and leave the switch as it was; only a failed
        // call is logged.
        if (!value) {
            pushLog(QStringLiteral("开启推送失败: ") + error);
            return finish(false);
        }
        if (value->typeId() != QMetaType::Bool || !value->toBool())
            return finish(false);
        writeBoolPreference(kPushEnabledKey, true);
        // Switched on before a token is known. If polling finds none, a token that arrives later
        // through onTokenReceived is still registered, because that path checks this switch.
        setPushEnabled(true);
        pollForToken(kTokenPolls, false, [this, generation, finish] {
            if (generation != m_generation)
                return;
            // True means that the switch is on. A missing token, a missing session or a failed
            // registration does not turn it into false.
            if (!m_deviceToken)
                return finish(true);
            writeText(kDeviceTokenKey, *m_deviceToken);
            if (!signedIn())
                return finish(true);
            // Forced, so that a recent registration in the records cannot make this one be
            // skipped.
            registerDevice(*m_deviceToken, true, [finish] { finish(true); });
        });
    });
}

void PushManager::disablePush(Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    try {
        // The local switch goes off before the server is asked, so push stays off here even if the
        // unregister fails.
        writeBoolPreference(kPushEnabledKey, false);
        setPushEnabled(false);
        if (!m_deviceToken || m_deviceToken->isEmpty() || !signedIn())
            return finish();
        // Copied, so that a failure records the token that was actually sent, even if the host
        // delivers a new one meanwhile.
        const QString token = *m_deviceToken;
        const int generation = m_generation;
        ApiRequestOptions o = deviceCall(tokenBody(token), this);
        o.onSuccess = [this, generation](const Json&) {
            if (generation != m_generation)
                return;
            // Forgetting the token and time keeps the 12-hour rule from skipping the next
            // registration. The language may stay, because the rule needs all three.
            m_lastRegisteredToken.reset();
            m_lastRegisteredTime.reset();
            removeKey(kLastTokenKey);
            removeKey(kLastTimeKey);
            pushLog(QStringLiteral("设备 Token 注销成功"));
            removeKey(kPendingUnregisterKey);
        };
        o.onError = [this, generation, token](const ApiError& e) {
            if (generation != m_generation)
                return;
            pushLog(QStringLiteral("设备 Token 注销失败: ") + errorMessage(e));
            // Kept as still owed: the next start sends it again, unless a successful registration
            // removes it first.
            writeText(kPendingUnregisterKey, token);
        };
        o.onFinished = finish;
        ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/device/unregister"), std::move(o));
    } catch (const std::exception& e) {
        pushLog(QStringLiteral("关闭推送失败: ") + exceptionText(e));
        finish();
    }
}

void PushManager::retryPendingUnregister(Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    // This is the token whose unregister failed, which may differ from the current one, so the
    // current token is not consulted.
    QString pending;
    try {
        pending = readStringPreference(kPendingUnregisterKey).value_or(QString());
    } catch (const std::exception& e) {
        pushLog(QStringLiteral("补发注销异常: ") + exceptionText(e));
        return finish();
    }
    // When signed out the stored entry is left in place for a later start.
    if (pending.isEmpty() || !signedIn())
        return finish();
    const int generation = m_generation;
    ApiRequestOptions o = deviceCall(tokenBody(pending), this);
    o.onSuccess = [this, generation, pending](const Json&) {
        if (generation != m_generation)
            return;
        removeKey(kPendingUnregisterKey);
        pushLog(QStringLiteral("补发注销成功: ") + maskedToken(pending));
    };
    // The entry is not removed on failure, so there is one attempt per start and no loop here.
    o.onError = [this, generation](const ApiError& e) {
        if (generation == m_generation)
            pushLog(QStringLiteral("补发注销仍失败: ") + errorMessage(e));
    };
    o.onFinished = finish;
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/device/unregister"), std::move(o));
}

// --- Test push --------------------------------------------------------------------------------

void PushManager::sendTestPush(std::function<void(std::optional<QString>)> done)
{
    // done receives a text to show on failure and nothing on success. It is called unchecked, so
    // it must be set.
    if (!signedIn())
        return done(localizeText(QStringLiteral("请先登录账号")));
    // Covers a token that is stored but not in memory, for example when loading stopped early at
    // start-up. An unreadable preference counts as no token.
    if (!m_deviceToken) {
        try {
            m_deviceToken = nonEmpty(readStringPreference(kDeviceTokenKey));
        } catch (const std::exception&) {
            m_deviceToken.reset();
        }
    }
    const int generation = m_generation;
    auto send = [this, generation, done] {
        if (generation != m_generation)
            return;
        // Reached when polling ran out of tries; with a token already in memory, send is called
        // directly and this does not apply.
        if (!m_deviceToken) {
            pushLog(QStringLiteral("未获取到 DeviceToken"));
            return done(localizeText(QStringLiteral("通知服务尚未就绪，请确认已在「系统设置 - 通知」中允许权限并稍后重试")));
        }
        auto outcome = std::make_shared<std::optional<QString>>();
        ApiRequestOptions o = deviceCall(tokenBody(*m_deviceToken), this);
        o.onError = [outcome](const ApiError& e) {
            const QString message = errorMessage(e);
            pushLog(QStringLiteral("发送测试推送失败: ") + message);
            *outcome = localizeText(message.isEmpty() ? QStringLiteral("测试推送发送失败，请稍后重试") : message);
        };
        o.onFinished = [outcome, done] { done(*outcome); };
        try {
            ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/device/test"), std::move(o));
        } catch (const std::exception& e) {
            pushLog(QStringLiteral("发送测试推送异常: ") + exceptionText(e));
            done(localizeText(QStringLiteral("网络请求异常: ") + exceptionText(e)));
        }
    };
    if (m_deviceToken)
        return send();
    // The host's answer is ignored, even an error: whether a token turns up during polling
    // decides. A token found there is registered first, and the test is sent once that attempt is
    // over.
    callHost(QStringLiteral("registerForRemoteNotifications"),
             [this, send](const std::optional<QVariant>&, const QString&) { pollForToken(kTokenPolls, true, send); });
}

// --- Language, permission, settings -----------------------------------------------------------

void PushManager::onLanguageChanged()
{
    // Before start-up has finished, a change needs no action here, because registerDevice reads
    // the language at the moment it runs.
    if (!m_initialized || !m_pushEnabled || !m_deviceToken || !signedIn())
        return;
    const QString code = languageCode();
    // Compares with what was last registered, not with the previous language, so a notification
    // without a real difference sends nothing. An unset value never equals a code and leads to a
    // registration.
    if (m_lastRegisteredLang == code)
        return;
    pushLog(QStringLiteral("检测到语言环境切换 (") + code + QStringLiteral(")，立即同步服务端设备配置"));
    registerDevice(*m_deviceToken, true);
}

void PushManager::isPermissionGranted(std::function<void(bool)> done)
{
    callHost(QStringLiteral("isPermissionGranted"), [done](const std::optional<QVariant>& value, const QString&) {
        // A failed call or a value that is not a boolean reads as not granted, so the caller
        // cannot tell a refusal from an error.
        done(value && value->typeId() == QMetaType::Bool && value->toBool());
    });
}

void PushManager::openNotificationSettings(Done done)
{
    callHost(QStringLiteral("openNotificationSettings"), [done](const std::optional<QVariant>& value, const QString& error) {
        if (!value)
            pushLog(QStringLiteral("打开系统通知设置失败: ") + error);
        if (done)
            done();
    });
}

// --- Clicks -----------------------------------------------------------------------------------

void PushManager::handleNotificationPayload(const QVariant& payload)
{
    if (!payload.isValid() || payload.isNull())
        return;
    const NotificationReading reading = readNotificationPayload(payload);
    if (reading.ignored)
        return;
    if (!reading.error.isEmpty()) {
        pushLog(QStringLiteral("解析通知 Payload 失败: ") + reading.error);
        return;
    }
    pushLog(QStringLiteral("通知点击: ") + reading.fields.logText());
    const std::optional<NotificationRoute> route = routeNotification(reading.fields);
    if (!route)
        return;
    // Posted on a later turn, so the page the click names is up to take it.
    const NotificationRoute r = *route;
    // The route is captured by value, since the reading it came from is gone by the time the timer
    // fires.
    QTimer::singleShot(0, this, [r] {
        // Asked when the timer fires, not at the click, so a navigator that came up in between
        // counts. Only stock routes need it; profile, market, backtest and portfolio are posted
        // without the check.
        if (r.needsNavigator && !(navigatorReady() && navigatorReady()())) {
            pushLog(QStringLiteral("NavigatorKey 未就绪，无法跳转"));
            return;
        }
        NavigationRequestBus::instance().post(NavigationRequest::make(r.target, r.code, r.name, r.tab, r.sid));
    });
}

} // namespace tavo
