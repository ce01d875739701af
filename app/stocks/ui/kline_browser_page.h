#pragma once
// The single-stock page: one stock of a list with its K-line chart around a base date, and
// previous/next by buttons, the arrow keys and a quick vertical swipe over the chart. Screening
// pages, the strategy editor and the market boards open it with their lists. The full-screen
// form shows a one-time swipe guide and closes itself when the window is wide enough for the
// page that opened it (unless asked to stay).
#include "base/refresh_hub.h"
#include "charts/trade_marker.h"
#include "stocks/kline_loader.h"
#include "stocks/stock_item.h"
#include "stocks/vertical_swipe_detector.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QGridLayout;
class QLabel;
class QMenu;
class QVariantAnimation;
class QVBoxLayout;
class QWindow;

namespace tavo {

class KlineChartNotice;
class KlineChartPanel;
class KlineLoadingPlaceholder;
class PeriodSelector;
class StockInfoHeader;
class SwipeGuideOverlay;
class ThemedBackdrop;
class FadeSlideEffect;

struct KlineBrowserParams {
    QList<StockItem> stocks;
    int startIndex = 0;
    std::optional<QDate> baseDate;      // none: today for loading, and no mark
    std::optional<QString> source;      // where the stocks come from ("yd", a strategy)
    std::optional<QString> initialPeriod; // "101", "102" or "103"; none keeps "101"
    bool showTypeTag = false;
    bool fullScreen = false;
    bool stayOnWideLayout = false;
    std::function<void(int)> onIndexChanged;
};

class KlineBrowserPage : public QWidget, public KlineLoaderHost, public Refreshable {
    Q_OBJECT
public:
    static inline const QString kSwipeGuidePreference = QStringLiteral("has_shown_swipe_guide_v1");
    static constexpr int kChartFadeMs = 160;
    static constexpr int kSwitchFadeMs = 200;
    static constexpr int kSwitchSlideMs = 250;
    static constexpr double kSwitchSlideFraction = 0.012;

    explicit KlineBrowserPage(KlineBrowserParams params, QWidget* parent = nullptr);
    ~KlineBrowserPage() override;

    // The opener hands over new parameters (same page, new list, index, date or period).
    void setParams(KlineBrowserParams params);
    const KlineBrowserParams& params() const { return m_params; }

    void showPrevious();
    void showNext();
    void loadCurrent();

    int currentIndex() const { return m_currentIndex; }
    const QString& currentCode() const { return m_currentCode; }
    bool slideForward() const { return m_slideForward; }
    bool animateSwitch() const { return m_animateSwitch; }
    bool showSwipeGuide() const { return m_showSwipeGuide; }
    bool closedForWideLayout() const { return m_closedForWideLayout; }
    KlineLoader& loader() { return *m_loader; }
    VerticalSwipeDetector& swipeDetector() { return m_swipe; }

    // What is on screen (tests, screenshots).
    QLabel* titleLabel() const { return m_title; }
    QLabel* codeLabel() const { return m_codeLine; }
    QLabel* baseDateChip() const { return m_dateChip; }
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* menuButton() const { return m_menuButton; }
    QAbstractButton* previousButton() const { return m_previous; }
    QAbstractButton* nextButton() const { return m_next; }
    QLabel* pill() const { return m_pill; }
    StockInfoHeader* chartHeader() const { return m_header; }
    QWidget* chartCard() const { return m_card; }
    PeriodSelector* periodSelector() const { return m_periods; }
    KlineChartPanel* chartPanel() const { return m_panel; }
    ThemedBackdrop* emptyBackground() const { return m_backdrop; }
    QWidget* loadingCover() const { return m_loadingCover; }
    KlineChartNotice* chartNotice() const { return m_notice; }
    SwipeGuideOverlay* swipeGuide() const { return m_guide; }
    QWidget* body() const { return m_body; }
    bool isSwitchAnimating() const;
    bool isChartFading() const;

    // The menu as it would open now; each action's data is its value ("favorite", "copy", ...).
    QMenu* buildMenu();
    void runMenuAction(const QString& value);

    void klineStateChanged() override;
    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const StockItem* currentItem() const;
    void goBack();
    void updateTitle();
    void updateHeader();
    void updateChart();
    void updateBottomBar();
    void updateLayoutForWindow();
    void startSwitchAnimation();
    void maybeCloseForWideLayout();
    void attachSwipeFilter();
    void detachSwipeFilter();
    void handleSwipe(VerticalSwipeDetector::Swipe swipe);
    void dismissSwipeGuide();
    QDate loadDate() const;

    KlineBrowserParams m_params;
    KlineLoader* m_loader;
    int m_currentIndex = 0;
    QString m_currentCode;
    bool m_slideForward = true;
    bool m_animateSwitch = false;
    bool m_showSwipeGuide = false;
    bool m_closedForWideLayout = false;
    QString m_switchKey;
    VerticalSwipeDetector m_swipe;
    QPointer<QWindow> m_swipeWindow;
    TradeMarkerList m_markers;
    int m_markersFor = -1;

    QVBoxLayout* m_root = nullptr;
    QAbstractButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_codeLine = nullptr;
    QLabel* m_dateChip = nullptr;
    QAbstractButton* m_menuButton = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    StockInfoHeader* m_header = nullptr;
    QWidget* m_card = nullptr;
    PeriodSelector* m_periods = nullptr;
    QWidget* m_chartStack = nullptr;
    QGridLayout* m_stackLayout = nullptr;
    KlineChartPanel* m_panel = nullptr;
    ThemedBackdrop* m_backdrop = nullptr;
    QWidget* m_loadingCover = nullptr;
    KlineLoadingPlaceholder* m_placeholder = nullptr;
    KlineChartNotice* m_notice = nullptr;
    QWidget* m_foldGap = nullptr;
    QWidget* m_bottomBar = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    QLabel* m_pill = nullptr;
    SwipeGuideOverlay* m_guide = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<QGraphicsOpacityEffect> m_chartFade;
    QPointer<QVariantAnimation> m_chartFadeAnimation;
    QPointer<FadeSlideEffect> m_switchEffect;
    QPointer<QVariantAnimation> m_switchAnimation;
    bool m_foldLayout = false;
};

// Opens the page over the main window as a full page of its own; Escape or its back button closes it.
KlineBrowserPage* showKlineBrowserPage(QWidget* context, KlineBrowserParams params);

} // namespace tavo
