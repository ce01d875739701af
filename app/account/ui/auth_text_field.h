#pragma once
// The text field of the sign-in forms and account dialogs: a rounded box with a leading icon, a
// label and a hint inside, an optional trailing control and optional obscuring. Its look follows
// the keyboard focus over 200 ms (border and icon take the scheme colour, with a soft glow).
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"

#include <QWidget>

class QLineEdit;
class QVariantAnimation;

namespace tavo {

class TextInputFocusNode;

class AuthTextField : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Keyboard { Text, Email, Phone, Digits };
    struct Options {
        QString label; // simplified; shown through localizeText
        QString hint;
        MaterialIconName icon = "person_outline";
        bool obscure = false;
        Keyboard keyboard = Keyboard::Text;
        QWidget* suffix = nullptr; // taken over by the field
    };

    explicit AuthTextField(Options options, QWidget* parent = nullptr);
    ~AuthTextField() override;

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    // Simplified Chinese, shown through localizeText (a form whose wording follows its state).
    void setLabel(const QString& label);
    QString label() const { return m_options.label; }
    void setObscure(bool obscure);
    bool isObscured() const;
    bool hasInputFocus() const { return m_hasFocus; }
    // 0 unfocused .. 1 focused, along the 200 ms transition.
    double focusProgress() const { return m_progress; }
    QColor borderColor() const;
    QColor iconColor() const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutChildren();
    bool labelFloats() const;

    Options m_options;
    QLineEdit* m_edit;
    TextInputFocusNode* m_node;
    QVariantAnimation* m_anim;
    bool m_hasFocus = false;
    double m_progress = 0;
};

} // namespace tavo
