/*
 * Shows the hits of a screening answer as a selectable list and swaps in a spinner or an empty
 * state according to the loading flag, the filter flag and the number of rows. Hits travel as one
 * shared answer plus positions into it: setRows hands both to the model, and the list calls back
 * through lambdas that turn a source index into a hit for painting, searching and the menu.
 * Painted rows are kept as images keyed by answer position, so a new answer, look key or theme has
 * to drop them. Selection runs through the controller given in the options, and the actions go out
 * through callbacks.
 */
#include "screening/ui/screening_result_list.h"

#include "platform/haptics.h"
#include "screening/ui/hit_card.h"
#include "widgets/ui/material_icon.h"
#include "stocks/ui/stock_context_menu.h"
#include "text/list_keyword.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/pixel_cache.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace tavo {

// Shows the whole answer by passing its own positions: three hits give rows 0, 1, 2.
void ScreeningHitListModel::setHits(const QList<ScreeningHit>& hits)
{
    QList<int> rows(hits.size());
    std::iota(rows.begin(), rows.end(), 0);
    setRows(hits, rows);
}

// Positions are stored unchecked and hit() indexes the answer with them, so each must lie below
// answer.size(). After a reset, pointers obtained from hit() earlier must not be used.
bool ScreeningHitListModel::setRows(const QList<ScreeningHit>& answer, const QList<int>& rows)
{
    // Compares storage, not contents: an equal list built separately counts as new and resets the
    // view. Two empty lists count as the same answer whether or not they share storage.
    const bool sameAnswer = answer.isSharedWith(m_answer) || (answer.isEmpty() && m_answer.isEmpty());
    if (sameAnswer && rows == m_rows)
        return false;
    // Answer and positions change inside one reset, so a view never reads new positions against
    // the old answer.
    beginResetModel();
    m_answer = answer;
    m_rows = rows;
    endResetModel();
    return true;
}

int ScreeningHitListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ScreeningHitListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which hit() gives null, so no separate check is needed.
    const ScreeningHit* h = hit(index.row());
    if (!h)
        return {};
    if (role == Qt::DisplayRole)
        return h->name;
    if (role == Qt::ToolTipRole)
        return h->code;
    return {};
}

namespace {

// The filter-off glyph in a faint circle.
class EmptyStateIcon : public QLabel {
public:
    explicit EmptyStateIcon(QWidget* parent) : QLabel(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.primary;
        fill.setAlphaF(t.dark ? 0.14 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Inset by one pixel so the smoothed edge of the circle is not cut off at the widget's
        // border.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // Centred by hand in the fixed 64 pixel box: (64 - 24) / 2 = 20.
        paintMaterialIcon(p, QRectF(20, 20, 24, 24), "filter_alt_off", t.textMuted);
    }
};

// matchesListKeyword on the hit's code and name, the keyword prepared once per query.
struct HitKeywordFilter {
    QString query;
    std::optional<ListKeyword> keyword;
    bool operator()(const ScreeningHit& hit, const QString& text)
    {
        // The list asks for every row with the same text, so the keyword is rebuilt only when the
        // text differs. The optional is empty before the first call, which makes even an empty
        // first query build one.
        if (!keyword || text != query) {
            query = text;
            keyword.emplace(text);
        }
        return keyword->matchesAll() || keyword->matches(hit.code, hit.name);
    }
};

} // namespace

ScreeningResultList::ScreeningResultList(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("ScreeningResultList"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (m_options.header) {
        m_options.header->setParent(this);
        col->addWidget(m_options.header);
    }
    auto* body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_spinnerBox = new QWidget(body);
    auto* sl = new QVBoxLayout(m_spinnerBox);
    m_spinner = new ProgressSpinner(28, m_spinnerBox);
    m_spinner->setObjectName(QStringLiteral("ScreeningResultSpinner"));
    sl->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerBox);

    // Created before the list, which takes it as its source; the lambdas below also read it.
    m_model = new ScreeningHitListModel(this);
    SelectableList::Options lo;
    lo.baseRowHeight = SelectableList::defaultBaseRowHeight();
    lo.paintRow = [this](QPainter& p, const QRectF& content, const QModelIndex& source, bool selected) {
        paintRow(p, content, source.row(), selected);
    };
    // The matcher is held by pointer because it changes its own state inside a lambda that is
    // const, and copies of the lambda then share one prepared keyword.
    lo.filter = [this, filter = std::make_shared<HitKeywordFilter>()](const QModelIndex& source, const QString& query) {
        const ScreeningHit* hit = m_model->hit(source.row());
        return hit && (*filter)(*hit, query);
    };
    lo.menu = [this](QMenu& menu, const QModelIndex& source, int row) {
        const ScreeningHit* found = m_model->hit(source.row());
        if (!found)
            return;
        // Copied because selecting the row below runs the page's callback, which may replace the
        // answer and leave the pointer dangling.
        const ScreeningHit hit = *found;
        // A right-click chooses its row first, so what the menu acts on is what the page shows.
        if (m_options.controller && row != m_options.controller->selectedIndex())
            m_list->selectRow(row);
        buildRowMenu(menu, hit);
    };
    m_list = new SelectableList(m_model, m_options.controller, std::move(lo), body);
    m_list->setObjectName(QStringLiteral("ScreeningHitList"));
    // The list taps on a click itself; the other selections (the arrow keys) tap here.
    m_list->rowsView()->viewport()->installEventFilter(this);
    connect(m_list, &SelectableList::rowSelected, this, [this](const QModelIndex& source, int) {
        // Reading the flag also clears it. A left click finds it true and gives no haptic here; an
        // arrow key pressed next finds false and does.
        const bool byPointer = std::exchange(m_pointerPress, false);
        const ScreeningHit* hit = m_model->hit(source.row());
        if (!hit)
            return;
        if (!byPointer)
            hapticLightImpact();
        if (m_options.onRowSelected)
            m_options.onRowSelected(hit->code);
    });
    m_stack->addWidget(m_list);

    m_empty = new QWidget(body);
    m_empty->setObjectName(QStringLiteral("ScreeningFilteredOutState"));
    auto* el = new QVBoxLayout(m_empty);
    el->setContentsMargins(16, 16, 16, 16);
    el->setSpacing(10);
    el->addStretch(1);
    m_emptyIcon = new EmptyStateIcon(m_empty);
    el->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    el->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    el->addWidget(m_emptyText);
    GradientButton::Options bo;
    bo.outlined = true;
    bo.height = 32;
    bo.labelSize = 13;
    bo.icon = materialIcon("refresh", Qt::white);
    bo.label = QStringLiteral("清除所有筛选");
    bo.onPressed = [this] {
        if (m_options.onClearFilters)
            m_options.onClearFilters();
    };
    m_clear = new GradientButton(bo, m_empty);
    m_clear->setObjectName(QStringLiteral("ScreeningClearFilters"));
    el->addSpacing(4);
    el->addWidget(m_clear, 0, Qt::AlignHCenter);
    el->addStretch(1);
    m_stack->addWidget(m_empty);
    col->addWidget(body, 1);

    RefreshHub::instance().add(this, this);
    // Last, since it fills in the label texts and fonts and touches the list built above.
    refresh();
}

// Only watches: the event goes on to the base class, so the list still handles the press itself.
bool ScreeningResultList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->rowsView()->viewport()) {
        // Qt sends a double click in place of the second press, so both set the flag. A press of
        // another button sets it to false.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_pointerPress = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_pointerPress = false;
    }
    return QWidget::eventFilter(watched, event);
}

// A run over existing hits keeps the list visible. With no hits, loading wins over active filters,
// and an idle list without filters stays an empty list rather than offering to clear filters.
ScreeningResultList::Body ScreeningResultList::bodyFor(bool loading, bool hasHits, bool filtersActive)
{
    if (loading && !hasHits)
        return Body::Spinner;
    if (hasHits || !filtersActive)
        return Body::List;
    return Body::Empty;
}

void ScreeningResultList::setHits(const QList<ScreeningHit>& hits)
{
    QList<int> rows(hits.size());
    std::iota(rows.begin(), rows.end(), 0);
    setRows(hits, rows);
}

void ScreeningResultList::setRows(const QList<ScreeningHit>& answer, const QList<int>& rows)
{
    // Must come before the model takes the new answer, or the comparison would always find them
    // shared. A filter change keeps the images: the hit at position 7 reuses its image even when
    // it moves from row 7 to row 2.
    if (!answer.isSharedWith(m_model->answer()))
        dropRowImages(); // positions name other hits now
    m_model->setRows(answer, rows);
    syncBody();
}

void ScreeningResultList::setRowLookKey(const QString& key)
{
    if (key == m_rowLookKey)
        return;
    m_rowLookKey = key;
    dropRowImages();
    m_list->update();
}

void ScreeningResultList::dropRowImages()
{
    m_rowImages.clear();
    // Negative means not measured yet; the next widthToFitRows measures again.
    m_naturalRowWidth = -1;
}

int ScreeningResultList::widthToFitRows() const
{
    if (m_model->answer().isEmpty() || !m_options.rowInput)
        return 0;
    if (m_naturalRowWidth < 0) {
        // Over the whole answer, so that the column keeps its width while filters change.
        double widest = 0;
        for (const ScreeningHit& hit : m_model->answer())
            widest = std::max(widest, HitCard::naturalWidth(m_options.rowInput(hit, true)));
        m_naturalRowWidth = widest;
    }
    return m_list->widthForRowContent(m_naturalRowWidth);
}

void ScreeningResultList::paintRow(QPainter& p, const QRectF& content, int row, bool selected)
{
    const ScreeningHit* hit = m_model->hit(row);
    if (!hit || !m_options.rowInput || content.isEmpty())
        return;
    if (!m_options.rowImages || !paintsOnPixels(p)) {
        HitCard::paint(p, content, m_options.rowInput(*hit, selected));
        return;
    }
    // Images are made in device pixels, so the ratio of the surface being painted decides their
    // size.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // All images share one box size and ratio, so a change of either makes every one of them
    // useless.
    if (content.size() != m_rowImageSize || ratio != m_rowImageRatio) {
        m_rowImages.clear();
        m_rowImageSize = content.size();
        m_rowImageRatio = ratio;
    }
    // The image starts on the device pixel that holds the box's corner, so text lands on the
    // same pixels as when painted in place.
    const QPointF corner(std::floor(content.left() * ratio) / ratio, std::floor(content.top() * ratio) / ratio);
    const QPointF offset = content.topLeft() - corner;
    // The low bit holds the selection and the rest the position: position 5 gives key 10 plain and
    // 11 selected.
    const quint64 key = (quint64(quint32(m_model->answerPosition(row))) << 1) | (selected ? 1u : 0u);
    RowImage* image = m_rowImages.object(key);
    // Scrolling can move a row to another fraction of a pixel; its image is then repainted and
    // replaces the old one under the same key.
    if (!image || image->offset != offset) {
        // The offset adds to the size and the result is rounded up, so the far edge is not cut:
        // width 100 with offset 0.5 at ratio 1.5 is 150.75, hence 151 pixels.
        const QSize pixels(int(std::ceil((content.width() + offset.x()) * ratio)), int(std::ceil((content.height() + offset.y()) * ratio)));
        auto made = std::make_unique<RowImage>();
        made->pixmap = QPixmap(pixels);
        made->pixmap.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents; transparency also lets whatever lies behind the row
        // show through.
        made->pixmap.fill(Qt::transparent);
        made->offset = offset;
        {
            // The inner scope ends this painter before the pixmap is drawn from.
            QPainter ip(&made->pixmap);
            ip.setRenderHints(p.renderHints());
            HitCard::paint(ip, QRectF(offset, content.size()), m_options.rowInput(*hit, selected));
        }
        // The cache takes ownership and deletes an image it refuses, so this pointer is usable
        // only if the insert succeeds.
        image = made.get();
        if (!m_rowImages.insert(key, made.release()))
            image = nullptr; // the cache refused it: painted once more below
    }
    if (image)
        p.drawPixmap(corner, image->pixmap);
    else
        HitCard::paint(p, content, m_options.rowInput(*hit, selected));
}

void ScreeningResultList::setLoading(bool loading)
{
    m_loading = loading;
    syncBody();
}

void ScreeningResultList::setFiltersActive(bool active)
{
    m_filtersActive = active;
    syncBody();
}

// The chart code is read when an export is asked for, not when the menu opens, so the page must
// call this again whenever the chart's stock changes.
void ScreeningResultList::setMenuContext(const QDate& baseDate, const QString& sourceKey, QWidget* chartBoundary,
                                         const std::optional<QString>& chartCode)
{
    m_baseDate = baseDate;
    m_sourceKey = sourceKey;
    m_chartBoundary = chartBoundary;
    m_chartCode = chartCode;
}

// Takes a row as displayed: the list's search maps it to a model row, and the model maps that to a
// position in the answer.
const ScreeningHit* ScreeningResultList::shownHit(int row) const
{
    if (row < 0 || row >= m_list->rowCount())
        return nullptr;
    return m_model->hit(m_list->sourceIndex(row).row());
}

// Derives the page from the current flags and row count, so whatever changes one of them has to
// end with this call.
void ScreeningResultList::syncBody()
{
    switch (body()) {
    case Body::Spinner:
        m_stack->setCurrentWidget(m_spinnerBox);
        break;
    case Body::List:
        m_stack->setCurrentWidget(m_list);
        break;
    case Body::Empty:
        m_stack->setCurrentWidget(m_empty);
        break;
    }
}

void ScreeningResultList::buildRowMenu(QMenu& menu, const ScreeningHit& hit)
{
    buildCopyCodeMenuItems(this, menu, hit.code);
    buildBacktestMenuItem(this, menu, hit.code, hit.name);
    buildAddToTrackingMenuItem(this, menu, hit.code, hit.name, 0, m_sourceKey);
    buildSetAlertMenuItem(this, menu, hit.code, hit.name);
    buildAddToWatchlistMenuItem(this, menu, hit.code, m_baseDate.toString(QStringLiteral("yyyy-MM-dd")), hit.industry,
                                hit.name, m_sourceKey);
    // The image is the page's chart: it is made only once the chart holds this row's stock (the
    // right-click chose the row, and its bars may still be on their way).
    QPointer<ScreeningResultList> self(this);
    // The check may run after the menu has closed, so it holds a guarded pointer and its own copy
    // of the code. An empty chart code equals no stock and therefore blocks the export.
    buildExportImageMenuItem(
        this, menu, m_chartBoundary, m_baseDate,
        [self, code = hit.code] { return self && self->m_chartBoundary && self->m_chartCode == code; }, hit.code, hit.name);
}

void ScreeningResultList::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    dropRowImages(); // theme, language, text scale, masking

    m_list->setBaseRowHeight(SelectableList::defaultBaseRowHeight());
    m_emptyTitle->setText(localizeText(QStringLiteral("当前筛选组合暂无匹配股票")));
    m_emptyTitle->setFont(t.titleFont(14, 600));
    m_emptyText->setText(localizeText(QStringLiteral("可尝试清除标签或重置行业")));
    m_emptyText->setFont(t.bodyFont(12));
    // Starts from the label's own palette so that only the text colour changes.
    QPalette pt = m_emptyTitle->palette();
    pt.setColor(QPalette::WindowText, t.text);
    m_emptyTitle->setPalette(pt);
    QPalette pm = m_emptyText->palette();
    pm.setColor(QPalette::WindowText, t.textMuted);
    m_emptyText->setPalette(pm);
    update();
}

} // namespace tavo
