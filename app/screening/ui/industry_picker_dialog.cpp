/*
 * Presents a searchable grid of industry tiles in a modal card and reports one choice. The dialog
 * keeps the full and in-view lists as given, and a search narrows a third list from which the
 * tiles are rebuilt. Each tile's click leads to pick, which closes the dialog and then calls the
 * callback; the close button dismisses it without a pick. Theme and language changes arrive
 * through refresh, which restyles the widgets and builds the tiles anew.
 */
#include "screening/ui/industry_picker_dialog.h"

#include "platform/haptics.h"
#include "widgets/ui/material_icon.h"
#include "screening/ui/industry_tile.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/card_outline.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/line_edit_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

// The card widget is larger than the visible card by this margin on each side, since a widget
// cannot paint its shadow outside its own rectangle. The outline, the paint, the content margins
// and the dialog size all have to count it.
constexpr int kPickerShadowRoom = 24;
constexpr double kPickerRadius = 18;

class PickerCard : public QWidget, public CardOutline {
public:
    explicit PickerCard(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("IndustryPickerPanel")); }
    QPainterPath cardOutline() const override
    {
        // The outline covers the visible card without the shadow margin, and has to match the box
        // used in paintEvent.
        return roundedCardOutline(QRectF(rect()).adjusted(kPickerShadowRoom, kPickerShadowRoom, -kPickerShadowRoom, -kPickerShadowRoom), kPickerRadius);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kPickerShadowRoom, kPickerShadowRoom, -kPickerShadowRoom, -kPickerShadowRoom);
        paintBoxShadows(p, box, kPickerRadius, themeCardShadows(t.dark, t.scheme));
        p.setBrush(t.surface);
        p.setPen(QPen(mutedColor(t.dark), 0.8));
        // The inset is half of the 0.8 pen, which keeps the whole stroke inside the card's box.
        p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), kPickerRadius, kPickerRadius);
    }
};

class TitleIcon : public QWidget {
public:
    explicit TitleIcon(QWidget* parent) : QWidget(parent) { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, t.dark ? 0.20 : 0.12));
        p.drawRoundedRect(QRectF(rect()), 9, 9);
        paintMaterialIcon(p, QRectF(rect()).adjusted(7, 7, -7, -7), "factory", t.primary);
    }
};

class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent) : QWidget(parent) { setFixedHeight(38); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(borderColor(t.dark), 0.8));
        p.setBrush(t.fieldFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // The icon ends at 28, and the line edit laid over this box starts at its left margin of
        // 36, so typed text does not run over the icon.
        paintMaterialIcon(p, QRectF(12, (height() - 16) / 2.0, 16, 16), "search", t.textMuted);
    }
};

} // namespace

// Tiles in rows, each at most IndustryTile::kMaxWidth wide, all the same width, 10 apart.
class IndustryTileGrid : public QWidget {
public:
    explicit IndustryTileGrid(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("IndustryTileGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Rounding up keeps the tiles within their maximum width. With a maximum of 150 and a gap of
    // 10, for example, a width of 500 gives 510 / 160, rounded up to 4 columns of 117.5; rounding
    // down to 3 would need tiles of about 160. The result is at least 1, also for a width of zero.
    static int columnsFor(int width)
    {
        const int step = IndustryTile::kMaxWidth + IndustryPickerDialog::kSpacing;
        return std::max(1, int(std::ceil(double(width + IndustryPickerDialog::kSpacing) / double(step))));
    }

    // Takes ownership of the new tiles and deletes the old ones at once, so pointers taken from
    // tiles() earlier are invalid after this call.
    void setTiles(QList<IndustryTile*> tiles)
    {
        qDeleteAll(m_tiles);
        m_tiles = std::move(tiles);
        for (IndustryTile* t : m_tiles) {
            t->setParent(this);
            // Setting a parent hides a widget, so each tile has to be shown explicitly when the
            // grid is already on screen.
            t->show();
        }
        place();
        updateGeometry();
    }
    const QList<IndustryTile*>& tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Without this case an empty grid would get a negative height, as zero rows would still
        // subtract one gap.
        const int n = int(m_tiles.size());
        if (n == 0)
            return 0;
        // Rounds up to whole rows: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows with 2 gaps
        // between them.
        const int rows = (n + columnsFor(width) - 1) / columnsFor(width);
        return rows * IndustryTile::kHeight + (rows - 1) * IndustryPickerDialog::kSpacing;
    }
    QSize sizeHint() const override { return QSize(IndustryTile::kMaxWidth * 5, heightForWidth(IndustryTile::kMaxWidth * 5)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        const int w = width();
        const int cols = columnsFor(w);
        const double tileW = std::min<double>(IndustryTile::kMaxWidth, (w - (cols - 1) * IndustryPickerDialog::kSpacing) / double(cols));
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int r = i / cols;
            const int c = i % cols;
            // Each position is rounded from the exact column offset, so rounding errors do not add
            // up along the row. The tile width is rounded down, which keeps neighbours from
            // overlapping.
            const int x = int(std::lround(c * (tileW + IndustryPickerDialog::kSpacing)));
            const int y = r * (IndustryTile::kHeight + IndustryPickerDialog::kSpacing);
            m_tiles[i]->setGeometry(x, y, int(std::floor(tileW)), IndustryTile::kHeight);
        }
        // The minimum height keeps the scrolled content from being squeezed to the viewport, so
        // further rows are reached by scrolling.
        setMinimumHeight(heightForWidth(w));
    }

    QList<IndustryTile*> m_tiles;
};

// Compares the totals of both lists, not their lengths. With differing totals, 12 industries in
// view out of 20 read "12/20"; a filter that removes hits but no industry gives "20/20". With
// equal totals a single number is enough.
QString IndustryPickerDialog::pillText(const QList<IndustryCount>& inView, const QList<IndustryCount>& all)
{
    const QString industries = localizeText(QStringLiteral("行业"));
    if (industryTotal(inView) != industryTotal(all))
        return QStringLiteral("%1/%2 ").arg(inView.size()).arg(all.size()) + industries;
    return QStringLiteral("%1 ").arg(inView.size()) + industries;
}

// The search result starts as a copy of the m_inView member, because the parameter has been moved
// from by then. Members are initialized in the order of their declaration, so m_inView has to be
// declared before m_filtered.
IndustryPickerDialog::IndustryPickerDialog(QWidget* context, QList<IndustryCount> inView, QList<IndustryCount> all,
                                           std::optional<QString> filter, Pick onPick)
    : BarrierDialog(context, [] {
          BarrierOptions o;
          o.color = QColor(0, 0, 0, 102); // 40 %
          o.label = QStringLiteral("Dismiss");
          o.transitionMs = kTransitionMs;
          o.dismissible = true;
          // This curve runs slightly past its end value and then settles, which gives the card a
          // small bounce.
          o.scaleCurve = QEasingCurve(QEasingCurve::OutBack);
          return o;
      }()),
      m_inView(std::move(inView)), m_all(std::move(all)), m_filtered(m_inView), m_filter(std::move(filter)),
      m_onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("IndustryPickerDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new PickerCard(this);
    outer->addWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    // The shadow margin is added to each content margin, so the content stands 22 and 18 pixels
    // inside the visible card.
    col->setContentsMargins(kPickerShadowRoom + 22, kPickerShadowRoom + 18, kPickerShadowRoom + 22, kPickerShadowRoom + 18);
    col->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TitleIcon(m_card));
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("IndustryPickerTitle"));
    header->addWidget(m_title);
    m_pill = new QLabel(m_card);
    m_pill->setObjectName(QStringLiteral("IndustryPickerPill"));
    header->addWidget(m_pill);
    header->addStretch(1);
    auto* close = new DialogCloseButton(m_card, DialogCloseButton::Hover::Muted);
    close->setObjectName(QStringLiteral("IndustryPickerClose"));
    m_close = close;
    header->addWidget(close);
    col->addLayout(header);
    // Goes through dismiss and not through pick, so the callback is not called.
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });

    m_fieldBox = new SearchBox(m_card);
    auto* fieldRow = new QHBoxLayout(m_fieldBox);
    fieldRow->setContentsMargins(36, 0, 12, 0);
    m_search = new QLineEdit(m_fieldBox);
    m_search->setObjectName(QStringLiteral("IndustryPickerSearch"));
    m_search->setClearButtonEnabled(true);
    fieldRow->addWidget(m_search);
    col->addWidget(m_fieldBox);
    // The signal also fires when the clear button empties the field, so clearing takes the same
    // path as typing.
    connect(m_search, &QLineEdit::textChanged, this, &IndustryPickerDialog::filterIndustryPicker);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setObjectName(QStringLiteral("IndustryPickerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the viewport's width, and that width in turn sets the number of columns in
    // the grid.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 90); border-radius: 4px; min-height: 36px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("IndustryPickerGridHost"));
    host->setAutoFillBackground(false);
    // The rule names the host's id, so the transparent background does not spread to the tiles
    // inside it.
    host->setStyleSheet(QStringLiteral("#IndustryPickerGridHost { background: transparent; }"));
    auto* hostCol = new QVBoxLayout(host);
    // Room for the tiles' shadows at the edges.
    hostCol->setContentsMargins(0, 2, 4, 6);
    hostCol->setSpacing(12);
    m_grid = new IndustryTileGrid(host);
    hostCol->addWidget(m_grid);
    m_noMatch = new QLabel(host);
    m_noMatch->setObjectName(QStringLiteral("IndustryPickerNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->hide();
    hostCol->addWidget(m_noMatch);
    // The stretch takes the spare height and keeps a few tiles at the top.
    hostCol->addStretch(1);
    m_scroll->setWidget(host);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    col->addWidget(m_scroll, 1);

    setAnimatedWidget(m_card);
    RefreshHub::instance().add(this, this);
    // Has to come last: it fills in the texts, fonts and colours of the widgets created above and
    // builds the first set of tiles.
    refresh();
}

QRect IndustryPickerDialog::targetGeometry(const QRect& hostGlobal) const
{
    // 780 × 640, smaller on a window that cannot hold it.
    const int margin = 16;
    // The visible card leaves 16 pixels free on each side where it can. A host 600 wide gives 600
    // - 32 = 568, plus 48 for the shadows, so 616 for the dialog. The lower bound of 320 wins on a
    // very small host, and the card may then reach beyond it.
    const int w = std::min(kWidth, std::max(320, hostGlobal.width() - 2 * margin)) + 2 * kPickerShadowRoom;
    const int h = std::min(kHeight, std::max(320, hostGlobal.height() - 2 * margin)) + 2 * kPickerShadowRoom;
    return QRect(hostGlobal.center().x() - w / 2, hostGlobal.center().y() - h / 2, w, h);
}

void IndustryPickerDialog::showEvent(QShowEvent* event)
{
    BarrierDialog::showEvent(event);
    // The search field takes the focus on showing, so typing can start without a click.
    m_search->setFocus(Qt::OtherFocusReason);
}

QList<IndustryTile*> IndustryPickerDialog::tiles() const
{
    return m_grid->tiles();
}

QWidget* IndustryPickerDialog::noMatchLabel() const
{
    return m_noMatch;
}

void IndustryPickerDialog::filterIndustryPicker(const QString& text)
{
    if (industrySearchQuery(text).isEmpty()) {
        if (m_filtered.size() == m_inView.size())
            return;
        m_filtered = m_inView;
    } else {
        // Searches the whole in-view list and not the last result, so shortening the text can
        // bring industries back.
        m_filtered = searchIndustries(m_inView, text);
    }
    rebuildTiles();
}

// Acts just once: a second click while the dialog is closing is ignored. The callback is copied to
// a local before closing, so the call afterwards does not read a member of a dialog that is on its
// way out. Closing first also means that the callback runs after the dialog has been told to
// close.
void IndustryPickerDialog::pick(const std::optional<QString>& industry)
{
    if (m_picked)
        return;
    m_picked = true;
    const Pick onPick = m_onPick;
    closeWithResult(QDialog::Accepted);
    if (onPick)
        onPick(industry);
}

void IndustryPickerDialog::rebuildTiles()
{
    QList<IndustryTile*> tiles;
    IndustryTile::Input all;
    all.label = QStringLiteral("全部行业");
    // The first tile is built from the whole in-view list, so its numbers stay the same while a
    // search narrows the other tiles.
    all.count = industryTotal(m_inView);
    all.total = industryTotal(m_all);
    all.selected = !m_filter.has_value();
    for (const IndustryCount& c : m_inView) {
        all.rising += c.rising;
        all.falling += c.falling;
    }
    all.allIndustries = true;
    tiles << new IndustryTile(all, [this] { pick(std::nullopt); });
    for (const IndustryCount& c : m_filtered) {
        IndustryTile::Input in;
        in.label = c.name;
        in.count = c.count;
        const int total = industryCountOf(m_all, c.name);
        // An industry that the full list does not count falls back to its own count: 3 hits with a
        // total of 0 are shown against 3, not 0.
        in.total = total > 0 ? total : c.count;
        in.selected = m_filter && *m_filter == c.name;
        in.rising = c.rising;
        in.falling = c.falling;
        // The name is copied for the click handler, because the next search replaces the list that
        // the loop variable refers to.
        const QString name = c.name;
        tiles << new IndustryTile(in, [this, name] { pick(name); });
    }
    m_grid->setTiles(std::move(tiles));
    // An empty result without a search text means there are no industries in view, which is not a
    // failed search, so the label stays hidden.
    m_noMatch->setVisible(m_filtered.isEmpty() && !industrySearchQuery(m_search->text()).isEmpty());
}

// Safe to repeat: the texts, fonts and colours are simply set again, while the typed search and
// its result stay as they are.
void IndustryPickerDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setText(localizeText(QStringLiteral("行业筛选")));
    QFont tf = t.titleFont(17, 700);
    m_title->setFont(tf);
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, t.text);
    m_title->setPalette(tp);
    m_pill->setText(pillText(m_inView, m_all));
    m_pill->setFont(t.numberFont(11.5, 700));
    // The colours are written with their alpha part, as the default form of name() drops it and
    // the tinted background would become solid.
    m_pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px; padding: 1px 8px; }")
                              .arg(t.primary.name(QColor::HexArgb), withOpacity(t.primary, t.dark ? 0.18 : 0.10).name(QColor::HexArgb),
                                   withOpacity(t.primary, 0.35).name(QColor::HexArgb)));
    m_search->setPlaceholderText(localizeText(QStringLiteral("搜索行业名称或拼音简写...")));
    m_search->setFont(t.bodyFont(13.5));
    styleBareLineEdit(m_search, t.text, t.hint, withOpacity(t.primary, 0.35));
    m_noMatch->setText(localizeText(QStringLiteral("未找到匹配的行业")));
    m_noMatch->setFont(t.bodyFont(13));
    QPalette np = m_noMatch->palette();
    np.setColor(QPalette::WindowText, t.textMuted);
    m_noMatch->setPalette(np);
    // The tiles are built anew, not restyled, so each refresh replaces the tile objects.
    rebuildTiles();
    m_card->update();
    m_fieldBox->update();
}

} // namespace tavo
