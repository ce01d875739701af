#pragma once
// The desktop strategy screening page: one strategy over the whole market for one base date,
// period and pool. Its column holds the one-time guide tip, the search over the hits, the count
// line (with the base date and the pool), the tag row, the concrete page's header card and the
// hit cards; the filter drawer holds the same filters and more. On a wide window the selected
// hit's K-line page stands beside the column; on a narrow one a card opens it full screen.
// The page is abstract over its strategy: the concrete page names it, lists its tags, holds the
// hits of its last answer and runs it.
#include "base/refresh_hub.h"
#include "screening/strategy_hit_filters.h"
#include "stocks/stock_item.h"
#include "strategy/model/strategy_record.h"

#include "widgets/ui/icon_button.h"

#include <QDate>
#include <QToolButton>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace tavo {

class CompactDateField;
class GradientButton;
class IndustryFilterField;
class KlineBrowserPage;
class ListDetailLayout;
class PeriodSelector;
class ProgressSpinner;
class SignalTagHoverChip;
class StockActionSheet;
class StrategyFilterDrawer;
class StrategyHitCardList;
class TargetPoolSelector;
class TopAlignedBox;
class TradingMaximEmptyState;

class StrategyScreeningPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kRunDelayMs = 220;
    static constexpr double kListWidth = 380;
    static constexpr double kNarrowMaxWidth = 960;
    static inline const QString kGuideTipPreference = QStringLiteral("has_shown_strategy_guide_tip_v1");

    ~StrategyScreeningPage() override;

    // --- The concrete page ---------------------------------------------------------------------
    virtual QString pageTitle() const = 0;
    virtual QString strategyKey() const = 0;
    // Tag bit → name, in display order.
    virtual QList<QPair<int, QString>> tagNames() const = 0;
    virtual QList<ScreeningHit> allHits() const = 0;
    // Starts a run.
    virtual void run() = 0;

    // --- State ---------------------------------------------------------------------------------
    const QDate& baseDate() const { return m_baseDate; }
    const QString& period() const { return m_filters.period; }
    const QString& scope() const { return m_scope; }
    bool isRunning() const { return m_running; }
    int runGeneration() const { return m_runGeneration; }
    const StrategyHitFilters& filters() const { return m_filters; }
    const QList<ScreeningHit>& shownHits() const { return m_filters.shown; }
    int selectedIndex() const { return m_filters.selectedIndex; }
    int panelRevision() const { return m_panelRevision; }
    bool tipShown() const { return m_tipShown; }
    bool runPending() const { return m_runTimer != 0; }
    bool isWide() const;

    // --- Operations ----------------------------------------------------------------------------
    void applyFilters();
    void applyKeyword();
    void recountIndustries();
    void toggleTag(int bit);
    void selectIndustry(const std::optional<QString>& industry);
    void resetFilters();
    void changeScope(const QString& scope);
    void changePeriod(const QString& period);
    void scheduleRun();
    void openStrategyGuide();
    void closeGuideTip();
    void setSearchText(const QString& text);
    // A date picked in the count line runs at once; one picked in the drawer waits for "确定".
    void pickCountLineDate(const QDate& date);
    void pickDrawerDate(const QDate& date);
    void openFilterDrawer();
    void closeFilterDrawer();
    // The empty state's button.
    void runEmptyStateAction();
    StrategyEmptyAction emptyStateAction() const;
    // A card: tapped, and held down (the stock's action sheet).
    void tapCard(int index);
    StockActionSheet* longPressCard(int index);

    // --- What is on screen ---------------------------------------------------------------------
    QLabel* titleLabel() const { return m_title; }
    IconButton* backButton() const { return m_back; }
    PeriodSelector* periodSelector() const { return m_periods; }
    QToolButton* guideButton() const { return m_guideButton; }
    QToolButton* filterButton() const { return m_filterButton; }
    QWidget* guideTip() const { return m_tip; }
    IconButton* guideTipClose() const { return m_tipClose; }
    QLineEdit* searchInput() const { return m_search; }
    IconButton* searchClear() const { return m_searchClear; }
    QLabel* countLabel() const { return m_count; }
    QLabel* industryBadge() const { return m_industryBadge; }
    ProgressSpinner* countSpinner() const { return m_countSpinner; }
    CompactDateField* countDateField() const { return m_countDate; }
    TargetPoolSelector* countPoolSelector() const { return m_countPool; }
    QWidget* tagRow() const { return m_tagRow; }
    const QList<SignalTagHoverChip*>& tagChips() const { return m_chips; }
    QWidget* headerCard() const { return m_headerCard; }
    StrategyHitCardList* cardList() const { return m_cards; }
    QWidget* resultsSpinner() const { return m_resultsSpinner; }
    QWidget* emptyState() const { return m_empty; }
    // The empty state's button that is shown, none when neither is.
    GradientButton* emptyButton() const;
    GradientButton* resetAllButton() const { return m_resetAllButton; }
    GradientButton* switchToDayButton() const { return m_dayButton; }
    ListDetailLayout* body() const { return m_layout; }
    QWidget* column() const { return m_column; }
    TopAlignedBox* columnBox() const { return m_columnBox; }
    // The K-line page beside the column, and its identity ("strategy_detail_" + period).
    KlineBrowserPage* pane() const;
    const QString& paneKey() const { return m_paneKey; }
    StrategyFilterDrawer* drawer() const { return m_drawer; }
    // The drawer panel's fields (while the drawer holds a panel).
    TargetPoolSelector* drawerPoolSelector() const;
    PeriodSelector* drawerPeriodSelector() const;
    CompactDateField* drawerDateField() const;
    IndustryFilterField* drawerIndustryField() const;
    const QList<SignalTagHoverChip*>& drawerTagChips() const { return m_drawerChips; }
    // Whether the panel stands in two columns.
    bool drawerTwoColumns() const { return m_drawerTwoColumns; }

    void refresh() override;

protected:
    explicit StrategyScreeningPage(QWidget* parent = nullptr);
    // The subclass calls it at the end of its constructor.
    void initialize();
    virtual void setUpPage() {}
    // Rows of the filter panel after "K线周期" (made anew whenever the panel is).
    virtual QList<QWidget*> buildExtraFilterItems(QWidget* parent);
    // The card between the tag row and the hits; none for no card.
    virtual QWidget* buildHeaderCard(QWidget* parent);
    // The record the strategy guide explains; none for a built-in strategy.
    virtual std::optional<StrategyRecord> guideStrategy() const { return std::nullopt; }

    // For the concrete page's run and answers.
    int beginRun();
    bool isCurrentRun(int generation) const { return generation == m_runGeneration; }
    void endRun(int generation);
    void setAllIndustryCounts(QList<IndustryCount> counts) { m_filters.all = std::move(counts); }
    StrategyHitFilters& mutableFilters() { return m_filters; }
    void bumpPanelRevision();
    // Makes the header card and the drawer's panel again (the concrete page's strategy changed).
    void rebuildHeaderCard();
    void rebuildDrawerPanel();
    // Shows what the state holds.
    void rebuild();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildAppBar(QVBoxLayout* root);
    QWidget* buildColumn();
    void restyle();
    void rebuildChips();
    void syncDrawerPanel();
    void shownChanged();
    void syncPane();
    void syncCards();
    void selectIndex(int index);
    void indexChangedFromKline(int index);

    QDate m_baseDate;
    QString m_scope = QStringLiteral("stock");
    bool m_running = false;
    int m_runGeneration = 0;
    StrategyHitFilters m_filters;
    int m_panelRevision = 0;
    int m_panelBuiltFor = -1;
    bool m_tipShown = false;
    std::uint64_t m_runTimer = 0;
    bool m_initialized = false;
    QMetaObject::Connection m_userListener;
    QList<QPair<int, QString>> m_chipTable;

    IconButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    PeriodSelector* m_periods = nullptr;
    QToolButton* m_guideButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    ListDetailLayout* m_layout = nullptr;
    TopAlignedBox* m_columnBox = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QWidget* m_tip = nullptr;
    QLabel* m_tipIcon = nullptr;
    QLabel* m_tipText = nullptr;
    IconButton* m_tipClose = nullptr;
    QWidget* m_searchBox = nullptr;
    QLabel* m_searchIcon = nullptr;
    QLineEdit* m_search = nullptr;
    IconButton* m_searchClear = nullptr;
    QLabel* m_count = nullptr;
    ProgressSpinner* m_countSpinner = nullptr;
    QLabel* m_industryBadge = nullptr;
    CompactDateField* m_countDate = nullptr;
    TargetPoolSelector* m_countPool = nullptr;
    QWidget* m_tagRow = nullptr;
    QHBoxLayout* m_tagLayout = nullptr;
    QList<SignalTagHoverChip*> m_chips;
    QPointer<QWidget> m_headerCard;
    QVBoxLayout* m_headerHolder = nullptr;
    QStackedLayout* m_results = nullptr;
    StrategyHitCardList* m_cards = nullptr;
    QWidget* m_resultsSpinner = nullptr;
    QWidget* m_empty = nullptr;
    TradingMaximEmptyState* m_maxim = nullptr;
    GradientButton* m_resetAllButton = nullptr;
    GradientButton* m_dayButton = nullptr;
    QPointer<KlineBrowserPage> m_pane;
    QString m_paneKey;
    int m_shownRevision = 0;
    int m_cardsRevision = -1;
    int m_paneItemsRevision = -1;
    QList<StockItem> m_paneItems; // the pane's list, made from the shown hits
    StrategyFilterDrawer* m_drawer = nullptr;
    QPointer<TargetPoolSelector> m_drawerPool;
    QPointer<PeriodSelector> m_drawerPeriods;
    QPointer<CompactDateField> m_drawerDate;
    QPointer<IndustryFilterField> m_drawerIndustry;
    QList<SignalTagHoverChip*> m_drawerChips;
    bool m_drawerTwoColumns = false;
};

} // namespace tavo
