/*
 * Keeps a title, a count and a loading flag, and shows them in one row of child widgets.
 * setTitle() and setCount() store a changed value and run refresh(), which sets texts, fonts and
 * sizes again from the current theme tokens; setLoading() only switches the stacked layout between
 * button and spinner. The constructor builds the children before it registers with RefreshHub and
 * calls refresh(), because refresh() uses them without null checks. A click reaches the owner
 * through the m_onRefresh callback.
 */
#include "screening/ui/stock_list_header_bar.h"

#include "screening/ui/hit_title_row.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <algorithm>

namespace tavo {

namespace {

// The count on a small pill of the scheme's gradient.
class CountBadge : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting, so the pill and the centred text come from here alone. The
    // radius is half the box height: at the 18 px set by refresh(), the inset box is 17 high and
    // the ends are arcs of 8.5.
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(t.primaryGradient.toLinearGradient(box));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(t.onPrimary);
        p.setFont(font());
        p.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

StockListHeaderBar::StockListHeaderBar(std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent), m_onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("StockListHeaderBar"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the divider that paintEvent() draws in the
    // last pixel row.
    row->setContentsMargins(12, 0, 8, 1);
    row->setSpacing(6);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("StockListHeaderTitle"));
    row->addWidget(m_titleLabel);
    row->addStretch(1);
    m_badge = new CountBadge(this);
    m_badge->setObjectName(QStringLiteral("StockListHeaderCount"));
    m_badge->setAlignment(Qt::AlignCenter);
    row->addWidget(m_badge);
    m_buttonBox = new QWidget(this);
    // A fixed box keeps the row from shifting when the spinner takes the button's place.
    m_buttonBox->setFixedSize(kButtonSize, kButtonSize);
    m_buttonStack = new QStackedLayout(m_buttonBox);
    m_refresh = new IconButton("refresh", kButtonSize, 16, m_buttonBox);
    m_refresh->setObjectName(QStringLiteral("StockListHeaderRefresh"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    // The button stays enabled while loading, so the flag is checked here. An empty callback is
    // skipped, as calling an empty std::function throws.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        if (!m_loading && m_onRefresh)
            m_onRefresh();
    });
    // The order of adding matters: the button becomes index 0 and the spinner's box index 1, the
    // numbers setLoading() and refresh() select by.
    m_buttonStack->addWidget(m_refresh);
    auto* spinBox = new QWidget(m_buttonBox);
    auto* spinLayout = new QHBoxLayout(spinBox);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressSpinner(14, spinBox);
    spinLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_buttonStack->addWidget(spinBox);
    DelayedToolTip::install(m_buttonBox, 300, [] { return localizeText(QStringLiteral("刷新自选列表")); });
    DelayedToolTip::install(m_refresh, 300, [] { return localizeText(QStringLiteral("刷新自选列表")); });
    row->addWidget(m_buttonBox);
    RefreshHub::instance().add(this, this);
    refresh();
}

void StockListHeaderBar::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    refresh();
}

void StockListHeaderBar::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    refresh();
}

void StockListHeaderBar::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    m_buttonStack->setCurrentIndex(loading ? 1 : 0);
}

QString StockListHeaderBar::titleText() const
{
    // Gives the text as shown, after localizeText(), which may differ from the string passed to
    // setTitle().
    return m_titleLabel->text();
}

void StockListHeaderBar::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool large = HitTitleRow::wideForTextScale(t.textScale);
    setFixedHeight(large ? kLargeHeight : kHeight);
    m_titleLabel->setText(localizeText(m_title));
    m_titleLabel->setFont(t.titleFont(14, 700));
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, t.text);
    m_titleLabel->setPalette(pal);
    m_badge->setText(QString::number(m_count));
    const QFont bf = t.numberFont(11, 700);
    m_badge->setFont(bf);
    // The badge grows with its digits, with 14 px to spare and a floor of 24: digits 30 px wide
    // give 44, digits 7 px wide would give 21 and so get 24.
    const int w = QFontMetrics(bf).horizontalAdvance(m_badge->text()) + 14;
    m_badge->setFixedSize(std::max(24, w), 18);
    m_buttonStack->setCurrentIndex(m_loading ? 1 : 0);
    update();
}

void StockListHeaderBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), ThemeTokens::current().divider);
}

} // namespace tavo
