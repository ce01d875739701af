/*
 * Puts the constituents view on a shadowed card inside a barrier dialog and sizes it to the host
 * window. The view closes the dialog through the function it is given, and the dialog's closed
 * signal in turn closes the view's state.
 */
#include "market/ui/theme_stocks_dialog.h"

#include "market/ui/theme_stocks_view.h"
#include "platform/haptics.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/surface_card.h"

#include <QVBoxLayout>

namespace tavo {

namespace {
// Used both as the card's margins and as extra size in targetGeometry(); the two must agree or the
// view no longer gets the size from boxSize().
constexpr int kStocksShadowRoom = 24;
}

ThemeStocksDialog::ThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("ThemeStocksDialog_") + series.themeSymbol,
                                            kTransitionMs, true, easeOutCubicCurve()}),
      m_series(series)
{
    setObjectName(QStringLiteral("ThemeStocksDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(14, kStocksShadowRoom, this);
    outer->addWidget(card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(kStocksShadowRoom, kStocksShadowRoom, kStocksShadowRoom, kStocksShadowRoom);
    // The view keeps this function, so it holds a guarded pointer rather than a bare one.
    QPointer<ThemeStocksDialog> self(this);
    m_view = new ThemeStocksView(series, [self] {
        if (self)
            self->closeWithResult(QDialog::Accepted);
    }, card);
    inner->addWidget(m_view);
    setAnimatedWidget(card);
    // Answers and the K-line dialog's steps are acted on only while the view is open.
    connect(this, &BarrierDialog::closed, m_view, [view = m_view](std::optional<int>) { view->state().close(); });
}

QSize ThemeStocksDialog::boxSize(const QSize& window)
{
    // A 1280 x 800 window gives 921 x 608, as the fractions are cut off.
    return QSize(std::clamp(int(window.width() * 0.72), 760, 1020), std::clamp(int(window.height() * 0.76), 520, 750));
}

QRect ThemeStocksDialog::targetGeometry(const QRect& hostGlobal) const
{
    // The shadow room is added on both sides, so 921 x 608 becomes 969 x 656 around the same
    // centre.
    const QSize s = boxSize(hostGlobal.size()) + QSize(2 * kStocksShadowRoom, 2 * kStocksShadowRoom);
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

void ThemeStocksDialog::showEvent(QShowEvent* event)
{
    BarrierDialog::showEvent(event);
    // Escape and the arrow keys reach the view at once.
    m_view->setFocus(Qt::OtherFocusReason);
}

ThemeStocksDialog* showThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series, std::function<void()> closed)
{
    hapticLightImpact();
    auto* dialog = new ThemeStocksDialog(context, series);
    // Connected before present(), so no close can be missed.
    if (closed)
        QObject::connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) { closed(); });
    dialog->present();
    return dialog;
}

} // namespace tavo
