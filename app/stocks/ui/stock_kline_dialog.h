#pragma once
// A stock of a list in a large modal dialog with its K-line chart (the stock lookup view), and
// the walker: "上一只" / "下一只" and the arrow or page keys step through the list the dialog was
// opened from, without wrapping at either end.
#include "widgets/ui/barrier_dialog.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLabel;

namespace tavo {

class FittingLabel;
class StockLookupDialog;

// One entry of a list to walk.
struct StockRef {
    QString code;
    QString name;
    bool operator==(const StockRef&) const = default;
};

struct StockKlineDialogOptions {
    std::function<void(const QString& code)> onStockChanged; // after each step
    std::optional<QDate> baseDate;
    std::optional<int> startIndex;
};

class StockKlineDialog : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 260;
    static constexpr int kRadius = 14;
    static constexpr int kShadowRoom = 24;

    StockKlineDialog(QWidget* context, const QString& code, const QString& name, QList<StockRef> stocks,
                     StockKlineDialogOptions options = {});

    // The panel for a window: clamp(w × 0.9, 860, 1440) × clamp(h × 0.88, 580, 920).
    static QSize panelSize(const QSize& window);
    // Where the list starts: startIndex when in range, else the code's position, else 0.
    static int startPosition(const QList<StockRef>& stocks, const QString& code, std::optional<int> startIndex);

    void showNext();
    void showPrevious();
    bool handleKey(QKeyEvent* event);

    int index() const { return m_index; }
    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    const QList<StockRef>& stocks() const { return m_stocks; }
    StockLookupDialog* lookup() const { return m_lookup; }
    // The walker strip; none with fewer than 2 entries.
    QWidget* walker() const { return m_walker; }
    QLabel* positionLabel() const { return m_position; }
    QAbstractButton* previousButton() const { return m_previous; }
    QAbstractButton* nextButton() const { return m_next; }

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildWalker();
    void step(int delta);
    void syncWalker();

    QList<StockRef> m_stocks;
    StockKlineDialogOptions m_options;
    int m_index = 0;
    QString m_code;
    QString m_name;
    StockLookupDialog* m_lookup = nullptr;
    QWidget* m_walker = nullptr;
    QLabel* m_position = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    FittingLabel* m_hint = nullptr;
};

// Opens the dialog labelled "StockKlineDialog_<code>" over a black barrier at 55 % (a tap on it
// closes the dialog); closed runs once it has gone.
StockKlineDialog* showStockKlineDialog(QWidget* context, const QString& code, const QString& name,
                                       const QList<StockRef>& stocks, StockKlineDialogOptions options = {},
                                       std::function<void()> closed = {});

} // namespace tavo
