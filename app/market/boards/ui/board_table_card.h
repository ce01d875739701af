#pragma once
// The card a board table stands in (corner radius 10, a thin border, the slate colour at 50 % in
// dark mode or white), holding the header band and the scrolling rows with the compliance strip
// as their last item; the layout (one column or two halves) is chosen from the card's width at
// every layout. And the empty box with the same frame that stands in for an empty list.
#include "base/refresh_hub.h"
#include "market/boards/ui/board_rows_view.h"

#include <QWidget>

class QScrollArea;

namespace tavo {

class BoardTableHeader;
class BoardViewState;
class DisclaimerBanner;

inline constexpr qreal kBoardCardRadius = 10;
// The card's frame in the rectangle.
void paintBoardCardFrame(QPainter& painter, const QRectF& rect, bool dark);

class BoardTableCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit BoardTableCard(BoardViewState* state, QWidget* parent = nullptr);

    void setRows(BoardRows rows);
    bool isWide() const;
    BoardTableHeader* header() const { return m_header; }
    BoardRowsView* view() const { return m_view; }
    QScrollArea* scrollArea() const { return m_scroll; }
    DisclaimerBanner* footer() const { return m_footer; }

    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    BoardTableHeader* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    BoardRowsView* m_view = nullptr;
    DisclaimerBanner* m_footer = nullptr;
};

class BoardEmptyBox : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit BoardEmptyBox(QWidget* parent = nullptr);
    // Simplified Chinese; shown through localizeText.
    void setText(const QString& text);
    QString text() const;

    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace tavo
