#pragma once
// The main shell's top bar, 55 px: the leading group at the left, the trailing group at the right
// and the search field centred over the bar when the bar is at least 980 px wide; narrower, the
// field follows the leading group and a free space, 12 px before the trailing group.
#include "base/refresh_hub.h"

#include <QPointer>
#include <QWidget>

namespace tavo {

class TopBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;
    static constexpr int kCentreFromWidth = 980;
    static constexpr int kSideMargin = 16;
    static constexpr int kGap = 12;

    TopBar(QWidget* leading, QWidget* field, QWidget* trailing, QWidget* parent = nullptr);

    QWidget* leading() const { return m_leading; }
    QWidget* field() const { return m_field; }
    QWidget* trailing() const { return m_trailing; }
    bool centresField() const { return width() >= kCentreFromWidth; }
    // Places the three groups again (the field's width may change while it animates).
    void relayout();

    void refresh() override { update(); }
    QSize sizeHint() const override { return QSize(1200, kHeight); }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_field;
    QPointer<QWidget> m_trailing;
};

} // namespace tavo
