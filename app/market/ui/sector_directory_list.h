#pragma once
// The rows of the sector directory: a model over the visible entries and the list that paints
// them (name, kind badge, member count, flow chip, an open-in-new mark). The row under the pointer
// is boxed in the accent colour; moving the pointer repaints only the row it left and the one it
// reached.
#include "base/value_notifier.h"
#include "market/overview/sector_entry.h"

#include <QAbstractListModel>
#include <QListView>

namespace tavo {

class SectorDirectoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // The entries shown: positions in `all`, in their order.
    void setRows(const QList<SectorEntry>& all, const QList<int>& rows);
    const SectorEntry* entry(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the name; user role: the symbol.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SectorEntry> m_all;
    QList<int> m_rows;
};

// How a row reads.
void paintSectorDirectoryRow(QPainter& painter, const QRectF& row, const SectorEntry& entry, bool hovered);

class SectorDirectoryList : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;

    // hovered: the symbol of the row under the pointer ("" for none), set here and followed.
    SectorDirectoryList(ValueNotifier<QString>& hovered, QWidget* parent = nullptr);
    SectorDirectoryModel* rows() const { return m_model; }
    void setRows(const QList<SectorEntry>& all, const QList<int>& rows);
    QRect rowRect(int row) const;
    int rowWidth() const;

Q_SIGNALS:
    void rowTapped(int row);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hoverRow(int row);
    void followHover();
    int rowOfSymbol(const QString& symbol) const;
    void updateRow(int row);

    ValueNotifier<QString>& m_hovered;
    SectorDirectoryModel* m_model;
    int m_hoverRow = -1;      // the row drawn hovered
    int m_pointerRow = -1;    // the row under the pointer
    int m_hintRow = -1;
    int m_pressedRow = -1;
};

} // namespace tavo
