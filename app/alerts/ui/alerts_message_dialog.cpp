/*
 * Creates the widgets of a message card once in the constructor and leaves fonts, colours and
 * localised texts to refreshContent(), so a theme or language change needs no rebuilding. A button
 * click closes the dialog with that button's result, which travels through the closed signal to
 * the callback connected in presentWith(). The options stay stored for the dialog's lifetime
 * because each refresh reads them again.
 */
#include "alerts/ui/alerts_message_dialog.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// The base is initialised before m_options, so the frame is read from options before they are
// moved away; the body below must use m_options.
AlertsMessageDialog::AlertsMessageDialog(QWidget* context, Options options)
    : AlertsCardDialog(context, Frame{options.objectName,
                                      BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("Dismiss"), 200, options.dismissible,
                                                     std::nullopt},
                                      options.width, 0, QMargins(22, 20, 22, 16)}),
      m_options(std::move(options))
{
    m_icon = new MaterialIconLabel(m_options.icon, m_options.centred ? 40 : 22, card());
    m_title = new QLabel(card());
    m_title->setObjectName(QStringLiteral("messageTitle"));
    // Plain text shows characters such as "<" literally; a label left on automatic detection could
    // take them for markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    if (m_options.centred) {
        body()->addWidget(m_icon, 0, Qt::AlignHCenter);
        m_title->setAlignment(Qt::AlignHCenter);
        body()->addWidget(m_title);
    } else {
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(m_icon);
        titleRow->addWidget(m_title, 1);
        body()->addLayout(titleRow);
    }
    // With an empty text no label is made, so m_text and textLabel() stay null.
    if (!m_options.text.isEmpty()) {
        m_text = new QLabel(card());
        m_text->setObjectName(QStringLiteral("messageText"));
        m_text->setWordWrap(true);
        m_text->setTextFormat(Qt::PlainText);
        if (m_options.centred)
            m_text->setAlignment(Qt::AlignHCenter);
        body()->addWidget(m_text);
    }
    // Added even when nothing fills it, so a caller can insert widgets here later without
    // disturbing the order of text and buttons.
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    body()->addLayout(m_content);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (!m_options.buttonsFill)
        buttons->addStretch(1);
    for (const Button& b : std::as_const(m_options.buttons)) {
        QPushButton* button = makeFooterButton(b.variant, b.objectName, card());
        buttons->addWidget(button, m_options.buttonsFill ? 1 : 0);
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] { closeWithResult(result); });
        m_buttons.append(button);
    }
    body()->addSpacing(4);
    body()->addLayout(buttons);
    // Comes last because refreshContent() uses the icon, title and buttons without null checks.
    // Called from a constructor, it runs this class's version even if a further class overrides
    // it.
    refresh();
}

void AlertsMessageDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setColor(m_options.iconColor ? m_options.iconColor() : t.primary);
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_title->setText(localizeText(m_options.title));
    if (m_text) {
        m_text->setFont(t.bodyFont(14));
        m_text->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
        m_text->setText(localizeText(m_options.text));
    }
    // Buttons and their options are paired by index, so both lists must keep the same order and
    // length.
    for (int i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_options.buttons.at(i);
        QPushButton* button = m_buttons.at(i);
        styleFooterButton(button);
        button->setText(localizeText(b.label));
        if (b.icon) {
            const QString variant = QString::fromLatin1(b.variant);
            const bool filled = variant == QLatin1String("filled") || variant == QLatin1String("danger");
            button->setIcon(materialIcon(*b.icon, filled ? t.onPrimary : t.primary));
        }
    }
}

void AlertsMessageDialog::presentWith(std::function<void(std::optional<int>)> done, QObject* receiver)
{
    // A null guard alone is ambiguous: it may mean that no receiver was given or that the receiver
    // has been destroyed. hasReceiver records which, so done still runs in the first case and is
    // dropped in the second.
    QPointer<QObject> guard = receiver;
    const bool hasReceiver = receiver != nullptr;
    connect(this, &BarrierDialog::closed, this, [done, guard, hasReceiver](std::optional<int> result) {
        if (done && (!hasReceiver || guard))
            done(result);
    });
    // Presented after connecting, so no close can go unreported.
    present();
}

AlertsMessageDialog* showAlertsMessageDialog(QWidget* context, AlertsMessageDialog::Options options,
                                             std::function<void(std::optional<int>)> done, QObject* receiver)
{
    auto* dialog = new AlertsMessageDialog(context, std::move(options));
    dialog->presentWith(std::move(done), receiver);
    return dialog;
}

} // namespace tavo
