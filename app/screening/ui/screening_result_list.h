#pragma once
// The hit list of a screening page's left column: an optional header, then a spinner (a run in
// progress and no hits yet), the list of hits (hits, or no filter), or the empty state of a
// filtered-out list with "清除所有筛选". Controlled: the page owns the hits, the selection and the
// actions. Every selection plays the light haptic and reports the hit's code; a right click opens
// the stock menu.
#include "base/refresh_hub.h"
#include "screening/screening_result.h"
#include "screening/ui/hit_title_row.h"

#include <QAbstractListModel>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QStackedLayout;

namespace tavo {

class GradientButton;
class ProgressSpinner;
class SelectableList;
class SelectableListController;

class ScreeningHitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setHits(QList<ScreeningHit> hits);
    const QList<ScreeningHit>& hits() const { return m_hits; }
    const ScreeningHit* hit(int row) const { return row >= 0 && row < m_hits.size() ? &m_hits[row] : nullptr; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ScreeningHit> m_hits;
};

class ScreeningResultList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Body { Spinner, List, Empty };

    struct Options {
        SelectableListController* controller = nullptr;
        QWidget* header = nullptr; // taken over
        // The title row's input for a hit (the detail row follows from it).
        std::function<HitTitleRow::Input(const ScreeningHit& hit, bool selected)> rowInput;
        std::function<void(const QString& code)> onRowSelected;
        std::function<void()> onClearFilters;
    };

    explicit ScreeningResultList(Options options, QWidget* parent = nullptr);

    void setHits(const QList<ScreeningHit>& hits);
    void setLoading(bool loading);
    void setFiltersActive(bool active);
    // What the row menu needs.
    void setMenuContext(const QDate& baseDate, const QString& sourceKey, QWidget* chartBoundary, bool chartHasData);

    static Body bodyFor(bool loading, bool hasHits, bool filtersActive);
    Body body() const { return bodyFor(m_loading, !m_model->hits().isEmpty(), m_filtersActive); }
    const QList<ScreeningHit>& hits() const { return m_model->hits(); }
    // The hit of a shown row (after the list's own search), none outside.
    const ScreeningHit* shownHit(int row) const;

    SelectableList* list() const { return m_list; }
    ProgressSpinner* spinner() const { return m_spinner; }
    QWidget* emptyState() const { return m_empty; }
    GradientButton* clearButton() const { return m_clear; }
    // The six entries, in order.
    void buildRowMenu(QMenu& menu, const ScreeningHit& hit);

    void refresh() override;

private:
    void syncBody();

    Options m_options;
    ScreeningHitListModel* m_model = nullptr;
    bool m_loading = false;
    bool m_filtersActive = false;
    QDate m_baseDate;
    QString m_sourceKey;
    QPointer<QWidget> m_chartBoundary;
    bool m_chartHasData = false;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    SelectableList* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    GradientButton* m_clear = nullptr;
};

} // namespace tavo
