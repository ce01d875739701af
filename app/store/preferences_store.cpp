/*
 * Keeps the settings as a JSON object in memory and mirrors it to one file. Setters and remove()
 * change the object, mark it dirty and schedule a flush; their completions wait in m_waiting for
 * its result. Getters look at memory alone, so they see changes that are not yet on disk. Only a
 * committed write clears m_dirty, so after a failure the next flush tries again with the full
 * contents.
 */
#include "store/preferences_store.h"

#include "platform/preferences_location.h"
#include "platform/logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace tavo {

namespace {
bool g_interruptNextWrite = false;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

PreferencesStore::PreferencesStore(QString filePath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(filePath))
{
}

// Saves changes whose timer has not fired yet; that timer is bound to this object and will not
// fire once it is gone. Completions still waiting are not called.
PreferencesStore::~PreferencesStore()
{
    if (m_dirty)
        flush();
}

PreferencesStore* PreferencesStore::openDefault()
{
    // The static initialiser loads the file on the first call only. The application object becomes
    // the parent and deletes the store, which runs the last flush.
    static PreferencesStore* store = [] {
        auto* s = new PreferencesStore(PreferencesLocation::current().filePath(),
                                       QCoreApplication::instance());
        s->load();
        return s;
    }();
    return store;
}

void PreferencesStore::removeStaleTemporaryFiles() const
{
    // A write killed half-way leaves the atomic writer's temporary file ("<file>.XXXXXX") behind.
    // One younger than a minute may belong to a write still running in another instance.
    const QFileInfo info(m_path);
    // Exactly six characters must follow the file name, so "preferences.json.Ab12Cd" matches while
    // "preferences.json.corrupt", with seven, is left alone. Escaping keeps the dots of the name
    // literal.
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(info.fileName())
                                       + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList candidates = info.dir().entryInfoList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : candidates) {
        if (!temporary.match(f.fileName()).hasMatch() || f.lastModified().toUTC() > staleBefore)
            continue;
        if (QFile::remove(f.absoluteFilePath()))
            Log::error(QStringLiteral("Preferences"), QStringLiteral("removed the unfinished write ") + f.fileName());
    }
}

void PreferencesStore::load()
{
    m_values = Json::object();
    removeStaleTemporaryFiles();
    QFile f(m_path);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        Log::error(QStringLiteral("Preferences"), QStringLiteral("cannot read ") + m_path);
        return;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    auto parsed = json::parse(bytes);
    if (parsed && parsed->is_object()) {
        m_values = std::move(*parsed);
        return;
    }
    // Keep the unreadable file rather than overwrite it on the next write.
    const QString aside = m_path + QStringLiteral(".corrupt");
    // QFile::rename does not replace an existing file, so an earlier copy has to go first; only
    // the latest unreadable file is kept.
    QFile::remove(aside);
    QFile::rename(m_path, aside);
    Log::error(QStringLiteral("Preferences"), QStringLiteral("unreadable preferences kept as ") + aside);
}

bool PreferencesStore::contains(const QString& key) const
{
    return m_values.contains(json::ss(key));
}

QStringList PreferencesStore::keys() const
{
    QStringList out;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        out << json::qs(it.key());
    return out;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const
{
    auto it = m_values.find(json::ss(key));
    if (it == m_values.end())
        return std::nullopt;
    if (!it->is_string())
        throw PreferenceTypeError(key, "text");
    return json::qs(it->get_ref<const std::string&>());
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const
{
    auto it = m_values.find(json::ss(key));
    if (it == m_values.end())
        return std::nullopt;
    if (!it->is_boolean())
        throw PreferenceTypeError(key, "boolean");
    return it->get<bool>();
}

std::optional<std::int64_t> PreferencesStore::getInt(const QString& key) const
{
    auto it = m_values.find(json::ss(key));
    if (it == m_values.end())
        return std::nullopt;
    // A number stored with a decimal point is refused even when it is whole: 3 is read, 3.0
    // throws.
    if (!it->is_number_integer())
        throw PreferenceTypeError(key, "integer");
    return it->get<std::int64_t>();
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const
{
    auto it = m_values.find(json::ss(key));
    if (it == m_values.end())
        return std::nullopt;
    // The reverse of getInt: 226.0 is read, 226 throws. It works for whole values because
    // setDouble stores a floating-point number and the dump writes it with its point.
    if (!it->is_number_float())
        throw PreferenceTypeError(key, "double");
    return it->get<double>();
}

void PreferencesStore::setString(const QString& key, const QString& value, Done done) { put(key, json::ss(value), std::move(done)); }
void PreferencesStore::setBool(const QString& key, bool value, Done done) { put(key, value, std::move(done)); }
void PreferencesStore::setInt(const QString& key, std::int64_t value, Done done) { put(key, value, std::move(done)); }
void PreferencesStore::setDouble(const QString& key, double value, Done done) { put(key, Json(double(value)), std::move(done)); }

void PreferencesStore::remove(const QString& key, Done done)
{
    // Erasing an absent key changes nothing, yet the store is still marked dirty and written, so
    // the completion reports a real file write.
    m_values.erase(json::ss(key));
    m_dirty = true;
    scheduleFlush(std::move(done));
}

void PreferencesStore::put(const QString& key, Json value, Done done)
{
    m_values[json::ss(key)] = std::move(value);
    m_dirty = true;
    scheduleFlush(std::move(done));
}

void PreferencesStore::scheduleFlush(Done done)
{
    if (done)
        m_waiting.push_back(std::move(done));
    // One timer serves all writes of a turn: three setters in a row give one flush and three
    // completions with the same result.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the completions run, so a setter called from one of them schedules a
        // flush of its own.
        m_flushScheduled = false;
        const bool ok = flush();
        // Moved out before the loop because a completion may write again and append to m_waiting,
        // which would invalidate the iteration. clear() puts the moved-from vector into a definite
        // empty state.
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& d : waiting)
            d(ok);
    });
}

bool PreferencesStore::flush()
{
    if (!m_dirty)
        return true;
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    // The folder also needs the owner's execute bit, without which the files in it could not be
    // opened.
    QFile::setPermissions(info.absolutePath(), kOwnerOnly | QFileDevice::ExeOwner);

    // Doubles keep a decimal point in the file so they read back as doubles.
    const QByteArray bytes = QByteArray::fromStdString(m_values.dump(1, '\t', false, Json::error_handler_t::replace));
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit, so until
    // then the previous contents stay readable.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::error(QStringLiteral("Preferences"), QStringLiteral("cannot write ") + m_path);
        return false;
    }
    // Set before any content is written, so the temporary file does not hold settings under wider
    // permissions.
    file.setPermissions(kOwnerOnly);
    if (g_interruptNextWrite) {
        g_interruptNextWrite = false;
        file.write(bytes.left(bytes.size() / 2));
        // After cancelWriting(), commit() discards the temporary file and the old one stays.
        // m_dirty is still true, so a later flush writes everything.
        file.cancelWriting();
        file.commit();
        return false;
    }
    // A short write skips commit(), and the temporary file is discarded when `file` goes out of
    // scope.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        Log::error(QStringLiteral("Preferences"), QStringLiteral("writing failed: ") + file.errorString());
        return false;
    }
    QFile::setPermissions(m_path, kOwnerOnly);
    m_dirty = false;
    return true;
}

void PreferencesStore::interruptNextWriteForTests()
{
    g_interruptNextWrite = true;
}

} // namespace tavo
