#pragma once
// The desktop screening page of the user's own strategies: it loads the strategies (those with a
// buy rule), keeps one selected, screens the market with it, shows a card of the strategy (or an
// invitation to create one), opens the strategy editor to create or change one, pins it to the
// home list, and follows the strategy change bus. The strategy editor pushes it after
// "保存并选股" with the saved strategy's id.
#include "screening/screening_result.h"
#include "screening/ui/strategy_screening_page.h"
#include "strategy/model/strategy_service.h"

#include <QPointer>
#include <memory>
#include <optional>

class QLabel;

namespace tavo {

struct StrategyChangeEvent;

class CustomStrategyScreeningPage : public StrategyScreeningPage {
    Q_OBJECT
public:

    explicit CustomStrategyScreeningPage(std::int64_t initialStrategyId, QWidget* parent = nullptr);
    ~CustomStrategyScreeningPage() override;

    QString pageTitle() const override;
    QString strategyKey() const override;
    QList<QPair<int, QString>> tagNames() const override;
    QList<ScreeningHit> allHits() const override;
    void run() override { runScan(); }

    std::int64_t initialStrategyId() const { return m_initialId; }
    const QList<StrategyRecord>& strategies() const { return m_strategies; }
    const std::optional<StrategyRecord>& selectedStrategy() const { return m_selected; }
    bool loadingStrategies() const { return m_loading; }
    const std::optional<ScreeningResult>& lastResult() const { return m_lastResult; }

    // Completes (through the list's callback) once the list is applied and a run, if any, started.
    void loadStrategies(std::optional<std::int64_t> selectId = std::nullopt, bool rescan = true, bool skipScan = false);
    void applyLoadedStrategies(QList<StrategyRecord> list, std::optional<std::int64_t> selectId);
    void runScan();
    void onStrategyChanged(const StrategyChangeEvent& event);
    void openCreateStrategy();
    void openEditStrategy();
    void togglePin();
    // What the editor page hands back when it closes.
    void strategyHandedBack(const std::optional<StrategyRecord>& strategy);

    // The card between the tags and the hits, and the drawer's strategy row, as shown now.
    QLabel* cardText() const { return m_cardText; }
    QAbstractButton* cardCreateButton() const { return m_cardCreate; }
    QAbstractButton* cardPinButton() const { return m_cardPin; }
    QAbstractButton* cardEditButton() const { return m_cardEdit; }
    QLabel* cardRadarBadge() const { return m_cardRadar; }
    QLabel* cardSummary() const { return m_cardSummary; }
    QLabel* rowLabel() const { return m_rowLabel; }
    QLabel* rowText() const { return m_rowText; }
    QAbstractButton* rowGuideButton() const { return m_rowGuide; }
    QWidget* rowCreateBox() const { return m_rowCreate; }

protected:
    void setUpPage() override { loadStrategies(); }
    QList<QWidget*> buildExtraFilterItems(QWidget* parent) override;
    QWidget* buildHeaderCard(QWidget* parent) override;
    std::optional<StrategyRecord> guideStrategy() const override { return m_selected; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void strategiesChanged();
    void openEditor(const StrategyRecord& strategy);

    std::int64_t m_initialId;
    StrategyService m_service;
    QList<StrategyRecord> m_strategies;
    std::optional<StrategyRecord> m_selected;
    bool m_loading = true;
    // Alive while an editor this page opened is (its config holds the owner): that editor hands
    // its record back, and the hand-back screens.
    std::weak_ptr<void> m_editorAlive;
    std::optional<ScreeningResult> m_lastResult;

    QPointer<QLabel> m_cardText;
    QPointer<QAbstractButton> m_cardCreate;
    QPointer<QAbstractButton> m_cardPin;
    QPointer<QAbstractButton> m_cardEdit;
    QPointer<QLabel> m_cardRadar;
    QPointer<QLabel> m_cardSummary;
    QPointer<QLabel> m_rowLabel;
    QPointer<QLabel> m_rowText;
    QPointer<QAbstractButton> m_rowGuide;
    QPointer<QWidget> m_rowCreate;
};

// Fills the editor's way to this page (StrategyScreenHooks::openCustomStrategyScreeningPage).
void installStrategyScreeningPageHooks();

} // namespace tavo
