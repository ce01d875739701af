/*
 * Draws the top inflow and outflow themes as two ranked lists in one card. A panel's setThemes()
 * keeps a copy of the themes for its header total and passes them to its rows, which work out the
 * bar scale, reset the model and drop running fades. Both lists are built on the same marked
 * notifier, so clearing the mark from one clears it for the other. A move of the mark becomes one
 * fade per affected row; a timer repaints those rows until no fade is left, and paintRow() asks
 * markLevel() how strongly to draw each one.
 */
#include "market/ui/theme_flow_lists.h"

#include "market/ui/market_card.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// Replaces the alpha of the colour rather than scaling it, so a token that is already translucent
// loses its own alpha. The clamp keeps computed values within the 0 to 1 that setAlphaF() accepts.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

struct BadgeLook {
    QColor from;
    QColor to;
    QColor text;
    bool glow = false;
};

// Ranks 1 to 3 get a gradient of their own, and rank 1 alone glows. The other ranks use one colour
// for both stops, so the same gradient code paints them flat.
BadgeLook badgeLook(int rank, const ThemeTokens& t)
{
    switch (rank) {
    case 1: return {QColor(255, 213, 79), QColor(255, 152, 0), QColor(Qt::white), true};
    case 2: return {QColor(207, 216, 220), QColor(144, 164, 174), QColor(Qt::white), false};
    case 3: return {QColor(255, 171, 145), QColor(216, 67, 21), QColor(Qt::white), false};
    default: return {withAlpha(t.text, 0.08), withAlpha(t.text, 0.08), t.textMuted, false};
    }
}

// A text on a rounded fill of its colour.
void paintTintedChip(QPainter& p, const QRectF& box, const QColor& color, double fillAlpha, double radius, const QFont& font,
                     const QString& text)
{
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, fillAlpha));
    p.drawRoundedRect(box, radius, radius);
    p.setPen(color);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, text);
}

// The glow goes down first, from the widest ring inwards, with alphas 0.07, 0.14 and 0.21 that add
// up towards the badge. Each ring is shifted down by 1 px: for i = 3 it reaches 2 px above the box
// and 4 px below. Pen, brush and font stay changed afterwards, so the caller sets its own before
// drawing on.
void paintRankBadge(QPainter& p, const QRectF& box, int rank, const ThemeTokens& t)
{
    const BadgeLook look = badgeLook(rank, t);
    if (look.glow) {
        p.setPen(Qt::NoPen);
        for (int i = 3; i >= 1; --i) {
            p.setBrush(withAlpha(QColor(255, 152, 0), 0.07 * (4 - i)));
            p.drawRoundedRect(box.adjusted(-i, -i + 1, i, i + 1), 5 + i, 5 + i);
        }
    }
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, look.from);
    g.setColorAt(1, look.to);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(box, 5, 5);
    p.setPen(look.text);
    p.setFont(t.numberFont(10, 800));
    p.drawText(box, Qt::AlignCenter, QString::number(rank));
}

} // namespace

QColor themeFlowListColor(bool inflow, bool dark)
{
    if (inflow)
        return dark ? QColor(255, 69, 58) : QColor(229, 57, 53);
    return dark ? QColor(48, 209, 88) : QColor(67, 160, 71);
}

// Returns the source text, not the localised one; paintRow() localises it before measuring, so the
// chip fits the text that is really drawn.
QString themeLevelChipText(const QString& level)
{
    if (level.isEmpty())
        return {};
    return level == QLatin1String("parent") ? QStringLiteral("行业") : QStringLiteral("概念");
}

QColor themeLevelChipColor(const QString& level, bool dark)
{
    if (level == QLatin1String("parent"))
        return dark ? QColor(100, 210, 255) : QColor(2, 136, 209);
    return dark ? QColor(191, 90, 242) : QColor(123, 31, 162);
}

double themeFlowBarShare(double amount, double maximum)
{
    // Written as a negated comparison so that a NaN maximum is caught too. With a maximum of 120,
    // an amount of -30 gives 0.25, while 1 gives about 0.008 and is raised to 0.04 so that a stub
    // of the bar stays visible.
    if (!(maximum > 0) || !std::isfinite(amount))
        return 0.04;
    return std::clamp(std::abs(amount) / maximum, 0.04, 1.0);
}

double themeFlowMaximum(const QList<ThemeFlowSeries>& themes)
{
    // Starting at 1 keeps the later division away from zero for an empty or all-zero list. Amounts
    // that are not finite are skipped, as a single infinity would shrink every other bar to the
    // minimum.
    double m = 1.0;
    for (const ThemeFlowSeries& t : themes)
        if (std::isfinite(t.latestNetAmount))
            m = std::max(m, std::abs(t.latestNetAmount));
    return m;
}

// --- Model ------------------------------------------------------------------------------------------

void ThemeFlowRowModel::setThemes(const QList<ThemeFlowSeries>& themes)
{
    // The reset pair tells attached views that all their indexes are void; swapping the list
    // outside it would leave them with rows that no longer exist.
    beginResetModel();
    m_themes = themes;
    endResetModel();
}

int ThemeFlowRowModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_themes.size());
}

QVariant ThemeFlowRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_themes.size())
        return {};
    const ThemeFlowSeries& t = m_themes.at(index.row());
    // The display text is localised on each request, so it follows a language change without a
    // model reset. The user role gives the raw symbol, the same value keyOf() uses.
    if (role == Qt::DisplayRole)
        return localizeText(t.themeName);
    if (role == Qt::UserRole)
        return t.themeSymbol;
    return {};
}

// --- Rows -------------------------------------------------------------------------------------------

ThemeFlowRows::ThemeFlowRows(ValueNotifier<QString>& marked, bool inflow, QWidget* parent)
    : KeyedRowList(marked, kRowHeight, parent), m_marked(marked), m_model(new ThemeFlowRowModel(this)), m_inflow(inflow),
      m_frames(new QTimer(this))
{
    setObjectName(inflow ? QStringLiteral("inflowRows") : QStringLiteral("outflowRows"));
    setModel(m_model);
    setTapCursor(false);
    // The clock runs from here on and is not restarted; fades store their start as a reading of
    // it, so a restart would break those in progress.
    m_clock.start();
    m_frames->setInterval(16);
    // The precise type keeps the 16 ms step even, about sixty frames a second. The timer is only
    // set up here; markMoved() starts it when there is a fade to show.
    m_frames->setTimerType(Qt::PreciseTimer);
    connect(m_frames, &QTimer::timeout, this, &ThemeFlowRows::nextFrame);
}

void ThemeFlowRows::setThemes(const QList<ThemeFlowSeries>& themes)
{
    // Fades hold row numbers, which would point at other themes after the reset, so they go before
    // the model changes. The maximum is also set first, so that a repaint of the new rows finds
    // the matching scale.
    m_frames->stop();
    m_fades.clear();
    m_maximum = themeFlowMaximum(themes);
    m_model->setThemes(themes);
    rowsChanged();
}

QString ThemeFlowRows::keyOf(int row) const
{
    return m_model->themes().at(row).themeSymbol;
}

// A row with a fade lies on a straight line between its two levels: from 0 to 1, 40 ms into the
// 160 ms gives 0.25. The clamp holds an expired fade at its target until nextFrame() removes it. A
// row without a fade is fully marked or not at all.
qreal ThemeFlowRows::markLevel(int row) const
{
    if (row < 0)
        return 0;
    const qint64 now = m_clock.elapsed();
    for (const RowFade& f : m_fades)
        if (f.row == row) {
            const qreal k = std::clamp(qreal(now - f.startMs) / kFadeMs, 0.0, 1.0);
            return f.from + (f.to - f.from) * k;
        }
    return row == markedRow() ? 1 : 0;
}

// Fades the old row down to 0 and the new one up to 1; a negative row means there is none on that
// side. The present level is read before the row's earlier fade is removed, so a reversal goes on
// from what is on screen: a row that had reached 0.25 fades from 0.25 back to 0.
void ThemeFlowRows::markMoved(int from, int to)
{
    const qint64 now = m_clock.elapsed();
    for (const auto& [row, target] : {std::pair{from, 0.0}, std::pair{to, 1.0}}) {
        if (row < 0)
            continue;
        const qreal level = markLevel(row);
        // The capture makes a copy under the same name because a structured binding cannot be
        // captured directly by every compiler in C++17. Removing the earlier entry keeps at most
        // one fade per row, which markLevel() relies on by taking the first match.
        m_fades.removeIf([row = row](const RowFade& f) { return f.row == row; });
        if (level != target)
            m_fades.append({row, level, target, now});
    }
    if (!m_fades.isEmpty() && !m_frames->isActive())
        m_frames->start();
    // Both rows are repainted here as well, since a row that needed no fade gets no repaint from
    // the timer.
    updateRow(from);
    updateRow(to);
}

void ThemeFlowRows::mouseMoveEvent(QMouseEvent* event)
{
    KeyedRowList::mouseMoveEvent(event);
    // Only the step from a row to empty space clears the mark. Moving about where there are no
    // rows leaves a mark set elsewhere alone.
    const bool over = indexAt(event->position().toPoint()).row() >= 0;
    if (m_overRow && !over)
        leftRow();
    m_overRow = over;
}

void ThemeFlowRows::leaveEvent(QEvent* event)
{
    KeyedRowList::leaveEvent(event);
    if (m_overRow)
        leftRow();
    // Forgetting the row here keeps a later leave, without a row entered in between, from clearing
    // the mark again.
    m_overRow = false;
}

void ThemeFlowRows::leftRow()
{
    m_marked.setValue(QString());
}

void ThemeFlowRows::nextFrame()
{
    const qint64 now = m_clock.elapsed();
    // Repaints are requested before expired fades are dropped, so each row gets a last one at its
    // final level. With the list empty the timer stops and costs nothing while idle.
    for (const RowFade& f : std::as_const(m_fades))
        updateRow(f.row);
    m_fades.removeIf([now](const RowFade& f) { return now - f.startMs >= kFadeMs; });
    if (m_fades.isEmpty())
        m_frames->stop();
}

void ThemeFlowRows::paintRow(QPainter& p, const QRectF& rowBox, int row) const
{
    const ThemeTokens& t = ThemeTokens::current();
    const ThemeFlowSeries& theme = m_model->themes().at(row);
    const QColor color = themeFlowListColor(m_inflow, t.dark);
    const qreal mark = markLevel(row);
    // The inset leaves 3 px above and below, just what the outermost glow ring needs.
    const QRectF box = rowBox.adjusted(8, 3, -8, -3);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath frame;
    frame.addRoundedRect(box, 7, 7);
    if (mark > 0) {
        // A soft glow of the list colour around a marked row.
        p.setPen(Qt::NoPen);
        for (int i = 3; i >= 1; --i) {
            p.setBrush(withAlpha(color, 0.05 * mark * (4 - i)));
            p.drawRoundedRect(box.adjusted(-i, -i, i, i), 7 + i, 7 + i);
        }
    }
    p.fillPath(frame, withAlpha(t.text, 0.025 + 0.03 * mark));
    p.fillPath(frame, withAlpha(color, 0.08 * mark));

    // The strength bar, behind the content.
    const double share = themeFlowBarShare(theme.latestNetAmount, m_maximum);
    // The gradient ends where the bar ends, so a short bar fades out over its own width instead of
    // being cut off in mid-colour.
    QLinearGradient bar(box.left(), 0, box.left() + box.width() * share, 0);
    bar.setColorAt(0, withAlpha(color, t.dark ? 0.22 : 0.12));
    bar.setColorAt(1, withAlpha(color, t.dark ? 0.03 : 0.01));
    p.save();
    // The clip trims the square bar to the rounded frame; the inner save and restore lift it again
    // before the edge and the text are drawn.
    p.setClipPath(frame);
    p.fillRect(QRectF(box.left(), box.top(), box.width() * share, box.height()), bar);
    p.restore();

    QColor edge = mark > 0 ? withAlpha(color, 0.25 + 0.75 * mark) : withAlpha(t.border, 0.7);
    p.setPen(QPen(edge, mark > 0 ? 1.0 : 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);

    double x = box.left() + 8;
    const double cy = box.center().y();
    paintRankBadge(p, QRectF(x, cy - 8.5, 17, 17), row + 1, t);
    x += 17 + 8;

    // From the right: the chevron, the amount, then the level chip; the name takes what is left.
    double right = box.right() - 4;
    // The pixmap is made for the device's pixel ratio, so the icon stays sharp on scaled screens.
    const QPixmap chevron = materialIconPixmap("chevron_right", 16, t.textMuted, p.device()->devicePixelRatioF());
    p.drawPixmap(QPointF(right - 16, cy - 8), chevron);
    right -= 16 + 4;
    const QString amount = formatAmount(theme.latestNetAmount, true);
    const QFont amountFont = t.monoFont(11.5, 700);
    const double amountWidth = QFontMetricsF(amountFont).horizontalAdvance(amount);
    p.setFont(amountFont);
    p.setPen(color);
    p.drawText(QRectF(right - amountWidth, box.top(), amountWidth, box.height()), Qt::AlignRight | Qt::AlignVCenter, amount);
    right -= amountWidth + 8;

    const QString chip = themeLevelChipText(theme.level);
    if (!chip.isEmpty()) {
        const QString text = localizeText(chip);
        const QFont chipFont = t.bodyFont(9.5, 600);
        const double cw = QFontMetricsF(chipFont).horizontalAdvance(text) + 8;
        const QRectF chipBox(right - cw, cy - 8, cw, 16);
        paintTintedChip(p, chipBox, themeLevelChipColor(theme.level, t.dark), 0.14, 4, chipFont, text);
        right -= cw + 6;
    }

    // The weight switches halfway through the fade instead of easing. The width is held at zero or
    // more because a long amount and chip can use up a narrow row.
    const QFont nameFont = t.bodyFont(12.5, mark >= 0.5 ? 700 : 500);
    const double nameWidth = std::max(0.0, right - x);
    p.setFont(nameFont);
    p.setPen(t.text);
    p.drawText(QRectF(x, box.top(), nameWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(localizeText(theme.themeName), Qt::ElideRight, nameWidth));
    p.restore();
}

// --- One list ---------------------------------------------------------------------------------------

ThemeFlowListPanel::ThemeFlowListPanel(ValueNotifier<QString>& marked, bool inflow, QWidget* parent)
    : QWidget(parent), m_inflow(inflow), m_rows(new ThemeFlowRows(marked, inflow, this))
{
    setObjectName(inflow ? QStringLiteral("inflowList") : QStringLiteral("outflowList"));
    // Hidden until setThemes() brings rows, so that the empty text painted by the panel is not
    // covered by the child.
    m_rows->hide();
    RefreshHub::instance().add(this, this);
}

void ThemeFlowListPanel::setThemes(const QList<ThemeFlowSeries>& themes, int count)
{
    m_themes = themes;
    // The count is the length asked for and appears in the title; it need not match the number of
    // themes, so "Top 10" can stand above four rows.
    m_count = count;
    m_rows->setThemes(themes);
    m_rows->setVisible(!themes.isEmpty());
    update();
}

QString ThemeFlowListPanel::title() const
{
    return localizeText(m_inflow ? QStringLiteral("净流入") : QStringLiteral("净流出")) + QStringLiteral(" Top ")
           + QString::number(m_count);
}

QString ThemeFlowListPanel::totalText() const
{
    if (m_themes.isEmpty())
        return {};
    double total = 0;
    for (const ThemeFlowSeries& t : m_themes)
        total += t.latestNetAmount;
    return localizeText(QStringLiteral("合计")) + QLatin1Char(' ') + formatAmount(total, true);
}

void ThemeFlowListPanel::refresh()
{
    // Colours and texts are looked up while painting, so a repaint is enough to take on a new
    // theme or language. The rows paint on their own viewport, which needs its own request.
    m_rows->viewport()->update();
    update();
}

void ThemeFlowListPanel::resizeEvent(QResizeEvent* event)
{
    // Leaves 4 px free at the bottom; the lower bound of zero covers a panel less than 40 px high,
    // as during the first layout.
    m_rows->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight - 4));
    QWidget::resizeEvent(event);
}

void ThemeFlowListPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor color = themeFlowListColor(m_inflow, t.dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double cy = kHeaderHeight / 2.0 + 2;
    // The dot with its glow.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.25));
    p.drawEllipse(QPointF(18.5, cy), 6, 6);
    p.setBrush(color);
    p.drawEllipse(QPointF(18.5, cy), 3.5, 3.5);
    p.setPen(t.text);
    p.setFont(t.bodyFont(13, 700));
    p.drawText(QRectF(30, cy - 10, width() - 40, 20), Qt::AlignLeft | Qt::AlignVCenter, title());

    const QString total = totalText();
    if (!total.isEmpty()) {
        const QFont f = t.monoFont(10.5, 600);
        // The 14 px give the text 7 px on either side, and the chip ends 10 px from the panel's
        // right edge.
        const double w = QFontMetricsF(f).horizontalAdvance(total) + 14;
        paintTintedChip(p, QRectF(width() - 10 - w, cy - 10, w, 20), color, 0.12, 10, f, total);
    }
    if (m_themes.isEmpty()) {
        p.setPen(t.hint);
        p.setFont(t.bodyFont(12));
        p.drawText(QRectF(0, kHeaderHeight, width(), height() - kHeaderHeight), Qt::AlignCenter,
                   localizeText(QStringLiteral("暂无上榜板块")));
    }
}

// --- The card ---------------------------------------------------------------------------------------

ThemeFlowListsCard::ThemeFlowListsCard(ValueNotifier<QString>& marked, QWidget* parent)
    : QWidget(parent), m_inflow(new ThemeFlowListPanel(marked, true, this)),
      m_outflow(new ThemeFlowListPanel(marked, false, this))
{
    setObjectName(QStringLiteral("themeFlowListsCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(1, 4, 1, 4);
    // This single pixel between the panels is where paintEvent() draws the divider; without it the
    // lower panel would lie over the line.
    col->setSpacing(1);
    col->addWidget(m_inflow, 1);
    col->addWidget(m_outflow, 1);
}

void ThemeFlowListsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintMarketCard(p, rect());
    const ThemeTokens& t = ThemeTokens::current();
    // Taken from the laid-out geometry, so the line follows every resize. At y - 0.5 a 1 px pen
    // fills exactly the pixel row just above the lower panel.
    const int y = m_outflow->geometry().top();
    p.setPen(QPen(t.divider, 1));
    p.drawLine(QPointF(12, y - 0.5), QPointF(width() - 12, y - 0.5));
}

} // namespace tavo
