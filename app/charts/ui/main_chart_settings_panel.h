#pragma once
// The main pane's settings: under "主图显示" three tabs, 均线 (trend lines and moving averages),
// 标记 (markers on the main pane) and 标签 (which signal tags show). Every change is stored,
// applied and announced at once; the panel follows the chart-settings revision while open.
#include "base/refresh_hub.h"

#include <QWidget>

class QStackedWidget;
class QLabel;
class QPushButton;

namespace tavo {

class SegmentedTabs;

class MainChartSettingsPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 268;
    // The tab chosen last in this run (never stored); the panel reopens on it.
    static inline int lastSettingsTab = 0;

    // windowHeight limits each page's height to 0.62 of it, within 170..320.
    explicit MainChartSettingsPanel(double windowHeight, QWidget* parent = nullptr);

    int selectedTab() const { return m_selectedTab; }
    void selectTab(int index);
    // Re-reads every value (the revision changed).
    void refresh() override;

    QPushButton* clearAction() const { return m_clear; }
    QPushButton* tagsAction() const { return m_tagsAction; }
    // The tiles and rows, for tests: key "zx_short", "zx_long", "ma_<bit>", "tag_<bit>", "marker_<n>".
    QWidget* control(const QString& key) const;

private:
    QWidget* buildAveragesPage();
    QWidget* buildMarkersPage();
    QWidget* buildTagsPage();
    QWidget* scrollPage(QWidget* content);

    int m_selectedTab = 0;
    double m_pageHeight = 240;
    SegmentedTabs* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_tagsAction = nullptr;
    QList<int> m_tableBits;
    QHash<QString, QWidget*> m_controls;
};

} // namespace tavo
