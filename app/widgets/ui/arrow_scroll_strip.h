#pragma once
// A row of items (chips, tabs) that scrolls sideways when it is wider than its room: an arrow
// button at each end then shows that there is more and steps to the next hidden item (or, where
// there is no room for arrows, the row fades out at an end with more behind it and its owner
// offers the items another way); the wheel scrolls it too. An item it is told to keep in view
// (the chosen tab) stays in view whenever the row or its room changes.
#include "base/refresh_hub.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QScrollArea;

namespace tavo {

class ArrowScrollStrip : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kArrowWidth = 22;
    static constexpr int kFadeWidth = 28;
    enum class Ends { Arrows, Fades };

    explicit ArrowScrollStrip(QWidget* parent = nullptr, Ends ends = Ends::Arrows);

    // The row the items go into, left to right; a stretch after them keeps them at the left.
    QHBoxLayout* row() const { return m_row; }
    // Puts an item (a child of content()) into the row at that place and shows it at once, so
    // the row's width counts it before the event loop runs.
    void insertItem(int index, QWidget* item);
    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QAbstractButton* leftArrow() const { return m_left; }
    QAbstractButton* rightArrow() const { return m_right; }

    // Scrolls the least that shows the item whole (it must be in the row).
    void ensureVisible(QWidget* item);
    // The item that stays in view from now on (none: the row keeps where it was scrolled to).
    void keepInView(QWidget* item);
    // Whether the items are wider than the room.
    bool overflows() const { return m_overflows; }
    // Whether an end fades out (more lies behind it); Fades only.
    bool fadesLeft() const { return m_fadeLeft; }
    bool fadesRight() const { return m_fadeRight; }
    // Whether the item lies wholly inside the room shown.
    bool isShownWhole(QWidget* item) const;
    // The arrows' steps: the next item hidden past that end comes whole into view.
    void stepLeft();
    void stepRight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void overflowChanged(bool overflows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The arrows when the row overflows, and the row at its natural width (at least the room's)
    // with its items placed.
    void placeParts();
    void relayout();
    void scrollToShow(QWidget* item);
    void updateEnds();
    QList<QWidget*> items() const;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_row = nullptr;
    QAbstractButton* m_left = nullptr;
    QAbstractButton* m_right = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QPointer<QWidget> m_keep;
    Ends m_ends;
    bool m_overflows = false;
    bool m_fadeLeft = false;
    bool m_fadeRight = false;
    int m_naturalWidth = -1;
};

} // namespace tavo
