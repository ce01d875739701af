#pragma once
// The simulated tracking pool on the server: the one door to app/portfolio/. It keeps no copy of
// the pool; its only state is revision(), raised after every successful change so that every
// screen showing the pool reloads without one screen calling another.
#include "base/value_notifier.h"
#include "watchlist/portfolio_summary.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavo {

enum class NWMethod;

// What the add/edit dialog saves: texts trimmed by the caller; the stop-loss zero or negative.
struct TrackingDraft {
    QString buyDate; // yyyy-MM-dd
    QString code;    // create only
    QString name;    // create only
    QString notes;
    QString strategyTag;
    double costPrice = 0;
    double targetSl = 0; // percent; 0: none
    double targetTp = 0; // percent; 0: none
};

class PortfolioService : public QObject {
    Q_OBJECT
public:
    static PortfolioService& instance();

    // 0 at start; one more after each successful create, update, delete and close, raised after
    // the call's toast and before its caller hears the result.
    RevisionNotifier& revision() { return m_revision; }

    // The caller's result; with a receiver, only while it lives.
    using SummaryDone = std::function<void(std::optional<PortfolioSummary> summary)>;
    using Done = std::function<void(bool ok)>;

    // The whole pool, or only the positions of a status when one is given. Nothing when the
    // request failed or its answer did not read; with showLoading the loading text and the
    // client's own error toast show too.
    void fetchPortfolio(const QString& status, bool showLoading, SummaryDone done, QObject* receiver = nullptr);
    // Sends the lines and texts only when they are set.
    void createPosition(const TrackingDraft& draft, Done done = {}, QObject* receiver = nullptr);
    // Always sends both lines and the note, so 0 and "" clear them.
    void updatePosition(std::int64_t id, const TrackingDraft& draft, Done done = {}, QObject* receiver = nullptr);
    void deletePosition(std::int64_t id, Done done = {}, QObject* receiver = nullptr);
    // A price of 0 or less sends none (the server closes at its latest price).
    void closePosition(std::int64_t id, double closePrice, Done done = {}, QObject* receiver = nullptr);

    void resetForTests();

private:
    PortfolioService() = default;
    // A change's request: on success the haptic, the toast from the answer, the revision, then
    // done(true); on failure the error's message and done(false).
    void change(NWMethod method, const QString& path, Json body, const QString& loadingText,
                std::function<QString(const Json& data)> successToast, bool mediumHaptic, Done done, QObject* receiver);

    RevisionNotifier m_revision;
};

} // namespace tavo
