/*
 * Asks for confirmation on a small card and hands the answer to the caller as a bool; it clears no
 * records itself. The constructor builds the widgets, while refreshContent supplies wording, fonts
 * and colours from the current theme and language. Either button closes the dialog with a result
 * code, and showClearLogsDialog turns that code into the argument of done.
 */
#include "alerts/ui/clear_logs_dialog.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
// The brush in its red circle.
class SweepBadge : public QWidget {
public:
    explicit SweepBadge(QWidget* parent) : QWidget(parent) { setFixedSize(52, 52); }

protected:
    // The tokens are read at each paint, so the update() in refreshContent is enough to recolour
    // the badge after a theme change.
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.danger;
        // The circle is a translucent tint of the icon's own red, so the icon on it stays
        // readable. The dark theme gets the stronger tint, 0.22 against 0.12.
        fill.setAlphaF(t.dark ? 0.22 : 0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        // Centres the icon: (52 - 26) / 2 leaves 13 on each side.
        paintMaterialIcon(p, QRectF(13, 13, 26, 26), "cleaning_services", t.danger);
    }
};
} // namespace

ClearLogsDialog::ClearLogsDialog(QWidget* context)
    : AlertsCardDialog(context, Frame{QStringLiteral("ClearLogsDialog"),
                                      BarrierOptions{QColor(0, 0, 0, 153), QStringLiteral("Dismiss"), 250, true, std::nullopt},
                                      kWidth, 0, QMargins(22, 22, 22, 18)})
{
    m_badge = new SweepBadge(card());
    body()->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_title = new QLabel(card());
    m_title->setObjectName(QStringLiteral("clearLogsTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    body()->addWidget(m_title);
    m_text = new QLabel(card());
    m_text->setObjectName(QStringLiteral("clearLogsText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    body()->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cancel = makeFooterButton("outlined", QStringLiteral("clearLogsCancel"), card());
    m_clear = makeFooterButton("danger", QStringLiteral("clearLogsConfirm"), card());
    // Equal stretch factors give both buttons the same share of the row, whatever their texts.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_clear, 1);
    body()->addSpacing(4);
    body()->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });
    connect(m_clear, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Accepted); });
    // Comes last because refreshContent uses the badge, labels and buttons without null checks.
    refresh();
}

void ClearLogsDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_badge->update();
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("清空触发记录")));
    m_text->setFont(t.bodyFont(14));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_text->setText(localizeText(QStringLiteral("确定要清空全部提醒触发记录吗？此操作不影响已设置的监控规则。")));
    styleFooterButton(m_cancel);
    styleFooterButton(m_clear);
    m_cancel->setText(localizeText(QStringLiteral("取消")));
    m_clear->setText(localizeText(QStringLiteral("清空")));
}

ClearLogsDialog* showClearLogsDialog(QWidget* context, std::function<void(bool)> done, QObject* receiver)
{
    auto* dialog = new ClearLogsDialog(context);
    // A null guard alone could mean either that no receiver was given or that it has been
    // destroyed. hasReceiver keeps the two apart: without a receiver done still runs, with a
    // destroyed one it doesn't.
    QPointer<QObject> guard = receiver;
    const bool hasReceiver = receiver != nullptr;
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [done, guard, hasReceiver](std::optional<int> result) {
        if (!done || (hasReceiver && !guard))
            return;
        // An empty result, from closing without an answer, counts as false just like Rejected.
        done(result && *result == QDialog::Accepted);
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
