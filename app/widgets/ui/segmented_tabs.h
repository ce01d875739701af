#pragma once
// A segmented selector over (value, label) pairs: a pill-shaped track, a thumb that slides to the
// selected segment and one label per segment. The owner passes the selected value and sets the
// new one from onChanged; a tap on the selected segment does nothing.
#include "base/refresh_hub.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace tavo {

class SegmentedTabs : public QWidget, public Refreshable {
    Q_OBJECT
public:
    using Entries = QList<QPair<QVariant, QString>>;

    struct Options {
        // In display order; labels in simplified Chinese (shown through localizeText).
        Entries options;
        QVariant selected;
        std::function<void(const QVariant&)> onChanged;
        // Each segment this wide (the control is count × width + 6.6); else the width is shared.
        std::optional<double> segmentWidth;
        double height = 28;
        double fontSize = 12;
    };

    // Track outline (0.8) and inner padding (2.5), on both sides.
    static constexpr double kChrome = 6.6;

    explicit SegmentedTabs(Options options, QWidget* parent = nullptr);

    void setSelected(const QVariant& value);
    QVariant selected() const { return m_options.selected; }
    void setEntries(const Entries& entries);
    const Entries& entries() const { return m_options.options; }
    // The first entry whose value equals the selected value, clamped; 0 when none matches.
    int selectedIndex() const;

    double segmentWidth() const;
    QRectF segmentRect(int index) const;
    // The thumb as drawn now (it slides over 200 ms).
    QRectF thumbRect() const;

    // The focus ring shows while the keyboard brought the focus or uses it.
    bool showsFocusRing() const;

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose(int index);
    int indexAt(const QPointF& pos) const;
    void moveThumb(bool animate);

    Options m_options;
    double m_thumbPos = 0;    // in segments
    int m_labelFrom = 0;      // the label that was emphasised before the last change
    double m_labelBlend = 1;  // 0 → m_labelFrom emphasised, 1 → the selected one
    int m_hover = -1;
    int m_pressed = -1;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_thumbAnim = nullptr;
    QVariantAnimation* m_labelAnim = nullptr;
};

} // namespace tavo
