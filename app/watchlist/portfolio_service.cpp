/*
 * Sends the tracking pool's requests and tells callers and screens how they ended. fetchPortfolio
 * turns the answer into a PortfolioSummary and hands it over; create, update, delete and close
 * only build a body and a success text, and change() does the rest for all four. A successful
 * change bumps m_revision while a read or a failed change leaves it alone, so a screen may fetch
 * from its revision listener without starting a loop. The caller's callback is wrapped before it
 * goes into the request, so a receiver that has gone by the time the answer comes is not called.
 */
#include "watchlist/portfolio_service.h"

#include "base/json_reader.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "net/api_response.h"
#include "platform/haptics.h"
#include "platform/logger.h"

#include <QPointer>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kPortfolioTag = QStringLiteral("Portfolio");

// done, run only while the receiver (when one was given) lives.
template <class... Args>
std::function<void(Args...)> guardedPortfolioDone(std::function<void(Args...)> done, QObject* receiver)
{
    // A null QPointer alone cannot tell "no receiver was given" from "the receiver has been
    // destroyed", so hasReceiver records the difference now, before the object can go away.
    return [done = std::move(done), guard = QPointer<QObject>(receiver), hasReceiver = receiver != nullptr](Args... args) {
        if (done && (!hasReceiver || guard))
            done(args...);
    };
}

} // namespace

PortfolioService& PortfolioService::instance()
{
    // It is never deleted, so no destructor runs at exit, when other static objects may already be
    // gone.
    static PortfolioService* service = new PortfolioService(); // lives for the whole run
    return *service;
}

void PortfolioService::resetForTests()
{
    m_revision.setValue(0);
}

void PortfolioService::fetchPortfolio(const QString& status, bool showLoading, SummaryDone done, QObject* receiver)
{
    SummaryDone finish = guardedPortfolioDone(std::move(done), receiver);
    ApiRequestOptions o;
    // An empty status leaves the query out and so asks for the whole pool. The inner pair with a
    // text first makes nlohmann build an object, not an array.
    if (!status.isEmpty())
        o.query = Json{{"status", json::ss(status)}};
    if (showLoading)
        o.loadingText = QStringLiteral("正在获取模拟跟踪数据...");
    o.showError = showLoading;
    o.expect = ApiExpect::Map;
    o.context = this;
    o.onSuccess = [finish](const Json& data) {
        std::optional<PortfolioSummary> summary = PortfolioSummary::fromJson(data);
        // An answer that does not read fails the whole request, as a failed one does.
        if (!summary)
            throw ApiFormatError(QStringLiteral("模拟跟踪数据格式不正确"));
        finish(std::move(summary));
    };
    // A failure reaches the caller as nullopt, which keeps it apart from a pool without positions:
    // that one is a summary whose items are empty.
    o.onError = [finish](const ApiError& error) {
        Log::warning(kPortfolioTag, QStringLiteral("获取模拟跟踪数据失败: [%1] %2").arg(error.code).arg(error.message));
        showInfoToast(error.message);
        finish(std::nullopt);
    };
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/portfolio/list"), std::move(o));
}

void PortfolioService::change(NWMethod method, const QString& path, Json body, const QString& loadingText,
                              std::function<QString(const Json& data)> successToast, bool mediumHaptic, Done done,
                              QObject* receiver)
{
    Done finish = guardedPortfolioDone(std::move(done), receiver);
    ApiRequestOptions o;
    o.body = std::move(body);
    o.loadingText = loadingText;
    o.context = this;
    // Everything but this is held by value, because the answer comes after change() has returned
    // and its parameters are gone.
    o.onSuccess = [this, finish, successToast = std::move(successToast), mediumHaptic](const Json& data) {
        if (mediumHaptic)
            hapticMediumImpact();
        else
            hapticLightImpact();
        // The text is made only now because it may depend on the answer: closePosition writes the
        // settled return into it.
        showInfoToast(successToast(data));
        // Listening screens start their reload while the caller is still handling the result.
        m_revision.bump();
        finish(true);
    };
    // There is no bump here: a failed change gives the listening screens nothing to reload.
    o.onError = [finish](const ApiError& error) {
        showInfoToast(error.message);
        finish(false);
    };
    ApiClient::instance().request(method, path, std::move(o));
}

void PortfolioService::createPosition(const TrackingDraft& d, Done done, QObject* receiver)
{
    Json body = Json::object();
    body["code"] = json::ss(d.code);
    body["name"] = json::ss(d.name);
    // The cost is sent even when it is 0; updatePosition leaves such a cost out.
    body["cost_price"] = d.costPrice;
    if (!d.buyDate.isEmpty())
        body["buy_date"] = json::ss(d.buyDate);
    if (!d.strategyTag.isEmpty())
        body["strategy_tag"] = json::ss(d.strategyTag);
    if (d.targetTp > 0)
        body["target_tp"] = d.targetTp;
    // The two lines have opposite signs, hence the different tests: a target_tp of 8 and a
    // target_sl of -5 are both sent, and 0 means no line. Testing the stop-loss with "> 0" would
    // drop it every time.
    if (d.targetSl != 0)
        body["target_sl"] = d.targetSl;
    if (!d.notes.isEmpty())
        body["notes"] = json::ss(d.notes);
    change(NWMethod::POST, QStringLiteral("app/portfolio/create"), std::move(body), QStringLiteral("正在加入跟踪池..."),
           [](const Json&) { return QStringLiteral("已加入模拟跟踪池"); }, true, std::move(done), receiver);
}

void PortfolioService::updatePosition(std::int64_t id, const TrackingDraft& d, Done done, QObject* receiver)
{
    Json body = Json::object();
    body["id"] = id;
    // A cost of 0 or less, an empty date and an empty tag are left out, so an edit cannot clear
    // them. The draft's code and name are not sent here at all.
    if (d.costPrice > 0)
        body["cost_price"] = d.costPrice;
    if (!d.buyDate.isEmpty())
        body["buy_date"] = json::ss(d.buyDate);
    if (!d.strategyTag.isEmpty())
        body["strategy_tag"] = json::ss(d.strategyTag);
    // Always sent: 0 and "" clear a line or the note.
    body["target_tp"] = d.targetTp;
    body["target_sl"] = d.targetSl;
    body["notes"] = json::ss(d.notes);
    change(NWMethod::POST, QStringLiteral("app/portfolio/update"), std::move(body), QStringLiteral("正在保存修改..."),
           [](const Json&) { return QStringLiteral("修改成功"); }, false, std::move(done), receiver);
}

void PortfolioService::deletePosition(std::int64_t id, Done done, QObject* receiver)
{
    change(NWMethod::DELETE, QStringLiteral("app/portfolio/delete"), Json{{"id", id}}, QStringLiteral("正在删除..."),
           [](const Json&) { return QStringLiteral("删除成功"); }, false, std::move(done), receiver);
}

void PortfolioService::closePosition(std::int64_t id, double closePrice, Done done, QObject* receiver)
{
    Json body = Json{{"id", id}};
    if (closePrice > 0)
        body["close_price"] = closePrice;
    change(
        NWMethod::POST, QStringLiteral("app/portfolio/close"), std::move(body), QStringLiteral("正在结算平仓..."),
        [](const Json& data) {
            // Without a final_profit the toast shows "+0.00%"; a value of 5.2 gives "平仓成功 (最终盈亏:
            // +5.20%)".
            const double finalProfit = JsonReader(data).number("final_profit").value_or(0);
            return QStringLiteral("平仓成功") + QStringLiteral(" (最终盈亏: ") + portfolioPercentText(finalProfit)
                   + QLatin1Char(')');
        },
        true, std::move(done), receiver);
}

} // namespace tavo
