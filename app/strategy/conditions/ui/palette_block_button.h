#pragma once
// The chips of a block palette (comparators, arithmetic, quick constants): a pill in the colour of
// the block kind it adds, so the palette reads like the row it builds. Also the pill painter the
// assembled blocks share.
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QColor>

namespace tavo {

// A block pill: the kind colour tinted as fill, a border of it at 45 %, the text in it.
struct BlockPillLook {
    QColor kind;
    bool dark = false;
    double fillOpacity = 0.10; // 0.18 in the dark theme
    double borderOpacity = 0.45;
    QColor border;             // invalid: the kind colour at borderOpacity
    double borderWidth = 1.0;
    static BlockPillLook of(const QColor& kind, bool dark);
};
void paintBlockPill(QPainter& painter, const QRectF& rect, const BlockPillLook& look);
// The fill opacity of a block's ghost while it is dragged, on a chip and in a row's list alike.
inline constexpr double kBlockGhostFill = 0.28;
// The ink of text on a pill of that kind colour: the colour itself, deepened on light surfaces.
QColor blockPillInk(const QColor& kind, bool dark);

class PaletteBlockButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    // text shown as given (the caller localises); kind: the colour of the block it adds.
    PaletteBlockButton(const QString& text, const QColor& kind, bool dark, QWidget* parent = nullptr);
    void setDisplayText(const QString& text);
    QString displayedText() const { return text(); }

    QSize sizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_kind;
    bool m_dark;
    bool m_hovered = false;
};

} // namespace tavo
