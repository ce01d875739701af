#pragma once
// The notices of the account dialogs: an icon beside wrapped text, in a box tinted with the
// notice's colour (or on the card itself, without a box), with room under the text for a link or
// a list.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"

#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace tavo {

class MaterialIconLabel;

class AccountNoticeBox : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // accent: the icon's and the box's colour, read at every refresh.
    AccountNoticeBox(MaterialIconName icon, std::function<QColor()> accent, QWidget* parent = nullptr);

    void setIcon(MaterialIconName icon);
    void setAccent(std::function<QColor()> accent);
    // Shown as given (the caller localises); an empty title hides its bold line.
    void setTitle(const QString& title);
    void setText(const QString& text);
    QString text() const;
    // Off: icon and text on the card, no tinted box.
    void setBoxed(bool boxed);
    // Under the text: what the notice adds (a link, lines of a list).
    QVBoxLayout* extra() const { return m_extra; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_accent;
    MaterialIconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_text;
    QVBoxLayout* m_extra;
    bool m_boxed = true;
};

} // namespace tavo
