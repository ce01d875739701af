/*
 * Holds the fetched trigger records and builds their cards for four category pages, under a bar
 * with a hint and a chip that clears them. Records come in through setRecords(), which derives
 * m_entries from them and tells the base class, and the page builders then filter those entries in
 * buildCards(). Deleting and clearing go to the server first and change the local list only once
 * it reports success. Replies arrive later, so their handlers hold a QPointer and do nothing if
 * the list has been destroyed.
 */
#include "alerts/ui/reminder_log_list.h"

#include "alerts/reminder_api.h"
#include "alerts/ui/alerts_card_dialog.h"
#include "alerts/ui/clear_logs_dialog.h"
#include "alerts/ui/reminder_log_card.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace tavo {

namespace {

constexpr int kLogCardGap = 10;

// Writes the colour with its alpha, as a style sheet needs for a translucent tint. An alpha of
// 0.06 becomes the leading "0f" in #0frrggbb; plain name() would drop it and paint the bar solid.
QString css(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// The red "清空记录" chip of the information bar.
class ClearLogsChip : public QWidget {
public:
    explicit ClearLogsChip(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("reminderClearLogs"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(24);
    }
    std::function<void()> onPressed;
    // Has to run before the first paint and after a theme or language change, since it sets both
    // m_text and the width that fits it.
    void refreshLooks()
    {
        const ThemeTokens& t = ThemeTokens::current();
        const QFontMetrics fm(t.bodyFont(12, 600));
        m_text = localizeText(QStringLiteral("清空记录"));
        // The 14 is the icon, 4 the gap after it and 16 the padding, 8 at each end. The text
        // therefore starts at 8 + 14 + 4 = 26, the offset paintEvent() uses, so the two must
        // change together. A 48 wide text gives a chip of 82.
        setFixedWidth(fm.horizontalAdvance(m_text) + 14 + 4 + 16);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.danger;
        fill.setAlphaF(t.dark ? 0.20 : 0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        paintMaterialIcon(p, QRectF(8, (height() - 14) / 2.0, 14, 14), "cleaning_services", t.danger);
        p.setFont(t.bodyFont(12, 600));
        p.setPen(t.danger);
        p.drawText(QRectF(26, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the chip does nothing, so a press can be abandoned by dragging away.
        if (rect().contains(event->position().toPoint()) && onPressed)
            onPressed();
    }

private:
    QString m_text;
};

} // namespace

ReminderLogList::ReminderLogList(QWidget* parent)
    : ReminderCategoryList({QStringLiteral("reminder_log_cat_0"), QStringLiteral("reminder_log_cat_1"), QStringLiteral("reminder_log_cat_2"),
                            QStringLiteral("reminder_log_cat_3")},
                           kLogCardGap, parent)
{
    setObjectName(QStringLiteral("ReminderLogList"));
    m_infoBar = new QWidget(this);
    m_infoBar->setObjectName(QStringLiteral("reminderLogInfoBar"));
    m_infoBar->setAttribute(Qt::WA_StyledBackground);
    auto* bar = new QHBoxLayout(m_infoBar);
    bar->setContentsMargins(10, 6, 6, 6);
    bar->setSpacing(6);
    m_infoIcon = new MaterialIconLabel("history", 16, m_infoBar);
    bar->addWidget(m_infoIcon);
    m_info = new QLabel(m_infoBar);
    m_info->setObjectName(QStringLiteral("reminderLogInfo"));
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::PlainText);
    bar->addWidget(m_info, 1);
    auto* chip = new ClearLogsChip(m_infoBar);
    chip->onPressed = [this] { confirmClearLogs(); };
    // m_clear is kept as a plain QWidget because the chip's type is local to this file. It is set
    // only here, which is what makes the static_cast in refresh() valid.
    m_clear = chip;
    bar->addWidget(chip);
    insertAboveSections(m_infoBar);
    // The index is captured by value, so each page keeps its own category. buildCards() casts it
    // to ReminderLogClass, so the page order has to match that enum and the order of
    // categoryLabels().
    for (int c = 0; c < 4; ++c)
        page(c)->setBuilder([this, c](QWidget* p) { return buildCards(c, p); });
    refresh();
}

// The counts come from m_entries before the search is applied, so typing in the search field does
// not alter them. With 12 records in all, the first label reads "全部 (12)".
QList<QString> ReminderLogList::categoryLabels() const
{
    const ReminderLogCounts c = counts();
    return {QStringLiteral("全部 (%1)").arg(c.all), QStringLiteral("盯盘 (%1)").arg(c.monitoring), QStringLiteral("雷达 (%1)").arg(c.radar),
            QStringLiteral("持仓 (%1)").arg(c.positions)};
}

QString ReminderLogList::emptyMessage() const
{
    return searchText().isEmpty() ? QStringLiteral("暂无提醒触发记录") : QStringLiteral("未找到匹配的触发记录");
}

void ReminderLogList::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    QColor tint = t.primary;
    tint.setAlphaF(t.dark ? 0.12 : 0.06);
    m_infoBar->setStyleSheet(QStringLiteral("#reminderLogInfoBar { background: %1; border-radius: 8px; }").arg(css(tint)));
    m_infoIcon->setColor(t.textMuted);
    m_info->setFont(t.bodyFont(12));
    m_info->setStyleSheet(QStringLiteral("color: %1;").arg(css(t.textMuted)));
    // Limits the hint to two lines plus 2 pixels: a line spacing of 16 gives 34. The font must be
    // set first, as the metrics are taken from the label itself.
    m_info->setMaximumHeight(QFontMetrics(m_info->font()).lineSpacing() * 2 + 2);
    m_info->setText(localizeText(QStringLiteral("保留近 30 天触发记录，点击可查K线")));
    static_cast<ClearLogsChip*>(m_clear)->refreshLooks();
    // Depends on the records held, not on those matching the search, so the chip stays when a
    // search finds nothing.
    m_clear->setVisible(!m_records.isEmpty());
    // The cleaned texts as the language now writes them.
    m_entries = prepareReminderLogs(m_records);
    // Runs after m_entries is rebuilt, so that the base class works with the new texts.
    ReminderCategoryList::refresh();
}

// Load, delete and clear all end here, which keeps m_entries and the chip in step with m_records.
// The entries have to be ready before dataChanged(), because buildCards() reads them.
void ReminderLogList::setRecords(QList<ReminderLog> records)
{
    m_records = std::move(records);
    m_entries = prepareReminderLogs(m_records);
    m_clear->setVisible(!m_records.isEmpty());
    dataChanged();
}

QList<ReminderLogCard*> ReminderLogList::cardsOf(int category) const
{
    QList<ReminderLogCard*> out;
    if (ReminderCategoryPage* p = page(category))
        for (QWidget* w : p->cards())
            if (auto* card = qobject_cast<ReminderLogCard*>(w))
                out.append(card);
    return out;
}

QList<QWidget*> ReminderLogList::buildCards(int category, QWidget* parent)
{
    const QString search = searchText().toLower();
    QList<ReminderLog> shown;
    QList<const ReminderLogEntry*> entries;
    for (const ReminderLogEntry& e : m_entries)
        if (matchesLogFilter(e, ReminderLogClass(category), search)) {
            shown.append(e.log);
            // These pointers refer into m_entries and are good only while it is unchanged. They
            // are used up before this method returns, and each card copies its entry.
            entries.append(&e);
        }
    auto* self = this;
    ReminderLogCard::Actions actions;
    actions.remove = [self](const ReminderLog& l) { self->deleteLog(l); };
    // The list of shown records is captured by value, so opening a card walks the records that
    // matched when the cards were built, even if m_records has changed since.
    actions.open = [self, shown](const ReminderLog& l) { self->openKline(l, shown); };
    QList<QWidget*> cards;
    for (const ReminderLogEntry* e : entries)
        cards.append(new ReminderLogCard(*e, actions, parent));
    return cards;
}

// The loading mark appears only for a non-silent load with no records held. On failure the old
// records stay, and loadFinished(false) is the only news of it.
void ReminderLogList::load(bool silent)
{
    if (!silent && m_records.isEmpty())
        setLoading(true);
    QPointer<ReminderLogList> self(this);
    ReminderApi::fetchLogs(
        this,
        [self](const QList<ReminderLog>& records) {
            if (!self)
                return;
            self->setLoading(false);
            self->setRecords(records);
            self->loadFinished(true);
        },
        [self] {
            if (!self)
                return;
            self->setLoading(false);
            self->loadFinished(false);
        });
}

void ReminderLogList::deleteLog(const ReminderLog& log)
{
    // The id is copied because log may belong to a card that is gone by the time the reply comes.
    const std::int64_t id = log.id;
    QPointer<ReminderLogList> self(this);
    ReminderApi::deleteLog(this, id, [self, id](bool ok) {
        if (!self || !ok)
            return;
        // Starts from the records held when the reply arrives, not when the request was sent, so a
        // load that finished in between is not undone.
        QList<ReminderLog> kept = self->m_records;
        kept.removeIf([id](const ReminderLog& r) { return r.id == id; });
        self->setRecords(std::move(kept));
    });
}

// Clears without asking; confirmClearLogs() is the way in that puts the question first.
void ReminderLogList::clearLogs()
{
    QPointer<ReminderLogList> self(this);
    ReminderApi::clearLogs(this, [self](bool ok) {
        if (self && ok)
            self->setRecords({});
    });
}

void ReminderLogList::confirmClearLogs()
{
    QPointer<ReminderLogList> self(this);
    showClearLogsDialog(
        this,
        [self](bool confirmed) {
            if (self && confirmed)
                self->clearLogs();
        },
        this);
}

void ReminderLogList::openKline(const ReminderLog& log, const QList<ReminderLog>& page)
{
    // Records that cannot open a K-line stop here, before the haptic tick, so there is no feedback
    // for a tap that does nothing.
    if (!canOpenReminderLogKline(log))
        return;
    hapticLightImpact();
    const ReminderLogWalk walk = reminderLogWalk(log, page);
    QList<StockRef> stocks;
    // Adds exactly one entry per stock in the same order, so walk.start still points at the right
    // one when it is passed on as startIndex.
    for (const ReminderLog& l : walk.stocks)
        stocks.append({l.code, localizeText(l.name)});
    StockKlineDialogOptions options;
    options.startIndex = walk.start;
    showStockKlineDialog(this, log.code, localizeText(log.name), stocks, options);
}

} // namespace tavo
