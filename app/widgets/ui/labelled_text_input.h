#pragma once
// A pill with a short label, a thin separator and a small centred input, for short numeric
// parameters inside parameter rows. The label and the outline take the accent colour while
// the input has the focus.
#include "base/refresh_hub.h"
#include "widgets/ui/compact_text_field.h"

#include <QWidget>
#include <optional>

class QLineEdit;

namespace tavo {

class BoxShadowEffect;

class LabelledTextInput : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        QString label;
        // Not shown when empty or equal to the label.
        QString hint;
        // The input's width is derived from it (see inputWidthFor).
        std::optional<double> width;
        KeyboardType keyboardType = KeyboardType::Text;
        double height = 32;
    };

    explicit LabelledTextInput(Options options, QWidget* parent = nullptr);

    // The input, which holds the text (owners read it and listen to textChanged).
    QLineEdit* input() const { return m_input; }
    bool inputHasFocus() const;

    // (width − 16) clamped to 34..70, or 40 without a width.
    static int inputWidthFor(std::optional<double> width);

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void onFocusChanged();

    Options m_options;
    QLineEdit* m_input = nullptr;
    BoxShadowEffect* m_glow = nullptr;
};

} // namespace tavo
