#include "watchlist/favorites_service.h"

#include "base/json_reader.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "net/api_error.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/logger.h"

#include <nlohmann/json.hpp>

namespace tavo {

namespace {

QString groupOrDefault(const QString& group)
{
    const QString trimmed = group.trimmed();
    return trimmed.isEmpty() || trimmed == kAllFavoritesView ? kDefaultFavoriteGroup : trimmed;
}

} // namespace

FavoritesService& FavoritesService::instance()
{
    static FavoritesService* service = new FavoritesService(); // lives for the whole run
    return *service;
}

void FavoritesService::resetForTests()
{
    m_codes.setValue({});
    m_knownGroups.clear();
    m_loaded = false;
    m_loading = false;
    ++m_epoch;
}

void FavoritesService::rememberGroupName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == kDefaultFavoriteGroup || trimmed == kAllFavoritesView
        || m_knownGroups.contains(trimmed))
        return;
    m_knownGroups.append(trimmed);
}

void FavoritesService::addCode(const QString& code)
{
    if (code.isEmpty() || m_codes.value().contains(code))
        return;
    QSet<QString> codes = m_codes.value();
    codes.insert(code);
    m_codes.setValue(std::move(codes));
}

void FavoritesService::loadFavorites(std::function<void(const ApiError&)> onError,
                                     std::function<void(const QList<WatchItem>&)> onSuccess)
{
    ApiRequestOptions options;
    options.showError = false;
    options.quiet = true;
    options.expect = ApiExpect::List;
    options.context = this;
    options.onSuccess = [this, onSuccess, epoch = m_epoch](const Json& data) {
        if (epoch != m_epoch)
            return;
        QList<WatchItem> items;
        items.reserve(qsizetype(data.size()));
        for (const Json& element : data) {
            if (auto item = WatchItem::fromJson(element))
                items.append(std::move(*item));
            else
                Log::warning(QStringLiteral("Favorites"), QStringLiteral("自选条目格式错误，已跳过"));
        }
        QSet<QString> codes;
        for (const WatchItem& item : items) {
            rememberGroupName(item.groupName);
            codes.insert(item.code);
        }
        if (onSuccess)
            onSuccess(items);
        m_loaded = true;
        m_codes.setValue(std::move(codes)); // wakes listeners only when the set differs
    };
    options.onError = [this, onError, epoch = m_epoch](const ApiError& error) {
        if (epoch != m_epoch)
            return;
        if (onError)
            onError(error);
        showInfoToast(error.message);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite/list"), std::move(options));
}

void FavoritesService::ensureLoaded()
{
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    const int epoch = m_epoch;
    loadFavorites([this, epoch](const ApiError&) { if (epoch == m_epoch) m_loading = false; },
                  [this, epoch](const QList<WatchItem>&) { if (epoch == m_epoch) m_loading = false; });
}

void FavoritesService::addFavorite(const QString& code, const QString& industry, const QString& name,
                                   const QString& shape, AddOptions options)
{
    const QDate date = options.date.value_or(Clock::instance().now().date());
    const QString group = groupOrDefault(options.group);
    ApiRequestOptions request;
    request.body = Json{{"code", json::ss(code)},
                        {"name", json::ss(name)},
                        {"shape", json::ss(shape)},
                        {"created", json::ss(date.toString(QStringLiteral("yyyy-MM-dd")))},
                        {"industry", json::ss(industry)},
                        {"groupName", json::ss(group)}};
    request.showError = false;
    if (options.showLoading)
        request.loadingText = QStringLiteral("正在添加...");
    request.context = this;
    request.onSuccess = [this, code, group, onSuccess = std::move(options.onSuccess)](const Json& answer) {
        hapticMediumImpact();
        addCode(code);
        rememberGroupName(group);
        showInfoToast(QStringLiteral("自选成功"));
        if (onSuccess)
            onSuccess(answer);
    };
    request.onError = [this, code](const ApiError& error) {
        if (error.code == kAlreadyFavoriteCode) {
            addCode(code);
            showInfoToast(QStringLiteral("已在自选"));
            return;
        }
        showInfoToast(error.message);
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/favorite"), std::move(request));
}

void FavoritesService::removeFavorite(const QString& code, bool showLoading, std::function<void()> onSuccess)
{
    ApiRequestOptions request;
    request.query = Json{{"code", json::ss(code)}};
    request.showError = false;
    if (showLoading)
        request.loadingText = QStringLiteral("正在移除...");
    request.context = this;
    request.onSuccess = [this, code, onSuccess = std::move(onSuccess)](const Json&) {
        hapticMediumImpact();
        if (!code.isEmpty() && m_codes.value().contains(code)) {
            QSet<QString> codes = m_codes.value();
            codes.remove(code);
            m_codes.setValue(std::move(codes));
        }
        showInfoToast(QStringLiteral("移除成功"));
        if (onSuccess)
            onSuccess();
    };
    request.onError = [](const ApiError& error) { showInfoToast(error.message); };
    ApiClient::instance().request(NWMethod::DELETE, QStringLiteral("app/favorite"), std::move(request));
}

} // namespace tavo
