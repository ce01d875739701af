#pragma once
// What a successful submission shows: a check that pops in, "工单提交成功" and two buttons,
// "查看工单" and "完成". A click beside it does not close it.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <functional>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace tavo {

class SubmitSuccessDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    // Each action closes the dialog first.
    SubmitSuccessDialog(QWidget* context, std::function<void()> onViewTickets, std::function<void()> onDone);

    QAbstractButton* viewTicketsButton() const { return m_view; }
    QAbstractButton* doneButton() const { return m_done; }
    // The check's scale now (0 → 1 on an elastic curve over 400 ms).
    double checkScale() const { return m_checkScale; }
    void refresh() override;

private:
    QWidget* m_card;
    QWidget* m_check;
    QLabel* m_title;
    QLabel* m_text;
    QAbstractButton* m_view;
    QAbstractButton* m_done;
    QVariantAnimation* m_pop;
    double m_checkScale = 0;
};

SubmitSuccessDialog* showSubmitSuccessDialog(QWidget* context, std::function<void()> onViewTickets,
                                             std::function<void()> onDone);

} // namespace tavo
