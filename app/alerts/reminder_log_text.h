#pragma once
// How a trigger record reads in the management list: its kind, the title and text cleaned of what
// the server puts into push messages (emoji prefixes, bracketed tags, "点击直达" tails, a repeated
// name), the time, whether it opens a K-line, and the test by which the list's tabs and search
// select records. A record's texts and the initials of its name are prepared once per load.
#include "alerts/reminder_log.h"
#include "widgets/material_icon_name.h"

#include <QColor>
#include <QList>
#include <QString>

namespace tavo {

// The record list's kind tabs: all, 盯盘, 雷达, 持仓.
enum class ReminderLogClass { All = 0, Monitoring = 1, Radar = 2, Positions = 3 };

struct ReminderLogKind {
    QString label; // simplified; shown through localizeText
    QColor accent;
    MaterialIconName icon;
};
// By pushType; any value but the radar's, the positions' and the auction digest's is 盯盘.
ReminderLogKind reminderLogKind(const ReminderLog& log);

bool isIndexReminderLog(const ReminderLog& log);
bool canOpenReminderLogKline(const ReminderLog& log);
bool reminderLogShowsCode(const ReminderLog& log);
QString reminderLogKindLabel(const ReminderLog& log);
QString reminderLogPeriodText(const ReminderLog& log);
QString reminderLogTimeText(const ReminderLog& log);
QString reminderLogTitle(const ReminderLog& log);
QString reminderLogTypeLabel(const ReminderLog& log);
QString reminderLogContent(const ReminderLog& log);
bool reminderLogHidesChange(const ReminderLog& log);
// The footer chip: "触发价 ¥1702.30" / "触发点位 3245.67"; empty without a trigger price above 0.
QString reminderLogTriggerText(const ReminderLog& log);

// A record with its shown texts and search texts.
struct ReminderLogEntry {
    ReminderLog log;
    bool index = false;
    bool canOpen = false;
    bool showsCode = false;
    bool hidesChange = false;
    QString title;
    QString content;
    QString time;
    QString lowerCode;
    QString lowerName; // localised
    QString lowerTitle;
    QString lowerContent;
    QString initials; // of the localised name, lower case
    // The five search texts in one, apart by line breaks (a search text holds none).
    QString haystack;
};
ReminderLogEntry prepareReminderLog(const ReminderLog& log);
QList<ReminderLogEntry> prepareReminderLogs(const QList<ReminderLog>& logs);

// The kind test of the tab, then the search text (lower-cased) in the code, the name, the raw title
// or content, or the name's initials. The entry's test takes the text lower-cased already, once
// per keystroke.
bool matchesLogFilter(const ReminderLogEntry& entry, ReminderLogClass tab, const QString& lowerSearch);
bool matchesLogFilter(const ReminderLog& log, ReminderLogClass tab, const QString& search);

struct ReminderLogCounts {
    int all = 0;
    int monitoring = 0;
    int radar = 0;
    int positions = 0;
};
ReminderLogCounts countReminderLogs(const QList<ReminderLogEntry>& entries);

// The stocks a record opens onto: the page's openable records, the first of each code; the record
// alone when none is openable. start is the first entry of the record's code (0 without one).
struct ReminderLogWalk {
    QList<ReminderLog> stocks;
    int start = 0;
};
ReminderLogWalk reminderLogWalk(const ReminderLog& pressed, const QList<ReminderLog>& page);

} // namespace tavo
