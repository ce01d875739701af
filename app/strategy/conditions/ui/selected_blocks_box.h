#pragma once
// The box of the blocks assembled so far: a heading with "清空", the blocks as chips that wrap
// onto further lines, or an example while the row is empty. It reads the chips' gestures and asks
// its owner for the change: a click on a close mark removes that block; a press held 140 ms picks
// a block up (a ghost copy follows the pointer, the chip stays faded) and a release over another
// chip moves it there. The drag stays inside the window: no platform drag and drop, whose nested
// event loop would hold up everything else while a block is carried.
#include "base/refresh_hub.h"
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/condition_token.h"

#include <QList>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tavo {

class AssembledBlockChip;
class WrapLayout;

class SelectedBlocksBox : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // How long a press is held before the block is picked up (shorter than a platform long press).
    static constexpr int kHoldMs = 140;

    explicit SelectedBlocksBox(const PickerContext& context, QWidget* parent = nullptr);

    void setBlocks(const QList<ConditionToken>& blocks);
    const QList<AssembledBlockChip*>& chips() const { return m_chips; }
    QLabel* heading() const { return m_heading; }
    QPushButton* clearButton() const { return m_clear; }
    QLabel* exampleLabel() const { return m_example; }
    // The box's outline as drawn now.
    QColor outlineColor() const;

    bool isDragging() const { return m_dragging; }
    int dragSource() const { return m_dragging ? m_press.index : -1; }
    int dropTarget() const { return m_target; }
    AssembledBlockChip* ghost() const { return m_ghost; }

    void refresh() override;

Q_SIGNALS:
    void removeRequested(int index);
    void clearRequested();
    void moveRequested(int from, int to);
    // A block was picked up.
    void dragStarted(int index);
    // The chips were laid out anew (where they are may have changed).
    void chipsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Press {
        int index = -1;
        QPoint global;
        QPoint offset; // where the chip was taken, from its top left
        bool onClose = false;
    };
    void startDrag();
    void updateDrag(const QPoint& global);
    void endDrag();
    int chipAt(const QPoint& global, int except) const;
    void fitBody();

    QColor m_accent;
    bool m_dark;
    PickerPalette m_colors;
    QList<ConditionToken> m_blocks;

    QLabel* m_heading;
    QPushButton* m_clear;
    QLabel* m_example;
    QScrollArea* m_scroll;
    QWidget* m_chipHost;
    WrapLayout* m_wrap;
    QList<AssembledBlockChip*> m_chips;

    Press m_press;
    QTimer m_hold;
    bool m_dragging = false;
    int m_target = -1;
    QPoint m_lastGlobal;
    AssembledBlockChip* m_ghost = nullptr;
};

} // namespace tavo
