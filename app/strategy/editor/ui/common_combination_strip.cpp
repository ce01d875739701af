/*
 * Draws a sideways scrolling row of chips for the stored combinations that fit one rule set.
 * showEntries() filters the list, compares the outcome with what is on screen and makes new chips
 * when it differs; a colour change alone just recolours them. A chip sorts a mouse release into
 * its add or close signal, and the strip passes that on with the entry's place in the full list,
 * leaving the change of the list to the receiver. The strip hides itself when no entry fits.
 */
#include "strategy/editor/ui/common_combination_strip.h"

#include "widgets/ui/material_icon.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/sideways_wheel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>

namespace tavo {

namespace {

constexpr int kChipHeight = 24;
constexpr int kStripGap = 6;
constexpr int kPad = 8;
constexpr int kIcon = 12;
constexpr int kClose = 14;

QFont chipFont()
{
    return ThemeTokens::current().bodyFont(11, 600);
}

} // namespace

CombinationChip::CombinationChip(const QString& name, const QString& shownText, bool closable, QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_text(shownText), m_closable(closable)
{
    setObjectName(QStringLiteral("combinationChip"));
    setCursor(Qt::PointingHandCursor);
    // The button text is the stored name, while paintEvent() draws shownText(); the two may
    // differ.
    setText(name);
}

QSize CombinationChip::sizeHint() const
{
    const QFontMetrics fm(chipFont());
    // A name 50 wide gives 8 + 12 + 4 + 50 + 8 = 82, or 98 with the close mark and its gap of 2.
    // paintEvent() lays out from the same numbers, so the two must change together.
    int w = kPad + kIcon + 4 + fm.horizontalAdvance(shownText()) + kPad;
    if (m_closable)
        w += kClose + 2;
    return {w, kChipHeight};
}

QRect CombinationChip::closeRect() const
{
    if (!m_closable)
        return {};
    // The mark reaches 2 pixels into the right padding. In a chip 98 wide and 24 high it starts at
    // x 78, y 5 and ends 6 pixels short of the edge.
    return QRect(width() - kPad - kClose + 2, (height() - kClose) / 2, kClose, kClose);
}

void CombinationChip::setAccent(const QColor& accent, bool dark)
{
    if (accent == m_accent && dark == m_dark)
        return;
    m_accent = accent;
    m_dark = dark;
    update();
}

void CombinationChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_accent, 0.45), 1));
    p.setBrush(withAlpha(m_accent, m_dark ? 0.18 : 0.1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    paintMaterialIcon(p, QRectF(kPad, (height() - kIcon) / 2.0, kIcon, kIcon), "add", m_accent);
    p.setPen(m_accent);
    p.setFont(chipFont());
    const int textLeft = kPad + kIcon + 4;
    // In the 98 wide chip the text runs from 24 to 76, which is 2 more than its 50 needs; without
    // a mark it ends at the right padding.
    const int textRight = m_closable ? closeRect().left() - 2 : width() - kPad;
    p.drawText(QRect(textLeft, 0, textRight - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, shownText());
    if (m_closable)
        paintMaterialIcon(p, QRectF(closeRect()).adjusted(2, 2, -2, -2), "close", withAlpha(m_accent, 0.8));
}

void CombinationChip::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Worked out before the base class runs, because that call can emit clicked() and run its
    // handlers. A release outside the chip or of another button gives neither of the two signals
    // below.
    const bool hit = event->button() == Qt::LeftButton && rect().contains(at);
    QAbstractButton::mouseReleaseEvent(event);
    if (!hit)
        return;
    // The mark takes a little room around it, so a near miss does not add instead.
    if (m_closable && closeRect().adjusted(-3, -4, 3, 4).contains(at))
        Q_EMIT closeClicked();
    else
        Q_EMIT addClicked();
}

CommonCombinationStrip::CommonCombinationStrip(bool canvas, QWidget* parent) : QScrollArea(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("combinationStrip"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Takes effect while the chips are narrower than the strip; a longer row scrolls instead.
    setAlignment(canvas ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kStripGap);
    setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turns it on
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With this off the content keeps the size showEntries() gives it. Left on, it would be
    // stretched over the viewport and the alignment above would have no effect.
    setWidgetResizable(false);
}

void CommonCombinationStrip::wheelEvent(QWheelEvent* event)
{
    scrollSideways(this, event);
}

QSize CommonCombinationStrip::sizeHint() const
{
    return {m_content->sizeHint().width(), 28};
}

QSize CommonCombinationStrip::minimumSizeHint() const
{
    // A long strip scrolls rather than widening the card past the window.
    return {0, 28};
}

void CommonCombinationStrip::showEntries(const QList<CommonCombination>& list, const QString& ruleSetKey, const QColor& accent,
                                         bool dark)
{
    QList<Shown> shown;
    // The index kept is the place in the full list, not among the shown chips: with entries 0 and
    // 2 visible, the second chip carries 2.
    for (int i = 0; i < list.size(); ++i)
        if (combinationVisibleIn(list.at(i), ruleSetKey))
            shown.append(Shown{i, list.at(i).name(), !list.at(i).isPreset(), list.at(i).shownName()});
    // The index takes part in the comparison. If entry 1 is deleted while 0 and 2 are shown, entry
    // 2 becomes 1, so the chips are remade and the handlers that captured the old index go with
    // them.
    if (shown != m_shown) {
        m_shown = shown;
        // The chip that was clicked may still be in its own event.
        for (CombinationChip* c : std::as_const(m_chips)) {
            c->hide();
            c->deleteLater();
        }
        m_chips.clear();
        // Deletes the layout items, not the chips; those go through deleteLater() above.
        while (m_row->count() > 0)
            delete m_row->takeAt(0);
        for (const Shown& s : std::as_const(shown)) {
            auto* chip = new CombinationChip(s.name, s.text, s.closable, m_content);
            const int index = s.index;
            connect(chip, &CombinationChip::addClicked, this, [this, index] { Q_EMIT addRequested(index); });
            connect(chip, &CombinationChip::closeClicked, this, [this, index] { Q_EMIT deleteRequested(index); });
            // Tips are attached while a chip is made, so both functions have to be set before the
            // first showEntries(); chips already present do not get one later.
            if (installTip && tipText)
                installTip(chip, tipText);
            m_row->addWidget(chip);
            // A chip added to a strip already on screen shows only when told.
            chip->show();
            m_chips.append(chip);
        }
        // An invalid colour differs from a valid accent, which makes the block below colour the
        // new chips even if the accent is the same as before.
        m_accent = QColor();
        // The layout is brought up to date first so that the size hint counts the new chips.
        // updateGeometry() then tells the surrounding layout that the strip's own hint has
        // changed.
        m_row->activate();
        m_content->adjustSize();
        m_content->resize(m_content->sizeHint());
        updateGeometry();
    }
    if (accent != m_accent || dark != m_dark) {
        m_accent = accent;
        m_dark = dark;
        for (CombinationChip* c : std::as_const(m_chips))
            c->setAccent(accent, dark);
    }
    setVisible(!m_chips.isEmpty());
}

} // namespace tavo
