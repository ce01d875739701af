#pragma once
// The strategy guide: what a screening strategy looks for, how it is computed, how to use it on
// daily, weekly and monthly bars, when it works and when it fails, a three-step routine and a
// disclaimer, on a card 680 wide. The texts come from describeStrategy, asked again at every
// refresh, so a change of script or of the strategy's record shows at once.
#include "base/refresh_hub.h"
#include "strategy/model/strategy_description.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/surface_card.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class ElidedLabel;
class GuideBox;

class StrategyGuideContent : public SurfaceCard, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 680;
    static constexpr int kRadius = 16;
    static constexpr int kShadowRoom = 24;

    StrategyGuideContent(QString strategyKey, QString fallbackTitle, std::optional<StrategyRecord> strategy,
                         QWidget* parent = nullptr);
    // A guide of a description given as it is (previews, and descriptions without rules).
    explicit StrategyGuideContent(StrategyDescription description, QWidget* parent = nullptr);

    const StrategyDescription& description() const { return m_description; }
    ElidedLabel* titleLabel() const { return m_title; }
    QLabel* tagChip() const { return m_tag; }
    QAbstractButton* closeButton() const { return m_close; }
    QScrollArea* body() const { return m_body; }
    // The accent dots in front of the rule lines, one per rule.
    QList<QWidget*> ruleDots() const;
    QList<QLabel*> ruleLabels() const { return m_ruleLabels; }
    // Every text the guide shows, top to bottom (the step numbers included).
    QStringList shownTexts() const;

    void refresh() override;

Q_SIGNALS:
    void closeRequested();

private:
    void build();
    void rebuildRules();

    bool m_namedStrategy = false;
    std::function<StrategyDescription()> m_describe;
    StrategyDescription m_description;
    QLabel* m_badge = nullptr;
    ElidedLabel* m_title = nullptr;
    QLabel* m_tag = nullptr;
    QVBoxLayout* m_tagColumn = nullptr;
    QLabel* m_subtitle = nullptr;
    QAbstractButton* m_close = nullptr;
    QScrollArea* m_body = nullptr;
    GuideBox* m_summaryBox = nullptr;
    QLabel* m_summaryIcon = nullptr;
    QLabel* m_summary = nullptr;
    QList<GuideBox*> m_sections;
    QList<QLabel*> m_sectionIcons;
    QList<QLabel*> m_headings;
    QLabel* m_principle = nullptr;
    QVBoxLayout* m_rulesColumn = nullptr;
    QList<QWidget*> m_ruleRows;
    QList<QLabel*> m_ruleLabels;
    QLabel* m_cycle = nullptr;
    QList<QLabel*> m_subHeadings;
    QLabel* m_best = nullptr;
    QLabel* m_failure = nullptr;
    GuideBox* m_stepsCard = nullptr;
    QLabel* m_stepsIcon = nullptr;
    QLabel* m_stepsHeading = nullptr;
    QList<QLabel*> m_stepNumbers;
    QList<QLabel*> m_stepTitles;
    QList<QLabel*> m_stepTexts;
    QLabel* m_disclaimerIcon = nullptr;
    QLabel* m_disclaimer = nullptr;
};

// The guide in a dialog over the context's window, inset 32 horizontally and 28 vertically, at
// most 82 % of the window high (the body scrolls beyond).
class StrategyGuideDialog : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int kInsetX = 32;
    static constexpr int kInsetY = 28;
    static constexpr double kMaxHeightFactor = 0.82;
    static constexpr int kTransitionMs = 100;

    StrategyGuideDialog(QWidget* context, StrategyGuideContent* content);
    StrategyGuideContent* content() const { return m_content; }

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    StrategyGuideContent* m_content;
};

// Opens the guide of a screening page's strategy: the user's strategy on a custom-strategy page,
// else the built-in one of the key. The dialog closes without a value.
StrategyGuideDialog* showStrategyGuideDialog(QWidget* context, const std::optional<StrategyRecord>& strategy,
                                             const QString& strategyKey, const QString& fallbackTitle);

} // namespace tavo
