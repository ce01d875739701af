#include "market/ui/theme_stocks_dialog.h"

#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/surface_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kShadowRoom = 24;

ThemeStocksViewFactory& viewFactory()
{
    static ThemeStocksViewFactory factory;
    return factory;
}

// The board's name and what the view will list.
QWidget* placeholderView(const ThemeFlowSeries& series, std::function<void()> close)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ThemeStocksPlaceholder"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(28, 26, 28, 22);
    col->setSpacing(10);
    auto* kind = new QLabel(localizeText(series.level == QLatin1String("parent") ? QStringLiteral("行业") : QStringLiteral("概念")), w);
    kind->setFont(t.bodyFont(12, 600));
    kind->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.primary.name()));
    auto* title = new QLabel(series.themeName, w);
    title->setObjectName(QStringLiteral("themeStocksTitle"));
    title->setFont(t.titleFont(18, 700));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    auto* text = new QLabel(localizeText(QStringLiteral("板块成分股列表即将推出。")), w);
    text->setWordWrap(true);
    text->setFont(t.bodyFont(13));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    auto* done = new QPushButton(localizeText(QStringLiteral("关闭")), w);
    done->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    done->setCursor(Qt::PointingHandCursor);
    QObject::connect(done, &QPushButton::clicked, w, [close] { close(); });
    col->addWidget(kind);
    col->addWidget(title);
    col->addWidget(text);
    col->addStretch(1);
    col->addWidget(done, 0, Qt::AlignRight);
    return w;
}

} // namespace

void setThemeStocksViewFactory(ThemeStocksViewFactory factory)
{
    viewFactory() = std::move(factory);
}

ThemeStocksDialog::ThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("ThemeStocksDialog_") + series.themeSymbol,
                                            kTransitionMs, true, easeOutCubicCurve()}),
      m_series(series)
{
    setObjectName(QStringLiteral("ThemeStocksDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(16, kShadowRoom, this);
    outer->addWidget(card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    QPointer<ThemeStocksDialog> self(this);
    auto close = [self] {
        if (self)
            self->closeWithResult(QDialog::Accepted);
    };
    const auto& factory = viewFactory();
    m_view = factory ? factory(series, close) : placeholderView(series, close);
    m_view->setParent(card);
    inner->addWidget(m_view);
    setAnimatedWidget(card);
    const QSize content = factory ? m_view->sizeHint().expandedTo(QSize(360, 240)) : QSize(420, 240);
    resize(content + QSize(2 * kShadowRoom, 2 * kShadowRoom));
}

ThemeStocksDialog* showThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series, std::function<void()> closed)
{
    hapticLightImpact();
    auto* dialog = new ThemeStocksDialog(context, series);
    if (closed)
        QObject::connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) { closed(); });
    dialog->present();
    return dialog;
}

} // namespace tavo
