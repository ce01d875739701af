/*
 * Shows the theme tier matrix in a modal card over its host window. The constructor settles on a
 * theme name, builds a title bar above a ThemeTierMatrix and registers with the refresh hub. When
 * the matrix reports a loaded theme, its name replaces m_name and refresh() rewrites the title.
 * The card's size comes from the host window, and a transparent margin of kShadowRoom around it is
 * shared by the painting, the layout margins and the dialog's geometry.
 */
#include "market/boards/ui/theme_tier_matrix_dialog.h"

#include "market/boards/ui/theme_tier_matrix.h"
#include "market/boards/ui/theme_tier_parts.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/card_outline.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

constexpr qreal kMatrixRadius = 16;

// The dialog's card: #131722 in dark mode, white in light mode, a 1 px border and a soft shadow.
class MatrixCard : public QWidget, public CardOutline {
public:
    explicit MatrixCard(QWidget* parent) : QWidget(parent) {}
    // The visible card, without the margin kept for the shadow. Both the outline and the painting
    // use it, so they must keep to the same inset.
    QRectF box() const
    {
        const int m = ThemeTierMatrixDialog::kShadowRoom;
        return QRectF(rect()).adjusted(m, m, -m, -m);
    }
    QPainterPath cardOutline() const override { return roundedCardOutline(box(), kMatrixRadius); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Shadows go first so that the card's fill covers the part under it.
        paintBoxShadows(p, box(), kMatrixRadius, t.cardShadows);
        p.setBrush(t.dark ? QColor(0x13, 0x17, 0x22) : QColor(Qt::white));
        p.setPen(QPen(borderColor(t.dark), 1));
        // The half pixel inset puts the 1 px pen, which is centred on its path, on whole pixels
        // inside the box.
        p.drawRoundedRect(box().adjusted(0.5, 0.5, -0.5, -0.5), kMatrixRadius, kMatrixRadius);
    }
};

BarrierOptions matrixBarrier()
{
    BarrierOptions o;
    // 255 * 0.65 is 165.75, so the alpha rounds to 166.
    o.color = QColor(0, 0, 0, qRound(255 * 0.65));
    o.label = QStringLiteral("ThemeTierLadderDialogDismiss");
    o.transitionMs = ThemeTierMatrixDialog::kTransitionMs;
    return o;
}

} // namespace

// A given name wins, then the first choice, then a fixed theme. An empty list counts as no list.
QString ThemeTierMatrixDialog::themeNameFor(const QString& name, const std::optional<QStringList>& choices)
{
    if (!name.isEmpty())
        return name;
    if (choices && !choices->isEmpty())
        return choices->first();
    return QStringLiteral("低空经济");
}

// Takes 88% of the width and 85% of the height within fixed limits: a 1600x1200 window gives
// 1280x860, a 200x300 one gives 280x360, larger than the window itself. The upper bounds are
// clamped too, because std::clamp needs its low bound not to exceed its high one.
QSize ThemeTierMatrixDialog::cardSize(const QSize& window)
{
    const int maxWidth = std::clamp(window.width() - 24, 280, 1280);
    const int maxHeight = std::clamp(window.height() - 32, 360, 860);
    return QSize(std::clamp(int(window.width() * 0.88), 280, maxWidth), std::clamp(int(window.height() * 0.85), 360, maxHeight));
}

ThemeTierMatrixDialog::ThemeTierMatrixDialog(QWidget* context, const QString& name, const QString& symbol,
                                             std::optional<QString> date, std::optional<QStringList> choices)
    : BarrierDialog(context, matrixBarrier()), m_name(themeNameFor(name, choices)), m_symbol(symbol),
      m_date(std::move(date)), m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("ThemeTierMatrixDialog"));
    // Lets what lies behind show through the shadow margin and the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new MatrixCard(this);
    outer->addWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    // kShadowRoom is added to each side so the padding counts from the card's visible edge.
    col->setContentsMargins(kShadowRoom + 18, kShadowRoom + 14, kShadowRoom + 18, kShadowRoom + 18);
    col->setSpacing(12);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(new TierIcon("layers", QColor(0x3B, 0x82, 0xF6), 20, m_card));
    m_title = new QLabel(m_card);
    // Loaded names end up here, so any markup in them is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("themeTierMatrixTitle"));
    bar->addWidget(m_title, 1);
    auto* close = new DialogCloseButton(m_card);
    close->setObjectName(QStringLiteral("themeTierMatrixClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    bar->addWidget(close);
    col->addLayout(bar);
    m_matrix = new ThemeTierMatrix(m_symbol, m_name, m_date, m_choices, m_card);
    m_matrix->setOnThemeLoaded([this](const QString&, const QString& loaded) {
        // An empty name keeps the title as it was.
        if (loaded.isEmpty())
            return;
        m_name = loaded;
        refresh();
    });
    col->addWidget(m_matrix, 1);
    setAnimatedWidget(m_card);
    // Registered once m_title exists, since refresh() uses it unchecked; the call below gives the
    // title its first text.
    RefreshHub::instance().add(this, this);
    refresh();
}

QString ThemeTierMatrixDialog::titleText() const
{
    return m_title->text();
}

void ThemeTierMatrixDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setText(m_name.isEmpty() ? localizeText(QStringLiteral("题材梯队全景"))
                                      : QStringLiteral("【") + m_name + QStringLiteral("】") + localizeText(QStringLiteral("题材梯队全景")));
    QPalette pt = m_title->palette();
    pt.setColor(QPalette::WindowText, t.text);
    m_title->setPalette(pt);
}

// Centres the card on the host, with the shadow margin added on both sides after the size limits
// are applied.
QRect ThemeTierMatrixDialog::targetGeometry(const QRect& hostGlobal) const
{
    const QSize s = cardSize(hostGlobal.size()) + QSize(2 * kShadowRoom, 2 * kShadowRoom);
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

ThemeTierMatrixDialog* showThemeTierMatrixDialog(QWidget* context, const QString& name, const QString& symbol,
                                                 const std::optional<QString>& date, const std::optional<QStringList>& choices)
{
    hapticLightImpact();
    auto* dialog = new ThemeTierMatrixDialog(context, name, symbol, date, choices);
    dialog->present();
    return dialog;
}

} // namespace tavo
