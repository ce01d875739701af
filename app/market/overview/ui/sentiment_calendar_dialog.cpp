/*
 * Builds the calendar card and fills it with a grid of day cells taken from
 * SentimentCalendarState. The constructor lays out the widgets, connects the state's changed
 * signal to rebuildBody and then starts the fetch; rebuildBody switches between spinner, empty
 * text and grid. A click on a cell goes to pick, which closes the dialog before it calls the
 * callback. refresh reads the theme and the texts again and ends in rebuildBody too.
 * showSentimentCalendarDialog wraps the caller's callback so that a pick is dropped once the
 * receiver is gone.
 */
#include "market/overview/ui/sentiment_calendar_dialog.h"
#include "widgets/ui/material_icon.h"

#include "market/overview/sentiment_calendar_state.h"
#include "market/overview/ui/round_icon_button.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {

constexpr QRgb kRise = 0xFFEF4444; // fixed reds and greens: they do not follow the price-colour setting
constexpr QRgb kFall = 0xFF10B981;

// 0.94 → 1.0 along an ease-out cubic while the card fades in.
qreal calendarScale(qreal t)
{
    // Most of the growth falls in the first half: at t = 0.5, u is 0.5 and the scale is already
    // 0.94 + 0.06 * 0.875 = 0.9925.
    const qreal u = 1 - t;
    return 0.94 + 0.06 * (1 - u * u * u);
}

// Paints the card inside a margin of 18 px on each side, which leaves room for the shadow within
// the widget's own rectangle. cardOutline and paintEvent must keep the same margin and the same
// radius of 16, or the outline would no longer match the painted card.
class CalendarCard : public QWidget, public CardOutline {
public:
    explicit CalendarCard(QWidget* parent) : QWidget(parent) {}
    static int margin() { return 18; }
    QPainterPath cardOutline() const override
    {
        return roundedCardOutline(QRectF(rect()).adjusted(margin(), margin(), -margin(), -margin()), 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(margin(), margin(), -margin(), -margin());
        paintBoxShadows(p, box, 16, themeCardShadows(t.dark, t.scheme));
        p.setBrush(t.surface);
        p.setPen(QPen(mutedColor(t.dark), 0.8));
        // Half of the 0.8 pen width is taken off each side, so the border stays inside the box.
        p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 16, 16);
    }
};

class CloseButton : public RoundIconButton {
public:
    explicit CloseButton(QWidget* parent) : RoundIconButton(30, parent) {}

protected:
    void paintIcon(QPainter& p) override
    {
        paintMaterialIcon(p, QRectF(rect()).adjusted(6, 6, -6, -6), "close", ThemeTokens::current().textMuted);
    }
};

// An arc turned by 10 degrees per tick of 33 ms, so a full turn takes 36 ticks or about 1.2 s. The
// timer runs for the widget's whole life; while the spinner is hidden, update() paints nothing.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(36, 36);
        auto* timer = new QTimer(this);
        timer->setInterval(33);
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 10) % 360;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeTokens::current().primary, 3, Qt::SolidLine, Qt::RoundCap));
        // The inset of 3 px exceeds half the pen width of 3, so the stroke is not cut at the edge.
        // Angles are in sixteenths of a degree and grow counter-clockwise, hence the minus for a
        // clockwise turn.
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

// One dot and label of the level legend.
class LegendItem : public QWidget {
public:
    LegendItem(QRgb color, QString label, QWidget* parent) : QWidget(parent), m_color(color), m_label(std::move(label)) {}
    QSize sizeHint() const override
    {
        // Must be the same font as in paintEvent, or the measured width would not fit the drawn
        // text. The 14 px are the dot of 8 and a gap of 6.
        const QFontMetrics fm(ThemeTokens::current().bodyFont(11.5, 500));
        return {14 + fm.horizontalAdvance(localizeText(m_label)) + 4, 20};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_color));
        p.drawEllipse(QRectF(0, height() / 2.0 - 4, 8, 8));
        p.setPen(t.textMuted);
        p.setFont(t.bodyFont(11.5, 500));
        p.drawText(QRectF(14, 0, width() - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, localizeText(m_label));
    }

private:
    QRgb m_color;
    QString m_label;
};

} // namespace

// One day of the calendar: date and level chip, the score, the limit line and the up/down bar.
class SentimentDayCell : public QAbstractButton {
public:
    SentimentDayCell(const SentimentCalendarDay& day, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_day(day), m_selected(selected ? 1 : 0)
    {
        // The cell holds its own copy of the day and gets its selection here once; no method
        // changes either, so another day or selection needs a new cell.
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setToolTip(plainToolTipText(SentimentCalendarState::tooltipText(day)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const SentimentCalendarDay& day() const { return m_day; }
    bool selected() const { return m_selected > 0.5; }
    void setAspect(qreal aspect)
    {
        // A smaller aspect makes a taller cell; the layout has to be told, because heightForWidth
        // now answers differently.
        m_aspect = aspect;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // A width of 120 gives round(120 / 1.18) = 102 at the default aspect and round(120 / 0.98) =
    // 122 in the compact one.
    int heightForWidth(int w) const override { return int(std::round(w / m_aspect)); }
    QSize sizeHint() const override { return {120, heightForWidth(120)}; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractButton::resizeEvent(e);
        // The layout decides the width and the height follows from it. Fixing the height resizes
        // the cell again, but that ends at once: the height depends on the width alone, so the
        // second pass sets the same value.
        setFixedHeight(heightForWidth(width()));
    }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor level = QColor::fromRgba(sentimentLevelColor(m_day.score));
        const QColor accent = themeAccentColor(t.dark, t.scheme);
        // The inset leaves room for the glow, whose widest stroke of 6 px reaches 3 px beyond the
        // outline.
        const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (selected()) {
            for (int i = 3; i >= 1; --i) { // a soft accent glow
                // The strokes share one outline: i = 3 is 2 px wide at opacity 0.21, i = 1 is 6 px
                // wide at 0.07. They add up near the line and fade outwards.
                p.setPen(QPen(withOpacity(accent, 0.07 * i), 2.0 * (4 - i)));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r, 12, 12);
            }
            p.setBrush(withOpacity(accent, t.dark ? 0.18 : 0.10));
            p.setPen(QPen(accent, 1.8));
        } else {
            p.setBrush(withOpacity(level, t.dark ? 0.08 : 0.04));
            p.setPen(QPen(withOpacity(level, underMouse() ? 0.7 : 0.35), 0.9));
        }
        p.drawRoundedRect(r, 12, 12);

        const QRectF inner = r.adjusted(10, 8, -10, -8);
        // Top line: date label and level chip.
        const QFont chipFont = t.bodyFont(10, 600);
        // A level of blanks counts as none; no chip is drawn then and the date gets its space.
        const bool hasLevel = !m_day.level.trimmed().isEmpty();
        const qreal w = hasLevel ? QFontMetrics(chipFont).horizontalAdvance(m_day.level) + 10 : 0;
        p.setFont(t.numberFont(12, 600));
        p.setPen(selected() ? accent : t.text);
        // The date is cut with an ellipsis before it reaches the chip, with 4 px kept between
        // them. Without a level w is 0 and nearly the whole line is free.
        const QString dateLabel = QFontMetrics(p.font()).elidedText(SentimentCalendarState::cellDateLabel(m_day.date),
                                                                    Qt::ElideRight, int(inner.width() - w - 4));
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, dateLabel);
        if (hasLevel) {
            const QRectF chip(inner.right() - w, inner.top() + 1, w, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(level, 0.16));
            p.drawRoundedRect(chip, 8, 8);
            p.setPen(level);
            p.setFont(chipFont);
            p.drawText(chip, Qt::AlignCenter, m_day.level);
        }
        // Middle: the score.
        QFont big = t.numberFont(26, 800);
        p.setFont(big);
        const QFontMetrics bm(big);
        const QString score = QString::number(m_day.score);
        const qreal midY = inner.top() + inner.height() * 0.52;
        p.setPen(level);
        // The point given to drawText is the baseline, so about half the ascent is added to bring
        // the digits' middle near midY.
        p.drawText(QPointF(inner.left(), midY + bm.ascent() / 2.0 - 2), score);
        p.setFont(t.bodyFont(11, 600));
        // The unit starts 3 px after the score, measured with the big font although it is drawn in
        // the small one.
        p.drawText(QPointF(inner.left() + bm.horizontalAdvance(score) + 3, midY + bm.ascent() / 2.0 - 3), localizeText(QStringLiteral("分")));
        // Bottom: limit line and the up/down bar.
        const qreal barY = inner.bottom() - 4;
        // The line is left out when both counts are zero; one count above zero shows both.
        if (m_day.limitUpCount > 0 || m_day.limitDownCount > 0) {
            p.setFont(t.bodyFont(10.5, 500));
            const QFontMetrics fm(p.font());
            const QString up = localizeText(QStringLiteral("涨停")) + QString::number(m_day.limitUpCount);
            const QString down = localizeText(QStringLiteral("跌停")) + QString::number(m_day.limitDownCount);
            // The line is drawn in three runs because each has its own colour; x moves on by the
            // width of the run just drawn.
            qreal x = inner.left();
            const qreal y = barY - 7;
            p.setPen(QColor::fromRgba(kRise));
            p.drawText(QPointF(x, y), up);
            x += fm.horizontalAdvance(up);
            p.setPen(t.textMuted);
            p.drawText(QPointF(x, y), QStringLiteral("/"));
            x += fm.horizontalAdvance(QStringLiteral("/"));
            p.setPen(QColor::fromRgba(kFall));
            p.drawText(QPointF(x, y), down);
        }
        const QRectF bar(inner.left(), barY, inner.width(), 4);
        p.setPen(Qt::NoPen);
        const int total = m_day.upCount + m_day.downCount;
        // Without rising or falling stocks there is no ratio to show. This branch draws a neutral
        // bar and also keeps the division below from a zero total.
        if (total < 1) {
            p.setBrush(borderColor(t.dark));
            p.drawRoundedRect(bar, 2, 2);
        } else {
            // With 3000 up and 2000 down, a bar of 100 px gets 60 px of red and the remaining 40
            // px of green.
            const qreal upWidth = bar.width() * std::max(0, m_day.upCount) / qreal(total);
            // The two fills are plain rectangles. Clipping them to the rounded bar keeps the outer
            // ends round while the colours meet in a straight edge.
            QPainterPath clip;
            clip.addRoundedRect(bar, 2, 2);
            p.setClipPath(clip);
            p.fillRect(QRectF(bar.left(), bar.top(), upWidth, bar.height()), QColor::fromRgba(kRise));
            p.fillRect(QRectF(bar.left() + upWidth, bar.top(), bar.width() - upWidth, bar.height()), QColor::fromRgba(kFall));
            p.setClipping(false);
        }
    }

private:
    SentimentCalendarDay m_day;
    qreal m_selected = 0;
    qreal m_aspect = 1.18;
};

SentimentCalendarDialog::SentimentCalendarDialog(QWidget* context, std::optional<QString> selectedDay,
                                                 std::function<void(const QString&)> onPicked, SentimentCalendarState* state)
    : BarrierDialog(context, [] {
          // This runs for the base class, before the dialog's own members exist, so it must not
          // use any of them.
          BarrierOptions o;
          o.color = QColor(0, 0, 0, 166); // 65 %
          o.label = QStringLiteral("EmotionCalendarDialogDismiss");
          o.transitionMs = kTransitionMs;
          o.dismissible = true;
          QEasingCurve curve;
          // The curve returns the scale itself, from 0.94 to 1.0, and not a progress from 0 to 1.
          curve.setCustomType(calendarScale);
          o.scaleCurve = curve;
          return o;
      }()),
      m_selected(std::move(selectedDay)), m_onPicked(std::move(onPicked)), m_state(state ? state : new SentimentCalendarState(defaultApiGet(), this))
{
    // A state passed in becomes a child of the dialog and is deleted with it, like the one created
    // above; the caller gives up ownership.
    if (state)
        state->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new CalendarCard(this);
    outer->addWidget(m_card);
    const int m = CalendarCard::margin();
    auto* col = new QVBoxLayout(m_card);
    // Layout margins count from the widget's edge, so the shadow margin is added to the padding:
    // 18 + 20 = 38 at the sides, 18 + 18 = 36 above and below.
    col->setContentsMargins(m + 20, m + 18, m + 20, m + 18);
    col->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(m_card);
    icon->setFixedSize(30, 30);
    // refresh() finds this label by its name to set the pixmap, so both places must use the same
    // text. The divider below works the same way.
    icon->setObjectName(QStringLiteral("calendarIcon"));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(m_card);
    m_title->setWordWrap(true);
    m_subtitle = new QLabel(m_card);
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    auto* close = new CloseButton(m_card);
    close->setObjectName(QStringLiteral("calendarClose"));
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);
    connect(close, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        dismiss();
    });

    m_legend = new QWidget(m_card);
    auto* legend = new QHBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(14);
    // Only the legend uses this table. The cells take their colour from sentimentLevelColor, so a
    // change to the levels has to be made in both places.
    const std::pair<QRgb, const char*> items[] = {{0xFFEF4444, "亢奋 (≥75)"}, {0xFFF97316, "活跃 (60-74)"},
                                                  {0xFF94A3B8, "平衡 (45-59)"}, {0xFF06B6D4, "分歧 (25-44)"},
                                                  {0xFF10B981, "冰点 (<25)"}};
    for (const auto& [color, label] : items)
        legend->addWidget(new LegendItem(color, QString::fromUtf8(label), m_legend));
    legend->addStretch(1);
    col->addWidget(m_legend);

    auto* divider = new QWidget(m_card);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("calendarDivider"));
    col->addWidget(divider);

    m_body = new QWidget(m_card);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(m_body);
    m_empty = new QLabel(m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below takes ownership. The grid layout is installed
    // first, as QScrollArea expects a widget that already has its layout.
    auto* gridHost = new QWidget;
    gridHost->setAttribute(Qt::WA_TranslucentBackground);
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(0, 0, 4, 0);
    m_grid->setSpacing(10);
    m_scroll->setWidget(gridHost);
    // The card shows through the list.
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 90); border-radius: 4px; min-height: 36px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    gridHost->setAutoFillBackground(false);
    gridHost->setStyleSheet(QStringLiteral("background: transparent;"));
    // The three widgets share the body, and rebuildBody shows exactly one of them at a time.
    bodyLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    bodyLayout->addWidget(m_empty, 1);
    bodyLayout->addWidget(m_scroll, 1);
    col->addWidget(m_body, 1);

    setAnimatedWidget(m_card);
    // Connected before fetchCalendar, so that a change signalled during that call is not missed.
    // refresh() comes in between and gives the card its texts, styles and first body state.
    connect(m_state, &SentimentCalendarState::changed, this, [this] { rebuildBody(); });
    RefreshHub::instance().add(this, this);
    refresh();
    m_state->fetchCalendar();
}

bool SentimentCalendarDialog::compact() const
{
    // Decides the column count and the cell aspect. Without a host window the screen's available
    // width counts, and without a screen 1440, which is not compact.
    const QWidget* host = hostWindow();
    const int w = host ? host->width() : (screen() ? screen()->availableGeometry().width() : 1440);
    return w < 600;
}

QRect SentimentCalendarDialog::targetGeometry(const QRect& hostGlobal) const
{
    // The same limit as in compact(), so the narrow margins and the narrow grid go together.
    const bool small = hostGlobal.width() < 600;
    const int mh = small ? 16 : 40, mv = small ? 24 : 40;
    const int m = CalendarCard::margin();
    // For a host of 1000 by 800 the card is min(720, 920) = 720 wide and min(680, 720) = 680 high.
    // The shadow margin comes on top, which makes the widget 756 by 716.
    const int width = std::min(kMaxCardWidth, hostGlobal.width() - 2 * mh) + 2 * m;
    const int height = std::min(int(hostGlobal.height() * 0.85), hostGlobal.height() - 2 * mv) + 2 * m;
    return QRect(hostGlobal.center().x() - width / 2, hostGlobal.center().y() - height / 2, width, height);
}

QString SentimentCalendarDialog::emptyText() const
{
    return localizeText(QStringLiteral("暂无情绪日历历史记录"));
}

void SentimentCalendarDialog::pick(int index)
{
    if (index < 0 || index >= m_cells.size())
        return;
    // The text is worked out and the callback copied before dismiss(), so the steps after it use
    // locals only and do not rely on the dialog still being there.
    const QString picked = SentimentCalendarState::pickedText(m_state->days(), index);
    auto onPicked = m_onPicked;
    dismiss();
    if (onPicked)
        onPicked(picked);
}

void SentimentCalendarDialog::rebuildBody()
{
    const bool loading = m_state->loading();
    const QList<SentimentCalendarDay>& days = m_state->days();
    m_spinner->setVisible(loading);
    m_empty->setVisible(!loading && days.isEmpty());
    m_scroll->setVisible(!loading && !days.isEmpty());
    // Cells are made when the number of days differs from the number of cells. Otherwise, as on a
    // theme refresh, they stay and are only repainted.
    if (m_cells.size() != days.size()) {
        // Deleting a widget also takes it out of its layout, so the grid positions are free for
        // the new cells.
        qDeleteAll(m_cells);
        m_cells.clear();
        const int cols = columns();
        for (int i = 0; i < days.size(); ++i) {
            // Without a chosen day the first entry is selected. Otherwise the texts must match
            // exactly, so m_selected needs the form of the list's dates; a day that is not listed
            // selects no cell.
            const bool selected = m_selected ? days[i].date == *m_selected : i == 0;
            auto* cell = new SentimentDayCell(days[i], selected, m_scroll->widget());
            cell->setAspect(compact() ? 0.98 : 1.18);
            // The index is captured by value and serves as the position in both the cells and the
            // days; the two lists must keep the same order.
            connect(cell, &QAbstractButton::clicked, this, [this, i] { pick(i); });
            // The grid fills row by row: with 5 columns entry 7 goes to row 1, column 2.
            m_grid->addWidget(cell, i / cols, i % cols);
            m_cells << cell;
        }
        for (int c = 0; c < cols; ++c)
            m_grid->setColumnStretch(c, 1);
        // The row after the last one takes the spare height, so a short list stays at the top. 12
        // days in 5 columns give (12 + 4) / 5 = 3, the row below rows 0 to 2.
        m_grid->setRowStretch(int((days.size() + cols - 1) / cols), 1);
    }
    for (QAbstractButton* c : std::as_const(m_cells))
        c->update();
}

int SentimentCalendarDialog::selectedIndex() const
{
    // The cast holds because rebuildBody puts nothing but SentimentDayCell objects into m_cells.
    for (int i = 0; i < m_cells.size(); ++i)
        if (static_cast<SentimentDayCell*>(m_cells[i])->selected())
            return i;
    return -1;
}

void SentimentCalendarDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor accent = themeAccentColor(t.dark, t.scheme);
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("市场情绪温感日历")));
    m_subtitle->setFont(t.bodyFont(12));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_subtitle->setText(localizeText(QStringLiteral("客观量化全市场多空温度 · 点击日期下钻每日复盘")));
    m_empty->setFont(t.bodyFont(13));
    m_empty->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_empty->setText(emptyText());
    if (auto* icon = m_card->findChild<QLabel*>(QStringLiteral("calendarIcon"))) {
        // 60 by 60 pixels with a ratio of 2 let the painter work in 30 by 30 units, the label's
        // size, and keep the icon sharp on dense screens.
        QPixmap pm(30 * 2, 30 * 2);
        pm.setDevicePixelRatio(2);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent, 0.14));
        p.drawRoundedRect(QRectF(0, 0, 30, 30), 9, 9);
        paintMaterialIcon(p, QRectF(6, 6, 18, 18), "calendar_month", accent);
        // Painting has to be finished before the pixmap is handed to the label.
        p.end();
        icon->setPixmap(pm);
    }
    // HexArgb keeps the alpha of the border colour, which name() without an argument would drop.
    if (auto* divider = m_card->findChild<QWidget*>(QStringLiteral("calendarDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(borderColor(t.dark).name(QColor::HexArgb)));
    m_legend->update();
    rebuildBody();
    m_card->update();
}

SentimentCalendarDialog* showSentimentCalendarDialog(QWidget* context, std::function<void(const QString&)> onPicked,
                                                     std::optional<QString> selectedDay, QObject* receiver)
{
    QPointer<QObject> guard = receiver;
    // A null guard can mean that no receiver was given or that it has been destroyed. This flag
    // tells the two apart: without a receiver the callback still runs, after its destruction it
    // does not.
    const bool guarded = receiver != nullptr;
    auto* dialog = new SentimentCalendarDialog(context, std::move(selectedDay), [onPicked, guard, guarded](const QString& picked) {
        if (onPicked && (!guarded || guard))
            onPicked(picked);
    });
    dialog->present();
    // A click outside the calendar closes it with a tap.
    if (dialog->barrier())
        QObject::connect(dialog->barrier(), &DialogBarrier::clicked, dialog, [] { hapticLightImpact(); });
    return dialog;
}

} // namespace tavo
