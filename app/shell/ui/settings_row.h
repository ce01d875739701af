#pragma once
// One row of the settings page: icon tile, title over subtitle, and a trailing part (a given
// control, else a switch when a switch handler is given, else nothing). The whole row is
// pressable when a tap handler is given.
#include "base/refresh_hub.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;

namespace tavo {

class SettingsRow : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        QIcon icon;
        QString title;    // shown through localizeText
        QString subtitle; // shown through localizeText; at most two lines
        bool switchValue = false;
        std::function<void(bool)> onSwitch;
        QWidget* trailing = nullptr; // taken over by the row
        std::function<void()> onTap;
        std::optional<QColor> iconColor;
    };

    explicit SettingsRow(Options options, QWidget* parent = nullptr);
    // The rows' switch (0.8 of the usual size, accent colour) for a trailing control of one's own.
    static QAbstractButton* makeSwitch(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return m_options.title; }
    const QString& subtitle() const { return m_options.subtitle; }
    void setSubtitle(const QString& subtitle);
    void setSwitchValue(bool value);
    void setIcon(const QIcon& icon, std::optional<QColor> color);
    bool switchValue() const { return m_options.switchValue; }

    // The switch, when the row shows one.
    QAbstractButton* switchButton() const { return m_switch; }
    QWidget* trailingWidget() const { return m_trailing; }

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct TextLayout {
        QFont titleFont;
        QFont subtitleFont;
        QRectF titleRect;
        QStringList subtitleLines;
        QRectF subtitleRect;
        int height = 0;
    };
    TextLayout layoutText(int width) const;
    int textLeft() const;
    QSize trailingSize() const;
    int trailingWidth() const;
    bool dark() const;

    Options m_options;
    QPointer<QWidget> m_trailing;
    QAbstractButton* m_switch = nullptr;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace tavo
