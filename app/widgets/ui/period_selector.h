#pragma once
// The K-line period chips (day, week, month by default). A tap on any chip, the selected one
// too, reports its code; each chip explains its period in a tooltip where an explanation exists.
#include "base/refresh_hub.h"

#include <QList>
#include <QMargins>
#include <QPair>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace tavo {

class PeriodChip;

class PeriodSelector : public QWidget, public Refreshable {
    Q_OBJECT
public:
    using Entries = QList<QPair<QString, QString>>; // (period code, label)

    struct Options {
        QString selected;
        std::function<void(const QString&)> onChanged;
        Entries options = defaultEntries();
        // Draw a tray behind the chips.
        bool boxed = false;
        QMargins padding = QMargins(2, 2, 2, 2);
        std::optional<double> height;
    };

    static Entries defaultEntries();
    // The explanation shown for a chip (simplified Chinese), or empty when there is none.
    static QString explanationFor(const QString& code, const QString& label);
    static constexpr int kTooltipDelayMs = 250;
    static constexpr int kTooltipShowMs = 4000;

    explicit PeriodSelector(Options options, QWidget* parent = nullptr);

    void setSelected(const QString& code);
    const QString& selected() const { return m_options.selected; }
    int chipCount() const { return int(m_chips.size()); }
    QWidget* chip(int index) const;
    // The tooltip text a chip shows (localised), empty when none.
    QString chipTooltip(int index) const;
    // The explanation bubble showing now, if any.
    QWidget* visibleTooltip() const;

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PeriodChip;
    void chipTapped(int index);

    Options m_options;
    QList<PeriodChip*> m_chips;
};

} // namespace tavo
