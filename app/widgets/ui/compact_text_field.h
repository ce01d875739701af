#pragma once
// The compact single-line field of forms and parameter panels: codes, numbers and short names in
// tabular figures, filled with a muted tint, outlined in the border colour and in the accent
// colour while focused. The field is its own text holder: owners read and set its text and
// listen to textChanged.
#include "base/refresh_hub.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>

namespace tavo {


enum class KeyboardType { Text, Number, Decimal };
enum class InputAction { Unspecified, Done, Search, Next };

class CompactTextField : public QLineEdit, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        QString hint;
        std::optional<double> width;
        KeyboardType keyboardType = KeyboardType::Text;
        Qt::Alignment alignment = Qt::AlignLeft;
        std::function<void(const QString&)> onSubmitted;
        // The owner's node (the owner keeps it); without one the field makes its own, labelled
        // "StyledTextField", and deletes it with itself.
        TextInputFocusNode* focusNode = nullptr;
        InputAction inputAction = InputAction::Unspecified;
        std::optional<double> height;
    };

    explicit CompactTextField(Options options, QWidget* parent = nullptr);

    TextInputFocusNode* focusNode() const { return m_node; }
    bool ownsFocusNode() const { return m_ownsNode; }
    // The corner radius in use: the theme's radiusMd, or UiRadii::medium when a height is set.
    qreal cornerRadius() const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Options m_options;
    QPointer<TextInputFocusNode> m_node;
    bool m_ownsNode = false;
};

} // namespace tavo
