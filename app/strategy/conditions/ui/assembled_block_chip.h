#pragma once
// One block of the row being assembled: its text on a pill of its kind's colour and a small close
// mark. While it is dragged it stays in place, faded; a chip a drag may drop on wears an accent
// border. The ghost that follows the pointer is a chip of its own, drawn stronger. The chip only
// draws; the selected-blocks box reads the gestures.
#include "strategy/model/condition_token.h"

#include <QColor>
#include <QWidget>

namespace tavo {

class AssembledBlockChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    // kind: the block kind's colour; accent: the drop border; ghost: the copy under the pointer.
    AssembledBlockChip(const ConditionToken& token, QColor kind, QColor accent, bool dark, bool ghost = false,
                       QWidget* parent = nullptr);

    const ConditionToken& token() const { return m_token; }
    QString displayedText() const { return m_text; }
    // Where the close mark takes a click.
    QRect closeRect() const;

    void setDragSource(bool source);
    bool isDragSource() const { return m_dragSource; }
    void setDropTarget(bool target);
    bool isDropTarget() const { return m_dropTarget; }
    // How opaque the chip is drawn (0.3 while it is the drag source).
    double drawnOpacity() const { return m_dragSource ? 0.3 : 1.0; }
    QColor fillColor() const;
    QColor borderColor() const;
    double borderWidth() const { return m_dropTarget ? 1.5 : 1.0; }

    QSize sizeHint() const override;
    // Re-reads the text (the script or the tag names changed).
    void refreshText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ConditionToken m_token;
    QString m_text;
    QColor m_kind;
    QColor m_accent;
    bool m_dark;
    bool m_ghost;
    bool m_dragSource = false;
    bool m_dropTarget = false;
    bool m_closeHovered = false;
};

} // namespace tavo
