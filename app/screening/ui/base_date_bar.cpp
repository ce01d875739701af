/*
 * Builds one fixed-size row from a borderless date field, a thin divider and an unboxed period
 * selector, and paints the shared frame behind them. A user's choice goes straight to the host's
 * callback without touching the stored options; the host answers through setDate or setPeriod,
 * which update the stored value and the child together. Theme colours are read at paint time, so a
 * refresh needs no more than a repaint.
 */
#include "screening/ui/base_date_bar.h"

#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/period_selector.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavo {

namespace {
constexpr double kDateBarRadius = 8;

class BarDivider : public QWidget {
public:
    explicit BarDivider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("BaseDateBarDivider"));
        setFixedSize(1, BaseDateBar::kDividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is looked up on each paint and not kept, so the divider follows a theme
        // switch without registering for refreshes itself.
        p.fillRect(rect(), borderColor(ThemeTokens::current().dark));
    }
};
} // namespace

QList<QPair<QString, QString>> BaseDateBar::periodOptions()
{
    return {{QStringLiteral("101"), QStringLiteral("日线")},
            {QStringLiteral("102"), QStringLiteral("周线")},
            {QStringLiteral("103"), QStringLiteral("月线")}};
}

QString BaseDateBar::dateToolTip()
{
    return QStringLiteral("基准日期：以此交易日的数据进行策略计算与回溯");
}

BaseDateBar::BaseDateBar(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("BaseDateBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 0, 3, 0);
    row->setSpacing(2);

    CompactDateField::Options d;
    d.date = m_options.date;
    d.height = kHeight;
    d.bordered = false;
    d.background = QColor(Qt::transparent);
    d.tooltip = dateToolTip();
    // The field reports a date with a time, the host wants the day alone. The callback is
    // optional, and m_options.date stays as it was until the host calls setDate.
    d.onChanged = [this](const QDateTime& midnight) {
        if (m_options.onDateChanged)
            m_options.onDateChanged(midnight.date());
    };
    m_date = new CompactDateField(d, this);
    row->addWidget(m_date);

    m_divider = new BarDivider(this);
    row->addWidget(m_divider, 0, Qt::AlignVCenter);

    PeriodSelector::Options po;
    po.selected = m_options.period;
    po.options = periodOptions();
    po.boxed = false;
    po.height = kHeight;
    po.onChanged = [this](const QString& code) {
        // Every tap is reported, the period already shown too.
        if (m_options.onPeriodChanged)
            m_options.onPeriodChanged(code);
    };
    m_periods = new PeriodSelector(po, this);
    row->addWidget(m_periods);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Stores the date and passes it to the field, so that date() and the visible text agree. Calling
// just the field's setter would leave date() behind.
void BaseDateBar::setDate(const QDate& date)
{
    m_options.date = date;
    m_date->setDate(date);
}

void BaseDateBar::setPeriod(const QString& period)
{
    m_options.period = period;
    m_periods->setSelected(period);
}

void BaseDateBar::refresh()
{
    update();
}

void BaseDateBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(t.dark), 0.8));
    p.setBrush(t.dark ? withOpacity(Qt::white, 0.03) : withOpacity(Qt::white, 0.7));
    // The pen is 0.8 wide and centred on the outline, so the rectangle is drawn in by half of
    // that, 0.4, on each side. Without the inset the outer half of the border would be cut off at
    // the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), kDateBarRadius, kDateBarRadius);
}

} // namespace tavo
