#pragma once
// The frame of the K-line window's screening pages: the hit list on the left (its width the
// stored list width, with the divider), the header panel over the chart of the chosen hit on the
// right. It owns the run cycle (a generation per run: only the newest answer counts, and the page
// stays running until that one ends), the tag and industry filters, the 220 ms delay after a
// change of base date, period or pool, and the coupling of the list's selection to the chart.
// A page adds its strategy: its key, the tags it leaves out, its parameter fields and its run.
#include "base/json_fwd.h"
#include "base/refresh_hub.h"
#include "config/signal_tags.h"
#include "screening/screening_filters.h"
#include "screening/screening_result.h"
#include "stocks/kline_loader.h"
#include "strategy/model/strategy_record.h"
#include "widgets/selectable_list_controller.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

class QHBoxLayout;

namespace tavo {

class KlineChartArea;
class ScreeningHeaderPanel;
class ScreeningResultList;
class SplitPaneDivider;
class StockInfoHeader;
class StockListHeaderBar;

class ScreeningPage : public QWidget, public KlineLoaderHost, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kRunDelayMs = 220;
    // The share of the page's width that the list column may take to show its names whole.
    static constexpr double kListShareOfPage = 0.3;
    // The list column: the chosen width, widened up to the page's share for rows that need it.
    static int listColumnWidth(int chosen, int fit, int pageWidth);

    ~ScreeningPage() override;

    // --- What the page is ------------------------------------------------------------------------
    virtual QString strategyKey() const = 0;
    // The tag bits of the signal-tag table this page leaves out.
    virtual QList<int> excludedTags() const = 0;
    // The tags the page offers as filters and shows on its rows, in display order.
    QList<QPair<int, QString>> tagNames() const;
    SignalTagNameMap tagNameMap() const;

    // --- State -----------------------------------------------------------------------------------
    const QDateTime& baseDate() const { return m_baseDate; }
    const QString& period() const { return m_period; }
    const QString& scope() const { return m_scope; }
    bool isRunning() const { return m_running; }
    int runGeneration() const { return m_runGeneration; }
    const std::optional<ScreeningResult>& result() const { return m_result; }
    QList<ScreeningHit> allHits() const { return m_result ? m_result->list : QList<ScreeningHit>{}; }
    const ScreeningFilter& filter() const { return m_filter; }
    // The hits after both filters, as positions in allHits() (what the page keeps) and as hits
    // (made on demand).
    const QList<int>& shownRows() const { return m_shownRows; }
    qsizetype shownCount() const { return m_shownRows.size(); }
    const QList<ScreeningHit>& shownHits() const;
    const QList<IndustryCount>& industryCounts() const { return m_inView; }
    const QList<IndustryCount>& allIndustryCounts() const { return m_allCounts; }
    bool runPending() const { return m_runTimer != 0; }
    SelectableListController& listController() { return m_listController; }
    KlineLoader& loader() { return *m_loader; }

    // --- Operations ------------------------------------------------------------------------------
    // Checks the page's parameters, sends its request and applies the answer.
    virtual void run() = 0;
    void changeBaseDate(const QDate& date);
    void changePeriod(const QString& period);
    void changeScope(const QString& scope);
    void toggleTag(int bit);
    void selectIndustry(const std::optional<QString>& industry);
    void resetFilters();
    void scheduleRun();
    void openStrategyGuide();
    // The header's 查询: a medium haptic, then the run.
    void queryFromButton();

    // --- What is on screen -----------------------------------------------------------------------
    ScreeningHeaderPanel* headerPanel() const { return m_header; }
    ScreeningResultList* resultList() const { return m_list; }
    StockListHeaderBar* listHeader() const { return m_listHeader; }
    SplitPaneDivider* divider() const { return m_divider; }
    KlineChartArea* chartArea() const { return m_chart; }
    StockInfoHeader* chartHeader() const { return m_chartHeader; }

    void klineStateChanged() override;
    void refresh() override { rebuild(); }

protected:
    explicit ScreeningPage(QWidget* parent = nullptr);
    // The subclass calls it at the end of its constructor: builds the page around the
    // parameter panel (none for pages without), restores what setUpPage restores, and arms the
    // automatic first run for the page's first frame.
    void initialize(QWidget* parameterPanel);
    virtual void setUpPage() {}
    // Whether the page runs by itself on its first frame; a page that must first learn its
    // strategy runs once it knows it.
    virtual bool runsOnFirstFrame() const { return true; }
    // The user's strategy the guide explains; none: the built-in one of the key.
    virtual std::optional<StrategyRecord> guideStrategy() const { return std::nullopt; }
    // After the screening period changed (labels that follow it).
    virtual void screeningPeriodChanged() {}

    // The frame of a run: the base date check, then the request; a failed check shows its message.
    bool checkOrToast(const std::optional<QString>& failure);
    void sendRun(const QString& path, const Json& body);
    int beginRun();
    bool isCurrentRun(int generation) const;
    void finishRun(int generation);
    // Rebuilds what the state feeds (the subclasses call it after their own changes).
    void rebuild();
    // The answer read as a screening result; an unreadable one is logged and reported in a toast.
    static std::optional<ScreeningResult> readAnswer(const Json& data);
    // A run's readable answer: stored, the first row selected, counted, filtered and the first
    // shown hit's chart loaded.
    void acceptResult(ScreeningResult result);
    // No result and no hits shown, the chart's pending loads cancelled; with clearFilters the tag
    // and industry filters go too.
    void dropResult(bool clearFilters = false);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitListWidth();
    void applyAnswer(int generation, const Json& data);
    void applyFilters();
    // The answer's list as the page holds it (shared, never copied per filter).
    const QList<ScreeningHit>& answerHits() const;
    void afterFilterChange(bool withName);
    void loadFirstShown(bool withName);
    void updateChartPane();
    const ScreeningHit* selectedShownHit() const;
    // The stock whose bars the chart holds; none while it holds none.
    std::optional<QString> chartStockCode() const;

    KlineLoader* m_loader = nullptr;
    QDateTime m_baseDate;
    QString m_period = QStringLiteral("101");
    QString m_scope = QStringLiteral("stock");
    bool m_running = false;
    int m_runGeneration = 0;
    SelectableListController m_listController;
    std::optional<ScreeningResult> m_result;
    ScreeningFilter m_filter;
    ScreeningHitIndex m_index; // of the answer
    QList<int> m_shownRows;
    mutable std::optional<QList<ScreeningHit>> m_shownHits;
    SignalTagNameMap m_tagMap; // tagNameMap() as of the last rebuild, for the rows
    QList<IndustryCount> m_inView;
    QList<IndustryCount> m_allCounts;
    std::uint64_t m_runTimer = 0;
    bool m_firstRunArmed = false;
    bool m_initialized = false;
    QMetaObject::Connection m_displayListener;
    QMetaObject::Connection m_userListener;

    ScreeningHeaderPanel* m_header = nullptr;
    ScreeningResultList* m_list = nullptr;
    StockListHeaderBar* m_listHeader = nullptr;
    SplitPaneDivider* m_divider = nullptr;
    KlineChartArea* m_chart = nullptr;
    StockInfoHeader* m_chartHeader = nullptr;
};

} // namespace tavo
