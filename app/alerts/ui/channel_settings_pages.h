#pragma once
// The four pages of the delivery channel settings and the pieces they share: the channel card, the
// tip under it and the test button with its busy spinner. Each page shows the settings' state and
// hands every change back to it; sync() draws it again.
#include "alerts/ui/alerts_card_dialog.h"
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QScrollArea>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

class ChannelSegmentBar;
class CompactTextField;
class NotificationChannelSettingsState;
class ProgressSpinner;
class TintBadge;
class ToggleSwitch;

// A painted button that knows when the pointer is over it and whether the keyboard gave it focus
// (the focus ring shows for the keyboard only).
class ChannelHoverButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    bool hovered() const { return m_hovered; }
    bool keyboardFocused() const { return m_keyboardFocus && hasFocus(); }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// An outlined button 32 high with a Material icon before its label. While busy a small spinner
// takes the icon's place and the button is disabled. The focus ring shows for the keyboard only.
class ChannelOutlineButton : public ChannelHoverButton {
    Q_OBJECT
public:
    ChannelOutlineButton(MaterialIconName icon, const QString& label, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_icon;
    QString m_label; // simplified Chinese
    bool m_busy = false;
    ProgressSpinner* m_spinner = nullptr;
};

// "测试" with a send icon: the test button of every channel.
class ChannelTestButton : public ChannelOutlineButton {
    Q_OBJECT
public:
    explicit ChannelTestButton(QWidget* parent = nullptr);
};

// A small link: a leading icon, the text in the accent colour and a trailing icon.
class ChannelLinkButton : public ChannelHoverButton {
    Q_OBJECT
public:
    ChannelLinkButton(MaterialIconName leading, const QString& label, MaterialIconName trailing, QWidget* parent = nullptr);
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_leading;
    QString m_label; // simplified Chinese
    MaterialIconName m_trailing;
};

// A rounded card of one channel, on a quiet fill with an outline.
class ChannelCard : public QWidget {
    Q_OBJECT
public:
    explicit ChannelCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An icon and a short explanation on a faint tint, under a card.
class ChannelTip : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ChannelTip(MaterialIconName icon, QWidget* parent = nullptr);
    void setText(const QString& text); // shown as it comes (the caller localises)
    QString text() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

// A page: a vertical scroll area over its content.
class ChannelPage : public QScrollArea, public Refreshable {
    Q_OBJECT
public:
    ChannelPage(NotificationChannelSettingsState& state, QWidget* parent);
    virtual void sync() = 0;
    void refresh() override { sync(); }

protected:
    QVBoxLayout* column() const { return m_column; }
    NotificationChannelSettingsState& m_state;

private:
    QVBoxLayout* m_column = nullptr;
};

// "系统原生": system push through the push manager, acting at once.
class SystemPushPage : public ChannelPage {
    Q_OBJECT
public:
    SystemPushPage(NotificationChannelSettingsState& state, QWidget* parent);
    void sync() override;

    ToggleSwitch* pushSwitch() const { return m_switch; }
    QWidget* connectedRow() const { return m_connected; }
    ChannelTestButton* testButton() const { return m_test; }
    QAbstractButton* settingsButton() const { return m_settings; }

private:
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    TintBadge* m_badge = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_connected = nullptr;
    QLabel* m_connectedText = nullptr;
    QWidget* m_connectedDot = nullptr;
    ChannelTestButton* m_test = nullptr;
    ChannelOutlineButton* m_settings = nullptr;
    ChannelTip* m_tip = nullptr;
};

// "企微应用": the WeChat Work app, bound in the browser and switched at once.
class WeworkAppPage : public ChannelPage {
    Q_OBJECT
public:
    WeworkAppPage(NotificationChannelSettingsState& state, QWidget* parent);
    void sync() override;

    ToggleSwitch* appSwitch() const { return m_switch; }
    QWidget* boundBox() const { return m_bound; }
    QWidget* unboundBox() const { return m_unbound; }
    QLabel* boundIdLabel() const { return m_boundId; }
    ChannelTestButton* testButton() const { return m_test; }
    QAbstractButton* resetButton() const { return m_reset; }
    QAbstractButton* joinRow() const { return m_join; }
    QPushButton* authorizeButton() const { return m_authorize; }

private:
    QLabel* m_title = nullptr;
    TintBadge* m_badge = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QWidget* m_bound = nullptr;
    MaterialIconLabel* m_verified = nullptr;
    QLabel* m_boundCaption = nullptr;
    QLabel* m_boundId = nullptr;
    ChannelTestButton* m_test = nullptr;
    ChannelOutlineButton* m_reset = nullptr;
    QWidget* m_unbound = nullptr;
    QLabel* m_steps = nullptr;
    QAbstractButton* m_join = nullptr;
    QPushButton* m_authorize = nullptr;
    ChannelTip* m_tip = nullptr;
};

// "群机器人": one of the WeChat Work, Feishu and DingTalk group bots.
class GroupBotPage : public ChannelPage {
    Q_OBJECT
public:
    GroupBotPage(NotificationChannelSettingsState& state, QWidget* parent);
    void sync() override;
    // The texts were set from outside: the field shows the selected kind's again.
    void reloadText();

    ChannelSegmentBar* kindBar() const { return m_kinds; }
    QLabel* cardTitle() const { return m_title; }
    ToggleSwitch* botSwitch() const { return m_switch; }
    QLineEdit* addressField() const;
    ChannelTestButton* testButton() const { return m_test; }
    ChannelTip* tip() const { return m_tip; }

private:
    ChannelSegmentBar* m_kinds = nullptr;
    QLabel* m_title = nullptr;
    ToggleSwitch* m_switch = nullptr;
    CompactTextField* m_field = nullptr;
    ChannelTestButton* m_test = nullptr;
    ChannelTip* m_tip = nullptr;
    QString m_shownKind;
};

// "推送API": the user's own endpoint, tested directly.
class CustomApiPage : public ChannelPage {
    Q_OBJECT
public:
    CustomApiPage(NotificationChannelSettingsState& state, QWidget* parent);
    void sync() override;

    ToggleSwitch* customSwitch() const { return m_switch; }
    QLineEdit* addressField() const;
    ChannelTestButton* testButton() const { return m_test; }
    MaterialIconLabel* verifiedIcon() const { return m_check; }
    QLabel* statusLine() const { return m_status; }
    QAbstractButton* formatLink() const { return m_format; }

private:
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    MaterialIconLabel* m_check = nullptr;
    ToggleSwitch* m_switch = nullptr;
    CompactTextField* m_field = nullptr;
    ChannelTestButton* m_test = nullptr;
    QLabel* m_status = nullptr;
    ChannelTip* m_tip = nullptr;
    QAbstractButton* m_format = nullptr;
};

} // namespace tavo
