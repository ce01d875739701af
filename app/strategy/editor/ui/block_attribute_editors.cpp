/*
 * Builds the small dialogs that edit one block of a condition row, and the openers that show them.
 * An opener first checks that the row and index still hold a block, then creates the matching
 * dialog and presents it. Each dialog reads its block through m_held, writes to it through change
 * and brings its widgets in line with it in redraw. Constructors therefore build everything first
 * and call refresh afterwards. Picking an operator, an indicator or a plain time offset closes the
 * dialog at once, while tag changes and offsets in the larger dialogs leave it open for more.
 */
#include "strategy/editor/ui/block_attribute_editors.h"

#include "config/signal_tags.h"
#include "strategy/conditions/block_attribute_edits.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/editor/ui/builder_sheet.h"
#include "widgets/ui/surface_card.h"
#include "strategy/model/semantic_condition.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Wraps inner in a frameless, see-through area that scrolls only vertically. The area takes
// ownership of inner, which is why callers may create it without a parent. Inner must have its
// layout before it is passed in, as QScrollArea requires.
QScrollArea* blockScrollArea(QWidget* inner, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(inner);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    // setWidget switches the background fill of the widget on, so it has to be switched off after
    // that call, not before.
    inner->setAutoFillBackground(false);
    return area;
}

QLabel* blockCaption(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("blockEditorCaption"));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Font, colour and text are set together, so each redraw picks up the current theme and language.
void styleBlockCaption(QLabel* l, const QString& text)
{
    const ThemeTokens& t = ThemeTokens::current();
    l->setFont(t.bodyFont(12, 600));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    l->setText(text);
}

// The thin upright line between two columns.
class ColumnDivider : public QWidget {
public:
    explicit ColumnDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(ThemeTokens::current().divider, 1));
        // In a width of 9 the centre is 4.5; a pen of width 1 around it covers x from 4 to 5,
        // exactly one pixel column.
        p.drawLine(QPointF(4.5, 0), QPointF(4.5, height()));
    }
};

} // namespace

// ---- BlockOffsetList

BlockOffsetList::BlockOffsetList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("blockOffsetList"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // The stretch stays the last item and pushes the chips to the top; showShift relies on it when
    // it inserts them.
    col->addStretch(1);
}

// Finds a chip by the shift stored on it as a property. The result is null for a shift that is not
// offered, and also before the first showShift, which creates the chips.
PickerChip* BlockOffsetList::chip(int shift) const
{
    for (PickerChip* c : m_chips)
        if (c->property("shift").toInt() == shift)
            return c;
    return nullptr;
}

void BlockOffsetList::showShift(int shift, QColor accent, bool dark)
{
    // The chips are created on the first call because the constructor does not know accent and
    // darkness. Later calls only move the selection.
    if (m_chips.isEmpty()) {
        // The cast relies on the constructor having installed a QVBoxLayout.
        auto* col = static_cast<QVBoxLayout*>(layout());
        for (const BlockOffsetChoice& o : blockOffsetChoices()) {
            auto* c = new PickerChip(o.text, accent, dark, PickerChip::Look::Filled, this);
            c->setProperty("shift", o.shift);
            c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(c, &PickerChip::clicked, this, [this, s = o.shift] { Q_EMIT chosen(s); });
            // Inserting at count - 1 places the chip just before the stretch: the first goes to
            // index 0, the second to index 1, and so on in the order offered.
            col->insertWidget(col->count() - 1, c);
            m_chips << c;
        }
    }
    // A shift outside the offered choices, for example one typed by hand, leaves every chip
    // unselected.
    for (PickerChip* c : m_chips)
        c->setSelected(c->property("shift").toInt() == shift);
}

// ---- Operator quick switch

OperatorQuickSwitchDialog::OperatorQuickSwitchDialog(const BlockEditorContext& context)
    : BlockEditorDialog(context, MaterialIconName("swap_horiz"), QStringLiteral("OperatorQuickSwitchDialog")),
      m_cross(isCrossFamily(m_held.token())), m_entries(quickSwitchOptions(m_held.token()))
{
    // m_cross and m_entries were taken from the block as it was on opening and are not refilled,
    // so the index each chip captures stays valid as long as the dialog lives.
    setTitle(quickSwitchTitle(m_cross));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("quickSwitchOptions"));
    auto* wrap = new WrapLayout(inner, 8, 8);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        auto* c = new PickerChip(m_entries.at(i).label, accent(), dark(), PickerChip::Look::Filled, inner);
        connect(c, &PickerChip::clicked, this, [this, i] { choose(int(i)); });
        wrap->addWidget(c);
        m_chips << c;
    }
    m_area = blockScrollArea(inner, card());
    // The cross family gets a lower area, 80 instead of 130; what does not fit is reached by
    // scrolling.
    m_area->setFixedSize(320, m_cross ? 80 : 130);
    content()->addWidget(m_area);
    addActionButton(QStringLiteral("完成"), true);
    refresh();
}

void OperatorQuickSwitchDialog::choose(int option)
{
    // isClosing keeps a further click from changing the block again once a choice has started the
    // closing.
    if (option < 0 || option >= m_entries.size() || isClosing())
        return;
    const StrategyComponent entry = m_entries.at(option);
    change([&](ConditionToken& t) { applyQuickSwitch(t, entry); });
    closeWithResult(QDialog::Accepted);
}

void OperatorQuickSwitchDialog::redraw()
{
    // Chips and entries were filled in the same loop, so one index serves both lists.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(quickSwitchHolds(m_held.token(), m_entries.at(i)));
}

// ---- Indicator attribute dialog

IndicatorAttributeDialog::IndicatorAttributeDialog(const BlockEditorContext& context, const StrategyComponent& entry)
    : BlockEditorDialog(context, MaterialIconName("tune"), QStringLiteral("IndicatorAttributeDialog")),
      m_categories(indicatorAttributeCategories()), m_category(localizeText(entry.category))
{
    // Only a first title: redraw replaces it with one that ends in the label of the block. The
    // starting category is the localised one of the entry passed in, so the list opens where the
    // block's indicator belongs.
    setTitle(QStringLiteral("配置指标属性"));
    m_body = new QWidget(card());
    m_body->setObjectName(QStringLiteral("indicatorAttributeBody"));
    m_body->setFixedSize(kWidth, kHeight);
    auto* columns = new QHBoxLayout(m_body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(8);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    m_offsetCaption = blockCaption(m_body);
    left->addWidget(m_offsetCaption);
    // Needs no parent, as the scroll area on the next line adopts it.
    m_offsets = new BlockOffsetList;
    left->addWidget(blockScrollArea(m_offsets, m_body), 1);
    auto* manual = new QHBoxLayout;
    manual->setSpacing(6);
    m_manualCaption = blockCaption(m_body);
    manual->addWidget(m_manualCaption);
    // The field keeps the text from the opening on (the block's offset) as the user leaves it.
    SeededBuilderSheet* sheet = seededField(QString::number(m_held.token().shift), QStringLiteral("manualShiftField"), m_body, m_field);
    // The hint only suggests a keyboard to input methods and blocks no characters, so typed still
    // has to parse the text.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    manual->addWidget(sheet, 1);
    m_suffix = blockCaption(m_body);
    manual->addWidget(m_suffix);
    left->addLayout(manual);
    // The stretch factors 8 here and 12 for the right column share the width left by the divider
    // as 40 to 60.
    columns->addLayout(left, 8);

    columns->addWidget(new ColumnDivider(m_body));

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* chipsBox = new QWidget(m_body);
    chipsBox->setObjectName(QStringLiteral("categoryChips"));
    auto* chipsWrap = new WrapLayout(chipsBox, 5, 5);
    for (const QString& c : m_categories) {
        auto* chip = new PickerChip(c, accent(), dark(), PickerChip::Look::Filled, chipsBox);
        // The chip's text doubles as its key: redraw compares displayedText with m_category, so
        // the text must be shown exactly as it was handed in.
        chip->setLiteral(true);
        connect(chip, &PickerChip::clicked, this, [this, c] { showCategory(c); });
        chipsWrap->addWidget(chip);
        m_categoryChips << chip;
    }
    right->addWidget(chipsBox);
    m_caption = blockCaption(m_body);
    right->addWidget(m_caption);
    m_indicatorBox = new QWidget;
    m_indicatorBox->setObjectName(QStringLiteral("categoryIndicators"));
    m_indicatorWrap = new WrapLayout(m_indicatorBox, 6, 6);
    right->addWidget(blockScrollArea(m_indicatorBox, m_body), 1);
    columns->addLayout(right, 12);
    content()->addWidget(m_body);

    connect(m_offsets, &BlockOffsetList::chosen, this, &IndicatorAttributeDialog::chooseOffset);
    // textEdited reports only the user's typing. With textChanged, the setText in chooseOffset
    // would come back through typed and change the block a second time.
    connect(m_field, &QLineEdit::textEdited, this, &IndicatorAttributeDialog::typed);
    addActionButton(QStringLiteral("完成"), true);
    // Has to come after all widgets exist, since redraw styles every caption and fills both the
    // offset chips and the indicators.
    refresh();
}

// Rebuilds the chips for the current category from nothing. Entries, chips and the index each chip
// captures belong together, so all of them are replaced in one go.
void IndicatorAttributeDialog::fillIndicators()
{
    m_indicatorWrap->clearWidgets();
    // The list holds bare pointers, so it is emptied along with the layout and keeps no chip of
    // the previous category.
    m_indicatorChips.clear();
    m_indicators = indicatorsInCategory(m_category);
    for (qsizetype i = 0; i < m_indicators.size(); ++i) {
        const bool held = m_indicators.at(i).value == m_held.token().value;
        // The block's own indicator carries a check mark.
        const QString text = (held ? QStringLiteral("✓ ") : QString()) + localizeText(m_indicators.at(i).label);
        auto* chip = new PickerChip(text, accent(), dark(), PickerChip::Look::Filled, m_indicatorBox);
        chip->setLiteral(true);
        chip->setSelected(held);
        connect(chip, &PickerChip::clicked, this, [this, i] { chooseIndicator(int(i)); });
        m_indicatorWrap->addWidget(chip);
        m_indicatorChips << chip;
    }
}

// A click on an offset chip writes the number into the field as well, so field, chips and block
// agree.
void IndicatorAttributeDialog::chooseOffset(int shift)
{
    if (isClosing())
        return;
    m_field->setText(QString::number(shift));
    m_field->deselect();
    change([shift](ConditionToken& t) { t.shift = shift; });
    redraw();
}

void IndicatorAttributeDialog::typed(const QString& text)
{
    // Text that gives no shift, as may happen halfway through typing, leaves the block at its last
    // offset. The field itself is not rewritten here, so the cursor stays where the user has it.
    const std::optional<int> shift = manualShiftOf(text);
    if (!shift || isClosing())
        return;
    change([s = *shift](ConditionToken& t) { t.shift = s; });
    redraw();
}

// Only changes which indicators are listed; the block is untouched until one of them is chosen.
void IndicatorAttributeDialog::showCategory(const QString& category)
{
    if (category == m_category)
        return;
    m_category = category;
    redraw();
}

void IndicatorAttributeDialog::chooseIndicator(int index)
{
    if (index < 0 || index >= m_indicators.size() || isClosing())
        return;
    // A copy, because fillIndicators replaces m_indicators: a reference into the list would dangle
    // if the dialog were redrawn during the change.
    const StrategyComponent entry = m_indicators.at(index);
    change([&](ConditionToken& t) { applyIndicatorEntry(t, entry); });
    closeWithResult(QDialog::Accepted);
}

void IndicatorAttributeDialog::redraw()
{
    const ConditionToken& t = m_held.token();
    setTitle(QStringLiteral("配置指标属性") + QStringLiteral(" - ") + t.label);
    m_offsets->showShift(t.shift, accent(), dark());
    for (PickerChip* c : m_categoryChips)
        c->setSelected(c->displayedText() == m_category);
    styleBlockCaption(m_offsetCaption, localizeText(QStringLiteral("历史偏移 (T - N)")));
    styleBlockCaption(m_manualCaption, localizeText(QStringLiteral("手输：")));
    styleBlockCaption(m_suffix, localizeText(QStringLiteral("天前")));
    styleBlockCaption(m_caption, localizeText(QStringLiteral("快捷切换参数")) + QStringLiteral(" [") + m_category + QStringLiteral("]"));
    // Runs on each redraw, because both the category and the check mark on the held indicator may
    // have changed. It comes after m_category was set by showCategory.
    fillIndicators();
}

// ---- Value editor

ValueEditorDialog::ValueEditorDialog(const BlockEditorContext& context)
    : BlockEditorDialog(context, MaterialIconName("tune"), QStringLiteral("ValueEditorDialog"))
{
    setTitle(QStringLiteral("修改数值"));
    SeededBuilderSheet* sheet = seededField(valueEditorStartText(m_held.token()), QStringLiteral("constantValueField"), card(), m_field);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setMinimumWidth(240);
    content()->addWidget(sheet);
    // Enter in the field and the confirm button share confirm, so both follow the same rules.
    connect(m_field, &QLineEdit::returnPressed, this, &ValueEditorDialog::confirm);
    addActionButton(QStringLiteral("取消"), false);
    addActionButton(QStringLiteral("确定"), true, [this] { confirm(); });
    refresh();
    // Gives the field the focus so that the user can type without clicking into it first.
    m_field->setFocus(Qt::OtherFocusReason);
}

// Writes the entered number and closes. When constantTextOf yields nothing the block keeps its old
// value, and the dialog still closes as accepted.
void ValueEditorDialog::confirm()
{
    if (isClosing())
        return;
    if (const std::optional<QString> text = constantTextOf(m_field->text()))
        change([&](ConditionToken& t) {
            // Label and value get the same text, so the number on the block is the one that rules
            // read from its value.
            t.label = *text;
            t.value = *text;
        });
    closeWithResult(QDialog::Accepted);
}

void ValueEditorDialog::redraw()
{
    // Only the placeholder depends on the language. The entered text is not touched, so a redraw
    // cannot lose it.
    m_field->setPlaceholderText(localizeText(QStringLiteral("请输入数值")));
}

// ---- Time offset dialog

TimeOffsetDialog::TimeOffsetDialog(const BlockEditorContext& context)
    : BlockEditorDialog(context, MaterialIconName("tune"), QStringLiteral("TimeOffsetDialog"))
{
    setTitle(QStringLiteral("修改时间偏移"));
    // Placed directly in the card without a scroll area, unlike the list in the indicator dialog.
    m_offsets = new BlockOffsetList(card());
    m_offsets->setFixedWidth(120);
    content()->addWidget(m_offsets, 0, Qt::AlignHCenter);
    // The offset is the only thing to choose here, so one click changes the block and closes; the
    // guard ignores clicks that arrive while closing.
    connect(m_offsets, &BlockOffsetList::chosen, this, [this](int shift) {
        if (isClosing())
            return;
        change([shift](ConditionToken& t) { t.shift = shift; });
        closeWithResult(QDialog::Accepted);
    });
    refresh();
}

void TimeOffsetDialog::redraw()
{
    // The call made through the constructor's refresh also creates the chips; until then the list
    // is empty.
    m_offsets->showShift(m_held.token().shift, accent(), dark());
}

// ---- Tag attribute dialog

TagAttributeRow::TagAttributeRow(int bit, QWidget* parent) : QAbstractButton(parent), m_bit(bit)
{
    setObjectName(QStringLiteral("tagAttributeRow%1").arg(bit));
    setCursor(Qt::PointingHandCursor);
    // Focus comes only by keyboard, so a mouse click does not bring up the dotted focus ring that
    // paintEvent draws.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString TagAttributeRow::name() const
{
    return signalTagName(m_bit);
}

QString TagAttributeRow::description() const
{
    return signalTagDescription(m_bit);
}

QColor TagAttributeRow::dotColor() const
{
    return signalTagColor(m_bit);
}

// The row does not toggle itself on a click. The dialog works out the new mask and pushes the
// state to every row, so the ticks follow the block.
void TagAttributeRow::showState(bool ticked, QColor accent, bool dark)
{
    m_ticked = ticked;
    m_accent = accent;
    m_dark = dark;
    setAccessibleName(name());
    // The button is not made checkable, so the tick is passed to assistive tools as a description.
    setAccessibleDescription(ticked ? QStringLiteral("checked") : QString());
    update();
}

QSize TagAttributeRow::sizeHint() const
{
    // paintEvent places dot, name and description at fixed heights made for 50 pixels; a change
    // here needs those numbers adjusted too.
    return {300, 50};
}

void TagAttributeRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens& t = ThemeTokens::current();
    const PickerPalette colors = PickerPalette::of(m_dark);
    // The half-pixel inset keeps a one-pixel outline inside the widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_ticked ? withOpacity(m_accent, 0.6) : colors.outline, m_ticked ? 1.0 : 0.8));
    p.setBrush(m_ticked ? withOpacity(m_accent, 0.10) : colors.subtleFill);
    p.drawRoundedRect(box, 8, 8);
    // The tag's dot.
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    p.drawEllipse(QPointF(16, 17), 4.5, 4.5);
    // Name and description.
    const qreal textWidth = width() - 70;
    // At a width of 300 the text runs from 28 to 258 and the check box from 268 to 286, which
    // leaves a gap of 10 between them.
    p.setPen(colors.text);
    p.setFont(t.bodyFont(13, 600));
    p.drawText(QRectF(28, 6, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name());
    p.setPen(colors.muted);
    const QFont small = t.bodyFont(11, 400);
    p.setFont(small);
    // Long descriptions are cut with an ellipsis measured in the same small font they are drawn
    // with; another font would make the cut miss the edge.
    p.drawText(QRectF(28, 26, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(description(), Qt::ElideRight, int(textWidth)));
    // The check box.
    const QRectF tick(width() - 32, (height() - 18) / 2.0, 18, 18);
    if (m_ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_accent);
        p.drawRoundedRect(tick, 4, 4);
        QPainterPath mark;
        // The check mark is given in fractions of the box, so it scales with it: in a box of 18 it
        // starts about 4.3 from the left and 9.4 from the top.
        mark.moveTo(tick.left() + tick.width() * 0.24, tick.top() + tick.height() * 0.52);
        mark.lineTo(tick.left() + tick.width() * 0.43, tick.top() + tick.height() * 0.70);
        mark.lineTo(tick.left() + tick.width() * 0.77, tick.top() + tick.height() * 0.32);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
    } else {
        p.setPen(QPen(colors.muted, 1.6));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen width of 1.6, so the empty box covers the same 18 pixels as the
        // filled one.
        p.drawRoundedRect(tick.adjusted(0.8, 0.8, -0.8, -0.8), 4, 4);
    }
    // Drawn last so that the ring lies on top of the fill and the outline.
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(m_accent, 0.7), 1.2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    }
}

TagAttributeDialog::TagAttributeDialog(const BlockEditorContext& context)
    : BlockEditorDialog(context, MaterialIconName("tune"), QStringLiteral("TagAttributeDialog"))
{
    setTitle(QStringLiteral("配置异动标签属性"));
    auto* body = new QWidget(card());
    body->setObjectName(QStringLiteral("tagAttributeBody"));
    body->setFixedSize(kWidth, kHeight);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(8);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    m_offsetCaption = blockCaption(body);
    left->addWidget(m_offsetCaption);
    m_offsets = new BlockOffsetList(body);
    left->addWidget(m_offsets, 1);
    // The columns share the width 6 to 15, which leaves most of it for the tag descriptions.
    columns->addLayout(left, 6);
    columns->addWidget(new ColumnDivider(body));

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    m_header = blockCaption(body);
    m_header->setObjectName(QStringLiteral("tagListHeader"));
    headerRow->addWidget(m_header, 1);
    auto* reset = new QPushButton(body);
    reset->setObjectName(QStringLiteral("tagResetLink"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    // Push buttons in a dialog are auto-default, so without this Enter could trigger the reset.
    reset->setAutoDefault(false);
    m_reset = reset;
    headerRow->addWidget(m_reset);
    right->addLayout(headerRow);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("tagAttributeRows"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(6);
    // The table in force, in its own order (the built-in one ends with 128).
    for (const auto& entry : activeSignalTagNames()) {
        const int bit = entry.first;
        auto* r = new TagAttributeRow(bit, list);
        connect(r, &TagAttributeRow::clicked, this, [this, bit] { tapTag(bit); });
        rows->addWidget(r);
        m_rows << r;
    }
    // Keeps the rows together at the top when the table is shorter than the area.
    rows->addStretch(1);
    right->addWidget(blockScrollArea(list, body), 1);
    columns->addLayout(right, 15);
    content()->addWidget(body);

    connect(m_offsets, &BlockOffsetList::chosen, this, &TagAttributeDialog::chooseOffset);
    connect(m_reset, &QAbstractButton::clicked, this, &TagAttributeDialog::reset);
    addActionButton(QStringLiteral("完成"), true);
    refresh();
}

// Null when the table in force when the dialog was built had no such bit.
TagAttributeRow* TagAttributeDialog::row(int bit) const
{
    for (TagAttributeRow* r : m_rows)
        if (r->bit() == bit)
            return r;
    return nullptr;
}

void TagAttributeDialog::tapTag(int bit)
{
    if (isClosing())
        return;
    // The new mask is worked out from the block itself, not from the ticks on screen, so quick
    // taps in a row each build on the one before.
    const int mask = toggledTagMask(tagDialogMask(m_held.token()), bit);
    change([mask](ConditionToken& t) { applyTagMask(t, mask); });
    redraw();
}

// Goes back to mask 1, not to an empty mask; redraw hides the link while the mask is 1, as there
// is nothing to reset.
void TagAttributeDialog::reset()
{
    if (isClosing())
        return;
    change([](ConditionToken& t) { applyTagMask(t, 1); });
    redraw();
}

void TagAttributeDialog::chooseOffset(int shift)
{
    if (isClosing())
        return;
    change([shift](ConditionToken& t) { t.shift = shift; });
    redraw();
}

void TagAttributeDialog::redraw()
{
    const int m = tagDialogMask(m_held.token());
    setTitleNote(localizeText(QStringLiteral("已选")) + QStringLiteral(": ") + signalTagMaskLabel(m));
    styleBlockCaption(m_offsetCaption, localizeText(QStringLiteral("历史偏移 (T - N)")));
    m_offsets->showShift(m_held.token().shift, accent(), dark());
    styleBlockCaption(m_header, tagListHeader(int(m_rows.size())));
    m_reset->setText(localizeText(QStringLiteral("重置")));
    m_reset->setVisible(m != 1);
    // The mask holds one bit per tag: a mask of 5 ticks the rows for bits 1 and 4 and clears the
    // others.
    for (TagAttributeRow* r : m_rows)
        r->showState((m & r->bit()) != 0, accent(), dark());
}

// ---- Openers

namespace {
// Returns the concrete dialog type, so each opener can hand its caller that type without a cast.
template <class Dialog>
Dialog* presentBlockEditor(Dialog* dialog)
{
    dialog->present();
    return dialog;
}

// Builds a short-lived HeldBlockToken just to ask whether row and index still name a block. The
// openers call it before they read context.row.
bool holdsBlock(const BlockEditorContext& context)
{
    return HeldBlockToken(context.row, context.index).isCurrent();
}
} // namespace

BlockEditorDialog* BlockAttributeEditors::openBlockEditor(const BlockEditorContext& context)
{
    // Must come before the switch, which reads the token at that index directly.
    if (!holdsBlock(context))
        return nullptr;
    switch (context.row->tokens.at(context.index).type) {
    case TokenType::Indicator:
        return showIndicatorAttributeDialog(context);
    case TokenType::Operator:
        return showOperatorQuickSwitch(context);
    case TokenType::Constant:
        return showValueEditor(context);
    // Brackets and math operators have no attributes to edit, so the result is null. Listing them
    // instead of using a default lets the compiler point out a token type added later.
    case TokenType::Bracket:
    case TokenType::MathOp:
        break;
    }
    return nullptr;
}

OperatorQuickSwitchDialog* BlockAttributeEditors::showOperatorQuickSwitch(const BlockEditorContext& context)
{
    return holdsBlock(context) ? presentBlockEditor(new OperatorQuickSwitchDialog(context)) : nullptr;
}

IndicatorAttributeDialog* BlockAttributeEditors::showIndicatorAttributeDialog(const BlockEditorContext& context)
{
    if (!holdsBlock(context))
        return nullptr;
    // The dialog needs the entry for its starting category, so an indicator block without one
    // opens nothing.
    const std::optional<StrategyComponent> entry = indicatorAttributeEntry(context.row->tokens.at(context.index));
    if (!entry)
        return nullptr;
    return presentBlockEditor(new IndicatorAttributeDialog(context, *entry));
}

ValueEditorDialog* BlockAttributeEditors::showValueEditor(const BlockEditorContext& context)
{
    return holdsBlock(context) ? presentBlockEditor(new ValueEditorDialog(context)) : nullptr;
}

TimeOffsetDialog* BlockAttributeEditors::showTimeOffsetDialog(const BlockEditorContext& context)
{
    return holdsBlock(context) ? presentBlockEditor(new TimeOffsetDialog(context)) : nullptr;
}

TagAttributeDialog* BlockAttributeEditors::showTagAttributeDialog(const BlockEditorContext& context)
{
    return holdsBlock(context) ? presentBlockEditor(new TagAttributeDialog(context)) : nullptr;
}

// Removes the block without a dialog. False means that nothing was removed, and in that case
// nobody is notified.
bool BlockAttributeEditors::removeBlock(const BlockEditorContext& context)
{
    HeldBlockToken held(context.row, context.index);
    if (!held.remove())
        return false;
    // The callback is optional. It runs after the removal, so a listener sees the row already
    // without the block.
    if (context.notifyRowChanged)
        context.notifyRowChanged();
    return true;
}

} // namespace tavo
