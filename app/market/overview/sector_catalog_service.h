#pragma once
// The catalogue of industry and concept boards (GET app/numcat/theme/list, level "all"): fetched
// at most once per five minutes, one request shared by the callers that ask while it runs.
#include "net/api_get.h"
#include "market/overview/sector_entry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavo {

class SectorCatalogService : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QList<SectorEntry>& sectors)>;

    static SectorCatalogService& instance();
    explicit SectorCatalogService(ApiGet get = defaultApiGet(), QObject* parent = nullptr);

    static constexpr int kFreshMinutes = 5;

    // The cached list when not forced, not empty and younger than five whole minutes; otherwise
    // joins the request in flight (unless forced) or starts one. done gets the list held after
    // the request: the new one after a success, the previous one after a failure. done may run
    // before getSectors returns (cached list); it is skipped when context is gone.
    void getSectors(bool force, QObject* context, Done done);
    void getSectors(bool force = false) { getSectors(force, nullptr, {}); }

    // Boards whose name or symbol contains the search text, or whose pinyin or initials contain
    // the search key; catalogue order, at most `limit`. Starts a refresh of a stale catalogue
    // (without waiting for it) but always answers from the entries held now.
    QList<SectorEntry> searchSectors(const QString& query, int limit);

    const QList<SectorEntry>& sectors() const { return m_sectors; }
    std::optional<std::int64_t> fetchedAtMs() const { return m_fetchedAtMs; }
    bool isFetching() const { return m_inFlight != nullptr; }
    // Empty, never fetched, nothing in flight (a request still running answers nobody).
    void resetForTests();

private:
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        Done done;
        void operator()(const QList<SectorEntry>& sectors) const
        {
            if (done && (!hasContext || context))
                done(sectors);
        }
    };
    struct Request {
        std::vector<Waiter> waiters;
        std::uint64_t sequence = 0;
    };
    bool isFresh() const;
    void fetch(const std::shared_ptr<Request>& request);
    void applyAnswer(const Json& data, std::uint64_t sequence);

    ApiGet m_get;
    QList<SectorEntry> m_sectors;
    std::optional<std::int64_t> m_fetchedAtMs;
    std::shared_ptr<Request> m_inFlight;
    // Requests are numbered as they start; an answer older than the one applied is dropped.
    std::uint64_t m_started = 0;
    std::uint64_t m_applied = 0;
};

} // namespace tavo
