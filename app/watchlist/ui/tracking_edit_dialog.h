#pragma once
// Puts a stock or fund into the simulated tracking pool, or edits a tracked position: the stock
// (chosen in the dialog when none is given; never an index or a B share), the entry cost (the
// latest close when nothing is proposed), the entry date, a strategy category, the take-profit
// and stop-loss lines and a note. Add or edit mode is fixed when it opens; a failed save keeps
// everything that was entered.
#include "base/stock_code.h"
#include "watchlist/tracked_position.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tavo {

class EtfBadge;
class GradientButton;
class ProgressSpinner;
class WrapLayout;

struct TrackingEditParams {
    QString code; // empty: the user picks the stock in the dialog
    QString name;
    double presetPrice = 0; // an entry price the caller proposes; 0: none
    std::optional<QString> strategySource; // a strategy key or name: where the stock came from
    std::optional<TrackedPosition> position; // given: edit mode
    std::function<void()> onSaved;           // after a successful save, as the dialog closes
};

class TrackingEditDialog : public AdaptiveSheetDialog {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 540;
    static constexpr double kHeightFactor = 0.85;

    TrackingEditDialog(QWidget* context, TrackingEditParams params);

    bool isEditMode() const { return m_position.has_value(); }
    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    const QString& strategyTag() const { return m_tag; }
    const QStringList& categories() const { return m_categories; }
    bool isSaving() const { return m_saving; }
    // Saved and closed itself.
    bool saved() const { return m_saved; }

    QLineEdit* costField() const { return m_cost; }
    QLineEdit* dateField() const { return m_date; }
    QLineEdit* takeProfitField() const { return m_takeProfit; }
    QLineEdit* stopLossField() const { return m_stopLoss; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QAbstractButton* stockBox() const { return m_stockBox; }
    QAbstractButton* closeButton() const { return m_close; }
    GradientButton* saveButton() const { return m_save; }
    ProgressSpinner* savingSpinner() const { return m_spinner; }
    QList<QAbstractButton*> categoryChips() const { return m_chips; }
    QAbstractButton* categoryChip(const QString& category) const;

    // Fills the entry cost with the close of the latest daily bar up to the date (signed in
    // only); then runs done, whatever came. An answer for a code no longer chosen is dropped.
    void fetchLatestDailyBar(const QString& code, const QString& date, std::function<void()> done = {});
    // Adds the user's own strategies to the categories (signed in only; errors change nothing).
    void loadStrategyCategories();
    // The stock box in add mode: the search dialog, then chooseStock with its choice.
    void pickStock();
    // A stock from the search: indices and B shares are refused with a toast.
    void chooseStock(const StockCode& record);
    // The date field: a picker from 2020-01-01 to today.
    void pickDate();
    void chooseDate(const QDate& date);
    void chooseCategory(const QString& category);
    // The main button: the checks in their order, then create or update.
    void save();

    void refresh() override;

Q_SIGNALS:
    // Every answer of fetchLatestDailyBar, applied or dropped.
    void latestBarAnswered(bool applied);
    void categoriesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void rebuildChips();
    void refreshStockBox();
    void setSaving(bool saving);
    void submit();

    std::optional<TrackedPosition> m_position;
    std::function<void()> m_onSaved;
    QString m_code;
    QString m_name;
    QString m_tag = QStringLiteral("自选跟踪");
    QStringList m_categories;
    bool m_saving = false;
    bool m_checking = false; // a save waits for the latest bar
    bool m_saved = false;

    QWidget* m_form = nullptr;
    QLabel* m_title = nullptr;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_stockBox = nullptr;
    QLabel* m_stockIcon = nullptr;
    QLabel* m_stockText = nullptr;
    EtfBadge* m_etf = nullptr;
    QLabel* m_swapIcon = nullptr;
    QList<QLabel*> m_captions;
    QLineEdit* m_cost = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_takeProfit = nullptr;
    QLineEdit* m_stopLoss = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_chipBox = nullptr;
    WrapLayout* m_chipLayout = nullptr;
    QList<QAbstractButton*> m_chips;
    GradientButton* m_save = nullptr;
    ProgressSpinner* m_spinner = nullptr;
};

// Plays the light tap and shows the dialog over a clear barrier; finished gets whether it saved
// (false for any other way it closed). Returns at once.
TrackingEditDialog* showTrackingEditDialog(QWidget* context, TrackingEditParams params,
                                           std::function<void(bool saved)> finished = {});

} // namespace tavo
