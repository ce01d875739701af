#pragma once
// The scrolling list of hit cards on the desktop strategy screening page: one widget paints the
// cards in view, so a full-market answer scrolls as lightly as a short one. A click taps a card;
// holding the button down (or the context-menu click) is the long press that opens the stock's
// action sheet. The page owns the hits and the selection and passes them in.
#include "base/refresh_hub.h"
#include "screening/ui/strategy_hit_card.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QList>
#include <QPoint>
#include <optional>
#include <functional>

class QTimer;

namespace tavo {

class StrategyHitCardList : public QAbstractScrollArea, public Refreshable {
    Q_OBJECT
public:
    static constexpr double kCardGap = 8;
    static constexpr int kLongPressMs = 500;

    struct Look {
        bool dark = false;
        QString period = QStringLiteral("101");
        std::optional<QSet<qint64>> allowedTags;
        bool showLatestChange = false;
        bool operator==(const Look&) const = default;
    };

    explicit StrategyHitCardList(QWidget* parent = nullptr);

    void setHits(const QList<ScreeningHit>& hits);
    const QList<ScreeningHit>& hits() const { return m_hits; }
    // -1: no card drawn selected (a narrow window).
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    void setLook(Look look);

    int count() const { return int(m_hits.size()); }
    // The card in the viewport's coordinates (scrolled), and the card at a viewport point (-1: none).
    QRectF cardRect(int index) const;
    int cardAt(const QPoint& viewportPos) const;
    StrategyHitCard::Input cardInput(int index) const;
    // Scrolls as little as needed to show the card whole.
    void ensureVisible(int index);

    void refresh() override;
    QSize sizeHint() const override { return {380, 600}; }

Q_SIGNALS:
    void cardTapped(int index);
    void cardLongPressed(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    double extent() const { return StrategyHitCard::kHeight + kCardGap; }
    void updateScrollRange();
    // The card as an image: scrolling and repaints draw the cards in view from these.
    const QPixmap& cardImage(int index, const QSize& size, qreal dpr);
    void dropImages();

    QList<ScreeningHit> m_hits;
    int m_selected = -1;
    Look m_look;
    QTimer* m_longPress;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_longPressFired = false;
    std::optional<StrategyHitCard::Fonts> m_fonts;
    struct CardImage {
        QPixmap pixmap;
        int generation = 0; // drawn for this generation of the look
    };
    QHash<QString, CardImage> m_images; // by code and selected flag
    int m_generation = 0;
};

} // namespace tavo
