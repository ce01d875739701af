/*
 * Shows the user's strategies as hand-painted list rows and turns clicks, buttons and menu entries
 * into calls on the host's callbacks, the navigation bus or the panel's state object. The state
 * holds the loaded rows and the selection, and its change signal leads to updateFromState, which
 * picks the visible page and asks for a repaint. Painting and click zones both get their
 * rectangles from rowGeometry, so a button is hit exactly where it is drawn. Texts, fonts and
 * colours are set in refresh, which the constructor runs last, once the widgets it touches exist.
 */
#include "strategy/ui/my_strategies_panel.h"

#include "base/navigation_request_bus.h"
#include "strategy/my_strategies_panel_state.h"
#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/menu_action_row.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tavo {

namespace {

// The order in which rowGeometry appends these kinds is both the left-to-right order on screen and
// the zone index that paintRow compares with the hovered and pressed zones.
enum class RowButton { Pin, Screen, Edit };

// Lengths in logical pixels at text scale 1. rowGeometry multiplies the button size by the scale
// but uses the gaps as they are.
constexpr qreal kButtonSize = 20;
constexpr qreal kButtonGap = 2;
constexpr qreal kIconGap = 6;
constexpr qreal kLineGap = 2;
constexpr qreal kBadgeGap = 4;

// Fonts and their line heights, made once per text scale.
struct RowFonts {
    // Starts at 0, which no positive text scale equals, so the first call of rowFonts fills the
    // fonts and heights.
    double scale = 0;
    QFont title, sub, badge;
    qreal titleHeight = 0, subHeight = 0, badgeHeight = 0;
};

const RowFonts& rowFonts()
{
    // One shared instance, refilled in place when the scale changes. Callers hold a reference to
    // it, so a font read after a scale change is already the new one.
    static RowFonts f;
    const ThemeTokens& t = ThemeTokens::current();
    if (f.scale != t.textScale) {
        f.scale = t.textScale;
        f.title = t.bodyFont(13, 600);
        f.sub = t.bodyFont(11);
        f.badge = t.bodyFont(10, 600);
        f.titleHeight = QFontMetricsF(f.title).height();
        f.subHeight = QFontMetricsF(f.sub).height();
        f.badgeHeight = QFontMetricsF(f.badge).height();
    }
    return f;
}

// The text in at most maxLines lines, the first firstWidth wide and the others width wide; what
// does not fit ends in an ellipsis.
QStringList wrapLines(const QString& text, const QFont& font, qreal firstWidth, qreal width, int maxLines)
{
    // Empty text gives an empty list, not one empty line. rowGeometry relies on this to tell a row
    // without a summary from one that needs a subtitle line.
    QStringList out;
    if (text.isEmpty() || maxLines <= 0)
        return out;
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can and inside a word where it must, so a long unbroken name
    // still wraps instead of running under the buttons.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // At least 1, because badges wider than the row would make the first width zero or
        // negative.
        const qreal w = std::max<qreal>(1, i == 0 ? firstWidth : width);
        // The line is laid out only when it gets its width, so textLength below is meaningful only
        // after this call.
        line.setLineWidth(w);
        if (i == maxLines - 1) {
            // The last permitted line takes all the remaining text, not just what the layout put
            // on it, so the ellipsis appears exactly when something is cut. With maxLines 1 the
            // whole text is elided to firstWidth; text that fits comes back unchanged.
            out << fm.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, w);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

struct Badge {
    QString text;
    QColor color;
    QRectF rect;
};

// Where everything of one row lies, from its content box; the painter and the click zones share it.
struct RowGeometry {
    // All rectangles and points are in the painter's coordinates, the same as the content box
    // passed in.
    QRectF icon;
    QStringList nameLines;
    QPointF nameAt; // top left of the first name line
    // In drawing order. The list of zones starts with these same entries, so index i here is zone
    // i there.
    QList<QPair<RowButton, QRectF>> buttons;
    QList<Badge> badges;
    QStringList summaryLines;
    qreal summaryFirstX = 0; // the first summary line starts after the badges
    QPointF subtitleAt;
    QRectF subtitle;         // badges and summary, the full summary's tooltip area
};

// Measures the texts, drops lines until the row fits, then centres the block vertically and places
// each part. It has no side effects beyond the font cache, so it can be called for every paint and
// every zone request.
RowGeometry rowGeometry(const QRectF& content, const MyStrategyRow& r)
{
    const ThemeTokens& t = ThemeTokens::current();
    const RowFonts& f = rowFonts();
    RowGeometry g;
    const qreal scale = t.textScale > 0 ? t.textScale : 1.0;
    const qreal button = kButtonSize * scale;
    const qreal iconSize = 14 * scale;
    QList<RowButton> kinds;
    // Pinning and screening need a buy rule; a strategy without one offers editing alone, and its
    // name gains the freed width.
    if (r.hasBuyRule)
        kinds << RowButton::Pin << RowButton::Screen;
    kinds << RowButton::Edit;
    const qreal buttonsWidth = kinds.size() * button + (kinds.size() - 1) * kButtonGap;
    const qreal nameLeft = content.left() + iconSize + kIconGap;
    // At scale 1 in a row 240 wide, three buttons take 3 * 20 + 2 * 2 = 64, the name starts at 14
    // + 6 = 20, and 240 - 64 - 6 - 20 = 150 is left for it. With the edit button alone it gets
    // 194. The floor of 20 keeps a very narrow row from asking for a negative width.
    const qreal nameWidth = std::max<qreal>(20, content.right() - buttonsWidth - kIconGap - nameLeft);

    // Badges first on the subtitle's first line, then the summary.
    const QFontMetricsF bm(f.badge);
    qreal x = 0;
    const auto addBadge = [&](const QString& text, const QColor& color) {
        // 5 px of padding on each side of the text, which is drawn centred.
        const qreal w = bm.horizontalAdvance(text) + 10;
        // Placed from the origin for now. The subtitle's position depends on how many lines
        // survive below, so the rectangles are moved there at the end.
        g.badges.append({text, color, QRectF(x, 0, w, f.badgeHeight + 2)});
        x += w + kBadgeGap;
    };
    if (r.showsPinned())
        addBadge(localizeText(QStringLiteral("首页")), QColor::fromRgba(MyStrategiesPanel::kPinnedColor));
    if (r.strategy.radarOn)
        addBadge(QString::number(r.radarInterval) + QStringLiteral("m"), t.primary);
    // Includes the gap after the last badge: one badge 30 wide puts the summary at 34, and no
    // badges leave it at 0.
    g.summaryFirstX = x;

    // Two lines each at most, within the row's height: the summary gives up its second line
    // first, then the name.
    QStringList name = wrapLines(r.shownName, f.title, nameWidth, nameWidth, 2);
    QStringList summary = wrapLines(r.shownSummary, f.sub, content.width() - x, content.width(), 2);
    // An empty line holds the place, so badges without a summary still count in the row's height
    // and get a subtitle area.
    if (summary.isEmpty() && !g.badges.isEmpty())
        summary << QString();
    // The title block is never lower than a button, so a one-line name is centred beside the
    // buttons. Both lambdas read name and summary by reference, so each call after a cut gives the
    // new height.
    const auto titleBlock = [&]() { return std::max<qreal>(button, name.size() * f.titleHeight); };
    const auto total = [&]() { return titleBlock() + (summary.isEmpty() ? 0 : kLineGap + summary.size() * f.subHeight); };
    // Wrapped anew with one line rather than dropping the second, because the remaining line then
    // has to end in an ellipsis.
    if (total() > content.height() && summary.size() > 1)
        summary = wrapLines(r.shownSummary, f.sub, content.width() - x, content.width(), 1);
    if (total() > content.height() && name.size() > 1)
        name = wrapLines(r.shownName, f.title, nameWidth, nameWidth, 1);
    g.nameLines = name;
    g.summaryLines = summary;

    // If one line each is still too tall the offset stops at 0: the row starts at the top and
    // overflows at the bottom, not on both sides.
    const qreal top = content.top() + std::max<qreal>(0, (content.height() - total()) / 2);
    const qreal titleTop = top + (titleBlock() - name.size() * f.titleHeight) / 2;
    g.nameAt = QPointF(nameLeft, titleTop);
    // Centred on the first name line, not on the whole name, so the icon stays beside the start of
    // a two-line name.
    g.icon = QRectF(content.left(), titleTop + (f.titleHeight - iconSize) / 2, iconSize, iconSize);
    qreal bx = content.right() - buttonsWidth;
    const qreal by = top + (titleBlock() - button) / 2;
    for (RowButton k : kinds) {
        g.buttons.append({k, QRectF(bx, by, button, button)});
        bx += button + kButtonGap;
    }
    const qreal subTop = top + titleBlock() + kLineGap;
    g.subtitleAt = QPointF(content.left(), subTop);
    // Moves the badges from the origin to the first subtitle line and centres them on its height.
    // A badge slightly taller than the line gets a negative offset and sticks out equally above
    // and below.
    for (Badge& b : g.badges)
        b.rect.translate(content.left(), subTop + (f.subHeight - b.rect.height()) / 2);
    // Without badges and summary the rectangle stays null, which the zone builder takes as no
    // tooltip area.
    if (!summary.isEmpty())
        g.subtitle = QRectF(content.left(), subTop, content.width(), summary.size() * f.subHeight);
    return g;
}

QString cssColor(const QColor& c)
{
    // The alpha goes out on the 0 to 255 scale like the other channels: opaque white becomes
    // rgba(255, 255, 255, 255).
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString buttonToolTip(RowButton kind, const MyStrategyRow& r)
{
    switch (kind) {
    case RowButton::Pin:
        return localizeText(r.pinned ? QStringLiteral("从首页移除") : QStringLiteral("加到首页"));
    case RowButton::Screen:
        return localizeText(QStringLiteral("去全市场选股"));
    case RowButton::Edit:
        return localizeText(QStringLiteral("编辑策略条件"));
    }
    return {};
}

// A menu entry in its own colour (the menu's style sheet gives every label one ink), laid out
// and highlighted like the menu's own entries; a click or Enter triggers its action.
class ColouredMenuEntry : public MenuActionRow {
public:
    static constexpr int kIconX = 2;  // where the menu's own entries put their icon and text
    static constexpr int kTextX = 32;
    static constexpr int kHeight = 32;

    ColouredMenuEntry(QWidgetAction* action, MaterialIconName icon, QColor ink)
        : MenuActionRow(action, kHeight), m_icon(icon), m_ink(ink)
    {
    }
    QSize sizeHint() const override
    {
        // The text is read from the action whenever the entry is measured or painted, so the
        // action's text is the one place that holds it.
        return QSize(kTextX + fontMetrics().horizontalAdvance(action()->text()) + 28, kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Focus counts like the mouse, so the entry also lights up when it is reached with the
        // arrow keys.
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_ink, t.dark ? 0.22 : 0.12));
            p.drawRoundedRect(QRectF(rect()), t.radii.xs, t.radii.xs);
        }
        paintMaterialIcon(p, QRectF(kIconX, height() / 2.0 - 8, 16, 16), m_icon, m_ink);
        p.setPen(m_ink);
        p.setFont(font());
        p.drawText(QRectF(kTextX, 0, width() - kTextX, height()), Qt::AlignLeft | Qt::AlignVCenter, action()->text());
    }

private:
    MaterialIconName m_icon;
    QColor m_ink;
};

} // namespace

MyStrategiesPanel::MyStrategiesPanel(MyStrategiesPanelConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("MyStrategiesPanel"));
    m_state = new MyStrategiesPanelState(this);
    // The state gets the selected id and the removal callback before any signal is connected, so
    // it already knows them when the first change arrives.
    m_state->setSelectedStrategyId(m_config.selectedStrategyId);
    m_state->setOnRemoved(m_config.onRemoved);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QVBoxLayout;
    top->setContentsMargins(12, 12, 12, 4);
    top->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_title = new QLabel(this);
    m_headerSpinner = new ProgressSpinner(12, this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("strategyCountChip"));
    m_count->setAlignment(Qt::AlignCenter);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_headerSpinner, 0, Qt::AlignVCenter);
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    top->addLayout(header);

    GradientButton::Options create;
    create.label = QStringLiteral("新建策略");
    create.height = 36;
    create.icon = materialIcon("add", Qt::white); // a mask in the label's colour
    // Looks up the callback in m_config at press time, so one replaced through setConfig takes
    // effect without touching the button.
    create.onPressed = [this]() {
        if (m_config.onCreate)
            m_config.onCreate();
    };
    m_create = new GradientButton(create, this);
    m_create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    top->addWidget(m_create);
    column->addLayout(top);

    m_body = new QStackedWidget(this);
    m_loadingPage = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressSpinner(24, m_loadingPage), 0, Qt::AlignHCenter);
    // One part of stretch above and two below put the spinner a third of the way down the free
    // space.
    loadingLayout->addStretch(2);

    SelectableList::Options o;
    o.baseRowHeight = SelectableList::defaultBaseRowHeight();
    MyStrategyRows* rows = m_state->rows();
    // The list hands over source indexes, so source.row() counts in the list as loaded, whatever
    // the filter hides. The paint, zone and menu callbacks rely on the same.
    o.filter = [rows](const QModelIndex& source, const QString& query) { return rows->matches(source.row(), query); };
    o.paintRow = [this](QPainter& p, const QRectF& content, const QModelIndex& source, bool selected) {
        paintRow(p, content, source, selected);
    };
    o.zones = [this, rows](const QRectF& content, const QModelIndex& source, bool) {
        QList<SelectableList::RowZone> zones;
        const MyStrategyRow* r = rows->row(source.row());
        if (!r)
            return zones;
        const RowGeometry g = rowGeometry(content, *r);
        // The actions capture a copy of the strategy instead of the row pointer, which a reload
        // between building the zone and the click could leave stale.
        const StrategyRecord strategy = r->strategy;
        for (const auto& [kind, rect] : g.buttons) {
            SelectableList::RowZone z;
            z.rect = rect;
            z.toolTip = buttonToolTip(kind, *r);
            z.toolTipWaitMs = kButtonWaitMs;
            switch (kind) {
            case RowButton::Pin:
                z.action = [this, strategy]() { togglePin(strategy); };
                break;
            case RowButton::Screen:
                z.action = [this, strategy]() { screenStrategy(strategy); };
                break;
            case RowButton::Edit:
                z.action = [this, strategy]() { editStrategy(strategy); };
                break;
            }
            zones.append(z);
        }
        // Appended after the buttons so that it does not shift their indexes, by which paintRow
        // recognises the hovered button. It carries a tooltip and no action.
        if (!g.subtitle.isNull()) {
            SelectableList::RowZone z;
            z.rect = g.subtitle;
            z.toolTip = r->shownSummary;
            z.toolTipWaitMs = kSummaryWaitMs;
            zones.append(z);
        }
        return zones;
    };
    o.menu = [this, rows](QMenu& menu, const QModelIndex& source, int) {
        const MyStrategyRow* r = rows->row(source.row());
        if (!r)
            return;
        const StrategyRecord strategy = r->strategy;
        const ThemeTokens& t = ThemeTokens::current();
        QPointer<MyStrategiesPanel> self(this);
        // Entries run once the menu has closed; the editor opens at once.
        const auto later = [self, strategy](void (MyStrategiesPanel::*run)(const StrategyRecord&)) {
            // Returns a slot that only starts a timer. The timer has the panel as its context and
            // is dropped with it, and the guarded pointer is checked again before the member
            // function is called.
            return [self, strategy, run]() {
                QTimer::singleShot(kMenuActionDelayMs, self, [self, strategy, run]() {
                    if (self)
                        (self.data()->*run)(strategy);
                });
            };
        };
        const auto add = [&](MaterialIconName icon, const QString& text, std::function<void()> run) {
            QAction* a = menu.addAction(materialIcon(icon, t.text), localizeText(text));
            connect(a, &QAction::triggered, this, std::move(run));
        };
        if (r->hasBuyRule)
            add("search", QStringLiteral("去全市场选股"), later(&MyStrategiesPanel::screenStrategy));
        add("tune", QStringLiteral("编辑策略"), [self, strategy]() {
            if (self)
                self->editStrategy(strategy);
        });
        if (r->hasBuyRule)
            add(r->pinned ? MaterialIconName("home") : MaterialIconName("add_home"),
                r->pinned ? QStringLiteral("从首页移除") : QStringLiteral("加到首页"), later(&MyStrategiesPanel::togglePin));
        // The menu owns the action and the action owns its widget, so both go with the menu.
        auto* remove = new QWidgetAction(&menu);
        remove->setText(localizeText(QStringLiteral("删除策略")));
        remove->setDefaultWidget(new ColouredMenuEntry(remove, "delete_outline", QColor::fromRgba(kDeleteColor)));
        menu.addAction(remove);
        connect(remove, &QAction::triggered, this, later(&MyStrategiesPanel::confirmDelete));
    };
    m_list = new SelectableList(rows, m_state->selection(), std::move(o), m_body);
    m_list->setObjectName(QStringLiteral("myStrategiesList"));
    // Lets the state ask at which shown position a loaded row stands, since the filter can make
    // the two differ.
    m_state->setShownRowOf([list = m_list](int row) { return list->rowOfSource(row); });
    connect(m_list, &SelectableList::rowSelected, this, [this](const QModelIndex& source, int) {
        const MyStrategyRow* r = m_state->rows()->row(source.row());
        // No edit flag is passed here, in contrast to editStrategy, so a plain choice of a row
        // does not ask for the editor.
        if (r && m_config.onSelect)
            m_config.onSelect(r->strategy, std::nullopt);
    });

    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("myStrategiesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_body->addWidget(m_loadingPage);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    connect(m_state, &MyStrategiesPanelState::changed, this, &MyStrategiesPanel::updateFromState);
    connect(m_state->selection(), &ChangeNotifier::changed, m_list, [this]() { m_list->update(); });
    // Registers for later theme and language changes. The direct call afterwards gives the labels
    // their first texts and fonts, which the code above leaves unset.
    RefreshHub::instance().add(this, this);
    refresh();
}

MyStrategiesPanel::~MyStrategiesPanel() = default;

void MyStrategiesPanel::setConfig(MyStrategiesPanelConfig config)
{
    // Keeps the old values for the comparisons. Of the callbacks only onRemoved is handed on,
    // because the state holds its own copy; the others are read from m_config when needed.
    const MyStrategiesPanelConfig old = std::exchange(m_config, std::move(config));
    m_state->setOnRemoved(m_config.onRemoved);
    if (old.reloadToken != m_config.reloadToken) {
        // The new id goes in before the load, since the reloaded list is checked for it. If the
        // token goes from 3 to 4 and the id from 7 to 9, the check is for 9; if only the id
        // changes, the highlight moves without a load.
        m_state->setSelectedStrategyId(m_config.selectedStrategyId);
        m_state->loadStrategies();
    } else if (old.selectedStrategyId != m_config.selectedStrategyId) {
        m_state->setSelectedStrategyId(m_config.selectedStrategyId);
    }
}

QWidget* MyStrategiesPanel::body() const
{
    // The page now showing (spinner, list or empty text), not the stack that holds them.
    return m_body->currentWidget();
}

void MyStrategiesPanel::editStrategy(const StrategyRecord& strategy)
{
    if (m_config.onSelect)
        m_config.onSelect(strategy, true);
}

void MyStrategiesPanel::screenStrategy(const StrategyRecord& strategy)
{
    // Goes over the application's bus and not through the host's callbacks; the strategy is
    // identified by its sid alone.
    NavigationRequestBus::instance().post(
        NavigationRequest::make(QStringLiteral("custom_strategy"), QString(), QString(), std::nullopt, strategy.sid));
}

void MyStrategiesPanel::togglePin(const StrategyRecord& strategy)
{
    m_state->togglePin(strategy);
}

void MyStrategiesPanel::confirmDelete(const StrategyRecord& strategy)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("删除策略");
    o.confirmLabel = QStringLiteral("删除");
    o.danger = true;
    // The wording is localised, the user's name keeps its own spelling.
    o.localizedContent = [name = strategy.name]() {
        return localizeText(QStringLiteral("确定要删除策略")) + QStringLiteral(" \"") + localizeName(name) + QStringLiteral("\" ")
            + localizeText(QStringLiteral("吗？此操作无法恢复。"));
    };
    QPointer<MyStrategiesPanelState> state(m_state);
    showConfirmDialog(this, std::move(o), [state, strategy](std::optional<bool> confirmed) {
        // Closing the dialog without an answer gives no value and counts as a no. The guarded
        // pointer covers a panel that was destroyed, with its state, while the question was open.
        if (state && confirmed.value_or(false))
            state->deleteConfirmed(strategy);
    }, m_state);
}

QStringList MyStrategiesPanel::badgeTexts(int row) const
{
    QStringList out;
    if (const MyStrategyRow* r = m_state->rows()->row(row))
        for (const Badge& b : rowGeometry(QRectF(0, 0, 240, 56), *r).badges)
            out << b.text;
    return out;
}

void MyStrategiesPanel::updateFromState()
{
    // Counts the loaded strategies, not the filtered ones, so typing in the filter changes neither
    // the chip nor the page.
    const int n = int(m_state->strategies().size());
    m_count->setText(localizeText(QStringLiteral("共")) + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ')
                     + localizeText(QStringLiteral("个")));
    m_headerSpinner->setVisible(m_state->loading() && n > 0);
    // Rows stay visible during a reload, with the small header spinner turning; the large spinner
    // is for a load with nothing to show yet. So 5 strategies while loading give the list, 0 while
    // loading the spinner page, and 0 afterwards the empty text.
    QWidget* page = n > 0 ? static_cast<QWidget*>(m_list) : m_state->loading() ? m_loadingPage : m_empty;
    m_body->setCurrentWidget(page);
    // The rows are drawn from the state by paintRow, so a change that keeps the same page, such as
    // a new pin, needs a repaint to be seen.
    m_list->rowsView()->viewport()->update();
}

void MyStrategiesPanel::paintRow(QPainter& p, const QRectF& content, const QModelIndex& source, bool selected) const
{
    const MyStrategyRow* r = m_state->rows()->row(source.row());
    if (!r)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const RowFonts& f = rowFonts();
    const RowGeometry g = rowGeometry(content, *r);

    const QColor ink = selected ? t.primary : t.text;
    paintMaterialIcon(p, g.icon, "account_tree", selected ? t.primary : t.textMuted);
    p.setFont(f.title);
    p.setPen(ink);
    qreal y = g.nameAt.y();
    // Ends the same gap before the first button as rowGeometry used for wrapping, so lines
    // measured there fit here.
    const qreal nameWidth = g.buttons.isEmpty() ? content.right() - g.nameAt.x() : g.buttons.first().second.left() - kIconGap - g.nameAt.x();
    for (const QString& line : g.nameLines) {
        p.drawText(QRectF(g.nameAt.x(), y, nameWidth, f.titleHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += f.titleHeight;
    }

    // The row's buttons, with the hover and press looks of the list's zones.
    const SelectableList::ZoneHit hover = m_list->hoveredZone();
    const SelectableList::ZoneHit press = m_list->pressedZone();
    const auto isRow = [&](const SelectableList::ZoneHit& h) {
        // The hit gives a shown row while this paint is for a source row, so it is mapped before
        // comparing. A negative row means that nothing is hit and must not be mapped.
        return h.row >= 0 && m_list->sourceIndex(h.row).row() == source.row();
    };
    for (int i = 0; i < g.buttons.size(); ++i) {
        const auto& [kind, rect] = g.buttons[i];
        const bool hovered = isRow(hover) && hover.zone == i;
        const bool pressed = isRow(press) && press.zone == i;
        if (hovered || pressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.primary, pressed ? 0.2 : 0.12));
            p.drawRoundedRect(rect, 5, 5);
        }
        // An inset of 18% on each side: a 20 px button gets a 12.8 px icon, and the hover
        // background shows around it.
        const QRectF icon = rect.adjusted(rect.width() * 0.18, rect.height() * 0.18, -rect.width() * 0.18, -rect.height() * 0.18);
        switch (kind) {
        case RowButton::Pin:
            // A pinned home icon keeps its own colour under the mouse, so hovering does not hide
            // the pinned state.
            if (r->pinned)
                paintMaterialIcon(p, icon, "home", QColor::fromRgba(kPinnedColor));
            else
                paintMaterialIcon(p, icon, "add_home", hovered ? t.primary : t.textMuted);
            break;
        case RowButton::Screen:
            paintMaterialIcon(p, icon, "search", hovered ? t.primary : t.textMuted);
            break;
        case RowButton::Edit:
            paintMaterialIcon(p, icon, "tune", hovered ? t.primary : t.textMuted);
            break;
        }
    }

    p.setFont(f.badge);
    for (const Badge& b : g.badges) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(b.color, t.dark ? 0.2 : 0.12));
        p.drawRoundedRect(b.rect, 4, 4);
        p.setPen(b.color);
        p.drawText(b.rect, Qt::AlignCenter, b.text);
    }
    p.setFont(f.sub);
    p.setPen(t.textMuted);
    y = g.subtitleAt.y();
    for (int i = 0; i < g.summaryLines.size(); ++i) {
        // Only the first line is shifted past the badges; the second starts at the row's left
        // edge, the width it was wrapped for.
        const qreal x = g.subtitleAt.x() + (i == 0 ? g.summaryFirstX : 0);
        p.drawText(QRectF(x, y, content.right() - x, f.subHeight), Qt::AlignLeft | Qt::AlignVCenter, g.summaryLines[i]);
        y += f.subHeight;
    }
}

void MyStrategiesPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setText(localizeText(QStringLiteral("策略列表")));
    m_title->setFont(t.titleFont(15, 600));
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, t.text);
    m_title->setPalette(pal);
    m_count->setFont(t.bodyFont(11, 500));
    // The selector is the chip's object name, so renaming the object in the constructor would lose
    // the styling.
    m_count->setStyleSheet(QStringLiteral("#strategyCountChip { color: %1; background: %2; border-radius: 9px; padding: 1px 8px; }")
                               .arg(cssColor(t.textMuted), cssColor(withOpacity(t.primary, t.dark ? 0.16 : 0.08))));
    m_empty->setText(localizeText(QStringLiteral("暂无策略，点击上方新建")));
    m_empty->setFont(t.bodyFont(13));
    pal = m_empty->palette();
    pal.setColor(QPalette::WindowText, t.hint);
    m_empty->setPalette(pal);
    // The rows keep their shown name and summary as ready texts, so a language change has to renew
    // them here; painting only reads them.
    m_state->rows()->localize();
    m_list->setBaseRowHeight(SelectableList::defaultBaseRowHeight());
    // Renews the count's wording as well, and repaints the rows with the new fonts and colours.
    updateFromState();
}

} // namespace tavo
