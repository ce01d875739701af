#pragma once
// The base date and the K-line period of a screening in one bordered bar: the date field, a small
// divider and the day / week / month selector. Controlled: choices are reported, and the bar
// shows what the host passes back. A tap on the period already shown still reports it.
#include "base/refresh_hub.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

namespace tavo {

class CompactDateField;
class PeriodSelector;

class BaseDateBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kDividerHeight = 14;

    struct Options {
        QDate date;
        std::function<void(const QDate&)> onDateChanged;
        QString period = QStringLiteral("101");
        std::function<void(const QString&)> onPeriodChanged;
    };
    // ("101", "日线"), ("102", "周线"), ("103", "月线").
    static QList<QPair<QString, QString>> periodOptions();
    static QString dateToolTip(); // simplified Chinese; the field localises it

    explicit BaseDateBar(Options options, QWidget* parent = nullptr);

    void setDate(const QDate& date);
    void setPeriod(const QString& period);
    QDate date() const { return m_options.date; }
    const QString& period() const { return m_options.period; }

    CompactDateField* dateField() const { return m_date; }
    PeriodSelector* periodSelector() const { return m_periods; }
    QWidget* divider() const { return m_divider; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
    CompactDateField* m_date = nullptr;
    QWidget* m_divider = nullptr;
    PeriodSelector* m_periods = nullptr;
};

} // namespace tavo
