#pragma once
// The body of 题材梯队全景: one theme's tier ladder as three columns (the leaders, the followers,
// the volume leaders), a bar to switch the theme by chip or by a typed name, and a card of the
// theme's figures. A stock opens the K-line dialog walking every stock of the three columns; a
// right click opens its menu. Narrow, the columns become tabs over one column at a time.
#include "base/refresh_hub.h"
#include "market/boards/theme_tier_ladder.h"
#include "market/boards/ui/theme_tier_parts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace tavo {

class ElidedLabel;
class ProgressSpinner;
class RefreshIconButton;
class SegmentedTabs;

// One theme of the theme bar; its look moves to and from the selected one over 180 ms.
class ThemeChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 180;
    ThemeChoiceChip(const QString& name, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // 0 unselected .. 1 selected, as drawn now.
    qreal selection() const { return m_level; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    qreal m_level = 0;
    QVariantAnimation* m_animation = nullptr;
};

// The field of the theme bar: one line with a search icon; Return submits.
class ThemeSearchField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    explicit ThemeSearchField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// One stock of a column.
class ThemeTierItem : public ThemeTierStockView {
    Q_OBJECT
public:
    ThemeTierItem(const ThemeTierStock& stock, QWidget* parent = nullptr);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    std::function<void(const std::optional<QString>& bareCode)> onHover;
    std::function<void()> onTap;
    std::function<void(const QPoint& globalPos)> onMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_highlighted = false;
    bool m_pressed = false;
};

// One column: a card with its header (icon, title, count, subtitle) and its items, or the empty text.
class ThemeTierColumn : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Leading, Following, Volume };
    explicit ThemeTierColumn(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QColor accent() const;
    void setHeader(const QString& title, const QString& subtitle, int count);
    void setHeaderVisible(bool visible);
    // Takes the colours and words of the current theme and language again.
    void restyle();
    bool isHeaderVisible() const;
    // Items made again for these stocks.
    void setStocks(const QList<ThemeTierStock>& stocks, const std::function<void(ThemeTierItem*)>& wire);
    const QList<ThemeTierItem*>& items() const { return m_items; }
    QString title() const;
    QString subtitle() const;
    QString countText() const;
    QLabel* emptyLabel() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QWidget* m_header = nullptr;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    TierPill* m_count = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_empty = nullptr;
    QList<ThemeTierItem*> m_items;
};

class ThemeTierMatrix : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWideColumns = 700;
    static constexpr int kWideBar = 680;
    static constexpr int kSearchWidth = 190;

    enum class Body { Loading, Columns, Empty };

    ThemeTierMatrix(QString symbol, QString name, std::optional<QString> date, std::optional<QStringList> choices,
                    QWidget* parent = nullptr);
    ~ThemeTierMatrix() override;

    // 低空经济, 半导体, 人工智能, 固态电池, 华为概念, 新能源车, 算力租赁, 机器人, 军工装备, 消费电子.
    static const QStringList& defaultHotThemes();

    // Told the symbol and name of every ladder that arrives.
    void setOnThemeLoaded(std::function<void(const QString& symbol, const QString& name)> f) { m_onThemeLoaded = std::move(f); }

    const QString& selectedSymbol() const { return m_symbol; }
    const QString& selectedName() const { return m_name; }
    const std::optional<QString>& date() const { return m_date; }
    const std::optional<ThemeTierLadder>& ladder() const { return m_ladder; }
    bool isLoading() const { return m_loading; }
    bool isFetching() const { return m_inFlight > 0; }
    const std::optional<QString>& errorText() const { return m_error; }
    const std::optional<QString>& highlightedCode() const { return m_highlight; }
    int selectedColumn() const { return m_column; }
    // The view's choices when given and not empty, else defaultHotThemes.
    QStringList themeChoices() const;

    void fetchTierLadder(bool silent = false);
    // What an answer of the request does (the request's callback; tests hand it made-up answers).
    void applyAnswer(const ThemeTierOutcome& outcome);
    // Nothing for the shown name while no fetch runs; else the name by itself is asked for.
    void selectTheme(const QString& name);
    // The field's text trimmed, when not empty, is selected; the field lets the focus go.
    void submitSearch();
    void setHighlightedCode(const std::optional<QString>& bareCode);
    void setSelectedColumn(int column);
    // The K-line dialog on the tapped stock, walking the three columns (repeats kept).
    void openItemKline(const ThemeTierStock& stock);
    QMenu* showItemMenu(const ThemeTierStock& stock, const QPoint& globalPos);

    Body body() const;
    bool columnsWide() const { return m_columnsWide; }
    bool themeBarWide() const { return m_barWide; }
    QWidget* themeBar() const { return m_bar; }
    QList<ThemeChoiceChip*> themeChips() const { return m_chips; }
    ThemeSearchField* searchField() const { return m_search; }
    QWidget* headerCard() const { return m_header; }
    // The header's texts: the name, the symbol (empty when none) and the three values.
    QStringList headerTexts() const;
    QColor heightColor() const;
    RefreshIconButton* refreshButton() const { return m_refresh; }
    QWidget* columnsArea() const { return m_columnsArea; }
    SegmentedTabs* columnTabs() const { return m_tabs; }
    const QList<ThemeTierColumn*>& columns() const { return m_columns; }
    QWidget* emptyView() const { return m_emptyView; }
    QLabel* emptyText() const { return m_emptyText; }
    QAbstractButton* reloadButton() const { return m_reload; }

    void refresh() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildThemeBar();
    void placeThemeBar(bool wide);
    void buildHeader();
    void buildColumns();
    void buildEmptyView();
    void syncAll();
    void syncChips();
    void syncHeader();
    void syncColumns();
    void syncColumnLayout();
    void syncHighlight();
    void syncBody();
    void onRevisionChanged();

    QString m_symbol;
    QString m_name;
    std::optional<QString> m_date;
    std::optional<QStringList> m_choices;
    std::optional<ThemeTierLadder> m_ladder;
    bool m_loading = false;
    int m_inFlight = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_highlight;
    int m_column = 0;
    std::optional<std::int64_t> m_user;
    std::function<void(const QString&, const QString&)> m_onThemeLoaded;
    bool m_columnsWide = true;
    bool m_barWide = true;

    QWidget* m_bar = nullptr;
    QGridLayout* m_barGrid = nullptr;
    TierIcon* m_barIcon = nullptr;
    QLabel* m_barLabel = nullptr;
    QWidget* m_barDivider = nullptr;
    TierStrip* m_chipStrip = nullptr;
    QList<ThemeChoiceChip*> m_chips;
    ThemeSearchField* m_search = nullptr;
    QWidget* m_header = nullptr;
    TierStrip* m_headerStrip = nullptr;
    QLabel* m_headerName = nullptr;
    TierPill* m_headerSymbol = nullptr;
    QList<QLabel*> m_figureLabels;
    QList<QLabel*> m_figureValues;
    RefreshIconButton* m_refresh = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_columnsArea = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    QHBoxLayout* m_columnRow = nullptr;
    QList<ThemeTierColumn*> m_columns;
    TierMessageView* m_emptyView = nullptr;
    QLabel* m_emptyText = nullptr;
    QAbstractButton* m_reload = nullptr;
};

} // namespace tavo
