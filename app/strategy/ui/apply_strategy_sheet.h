#pragma once
// The sheet "选择套用策略": the user's strategies for backtesting one stock. Each row names the
// strategy with its badges (官方, the radar and its interval) and quotes its buy rule; choosing
// one closes the sheet and opens that strategy's backtest of the stock, running at once.
// Closing it any other way opens nothing.
#include "base/refresh_hub.h"
#include "strategy/model/strategy_record.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;

namespace tavo {

class AdaptiveSheetDialog;
class ElidedLabel;

// What one row shows, before localisation of the fixed words.
struct ApplyStrategyRowText {
    QString name;                    // "未命名策略" when the strategy has none
    bool unnamed = false;            // the name is that stand-in, a text of ours
    bool official = false;           // userId below 1
    std::optional<int> radarMinutes; // radarOn: the scan interval
    QString rule;                    // the buy rule in words, else the expression; empty: no second line
};
ApplyStrategyRowText applyStrategyRowText(const StrategyRecord& strategy);

class ApplyStrategyRow : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    ApplyStrategyRow(const StrategyRecord& strategy, QColor primary, QWidget* parent = nullptr);

    const ApplyStrategyRowText& content() const { return m_text; }
    // As drawn, localised.
    QString nameShown() const;
    // Empty when the badge is not shown.
    QString officialBadgeText() const;
    QString radarBadgeText() const;
    // Empty when there is no second line.
    QString ruleShown() const;
    bool ruleLineShown() const;

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ApplyStrategyRowText m_text;
    QColor m_primary;
    bool m_hovered = false;
    ElidedLabel* m_name = nullptr;
    QWidget* m_official = nullptr;
    QWidget* m_radar = nullptr;
    ElidedLabel* m_rule = nullptr;
    QLabel* m_play = nullptr;
};

class ApplyStrategySheet : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ApplyStrategySheet(QString code, QString name, QList<StrategyRecord> strategies, bool dark, QColor primary,
                       QWidget* parent = nullptr);

    const QList<StrategyRecord>& strategies() const { return m_strategies; }
    // One per strategy, in list order.
    QList<ApplyStrategyRow*> rows() const { return m_rows; }
    QAbstractButton* closeButton() const { return m_close; }
    QString titleText() const;
    QString stockLineText() const;

    void refresh() override;

Q_SIGNALS:
    void chosen(int index);
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_code;
    QString m_name;
    QList<StrategyRecord> m_strategies;
    bool m_dark;
    QColor m_primary;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_stock = nullptr;
    QAbstractButton* m_close = nullptr;
    QList<ApplyStrategyRow*> m_rows;
};

// Shows the sheet over the context's window, at most 65 % of its height, and returns at once.
AdaptiveSheetDialog* showApplyStrategySheet(QWidget* context, const QString& code, const QString& name,
                                            const QList<StrategyRecord>& strategies);

} // namespace tavo
