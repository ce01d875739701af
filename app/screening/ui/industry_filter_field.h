#pragma once
// The compact field of the industry filter: the chosen industry with its hits in view and in all
// ("3/5"), or "行业筛选" without one. A tap opens the industry picker; a pick closes it and is
// reported (none for every industry); closing the picker without a pick reports nothing.
#include "base/refresh_hub.h"
#include "screening/industry_count.h"
#include "screening/ui/industry_picker_dialog.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace tavo {

class IndustryFilterField : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 150;

    struct Options {
        QList<IndustryCount> inView; // hits left after the tag filter
        QList<IndustryCount> all;    // every hit
        std::optional<QString> filter;
        std::function<void(const std::optional<QString>&)> onChanged;
        bool expand = false; // the label takes the free width
        double height = 28;
    };

    explicit IndustryFilterField(Options options, QWidget* parent = nullptr);

    void setCounts(QList<IndustryCount> inView, QList<IndustryCount> all);
    void setFilter(std::optional<QString> filter);
    const std::optional<QString>& filter() const { return m_options.filter; }

    // The label as shown, and the pill ("3/5") while a filter is set.
    QString labelText() const;
    std::optional<QString> pillText() const;
    bool isHovered() const { return m_hovered; }

    // Plays the light haptic and presents the picker (the one already open, if any).
    IndustryPickerDialog* openPicker();
    IndustryPickerDialog* picker() const { return m_picker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Look {
        QColor background;
        QColor border;
        QColor text;
    };
    Look targetLook() const;
    Look currentLook() const;
    void animateFrom(const Look& from);
    QFont labelFont() const;
    QFont pillFont() const;
    double contentWidth() const;

    Options m_options;
    bool m_hovered = false;
    bool m_pressed = false;
    QPointer<IndustryPickerDialog> m_picker;
    QVariantAnimation* m_animation;
    Look m_from;
    double m_progress = 1;
};

} // namespace tavo
