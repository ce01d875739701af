/*
 * Shows a horizontally scrolling row of stock chips, at most one choice marked, and reports a
 * click by code through stockChosen(). A click does not mark the chip by itself: the owner answers
 * with setStocks(), which restyles the chips in place or, if the code list changed, rebuilds them.
 * That answer may arrive inside the chip's own click, so no chip is deleted on the spot. m_chips
 * and m_codes run in parallel.
 */
#include "backtest/ui/review_stock_chooser.h"

#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace tavo {

namespace {

class StockChip : public QAbstractButton {
public:
    StockChip(bool chosen, QWidget* parent) : QAbstractButton(parent), m_chosen(chosen)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(ReviewStockChooser::kHeight);
    }
    // The chosen font is bolder and therefore wider, so the layout has to measure the chip again
    // as well as repaint it.
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(chipFont());
        // 12 of room on each side of the text, rounded up so it is not cut: a text 50.3 wide gives
        // 74.3, so 75.
        return {int(std::ceil(fm.horizontalAdvance(text()) + 24)), ReviewStockChooser::kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = t.dark ? QColor(Qt::white) : t.primary;
        if (m_chosen) {
            p.setPen(QPen(withOpacity(t.primary, 0.6), 1));
            p.setBrush(withOpacity(t.primary, t.dark ? 0.22 : 0.1));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(t.dark ? withOpacity(QColor(Qt::white), 0.05) : withOpacity(QColor(Qt::black), 0.04));
        }
        p.drawRoundedRect(r, 14, 14);
        p.setFont(chipFont());
        p.setPen(m_chosen ? accent : t.textMuted);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QFont chipFont() const { return ThemeTokens::current().bodyFont(12, m_chosen ? 700 : 500); }
    bool m_chosen;
};

} // namespace

ReviewStockChooser::ReviewStockChooser(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ReviewStockChooser"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    // The layout is already on m_row here, as QScrollArea requires; the scroll area now owns
    // m_row.
    setWidget(m_row);
    m_row->setAutoFillBackground(false); // setWidget turns it on
    RefreshHub::instance().add(this, this);
}

void ReviewStockChooser::setStocks(const QStringList& codes, const QHash<QString, QString>& names,
                                   const std::optional<QString>& selected)
{
    // Unchanged input leaves at once, so repeated calls from a refreshing owner cost no layout
    // work.
    if (codes == m_codes && names == m_names && selected == m_selected)
        return;
    const bool sameChips = codes == m_codes;
    // Stored before the chips are touched, since rebuild() and chipText() read these members and
    // not the arguments.
    m_codes = codes;
    m_names = names;
    m_selected = selected;
    if (!sameChips) {
        rebuild();
        return;
    }
    // A new choice arrives while its chip's click is still being handled: change the chips in place.
    for (int i = 0; i < m_chips.size(); ++i) {
        // The cast holds because rebuild() alone fills m_chips, and only with StockChip objects.
        static_cast<StockChip*>(m_chips.at(i))->setChosen(m_selected && *m_selected == m_codes.at(i));
        m_chips.at(i)->setText(chipText(i));
    }
}

// The name is preferred and the code is the fallback. For code "X1" named "Abc" the chip reads
// "Abc", or "Abc (X1)" when chosen; without a name it reads "X1" either way, so the code is not
// shown twice.
QString ReviewStockChooser::chipText(int index) const
{
    const QString& code = m_codes.at(index);
    const QString name = m_names.value(code);
    const QString shown = name.isEmpty() ? code : localizeName(name);
    if (m_selected && *m_selected == code && shown != code)
        return shown + QStringLiteral(" (") + code + QLatin1Char(')');
    return shown;
}

void ReviewStockChooser::rebuild()
{
    // Later: the list may change from inside a chip's own click.
    for (QAbstractButton* chip : std::as_const(m_chips)) {
        // Hidden now, because deleteLater() leaves the old chip alive until control returns to the
        // event loop.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // Frees only the layout's items, including the trailing stretch; the chips are widgets and are
    // not deleted with them.
    while (QLayoutItem* item = m_rowLayout->takeAt(0))
        delete item;
    for (int i = 0; i < m_codes.size(); ++i) {
        const QString code = m_codes.at(i);
        auto* chip = new StockChip(m_selected && *m_selected == code, m_row);
        chip->setObjectName(QStringLiteral("reviewStockChip%1").arg(i));
        chip->setText(chipText(i));
        // The code is captured by copy, so the click still names the right stock when m_codes is
        // replaced during the signal.
        connect(chip, &QAbstractButton::clicked, this, [this, code] {
            hapticSelectionClick();
            Q_EMIT stockChosen(code);
        });
        m_rowLayout->addWidget(chip);
        m_chips << chip;
    }
    // Takes up the spare width, so a few chips stay at the left at their own size.
    m_rowLayout->addStretch(1);
}

void ReviewStockChooser::refresh()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        // The chip font comes from the theme, so a theme change can alter the width as well as the
        // colours.
        m_chips.at(i)->updateGeometry();
        m_chips.at(i)->update();
    }
}

} // namespace tavo
