#pragma once
// The header over a screening page's chart: the page's parameters, the base date and period,
// the target pool, the strategy guide link and "查询" on top; below, the signal-tag chips, the
// industry filter (while there are counts), "重置" (while a filter is active) and the counts
// pill. Controlled: every action is reported, and the panel shows what the page passes back.
#include "base/refresh_hub.h"
#include "config/signal_tags.h"
#include "screening/industry_count.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;

namespace tavo {

class BaseDateBar;
class GradientButton;
class IndustryFilterField;
class SignalTagHoverChip;
class TargetPoolSelector;
class WrapLayout;

class ScreeningCountsPill : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    explicit ScreeningCountsPill(QWidget* parent = nullptr);
    void setCounts(int shown, int total, const QString& pool);
    // "已筛选 12 / 40 只", "共 40 只标的" or "共 40 只 ETF".
    static QString textFor(int shown, int total, const QString& pool);
    static bool filteredLook(int shown, int total) { return total >= 1 && shown != total; }
    QString text() const { return textFor(m_shown, m_total, m_pool); }
    bool isFilteredLook() const { return filteredLook(m_shown, m_total); }
    QSize sizeHint() const override;
    void refresh() override { updateGeometry(); update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_shown = 0;
    int m_total = 0;
    QString m_pool;
};

class ScreeningHeaderPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // The margin around the controls' row: room for the fields' borders and focus glow.
    static constexpr int kControlsInset = 3;
    struct Callbacks {
        std::function<void(const QDate&)> baseDateChanged;
        std::function<void(const QString&)> periodChanged;
        std::function<void(const QString&)> poolChanged;
        std::function<void()> resetFilters;
        std::function<void(const std::optional<QString>&)> industryChanged;
        std::function<void(int)> tagToggled;
        std::function<void()> query;
        std::function<void()> openGuide;
    };
    struct State {
        bool dark = false;
        QDate baseDate;
        QString period = QStringLiteral("101");
        QString pool = QStringLiteral("stock");
        QList<IndustryCount> inView;
        QList<IndustryCount> all;
        std::optional<QString> industry;
        QList<QPair<int, QString>> tagTable; // in display order
        QSet<int> selectedTags;
        int shown = 0;
        int total = 0;
        bool filtersActive() const { return !selectedTags.isEmpty() || industry.has_value(); }
    };

    // parameterPanel: the page's own fields, taken over; none for pages without.
    ScreeningHeaderPanel(Callbacks callbacks, QWidget* parameterPanel, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }

    BaseDateBar* baseDateBar() const { return m_dateBar; }
    TargetPoolSelector* poolSelector() const { return m_pool; }
    QToolButton* guideButton() const { return m_guide; }
    GradientButton* queryButton() const { return m_query; }
    const QList<SignalTagHoverChip*>& tagChips() const { return m_chips; }
    IndustryFilterField* industryField() const { return m_industry; }
    QToolButton* resetButton() const { return m_reset; }
    ScreeningCountsPill* countsPill() const { return m_pill; }
    QWidget* parameterPanel() const { return m_parameters; }

    void refresh() override;
    // Whether "策略指南" shows its icon alone (its words in the tooltip): when that saves the
    // controls a line.
    bool guideIsCompact() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    void fitGuide();

    Callbacks m_callbacks;
    State m_state;
    QWidget* m_parameters = nullptr;
    BaseDateBar* m_dateBar = nullptr;
    TargetPoolSelector* m_pool = nullptr;
    WrapLayout* m_topRow = nullptr;
    QWidget* m_topBox = nullptr;
    QWidget* m_actions = nullptr;
    QToolButton* m_guide = nullptr;
    GradientButton* m_query = nullptr;
    QWidget* m_chipBox = nullptr;
    WrapLayout* m_chipRow = nullptr;
    QList<SignalTagHoverChip*> m_chips;
    QList<QPair<int, QString>> m_chipTable;
    IndustryFilterField* m_industry = nullptr;
    QToolButton* m_reset = nullptr;
    ScreeningCountsPill* m_pill = nullptr;
};

} // namespace tavo
