#pragma once
// 收盘复盘: the market's end-of-day review for the latest trading day or a chosen past day. A
// header with the date, the index tiles (the active market value always among them), the market
// thermometer, the volume-and-breadth compass and the five leading and lagging industries. An
// index opens its K-line, an industry its theme tiers; the calendar picks another day.
#include "base/refresh_hub.h"
#include "market/overview/daily_wrap_format.h"
#include "market/overview/daily_wrap_panel_state.h"
#include "widgets/material_icon_name.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tavo {

class ElidedLabel;
class ProgressSpinner;
class PullRefreshArea;

// A small rounded chip: an optional icon and a text in one colour on a faint fill of it.
class WrapChip : public QAbstractButton {
    Q_OBJECT
public:
    WrapChip(const QString& text, const QColor& color, QWidget* parent = nullptr, MaterialIconName icon = {});
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setRadius(qreal radius) { m_radius = radius; }
    void setTextFont(const QFont& font);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    MaterialIconName m_icon;
    QFont m_font;
    qreal m_radius = 8;
};

// The index tiles: a grid of 5, 4 or 2 columns, and the fifth entry as a banner below four.
class WrapIndexSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;
    static constexpr int kBannerHeight = 56;

    explicit WrapIndexSection(QWidget* parent = nullptr);
    void setEntries(const QList<WrapIndexQuote>& entries);
    const QList<WrapIndexQuote>& entries() const { return m_entries; }
    WrapIndexGrid grid() const { return wrapIndexGrid(width(), int(m_entries.size())); }
    // Where entry i stands (the banner for the fifth below four); empty when out of range.
    QRect entryRect(int i) const;
    int entryAt(const QPoint& pos) const;
    // The value text of a tile: the close with one decimal, or "0AMV K线".
    static QString valueText(const WrapIndexQuote& q);
    // Rise red, fall green, amber without a quote.
    static QColor valueColor(const WrapIndexQuote& q, bool dark);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, 0}; }

    std::function<void(int)> onOpen;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintTile(QPainter& p, const QRect& r, const WrapIndexQuote& q, bool hover) const;
    void paintBanner(QPainter& p, const QRect& r, const WrapIndexQuote& q, bool hover) const;
    int tileHeight(int width) const;

    QList<WrapIndexQuote> m_entries;
    int m_hover = -1;
};

// One leading or lagging industry: name and chevron, amount, change, in the card's colour.
class WrapMoverRow : public QAbstractButton {
    Q_OBJECT
public:
    WrapMoverRow(const WrapIndustryMover& mover, const QColor& color, QWidget* parent = nullptr);
    const WrapIndustryMover& mover() const { return m_mover; }
    QColor color() const { return m_color; }
    QString amountText() const;
    QString changeText() const;
    QSize sizeHint() const override { return {240, 38}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrapIndustryMover m_mover;
    QColor m_color;
};

class DailyWrapPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Body { Loading, Empty, Content };

    using DateChanged = std::function<void(const std::optional<QString>&)>;
    DailyWrapPanel(std::optional<QString> historyDate, DateChanged onHistoryDateChanged, ApiGet get = defaultApiGet(),
                   QWidget* parent = nullptr);
    ~DailyWrapPanel() override;

    DailyWrapPanelState& state() const { return *m_state; }
    // The page's date; a different one fetches that day.
    void setHistoryDate(const std::optional<QString>& date);

    Body body() const;
    // The content's width limit for the panel's width, and the layouts it takes.
    static int maxContentWidth(int available) { return available >= 960 ? 1360 : 860; }
    bool twoColumns() const { return m_twoColumns; }
    bool industriesSideBySide() const { return m_sideBySide; }
    QWidget* contentColumn() const { return m_column; }
    PullRefreshArea* scrollArea() const { return m_scroll; }

    // Header.
    QWidget* headerCard() const { return m_header; }
    QString titleText() const;
    bool updateTimeAsChip() const { return m_updateAsChip; }
    QString updateTimeText() const;
    QAbstractButton* latestChip() const { return m_latest; }
    QAbstractButton* calendarChip() const { return m_calendar; }
    ProgressSpinner* headerSpinner() const { return m_spinner; }
    QColor headerBorderColor() const;
    // Index tiles, thermometer, compass, industries.
    WrapIndexSection* indexSection() const { return m_indices; }
    QAbstractButton* thermometerHelp() const { return m_help; }
    QColor thermometerColor() const;
    QLabel* scoreLabel() const { return m_score; }
    WrapChip* levelChip() const { return m_level; }
    WrapChip* netInflowChip() const { return m_netInflow; }
    WrapChip* turnoverChip() const { return m_turnover; }
    // Segment widths of the breadth bar (up, flat, down) as fractions.
    QList<double> breadthShares() const;
    QList<WrapMoverRow*> gainRows() const;
    QList<WrapMoverRow*> lossRows() const;
    QLabel* emptyLabel() const { return m_emptyText; }
    QAbstractButton* reloadButton() const { return m_reload; }

    // Actions.
    void openIndexKline(const QList<WrapIndexQuote>& entries, int index);
    void openIndustryTiers(const WrapIndustryMover& mover);
    void openCalendar();
    void returnToLatest();
    // What the calendar reports: an empty text for the latest day, else yyyy-MM-dd.
    void applyPicked(const QString& picked);

    void refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void buildContent();
    int availableWidth() const;

    QPointer<DailyWrapPanelState> m_state;
    DateChanged m_onDateChanged;
    QStackedWidget* m_stack = nullptr;
    ProgressSpinner* m_loadingSpinner = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QAbstractButton* m_reload = nullptr;
    PullRefreshArea* m_scroll = nullptr;
    QWidget* m_holder = nullptr;
    QWidget* m_column = nullptr;
    bool m_twoColumns = false;
    bool m_sideBySide = false;
    bool m_updateAsChip = false;
    int m_builtFor = -1;

    QWidget* m_header = nullptr;
    QAbstractButton* m_latest = nullptr;
    QAbstractButton* m_calendar = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_update = nullptr;
    WrapIndexSection* m_indices = nullptr;
    QAbstractButton* m_help = nullptr;
    QLabel* m_score = nullptr;
    WrapChip* m_level = nullptr;
    WrapChip* m_netInflow = nullptr;
    WrapChip* m_turnover = nullptr;
    QWidget* m_breadthBar = nullptr;
    QWidget* m_gainCard = nullptr;
    QWidget* m_lossCard = nullptr;
};

} // namespace tavo
