/*
 * Turns a trigger record into the texts, flags and search strings of its list row, and filters and
 * counts the prepared rows. prepareReminderLog runs the single-record functions once and stores
 * their results; matchesLogFilter and countReminderLogs then work on those entries. Display values
 * set in the record win over texts derived here, which come from cutting known prefixes and tails
 * off title and content. isIndexReminderLog steers much of the rest: K-line access, the type
 * label, the change figure and the currency sign depend on it. The fixed patterns are
 * function-local statics, compiled on first use and kept for later calls.
 */
#include "alerts/reminder_log_text.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "text/name_pinyin.h"

#include <QRegularExpression>
#include <QSet>

namespace tavo {

namespace {

// The patterns mean what the server's clients mean by them: \d an ASCII digit and \s any white
// space, the ideographic space included; with Unicode properties on, \d would take other digits
// and without them \s would miss U+3000, so both are spelt out. A closing $ is the end of the
// text only (\z), not also the place before a last line break.
const QString kWhiteSpace = QStringLiteral("\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                                           "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

// Each \s becomes a whole bracketed class, so a pattern passed in must not hold \s inside brackets
// of its own; reminderLogContent puts kWhiteSpace there directly instead. Example: "\s*$" first
// becomes "\s*\z", then "[...]*\z".
QString spelt(QString pattern)
{
    if (pattern.endsWith(QLatin1Char('$')))
        pattern = pattern.chopped(1) + QStringLiteral("\\z");
    pattern.replace(QStringLiteral("\\d"), QStringLiteral("[0-9]"));
    pattern.replace(QStringLiteral("\\s"), QLatin1Char('[') + kWhiteSpace + QLatin1Char(']'));
    return pattern;
}

QRegularExpression pattern(const QString& source)
{
    return QRegularExpression(spelt(source));
}

// Takes out the first match and no later one; without a match the text comes back as it was. The
// patterns used with it are tied to the start or end of the text, so one prefix or one tail goes
// per call.
QString removed(QString text, const QRegularExpression& re)
{
    const QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch())
        text.remove(m.capturedStart(), m.capturedLength());
    return text;
}

// An exact comparison, case included: a pushType in another spelling belongs to none of the known
// kinds.
bool isKind(const ReminderLog& log, const char* kind)
{
    return log.pushType == QLatin1String(kind);
}

} // namespace

ReminderLogKind reminderLogKind(const ReminderLog& log)
{
    if (isKind(log, "strategy_radar"))
        return {QStringLiteral("雷达"), QColor(0x21, 0x96, 0xF3), "radar"};
    if (isKind(log, "portfolio_alert"))
        return {QStringLiteral("持仓"), QColor(0x00, 0x96, 0x88), "track_changes"};
    if (isKind(log, "auction_digest"))
        return {QStringLiteral("速报"), QColor(0xFF, 0x57, 0x22), "bolt"};
    return {QStringLiteral("盯盘"), QColor(0xFF, 0x98, 0x00), "notifications_active"};
}

// Tests the subtype and title first, then the name. The order matters: a title holding 指数 settles
// it whatever the code is, while for the name a code beginning with 5 or 1 is a veto. With 指数 in
// the name alone, code 510300 gives false and 000300 gives true; an empty code also gives true.
bool isIndexReminderLog(const ReminderLog& log)
{
    if (!isKind(log, "stock_alert"))
        return false;
    static const QStringList indexTypes{QStringLiteral("sentimentOversold"), QStringLiteral("sentimentOverbought"),
                                        QStringLiteral("sentimentSNI"),      QStringLiteral("indexDeepV"),
                                        QStringLiteral("themePulseInflow"),  QStringLiteral("panicRatio"),
                                        QStringLiteral("emotionAlert")};
    if (indexTypes.contains(log.subType) || log.title.contains(QStringLiteral("指数")))
        return true;
    if (log.name.contains(QStringLiteral("指数")))
        return !log.code.startsWith(QLatin1Char('5')) && !log.code.startsWith(QLatin1Char('1'));
    return false;
}

bool canOpenReminderLogKline(const ReminderLog& log)
{
    // A set value decides in both directions: false closes an ordinary stock alert, true opens a
    // record of another kind, even one without a code.
    if (log.canOpenKline)
        return *log.canOpenKline;
    return isKind(log, "stock_alert") && !isIndexReminderLog(log) && !log.code.trimmed().isEmpty();
}

bool reminderLogShowsCode(const ReminderLog& log)
{
    return (isKind(log, "stock_alert") || isKind(log, "portfolio_alert")) && !log.code.trimmed().isEmpty();
}

QString reminderLogKindLabel(const ReminderLog& log)
{
    return localizeText(reminderLogKind(log).label);
}

QString reminderLogPeriodText(const ReminderLog& log)
{
    if (log.klt == QLatin1String("102"))
        return localizeText(QStringLiteral("周"));
    if (log.klt == QLatin1String("103"))
        return localizeText(QStringLiteral("月"));
    return localizeText(QStringLiteral("日"));
}

QString reminderLogTimeText(const ReminderLog& log)
{
    if (log.displayTime)
        return *log.displayTime;
    // In a text of the form yyyy-MM-dd HH:mm:ss the five characters from position 5 are MM-dd.
    // Anything under ten characters is too short for that and is shown whole.
    const QString created = log.createdAt.trimmed();
    if (created.size() < 10)
        return created;
    return created.mid(5, 5);
}

QString reminderLogTitle(const ReminderLog& log)
{
    if (log.displayTitle)
        return localizeText(*log.displayTitle);
    // Both patterns are tied to the start, so the dish has to go before the tag can match. "📡
    // [量化雷达] 放量突破" becomes "[量化雷达] 放量突破", then "放量突破". If nothing is left, the name stands in, and
    // without a name the raw title.
    if (isKind(log, "strategy_radar")) {
        static const QRegularExpression dish = pattern(QStringLiteral("^📡\\s*"));
        static const QRegularExpression tag = pattern(QStringLiteral("^\\s*\\[量化雷达\\]\\s*"));
        const QString t = removed(removed(log.title, dish), tag).trimmed();
        if (!t.isEmpty())
            return localizeText(t);
        return localizeText(log.name.isEmpty() ? log.title : log.name);
    }
    // The sign may be followed by the variation selector U+FE0F, which would otherwise stay behind
    // as an invisible first character. The day tag is cut at the end of the title alone: "⚡ 竞价速报
    // [MM-dd]", with digits in the tag, becomes "竞价速报".
    if (isKind(log, "auction_digest")) {
        static const QRegularExpression bolt = pattern(QStringLiteral("^\\x{26A1}\\x{FE0F}?\\s*"));
        static const QRegularExpression day = pattern(QStringLiteral("\\s*\\[\\d{2}-\\d{2}\\]\\s*$"));
        const QString t = removed(removed(log.title, bolt), day).trimmed();
        return localizeText(t.isEmpty() ? log.title : t);
    }
    // Stock and position records go by their name; a blank one falls back to the type label, so
    // the row still says what happened.
    if (log.name.trimmed().isEmpty())
        return localizeText(reminderLogTypeLabel(log));
    return localizeText(log.name);
}

// Derives the label from the raw title and returns it unlocalised; reminderLogTitle and
// reminderLogContent localise it themselves. The result can be empty, for instance when the title
// begins with a colon.
QString reminderLogTypeLabel(const ReminderLog& log)
{
    QString t = log.title.trimmed();
    // A position title gives the text before the first bracket and the text inside it; what
    // follows is dropped. "加仓[甲]: 5%" becomes "加仓 甲", and "[甲]" alone becomes "甲". Without such a
    // bracket the general rules below apply.
    if (isKind(log, "portfolio_alert")) {
        static const QRegularExpression bracket = pattern(QStringLiteral("^([^\\[]*)\\[([^\\]]+)\\]"));
        if (const QRegularExpressionMatch m = bracket.match(t); m.hasMatch()) {
            const QString a = m.captured(1).trimmed();
            const QString b = m.captured(2).trimmed();
            return a.isEmpty() ? b : a + QLatin1Char(' ') + b;
        }
    }
    // The label ends at the first ASCII colon; the full-width one is looked for just when there is
    // no ASCII colon. "[周线] 每上涨: 5%" is cut to "[周线] 每上涨", and the period tag then goes too,
    // leaving "每上涨".
    qsizetype cut = t.indexOf(QLatin1Char(':'));
    if (cut < 0)
        cut = t.indexOf(QChar(0xFF1A)); // ：
    if (cut >= 0)
        t = t.left(cut);
    t = t.trimmed();
    static const QRegularExpression period = pattern(QStringLiteral("^\\s*\\[(日线|周线|月线)\\]\\s*"));
    t = removed(t, period).trimmed();
    // An index label loses its first 指数, two UTF-16 units, so "指数深V" reads "深V".
    if (isIndexReminderLog(log)) {
        const qsizetype at = t.indexOf(QStringLiteral("指数"));
        if (at >= 0)
            t.remove(at, 2);
    }
    return t;
}

// Cleans the content in steps, each relying on the one before: tail, localising, then by kind the
// strategy lead or the stock's name, and last the decision whether the type label must be put in
// front. The text is trimmed after each cut so that the next pattern, tied to the start, can
// match.
QString reminderLogContent(const ReminderLog& log)
{
    if (log.displaySubtitle)
        return localizeText(*log.displaySubtitle);
    // The tail goes before localising because the pattern is in the simplified wording.
    // "跌幅5%，点击直达K线。" becomes "跌幅5%"; if more text follows the closing 。 nothing is cut.
    static const QRegularExpression tail = pattern(QStringLiteral("[，,。]?\\s*点击直达[^。]*。?$"));
    QString text = localizeText(removed(log.content.trimmed(), tail).trimmed());
    // A quoted strategy name at the start is dropped: "策略「放量」命中3只" becomes "命中3只".
    if (isKind(log, "strategy_radar")) {
        static const QRegularExpression strategy = pattern(QStringLiteral("^策略[「“\"][^」”\"]+[」”\"]\\s*"));
        return removed(text, strategy).trimmed();
    }
    if (isKind(log, "auction_digest"))
        return text;

    const QString name = log.name.trimmed();
    QStringList names;
    if (!name.isEmpty())
        names << name;
    // The text is localised by now, so the name may stand in it in either form; the second is
    // added when it differs, to avoid a pointless second pass.
    if (const QString localized = localizeText(name).trimmed(); !localized.isEmpty() && localized != name)
        names << localized;
    for (const QString& n : std::as_const(names)) {
        // The name and the code stand for themselves inside the pattern.
        const QRegularExpression lead(QStringLiteral("^") + QRegularExpression::escape(n) + spelt(QStringLiteral("\\s*(\\("))
                                      + QRegularExpression::escape(log.code) + spelt(QStringLiteral("\\))?\\s*")));
        // For name N and code C, "N(C) 涨幅5%" and "N 涨幅5%" both become "涨幅5%", as the bracketed
        // code is optional. The pattern depends on the record and so cannot be static like the
        // others.
        text = removed(text, lead).trimmed();
    }
    const QString label = localizeText(reminderLogTypeLabel(log));
    if (label.isEmpty())
        return text;
    if (text.isEmpty())
        return label;
    // Splits leading signs such as an emoji from the words: "📉 累计下跌" gives the prefix "📉 " and the
    // core "累计下跌". The white space sits bare in the class, since spelt would nest a second pair of
    // brackets there.
    static const QRegularExpression signs(QStringLiteral("^([^\\x{4E00}-\\x{9FA5}A-Za-z0-9") + kWhiteSpace
                                          + spelt(QStringLiteral("]+)\\s*(.*)$")));
    QString prefix;
    QString core = label.trimmed();
    if (const QRegularExpressionMatch m = signs.match(label); m.hasMatch()) {
        prefix = m.captured(1) + QLatin1Char(' ');
        core = m.captured(2).trimmed();
    }
    const QString withPrefix = (prefix + text).trimmed();
    // The label is left out when the text already says the same, and its sign alone is kept: core
    // "累计下跌" with text "跌幅5.2%" gives "📉 跌幅5.2%". A label made of signs alone has an empty core,
    // which every text contains, so it ends here too.
    if (text.contains(core) || (core.contains(QStringLiteral("累计下跌")) && text.contains(QStringLiteral("跌幅")))
        || (core.contains(QStringLiteral("累计上涨")) && text.contains(QStringLiteral("涨幅"))))
        return withPrefix;
    if (core.contains(QStringLiteral("价格")) && text.startsWith(QStringLiteral("价格")))
        return withPrefix;
    static const QStringList moods{QStringLiteral("短线"), QStringLiteral("长线"), QStringLiteral("恐慌"), QStringLiteral("亢奋"),
                                   QStringLiteral("情绪")};
    // One mood word found in both core and text is enough to count as repetition. Otherwise the
    // whole label, sign included, goes in front, as in "放量 · 现价10.5".
    bool shared = false;
    for (const QString& w : moods)
        shared = shared || (core.contains(w) && text.contains(w));
    if (!shared)
        return label + QStringLiteral(" · ") + text;
    return withPrefix;
}

bool reminderLogHidesChange(const ReminderLog& log)
{
    // Index records never hide the change. For others the raw content is searched, so a percent
    // sign counts even if displaySubtitle replaces the shown text.
    if (isIndexReminderLog(log))
        return false;
    return log.content.contains(QLatin1Char('%'));
}

QString reminderLogTriggerText(const ReminderLog& log)
{
    if (log.triggerPrice <= 0)
        return {};
    const bool index = isIndexReminderLog(log);
    return localizeText(index ? QStringLiteral("触发点位") : QStringLiteral("触发价")) + QLatin1Char(' ')
           + (index ? QString() : QStringLiteral("¥")) + formatPrice(log.triggerPrice, log.code);
}

ReminderLogEntry prepareReminderLog(const ReminderLog& log)
{
    ReminderLogEntry e;
    e.log = log;
    e.index = isIndexReminderLog(log);
    e.canOpen = canOpenReminderLogKline(log);
    e.showsCode = reminderLogShowsCode(log);
    e.hidesChange = reminderLogHidesChange(log);
    e.title = reminderLogTitle(log);
    e.content = reminderLogContent(log);
    e.time = reminderLogTimeText(log);
    e.lowerCode = log.code.toLower();
    const QString name = localizeText(log.name);
    e.lowerName = name.toLower();
    // Title and content are searched in their raw form, so words cut from the shown texts can
    // still be found. The name and its initials follow the localised form.
    e.lowerTitle = log.title.toLower();
    e.lowerContent = log.content.toLower();
    e.initials = pinyinOfName(name).initials.toLower();
    const QChar apart = QLatin1Char('\n');
    e.haystack = e.lowerCode + apart + e.lowerName + apart + e.initials + apart + e.lowerTitle + apart + e.lowerContent;
    return e;
}

QList<ReminderLogEntry> prepareReminderLogs(const QList<ReminderLog>& logs)
{
    QList<ReminderLogEntry> out;
    out.reserve(logs.size());
    for (const ReminderLog& l : logs)
        out.append(prepareReminderLog(l));
    return out;
}

// Expects k in lower case, since the entry's search texts are. Auction digests and unknown kinds
// pass no tab but All.
bool matchesLogFilter(const ReminderLogEntry& e, ReminderLogClass tab, const QString& k)
{
    switch (tab) {
    case ReminderLogClass::Monitoring:
        if (!isKind(e.log, "stock_alert"))
            return false;
        break;
    case ReminderLogClass::Radar:
        if (!isKind(e.log, "strategy_radar"))
            return false;
        break;
    case ReminderLogClass::Positions:
        if (!isKind(e.log, "portfolio_alert"))
            return false;
        break;
    case ReminderLogClass::All:
        break;
    }
    if (k.isEmpty())
        return true;
    // The joined text makes one search do for five. A key holding a line break could match across
    // the end of one field and the start of the next, so it is tested field by field instead.
    if (!k.contains(QLatin1Char('\n')))
        return e.haystack.contains(k);
    return e.lowerCode.contains(k) || e.lowerName.contains(k) || e.initials.contains(k) || e.lowerTitle.contains(k)
           || e.lowerContent.contains(k);
}

// Prepares a whole entry for one test, so for a list the overload taking prepared entries is the
// cheaper one.
bool matchesLogFilter(const ReminderLog& log, ReminderLogClass tab, const QString& search)
{
    return matchesLogFilter(prepareReminderLog(log), tab, search.toLower());
}

ReminderLogCounts countReminderLogs(const QList<ReminderLogEntry>& entries)
{
    ReminderLogCounts c;
    c.all = int(entries.size());
    // Kinds without a tab of their own add to all alone, so the other three counts may sum to
    // less.
    for (const ReminderLogEntry& e : entries) {
        if (isKind(e.log, "stock_alert"))
            ++c.monitoring;
        else if (isKind(e.log, "strategy_radar"))
            ++c.radar;
        else if (isKind(e.log, "portfolio_alert"))
            ++c.positions;
    }
    return c;
}

// For codes A, B, A, C with the second A pressed, the walk is A, B, C with start 0, and its A is
// the page's first record, not the pressed one. Codes are compared as they stand, so openable
// records with an empty code count as one stock.
ReminderLogWalk reminderLogWalk(const ReminderLog& pressed, const QList<ReminderLog>& page)
{
    ReminderLogWalk walk;
    QSet<QString> seen;
    for (const ReminderLog& l : page) {
        if (!canOpenReminderLogKline(l) || seen.contains(l.code))
            continue;
        seen.insert(l.code);
        walk.stocks.append(l);
    }
    // Keeps the walk from being empty, so start is a valid position in every case.
    if (walk.stocks.isEmpty())
        walk.stocks.append(pressed);
    for (int i = 0; i < walk.stocks.size(); ++i)
        if (walk.stocks.at(i).code == pressed.code) {
            walk.start = i;
            break;
        }
    return walk;
}

} // namespace tavo
