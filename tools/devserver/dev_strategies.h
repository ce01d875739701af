#pragma once
// The development server's strategies: each user's, in memory and in the store (read once at
// start). The demo account starts with a few strategies.
#include "tools/devserver/dev_json.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace tavo::dev {

class DevStore;

class DevStrategies {
public:
    // Reads the store's strategies.
    explicit DevStrategies(DevStore& store);

    // In sid order. withStarters: a user seen for the first time gets the starter strategies.
    QList<Json> list(qint64 userId, bool withStarters);
    std::optional<Json> get(qint64 userId, qint64 sid) const;
    // Assigns a new sid; the stored record (sid and userId first).
    Json create(qint64 userId, const Json& record);
    // Nothing when the user has no strategy with the record's sid.
    std::optional<Json> update(qint64 userId, const Json& record);
    bool remove(qint64 userId, qint64 sid);
    // Replaces the user's strategies with a named set: "none", "one", "starter", "varied" (the
    // starters and the odd cases a list must survive), "editor" (the starters and the trees an
    // editor must open) or "many" (500). False for another name.
    bool seed(qint64 userId, const QString& set);

    // The record with sid and userId set, the other keys as sent.
    static Json normalized(const Json& record, qint64 sid, qint64 userId);
    static QList<Json> starterStrategies();
    // The starters, an official strategy (userId 0), a radar on with an interval of 7, a blank
    // buy expression pinned to home, a damaged buy tree, pinnedToHome as the text "true", an
    // empty name.
    static QList<Json> variedStrategies();
    static QList<Json> manyStrategies(int count);
    // The starters, groups three deep with exit rows, a buy tree stored as one condition, a tree
    // with a token whose "type" is a number, and stop-loss rows only.
    static QList<Json> editorStrategies();
    // One strategy whose stop-loss fires right after buying ("当前盈利% > -5"), for the save flow.
    static QList<Json> saveStrategies();
    // The objects of strategy/presets: names and codes with mixed separators, a singular
    // "stockName"/"code" pair, one without samples, one with exit rows, one with only a sell fee.
    static QList<Json> presetStrategies();

private:
    // Replaces the user's strategies with these records, each under a new sid.
    void replaceAll(qint64 userId, const QList<Json>& records);

    DevStore& m_store;
    QMap<qint64, QMap<qint64, Json>> m_byUser;
    QSet<qint64> m_seen; // users whose strategies were set up
};

// Semantic warnings for a few recognisable mistakes in the four trees of a validation request's
// uiMeta (an empty buy tree, a stop-loss or take-profit on the wrong side, a series compared with
// itself, a never-negative series below zero).
QStringList strategyWarnings(const Json& uiMeta);

} // namespace tavo::dev
