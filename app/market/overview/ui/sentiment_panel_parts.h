#pragma once
// The sentiment panel's smaller parts: the usage guide, the summary cards of the latest point
// (one row of four, or two rows of two where a card would be narrower than 120 px) and the
// chart's legend.
#include "base/refresh_hub.h"
#include "market/overview/sentiment_panel_state.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

class IconButton;

class SentimentGuideCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit SentimentGuideCard(std::function<void()> onClose, QWidget* parent = nullptr);
    IconButton* closeButton() const { return m_close; }
    // The four entries as shown: "title: text".
    QStringList entryTexts() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    IconButton* m_close;
    QList<QLabel*> m_entries;
    QList<QWidget*> m_dots;
};

class SentimentSummaryCardView : public QWidget {
    Q_OBJECT
public:
    explicit SentimentSummaryCardView(QWidget* parent = nullptr);
    void setCard(const SentimentSummaryCard& card);
    const SentimentSummaryCard& card() const { return m_card; }
    QColor color() const;
    // The width that holds the badge beside the value; narrower cards put it beneath.
    int sideBySideWidth() const;
    void setStacked(bool stacked);
    bool stacked() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SentimentSummaryCard m_card;
    bool m_stacked = false;
};

class SentimentSummaryGrid : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kGap = 12;
    static constexpr int kCardHeight = 84;
    // With the badge beneath the value.
    static constexpr int kStackedCardHeight = 104;
    static constexpr int kMinCardWidth = 120;

    explicit SentimentSummaryGrid(QWidget* parent = nullptr);
    void setCards(const QList<SentimentSummaryCard>& cards);
    const QList<SentimentSummaryCardView*>& cards() const { return m_cards; }
    // Two rows of two at a width where four in a row would be narrower than 120 px each.
    static bool twoRowsAt(int width) { return (width - 3 * kGap) / 4.0 < kMinCardWidth; }
    bool showsTwoRows() const { return twoRowsAt(width()); }
    int cardHeight() const { return m_stacked ? kStackedCardHeight : kCardHeight; }

    void refresh() override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {600, kCardHeight}; }
    QSize minimumSizeHint() const override { return {200, kCardHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QList<SentimentSummaryCardView*> m_cards;
    bool m_stacked = false;
};

// Right-aligned entries, each a short bar of its colour and its text.
class SentimentLegend : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Entry {
        QColor color;
        QString text; // simplified; shown localised
    };
    explicit SentimentLegend(QWidget* parent = nullptr);
    void setEntries(QList<Entry> entries);
    const QList<Entry>& entries() const { return m_entries; }
    void refresh() override { update(); }
    QSize sizeHint() const override { return {400, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Entry> m_entries;
};

} // namespace tavo
