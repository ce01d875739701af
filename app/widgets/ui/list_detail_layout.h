#pragma once
// A list and the detail of its selected item (or, while none is chosen, the select-a-stock
// placeholder) arranged for the window: the list alone on a narrow window, the detail above
// and the list below a horizontal fold, else side by side with a divider or a vertical fold
// between them. It follows its own width, the window's size and the display features.
#include "base/refresh_hub.h"
#include "widgets/list_detail_arrangement.h"

#include <QPointer>
#include <QWidget>

namespace tavo {

class SelectStockPlaceholder;

class ListDetailLayout : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // Takes the list and the detail (either may be null: no list, or the placeholder).
    ListDetailLayout(QWidget* list, QWidget* detail, double listWidth, QWidget* parent = nullptr);
    ~ListDetailLayout() override;

    QWidget* list() const { return m_list; }
    QWidget* detail() const { return m_detail; }
    // Takes the new detail and deletes the previous one; null shows the placeholder.
    void setDetail(QWidget* detail);
    // Hands the detail back to the caller (unparented) and shows the placeholder.
    QWidget* takeDetail();
    SelectStockPlaceholder* placeholder() const { return m_placeholder; }

    double listWidth() const { return m_listWidth; }
    void setListWidth(double width);

    const ListDetailArrangement& arrangement() const { return m_arrangement; }
    // Where the 1-point divider lies; empty when a fold separates the parts or the list is alone.
    QRect dividerRect() const { return m_dividerRect; }

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After every layout pass that moved or resized a part.
    void arranged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void relayout();
    QWidget* detailOrPlaceholder() const;

    QPointer<QWidget> m_list;
    QPointer<QWidget> m_detail;
    SelectStockPlaceholder* m_placeholder = nullptr;
    double m_listWidth = 0;
    ListDetailArrangement m_arrangement;
    QRect m_dividerRect;
    QPointer<QWidget> m_watchedWindow;
    bool m_laidOut = false;
};

} // namespace tavo
