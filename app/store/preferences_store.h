#pragma once
// Typed key-value store of settings and session data: one JSON file, written atomically, mode 0600.
// Values keep their type (text, bool, 64-bit integer, double); reading a key with another type's
// getter throws PreferenceTypeError.
#include "base/json_reader.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tavo {

class PreferenceTypeError : public std::runtime_error {
public:
    PreferenceTypeError(const QString& key, const char* wanted)
        : std::runtime_error(("preference '" + key.toStdString() + "' is not a " + wanted).c_str()) {}
};

class PreferencesStore : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool)>;

    explicit PreferencesStore(QString filePath, QObject* parent = nullptr);
    ~PreferencesStore() override;

    // The store in the application's config folder (file "preferences.json"), loaded on first use.
    static PreferencesStore* openDefault();

    // Reads the file. An unreadable file is kept aside as "<file>.corrupt" and the store starts empty.
    void load();
    const QString& filePath() const { return m_path; }

    bool contains(const QString& key) const;
    QStringList keys() const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<std::int64_t> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;

    // The value is in memory at once; the file is written on the next turn of the event loop
    // (several writes in one turn make one file write); done reports the file write.
    void setString(const QString& key, const QString& value, Done done = {});
    void setBool(const QString& key, bool value, Done done = {});
    void setInt(const QString& key, std::int64_t value, Done done = {});
    void setDouble(const QString& key, double value, Done done = {});
    void remove(const QString& key, Done done = {});

    // Writes pending changes now; true when the file holds them.
    bool flush();

    // Tests: the next file write stops half-way, as if the process died while writing.
    static void interruptNextWriteForTests();

private:
    void put(const QString& key, Json value, Done done);
    void removeStaleTemporaryFiles() const;
    void scheduleFlush(Done done);

    QString m_path;
    Json m_values = Json::object();
    bool m_dirty = false;
    bool m_flushScheduled = false;
    std::vector<Done> m_waiting;
};

} // namespace tavo
