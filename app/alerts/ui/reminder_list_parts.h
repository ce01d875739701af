#pragma once
// The pieces the rule list and the trigger-record list share: small tinted tags, square icon
// buttons, the amber trigger chip, the empty view, a category page (a pull-to-refresh column of
// cards with the compliance note last) and the list frame itself (the loading mark, the
// category tabs and the four kept-alive pages that the tabs and swipes move between).
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"
#include "widgets/ui/pull_refresh_area.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace tavo {

class DisclaimerBanner;
class ProgressSpinner;
class SegmentedTabs;
class SwipePager;
class TradingMaximEmptyState;

// A small rounded tag: an optional icon and a text in a colour, on a faint tint of it; without a
// colour, the muted ink on a neutral fill.
class TintBadge : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit TintBadge(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    void setIcon(MaterialIconName icon);
    void setFontSize(double size) { m_fontSize = size; refresh(); }
    // Drawn at 60 % (a rule that is off).
    void setDimmed(bool dimmed);
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    MaterialIconName m_icon;
    double m_fontSize = 10;
    bool m_dimmed = false;
};

// A square button of one Material icon on a faint tint of its colour, with a pointer cursor and a
// tooltip after 500 ms.
class SquareIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SquareIconButton(int size, QWidget* parent = nullptr);
    void setGlyph(MaterialIconName icon, const QColor& color);
    MaterialIconName glyph() const { return m_icon; }
    void setToolTipText(const QString& text) { m_tip = text; }
    QString toolTipText() const { return m_tip; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_size;
    MaterialIconName m_icon;
    QColor m_color;
    QString m_tip;
    bool m_hovered = false;
};

// The amber chip of a trigger: a bolt, the text, and the change in its own colour.
class TriggerChip : public QWidget {
    Q_OBJECT
public:
    explicit TriggerChip(QWidget* parent = nullptr);
    void setTexts(const QString& text, const QString& change, const QColor& changeColor);
    void setDimmed(bool dimmed);
    QString text() const { return m_text; }
    QString changeText() const { return m_change; }
    QColor changeColor() const { return m_changeColor; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_change;
    QColor m_changeColor;
    bool m_dimmed = false;
};

// 260 high: a trading maxim, and under it the list's own words for being empty.
class ReminderEmptyView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ReminderEmptyView(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QLabel* messageLabel() const { return m_message; }
    void refresh() override;

private:
    TradingMaximEmptyState* m_maxim = nullptr;
    QLabel* m_message = nullptr;
    QString m_text;
};

// One category page: the cards (or the empty view) and the compliance note last, in a column
// that can be pulled down to reload. The page builds its cards when it is shown and its data
// changed, so hidden pages cost nothing per keystroke.
class ReminderCategoryPage : public PullRefreshArea {
    Q_OBJECT
public:
    // Builds the cards for the page now: none means the empty view.
    using Builder = std::function<QList<QWidget*>(QWidget* parent)>;

    ReminderCategoryPage(QString key, int gap, QWidget* parent = nullptr);
    QString key() const { return objectName(); }
    void setBuilder(Builder builder);
    void setEmptyMessage(const QString& message);
    // The data changed: built again now when shown, else when it is next shown.
    void invalidate();
    void buildNow();
    QList<QWidget*> cards() const { return m_cards; }
    bool showsEmptyView() const;
    ReminderEmptyView* emptyView() const { return m_empty; }
    DisclaimerBanner* disclaimer() const { return m_disclaimer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Builder m_builder;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QWidget*> m_cards;
    ReminderEmptyView* m_empty = nullptr;
    DisclaimerBanner* m_disclaimer = nullptr;
    bool m_dirty = true;
};

// The frame of both lists: the loading mark alone while the first load runs with nothing shown,
// else the category tabs over the four pages. A tab plays the selection click and moves the pages
// over 240 ms, during which a swipe changes nothing; a swipe otherwise takes its page as the
// category. After each load the pages jump to the category's page. A change of the user record
// reloads silently.
class ReminderCategoryList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kCategoryAnimationMs = 240;

    int currentCategory() const { return m_category; }
    bool isLoading() const { return m_loading; }
    bool isCategoryAnimating() const { return m_categoryAnimating; }
    QString searchText() const { return m_search; }
    // The list has been shown and made its first load.
    bool hasStarted() const { return m_started; }
    void setSearchText(const QString& text);
    void selectCategory(int index);
    virtual void load(bool silent) = 0;

    SegmentedTabs* categoryTabs() const { return m_tabs; }
    SwipePager* pager() const { return m_pager; }
    ReminderCategoryPage* page(int index) const;
    ProgressSpinner* loadingMark() const { return m_spinner; }
    bool showsLoadingMarkOnly() const;
    // Put between the tabs and the pages (the record list's information bar).
    void insertAboveSections(QWidget* widget);

    void refresh() override;

protected:
    // keys: the four pages' keys; gap: between cards.
    ReminderCategoryList(const QStringList& keys, int gap, QWidget* parent);
    // The tab labels with their counts (simplified; the tabs localise them).
    virtual QList<QString> categoryLabels() const = 0;
    virtual QString emptyMessage() const = 0;
    // Rules or records held now.
    virtual int rowCount() const = 0;
    // Data, search text or language changed: labels, then every page built again when shown.
    void dataChanged();
    void setLoading(bool loading);
    // A load answered: the pull marks go; after a success, past the next frame, the pager jumps
    // to the category's page.
    void loadFinished(bool ok);
    void showEvent(QShowEvent* event) override;

private:
    void onSwiped(int index);

    int m_category = 0;
    bool m_started = false;
    bool m_loading = true;
    bool m_categoryAnimating = false;
    QString m_search;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    SwipePager* m_pager = nullptr;
    QList<ReminderCategoryPage*> m_pages;
};

} // namespace tavo
