/*
 * Shows the constituents of one board with summary figures, filter and sort chips, and a table.
 * The state object holds the data and the choices: chips and buttons only call into it, and its
 * changed signal leads to sync(), which copies the state into the widgets. refresh() sets the
 * texts, fonts and colours that depend on language and theme, then ends in sync(). The builders
 * must all have run before either is called, as both touch widgets from every section. Tapping a
 * row opens the K-line dialog on the visible list; tapping a code copies it.
 */
#include "market/ui/theme_stocks_view.h"

#include "base/stock_code_helpers.h"
#include "base/toast.h"
#include "market/boards/ui/board_panel_parts.h"
#include "market/ui/board_choice_chip.h"
#include "market/ui/board_colors.h"
#include "market/ui/constituent_table.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/arrow_scroll_strip.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

// The column labels over the table, on the table's own row width.
class ConstituentColumnsRow : public QWidget {
public:
    explicit ConstituentColumnsRow(ConstituentTable* table, QWidget* parent) : QWidget(parent), m_table(table)
    {
        setObjectName(QStringLiteral("constituentColumns"));
        setFixedHeight(30);
        // update() has several overloads, so the one without arguments has to be named for the
        // connection.
        connect(table, &ConstituentTable::rowWidthChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Following the table's row width keeps the labels over their columns when the rows are
        // narrower than this widget. Until the table reports a positive width, the widget's own
        // width stands in.
        const int w = m_table->rowWidth() > 0 ? m_table->rowWidth() : width();
        paintConstituentHeader(p, QRectF(0, 0, w, height()));
    }

private:
    ConstituentTable* m_table;
};

// The HexArgb form writes the alpha into the colour name, as in #2EFFFFFF; the default form would
// drop it and turn the faint fills solid.
QString chipStyle(const QColor& ink, const QColor& fill)
{
    return QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;")
        .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb));
}

QString inkStyle(const QColor& ink)
{
    return QStringLiteral("color: %1; background: transparent;").arg(ink.name(QColor::HexArgb));
}

} // namespace

ThemeStocksView::ThemeStocksView(const ThemeFlowSeries& entry, std::function<void()> close, QWidget* parent, ApiGet get)
    : QWidget(parent), m_state(new ThemeStocksState(entry, std::move(get), this)), m_close(std::move(close))
{
    setObjectName(QStringLiteral("ThemeStocksView"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 14);
    col->setSpacing(10);
    col->addWidget(buildHeader());
    col->addWidget(buildSummary());
    col->addWidget(buildChips());
    // The body is built before the column labels because they need m_table, which buildBody()
    // creates, yet it joins the layout after them so that the labels sit on top.
    QWidget* body = buildBody();
    m_columns = new ConstituentColumnsRow(m_table, this);
    col->addWidget(m_columns);
    col->setSpacing(10);
    col->addWidget(body, 1);
    col->setStretch(col->count() - 1, 1);

    connect(m_state, &ThemeStocksState::changed, this, &ThemeStocksView::sync);
    connect(m_table, &ConstituentTable::rowTapped, this, &ThemeStocksView::openKline);
    connect(m_table, &ConstituentTable::codeTapped, this, &ThemeStocksView::copyCode);
    RefreshHub::instance().add(this, this);
    // The builders leave most labels empty, and this call fills and styles them. The fetch comes
    // last, so that changes it reports meet a connected and complete view.
    refresh();
    m_state->fetchConstituents();
}

QWidget* ThemeStocksView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = makeNamedPlainLabel(header, QStringLiteral("themeStocksTitle"));
    row->addWidget(m_title);
    m_level = makeNamedPlainLabel(header, QStringLiteral("themeStocksLevel"));
    // refresh() writes a text into this chip even when the level is empty, so it is this line that
    // keeps the chip from showing.
    m_level->setVisible(!m_state->entry().level.isEmpty());
    row->addWidget(m_level);
    m_net = makeNamedPlainLabel(header, QStringLiteral("themeStocksNet"));
    row->addWidget(m_net);
    m_baseDate = makeNamedPlainLabel(header, QStringLiteral("themeStocksBaseDate"));
    row->addWidget(m_baseDate);
    row->addStretch(1);
    m_refresh = new IconButton("refresh", 30, 18, header);
    m_refresh->setObjectName(QStringLiteral("themeStocksRefresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        // A load in progress is left to finish instead of being started a second time.
        if (!m_state->loading())
            m_state->fetchConstituents();
    });
    row->addWidget(m_refresh);
    m_refreshSpinner = new ProgressSpinner(16, header);
    m_refreshSpinner->setStrokeWidth(2);
    auto* spinnerBox = new QWidget(header);
    // As large as the refresh button, so the row does not shift when sync() swaps the two. The
    // margins of 7 leave 16 px, the size of the spinner.
    spinnerBox->setFixedSize(30, 30);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(7, 7, 7, 7);
    spinnerRow->addWidget(m_refreshSpinner);
    spinnerBox->setObjectName(QStringLiteral("themeStocksRefreshing"));
    row->addWidget(spinnerBox);
    m_closeButton = new IconButton("close", 30, 18, header);
    m_closeButton->setObjectName(QStringLiteral("themeStocksClose"));
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        // The function may be empty when the view is used without a closer, and calling an empty
        // std::function throws.
        if (m_close)
            m_close();
    });
    row->addWidget(m_closeButton);
    return header;
}

QWidget* ThemeStocksView::buildSummary()
{
    m_summary = new QWidget(this);
    // The style sheet in refresh() selects the box by this name, so the two have to change
    // together.
    m_summary->setObjectName(QStringLiteral("constituentSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_summary);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(4);
    // Builds three pairs of caption and figure, with a wider gap between pairs but none after the
    // last. refresh() writes the captions and sync() the figures.
    for (int i = 0; i < 3; ++i) {
        m_summaryLabels[i] = makeNamedPlainLabel(m_summary);
        m_summaryValues[i] = makeNamedPlainLabel(m_summary, QStringLiteral("summaryValue%1").arg(i));
        row->addWidget(m_summaryLabels[i]);
        row->addWidget(m_summaryValues[i]);
        if (i < 2)
            row->addSpacing(22);
    }
    row->addStretch(1);
    m_hint = makeNamedPlainLabel(m_summary);
    row->addWidget(m_hint);
    return m_summary;
}

QWidget* ThemeStocksView::buildChips()
{
    auto* strip = new ArrowScrollStrip(this);
    strip->setObjectName(QStringLiteral("constituentChips"));
    QWidget* content = strip->content();
    QHBoxLayout* row = strip->row();
    row->setSpacing(6);
    m_filterCaption = makeNamedPlainLabel(content);
    // Items go in before the last entry of the strip's row, which thus stays at the end, while the
    // items keep the order in which they are added.
    strip->insertItem(row->count() - 1, m_filterCaption);
    const auto accent = [] { return ThemeTokens::current().primary; };
    // Chips are stored in the order of constituentSignalFilters(); sync() and filterChip() find
    // them by that index, so nothing may be skipped or reordered here.
    for (ConstituentSignalFilter f : constituentSignalFilters()) {
        // The colour is passed as a function rather than a value: the accent is read from the
        // current theme at each call, while the two special filters keep a fixed colour in both
        // themes.
        std::function<QColor()> colour = accent;
        if (f == ConstituentSignalFilter::QuantSignal)
            colour = [] { return QColor(0x00, 0xBF, 0xA5); };
        else if (f == ConstituentSignalFilter::LimitUp)
            colour = [] { return QColor(0xFF, 0x45, 0x3A); };
        auto* chip = new BoardChoiceChip(QString(), colour, content);
        connect(chip, &QAbstractButton::clicked, this, [this, f] { m_state->setFilter(f); });
        m_filterChips.append(chip);
        strip->insertItem(row->count() - 1, chip);
    }
    auto* divider = new QWidget(content);
    // There is no member for the divider; refresh() looks it up by this name to colour it.
    divider->setObjectName(QStringLiteral("constituentChipsDivider"));
    divider->setFixedSize(1, 16);
    divider->setAttribute(Qt::WA_StyledBackground);
    strip->insertItem(row->count() - 1, divider);
    m_sortCaption = makeNamedPlainLabel(content);
    strip->insertItem(row->count() - 1, m_sortCaption);
    // The sort chips follow the same index rule, here with the order of constituentSorts().
    for (ConstituentSort s : constituentSorts()) {
        auto* chip = new BoardChoiceChip(QString(), accent, content);
        connect(chip, &QAbstractButton::clicked, this, [this, s] { m_state->setSort(s); });
        m_sortChips.append(chip);
        strip->insertItem(row->count() - 1, chip);
    }
    return strip;
}

// The pages must be added in the order of the Body values, Loading, Error, Empty and Table,
// because sync() and body() convert directly between the value and the page index. A page put in
// between would make both point at the wrong one.
QWidget* ThemeStocksView::buildBody()
{
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("constituentBody"));

    auto* loading = new QWidget(m_body);
    auto* loadingCol = new QVBoxLayout(loading);
    loadingCol->addStretch(1);
    auto* spinner = new ProgressSpinner(28, loading);
    loadingCol->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingCol->addSpacing(10);
    m_loadingText = makeNamedPlainLabel(loading, QStringLiteral("constituentLoadingText"));
    m_loadingText->setAlignment(Qt::AlignCenter);
    loadingCol->addWidget(m_loadingText);
    loadingCol->addStretch(1);
    m_body->addWidget(loading);

    auto* error = new QWidget(m_body);
    auto* errorCol = new QVBoxLayout(error);
    errorCol->addStretch(1);
    m_errorIcon = makeNamedPlainLabel(error);
    m_errorIcon->setAlignment(Qt::AlignCenter);
    errorCol->addWidget(m_errorIcon);
    m_errorText = makeNamedPlainLabel(error, QStringLiteral("constituentErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorCol->addWidget(m_errorText);
    errorCol->addSpacing(6);
    m_retry = new BoardChoiceChip(QString(), [] { return ThemeTokens::current().primary; }, error);
    m_retry->setObjectName(QStringLiteral("constituentRetry"));
    m_retry->setSelected(true);
    m_retry->setIcon("refresh");
    m_retry->setChipHeight(32);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (!m_state->loading())
            m_state->fetchConstituents();
    });
    errorCol->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorCol->addStretch(1);
    m_body->addWidget(error);

    auto* empty = new QWidget(m_body);
    auto* emptyCol = new QVBoxLayout(empty);
    m_emptyText = makeNamedPlainLabel(empty, QStringLiteral("constituentEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(m_emptyText);
    m_body->addWidget(empty);

    // The table is built on the state's highlighted code, the same notifier that openKline()
    // writes to as the user walks through the stocks.
    m_table = new ConstituentTable(m_state->highlightedCode(), m_body);
    m_body->addWidget(m_table);
    return m_body;
}

ThemeStocksView::Body ThemeStocksView::body() const
{
    return Body(m_body->currentIndex());
}

QString ThemeStocksView::bodyText() const
{
    switch (body()) {
    case Body::Loading: return m_loadingText->text();
    case Body::Error: return m_errorText->text();
    case Body::Empty: return m_emptyText->text();
    case Body::Table: return {};
    }
    return {};
}

// Each caption already ends in a colon and a space, so a pair reads like "成分股: 12 只", and the
// three pairs are joined by single spaces.
QString ThemeStocksView::summaryText() const
{
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << m_summaryLabels[i]->text() + m_summaryValues[i]->text();
    return parts.join(QLatin1Char(' '));
}

BoardChoiceChip* ThemeStocksView::filterChip(ConstituentSignalFilter filter) const
{
    // A filter that is not in the list gives index -1, for which value() returns null instead of
    // failing, so callers can get a null chip.
    return m_filterChips.value(int(constituentSignalFilters().indexOf(filter)));
}

BoardChoiceChip* ThemeStocksView::sortChip(ConstituentSort sort) const
{
    return m_sortChips.value(int(constituentSorts().indexOf(sort)));
}

QAbstractButton* ThemeStocksView::refreshButton() const
{
    return m_refresh;
}

QAbstractButton* ThemeStocksView::closeButton() const
{
    return m_closeButton;
}

QAbstractButton* ThemeStocksView::retryButton() const
{
    return m_retry;
}

// Can run any number of times, since it sets everything anew from the current tokens and language.
// Whatever depends on loaded data is left to sync() at the end.
void ThemeStocksView::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const ThemeFlowSeries& entry = m_state->entry();
    m_title->setText(localizeName(entry.themeName));
    m_title->setFont(t.titleFont(19, 700));
    m_title->setStyleSheet(inkStyle(t.text));
    const QFont chipFont = t.bodyFont(12, 600);
    m_level->setText(localizeText(entry.level == QLatin1String("parent") ? QStringLiteral("一级行业") : QStringLiteral("概念题材")));
    m_level->setFont(chipFont);
    m_level->setStyleSheet(chipStyle(t.primary, withOpacity(t.primary, t.dark ? 0.18 : 0.1)));
    // The net amount's sign picks the colour, which serves as the text and, at low opacity, as the
    // chip's fill.
    const QColor net = boardSignColor(t.dark, entry.latestNetAmount);
    m_net->setText(localizeText(QStringLiteral("主力净额")) + QLatin1Char(' ') + formatAmount(entry.latestNetAmount, true));
    m_net->setFont(chipFont);
    m_net->setStyleSheet(chipStyle(net, withOpacity(net, t.dark ? 0.16 : 0.1)));
    m_baseDate->setFont(chipFont);
    m_baseDate->setStyleSheet(chipStyle(t.textMuted, withOpacity(t.dark ? QColor(Qt::white) : QColor(Qt::black), t.dark ? 0.08 : 0.05)));
    m_refresh->setToolTip(localizeText(QStringLiteral("刷新成分股数据")));
    m_closeButton->setToolTip(localizeText(QStringLiteral("关闭 (ESC)")));

    // The id selector limits the fill and the rounding to the box itself; a bare property list
    // would be inherited by the labels inside it.
    m_summary->setStyleSheet(QStringLiteral("#constituentSummary { background: %1; border-radius: 10px; }")
                                 .arg(withOpacity(t.dark ? QColor(Qt::white) : QColor(Qt::black), t.dark ? 0.04 : 0.03).name(QColor::HexArgb)));
    const char16_t* const labels[3] = {u"成分股", u"主力买入总额", u"主力卖出总额"};
    for (int i = 0; i < 3; ++i) {
        m_summaryLabels[i]->setText(localizeText(QString::fromUtf16(labels[i])) + QStringLiteral(": "));
        m_summaryLabels[i]->setFont(t.bodyFont(12.5, 500));
        m_summaryLabels[i]->setStyleSheet(inkStyle(t.textMuted));
        // The figures carry 只 / 万 / 亿: a face with Chinese glyphs, not the monospaced one.
        m_summaryValues[i]->setFont(t.numberFont(13, 700));
    }
    m_summaryValues[0]->setStyleSheet(inkStyle(t.text));
    m_summaryValues[1]->setStyleSheet(inkStyle(boardRiseColor(t.dark)));
    m_summaryValues[2]->setStyleSheet(inkStyle(boardFallColor(t.dark)));
    m_hint->setText(localizeText(QStringLiteral("提示：点击行或「看盘」可秒级展开全屏 K 线视窗")));
    m_hint->setFont(t.bodyFont(11.5));
    m_hint->setStyleSheet(inkStyle(t.hint));

    for (QLabel* caption : {m_filterCaption, m_sortCaption}) {
        caption->setFont(t.bodyFont(12, 600));
        caption->setStyleSheet(inkStyle(t.textMuted));
    }
    m_filterCaption->setText(localizeText(QStringLiteral("信号筛选:")));
    m_sortCaption->setText(localizeText(QStringLiteral("排序:")));
    // The search by name covers all descendants, as the divider lies deep inside the scroll strip.
    if (auto* divider = findChild<QWidget*>(QStringLiteral("constituentChipsDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.border.name(QColor::HexArgb)));
    const QList<ConstituentSort> sorts = constituentSorts();
    for (int i = 0; i < sorts.size(); ++i)
        m_sortChips[i]->setLabel(localizeText(constituentSortLabel(sorts[i])));

    m_loadingText->setText(localizeText(QStringLiteral("正在加载成分股主力资金...")));
    m_loadingText->setFont(t.bodyFont(13));
    m_loadingText->setStyleSheet(inkStyle(t.textMuted));
    // The colour and the pixel ratio are baked into the pixmap, so it has to be made again on each
    // refresh.
    m_errorIcon->setPixmap(materialIconPixmap("error_outline", 40, t.error, devicePixelRatioF()));
    m_errorText->setFont(t.bodyFont(13.5, 500));
    m_errorText->setStyleSheet(inkStyle(t.text));
    m_retry->setLabel(localizeText(QStringLiteral("重新加载")));
    m_emptyText->setText(localizeText(QStringLiteral("该板块暂无成分股数据")));
    m_emptyText->setFont(t.bodyFont(13.5));
    m_emptyText->setStyleSheet(inkStyle(t.textMuted));
    // The filter labels, the base date and the member count contain localised words but are
    // written in sync(), so a language change needs this call too.
    sync();
    // The column labels and the table rows are painted by hand and have no text or style to set,
    // so they are asked to repaint.
    m_columns->update();
    m_table->viewport()->update();
}

// Brings every state-dependent widget in line with the state, whichever part of it changed. Only
// the table rows are guarded against needless resets, because setting them also moves the scroll
// position.
void ThemeStocksView::sync()
{
    ThemeStocksState& s = *m_state;
    const auto& date = s.baseDate();
    // Without a date the chip is hidden and keeps its old text, which is replaced before it can be
    // seen again.
    m_baseDate->setVisible(date.has_value());
    if (date)
        m_baseDate->setText(localizeText(QStringLiteral("基准日")) + QLatin1Char(' ') + baseDateChipText(*date));
    m_refresh->setEnabled(!s.loading());
    m_refresh->setVisible(!s.loading());
    // The box around the spinner is toggled, not the spinner alone, so that its 30 px are given
    // back to the button once loading ends.
    m_refreshSpinner->parentWidget()->setVisible(s.loading());

    // Over every member, whatever the filter; a reload keeps the figures of the last answer.
    const ConstituentTotals& totals = s.totals();
    m_summaryValues[0]->setText(QString::number(totals.count) + QLatin1Char(' ') + localizeText(QStringLiteral("只")));
    m_summaryValues[1]->setText(formatAmount(totals.mainBuy, false));
    m_summaryValues[2]->setText(formatAmount(totals.mainSell, false));
    const QList<ConstituentSignalFilter> filters = constituentSignalFilters();
    // Label, count and selection are matched by index with the chips from buildChips(). With 12
    // members for a filter its chip ends in "(12)", and the number stays the same whichever filter
    // is active.
    for (int i = 0; i < filters.size(); ++i) {
        m_filterChips[i]->setLabel(localizeText(constituentFilterLabel(filters[i])) + QLatin1Char('(')
                                   + QString::number(totals.countFor(filters[i])) + QLatin1Char(')'));
        m_filterChips[i]->setSelected(filters[i] == s.filter());
    }
    const QList<ConstituentSort> sorts = constituentSorts();
    for (int i = 0; i < sorts.size(); ++i)
        m_sortChips[i]->setSelected(sorts[i] == s.sort());

    const QList<SectorConstituent>& visible = s.visibleConstituents();
    // The generation tells whether the visible rows were rebuilt. A mere change of the loading
    // flag or a theme refresh leaves it alone, so the reader's place in the table is kept; new
    // rows start again from the top.
    if (s.visibleGeneration() != m_shownGeneration) {
        m_shownGeneration = s.visibleGeneration();
        m_table->setRows(visible);
        m_table->scrollToTop();
    }
    // The order of the tests decides: loading hides an earlier error, and an error goes before the
    // empty text. The list tested is the filtered one, so a filter that no member passes also ends
    // on the Empty page.
    Body shown = Body::Table;
    if (s.loading())
        shown = Body::Loading;
    else if (s.errorText())
        shown = Body::Error;
    else if (visible.isEmpty())
        shown = Body::Empty;
    if (s.errorText())
        m_errorText->setText(*s.errorText());
    m_body->setCurrentIndex(int(shown));
    // The column labels lie outside the stack, so they have to be hidden separately when another
    // page is showing.
    m_columns->setVisible(shown == Body::Table);
}

// Hands the whole visible list to the K-line dialog, so that stepping there follows the current
// filter and sort order. Each row becomes one entry and none is left out, which is why the table's
// row number also serves as the start index.
void ThemeStocksView::openKline(int row)
{
    const QList<SectorConstituent>& visible = m_state->visibleConstituents();
    // The row comes from the table, while the list belongs to the state; the check keeps a row
    // from outside the present list from being used as an index.
    if (row < 0 || row >= visible.size())
        return;
    QList<StockRef> walk;
    walk.reserve(visible.size());
    for (const SectorConstituent& c : visible)
        walk.append(StockRef{stripExchangeSuffix(c.symbol), c.name});
    StockKlineDialogOptions options;
    options.startIndex = row;
    options.baseDate = m_state->baseDate();
    // Walking in the K-line dialog moves the highlight to that stock's row.
    QPointer<ThemeStocksView> self(this);
    // The callback lives in the dialog's options and may be called after this view is gone, hence
    // the guarded pointer. The state is checked as well, because a view that is being closed can
    // still exist for a while.
    options.onStockChanged = [self](const QString& code) {
        if (self && !self->m_state->isClosed())
            self->m_state->highlightedCode().setValue(code);
    };
    // The code and name are taken from the converted entry, so the dialog opens with the same
    // suffix-free code that the walk list holds.
    const StockRef start = walk.at(row);
    showStockKlineDialog(window(), start.code, start.name, walk, std::move(options));
}

// Puts the code on the clipboard without its exchange suffix, then confirms with a haptic tick and
// a toast. A row outside the visible list does nothing, so no success is reported for it.
void ThemeStocksView::copyCode(int row)
{
    const QList<SectorConstituent>& visible = m_state->visibleConstituents();
    if (row < 0 || row >= visible.size())
        return;
    const QString code = stripExchangeSuffix(visible.at(row).symbol);
    QGuiApplication::clipboard()->setText(code);
    hapticLightImpact();
    showSuccessToast(localizeText(QStringLiteral("代码 ") + code + QStringLiteral(" 已复制")));
}

} // namespace tavo
