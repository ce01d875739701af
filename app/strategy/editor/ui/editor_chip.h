#pragma once
// The painted chips and small buttons of the strategy editor: an optional icon (or a progress
// ring while busy) and one line of text in a rounded box. Setting the same content again does
// not repaint, so a rebuild of the editor touches only what changed.
#include "widgets/ui/material_icon.h"

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace tavo {

struct EditorChipLook {
    QColor ink;
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double radius = 12;
    double fontSize = 12;
    int weight = 600;
    bool mono = false;
    int padding = 10;
    int height = 26;
    int iconSize = 14;
    bool operator==(const EditorChipLook&) const = default;
};

class EditorChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit EditorChip(QWidget* parent = nullptr);

    void setContent(MaterialIconName icon, const QString& text, MaterialIconName trailing = MaterialIconName());
    void setLook(const EditorChipLook& look);
    // The colours blend from the ones shown now to the new look's over blendMs; a chip that had
    // no look yet takes the new one at once.
    void setLook(const EditorChipLook& look, int blendMs);
    // The look to be reached; shownLook() is what is painted now, mid-blend included.
    const EditorChipLook& look() const { return m_look; }
    EditorChipLook shownLook() const;
    bool isBlending() const;
    // A progress ring in place of the icon.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Shown as usual but a tap does nothing.
    void setInert(bool inert);
    bool isInert() const { return m_inert; }
    MaterialIconName icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont chipFont() const;

    MaterialIconName m_icon = MaterialIconName();
    MaterialIconName m_trailing = MaterialIconName();
    EditorChipLook m_look;
    bool m_hasLook = false;
    // The colours a blend starts from, and how far it has come (1: none running).
    EditorChipLook m_from;
    double m_blend = 1;
    QVariantAnimation* m_blendAnimation = nullptr;
    bool m_busy = false;
    bool m_inert = false;
    bool m_hovered = false;
};

} // namespace tavo
