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
#include <QCache>
#include <QDate>
#include <QPixmap>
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

// The shown hits as positions in the page's answer: a filter change hands new positions over the
// same (shared) answer, and no hit is copied.
class ScreeningHitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Every hit of the list, in its order.
    void setHits(const QList<ScreeningHit>& hits);
    // The hits of the answer at these positions, in this order. Returns false when nothing changed.
    bool setRows(const QList<ScreeningHit>& answer, const QList<int>& rows);
    const QList<ScreeningHit>& answer() const { return m_answer; }
    qsizetype size() const { return m_rows.size(); }
    // The position in the answer of a row; -1 outside.
    int answerPosition(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
    const ScreeningHit* hit(int row) const
    {
        const int at = answerPosition(row);
        return at >= 0 ? &m_answer[at] : nullptr;
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ScreeningHit> m_answer;
    QList<int> m_rows;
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
        // Rows painted once and then copied from their image (off: painted in every frame).
        bool rowImages = true;
    };

    explicit ScreeningResultList(Options options, QWidget* parent = nullptr);

    void setHits(const QList<ScreeningHit>& hits);
    // The hits of the answer at these positions (what a page's filters keep).
    void setRows(const QList<ScreeningHit>& answer, const QList<int>& rows);
    // Whatever the row painter's input depends on besides the hit and its selection (the period,
    // the base date, the tag table): a change repaints the rows instead of reusing their images.
    void setRowLookKey(const QString& key);
    void setLoading(bool loading);
    void setFiltersActive(bool active);
    // What the row menu needs; chartCode: the stock whose bars the chart holds now (none without).
    void setMenuContext(const QDate& baseDate, const QString& sourceKey, QWidget* chartBoundary,
                        const std::optional<QString>& chartCode);

    static Body bodyFor(bool loading, bool hasHits, bool filtersActive);
    Body body() const { return bodyFor(m_loading, m_model->size() > 0, m_filtersActive); }
    qsizetype hitCount() const { return m_model->size(); }
    // The list's width at which every hit of the answer shows its rows whole (0 without hits).
    int widthToFitRows() const;
    // The hit of a shown row (after the list's own search), none outside.
    const ScreeningHit* shownHit(int row) const;

    SelectableList* list() const { return m_list; }
    ProgressSpinner* spinner() const { return m_spinner; }
    QWidget* emptyState() const { return m_empty; }
    GradientButton* clearButton() const { return m_clear; }
    // The six entries, in order.
    void buildRowMenu(QMenu& menu, const ScreeningHit& hit);

    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // How many rows are painted from their stored image (tests).
    int cachedRowImages() const { return m_rowImages.size(); }

private:
    void syncBody();
    void paintRow(QPainter& painter, const QRectF& content, int row, bool selected);
    void dropRowImages();

    Options m_options;
    ScreeningHitListModel* m_model = nullptr;
    bool m_loading = false;
    bool m_filtersActive = false;
    bool m_pointerPress = false; // a press on the rows is being handled (the list taps for it)
    QDate m_baseDate;
    QString m_sourceKey;
    QPointer<QWidget> m_chartBoundary;
    std::optional<QString> m_chartCode;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    SelectableList* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    GradientButton* m_clear = nullptr;

    // A row's painted look, reused while the answer, the look key, the theme and the row's box
    // stay: a frame then only copies images. Keyed by the answer position and the selection.
    struct RowImage {
        QPixmap pixmap;
        QPointF offset; // of the content box within its first device pixel
    };
    QCache<quint64, RowImage> m_rowImages{240};
    // The widest row content of the answer, kept while the answer and the look stay.
    mutable double m_naturalRowWidth = -1;
    QString m_rowLookKey;
    QSizeF m_rowImageSize;
    qreal m_rowImageRatio = 0;
};

} // namespace tavo
