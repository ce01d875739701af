/*
 * Offers fixed monitoring windows as a column of buttons and passes the picked one to a callback.
 * One static table feeds both the constructor, which makes a button per entry, and refreshContent,
 * which labels the buttons by position. Each button goes through choose(), which stores the window
 * and closes the dialog; the closed handler then reads it back through result().
 */
#include "alerts/ui/monitoring_window_dialog.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/thin_divider.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// Built on the first call and shared afterwards, so the returned reference stays valid. The first
// entry carries explicit times and therefore doesn't compare equal to the empty window that the
// reset button gives.
const QList<MonitoringWindowChoice>& monitoringWindowChoices()
{
    static const QList<MonitoringWindowChoice> choices{
        {QStringLiteral("全天 (默认 09:30-15:00)"), {QStringLiteral("09:30"), QStringLiteral("15:00")}},
        {QStringLiteral("上午 (09:30-11:30)"), {QStringLiteral("09:30"), QStringLiteral("11:30")}},
        {QStringLiteral("下午 (13:00-15:00)"), {QStringLiteral("13:00"), QStringLiteral("15:00")}},
        {QStringLiteral("尾盘 (14:30-15:00)"), {QStringLiteral("14:30"), QStringLiteral("15:00")}},
        {QStringLiteral("小尾盘 (14:45-15:00)"), {QStringLiteral("14:45"), QStringLiteral("15:00")}},
    };
    return choices;
}

MonitoringWindowDialog::MonitoringWindowDialog(QWidget* context)
    : AlertsCardDialog(context, Frame{QStringLiteral("MonitoringWindowDialog"),
                                      BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("Dismiss"), 150, true, std::nullopt},
                                      kWidth, 0, QMargins(18, 18, 18, 12)})
{
    m_title = new QLabel(card());
    m_title->setObjectName(QStringLiteral("monitoringWindowTitle"));
    body()->addWidget(m_title);
    body()->setSpacing(8);
    for (const MonitoringWindowChoice& c : monitoringWindowChoices()) {
        auto* b = new QPushButton(card());
        b->setProperty(kButtonVariantProperty, QStringLiteral("outlined"));
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
        // The lambda keeps its own copy, so a later click doesn't depend on the loop variable.
        const MonitoringWindow window = c.window;
        connect(b, &QPushButton::clicked, this, [this, window] { choose(window); });
        body()->addWidget(b);
        m_choices.append(b);
    }
    body()->addWidget(new ThinDivider(card()));
    m_reset = new QPushButton(card());
    m_reset->setObjectName(QStringLiteral("monitoringWindowReset"));
    m_reset->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setAutoDefault(false);
    m_reset->setMinimumHeight(34);
    // An empty window is still a choice: m_result then holds a value whose start and end are both
    // none, unlike a dialog closed without a choice, where m_result itself is empty.
    connect(m_reset, &QPushButton::clicked, this, [this] { choose(MonitoringWindow{}); });
    body()->addWidget(m_reset);
    refresh();
}

// Stores the window before closing, since the closed handler reads result(). Once closing has
// begun, further clicks are ignored and can't replace the first choice.
void MonitoringWindowDialog::choose(const MonitoringWindow& window)
{
    if (isClosing())
        return;
    m_result = window;
    closeWithResult(QDialog::Accepted);
}

void MonitoringWindowDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("设置统一监控时段")));
    // Button i belongs to choice i, which holds because the constructor appends one button per
    // entry in list order.
    for (int i = 0; i < m_choices.size(); ++i)
        m_choices[i]->setText(localizeText(monitoringWindowChoices().at(i).label));
    m_reset->setText(localizeText(QStringLiteral("重置为默认全天")));
}

MonitoringWindowDialog* showMonitoringWindowDialog(QWidget* context, std::function<void(std::optional<MonitoringWindow>)> done,
                                                   QObject* receiver)
{
    auto* dialog = new MonitoringWindowDialog(context);
    QPointer<QObject> guard = receiver;
    const bool hasReceiver = receiver != nullptr;
    // The result code is ignored, as result() already tells a choice from none. The dialog is also
    // the connection's context, so the captured pointer can't be used after its destruction.
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [dialog, done, guard, hasReceiver](std::optional<int>) {
        if (!done || (hasReceiver && !guard))
            return;
        done(dialog->result());
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
