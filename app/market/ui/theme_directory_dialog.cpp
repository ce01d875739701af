/*
 * Builds the sector directory dialog: a header with a count, a toolbar with search, level tabs and
 * sort chips, and a body that shows a spinner, a message, a no-match text or the list. The search,
 * level and sort controls write to ThemeDirectoryState, whose changed signal runs sync() to copy
 * the state back into the widgets. refresh() sets fonts, colours and fixed texts and ends in
 * sync(). The constructor therefore builds the widgets first, connects the signal next and starts
 * the state last.
 */
#include "market/ui/theme_directory_dialog.h"

#include "market/boards/theme_directory_state.h"
#include "market/boards/ui/board_panel_parts.h"
#include "market/overview/money_flow_timeline.h"
#include "market/overview/sector_catalog_service.h"
#include "market/ui/board_choice_chip.h"
#include "market/ui/sector_directory_list.h"
#include "market/ui/theme_stocks_dialog.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/surface_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Margin around the panel for the card's shadow. The card, its layout margins, the fixed size and
// targetGeometry() all use it and have to agree.
constexpr int kDirectoryShadowRoom = 24;

// HexArgb keeps the alpha in the style sheet: white at alpha 153 becomes #99ffffff, where the
// plain name() would give an opaque colour.
QString directoryInkStyle(const QColor& ink)
{
    return QStringLiteral("color: %1; background: transparent;").arg(ink.name(QColor::HexArgb));
}

} // namespace

// The state is made in the initializer list because buildToolbar() reads its level filter and
// buildBody() its hovered symbol. It is a child of the dialog. A null catalogue selects the
// singleton.
ThemeDirectoryDialog::ThemeDirectoryDialog(QWidget* context, const QString& initialLevel, SectorCatalogService* catalogue)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("ThemeDirectoryDialog"), kTransitionMs, true,
                                            easeOutCubicCurve(), 0}),
      m_state(new ThemeDirectoryState(initialLevel, catalogue ? *catalogue : SectorCatalogService::instance(), this))
{
    setObjectName(QStringLiteral("ThemeDirectoryDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(16, kDirectoryShadowRoom, this);
    card->setFill([] {
        const ThemeTokens& t = ThemeTokens::current();
        return t.dark ? QColor(0x1E, 0x21, 0x2B) : QColor(Qt::white);
    });
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kDirectoryShadowRoom, kDirectoryShadowRoom, kDirectoryShadowRoom, kDirectoryShadowRoom);
    col->setSpacing(0);
    col->addWidget(buildHeader(card));
    auto* hairline = new QWidget(card);
    hairline->setFixedHeight(1);
    m_hairlines << hairline;
    col->addWidget(hairline);
    col->addWidget(buildToolbar(card));
    auto* divider = new QWidget(card);
    divider->setFixedHeight(1);
    m_hairlines << divider;
    col->addWidget(divider);
    col->addWidget(buildBody(card), 1);
    setAnimatedWidget(card);
    // The window is 48 px wider and higher than the panel, 24 for the shadow on each side.
    setFixedSize(kPanelWidth + 2 * kDirectoryShadowRoom, kPanelHeight + 2 * kDirectoryShadowRoom);

    connect(m_state, &ThemeDirectoryState::changed, this, &ThemeDirectoryDialog::sync);
    // m_state is the receiver of the connection, so the lambda and the raw pointer it holds go
    // away with the state.
    connect(this, &BarrierDialog::closed, m_state, [state = m_state](std::optional<int>) { state->close(); });
    RefreshHub::instance().add(this, this);
    // Runs before start(), so the texts and colours are in place when the state begins to report
    // changes.
    refresh();
    m_state->start();
}

QWidget* ThemeDirectoryDialog::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 14, 12, 12);
    row->setSpacing(8);
    m_icon = makeNamedPlainLabel(header);
    row->addWidget(m_icon);
    m_title = makeNamedPlainLabel(header, QStringLiteral("directoryTitle"));
    row->addWidget(m_title);
    m_count = makeNamedPlainLabel(header, QStringLiteral("directoryCount"));
    row->addWidget(m_count);
    row->addStretch(1);
    auto* close = new IconButton("close", 30, 18, header);
    close->setObjectName(QStringLiteral("directoryClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeWithResult(QDialog::Accepted); });
    m_close = close;
    row->addWidget(close);
    return header;
}

QWidget* ThemeDirectoryDialog::buildToolbar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(6);

    m_searchBox = new QWidget(bar);
    m_searchBox->setObjectName(QStringLiteral("directorySearchBox"));
    // Lets a plain QWidget paint the background and border that refresh() gives it by style sheet.
    m_searchBox->setAttribute(Qt::WA_StyledBackground);
    m_searchBox->setFixedHeight(34);
    auto* box = new QHBoxLayout(m_searchBox);
    box->setContentsMargins(8, 0, 4, 0);
    box->setSpacing(4);
    m_searchIcon = makeNamedPlainLabel(m_searchBox);
    box->addWidget(m_searchIcon);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("directorySearch"));
    m_search->setFrame(false);
    box->addWidget(m_search, 1);
    auto* clear = new IconButton("cancel", 24, 16, m_searchBox);
    clear->setObjectName(QStringLiteral("directoryClear"));
    clear->hide();
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // Clearing a field that holds text already reaches setQuery() through textChanged. The
        // direct call empties the query even if the field had nothing to clear. Focus returns to
        // the field so that typing can go on.
        m_search->clear();
        m_state->setQuery(QString());
        m_search->setFocus();
    });
    m_clear = clear;
    box->addWidget(clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->setQuery(text); });
    row->addWidget(m_searchBox, 1);

    SegmentedTabs::Options levels;
    levels.options = {{QStringLiteral("all"), QStringLiteral("全部")},
                      {QStringLiteral("parent"), QStringLiteral("行业板块")},
                      {QStringLiteral("child"), QStringLiteral("概念题材")}};
    // Read from the state rather than from the constructor's argument, so the tabs show the level
    // that is really in force.
    levels.selected = m_state->levelFilter();
    levels.segmentWidth = 68;
    levels.height = 30;
    levels.fontSize = 12;
    levels.onChanged = [this](const QVariant& value) { m_state->setLevelFilter(value.toString()); };
    m_levels = new SegmentedTabs(levels, bar);
    m_levels->setObjectName(QStringLiteral("directoryLevels"));
    row->addWidget(m_levels);

    for (SectorSortOrder order : sectorSortOrders()) {
        // Chips are made without a label; refresh() fills them in by position, so m_sortChips has
        // to keep the order of sectorSortOrders().
        auto* chip = new BoardChoiceChip(QString(), [] { return ThemeTokens::current().primary; }, bar);
        chip->setChipHeight(30);
        // The order is captured by value, as the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, order] { m_state->setSortOrder(order); });
        m_sortChips << chip;
        row->addWidget(chip);
    }
    return bar;
}

QWidget* ThemeDirectoryDialog::buildBody(QWidget* parent)
{
    // The pages are added as loading, message, no match, list. body() and sync() cast between the
    // page index and Body, so this order has to match the enum's.
    m_body = new QStackedWidget(parent);
    m_body->setObjectName(QStringLiteral("directoryBody"));
    auto* loading = new QWidget(m_body);
    auto* loadingCol = new QVBoxLayout(loading);
    loadingCol->addWidget(new ProgressSpinner(28, loading), 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    m_message = makeNamedPlainLabel(m_body, QStringLiteral("directoryMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_body->addWidget(m_message);
    m_noMatch = makeNamedPlainLabel(m_body, QStringLiteral("directoryNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_noMatch);
    auto* listBox = new QWidget(m_body);
    auto* listCol = new QVBoxLayout(listBox);
    listCol->setContentsMargins(12, 6, 12, 4);
    // The list shares the state's hovered symbol instead of keeping its own, so the state has to
    // exist before the list is built.
    m_list = new SectorDirectoryList(m_state->hoveredSymbol(), listBox);
    listCol->addWidget(m_list);
    connect(m_list, &SectorDirectoryList::rowTapped, this, [this](int row) { openRow(row); });
    m_body->addWidget(listBox);
    return m_body;
}

ThemeDirectoryDialog::Body ThemeDirectoryDialog::body() const
{
    return Body(m_body->currentIndex());
}

QString ThemeDirectoryDialog::bodyText() const
{
    // Only the two text pages have something to return; the spinner and the list give an empty
    // string.
    switch (body()) {
    case Body::Message: return m_message->text();
    case Body::NoMatch: return m_noMatch->text();
    case Body::Loading:
    case Body::List: return {};
    }
    return {};
}

QAbstractButton* ThemeDirectoryDialog::clearButton() const
{
    return m_clear;
}

QAbstractButton* ThemeDirectoryDialog::closeButton() const
{
    return m_close;
}

BoardChoiceChip* ThemeDirectoryDialog::sortChip(SectorSortOrder order) const
{
    // An order that isn't in the list has index -1, for which value() returns null instead of
    // failing.
    return m_sortChips.value(int(sectorSortOrders().indexOf(order)));
}

ThemeStocksDialog* ThemeDirectoryDialog::openRow(int row)
{
    // A row outside the visible entries opens nothing and returns null, so visibleAt() is asked
    // only for rows that exist.
    if (row < 0 || row >= m_state->visibleCount())
        return nullptr;
    hapticSelectionClick();
    // The directory is the context of the stocks dialog and isn't closed here.
    return showThemeStocksDialog(this, makeThemeEntry(m_state->visibleAt(row)));
}

void ThemeDirectoryDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setPixmap(materialIconPixmap("dashboard", 20, t.primary, devicePixelRatioF()));
    m_title->setText(localizeText(QStringLiteral("全市场板块全景目录")));
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(directoryInkStyle(t.text));
    m_count->setFont(t.bodyFont(11.5, 600));
    m_count->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                               .arg(t.primary.name(), withOpacity(t.primary, t.dark ? 0.2 : 0.1).name(QColor::HexArgb)));
    m_close->setToolTip(localizeText(QStringLiteral("关闭 (ESC)")));
    for (QWidget* line : std::as_const(m_hairlines))
        line->setStyleSheet(QStringLiteral("background: %1;").arg(t.border.name(QColor::HexArgb)));

    const QColor base = t.dark ? QColor(Qt::white) : QColor(Qt::black);
    // The rule is bound to the object name set in buildToolbar(), so the border goes to the box
    // and not to the field or the button inside it. Renaming the box would lose the style.
    m_searchBox->setStyleSheet(QStringLiteral("#directorySearchBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                   .arg(withOpacity(base, t.dark ? 0.05 : 0.03).name(QColor::HexArgb),
                                        withOpacity(base, t.dark ? 0.1 : 0.08).name(QColor::HexArgb)));
    m_searchIcon->setPixmap(materialIconPixmap("search", 16, t.textMuted, devicePixelRatioF()));
    styleBareLineEdit(m_search, t.text, t.hint, withOpacity(t.primary, 0.3));
    m_search->setFont(t.bodyFont(11.5));
    m_search->setPlaceholderText(localizeText(QStringLiteral("输入板块名称、代码或拼音首字母 (如 BDT/算力)")));
    const QList<SectorSortOrder> orders = sectorSortOrders();
    for (int i = 0; i < orders.size(); ++i)
        m_sortChips[i]->setLabel(localizeText(sectorSortLabel(orders[i])));
    m_message->setFont(t.bodyFont(13.5));
    m_message->setStyleSheet(directoryInkStyle(t.dark ? QColor(255, 255, 255, 153) : QColor(0, 0, 0, 138)));
    m_noMatch->setText(localizeText(QStringLiteral("未找到匹配板块")));
    m_noMatch->setFont(t.bodyFont(13.5));
    m_noMatch->setStyleSheet(directoryInkStyle(t.textMuted));
    // The count and the message are localized in sync(), so it has to run here for them to follow
    // a change of language.
    sync();
    // Rows take their fonts and colours while painting. If the set of rows is unchanged, sync()
    // leaves the list alone, so the repaint is asked for here.
    m_list->viewport()->update();
}

void ThemeDirectoryDialog::sync()
{
    ThemeDirectoryState& s = *m_state;
    m_count->setText(QString::number(s.visibleCount()) + QLatin1Char(' ') + localizeText(QStringLiteral("个板块")));
    m_clear->setVisible(!s.query().isEmpty());
    m_levels->setSelected(s.levelFilter());
    const QList<SectorSortOrder> orders = sectorSortOrders();
    for (int i = 0; i < orders.size(); ++i)
        m_sortChips[i]->setSelected(orders[i] == s.sortOrder());
    // Rows are replaced, and the list scrolled to the top, only when the visible set has a new
    // generation. Other changes, such as the loading flag, leave the scroll position as it is.
    if (s.visibleGeneration() != m_shownGeneration) {
        m_shownGeneration = s.visibleGeneration();
        m_list->setRows(s.sectors(), s.visibleSectors());
        m_list->scrollToTop();
    }
    // Loading goes before a message, and a message before the empty result. While sectors load the
    // visible count may be 0, and the spinner then shows rather than the no-match text.
    Body shown = Body::List;
    if (s.loading())
        shown = Body::Loading;
    else if (s.message())
        shown = Body::Message;
    else if (s.visibleCount() == 0)
        shown = Body::NoMatch;
    // The label keeps its last text when there is no message, which doesn't show because its page
    // isn't chosen then.
    if (s.message())
        m_message->setText(localizeText(*s.message()));
    m_body->setCurrentIndex(int(shown));
}

QRect ThemeDirectoryDialog::targetGeometry(const QRect& hostGlobal) const
{
    // Has to equal the fixed size set in the constructor. With a total width of 900 and the host's
    // centre at x = 700, the left edge lies at 700 - 450 = 250.
    const QSize s(kPanelWidth + 2 * kDirectoryShadowRoom, kPanelHeight + 2 * kDirectoryShadowRoom);
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

void ThemeDirectoryDialog::showEvent(QShowEvent* event)
{
    BarrierDialog::showEvent(event);
    // Focus is given after the base class has handled the show event, so the user can type a query
    // at once.
    m_search->setFocus(Qt::OtherFocusReason);
}

ThemeDirectoryDialog* showThemeDirectoryDialog(QWidget* context, const QString& initialLevel)
{
    hapticLightImpact();
    auto* dialog = new ThemeDirectoryDialog(context, initialLevel);
    // The constructor only builds the dialog and starts its state; present() brings it up. The
    // pointer is returned for callers that want to follow the dialog, and nothing here deletes it.
    dialog->present();
    return dialog;
}

} // namespace tavo
