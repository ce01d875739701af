#pragma once
// The sector panorama directory: every industry and concept board of the catalogue with its net
// main-force flow and its member count, narrowed by a search text and a level, sorted three ways;
// a row opens that board's constituents above the directory.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tavo {

class BoardChoiceChip;
class SectorCatalogService;
class SectorDirectoryList;
class SegmentedTabs;
class ThemeDirectoryState;
class ThemeStocksDialog;
enum class SectorSortOrder;

class ThemeDirectoryDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 220;
    static constexpr int kPanelWidth = 760;
    static constexpr int kPanelHeight = 580;
    enum class Body { Loading, Message, NoMatch, List };

    // initialLevel: "all", "parent" or "child". The catalogue singleton when none is given.
    ThemeDirectoryDialog(QWidget* context, const QString& initialLevel, SectorCatalogService* catalogue = nullptr);

    ThemeDirectoryState& state() { return *m_state; }
    Body body() const;
    QString bodyText() const;
    QLabel* countChip() const { return m_count; }
    QLineEdit* searchField() const { return m_search; }
    QAbstractButton* clearButton() const;
    QAbstractButton* closeButton() const;
    SegmentedTabs* levelTabs() const { return m_levels; }
    BoardChoiceChip* sortChip(SectorSortOrder order) const;
    SectorDirectoryList* list() const { return m_list; }

    // The board of a visible row in its constituents view, above the directory.
    ThemeStocksDialog* openRow(int row);

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildToolbar(QWidget* parent);
    QWidget* buildBody(QWidget* parent);
    void sync();

    ThemeDirectoryState* m_state;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_searchBox = nullptr;
    QLabel* m_searchIcon = nullptr;
    QLineEdit* m_search = nullptr;
    QAbstractButton* m_clear = nullptr;
    SegmentedTabs* m_levels = nullptr;
    QList<BoardChoiceChip*> m_sortChips;
    QList<QWidget*> m_hairlines;
    QStackedWidget* m_body = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_noMatch = nullptr;
    SectorDirectoryList* m_list = nullptr;
    std::uint64_t m_shownGeneration = 0;
};

// Plays the light haptic, then opens the directory over a black barrier at 55 % ("ThemeDirectoryDialog"),
// growing from its centre while it fades in over 220 ms.
ThemeDirectoryDialog* showThemeDirectoryDialog(QWidget* context, const QString& initialLevel);

} // namespace tavo
