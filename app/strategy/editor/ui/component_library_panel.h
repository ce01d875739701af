#pragma once
// The canvas editor's component library: a header with the search field, the body (the category
// tabs and the selected category's cards, or while searching the matches of every category) and
// a footer hint. Beside the rule sets it stands framed, 268 wide; in the compact sheet it is
// embedded. The query and the category live in the editor state, so the sheet opens as it was.
// The cards are painted by one widget, so a keystroke over a large catalogue lays out and paints
// only what shows.
#include "base/refresh_hub.h"
#include "strategy/editor/component_library.h"
#include "strategy/editor/strategy_editor_state.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class EditorChip;
class ElidedLabel;
class WrapLayout;

inline constexpr int kLibraryPanelWidth = 268;
inline constexpr int kLibraryHoverWaitMs = 650;
// A tab that gains or loses the selection blends its colours over this time.
inline constexpr int kLibraryTabBlendMs = 150;

// indicator the theme's accent, operator the scheme's accent, logic purple, constant grey; a
// boolean component amber.
QColor componentCardColor(const StrategyComponent& component);
// What a dragged card looks like: its label in white bold on the card's colour.
struct CanvasDragLook;
CanvasDragLook componentDragLook(const StrategyComponent& component);

// The description under a card: "💡 " and the label, the description and, with an example, its
// heading and the example in a monospaced face.
class ComponentHoverBox : public QWidget {
    Q_OBJECT
public:
    explicit ComponentHoverBox(QWidget* parent = nullptr);
    void showFor(const StrategyComponent& component, const QColor& color, const QPoint& globalTopLeft);
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_desc; }
    QLabel* exampleHeading() const { return m_exampleHeading; }
    QLabel* exampleLabel() const { return m_example; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_desc;
    QLabel* m_exampleHeading;
    QLabel* m_example;
    QColor m_color;
};

// The cards of a list of catalogue entries, wrapped 6 apart both ways.
class ComponentCardGrid : public QWidget {
    Q_OBJECT
public:
    explicit ComponentCardGrid(QWidget* parent = nullptr);
    // The catalogue the entries point into (a copy taken at the panel's build).
    void setEntries(const QList<StrategyComponent>* catalogue, QList<int> entries);
    const QList<int>& entries() const { return m_entries; }
    // The shown card's box, by its place among the entries.
    QRect cardRect(int position) const;
    // The place among the entries of the card under the point, -1 for none.
    int positionAt(const QPoint& point) const;
    const StrategyComponent* componentAt(int position) const;
    // The card being dragged is drawn at 25 %.
    void setDraggedPosition(int position);
    ComponentHoverBox* hoverBox() const { return m_hover; }
    // Card widths depend on the font: measured again after a refresh.
    void invalidateMetrics();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // A drag begins from this card (press and move): the editor's drag machinery takes it.
    std::function<void(const StrategyComponent& component, int position)> onDragStart;

Q_SIGNALS:
    void cardDoubleClicked(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int cardWidth(int entry) const;
    // Places the cards for a width; returns the height they take.
    int arrange(int width, QList<QRect>* out) const;
    void relayout();
    void hoverAt(int position);
    void hideHover();

    const QList<StrategyComponent>* m_catalogue = nullptr;
    QList<int> m_entries;
    QList<QRect> m_rects;
    mutable QHash<int, int> m_widths;
    int m_laidOutWidth = -1;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_dragged = -1;
    QPoint m_pressPos;
    QTimer m_hoverTimer;
    ComponentHoverBox* m_hover;
};

class ComponentLibraryPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ComponentLibraryPanel(StrategyEditorState* state, bool embedded, QWidget* parent = nullptr);

    bool isEmbedded() const { return m_embedded; }
    QLabel* titleLabel() const { return m_title; }
    QLineEdit* searchField() const { return m_search; }
    QAction* clearAction() const { return m_clearAction; }
    QLabel* countLabel() const { return m_count; }
    QWidget* tabsArea() const { return m_tabsArea; }
    QList<EditorChip*> tabs() const { return m_tabs; }
    ComponentCardGrid* grid() const { return m_grid; }
    QWidget* noMatchView() const { return m_noMatch; }
    QLabel* noMatchLabel() const { return m_noMatchText; }
    ElidedLabel* footerHint() const { return m_footer; }
    // The tab of the selected category, -1 when none is highlighted.
    int selectedTab() const;
    const QList<StrategyComponent>& catalogue() const { return m_catalogue; }

    void refresh() override;
    // Re-reads the catalogue, the query and the category.
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildTabs();
    void styleTabs();
    void showBody();

    QPointer<StrategyEditorState> m_state;
    bool m_embedded;
    QList<StrategyComponent> m_catalogue;
    std::optional<quint64> m_revision;
    QList<LibraryCategory> m_categories;
    LibrarySearchIndex m_index;
    QWidget* m_headerIcon;
    QLabel* m_title;
    QLineEdit* m_search;
    QAction* m_searchAction;
    QAction* m_clearAction;
    QScrollArea* m_scroll;
    QLabel* m_count;
    QWidget* m_tabsArea;
    WrapLayout* m_tabsLayout;
    QList<EditorChip*> m_tabs;
    QWidget* m_divider;
    ComponentCardGrid* m_grid;
    QWidget* m_noMatch;
    QWidget* m_noMatchIcon;
    QLabel* m_noMatchText;
    QWidget* m_footerIcon;
    ElidedLabel* m_footer;
    // What the body shows now: a change of neither leaves it as it is.
    std::optional<QString> m_shownQuery;
    std::optional<QString> m_shownCategory;
    // The tab highlighted when the tabs were last styled (none yet: nothing blends).
    std::optional<int> m_styledTab;
};

} // namespace tavo
