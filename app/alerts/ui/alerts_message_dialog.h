#pragma once
// A small message card of the alerts dialogs: an icon and a title, a text, room for content of the
// caller's own, and a row of buttons; each button closes it with its result.
#include "alerts/ui/alerts_card_dialog.h"

#include <QList>
#include <functional>
#include <optional>

namespace tavo {

class AlertsMessageDialog : public AlertsCardDialog {
    Q_OBJECT
public:
    struct Button {
        QString label;              // simplified Chinese; shown through localizeText
        const char* variant = "filled"; // as makeFooterButton
        QString objectName;
        int result = QDialog::Accepted;
        std::optional<MaterialIconName> icon{};
    };
    struct Options {
        QString objectName;
        int width = 340;
        bool dismissible = true; // a click beside the card closes it without an answer
        MaterialIconName icon = "info_outline";
        // The icon's colour at every refresh (the accent colour when not given).
        std::function<QColor()> iconColor{};
        QString title; // simplified Chinese
        QString text;  // simplified Chinese; none when empty
        QList<Button> buttons;
        bool buttonsFill = false; // one button across the whole width
        bool centred = false;     // title and text centred under a centred icon
    };

    AlertsMessageDialog(QWidget* context, Options options);

    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* button(int index) const { return m_buttons.value(index); }
    // Between the text and the buttons.
    QVBoxLayout* content() const { return m_content; }
    // Shows it; done gets the result of the button pressed, or nothing when it closed another way.
    // done does not run once receiver (when given) is gone.
    void presentWith(std::function<void(std::optional<int>)> done, QObject* receiver = nullptr);

protected:
    void refreshContent() override;

private:
    Options m_options;
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QVBoxLayout* m_content = nullptr;
    QList<QPushButton*> m_buttons;
};

// Makes one and presents it with done.
AlertsMessageDialog* showAlertsMessageDialog(QWidget* context, AlertsMessageDialog::Options options,
                                             std::function<void(std::optional<int>)> done = {}, QObject* receiver = nullptr);

} // namespace tavo
