#pragma once
// Marks a widget as a text input. Keyboard-driven lists and type-to-search handlers check
// focusBelongsToTextInput() and never take the keys or the focus from such a widget.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tavo {

class TextInputFocusNode : public QObject {
    Q_OBJECT
public:
    explicit TextInputFocusNode(const QString& debugLabel, QObject* parent = nullptr);
    ~TextInputFocusNode() override;

    const QString& debugLabel() const { return m_label; }

    // The input this node stands for; one at a time (a later attach moves the node).
    void attach(QWidget* input);
    QWidget* widget() const { return m_widget; }

    bool hasFocus() const;
    void requestFocus();
    void unfocus();

    // The node attached to this widget or to the nearest ancestor that carries one.
    static TextInputFocusNode* of(const QWidget* widget);

Q_SIGNALS:
    void focusChanged(bool hasFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detach();

    QString m_label;
    QPointer<QWidget> m_widget;
};

// A widget that takes typed text: one with a TextInputFocusNode (on it or an ancestor), or an
// editable line edit, text edit, plain text edit or spin box.
bool isTextInputWidget(const QWidget* widget);
// The application's focus widget is a text input.
bool focusBelongsToTextInput();

// While the field has the focus, a mouse press anywhere outside `region` (the field itself
// when none is given, else the control that holds it) takes the focus away.
void unfocusOnTapOutside(QWidget* field, QWidget* region = nullptr);

} // namespace tavo
