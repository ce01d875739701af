#pragma once
// The two ways a trade's reason is shown: the editor's bottom sheet and the workbench's floating
// card under the pointer.
#include "backtest/backtest_result.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace tavo {

class TradeReasonSheet : public AdaptiveSheetDialog {
    Q_OBJECT
public:
    TradeReasonSheet(QWidget* context, const BacktestTrade& trade, bool dark);
    // Plays the light haptic and presents a new sheet over the context's window.
    static TradeReasonSheet* show(QWidget* context, const BacktestTrade& trade);

    QString titleText() const;
    QString reasonText() const;
    void refresh() override;

private:
    BacktestTrade m_trade;
    bool m_dark;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_handle = nullptr;
};

// Shows a themed card with a text while the pointer rests on the anchor; the text is asked for
// when the card is due. A widget that paints its own chips names the area under the pointer
// instead (installForAreas, then pointAt on each move).
class TradeReasonToolTip : public QObject {
    Q_OBJECT
public:
    using Text = std::function<QString()>;
    static constexpr int kWaitMs = 300;
    // Owned by the anchor.
    static TradeReasonToolTip* install(QWidget* anchor, Text text);
    static TradeReasonToolTip* installForAreas(QWidget* anchor);
    // The area of the anchor under the pointer and its text, or none; a new area waits again.
    void pointAt(std::optional<QRect> area, Text text);
    std::optional<QRect> area() const { return m_area; }
    bool isPending() const;
    QWidget* card() const { return m_card; }
    // Shows the card at once (what the wait ends in).
    void showNow();
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TradeReasonToolTip(QWidget* anchor, Text text, bool areas);

    QPointer<QWidget> m_anchor;
    Text m_text;
    bool m_areas = false;
    std::optional<QRect> m_area;
    QTimer* m_timer;
    QPointer<QWidget> m_card;
};

} // namespace tavo
