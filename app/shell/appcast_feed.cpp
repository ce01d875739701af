/*
 * Picks one platform's build out of the feed text with regular expressions and decides whether a
 * server version beats the local one. In the piecewise comparison, text that is not a number
 * counts as 0, so odd input gives an answer and not an error.
 */
#include "shell/appcast_feed.h"

#include <QRegularExpression>
#include <QStringList>

namespace tavo {

std::optional<QString> AppcastFeed::enclosureBuild(const QString& feedBody, const QString& os)
{
    // [^>] keeps the match inside one tag, and escape makes os literal. The version is searched in
    // the captured tag afterwards, so the order of the two attributes does not matter.
    const QRegularExpression enclosure(QStringLiteral("<enclosure[^>]+?sparkle:os=\"%1\"[^>]*?>")
                                           .arg(QRegularExpression::escape(os)));
    const QRegularExpressionMatch tag = enclosure.match(feedBody);
    if (!tag.hasMatch())
        return std::nullopt;
    static const QRegularExpression version(QStringLiteral("sparkle:version=\"([^\"]+)\""));
    const QRegularExpressionMatch v = version.match(tag.captured(0));
    if (!v.hasMatch())
        return std::nullopt;
    return v.captured(1);
}

namespace {
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

qint64 numberOrZero(const QString& text)
{
    return wholeNumber(text).value_or(0);
}

struct Split {
    QStringList pieces;
    std::optional<QString> build;
};

Split split(const QString& text)
{
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    Split s;
    // The build suffix is cut off first, so a dot inside it does not become a version piece.
    s.pieces = (plus < 0 ? text : text.left(plus)).split(QLatin1Char('.'));
    if (plus >= 0)
        s.build = text.mid(plus + 1);
    return s;
}
} // namespace

bool isNewerVersion(const QString& server, const QString& local)
{
    if (server == local)
        return false;
    const auto a = wholeNumber(server);
    const auto b = wholeNumber(local);
    if (a && b)
        return *a > *b;

    const Split s = split(server);
    const Split l = split(local);
    const qsizetype n = std::max(s.pieces.size(), l.pieces.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A missing piece counts as 0: 1.2 equals 1.2.0, and 1.10 beats 1.9.
        const qint64 sp = i < s.pieces.size() ? numberOrZero(s.pieces[i]) : 0;
        const qint64 lp = i < l.pieces.size() ? numberOrZero(l.pieces[i]) : 0;
        if (sp != lp)
            return sp > lp;
    }
    // With equal pieces 1.2+8 beats 1.2+7, but 1.2+8 is not newer than a plain 1.2.
    if (!s.build || !l.build)
        return false;
    return numberOrZero(*s.build) > numberOrZero(*l.build);
}

} // namespace tavo
