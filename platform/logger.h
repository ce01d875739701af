#pragma once
// The tagged logger. Error, warning and info lines carry a tag and a level mark; long texts are
// written as several lines between a start rule and an end rule. Never pass it a secret.
#include <QString>
#include <QStringList>
#include <functional>

namespace tavo {

class Log {
public:
    enum class Level { Debug, Info, Warning, Error };

    static void error(const QString& tag, const QString& text) { write(Level::Error, tag, text); }
    static void warning(const QString& tag, const QString& text) { write(Level::Warning, tag, text); }
    static void info(const QString& tag, const QString& text) { write(Level::Info, tag, text); }
    // Plain progress lines, without a tag.
    static void debug(const QString& text) { write(Level::Debug, QString(), text); }

    static void write(Level level, const QString& tag, const QString& text);

    // The lines one call writes (exposed for tests of the format).
    static QStringList formatLines(Level level, const QString& tag, const QString& text);

    // Every formatted line also goes to the sink when one is set (tests collect lines here).
    using Sink = std::function<void(Level, const QString& tag, const QString& line)>;
    static void setSink(Sink sink);

    static constexpr int kMaxLineLength = 128;
};

} // namespace tavo
