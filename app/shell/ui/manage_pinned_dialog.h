#pragma once
// Chooses which strategies are pinned to the sidebar: one row per strategy with a buy condition
// (a tap pins or unpins it), "去选股" per row, "新建选股策略" and "完成". 500 px wide, at most 520 high.
// The rows are read from the shell's lists whenever the dialog refreshes.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class MainShell;

class ManagePinnedStrategiesDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kMaxHeight = 520;

    explicit ManagePinnedStrategiesDialog(MainShell* shell);

    // The row widgets in strategy order (each a button; a click toggles the pin).
    QList<QWidget*> rows() const { return m_rows; }
    QPushButton* goButton(int row) const;
    QLabel* countChip() const { return m_count; }
    QWidget* emptyState() const { return m_empty; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* doneButton() const { return m_done; }
    // Re-reads the shell's lists: every row and the count.
    void refreshContent();
    void toggleRow(int row);

    void refresh() override;

Q_SIGNALS:
    void contentRefreshed();

private:
    QPointer<MainShell> m_shell;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_subtitle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_done = nullptr;
    QWidget* m_close = nullptr;
    QList<QWidget*> m_rows;
    QList<QPushButton*> m_go;
};

} // namespace tavo
