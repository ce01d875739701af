/*
 * Shows the strategy components as draggable cards, by category tab or by search match. The panel
 * holds the catalogue; the categories, the search index and the card grid work with indices into
 * it, so rebuild() renews them together when the schema revision changes. User input goes to the
 * StrategyEditorState, whose libraryChanged signal leads back to showBody(), which picks the cards
 * to show. The grid paints its cards itself in one widget and reports a drag through onDragStart
 * and a double click through a signal. A drag hands the component to CanvasDrag; a double click
 * adds it to the buy rules.
 */
#include "strategy/editor/ui/component_library_panel.h"

#include "strategy/editor/ui/canvas_drag.h"
#include "strategy/editor/ui/editor_chip.h"
#include "widgets/ui/material_icon.h"
#include "strategy/editor/ui/editor_painted_widgets.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/wrap_layout.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kLibraryGap = 6;
constexpr int kCardHeight = 28;
constexpr int kCardPad = 9;
constexpr int kBolt = 12;

const QColor kLogicPurple = QColor::fromRgb(0xFF8B5CF6);
const QColor kConstantGrey = QColor::fromRgb(0xFF8E8E93);
const QColor kBooleanAmber = QColor::fromRgb(0xFFF59E0B);

QFont cardFont()
{
    return ThemeTokens::current().bodyFont(12, 500);
}

QIcon libraryIcon(MaterialIconName icon, const QColor& color)
{
    // The glyph takes the middle 24 of the 32 pixels, so it keeps a margin when the icon is
    // scaled.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintMaterialIcon(p, QRectF(4, 4, 24, 24), icon, color);
    // The painter has to let go of the pixmap before it is handed to the icon.
    p.end();
    return QIcon(pm);
}

} // namespace

CanvasDragLook componentDragLook(const StrategyComponent& component)
{
    const ThemeTokens& t = ThemeTokens::current();
    QFont f = t.bodyFont(12, 700);
    const QString label = localizeText(component.label);
    const QFontMetrics fm(f);
    // A label 60 wide gives a chip of 84 by 28. At a device pixel ratio of 2 the pixmap is made
    // 168 by 56, and with the ratio set on it the painting below still works in the 84 by 28
    // units.
    const QSize size(fm.horizontalAdvance(label) + 24, 28);
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(componentCardColor(component));
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 8, 8);
    p.setPen(Qt::white);
    p.setFont(f);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, label);
    p.end();
    CanvasDragLook look;
    look.ghost = pm;
    // In the chip's own units, not in pixmap pixels: (42, 14) for a chip of 84 by 28, so the
    // pointer holds its middle.
    look.hotSpot = QPoint(size.width() / 2, size.height() / 2);
    // The grid fades only the dragged card itself.
    look.sourceOpacity = 1.0;
    return look;
}

QColor componentCardColor(const StrategyComponent& component)
{
    const ThemeTokens& t = ThemeTokens::current();
    // Asked before the type, so a boolean component is amber whatever its type is.
    if (component.isBoolean())
        return kBooleanAmber;
    // There is no default case, so a compiler that checks switches over enums can report a type
    // added later. The return after the switch catches values outside the enum.
    switch (component.type) {
    case ComponentType::Indicator: return t.primary;
    case ComponentType::Operator: return t.accent;
    case ComponentType::Logic:
    case ComponentType::LogicGroup: return kLogicPurple;
    case ComponentType::Constant: return kConstantGrey;
    }
    return t.primary;
}

// ---- hover box ----

ComponentHoverBox::ComponentHoverBox(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("componentHoverBox"));
    // The box must take neither the focus nor the mouse. If it caught the pointer, the grid would
    // get a leave event and close the box again.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_desc = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_desc->setTextFormat(Qt::PlainText);
    m_desc->setWordWrap(true);
    m_exampleHeading = new QLabel(this);
    m_example = new QLabel(this);
    m_example->setTextFormat(Qt::PlainText);
    m_example->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(10);
    column->addWidget(m_desc);
    column->addSpacing(10);
    column->addWidget(m_exampleHeading);
    column->addSpacing(4);
    column->addWidget(m_example);
    setFixedWidth(260);
}

// Fills, sizes and places the box in that order, since adjustSize() depends on the texts just set.
// The same box serves card after card, so whatever an earlier component left behind, such as a
// hidden example, has to be set again on a new call.
void ComponentHoverBox::showFor(const StrategyComponent& component, const QColor& color, const QPoint& globalTopLeft)
{
    const ThemeTokens& t = ThemeTokens::current();
    m_color = color;
    const QString label = localizeText(component.label);
    styleEditorLabel(m_title, t.bodyFont(13, 700), t.text);
    m_title->setText(QStringLiteral("💡 ") + label);
    styleEditorLabel(m_desc, t.bodyFont(12), t.text);
    m_desc->setText(componentDescriptionText(component).value_or(QString()));
    const std::optional<QString> example = componentExampleText(component);
    // The spacing before the heading belongs to it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The layout items run title, gap, description, gap, heading, gap, example, so index 3 is the
    // gap above the heading. An item added before it in the constructor would shift the index.
    if (QLayoutItem* gap = column->itemAt(3); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(0, example ? 10 : 0);
    m_exampleHeading->setVisible(example.has_value());
    m_example->setVisible(example.has_value());
    if (example) {
        styleEditorLabel(m_exampleHeading, t.bodyFont(12, 700), color);
        m_exampleHeading->setText(localizeText(QStringLiteral("【使用图例与公式】")));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(int(t.scaled(12)));
        styleEditorLabel(m_example, mono, t.textMuted);
        m_example->setText(*example);
    }
    // changeSize() on a spacer does not tell the layout, so without this adjustSize() could work
    // from a cached size.
    column->invalidate();
    adjustSize();
    move(globalTopLeft);
    show();
    raise();
    // The next component may have another colour but need the same size, so the border is
    // repainted explicitly.
    update();
}

void ComponentHoverBox::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Square: without a compositor a translucent window shows black where round corners cut it.
    p.fillRect(rect(), t.surface);
    p.setPen(QPen(withAlpha(m_color, 0.6), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- cards ----

ComponentCardGrid::ComponentCardGrid(QWidget* parent) : QWidget(parent), m_hover(new ComponentHoverBox(this))
{
    setObjectName(QStringLiteral("componentCards"));
    // Moves have to arrive with no button held, or hovering would go unnoticed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kLibraryHoverWaitMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        // The hovered position is read when the wait ends, not when it began. A card without a
        // description gets no box, and none opens while a card is marked as dragged.
        const StrategyComponent* c = componentAt(m_hovered);
        if (!c || !c->desc || m_dragged >= 0)
            return;
        const QRect r = cardRect(m_hovered);
        // A card at y 0 has its bottom() at 27, so the box starts at y 33, in line with the card's
        // left edge.
        m_hover->showFor(*c, componentCardColor(*c), mapToGlobal(QPoint(r.left(), r.bottom() + 6)));
    });
}

// The catalogue is borrowed, not copied: it must stay alive while the grid uses it, and the
// entries must be valid indices into it. The hovered and pressed positions refer to the old
// entries, so they are dropped first.
void ComponentCardGrid::setEntries(const QList<StrategyComponent>* catalogue, QList<int> entries)
{
    hideHover();
    m_hovered = -1;
    m_pressed = -1;
    // Cached widths belong to catalogue indices, so another catalogue pointer drops them, while a
    // new selection from the same one keeps them.
    if (catalogue != m_catalogue)
        m_widths.clear();
    m_catalogue = catalogue;
    m_entries = std::move(entries);
    // Forces the layout: relayout() would otherwise skip a new list of the same length at the same
    // width.
    m_laidOutWidth = -1;
    relayout();
    update();
}

// Meant for a change of font or language while the entries stay: the widths were measured with the
// old font and texts, so they are dropped and the cards flow anew.
void ComponentCardGrid::invalidateMetrics()
{
    m_widths.clear();
    m_laidOutWidth = -1;
    relayout();
    update();
}

// Measures a card once and keeps the result by catalogue index. A label 40 wide gives 2 * 9 + 40 =
// 58, or 73 with the bolt of 12 and its gap of 3.
int ComponentCardGrid::cardWidth(int entry) const
{
    const auto it = m_widths.constFind(entry);
    if (it != m_widths.cend())
        return *it;
    const StrategyComponent& c = m_catalogue->at(entry);
    const QFontMetrics fm(cardFont());
    int w = 2 * kCardPad + fm.horizontalAdvance(localizeText(c.label));
    if (c.isBoolean())
        w += kBolt + 3;
    m_widths.insert(entry, w);
    return w;
}

// Flows the cards from left to right and returns the height; out may be null, so heightForWidth()
// and relayout() share one rule. At width 200, cards of 90 and 80 land at x 0 and 96. A third of
// 60 would reach 182 + 60 = 242, so it starts a second row at y 34, and the height is 62.
int ComponentCardGrid::arrange(int width, QList<QRect>* out) const
{
    if (!m_catalogue || m_entries.isEmpty())
        return 0;
    int x = 0;
    int y = 0;
    for (int entry : m_entries) {
        // A card wider than the grid is cut to the grid's width. Together with the x > 0 test
        // below it gets a row to itself, with no empty row before it.
        const int w = std::min(cardWidth(entry), std::max(1, width));
        if (x > 0 && x + w > width) {
            x = 0;
            y += kCardHeight + kLibraryGap;
        }
        if (out)
            out->append(QRect(x, y, w, kCardHeight));
        x += w + kLibraryGap;
    }
    return y + kCardHeight;
}

int ComponentCardGrid::heightForWidth(int width) const
{
    return arrange(width, nullptr);
}

QSize ComponentCardGrid::sizeHint() const
{
    // The 28 are the side panel's margins of 12 left and right plus the 4 kept free at the right
    // of the scrolled body. Until a first layout has run, the height is that of one row.
    return {kLibraryPanelWidth - 28, std::max(0, m_laidOutWidth > 0 ? heightForWidth(m_laidOutWidth) : kCardHeight)};
}

void ComponentCardGrid::relayout()
{
    // This runs from resizeEvent() and may change the minimum height, which can bring on another
    // resize. An unchanged width and card count end that round here.
    if (width() == m_laidOutWidth && m_rects.size() == m_entries.size())
        return;
    m_rects.clear();
    m_rects.reserve(m_entries.size());
    const int h = arrange(width(), &m_rects);
    m_laidOutWidth = width();
    // The wrapped height reaches the surrounding layout as a minimum, so the scroll area scrolls
    // instead of squeezing the cards.
    if (minimumHeight() != h)
        setMinimumHeight(h);
    updateGeometry();
}

void ComponentCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QRect ComponentCardGrid::cardRect(int position) const
{
    return position >= 0 && position < m_rects.size() ? m_rects.at(position) : QRect();
}

int ComponentCardGrid::positionAt(const QPoint& point) const
{
    // A point in the gap between two cards belongs to neither and gives -1.
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects.at(i).contains(point))
            return i;
    return -1;
}

// The pointer leads into the catalogue and holds until that is replaced, so callers that go on to
// start a drag or change the state take a copy first. A position out of range gives nullptr, which
// covers the -1 for no card.
const StrategyComponent* ComponentCardGrid::componentAt(int position) const
{
    if (!m_catalogue || position < 0 || position >= m_entries.size())
        return nullptr;
    return &m_catalogue->at(m_entries.at(position));
}

// Marks the card that paintEvent() fades while it is carried; -1 ends the fade. Starting a drag
// also closes the hover box and stops its timer.
void ComponentCardGrid::setDraggedPosition(int position)
{
    if (position == m_dragged)
        return;
    m_dragged = position;
    if (position >= 0)
        hideHover();
    update();
}

void ComponentCardGrid::paintEvent(QPaintEvent* event)
{
    if (!m_catalogue)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(cardFont());
    const QRect dirty = event->rect();
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect& r = m_rects.at(i);
        // hoverAt() asks for a repaint of just the card left and the card entered, so cards
        // outside the dirty area are skipped.
        if (!r.intersects(dirty))
            continue;
        const StrategyComponent& c = m_catalogue->at(m_entries.at(i));
        const QColor color = componentCardColor(c);
        p.setOpacity(i == m_dragged ? 0.25 : 1.0);
        p.setPen(QPen(withAlpha(color, i == m_hovered ? 0.8 : 0.45), 1));
        p.setBrush(withAlpha(color, t.dark ? (i == m_hovered ? 0.24 : 0.16) : (i == m_hovered ? 0.16 : 0.08)));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        int x = r.left() + kCardPad;
        if (c.isBoolean()) {
            paintMaterialIcon(p, QRectF(x, r.center().y() - kBolt / 2.0 + 0.5, kBolt, kBolt), "bolt", color);
            x += kBolt + 3;
        }
        p.setPen(t.dark ? color.lighter(130) : color.darker(115));
        // right() lies one pixel inside the edge; the + 2 makes up for it and leaves one to spare.
        // A card 58 wide gives its label 41 pixels for the 40 measured.
        p.drawText(QRect(x, r.top(), r.right() - x - kCardPad + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   localizeText(c.label));
    }
}

void ComponentCardGrid::hoverAt(int position)
{
    if (position == m_hovered)
        return;
    const QRect old = cardRect(m_hovered);
    m_hovered = position;
    // Stops the wait for the old card as well, so the timer below starts from zero for the new
    // one.
    hideHover();
    setCursor(position >= 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (const StrategyComponent* c = componentAt(position); c && c->desc)
        m_hoverTimer.start();
    update(old.adjusted(-1, -1, 1, 1));
    update(cardRect(position).adjusted(-1, -1, 1, 1));
}

void ComponentCardGrid::hideHover()
{
    m_hoverTimer.stop();
    m_hover->hide();
}

void ComponentCardGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A press between cards stores -1, and no drag can start from it.
        m_pressed = positionAt(event->position().toPoint());
        m_pressPos = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void ComponentCardGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The two directions are added: with a start distance of 10, a move of 6 right and 4 down is
    // enough. Hovering is not followed while a pressed card waits for its drag.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton)) {
        // No hold delay: moving the pressed pointer a few pixels starts the drag.
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            const int position = m_pressed;
            // Cleared before the handler runs, so further moves of the same press do not start a
            // second drag.
            m_pressed = -1;
            const StrategyComponent* c = componentAt(position);
            if (c && onDragStart) {
                hideHover();
                QToolTip::hideText();
                // The handler gets a copy, which stays valid whatever happens to the catalogue
                // during the call.
                const StrategyComponent copy = *c;
                // Must come before the handler: when no drag starts, the handler sets the position
                // back to -1, and in the other order the card would stay faded.
                setDraggedPosition(position);
                onDragStart(copy, position);
            }
        }
        return;
    }
    hoverAt(positionAt(pos));
}

void ComponentCardGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // A single click does nothing.
    m_pressed = -1;
    QWidget::mouseReleaseEvent(event);
}

void ComponentCardGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int position = positionAt(event->position().toPoint());
    // The base class is left out on purpose of this reset: its version treats a double click as a
    // press, which would arm a drag again.
    m_pressed = -1;
    if (position >= 0)
        Q_EMIT cardDoubleClicked(position);
}

void ComponentCardGrid::leaveEvent(QEvent* event)
{
    hoverAt(-1);
    QWidget::leaveEvent(event);
}

void ComponentCardGrid::hideEvent(QHideEvent* event)
{
    // The box is a window of its own and would stay on screen when the grid is hidden.
    hideHover();
    QWidget::hideEvent(event);
}

// ---- panel ----

ComponentLibraryPanel::ComponentLibraryPanel(StrategyEditorState* state, bool embedded, QWidget* parent)
    : QWidget(parent), m_state(state), m_embedded(embedded)
{
    setObjectName(embedded ? QStringLiteral("libraryEmbedded") : QStringLiteral("librarySidePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(embedded ? 4 : 12, embedded ? 4 : 12, embedded ? 4 : 12, embedded ? 4 : 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_headerIcon = new EditorIconWidget(18, this);
    m_title = new QLabel(this);
    header->addWidget(m_headerIcon);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setFixedHeight(30);
    // Both actions start without an icon: refresh() sets the one for clearing, and showBody() sets
    // the search icon, whose colour depends on the query.
    m_searchAction = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clearAction = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearAction->setObjectName(QStringLiteral("librarySearchClear"));
    column->addWidget(m_search);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("libraryBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so a resize reaches the grid and makes it wrap
    // anew.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 4, 0);
    bodyColumn->setSpacing(8);
    m_count = new QLabel(body);
    m_count->setObjectName(QStringLiteral("libraryMatchCount"));
    m_tabsArea = new QWidget(body);
    m_tabsArea->setObjectName(QStringLiteral("libraryTabs"));
    m_tabsLayout = new WrapLayout(m_tabsArea, kLibraryGap, kLibraryGap);
    m_tabsLayout->setContentsMargins(0, 0, 0, 0);
    m_divider = new QWidget(body);
    m_divider->setFixedHeight(1);
    m_grid = new ComponentCardGrid(body);
    m_noMatch = new QWidget(body);
    m_noMatch->setObjectName(QStringLiteral("libraryNoMatch"));
    auto* noMatch = new QVBoxLayout(m_noMatch);
    noMatch->setContentsMargins(0, 30, 0, 30);
    noMatch->setSpacing(8);
    m_noMatchIcon = new EditorIconWidget(30, m_noMatch);
    m_noMatchText = new QLabel(m_noMatch);
    m_noMatchText->setAlignment(Qt::AlignCenter);
    m_noMatchText->setWordWrap(true);
    noMatch->addWidget(m_noMatchIcon, 0, Qt::AlignHCenter);
    noMatch->addWidget(m_noMatchText);
    bodyColumn->addWidget(m_count);
    bodyColumn->addWidget(m_tabsArea);
    bodyColumn->addWidget(m_divider);
    bodyColumn->addWidget(m_grid);
    bodyColumn->addWidget(m_noMatch);
    // Takes up the spare height, so short content stays at the top.
    bodyColumn->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    m_footerIcon = new EditorIconWidget(14, this);
    m_footer = new ElidedLabel(1, this);
    m_footer->setObjectName(QStringLiteral("libraryFooter"));
    footer->addWidget(m_footerIcon, 0, Qt::AlignVCenter);
    footer->addWidget(m_footer, 1);
    column->addLayout(footer);
    if (!embedded)
        setFixedWidth(kLibraryPanelWidth);

    // Filled before textChanged is connected, so taking over the stored text is not reported back
    // as an edit.
    if (m_state)
        m_search->setText(m_state->librarySearchText);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_state)
            m_state->setLibrarySearchText(text);
    });
    connect(m_clearAction, &QAction::triggered, this, [this] {
        // clear() reports through textChanged if there was text to remove; the direct call below
        // also covers a field that is already empty.
        m_search->clear();
        if (m_state)
            m_state->setLibrarySearchText(QString());
    });
    // The card stays in place at 25 % while a chip of its label follows the pointer.
    m_grid->onDragStart = [this](const StrategyComponent& component, int) {
        QPointer<ComponentCardGrid> grid(m_grid);
        // When no drag starts there will be no finished signal for it, so the fade the grid set
        // just before this call is taken back here.
        if (!startComponentDrag(m_grid, component, QCursor::pos(), componentDragLook(component))) {
            m_grid->setDraggedPosition(-1);
            return;
        }
        // finished comes after a drop and after a cancel alike, so the card gets its full colour
        // back either way.
        if (CanvasDrag* drag = CanvasDrag::current())
            connect(drag, &CanvasDrag::finished, m_grid, [grid] {
                if (grid)
                    grid->setDraggedPosition(-1);
            });
    };
    connect(m_grid, &ComponentCardGrid::cardDoubleClicked, this, [this](int position) {
        if (const StrategyComponent* c = m_grid->componentAt(position); c && m_state) {
            // Copied first because the call changes the state, while the pointer leads into the
            // panel's catalogue.
            const StrategyComponent copy = *c;
            m_state->addComponentToBuyRules(copy);
        }
    });
    if (m_state)
        connect(m_state, &StrategyEditorState::libraryChanged, this, [this] {
            // Typing comes back here through the state. Without the comparison setText() would run
            // on the user's own input and move the cursor to the end.
            if (m_state && m_search->text() != m_state->librarySearchText)
                m_search->setText(m_state->librarySearchText);
            showBody();
        });
    RefreshHub::instance().add(this, this);
    refresh();
}

// Looks the state's category up by name. The result is -1 without a state, without a category, or
// when the name is not among the present categories; callers have to allow for it.
int ComponentLibraryPanel::selectedTab() const
{
    if (!m_state || !m_state->libraryCategory)
        return -1;
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i).name == *m_state->libraryCategory)
            return i;
    return -1;
}

void ComponentLibraryPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The cast relies on the constructor having made an EditorIconWidget for this member; the two
    // other icon members below depend on the same.
    static_cast<EditorIconWidget*>(m_headerIcon)->set("category", t.primary);
    styleEditorLabel(m_title, t.titleFont(15, 700), t.text);
    m_title->setText(localizeText(QStringLiteral("策略组件库")));
    m_search->setFont(t.bodyFont(12));
    m_search->setPlaceholderText(localizeText(QStringLiteral("搜索指标 / 代码 (如 MA20、金叉)...")));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 0 4px; }"
                                           "QLineEdit:focus { border: 1px solid %4; }")
                                .arg(t.fieldFill.name(QColor::HexArgb), t.text.name(), t.border.name(QColor::HexArgb), t.primary.name()));
    m_clearAction->setIcon(libraryIcon("close", t.textMuted));
    styleEditorLabel(m_count, t.bodyFont(11, 600), t.textMuted);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    static_cast<EditorIconWidget*>(m_noMatchIcon)->set("search_off", t.hint);
    styleEditorLabel(m_noMatchText, t.bodyFont(12), t.hint);
    m_noMatchText->setText(localizeText(QStringLiteral("未找到匹配的指标或算子")));
    static_cast<EditorIconWidget*>(m_footerIcon)->set("touch_app", t.hint);
    m_footer->setTextFont(t.bodyFont(11));
    m_footer->setColor(t.hint);
    m_footer->setText(localizeText(QStringLiteral("拖拽入画布 · 双击快速添入买入池")));
    // The language or the theme changed: the catalogue's texts and the card widths again.
    m_revision.reset();
    m_index.invalidate();
    m_grid->invalidateMetrics();
    rebuild();
    update();
}

void ComponentLibraryPanel::rebuild()
{
    const quint64 revision = StrategySchema::componentsRevision();
    // An empty m_revision differs from whatever number the schema returns, which is how refresh()
    // forces this branch.
    if (m_revision != revision) {
        m_catalogue = StrategySchema::components();
        m_categories = libraryCategories(m_catalogue);
        m_index.invalidate();
        m_index.prepare(m_catalogue, revision);
        m_revision = revision;
        // The grid still holds indices into the previous catalogue, which may have been longer.
        // The empty list drops them before showBody() chooses new ones.
        m_grid->setEntries(&m_catalogue, {});
        rebuildTabs();
        // With both markers empty, showBody() cannot return early and leave the emptied grid as it
        // is.
        m_shownQuery.reset();
        m_shownCategory.reset();
    }
    showBody();
}

void ComponentLibraryPanel::rebuildTabs()
{
    while (QLayoutItem* item = m_tabsLayout->takeAt(0)) {
        // Taking the item out of the layout does not delete the chip, which is a child of
        // m_tabsArea, so chip and item are deleted one by one.
        delete item->widget();
        delete item;
    }
    m_tabs.clear();
    // Makes the next styleTabs() show the new chips at once, as there is no earlier selection to
    // blend from.
    m_styledTab.reset();
    for (int i = 0; i < m_categories.size(); ++i) {
        auto* tab = new EditorChip(m_tabsArea);
        tab->setObjectName(QStringLiteral("libraryTab"));
        const QString name = m_categories.at(i).name;
        // The handler keeps the name, not the position, because the state stores the selected
        // category by name.
        connect(tab, &QAbstractButton::clicked, this, [this, name] {
            if (m_state)
                m_state->setLibraryCategory(name);
        });
        m_tabsLayout->addWidget(tab);
        m_tabs.append(tab);
    }
}

void ComponentLibraryPanel::styleTabs()
{
    const ThemeTokens& t = ThemeTokens::current();
    const int selected = selectedTab();
    for (int i = 0; i < m_tabs.size(); ++i) {
        EditorChipLook l;
        const bool on = i == selected;
        l.ink = on ? QColor(Qt::white) : t.textMuted;
        l.fill = on ? t.primary : withAlpha(t.textMuted, t.dark ? 0.14 : 0.08);
        l.border = Qt::transparent;
        l.height = 26;
        l.radius = 13;
        l.fontSize = 11;
        l.padding = 10;
        // Only a tab whose selection changed blends; new tabs and a theme change show at once.
        const bool changed = m_styledTab && on != (i == *m_styledTab);
        // Going from tab 1 to tab 3 blends those two; for the others the selection is the same
        // before and after, so their time is 0.
        m_tabs.at(i)->setLook(l, changed ? kLibraryTabBlendMs : 0);
        m_tabs.at(i)->setContent(MaterialIconName(), m_categories.at(i).name);
    }
    m_styledTab = selected;
}

void ComponentLibraryPanel::showBody()
{
    if (!m_state)
        return;
    // An empty selection takes the first category.
    if ((!m_state->libraryCategory || m_state->libraryCategory->isEmpty()) && !m_categories.isEmpty()) {
        // Written straight to the field instead of through setLibraryCategory(), since this method
        // may itself be running in answer to libraryChanged.
        m_state->libraryCategory = m_categories.first().name;
        m_shownCategory.reset();
    }
    const QString q = m_state->libraryQuery.toLower();
    const QString category = m_state->libraryCategory.value_or(QString());
    // The category counts just while the query is empty. With "ma" on show, a change of category
    // leaves the body alone; once the query is cleared it differs from the one shown, and the
    // cards of the current category appear.
    if (m_shownQuery == q && (!q.isEmpty() || m_shownCategory == category))
        return;
    m_shownQuery = q;
    m_shownCategory = category;
    const ThemeTokens& t = ThemeTokens::current();
    m_searchAction->setIcon(libraryIcon("search", q.isEmpty() ? t.hint : t.primary));
    m_clearAction->setVisible(!q.isEmpty());
    if (!q.isEmpty()) {
        m_index.prepare(m_catalogue, m_revision.value_or(0));
        // The matches are indices into the whole catalogue, regardless of the selected category,
        // which is why the tabs and their divider are hidden during a search.
        QList<int> matches = m_index.matches(q);
        m_tabsArea->hide();
        m_divider->hide();
        const bool any = !matches.isEmpty();
        // The count and the notice for no match exclude each other, so one of them is visible
        // during a search.
        m_count->setVisible(any);
        m_noMatch->setVisible(!any);
        if (any)
            m_count->setText(localizeText(QStringLiteral("检索到")) + QLatin1Char(' ') + QString::number(matches.size()) + QLatin1Char(' ')
                             + localizeText(QStringLiteral("个匹配组件")));
        m_grid->setVisible(any);
        m_grid->setEntries(&m_catalogue, std::move(matches));
        return;
    }
    m_count->hide();
    m_noMatch->hide();
    m_tabsArea->show();
    m_divider->show();
    styleTabs();
    const int selected = selectedTab();
    // Without a known category the grid gets an empty list and shows no cards, rather than keeping
    // those of the last one.
    m_grid->setEntries(&m_catalogue, selected >= 0 ? m_categories.at(selected).entries : QList<int>());
    m_grid->setVisible(true);
}

void ComponentLibraryPanel::paintEvent(QPaintEvent*)
{
    // An embedded panel draws no card of its own, so what lies behind it shows through.
    if (m_embedded)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace tavo
