#pragma once
// A one-line comparison input: an optional label, the operator picked from a small menu
// (> = < ≤ ≥) and a free value. It only edits: the host owns the operator holder, the value's
// text and the focus node, and decides what a change means. Its own state is the focused flag,
// which follows the host's focus node.
#include "base/refresh_hub.h"
#include "base/value_notifier.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVariantAnimation;

namespace tavo {

class TextInputFocusNode;

class OperatorValueEditor : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kLookMs = 150;
    static constexpr double kCompactBelow = 32;
    static constexpr int kDividerHeight = 14;

    struct Options {
        ValueNotifier<QString>* op = nullptr; // the host's
        QString hint;
        std::optional<double> width;
        double height = 32;
        TextInputFocusNode* focusNode = nullptr; // the host's
        QString text;                           // the value to begin with
        std::function<void()> onValueChanged;
        std::function<void(const QString&)> onOperatorChanged;
        std::function<void()> onSubmitted;
        std::optional<QString> label;
    };

    struct Sizes {
        double menuItemHeight;
        double menuTextSize;
        double arrowSize;
        double operatorPadding;
        double hintSize;
        double valuePadding;
        double cursorHeight;
    };
    static Sizes sizesFor(double height);

    // (code, shown as) in menu order.
    static const QList<QPair<QString, QString>>& operators();
    // ">=" as "≥", "<=" as "≤", any other code unchanged.
    static QString displayText(const QString& code);

    explicit OperatorValueEditor(Options options, QWidget* parent = nullptr);
    ~OperatorValueEditor() override;

    bool isCompact() const { return m_options.height < kCompactBelow; }
    bool isFocused() const { return m_focused; }
    // Another node from the host: the editor follows that one from now on.
    void setFocusNode(TextInputFocusNode* node);

    QLineEdit* valueField() const { return m_value; }
    QToolButton* operatorButton() const { return m_button; }
    QLabel* labelWidget() const { return m_label; }
    QWidget* labelDivider() const { return m_labelDivider; }
    // The menu as it is about to open (tests pick from it).
    QMenu* buildMenu();
    void pickOperator(const QString& code);

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void followFocus();
    void syncOperator();
    void fitWidth();

    Options m_options;
    bool m_focused = false;
    double m_focusLevel = 0;
    QPointer<TextInputFocusNode> m_node;
    QMetaObject::Connection m_nodeConnection;
    QLabel* m_label = nullptr;
    QWidget* m_labelDivider = nullptr;
    QToolButton* m_button = nullptr;
    QWidget* m_valueDivider = nullptr;
    QLineEdit* m_value = nullptr;
    QVariantAnimation* m_anim = nullptr;
};

} // namespace tavo
