/*
 * Keeps one catalogue of boards in memory, reloads it on demand and searches it. A caller is
 * answered at once from a fresh list, or waits on a request until it ends. Answers are applied by
 * sequence number, so a late one cannot overwrite newer data, and a failed one leaves the held
 * list and its time alone.
 */
#include "market/overview/sector_catalog_service.h"

#include "base/json_reader.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "market/overview/sector_search_entry.h"

namespace tavo {

SectorCatalogService& SectorCatalogService::instance()
{
    static SectorCatalogService* service = new SectorCatalogService(); // lives for the whole run
    return *service;
}

SectorCatalogService::SectorCatalogService(ApiGet get, QObject* parent)
    : QObject(parent), m_get(std::move(get))
{
}

void SectorCatalogService::resetForTests()
{
    m_sectors.clear();
    m_fetchedAtMs.reset();
    m_inFlight.reset();
    // With three requests started this becomes 4: answers 1 to 3 fall below it, while the next
    // request gets number 4 and is accepted.
    m_applied = m_started + 1; // answers of requests started before are dropped
}

bool SectorCatalogService::isFresh() const
{
    if (!m_fetchedAtMs)
        return false;
    // Integer division drops the remainder: 299,999 ms gives 4 and is fresh, 300,000 ms gives 5
    // and is stale.
    const std::int64_t wholeMinutes = (Clock::instance().nowMs() - *m_fetchedAtMs) / 60000;
    return wholeMinutes < kFreshMinutes;
}

void SectorCatalogService::getSectors(bool force, QObject* context, Done done)
{
    // The flag is stored apart because a null QPointer alone cannot tell a caller without context
    // from one whose context was destroyed.
    Waiter waiter{QPointer<QObject>(context), context != nullptr, std::move(done)};
    if (!force && !m_sectors.isEmpty() && isFresh()) {
        waiter(m_sectors);
        return;
    }
    if (!force && m_inFlight) {
        m_inFlight->waiters.push_back(std::move(waiter));
        return;
    }
    auto request = std::make_shared<Request>();
    request->sequence = ++m_started;
    request->waiters.push_back(std::move(waiter));
    m_inFlight = request;
    fetch(request);
}

void SectorCatalogService::fetch(const std::shared_ptr<Request>& request)
{
    auto finish = [this, request] {
        // Each finishing request clears the slot, also while a newer forced one runs.
        m_inFlight.reset();
        // The waiters are moved out and the slot is already empty before any callback runs, so a
        // callback may call getSectors again without growing the list being walked.
        const auto waiters = std::move(request->waiters);
        for (const Waiter& w : waiters)
            w(m_sectors);
    };
    ApiGetRequest req;
    req.path = QStringLiteral("app/numcat/theme/list");
    req.query = {{QStringLiteral("level"), QStringLiteral("all")}};
    req.showError = false;
    m_get(req, this,
          [this, finish, sequence = request->sequence](const Json& data) {
              // Apply first, then finish: the waiters are handed m_sectors and would otherwise get
              // the old list.
              applyAnswer(data, sequence);
              finish();
          },
          [finish](const ApiError&) { finish(); });
}

void SectorCatalogService::applyAnswer(const Json& data, std::uint64_t sequence)
{
    // A forced request that overtook this one has already answered with newer data.
    if (sequence < m_applied || !data.is_array())
        return;
    QList<SectorEntry> parsed;
    for (const Json& element : data) {
        // Elements that are not objects are skipped, but one object that fails to parse rejects
        // the whole answer. The fetch time then stays unchanged, so a stale list remains stale and
        // a later call tries again.
        if (!element.is_object())
            continue;
        auto entry = SectorEntry::fromJson(element);
        if (!entry) {
            Log::error(QStringLiteral("Sector"), QStringLiteral("板块目录数据格式错误，保留原有目录"));
            return;
        }
        parsed.push_back(std::move(*entry));
    }
    // An empty array is accepted too; getSectors requires a non-empty list for its quick answer,
    // so its next call fetches again.
    m_sectors = std::move(parsed);
    m_fetchedAtMs = Clock::instance().nowMs();
    m_applied = sequence;
}

QList<SectorEntry> SectorCatalogService::searchSectors(const QString& query, int limit)
{
    // An empty catalogue is not loaded from here; a getSectors call has to fill it first.
    if (!m_sectors.isEmpty() && !m_inFlight && !isFresh())
        getSectors(false);
    const SectorSearchEntry::Query match(query);
    // A search of nothing lists no boards (the directory lists them all instead).
    if (match.matchesAll() || m_sectors.isEmpty() || limit <= 0)
        return {};
    QList<SectorEntry> out;
    for (const SectorEntry& e : m_sectors) {
        if (!match.matches(e))
            continue;
        out.push_back(e);
        if (int(out.size()) >= limit)
            break;
    }
    return out;
}

} // namespace tavo
