/*
 * Turns a portfolio summary into four statistics cells and paints them by hand beside a real
 * button. portfolioSummaryCells() makes the texts and colours; setSummary() and refresh() keep its
 * result in m_cells, and paintEvent() draws from that list alone, so new figures, colours or words
 * show only after the cells are rebuilt. No layout is involved: placeButton() pins the button to
 * the right edge by its size hint, and cellsWidth() and cellRect() divide what is left of the
 * width.
 */
#include "watchlist/ui/portfolio_summary_panel.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "watchlist/tracking_review.h"
#include "widgets/ui/material_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace tavo {

namespace {

constexpr int kPanelPadding = 12;
constexpr int kButtonGap = 14;

QColor neutralGrey(bool dark)
{
    return dark ? QColor(0xFF9CA3AF) : QColor(0xFF6B7280);
}

// "12 只": the figure as it is, the word localised.
QString counted(std::int64_t n, const char* word)
{
    return QString::number(n) + QLatin1Char(' ') + localizeText(QString::fromUtf8(word));
}

} // namespace

QList<PortfolioSummaryCell> portfolioSummaryCells(const std::optional<PortfolioSummary>& summary)
{
    const ThemeTokens& t = ThemeTokens::current();
    const PortfolioSummary s = summary.value_or(PortfolioSummary{});
    QList<PortfolioSummaryCell> cells;
    cells.append({QStringLiteral("总跟踪标的"), counted(s.totalPositions, "只"),
                  localizeText(QStringLiteral("在仓: ")) + counted(s.holdingCount, "只") + localizeText(QStringLiteral(" · 已平仓: "))
                      + counted(s.closedCount, "笔"),
                  t.text, false});
    // An average of exactly 0 takes the up colour, because the test is >= 0.
    const QColor avg = s.avgProfitRate >= 0 ? upColor(t.dark) : downColor(t.dark);
    cells.append({QStringLiteral("平均收益表现"), portfolioPercentText(s.avgProfitRate), localizeText(QStringLiteral("在仓与平仓综合收益")),
                  avg, true});
    // The rate is on a 0 to 100 scale: 50 takes the up colour, 49.9 the neutral grey, and the down
    // colour is not used here. Without positions there is nothing to divide by, so the figure is
    // "--".
    cells.append({QStringLiteral("策略胜率"),
                  s.totalPositions < 1 ? QStringLiteral("--") : portfolioWinRateText(s.winRate),
                  localizeText(QStringLiteral("盈利: ")) + counted(s.winCount, "笔") + localizeText(QStringLiteral(" · 亏损: "))
                      + counted(s.lossCount, "笔"),
                  s.winRate >= 50 ? upColor(t.dark) : neutralGrey(t.dark), false});
    cells.append({QStringLiteral("在仓状态"), QString::number(s.holdingCount) + localizeText(QStringLiteral(" 只运行中")),
                  localizeText(QStringLiteral("盘中止盈止损推送已开启")), t.primary, false});
    return cells;
}

PortfolioSummaryPanel::PortfolioSummaryPanel(std::function<void()> openPoster, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PortfolioSummaryPanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_poster = new QPushButton(this);
    m_poster->setObjectName(QStringLiteral("PortfolioPosterButton"));
    m_poster->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    m_poster->setCursor(Qt::PointingHandCursor);
    // In a QDialog, Qt would otherwise let Enter press this button.
    m_poster->setAutoDefault(false);
    m_poster->setEnabled(false);
    connect(m_poster, &QPushButton::clicked, this, [openPoster = std::move(openPoster)] {
        if (openPoster)
            openPoster();
    });
    m_cells = portfolioSummaryCells(std::nullopt);
    RefreshHub::instance().add(this, this);
    // Needs m_poster, so it runs after the button is made; it gives the button its first icon,
    // label and style.
    refresh();
}

void PortfolioSummaryPanel::setSummary(const std::optional<PortfolioSummary>& summary)
{
    m_summary = summary;
    m_cells = portfolioSummaryCells(summary);
    // No summary and a summary without items both disable the button. The size does not depend on
    // the figures, so a repaint is enough.
    m_poster->setEnabled(summary && !summary->items.isEmpty());
    update();
}

void PortfolioSummaryPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_poster->setIcon(materialIcon("share", t.onPrimary));
    m_poster->setIconSize(QSize(16, 16));
    m_poster->setText(localizeText(QStringLiteral("生成战绩海报")));
    m_cells = portfolioSummaryCells(m_summary); // colours and words of the theme and language in effect
    m_poster->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 14px; font-size: %1px; min-height: 34px; max-height: 34px; }")
                                .arg(qRound(t.scaled(13))));
    // The label, icon and style set above change the button's size hint, so the button is placed
    // again only after them; the panel's own hint follows the font scale and is announced to the
    // parent layout.
    updateGeometry();
    placeButton();
    update();
}

QSize PortfolioSummaryPanel::sizeHint() const
{
    const ThemeTokens& t = ThemeTokens::current();
    // The vertical policy is Fixed, so this is the height the panel gets. With unscaled fonts: 11
    // + 20 + 14 + 30 = 75, plus 2 * 12 padding, gives 99.
    const int height = int(std::ceil(t.scaled(11) + t.scaled(20) + t.scaled(10) * 1.4 + 30)) + 2 * kPanelPadding;
    return {760, height};
}

QSize PortfolioSummaryPanel::minimumSizeHint() const
{
    return {360, sizeHint().height()};
}

void PortfolioSummaryPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

// The button is in no layout, so this has to run after each change of the panel's size or the
// button's hint. A 120 x 34 button in a 760 x 99 panel goes to x = 760 - 12 - 120 = 628, y = 65 /
// 2 = 32.
void PortfolioSummaryPanel::placeButton()
{
    const QSize s = m_poster->sizeHint();
    m_poster->setGeometry(width() - kPanelPadding - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

// For the same 760 px panel: 760 - 24 - 120 - 14 = 602. A panel too narrow for the button gives 0
// instead of a negative width.
double PortfolioSummaryPanel::cellsWidth() const
{
    return std::max(0.0, double(width() - 2 * kPanelPadding - m_poster->sizeHint().width() - kButtonGap));
}

// The 4 must match the number of cells portfolioSummaryCells() appends. With 602 px each cell is
// 150.5 wide and cell 1 starts at 162.5; the index is not checked.
QRectF PortfolioSummaryPanel::cellRect(int index) const
{
    const double w = cellsWidth() / 4;
    return QRectF(kPanelPadding + index * w, kPanelPadding, w, height() - 2 * kPanelPadding);
}

void PortfolioSummaryPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half pixel inset keeps the border sharp and inside
    // the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(card, 12, 12);

    const QFont titleFont = t.bodyFont(11, 500);
    const QFont valueFont = t.numberFont(20, 700);
    const QFont captionFont = t.bodyFont(10);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF vm(valueFont);
    const QFontMetricsF cm(captionFont);
    for (int i = 0; i < m_cells.size(); ++i) {
        const PortfolioSummaryCell& c = m_cells.at(i);
        const QRectF box = cellRect(i);
        // The tint starts 2 px inside the cell and so stays clear of the divider drawn at its left
        // edge.
        if (c.tinted) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.color, 0.08));
            p.drawRoundedRect(box.adjusted(2, 0, -2, 0), 8, 8);
        }
        if (i > 0) {
            p.setPen(QPen(t.divider, 1));
            p.drawLine(QPointF(box.left() + 0.5, box.top() + 6), QPointF(box.left() + 0.5, box.bottom() - 6));
        }
        const QRectF inner = box.adjusted(12, 0, -8, 0);
        // Three text lines and two 4 px gaps, centred as one block; y is the top of the next line.
        const double total = tm.height() + 4 + vm.height() + 4 + cm.height();
        double y = inner.top() + (inner.height() - total) / 2;
        p.setFont(titleFont);
        p.setPen(t.textMuted);
        // Only the title is localised while painting; value and caption already were when the
        // cells were built.
        p.drawText(QRectF(inner.left(), y, inner.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(localizeText(c.title), Qt::ElideRight, inner.width()));
        y += tm.height() + 4;
        p.setFont(valueFont);
        p.setPen(c.color);
        p.drawText(QRectF(inner.left(), y, inner.width(), vm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   vm.elidedText(c.value, Qt::ElideRight, inner.width()));
        y += vm.height() + 4;
        p.setFont(captionFont);
        p.setPen(t.textMuted);
        p.drawText(QRectF(inner.left(), y, inner.width(), cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   cm.elidedText(c.caption, Qt::ElideRight, inner.width()));
    }
}

} // namespace tavo
