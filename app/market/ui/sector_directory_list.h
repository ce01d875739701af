#pragma once
// The rows of the sector directory: a model over the visible entries and the list that paints
// them (name, kind badge, member count, flow chip, an open-in-new mark). The row under the pointer
// is boxed in the accent colour; moving the pointer repaints only the row it left and the one it
// reached.
#include "market/overview/sector_entry.h"
#include "market/ui/keyed_row_list.h"

#include <QAbstractListModel>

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

class SectorDirectoryList : public KeyedRowList {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;

    // hovered: the symbol of the row under the pointer ("" for none), set here and followed.
    SectorDirectoryList(ValueNotifier<QString>& hovered, QWidget* parent = nullptr);
    SectorDirectoryModel* rows() const { return m_model; }
    void setRows(const QList<SectorEntry>& all, const QList<int>& rows);

protected:
    QString keyOf(int row) const override;
    void paintRow(QPainter& painter, const QRectF& box, int row) const override;

private:
    SectorDirectoryModel* m_model;
};

} // namespace tavo
