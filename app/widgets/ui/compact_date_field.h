#pragma once
// The app's one date input: a small pill showing a date ("选择日期" when none) with a calendar
// icon and a drop-down arrow. A click drops the month calendar down under the field; picking a
// day closes it and hands the day (local midnight) to the owner, who sets it back on the field.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QMargins>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

class QCalendarWidget;
class QVariantAnimation;

namespace tavo {

// The days a date picker lets the user pick, both ends included (2021-01-01 … 2100-01-01 unless
// the owner gives others).
struct DatePickerRange {
    QDate first = QDate(2021, 1, 1);
    QDate last = QDate(2100, 1, 1);
};

class DatePickerDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 320;
    // The selectable days unless the owner gives others.
    static QDate firstSelectableDate() { return DatePickerRange{}.first; }
    static QDate lastSelectableDate() { return DatePickerRange{}.last; }

    using Range = DatePickerRange;

    // Opens on `initial` (clamped into the selectable range), else on today.
    DatePickerDialog(QWidget* context, std::optional<QDate> initial, Range range = {});

    const Range& range() const { return m_range; }

    QCalendarWidget* calendar() const { return m_calendar; }
    std::optional<QDate> pickedDate() const { return m_picked; }

    void refresh() override;
    // The month shown, as the header says it: "2025年12月".
    QString headerText() const;

    // The field it drops down from (none: centred over the window).
    QWidget* anchor() const { return m_anchor; }
    QWidget* panel() const { return m_panel; }

Q_SIGNALS:
    void datePicked(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    void pick(QDate date);
    void updateHeader();
    Range m_range;
    QPointer<QWidget> m_anchor;
    QCalendarWidget* m_calendar = nullptr;
    QWidget* m_panel = nullptr;
    std::optional<QDate> m_picked;
};

struct CompactDateFieldOptions {
    std::optional<QDate> date{};
    std::function<void(const QDateTime&)> onChanged{};
    std::optional<int> height{}; // callers pass 26 or 32; none: fits the content
    bool expand = false;       // the text takes the free width and the pill fills its row
    bool bordered = false;
    std::optional<QColor> background{};
    std::optional<qreal> cornerRadius{};
    std::optional<QMargins> padding{};
    QString tooltip{};
};

class CompactDateField : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    using Options = CompactDateFieldOptions;

    static constexpr int kTooltipDelayMs = 250;
    static constexpr int kAnimationMs = 150;

    explicit CompactDateField(Options options = {}, QWidget* parent = nullptr);
    ~CompactDateField() override;

    void setDate(std::optional<QDate> date);
    std::optional<QDate> date() const { return m_options.date; }
    // "yyyy-MM-dd", or the localised placeholder.
    QString displayText() const;
    void setFieldTooltip(const QString& text);

    // Shows the picker; a picked day goes to on-changed (and datePicked), a dismissal to nobody.
    void openPicker();
    DatePickerDialog* picker() const { return m_picker; }
    // The hover bubble while it shows.
    QWidget* tooltipBubble() const { return m_bubble; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void datePicked(const QDateTime& midnight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMargins padding() const;
    QColor targetFill() const;
    int contentWidth() const;
    void animateTo(const QColor& fill, int width);
    void showBubble();
    void hideBubble();

    Options m_options;
    QPointer<DatePickerDialog> m_picker;
    QPointer<QWidget> m_bubble;
    QPointer<QVariantAnimation> m_anim;
    QColor m_fill;
    int m_width = -1;
    std::uint64_t m_hoverTimer = 0;
};

} // namespace tavo
