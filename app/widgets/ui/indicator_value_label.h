#pragma once
// A labelled parameter field of the screening panels. Collapsed, it is one labelled pill with a
// small input; expanded (or around a view of the caller's own) it is a row: the label in grey, an
// 8 gap, then the input or that view, which fill the row when expanded behind an 80-wide label.
#include "base/refresh_hub.h"
#include "widgets/ui/compact_text_field.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace tavo {

class LabelledTextInput;

class IndicatorValueLabel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr double kDefaultHeight = 32;
    static constexpr int kExpandedLabelWidth = 80;
    static constexpr int kLabelGap = 8;
    static constexpr double kLabelSize = 14;

    struct Options {
        QString label;
        // None when empty; the row's input then shows the label as its hint.
        QString hint;
        std::optional<double> fieldWidth;
        KeyboardType keyboardType = KeyboardType::Number;
        // 32 when absent.
        std::optional<double> height;
        bool expanded = false;
        // The value's text to begin with.
        QString text;
        // Shown in place of the input, and taken over; without one the field makes its input.
        QWidget* customChild = nullptr;
    };

    explicit IndicatorValueLabel(Options options, QWidget* parent = nullptr);

    // The value's text holder (owners read and set its text and listen to textChanged); null
    // when a custom child stands in its place.
    QLineEdit* input() const;
    // The collapsed form's pill, else null.
    LabelledTextInput* labelledInput() const { return m_labelled; }
    // The row's input, else null.
    CompactTextField* field() const { return m_field; }
    // The row's label, else null.
    QLabel* labelWidget() const { return m_label; }
    QWidget* customChild() const { return m_options.customChild; }
    bool isExpanded() const { return m_options.expanded; }

    void refresh() override;

private:
    Options m_options;
    LabelledTextInput* m_labelled = nullptr;
    CompactTextField* m_field = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace tavo
