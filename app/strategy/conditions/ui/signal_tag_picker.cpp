/*
 * Builds the tag sheet: a header, a day bar, a scrolling list of tag rows and a footer with a
 * summary and a confirm button. Taps change m_selection first, and showSelection() then copies it
 * to the ticks, the name colours, the day bar and the footer, so the widgets hold no state of
 * their own that counts. refresh() rebuilds the rows when the tag table differs from the one they
 * were built from, sets texts and styles, and ends in showSelection(). Nothing leaves the sheet
 * until confirm() emits the choice.
 */
#include "strategy/conditions/ui/signal_tag_picker.h"

#include "config/signal_tags.h"
#include "platform/haptics.h"
#include "strategy/conditions/ui/day_offset_bar.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "strategy/model/semantic_condition.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {

// One tag of the list: a click anywhere on it toggles the tag; a hairline under all but the last.
class TagRowWidget : public QWidget {
public:
    TagRowWidget(QColor divider, QWidget* parent) : QWidget(parent), m_divider(divider)
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt send the HoverEnter and HoverLeave events that event() turns into repaints.
        setAttribute(Qt::WA_Hover);
    }
    std::function<void()> onTap;
    bool lastRow = false;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Accepting the left press makes this widget receive the matching release. QWidget's own
        // handler would ignore the press and pass it on to the parent.
        if (e->button() == Qt::LeftButton) {
            e->accept();
            return;
        }
        QWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The tap counts on release and only inside the row, so dragging off the row before
        // letting go cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) {
            onTap();
            return;
        }
        QWidget::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The hover tint is the divider colour at half its alpha (an alpha of 40 gives 20). It
        // leaves out the bottom pixel row, where the hairline is drawn.
        if (underMouse())
            p.fillRect(rect().adjusted(0, 0, 0, -1), QColor(m_divider.red(), m_divider.green(), m_divider.blue(), m_divider.alpha() / 2));
        if (!lastRow)
            p.fillRect(QRect(0, height() - 1, width(), 1), m_divider);
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }

private:
    QColor m_divider;
};

QString buttonStyle(const QColor& accent)
{
    // The hover and pressed shades are derived from the accent: 112 means a factor of 1.12,
    // brighter for hover and darker for pressed.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                          " padding: 0 26px; min-height: 40px; font-weight: 700; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(accent.name(), accent.lighter(112).name(), accent.darker(112).name());
}

} // namespace

SignalTagPicker::SignalTagPicker(const PickerContext& context, int mask, int shift, QWidget* parent)
    : PickerSheetContent(context, kSize, true, parent), m_selection(mask, shift)
{
    setObjectName(QStringLiteral("SignalTagPicker"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_header = new SheetHeader(QStringLiteral("选择异动标签 (支持单选或多选组合)"), context.isDark, this);
    connect(m_header, &SheetHeader::closeRequested, this, &PickerSheetContent::dismissRequested);
    col->addWidget(m_header);

    m_offsets = new DayOffsetBar(context, true, this);
    connect(m_offsets, &DayOffsetBar::shiftTapped, this, &SignalTagPicker::tapShift);
    col->addWidget(m_offsets);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("signalTagList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("signalTagRows"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_list);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#signalTagRows { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 0, 0, 0);
    footer->setSpacing(14);
    m_footer = new ElidedLabel(2, this);
    m_footer->setObjectName(QStringLiteral("signalTagSummary"));
    footer->addWidget(m_footer, 1, Qt::AlignVCenter);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("signalTagConfirm"));
    // In a QDialog an auto-default button can be triggered by Enter; this one has to be clicked or
    // given the focus.
    m_confirm->setAutoDefault(false);
    m_confirm->setCursor(Qt::PointingHandCursor);
    connect(m_confirm, &QPushButton::clicked, this, &SignalTagPicker::confirm);
    footer->addWidget(m_confirm, 0, Qt::AlignVCenter);
    col->addLayout(footer);

    RefreshHub::instance().add(this, this);
    // Needs the list, day bar, footer and button created above. m_rows is still empty here, so
    // this first call also builds the rows.
    refresh();
}

QList<QPair<int, QString>> SignalTagPicker::listedTags() const
{
    QList<QPair<int, QString>> out;
    for (const Row& r : m_rows)
        out.append({r.bit, r.name->text()});
    return out;
}

QWidget* SignalTagPicker::tagRow(int bit) const
{
    for (const Row& r : m_rows)
        if (r.bit == bit)
            return r.widget;
    return nullptr;
}

TickBox* SignalTagPicker::tickBox(int bit) const
{
    for (const Row& r : m_rows)
        if (r.bit == bit)
            return r.tick;
    return nullptr;
}

QString SignalTagPicker::footerText() const
{
    return m_footer->text();
}

// The day bar is not trusted to mark the tapped day by itself: showSelection() sets it from the
// shift the selection holds after the call.
void SignalTagPicker::tapShift(int shift)
{
    hapticSelectionClick();
    m_selection.setShift(shift);
    showSelection();
}

void SignalTagPicker::tapTag(int bit)
{
    hapticSelectionClick();
    m_selection.toggle(bit);
    showSelection();
}

// Only emits the choice. Closing the sheet is left to whoever listens.
void SignalTagPicker::confirm()
{
    hapticLightImpact();
    Q_EMIT chosen(m_selection.choice());
}

void SignalTagPicker::rebuildRows()
{
    // Deleting the row widget also deletes its layout, tick box and labels, which are its
    // children, and Qt drops it from m_listLayout. The Row entries then hold dangling pointers, so
    // they are cleared at once.
    for (const Row& r : m_rows)
        delete r.widget;
    m_rows.clear();
    const PickerPalette& c = colors();
    for (int i = 0; i < m_table.size(); ++i) {
        const int bit = m_table.at(i).first;
        auto* w = new TagRowWidget(c.divider, m_list);
        w->setObjectName(QStringLiteral("signalTag%1").arg(bit));
        w->lastRow = i == m_table.size() - 1;
        // The bit is captured by value, since the loop variable is gone by the time of a tap.
        w->onTap = [this, bit] { tapTag(bit); };
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(6, 10, 8, 10);
        row->setSpacing(12);
        Row r;
        r.bit = bit;
        r.widget = w;
        r.tick = new TickBox(accent(), isDark(), w);
        // Whatever the click does to the box's own checked state, tapTag() ends in
        // showSelection(), which sets the tick from m_selection.
        connect(r.tick, &QAbstractButton::clicked, this, [this, bit] {
            tapTag(bit);
        });
        row->addWidget(r.tick, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        r.name = new QLabel(w);
        r.desc = new QLabel(w);
        // The names and guides may come from the server.
        r.name->setTextFormat(Qt::PlainText);
        // With QLabel's default format, text that looks like markup would be rendered as rich
        // text.
        r.desc->setTextFormat(Qt::PlainText);
        r.desc->setWordWrap(true);
        texts->addWidget(r.name);
        texts->addWidget(r.desc);
        row->addLayout(texts, 1);
        m_listLayout->addWidget(w);
        m_rows.append(r);
    }
    // Takes up the spare height so that a short list stays at the top. refresh() must remove it
    // before a rebuild, or the new rows would be added below it.
    m_listLayout->addStretch(1);
}

// Updates existing rows and never rebuilds them, so a tap does not delete the row whose mouse
// handler is still running.
void SignalTagPicker::showSelection()
{
    const PickerPalette& c = colors();
    const ThemeTokens& t = ThemeTokens::current();
    for (const Row& r : m_rows) {
        const bool ticked = m_selection.isTicked(r.bit);
        r.tick->setChecked(ticked);
        r.name->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg((ticked ? accent() : c.text).name()));
        r.name->setFont(t.bodyFont(14, 600));
    }
    m_offsets->setSelectedShift(m_selection.shift());
    m_footer->setText(localizeText(QStringLiteral("当前已选")) + QStringLiteral(": ") + signalTagMaskLabel(m_selection.mask()));
}

void SignalTagPicker::refresh()
{
    const QList<QPair<int, QString>> table = activeSignalTagNames();
    // The empty check covers the first call, when m_table may equal an empty table and the closing
    // stretch is still to be added.
    if (table != m_table || m_rows.isEmpty()) {
        // The tag guides arrived (or changed) while the sheet is open.
        for (int i = m_listLayout->count() - 1; i >= 0; --i)
            if (m_listLayout->itemAt(i)->spacerItem())
                delete m_listLayout->takeAt(i);
        // Must come before rebuildRows(), which reads the bits and the row count from m_table.
        m_table = table;
        rebuildRows();
    }
    const PickerPalette& c = colors();
    const ThemeTokens& t = ThemeTokens::current();
    for (const Row& r : m_rows) {
        // Names are set on every refresh, not just after a rebuild, so an unchanged table still
        // gets its current texts.
        r.name->setText(signalTagName(r.bit));
        const QString desc = signalTagDescription(r.bit);
        r.desc->setText(desc);
        // A hidden label takes no space in the layout, so a tag without a guide gets a lower row.
        r.desc->setVisible(!desc.isEmpty());
        r.desc->setFont(t.bodyFont(11));
        r.desc->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.muted.name()));
    }
    m_footer->setTextFont(t.bodyFont(13, 500));
    m_footer->setColor(c.text);
    m_confirm->setText(localizeText(QStringLiteral("确定")));
    m_confirm->setFont(t.bodyFont(14, 700));
    m_confirm->setStyleSheet(buttonStyle(accent()));
    // Comes last because freshly built rows have no tick, name colour or name font until this
    // call.
    showSelection();
}

} // namespace tavo
