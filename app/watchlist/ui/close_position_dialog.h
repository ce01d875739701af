#pragma once
// Closes an open simulated position: the stock, its cost and current price, and the final price
// to settle at, filled with the current price (the cost while there is none); "取消" and
// "确认平仓". The dialog only asks; the caller sends the close once it has gone.
#include "watchlist/tracked_position.h"
#include "watchlist/ui/group_dialog.h"

#include <functional>
#include <optional>

class QLabel;

namespace tavo {

class TrackingField;

class ClosePositionDialog : public GroupDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 300;

    ClosePositionDialog(QWidget* context, TrackedPosition position);

    TrackingField* priceField() const { return m_price; }
    QLabel* stockLine() const { return m_stock; }
    QLabel* priceLine() const { return m_prices; }
    // "确认平仓" (Enter too): closes with Accepted, keeping what the field held.
    void confirm();
    // The field's text when confirmed; none before.
    const std::optional<QString>& confirmedText() const { return m_confirmedText; }

    // What the field starts with: the current price when above 0, else the cost, by formatPrice.
    static QString prefillText(const TrackedPosition& position);
    // The price a confirmed text closes at: the number it reads as, else the current price.
    static double closingPrice(const TrackedPosition& position, const QString& text);

protected:
    void refreshContent() override;

private:
    TrackedPosition m_position;
    QLabel* m_stock = nullptr;
    QLabel* m_prices = nullptr;
    QLabel* m_caption = nullptr;
    TrackingField* m_price = nullptr;
    std::optional<QString> m_confirmedText;
};

// Shows the dialog and returns at once; confirmed runs with the closing price after the dialog
// has closed with "确认平仓", and nothing runs for any other way of closing it.
ClosePositionDialog* showClosePositionDialog(QWidget* context, const TrackedPosition& position,
                                             std::function<void(double price)> confirmed);

} // namespace tavo
