#pragma once
// The header row of the app's card dialogs: an icon in a tinted square, the title (with an
// optional subtitle under it), and a close button at the right.
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace tavo {

class DialogHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // accent: the icon's colour (its tint fills the square); title in simplified Chinese.
    DialogHeader(MaterialIconName icon, std::function<QColor()> accent, const QString& title, const QString& closeTip,
                       QWidget* parent = nullptr, int closeSize = 30);
    QAbstractButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }
    // Simplified Chinese, shown through localizeText; an empty subtitle hides it.
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setIcon(MaterialIconName icon);
    void refresh() override;

Q_SIGNALS:
    void closeRequested();

private:
    MaterialIconName m_icon;
    std::function<QColor()> m_accent;
    QString m_titleText;
    QString m_subtitleText;
    QString m_closeTip;
    QLabel* m_badge;
    QLabel* m_title;
    QLabel* m_subtitle;
    QAbstractButton* m_close;
};

} // namespace tavo
