/*
 * Offers the blocks of a condition row and sends each pick out as a token. refresh() reads the
 * catalogue lists, rebuilds chips only where these differ from the cached copies, and ends in
 * showCategory, which chooses the page from m_category: 0 shows comparators, arithmetic and
 * constants, any other index that category's indicators. Components leave through pickComponent
 * together with the current m_shift, numbers through constantPicked. The shift and the text of the
 * constant field are kept when the category changes.
 */
#include "strategy/conditions/ui/block_palette.h"

#include "platform/haptics.h"
#include "strategy/conditions/assembled_blocks.h"
#include "strategy/conditions/component_blocks.h"
#include "strategy/conditions/indicator_search_index.h"
#include "strategy/conditions/ui/day_offset_bar.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/palette_block_button.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tavo {

namespace {

// Shared by the constant field and its button, so that the two line up in their row.
constexpr int kPaletteFieldHeight = 38;

// The content widget and the style sheet are left to the caller. The resizable setting lets the
// content grow to the viewport, which the stretch items in both contents rely on.
QScrollArea* transparentScroll(QWidget* parent, const QString& name)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Keeps the order one to one, because a row number from the list view is used as an index into
// m_indicators. The texts are localized here, so the entries must be built again after a language
// change.
QList<IndicatorEntry> entriesOf(const QList<StrategyComponent>& components)
{
    QList<IndicatorEntry> out;
    for (const StrategyComponent& c : components)
        out << IndicatorEntry{c.value, localizeText(c.label), c.desc ? localizeText(*c.desc) : QString(), c.category, c.isBoolean()};
    return out;
}

} // namespace

// Builds the lasting widgets only: the category, comparator and arithmetic chips come from the
// refresh() at the end. The quick constants are made here once, and no refresh rebuilds them.
BlockPalette::BlockPalette(const PickerContext& context, Mode mode, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_context(context), m_colors(PickerPalette::of(context.isDark))
{
    setObjectName(QStringLiteral("blockPalette"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    // Categories, one line that scrolls sideways (the wheel scrolls it too).
    m_categoryScroll = transparentScroll(this, QStringLiteral("blockCategoryScroll"));
    m_categoryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_categoryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the chips and, under them, the bar that shows the row goes on.
    m_categoryScroll->setFixedHeight(PickerChip::kHeight + 4 + m_categoryScroll->horizontalScrollBar()->sizeHint().height());
    // Made without a parent because setWidget below gives it to the scroll area, which then owns
    // it; m_palettePage goes the same way.
    m_categoryStrip = new QWidget;
    m_categoryStrip->setObjectName(QStringLiteral("blockCategoryStrip"));
    auto* strip = new QHBoxLayout(m_categoryStrip);
    strip->setContentsMargins(1, 1, 1, 1);
    strip->setSpacing(8);
    // Keeps the chips to the left. rebuildCategoryChips inserts chip i at position i, so this
    // stretch stays last: with three chips they sit at 0 to 2 and the stretch at 3.
    strip->addStretch(1);
    m_categoryScroll->setWidget(m_categoryStrip);
    // The selectors name the scroll area and the strip, since a bare background rule would pass
    // down to the chips as well.
    m_categoryScroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#blockCategoryStrip { background: transparent; }"));
    // A scroll area receives its wheel events on the viewport, so the filter has to sit there and
    // not on the area itself.
    m_categoryScroll->viewport()->installEventFilter(this);
    col->addWidget(m_categoryScroll);

    m_stack = new QStackedWidget(this);
    col->addWidget(m_stack, 1);

    // Index 0: comparators, arithmetic and brackets, constants.
    m_paletteScroll = transparentScroll(m_stack, QStringLiteral("blockPaletteScroll"));
    m_paletteScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_palettePage = new QWidget;
    m_palettePage->setObjectName(QStringLiteral("blockPalettePage"));
    auto* page = new QVBoxLayout(m_palettePage);
    page->setContentsMargins(2, 4, 6, 8);
    page->setSpacing(8);
    // Adds an empty label; refresh() fills it by position. The number and order of these calls
    // must therefore match the list of headings there, or a section gets the wrong title or the
    // index runs past the list.
    auto heading = [this, page] {
        auto* label = new QLabel(m_palettePage);
        m_headings << label;
        page->addWidget(label);
        return label;
    };
    heading();
    m_comparatorHost = new QWidget(m_palettePage);
    new WrapLayout(m_comparatorHost, 8, 8);
    page->addWidget(m_comparatorHost);
    page->addSpacing(6);
    heading();
    m_arithmeticHost = new QWidget(m_palettePage);
    new WrapLayout(m_arithmeticHost, 8, 8);
    page->addWidget(m_arithmeticHost);
    page->addSpacing(6);
    heading();
    auto* entry = new QHBoxLayout;
    entry->setSpacing(10);
    // Starts filled, so there is a number to submit at once; the placeholder shows only after the
    // field has been emptied.
    m_constantField = new QLineEdit(QStringLiteral("3.0"), m_palettePage);
    m_constantField->setObjectName(QStringLiteral("blockConstantField"));
    m_constantField->setFixedHeight(kPaletteFieldHeight);
    // These are hints for on-screen keyboards and do not limit what can be typed, so
    // submitConstant still has to check the text.
    m_constantField->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
    connect(m_constantField, &QLineEdit::returnPressed, this, &BlockPalette::submitConstant);
    entry->addWidget(m_constantField, 1);
    m_constantButton = new QPushButton(m_palettePage);
    m_constantButton->setObjectName(QStringLiteral("blockConstantAdd"));
    // Enter in the field already submits through returnPressed; in a dialog an auto-default button
    // could be clicked by the same key press and add the number twice.
    m_constantButton->setAutoDefault(false);
    m_constantButton->setCursor(Qt::PointingHandCursor);
    m_constantButton->setFixedHeight(kPaletteFieldHeight);
    connect(m_constantButton, &QPushButton::clicked, this, &BlockPalette::submitConstant);
    entry->addWidget(m_constantButton);
    page->addLayout(entry);
    if (m_mode == Mode::Assembly) {
        auto* quick = new QWidget(m_palettePage);
        auto* wrap = new WrapLayout(quick, 8, 8);
        const QColor constantColor = blockKindColor(TokenType::Constant, context.accentColor);
        for (int i = 0; i < quickConstants().size(); ++i) {
            const QString value = quickConstants().at(i);
            auto* chip = new PaletteBlockButton(value, constantColor, context.isDark, quick);
            chip->setObjectName(QStringLiteral("blockQuickConstant%1").arg(i));
            // The lambda takes its own copy of value, as the loop's variable is gone by the time
            // the chip is clicked.
            connect(chip, &QAbstractButton::clicked, this, [this, value] { tapQuickConstant(value); });
            wrap->addWidget(chip);
            m_quickChips << chip;
        }
        page->addWidget(quick);
    }
    page->addStretch(1);
    m_paletteScroll->setWidget(m_palettePage);
    m_paletteScroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#blockPalettePage { background: transparent; }"));
    m_stack->addWidget(m_paletteScroll);

    // Any other index: the day offset and the category's indicators.
    m_indicatorPage = new QWidget(m_stack);
    m_indicatorPage->setObjectName(QStringLiteral("blockIndicatorPage"));
    auto* ind = new QVBoxLayout(m_indicatorPage);
    ind->setContentsMargins(0, 0, 0, 0);
    ind->setSpacing(8);
    m_offsets = new DayOffsetBar(context, false, m_indicatorPage);
    if (m_mode == Mode::Assembly)
        m_offsets->setLabelText(QStringLiteral("指标时间偏移:"));
    connect(m_offsets, &DayOffsetBar::shiftTapped, this, &BlockPalette::tapShift);
    ind->addWidget(m_offsets);
    m_list = new IndicatorListView(context, QString(), m_indicatorPage,
                                   m_mode == Mode::Assembly ? IndicatorRowStyle::AddCodeBeside : IndicatorRowStyle::AddCodeInTitle);
    m_list->setObjectName(QStringLiteral("blockIndicatorList"));
    // The row is a position in m_indicators, which showCategory sets along with the list's
    // entries: row 2 picks the third component, and with only two components it is ignored.
    connect(m_list, &IndicatorListView::entryChosen, this, [this](int row) {
        if (row >= 0 && row < m_indicators.size())
            pickComponent(m_indicators.at(row));
    });
    ind->addWidget(m_list, 1);
    m_stack->addWidget(m_indicatorPage);

    // Has to come after all the widgets are made, because refresh() goes through nearly every one
    // of them.
    RefreshHub::instance().add(this, this);
    refresh();
}

QString BlockPalette::constantText() const
{
    return m_constantField->text();
}

// Asks the stack for its page instead of deriving it from m_category, so the answer is what is on
// show.
bool BlockPalette::showsIndicators() const
{
    return m_stack->currentWidget() == m_indicatorPage;
}

QStringList BlockPalette::paletteHeadings() const
{
    QStringList out;
    for (const QLabel* l : m_headings)
        out << l->text();
    return out;
}

void BlockPalette::tapCategory(int index)
{
    if (index == m_category || index < 0 || index >= m_categories.size()) {
        // A tap on the current category only puts the chip's selected state back: no haptic, no
        // reload, no contentChanged. The size check matters when there are no categories, since
        // m_category is 0 even then.
        if (index == m_category && index < m_categoryChips.size())
            m_categoryChips.at(index)->setSelected(true);
        return;
    }
    hapticSelectionClick();
    m_category = index;
    showCategory();
}

// Only later picks use the new shift; it sends no token and no contentChanged.
void BlockPalette::tapShift(int shift)
{
    hapticSelectionClick();
    m_shift = shift;
    m_offsets->setSelectedShift(m_shift);
}

// Comparator and arithmetic chips come through here as well as indicator rows, all with the
// current shift. A component that gives no token emits nothing, so the owner plays no haptic for
// it either.
void BlockPalette::pickComponent(const StrategyComponent& component)
{
    if (const std::optional<ConditionToken> token = tokenFromComponent(component, m_shift))
        Q_EMIT tokenPicked(*token);
}

// The field keeps its text in both cases, so a rejected entry can be corrected and an accepted
// number added again.
void BlockPalette::submitConstant()
{
    if (const std::optional<ConditionToken> token = constantTokenFromText(m_constantField->text()))
        Q_EMIT constantPicked(*token);
}

// Builds the token straight from the value, without the parsing that typed text goes through.
// Setting the field's text does not fire returnPressed, so the constant is sent once.
void BlockPalette::tapQuickConstant(const QString& value)
{
    m_constantField->setText(value);
    Q_EMIT constantPicked(ConditionToken::make(TokenType::Constant, value, value));
}

bool BlockPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_categoryScroll->viewport() && event->type() == QEvent::Wheel) {
        auto* e = static_cast<QWheelEvent*>(event);
        const QPoint d = e->angleDelta();
        QScrollBar* bar = m_categoryScroll->horizontalScrollBar();
        // A sideways delta wins over the vertical one, and half of it is the distance in pixels. A
        // usual wheel notch is 120, so one notch up takes the bar from 200 to 140; setValue clamps
        // at both ends.
        bar->setValue(bar->value() - (d.x() != 0 ? d.x() : d.y()) / 2);
        // Consumes the event, so the wheel does not also scroll something around the strip.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Deleting a chip at once also takes it out of the layout, so only the stretch is left when the
// inserting starts. For that reason it must not run inside a chip's own click, which would destroy
// the sender; tapCategory goes to showCategory instead. The new chips get their selected state
// from the showCategory that ends refresh().
void BlockPalette::rebuildCategoryChips()
{
    auto* strip = static_cast<QHBoxLayout*>(m_categoryStrip->layout());
    for (PickerChip* chip : m_categoryChips)
        delete chip;
    m_categoryChips.clear();
    for (int i = 0; i < m_categories.size(); ++i) {
        auto* chip = new PickerChip(m_categories.at(i), m_context.accentColor, m_context.isDark, PickerChip::Look::Tinted,
                                    m_categoryStrip);
        chip->setObjectName(QStringLiteral("blockCategory%1").arg(i));
        connect(chip, &QAbstractButton::clicked, this, [this, i] { tapCategory(i); });
        strip->insertWidget(i, chip);
        m_categoryChips << chip;
    }
}

void BlockPalette::rebuildPalettePage()
{
    const QColor accent = m_context.accentColor;
    // The list is cleared along with the host's layout, so that refresh() does not later set the
    // text of a chip from an earlier build.
    auto refill = [this](QWidget* host, QList<PaletteBlockButton*>& chips) {
        static_cast<WrapLayout*>(host->layout())->clearWidgets();
        chips.clear();
    };
    refill(m_comparatorHost, m_comparatorChips);
    for (int i = 0; i < m_comparators.size(); ++i) {
        // The lambda below keeps this copy, so a click does not depend on m_comparators, which
        // refresh() replaces.
        const StrategyComponent c = m_comparators.at(i);
        auto* chip = new PaletteBlockButton(comparatorChipText(c), blockKindColor(TokenType::Operator, accent), m_context.isDark,
                                            m_comparatorHost);
        chip->setObjectName(QStringLiteral("blockComparator%1").arg(i));
        connect(chip, &QAbstractButton::clicked, this, [this, c] { pickComponent(c); });
        m_comparatorHost->layout()->addWidget(chip);
        m_comparatorChips << chip;
    }
    refill(m_arithmeticHost, m_arithmeticChips);
    for (int i = 0; i < m_arithmetic.size(); ++i) {
        const StrategyComponent c = m_arithmetic.at(i);
        // A token is made here just to read its type, which decides the chip's colour; a component
        // that gives no token gets the type of a default ConditionToken.
        const TokenType kind = tokenFromComponent(c, 0).value_or(ConditionToken{}).type;
        auto* chip = new PaletteBlockButton(localizeText(c.label), blockKindColor(kind, accent), m_context.isDark, m_arithmeticHost);
        chip->setObjectName(QStringLiteral("blockArithmetic%1").arg(i));
        connect(chip, &QAbstractButton::clicked, this, [this, c] { pickComponent(c); });
        m_arithmeticHost->layout()->addWidget(chip);
        m_arithmeticChips << chip;
    }
}

// Relies on m_category being a valid index, which tapCategory and refresh() see to beforehand. It
// emits contentChanged on every call, even when the same category is shown again.
void BlockPalette::showCategory()
{
    for (int i = 0; i < m_categoryChips.size(); ++i)
        m_categoryChips.at(i)->setSelected(i == m_category);
    if (m_category == 0) {
        // With the indicators emptied, the next indicator category counts as another one below, so
        // its list starts at the top even if it was the last one shown.
        m_indicators.clear();
        m_list->setEntries({});
        m_stack->setCurrentWidget(m_paletteScroll);
    } else {
        const QList<StrategyComponent> indicators = indicatorComponentsIn(m_categories.at(m_category));
        const QList<IndicatorEntry> entries = entriesOf(indicators);
        // Must be worked out before m_indicators is overwritten. A refresh within one category
        // leaves this false, so changed entries are set again without a jump to the top; an empty
        // list on either side counts as a change.
        const bool otherCategory = indicators.isEmpty() || m_indicators.isEmpty()
                                || indicators.first().category != m_indicators.first().category;
        m_indicators = indicators;
        // Equal entries are left alone, so a refresh that changes none of them does not set the
        // list again.
        if (entries != m_list->entries())
            m_list->setEntries(entries);
        if (otherCategory)
            m_list->scrollToTop();
        m_stack->setCurrentWidget(m_indicatorPage);
    }
    // Without categories m_category is 0 and there is no chip to scroll to. The margin of 24
    // covers the gap of 8 between chips and leaves up to 16 pixels of the neighbour in view.
    if (m_category < m_categoryChips.size())
        m_categoryScroll->ensureWidgetVisible(m_categoryChips.at(m_category), 24, 0);
    Q_EMIT contentChanged();
}

// Works from the catalogue to the widgets: lists and chips first, then texts and styles, then the
// page. The colours in m_colors and the accent date from construction, while fonts and localized
// texts are fetched anew.
void BlockPalette::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const PickerPalette& c = m_colors;
    const QColor accent = m_context.accentColor;

    // The catalogue may have changed: a category that is gone falls back to the first.
    const QStringList categories = blockCategories();
    const bool categoriesChanged = categories != m_categories;
    if (categoriesChanged) {
        m_categories = categories;
        // The selection is kept as an index: 4 out of five categories becomes 0 once only four are
        // left. This has to happen before showCategory uses it to read m_categories.
        if (m_category >= m_categories.size())
            m_category = 0;
        rebuildCategoryChips();
    }
    const QList<StrategyComponent> comparators = comparatorComponents();
    const QList<StrategyComponent> arithmetic = arithmeticComponents();
    // The empty check forces a build as long as there is no comparator chip, as on the first call.
    // Otherwise equal lists keep their chip objects and only have the texts renewed.
    if (comparators != m_comparators || arithmetic != m_arithmetic || m_comparatorChips.isEmpty()) {
        m_comparators = comparators;
        m_arithmetic = arithmetic;
        rebuildPalettePage();
    } else {
        // Chip i belongs to component i, because rebuildPalettePage makes one chip per component
        // in list order.
        for (int i = 0; i < m_comparatorChips.size(); ++i)
            m_comparatorChips.at(i)->setDisplayText(comparatorChipText(m_comparators.at(i)));
        for (int i = 0; i < m_arithmeticChips.size(); ++i)
            m_arithmeticChips.at(i)->setDisplayText(localizeText(m_arithmetic.at(i).label));
    }

    const bool assembly = m_mode == Mode::Assembly;
    const QStringList headings{QStringLiteral("关系比较符"), QStringLiteral("算术运算与括号"),
                               assembly ? QStringLiteral("添加常数数值") : QStringLiteral("常数数值")};
    for (int i = 0; i < m_headings.size(); ++i) {
        QLabel* h = m_headings.at(i);
        h->setText(localizeText(headings.at(i)));
        h->setFont(t.bodyFont(13, 700));
        h->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.text.name()));
    }
    m_constantField->setPlaceholderText(
        localizeText(assembly ? QStringLiteral("输入常数数值 (如 3.0 / 20 / 0)") : QStringLiteral("输入数值")));
    m_constantField->setFont(t.numberFont(14, 600));
    // The border stays 1 pixel wide with focus and only changes colour, so the text does not
    // shift.
    m_constantField->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                                  " padding: 0 10px; }"
                                                  "QLineEdit:focus { border: 1px solid %4; }")
                                       .arg(c.subtleFill.name(QColor::HexArgb), c.text.name(), c.outline.name(QColor::HexArgb),
                                            withOpacity(accent, 0.7).name(QColor::HexArgb)));
    const QColor constantColor = blockKindColor(TokenType::Constant, accent);
    m_constantButton->setText(localizeText(assembly ? QStringLiteral("加入数值") : QStringLiteral("添加数值")));
    m_constantButton->setFont(t.bodyFont(13, 700));
    m_constantButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                                   " padding: 0 18px; }"
                                                   "QPushButton:hover { background: %2; }"
                                                   "QPushButton:pressed { background: %3; }")
                                        .arg(constantColor.name(), constantColor.lighter(110).name(), constantColor.darker(112).name()));
    m_offsets->setSelectedShift(m_shift);
    // Last, because it marks and scrolls to chips that may just have been rebuilt, and its
    // contentChanged should go out once everything else is up to date.
    showCategory();
}

} // namespace tavo
