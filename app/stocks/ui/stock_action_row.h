#pragma once
// The stock action sheet that stock cards raise: a grip, a header card with the stock's name,
// code and "复制", then one line per action (the watchlist line, which follows the watchlist
// live, "策略回测", "加入模拟跟踪", "移动到分组" when the caller can move it, "设置预警"). Every line
// closes the sheet before it acts.
#include "base/refresh_hub.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tavo {

class StockActionLine;

struct StockActionRowParams {
    QString code;
    QString name;
    QString industry; // also the type hint of the ETF test
    std::optional<QString> strategySource; // handed to the tracking dialog
    std::optional<QString> extraText;      // shown in the header under the name
    std::function<void()> onAddToWatchlist;
    std::function<void()> onRemoveFromWatchlist;
    std::function<void()> onMoveToGroup;
    std::function<void()> onTrackingSaved;
};

// Which watchlist line the sheet shows.
enum class StockFavoriteLine { None, Remove, Add, AddedTapToRemove };
StockFavoriteLine stockFavoriteLineFor(bool hasAdd, bool hasRemove, bool isFavorite);

class StockActionRow : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // context: the screen the dialogs of the actions open over; closeSheet runs before every action.
    StockActionRow(StockActionRowParams params, QWidget* context, std::function<void()> closeSheet,
                   QWidget* parent = nullptr);

    const StockActionRowParams& params() const { return m_params; }
    void setCloseSheet(std::function<void()> closeSheet) { m_closeSheet = std::move(closeSheet); }
    StockFavoriteLine favoriteLine() const { return m_favoriteLine; }
    // In order; each is named "stockActionLine_" + its value ("favorite", "backtest", "tracking",
    // "move_group", "alert"), with its label as text.
    QList<QAbstractButton*> lines() const;
    QAbstractButton* line(const QString& value) const;
    QAbstractButton* copyButton() const { return m_copy; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* codeLabel() const { return m_code; }
    QLabel* detailLabel() const { return m_detail; }

    // The line under the name: the industry (not for an ETF reading "ETF") and the extra text,
    // joined by " · "; empty when neither.
    static QString detailText(const QString& code, const QString& industry, const std::optional<QString>& extra);

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildFavoriteLine();
    void run(const std::function<void()>& action);
    void copyCode();

    StockActionRowParams m_params;
    QPointer<QWidget> m_context;
    std::function<void()> m_closeSheet;
    StockFavoriteLine m_favoriteLine = StockFavoriteLine::None;
    QWidget* m_header = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_code = nullptr;
    QWidget* m_etf = nullptr;
    QLabel* m_detail = nullptr;
    QAbstractButton* m_copy = nullptr;
    QVBoxLayout* m_lines = nullptr;
    StockActionLine* m_favorite = nullptr;
    QList<StockActionLine*> m_actionLines;
};

class StockActionSheet : public AdaptiveSheetDialog {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 440;
    static constexpr double kHeightFactor = 0.85;

    StockActionSheet(QWidget* context, StockActionRowParams params);
    StockActionRow* row() const;
};

// Plays the light haptic, makes sure the watchlist is known, and raises the sheet; its closed()
// tells when it has gone.
StockActionSheet* showAddToWatchGroupSheet(QWidget* context, StockActionRowParams params);

} // namespace tavo
