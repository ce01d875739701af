#pragma once
// The signed-in user's watchlist on the server, and what the whole app shares about it: the set
// of watchlist codes (any screen can tell at once whether a stock is in it) and the group names
// seen or created in this run. Nothing is stored on disk; a start rebuilds it from the server.
#include "base/json_fwd.h"
#include "base/value_notifier.h"
#include "watchlist/favorite_group.h"
#include "watchlist/watch_item.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavo {

struct ApiError;

struct FavoriteAddOptions {
    std::optional<QDate> date; // today when absent
    QString group = kDefaultFavoriteGroup;
    bool showLoading = true;
    std::function<void(const Json& answer)> onSuccess;
};

class FavoritesService : public QObject {
    Q_OBJECT
public:
    // The server's answer to adding a stock that is already in the watchlist.
    static constexpr std::int64_t kAlreadyFavoriteCode = 60008;

    static FavoritesService& instance();

    // Never changed in place: every change stores a new set and notifies.
    ValueNotifier<QSet<QString>>& favoriteCodes() { return m_codes; }
    const QStringList& knownGroupNames() const { return m_knownGroups; }
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }

    void loadFavorites(std::function<void(const ApiError&)> onError,
                       std::function<void(const QList<WatchItem>&)> onSuccess);
    // One load at a time, and none once a load has succeeded.
    void ensureLoaded();
    bool isFavorite(const QString& code) const { return m_codes.value().contains(code); }

    using AddOptions = FavoriteAddOptions;
    void addFavorite(const QString& code, const QString& industry, const QString& name, const QString& shape,
                     AddOptions options = {});
    void removeFavorite(const QString& code, bool showLoading = true, std::function<void()> onSuccess = {});

    // Trimmed; empty, reserved and known names are ignored.
    void rememberGroupName(const QString& name);

    // The group calls report their outcome to `done`; with a receiver, only while it lives. None
    // of them touches favoriteCodes(): they do not change which stocks are in the watchlist.
    using GroupsDone = std::function<void(const QList<FavoriteGroup>& groups)>;
    using Done = std::function<void(bool ok)>;

    // Never fails: "默认" first, then the known names in the order they were first seen, each
    // with the server's count or 0. A failure is told and gives every group with 0.
    void fetchGroups(GroupsDone done, QObject* receiver = nullptr);
    // The group list of the server's rows, as fetchGroups builds it; remembers the rows' names.
    QList<FavoriteGroup> groupsFromRows(const QList<FavoriteGroup>& rows);
    // An empty target is "默认". Moving into a new name creates that group on the server.
    void moveToGroup(const QStringList& codes, const QString& targetGroup, Done done = {}, QObject* receiver = nullptr);
    void renameGroup(const QString& oldName, const QString& newName, Done done = {}, QObject* receiver = nullptr);
    // Checks the name (not empty or reserved, at most 16 characters) before anything is sent and
    // lists it from then on; codes, blank ones dropped, go into the new group. When the server
    // refuses, moving the codes into the name makes the group instead; without codes (or when
    // that move fails too) the call fails and the name is listed only if it was before.
    void createGroup(const QStringList& codes, const QString& name, Done done = {}, QObject* receiver = nullptr);
    // The server moves the group's stocks to "默认".
    void deleteGroup(const QString& name, Done done = {}, QObject* receiver = nullptr);

    static constexpr int kMaxGroupNameLength = 16; // in Unicode code points

    // Tests start from a fresh state.
    void resetForTests();

private:
    FavoritesService() = default;
    void addCode(const QString& code);
    void renameKnownGroup(const QString& from, const QString& to);
    // done, run only while the receiver (when one is given) lives.
    static Done guarded(Done done, QObject* receiver);

    ValueNotifier<QSet<QString>> m_codes;
    QStringList m_knownGroups;
    bool m_loaded = false;
    bool m_loading = false;
    int m_epoch = 0; // a reset drops answers of loads started before it
    int m_localChanges = 0; // stocks added or removed in this run
};

} // namespace tavo
