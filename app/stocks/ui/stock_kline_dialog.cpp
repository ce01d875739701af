/*
 * Puts the stock lookup view into a modal card and walks it through a list of stocks. The list,
 * the position in it and the current code and name live in the dialog. A click on a walker button,
 * a key that reaches the dialog and the view's onNavigate callback all lead to showNext or
 * showPrevious, which stop at the ends. A step that is possible moves the index, refreshes the
 * strip, hands the stock to the view and last tells the caller. The strip is built before the
 * view, which takes it as its trailing widget, and is missing for fewer than two stocks.
 */
#include "stocks/ui/stock_kline_dialog.h"
#include "widgets/ui/material_icon.h"

#include "base/toast.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/surface_card.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

// "上一只" / "下一只" with an arrow; dimmed and inert at the end of the list.
class WalkButton : public QAbstractButton {
public:
    // Without a focus policy a click leaves the focus where it was, so the arrow keys go on
    // working after it. WA_Hover brings a repaint on enter and leave, which paintEvent needs
    // because it reads underMouse().
    WalkButton(bool up, QString label, QWidget* parent) : QAbstractButton(parent), m_up(up), m_label(std::move(label))
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    // Inactive: dimmed and deaf to the pointer.
    void setActive(bool active)
    {
        // A disabled button emits no clicked signal, so the pointer cannot run into the end of the
        // list; the keys still can, and get the toast.
        setEnabled(active);
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QSize sizeHint() const override
    {
        const QFont f = ThemeTokens::current().bodyFont(12.5, 500);
        // Text plus 40 px. paintEvent starts the text at 26 and keeps 6 free on the right, so 8 px
        // are left over; change both places together.
        return QSize(int(QFontMetricsF(f).horizontalAdvance(localizeText(m_label))) + 12 + 14 + 4 + 10, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.38);
        const bool hover = isEnabled() && underMouse();
        p.setPen(QPen(hover ? t.primary : borderColor(t.dark), 1));
        p.setBrush(hover ? withOpacity(t.primary, 0.08) : QColor(Qt::transparent));
        // The half-pixel inset centres the 1 px pen on whole pixels, so the outline is crisp and
        // not cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        const QColor ink = hover ? t.primary : t.text;
        // The arrow.
        paintMaterialIcon(p, QRectF(10, height() / 2.0 - 7, 14, 14),
                          m_up ? MaterialIconName("arrow_upward") : MaterialIconName("arrow_downward"), ink);
        p.setFont(t.bodyFont(12.5, 500));
        p.setPen(ink);
        p.drawText(QRectF(12 + 14, 0, width() - 12 - 14 - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_label));
    }
private:
    bool m_up;
    QString m_label;
};

} // namespace

// A label that shows its text only where it fits whole.
class FittingLabel : public QLabel {
public:
    explicit FittingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    void setFullText(const QString& text)
    {
        m_full = text;
        fit();
        // The hint depends on m_full, so the layout must ask again even when the shown text stays
        // empty.
        updateGeometry();
    }
    // Measured from the full text, not the shown one: a blanked label would otherwise ask for next
    // to nothing and never get its room back.
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height());
    }
    // A minimum width of 0 lets the layout squeeze the label away instead of widening the bar.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // All or nothing. The 2 px match sizeHint, so a label that gets exactly its hint shows its
    // text; the comparison avoids a needless setText on each resize.
    void fit()
    {
        const bool fits = fontMetrics().horizontalAdvance(m_full) + 2 <= width();
        if (text() != (fits ? m_full : QString()))
            setText(fits ? m_full : QString());
    }
    QString m_full;
};

QSize StockKlineDialog::panelSize(const QSize& window)
{
    // A 1200 × 800 window gives 1080 × 704. The lower bounds win over the window: at 900 × 600 the
    // products 810 and 528 become 860 and 580.
    return QSize(std::clamp(int(window.width() * 0.9), 860, 1440), std::clamp(int(window.height() * 0.88), 580, 920));
}

// An index in range wins even if its entry has another code, which tells duplicates apart: for
// codes A, B, A and code A, startIndex 2 gives 2, no index gives 0. The 0 for an empty list is no
// valid position, so users of m_index check the list first.
int StockKlineDialog::startPosition(const QList<StockRef>& stocks, const QString& code, std::optional<int> startIndex)
{
    if (stocks.isEmpty())
        return 0;
    if (startIndex && *startIndex >= 0 && *startIndex < stocks.size())
        return *startIndex;
    for (int i = 0; i < stocks.size(); ++i)
        if (stocks[i].code == code)
            return i;
    return 0;
}

StockKlineDialog::StockKlineDialog(QWidget* context, const QString& code, const QString& name, QList<StockRef> stocks,
                                   StockKlineDialogOptions options)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("StockKlineDialog_") + code, kTransitionMs,
                                            true, easeOutCubicCurve()}),
      m_stocks(std::move(stocks)), m_options(std::move(options)), m_code(code), m_name(name)
{
    setObjectName(QStringLiteral("StockKlineDialog"));
    setAccessibleName(QStringLiteral("StockKlineDialogFocus"));
    // Reads m_stocks because the parameter has been moved from. m_code and m_name keep the
    // caller's values until the first step.
    m_index = startPosition(m_stocks, code, m_options.startIndex);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(kRadius, kShadowRoom, this);
    outer->addWidget(card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(kShadowRoom + 4, kShadowRoom + 2, kShadowRoom + 4, kShadowRoom + 6);
    // The view keeps the callbacks below; through the guarded pointer they do nothing once the
    // dialog is gone.
    QPointer<StockKlineDialog> self(this);
    StockLookupParams params;
    params.onClose = [self] {
        if (self)
            self->closeWithResult(QDialog::Accepted);
    };
    params.code = m_code;
    params.name = m_name;
    params.baseDate = m_options.baseDate;
    params.onNavigate = [self](bool next) {
        if (!self)
            return;
        if (next)
            self->showNext();
        else
            self->showPrevious();
    };
    // Must come before params is moved into the view. The strip has no parent until the view
    // adopts it.
    params.trailing = buildWalker();
    m_lookup = new StockLookupDialog(std::move(params), card);
    inner->addWidget(m_lookup);
    setAnimatedWidget(card);
    syncWalker();
}

// Returns null for a list that cannot be walked. The strip's other pointers then stay null too,
// which is why syncWalker tests m_walker alone.
QWidget* StockKlineDialog::buildWalker()
{
    if (m_stocks.size() < 2)
        return nullptr;
    m_walker = new QWidget;
    m_walker->setObjectName(QStringLiteral("stockWalker"));
    auto* row = new QHBoxLayout(m_walker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* previous = new WalkButton(true, QStringLiteral("上一只"), m_walker);
    previous->setObjectName(QStringLiteral("stockWalkerPrevious"));
    auto* next = new WalkButton(false, QStringLiteral("下一只"), m_walker);
    next->setObjectName(QStringLiteral("stockWalkerNext"));
    m_previous = previous;
    m_next = next;
    m_position = new QLabel(m_walker);
    m_position->setObjectName(QStringLiteral("stockWalkerPosition"));
    m_position->setAlignment(Qt::AlignCenter);
    // The hint gives way first on a narrow dialog: it never widens the bar and shows only whole.
    m_hint = new FittingLabel(m_walker);
    m_hint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(previous);
    row->addWidget(m_position);
    row->addWidget(next);
    row->addSpacing(4);
    row->addWidget(m_hint);
    connect(previous, &QAbstractButton::clicked, this, &StockKlineDialog::showPrevious);
    connect(next, &QAbstractButton::clicked, this, &StockKlineDialog::showNext);
    return m_walker;
}

// Brings the strip in line with m_index. For index 0 of 5 it shows "1/5", with the previous button
// off and the next one on.
void StockKlineDialog::syncWalker()
{
    if (!m_walker)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QFont mono = t.numberFont(13, 700);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setBold(true);
    m_position->setFont(mono);
    m_position->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_position->setText(QString::number(m_index + 1) + QLatin1Char('/') + QString::number(m_stocks.size()));
    // Reserves the widest text, such as "120/120", so the buttons do not shift under the pointer
    // while the number grows from "1/120".
    m_position->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QStringLiteral("%1/%1").arg(m_stocks.size())) + 8);
    m_hint->setFont(t.bodyFont(11.5));
    m_hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_hint->setFullText(localizeText(QStringLiteral("↑/↓ 键切股")));
    // The casts hold because buildWalker stores nothing but WalkButtons in these two fields.
    static_cast<WalkButton*>(m_previous)->setActive(m_index >= 1);
    static_cast<WalkButton*>(m_next)->setActive(m_index < m_stocks.size() - 1);
}

// The caller must have checked that m_index + delta is inside the list; there is no check here.
// The callback runs last, when index(), code() and the view already stand for the new stock.
void StockKlineDialog::step(int delta)
{
    hapticSelectionClick();
    m_index += delta;
    m_code = m_stocks[m_index].code;
    m_name = m_stocks[m_index].name;
    syncWalker();
    m_lookup->showStock(m_code, m_name);
    if (m_options.onStockChanged)
        m_options.onStockChanged(m_code);
}

void StockKlineDialog::showNext()
{
    // Without this an empty list would fall through to the end-of-list toast.
    if (m_stocks.isEmpty())
        return;
    if (m_index < m_stocks.size() - 1) {
        step(1);
        return;
    }
    hapticMediumImpact();
    showInfoToast(localizeText(QStringLiteral("已是最后一只股票")));
}

void StockKlineDialog::showPrevious()
{
    if (m_stocks.isEmpty())
        return;
    if (m_index < 1) {
        hapticMediumImpact();
        showInfoToast(localizeText(QStringLiteral("已是第一只股票")));
        return;
    }
    step(-1);
}

// Returns true when the key was used. Escape comes before the size test, so it closes the dialog
// whatever the list holds.
bool StockKlineDialog::handleKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        closeWithResult(QDialog::Accepted);
        return true;
    }
    if (m_stocks.size() < 2)
        return false;
    if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
        showNext();
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_PageUp) {
        showPrevious();
        return true;
    }
    return false;
}

void StockKlineDialog::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    BarrierDialog::keyPressEvent(event);
}

QRect StockKlineDialog::targetGeometry(const QRect& hostGlobal) const
{
    // The shadow margin is added on both sides, so the visible card keeps the panel size: a 1200 ×
    // 800 host gives 1080 × 704 plus 48 each way, 1128 × 752, around the host's centre.
    const QSize s = panelSize(hostGlobal.size()) + QSize(2 * kShadowRoom, 2 * kShadowRoom);
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

StockKlineDialog* showStockKlineDialog(QWidget* context, const QString& code, const QString& name,
                                       const QList<StockRef>& stocks, StockKlineDialogOptions options,
                                       std::function<void()> closed)
{
    hapticLightImpact();
    auto* dialog = new StockKlineDialog(context, code, name, stocks, std::move(options));
    // Connected before present(), so no close can be missed. The dialog's result is dropped.
    if (closed)
        QObject::connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) { closed(); });
    dialog->present();
    return dialog;
}

} // namespace tavo
