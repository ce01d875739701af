/*
 * Formats log text into prefixed lines and writes them to stderr and, when one is set, to a sink.
 * Both receive the same lines, since write() takes them all from formatLines().
 */
#include "platform/logger.h"

#include <cstdio>

namespace tavo {

namespace {
Log::Sink& sink()
{
    static Log::Sink s;
    return s;
}

QString mark(Log::Level level)
{
    switch (level) {
    case Log::Level::Error: return QStringLiteral("E");
    case Log::Level::Warning: return QStringLiteral("W");
    case Log::Level::Info: return QStringLiteral("I");
    case Log::Level::Debug: return QStringLiteral("D");
    }
    return QString();
}
} // namespace

QStringList Log::formatLines(Level level, const QString& tag, const QString& text)
{
    QString prefix = tag.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(tag);
    // Debug lines carry no level mark, so a short untagged one is printed exactly as given.
    if (level != Level::Debug)
        prefix += mark(level) + QStringLiteral(" ");
    QStringList lines;
    // The limit counts the text alone; the prefix comes on top of it.
    if (text.size() <= kMaxLineLength && !text.contains(QLatin1Char('\n'))) {
        lines << prefix + text;
        return lines;
    }
    lines << prefix + QStringLiteral("┌────────────────────────────────");
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        // An empty paragraph would produce no pieces in the loop below, so its blank line is
        // written here.
        if (para.isEmpty()) {
            lines << prefix + QStringLiteral("│ ");
            continue;
        }
        // A paragraph of 300 units becomes pieces of 128, 128 and 44.
        for (qsizetype i = 0; i < para.size(); i += kMaxLineLength)
            lines << prefix + QStringLiteral("│ ") + para.mid(i, kMaxLineLength);
    }
    lines << prefix + QStringLiteral("└────────────────────────────────");
    return lines;
}

void Log::write(Level level, const QString& tag, const QString& text)
{
    const QStringList lines = formatLines(level, tag, text);
    for (const QString& line : lines) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        if (sink())
            sink()(level, tag, line);
    }
    std::fflush(stderr);
}

void Log::setSink(Sink s)
{
    sink() = std::move(s);
}

} // namespace tavo
