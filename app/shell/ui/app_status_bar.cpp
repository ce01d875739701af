/*
 * Paints a one-line status bar and the sentiment card that pops up over its chip, without child
 * widgets for the single items. Readings come in through fetchSentiment(), which the constructor,
 * the poll timer, a reconnect, a return to the foreground or a click can start; applyAnswer() then
 * replaces m_samples and asks for a repaint. layoutItems() computes the geometry from the current
 * texts, and both painting and the pointer handlers use it. The m_foreground flag holds back the
 * clock and the poll while the application is hidden or suspended. The popup receives its own copy
 * of the readings when the pointer enters the chip.
 */
#include "shell/ui/app_status_bar.h"
#include "widgets/ui/material_icon.h"

#include "config/app_config_store.h"
#include "config/trading_time.h"
#include "net/api_client.h"
#include "net/connection_probe.h"
#include "platform/app_version.h"
#include "platform/clock.h"
#include "shell/sentiment_level.h"
#include "shell/ui/shell_style.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

constexpr int kPad = 12;

// Both greed levels share the colour for rising prices, neutral is grey, and every remaining level
// falls to the colour for falling prices.
QColor levelColor(bool dark, double sni)
{
    switch (sentimentLevelOf(sni)) {
    case SentimentLevel::ExtremeGreed:
    case SentimentLevel::Greed:
        return upColor(dark);
    case SentimentLevel::Neutral:
        return QColor::fromRgba(0xFF9E9E9E);
    default:
        return downColor(dark);
    }
}

QColor disconnectedColor(bool dark)
{
    return QColor::fromRgba(dark ? AppStatusBar::kDisconnectedDark : AppStatusBar::kDisconnectedLight);
}

// Restores the decimal if the formatter returns a whole number without one: "55" becomes "55.0".
QString oneDecimal(double v)
{
    QString s = formatFixed(v, 1);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

// Pads to two digits after the dot. For "3050.5" the size is 6 and the dot is at 4, so 6 − 4 − 1 =
// 1 digit is there and one zero is added: "3050.50".
QString twoDecimals(double v)
{
    QString s = formatFixed(v, 2);
    const int dot = int(s.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return s + QStringLiteral(".00");
    return s + QString(2 - (s.size() - dot - 1), QLatin1Char('0'));
}

} // namespace

AppStatusBar::AppStatusBar(std::function<void()> onOpenMonitor, QWidget* parent)
    : QWidget(parent), m_onOpenMonitor(std::move(onOpenMonitor)), m_clock(new ClockTimer(this)), m_poll(new ClockTimer(this)),
      m_probe(new ConnectionProbe(this))
{
    setObjectName(QStringLiteral("AppStatusBar"));
    setFixedHeight(kHeight);
    // Without tracking, Qt sends move events only while a button is held down, and hovering over
    // the chip would go unnoticed.
    setMouseTracking(true);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AppStatusBar::onApplicationStateChanged);
    // Fills the clock text now, so that the first paint does not depend on the first timer tick.
    tickClock();
    const AppVersion& v = AppVersion::current();
    if (!v.version().isEmpty())
        m_version = QStringLiteral("v%1 (Build %2)").arg(v.version(), v.buildNumber());
    fetchSentiment();
    m_clock->start(1000, [this] { tickClock(); });
    restartSentimentPoll();
    // The notifier covers the whole configuration. Comparing the period keeps an unrelated change
    // from restarting the countdown of the poll.
    connect(&AppConfigStore::instance().revision(), &ChangeNotifier::changed, this, [this] {
        if (AppConfigStore::instance().sentimentPollSeconds() != m_pollPeriod)
            restartSentimentPoll();
    });
    // The repaint updates the dot and its text on each change. A new request is sent only if the
    // connection is up and there is no reading yet; otherwise the poll brings the next one.
    connect(&ApiClient::instance().serverConnected(), &ChangeNotifier::changed, this, [this] {
        update();
        if (ApiClient::instance().serverConnected().value() && m_samples.isEmpty())
            fetchSentiment();
    });
    RefreshHub::instance().add(this, this);
}

AppStatusBar::~AppStatusBar()
{
    // The popup is a child of the top-level window, not of this bar, so it would stay on screen if
    // the bar were destroyed alone.
    removePopup();
}

// Allows one request at a time: calls made while an answer is pending are dropped, not queued.
// Both callbacks must clear m_inFlight, or no later fetch would ever start.
void AppStatusBar::fetchSentiment()
{
    if (m_inFlight)
        return;
    m_inFlight = true;
    // The request is not tied to this widget, so the answer can arrive after the bar is destroyed.
    // The callbacks check this guarded pointer before they touch a member.
    QPointer<AppStatusBar> self(this);
    ApiRequestOptions o;
    o.query = Json{{"market", "all"}, {"limit", 1}};
    o.showError = false;
    o.quiet = true;
    o.onSuccess = [self](const Json& data) {
        if (!self)
            return;
        // Cleared before the answer is parsed, so unreadable data cannot block the next fetch.
        self->m_inFlight = false;
        self->applyAnswer(data);
    };
    o.onError = [self](const ApiError&) {
        if (self)
            self->m_inFlight = false; // the chip keeps its last reading
    };
    // Without a context: the in-flight mark must be cleared whatever happens to the answer.
    ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/market/sentiment"), std::move(o));
}

// Collects the points in a local map and assigns it at the end, so a parse error halfway leaves
// the old readings whole. An answer that parses to no markets does empty m_samples, and the poll
// then keeps trying outside trading hours too.
void AppStatusBar::applyAnswer(const Json& data)
{
    QMap<QString, SentimentPoint> next;
    try {
        for (const auto& [key, point] : parseSentimentByMarket(data))
            next.insert(key, point);
    } catch (const std::exception&) {
        return; // unreadable: keep the last reading
    }
    m_samples = next;
    update();
}

// Does nothing in the background, and skips the repaint when two ticks fall within the same
// second.
void AppStatusBar::tickClock()
{
    if (!m_foreground)
        return;
    const QString text = Clock::instance().now().toString(QStringLiteral("HH:mm:ss"));
    if (text == m_clockText)
        return;
    m_clockText = text;
    // Only the clock's corner repaints each second.
    update(QRect(width() - 110, 0, 110, height()));
}

void AppStatusBar::restartSentimentPoll()
{
    m_poll->stop();
    // The period in use is remembered so that the configuration handler can tell whether it has
    // changed.
    m_pollPeriod = AppConfigStore::instance().sentimentPollSeconds();
    ++m_pollRestarts;
    // The cast comes before the multiplication, so the milliseconds are computed in 64 bits: 30
    // seconds give 30000, and a very large setting does not overflow an int.
    m_poll->start(std::int64_t(m_pollPeriod) * 1000, [this] {
        if (!m_foreground)
            return;
        // Outside trading hours an existing reading is kept as it is, but while there is none the
        // poll goes on asking.
        if (!isTradingTime() && !m_samples.isEmpty())
            return;
        // Counts attempts: it also goes up when fetchSentiment() drops the call because a request
        // is pending.
        ++m_pollFetches;
        fetchSentiment();
    });
}

void AppStatusBar::onApplicationStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: {
        // Must be read before m_foreground is set. The flag in turn must be set before
        // tickClock(), which returns early while it is false.
        const bool wasBackground = !m_foreground;
        m_foreground = true;
        m_probe->setPaused(false);
        tickClock();
        if (wasBackground && (isTradingTime() || m_samples.isEmpty())) {
            ++m_pollFetches;
            fetchSentiment();
        }
        break;
    }
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        m_foreground = false;
        m_probe->setPaused(true);
        break;
    // Losing the focus alone changes nothing: the clock and the poll go on, and coming back from
    // this state triggers no extra fetch.
    case Qt::ApplicationInactive:
        break;
    }
}

QString AppStatusBar::connectionText() const
{
    return localizeText(ApiClient::instance().serverConnected().value() ? QStringLiteral("服务已连接") : QStringLiteral("服务已断开"));
}

// The chip depends on the "sh" reading alone. If other markets have answered but this one has not,
// it shows the placeholder although the popup can still open.
QString AppStatusBar::chipText() const
{
    const auto it = m_samples.find(QStringLiteral("sh"));
    if (it == m_samples.end())
        return localizeText(QStringLiteral("市场情绪: --"));
    return localizeText(QStringLiteral("市场情绪(沪): ")) + localizeText(sentimentLevelText(it->sni));
}

// Places the left items one after another, the clock from the right edge, and then fits a note
// into the space between. paintEvent() repeats the left-hand steps with its own x, so a changed
// gap or icon size must be changed in both.
StatusBarLayout AppStatusBar::layoutItems() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFontMetricsF fm(t.bodyFont(11.5));
    const qreal w = width();
    const qreal h = height();
    StatusBarLayout out;

    qreal x = kPad;
    // The 14 px hold the dot and its gap. With a 60 px text the item spans 12 to 86, and the 13 px
    // gap puts the chip at 99.
    const qreal connW = 14 + fm.horizontalAdvance(connectionText());
    out.connection = QRectF(x, 0, connW, h);
    x += connW + 13;
    qreal chipW = 0;
    const auto sh = m_samples.find(QStringLiteral("sh"));
    if (sh == m_samples.end()) {
        chipW = fm.horizontalAdvance(chipText()) + 4 + 12;
    } else {
        chipW = fm.horizontalAdvance(localizeText(QStringLiteral("市场情绪(沪): ")))
            + QFontMetricsF(t.bodyFont(11.5, 600)).horizontalAdvance(localizeText(sentimentLevelText(sh->sni)));
    }
    out.chip = QRectF(x, 0, chipW, h);
    x += chipW;
    const QString name = localizeText(QStringLiteral("Tavo量化")) + QStringLiteral(" ") + m_version;
    const QRectF nameBox(x + 17, 0, fm.horizontalAdvance(name), h);

    // Measured on a fixed text, so the clock does not shift as its digits change. Together with
    // the 12 px margin and 17 px for the icon it has to fit in the 110 px that tickClock()
    // repaints, which leaves 81 px for the text.
    const qreal clockW = fm.horizontalAdvance(QStringLiteral("00:00:00"));
    const qreal clockX = w - kPad - clockW;
    out.clock = QRectF(clockX - 17, 0, clockW + 17, h);

    // The name never runs into the clock.
    const bool nameFits = w >= kNameFromWidth && nameBox.right() + kItemGap <= out.clock.left();
    // Ordered by preference: the longer wording is tried first, and the shorter one serves when
    // the longer does not fit.
    QStringList notes;
    if (w >= kNameFromWidth)
        notes << localizeText(QStringLiteral("风险提示：系统策略及数据仅供参考，不构成投资建议，入市需谨慎"));
    if (w >= kRiskNoteFromWidth)
        notes << localizeText(QStringLiteral("风险提示：数据仅供参考，不构成投资建议"));
    auto place = [&](bool withName, const QString& note) -> bool {
        const qreal left = (withName ? nameBox.right() : out.chip.right()) + kItemGap;
        const qreal right = out.clock.left() - kItemGap;
        const qreal total = 17 + fm.horizontalAdvance(note);
        if (total > right - left)
            return false;
        // Centres the note on the whole bar, then shifts it just enough to clear its neighbours.
        // With w 1200, total 300 and left 500, the centred position 450 becomes 500. The check
        // above guarantees left ≤ right − total, which std::clamp requires.
        const qreal nx = std::clamp((w - total) / 2.0, left, right - total);
        out.note = note;
        out.noteBox = QRectF(nx, 0, total, h);
        return true;
    };
    out.showsName = nameFits;
    bool placed = false;
    for (const QString& note : std::as_const(notes))
        if ((placed = place(nameFits, note)))
            break;
    // The note outranks the name: if no wording fits beside the name, each is tried again in the
    // space the name would take. If that fails as well, the name comes back.
    if (!placed && nameFits) {
        for (const QString& note : std::as_const(notes))
            if ((placed = place(false, note)))
                break;
        out.showsName = !placed;
    }
    if (out.showsName)
        out.name = nameBox;
    return out;
}

// The area for hover, click and highlight. It is 4 px wider than the text on each side, and the
// width is rounded up: a chip at 99.6 with width 80.2 gives left 95 and width 89.
QRect AppStatusBar::chipRect() const
{
    const QRectF chip = layoutItems().chip;
    return QRect(int(chip.left()) - 4, 3, int(std::ceil(chip.width())) + 8, height() - 6);
}

void AppStatusBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), t.subtleSurface);
    p.setPen(QPen(borderColor(dark), 1));
    // The half-pixel offset centres the 1 px line on the top pixel row; at y = 0 antialiasing
    // would smear it over two rows.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    const QFont font = t.bodyFont(11.5);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const qreal mid = height() / 2.0;
    const StatusBarLayout layout = layoutItems();

    // Connection: a glowing dot and its text.
    const bool connected = ApiClient::instance().serverConnected().value();
    const QColor dot = connected ? t.success : disconnectedColor(dark);
    qreal x = kPad;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(dot, 0.25));
    p.drawEllipse(QPointF(x + 4, mid), 5, 5);
    p.setBrush(dot);
    p.drawEllipse(QPointF(x + 4, mid), 3, 3);
    x += 14;
    p.setPen(t.textMuted);
    const QString conn = connectionText();
    // The extra 2 px are slack against clipping the last glyph. They are not added to x, which has
    // to stay in step with layoutItems().
    p.drawText(QRectF(x, 0, fm.horizontalAdvance(conn) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, conn);
    x += fm.horizontalAdvance(conn);
    auto separator = [&](qreal at) {
        p.setPen(QPen(borderColor(dark), 1));
        p.drawLine(QPointF(at, 8), QPointF(at, height() - 8));
    };
    // Half of the 13 px gap, so the line stands midway between the two items.
    separator(x + 6.5);
    x += 13;

    // Sentiment chip.
    const QRect chip = chipRect();
    if (m_overChip) {
        p.setPen(Qt::NoPen);
        p.setBrush(shellstyle::hoverTint(dark));
        p.drawRoundedRect(QRectF(chip), 6, 6);
    }
    const auto sh = m_samples.find(QStringLiteral("sh"));
    // Without a reading, a refresh icon follows the text. Its 4 + 12 px are part of the chip width
    // in layoutItems(), so the icon belongs to the clickable area.
    if (sh == m_samples.end()) {
        p.setPen(t.textMuted);
        const QString text = chipText();
        p.drawText(QRectF(x, 0, fm.horizontalAdvance(text) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += fm.horizontalAdvance(text) + 4;
        paintMaterialIcon(p, QRectF(x, mid - 6, 12, 12), "refresh", t.textMuted);
        x += 12;
    } else {
        const QString lead = localizeText(QStringLiteral("市场情绪(沪): "));
        const QString level = localizeText(sentimentLevelText(sh->sni));
        p.setPen(t.textMuted);
        p.drawText(QRectF(x, 0, fm.horizontalAdvance(lead) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, lead);
        x += fm.horizontalAdvance(lead);
        p.setPen(levelColor(dark, sh->sni));
        QFont bold = t.bodyFont(11.5, 600);
        p.setFont(bold);
        p.drawText(QRectF(x, 0, QFontMetricsF(bold).horizontalAdvance(level) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, level);
        x += QFontMetricsF(bold).horizontalAdvance(level);
        p.setFont(font);
    }

    if (layout.showsName) {
        // Half of the 17 px that layoutItems() leaves between the chip and the name.
        separator(x + 8.5);
        x = layout.name.left();
        const QString name = localizeText(QStringLiteral("Tavo量化")) + QStringLiteral(" ") + m_version;
        p.setPen(t.textMuted);
        p.drawText(QRectF(x, 0, fm.horizontalAdvance(name) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    }

    // The clock at the right end.
    const QString clock = m_clockText;
    const qreal clockW = fm.horizontalAdvance(QStringLiteral("00:00:00"));
    const qreal clockX = width() - kPad - clockW;
    paintMaterialIcon(p, QRectF(clockX - 17, mid - 6, 12, 12), "schedule", t.textMuted);
    p.setPen(t.textMuted);
    p.setFont(t.numberFont(11.5));
    p.drawText(QRectF(clockX, 0, clockW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, clock);
    p.setFont(font);

    // The risk note, centred across the whole bar.
    const QString note = layout.note;
    // The note is empty when the bar is too narrow for any wording. Otherwise noteBox already
    // includes the 17 px for the icon in front of the text.
    if (!note.isEmpty()) {
        const qreal noteW = fm.horizontalAdvance(note);
        const qreal nx = layout.noteBox.left();
        paintMaterialIcon(p, QRectF(nx, mid - 6, 12, 12), "warning", disconnectedColor(dark));
        p.setPen(t.textMuted);
        p.drawText(QRectF(nx + 17, 0, noteW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, note);
    }
}

// Acts only when the pointer crosses the chip's edge, so moving about inside neither recreates the
// popup nor makes it follow the pointer.
void AppStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = chipRect().contains(event->position().toPoint());
    if (over == m_overChip)
        return;
    m_overChip = over;
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update(chipRect());
    if (over)
        pointerEnteredChip(event->globalPosition().toPoint());
    else
        removePopup();
}

// No move event arrives once the pointer is outside the bar, so the hover state has to be reset
// here.
void AppStatusBar::leaveEvent(QEvent*)
{
    if (m_overChip) {
        m_overChip = false;
        update(chipRect());
    }
    removePopup();
}

void AppStatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !chipRect().contains(event->position().toPoint()))
        return;
    removePopup();
    // With no readings at all, a click also serves as a retry, in addition to opening the monitor.
    if (m_samples.isEmpty())
        fetchSentiment();
    // Calling an empty std::function would throw, so a bar built without a callback skips this
    // step.
    if (m_onOpenMonitor)
        m_onOpenMonitor();
}

void AppStatusBar::pointerEnteredChip(const QPoint& globalPos)
{
    removePopup();
    if (m_samples.isEmpty())
        return;
    // The popup's parent is the window because a child of the bar would be clipped to the bar's
    // height.
    QWidget* host = window();
    auto* popup = new SentimentMonitorPopup(m_samples, host);
    const QPoint local = host->mapFromGlobal(globalPos);
    const int left = local.x() - kPopupLeftOfPointer;
    const int bottom = host->height() - kPopupAboveBottom;
    // The popup sets its fixed size in its constructor, so height() is already final here, before
    // it is shown.
    popup->move(left, bottom - popup->height());
    popup->show();
    popup->raise();
    m_popup = popup;
}

// Can be called repeatedly or with no popup open. The deletion waits for the event loop, so the
// pointer is cleared at once to keep later calls away from the dying widget.
void AppStatusBar::removePopup()
{
    if (m_popup)
        m_popup->deleteLater();
    m_popup = nullptr;
}

// ---- popup ----

const QList<QPair<QString, QString>>& SentimentMonitorPopup::markets()
{
    // The order here is the order of the rows. The constructor, lines() and paintEvent() all walk
    // this list, and the first strings are the keys looked up in the readings.
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("sh"), QStringLiteral("上海主板 (上证)")},
        {QStringLiteral("sz"), QStringLiteral("深圳主板 (深成)")},
        {QStringLiteral("cy"), QStringLiteral("创业板指 (创指)")},
        {QStringLiteral("kc"), QStringLiteral("科创板指 (科创)")},
    };
    return list;
}

SentimentMonitorPopup::SentimentMonitorPopup(const QMap<QString, SentimentPoint>& samples, QWidget* parent)
    : QWidget(parent), m_samples(samples)
{
    setObjectName(QStringLiteral("SentimentMonitorPopup"));
    // If the popup took mouse events and came to lie under the pointer, the bar would receive a
    // leave event and remove it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Header space plus 50 px for a market with a reading and 22 px for one without. Four readings
    // give 43 + 200 + 28 = 271 px; two give 43 + 100 + 44 + 28 = 215 px. The 16 px in both
    // directions are the 8 px border left for the shadow.
    int h = 12 + 22 + 9;
    for (const auto& m : markets())
        h += samples.contains(m.first) ? 50 : 22;
    setFixedSize(kWidth + 16, h + 12 + 16);
}

// Gives the card's content as text: one title line, two lines for a market with a reading and one
// for a market without, so four readings make nine lines. Wording changes in paintEvent() have to
// be repeated here.
QStringList SentimentMonitorPopup::lines() const
{
    QStringList out;
    // QMap sorts by key, so first() is the reading with the smallest key, which is "cy" when all
    // four are there. It must not be called on an empty map, hence the check.
    out << localizeText(QStringLiteral("全市场情绪监控")) + QStringLiteral(" ") + (m_samples.isEmpty() ? QString() : m_samples.first().d);
    for (const auto& [key, label] : markets()) {
        const auto it = m_samples.find(key);
        if (it == m_samples.end()) {
            out << localizeText(label) + QStringLiteral(": ") + localizeText(QStringLiteral("数据加载失败"));
            continue;
        }
        out << localizeText(label) + QStringLiteral(" ") + localizeText(sentimentLevelText(it->sni));
        out << localizeText(QStringLiteral("收盘: ")) + twoDecimals(it->ic) + QStringLiteral(" (") + signedPercentText(it->chg)
                   + QStringLiteral(") ") + localizeText(QStringLiteral("亢奋: ")) + oneDecimal(it->ob) + QStringLiteral("% | ")
                   + localizeText(QStringLiteral("恐慌: ")) + oneDecimal(it->os) + QStringLiteral("%");
    }
    return out;
}

void SentimentMonitorPopup::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset matches the 16 px added in the constructor and leaves room for the shadow, which
    // would otherwise be cut off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(8, 8, -8, -8);
    paintBoxShadows(p, card, 10, BoxShadows{BoxShadow{QColor(0, 0, 0, dark ? 110 : 45), QPointF(0, 4), 10, 0}});
    p.setBrush(t.surface);
    p.setPen(QPen(borderColor(dark), 0.8));
    p.drawRoundedRect(card, 10, 10);
    const qreal l = card.left() + 12;
    const qreal r = card.right() - 12;
    qreal y = card.top() + 10;
    QFont title = t.bodyFont(12, 700);
    QFont small = t.bodyFont(10.5);
    QFont body = t.bodyFont(11.5);
    p.setFont(title);
    p.setPen(t.text);
    p.drawText(QRectF(l, y, r - l, 22), Qt::AlignLeft | Qt::AlignVCenter, localizeText(QStringLiteral("全市场情绪监控")));
    p.setFont(small);
    p.setPen(t.textMuted);
    if (!m_samples.isEmpty())
        p.drawText(QRectF(l, y, r - l, 22), Qt::AlignRight | Qt::AlignVCenter, m_samples.first().d);
    y += 26;
    p.setPen(QPen(borderColor(dark), 1));
    p.drawLine(QPointF(l, y), QPointF(r, y));
    y += 5;
    for (const auto& [key, label] : markets()) {
        const auto it = m_samples.find(key);
        if (it == m_samples.end()) {
            p.setFont(body);
            p.setPen(t.textMuted);
            p.drawText(QRectF(l, y, r - l, 20), Qt::AlignLeft | Qt::AlignVCenter,
                       localizeText(label) + QStringLiteral(": ") + localizeText(QStringLiteral("数据加载失败")));
            // This step and the 50 px one below must equal the row heights in the constructor, or
            // the rows would no longer fit the fixed size.
            y += 22;
            continue;
        }
        // 46 px of box in a 50 px step leave a 4 px gap between rows. Inside, two lines of 19 px
        // sit between margins of 4 px.
        const QRectF box(l - 4, y, r - l + 8, 46);
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? QColor(255, 255, 255, 10) : QColor(15, 23, 42, 8));
        p.drawRoundedRect(box, 8, 8);
        const QRectF line1(l + 4, y + 4, r - l - 8, 19);
        const QRectF line2(l + 4, y + 23, r - l - 8, 19);
        p.setFont(t.bodyFont(11.5, 600));
        p.setPen(t.text);
        p.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter, localizeText(label));
        p.setPen(levelColor(dark, it->sni));
        p.drawText(line1, Qt::AlignRight | Qt::AlignVCenter, localizeText(sentimentLevelText(it->sni)));
        p.setFont(small);
        const QString close = localizeText(QStringLiteral("收盘: ")) + twoDecimals(it->ic) + QStringLiteral(" ");
        const QString change = QStringLiteral("(") + signedPercentText(it->chg) + QStringLiteral(")");
        p.setPen(t.textMuted);
        p.drawText(line2, Qt::AlignLeft | Qt::AlignVCenter, close);
        p.setPen(colorBySign(dark, it->chg));
        // The change has its own colour by sign, so it is drawn separately, shifted right by the
        // width of the closing price. The two percentages then share the same line, aligned to its
        // right end.
        p.drawText(line2.adjusted(QFontMetricsF(small).horizontalAdvance(close), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, change);
        p.setPen(t.textMuted);
        p.drawText(line2, Qt::AlignRight | Qt::AlignVCenter,
                   localizeText(QStringLiteral("亢奋: ")) + oneDecimal(it->ob) + QStringLiteral("% | ") + localizeText(QStringLiteral("恐慌: "))
                       + oneDecimal(it->os) + QStringLiteral("%"));
        y += 50;
    }
}

} // namespace tavo
