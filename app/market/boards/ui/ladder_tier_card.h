#pragma once
// One tier of the limit-up ladder: a header (title, count badge, the tier's summed seal orders, an
// arrow) whose tap folds the tier, and while open the tier's table laid out as the board tables
// are (one column or pairs by the card's width) without a card, scrolling or footer of its own.
#include "base/refresh_hub.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/overview/limit_pool.h"

#include <QAbstractButton>
#include <QPointer>

namespace tavo {

class BoardTableHeader;
class LimitUpBoardState;

class LadderTierHeader : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    LadderTierHeader(QString title, QString count, QString seal, QColor color, QWidget* parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QSize sizeHint() const override { return QSize(600, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_count;
    QString m_seal;
    QColor m_color;
    bool m_open = true;
};

class LadderTierCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    LadderTierCard(const LadderTier& tier, LimitUpBoardState* state, BoardRows rows, QWidget* parent = nullptr);

    // ≥ 4 #FF334B, 3 #FF6A00, 2 #F59E0B, else #3B82F6.
    static QColor tierColor(int height);

    int tierHeight() const { return m_height; }
    QString title() const { return m_title; }
    QString countText() const { return m_count; }
    QString sealText() const { return m_seal; }
    bool isOpen() const;
    bool isWide() const;
    LadderTierHeader* header() const { return m_header; }
    BoardTableHeader* tableHeader() const { return m_tableHeader; }
    BoardRowsView* view() const { return m_view; }

    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncOpen();
    void syncWide();

    int m_height = 1;
    QString m_title;
    QString m_count;
    QString m_seal;
    QPointer<LimitUpBoardState> m_state;
    LadderTierHeader* m_header = nullptr;
    BoardTableHeader* m_tableHeader = nullptr;
    BoardRowsView* m_view = nullptr;
};

} // namespace tavo
