/*
 * Asks for the closing price of a position and passes it to a callback. The field starts with a
 * suggested price; the button and the keyboard's done key both end in confirm(), which keeps the
 * typed text and closes the dialog. Only then does the handler set up in showClosePositionDialog
 * turn that text into a price. The dialog itself sends nothing to the server.
 */
#include "watchlist/ui/close_position_dialog.h"

#include "text/formatters.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "watchlist/ui/tracking_field.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

ClosePositionDialog::ClosePositionDialog(QWidget* context, TrackedPosition position)
    : GroupDialog(context, QStringLiteral("ClosePositionDialog"), kContentWidth), m_position(std::move(position))
{
    setTitle(MaterialIconName("check_circle"), QStringLiteral("平仓结算"));
    setPrimaryText(QStringLiteral("确认平仓"));
    m_stock = new QLabel(this);
    m_stock->setObjectName(QStringLiteral("closeStockLine"));
    m_stock->setTextFormat(Qt::PlainText);
    m_stock->setWordWrap(true);
    m_prices = new QLabel(this);
    m_prices->setObjectName(QStringLiteral("closePriceLine"));
    m_prices->setTextFormat(Qt::PlainText);
    m_prices->setWordWrap(true);
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    CompactTextField::Options options;
    options.keyboardType = KeyboardType::Decimal;
    options.height = TrackingField::kHeight;
    options.width = kContentWidth;
    options.inputAction = InputAction::Done;
    options.onSubmitted = [this](const QString&) { confirm(); };
    m_price = new TrackingField(options, QStringLiteral("元"), std::nullopt, {}, this);
    m_price->setObjectName(QStringLiteral("closePriceField"));
    m_price->setText(prefillText(m_position));
    body()->addWidget(m_stock);
    body()->addWidget(m_prices);
    body()->addSpacing(4);
    body()->addWidget(m_caption);
    body()->addWidget(m_price);
    connect(primaryButton(), &QPushButton::clicked, this, &ClosePositionDialog::confirm);
    // The labels have no text or style until refreshContent has run.
    refresh();
    m_price->setFocus(Qt::OtherFocusReason);
    // With the suggestion selected, the first key typed replaces it.
    m_price->selectAll();
}

QString ClosePositionDialog::prefillText(const TrackedPosition& p)
{
    // A current price of 0 counts as unknown: with a cost of 10 the field then suggests 10, not 0.
    return formatPrice(p.currentPrice > 0 ? p.currentPrice : p.costPrice, p.code);
}

double ClosePositionDialog::closingPrice(const TrackedPosition& p, const QString& text)
{
    // Text that is not a number falls back to the current price, not to the suggestion. If that is
    // 0, the result is 0, which PortfolioService::closePosition treats as no price given.
    return trackingNumber(text).value_or(p.currentPrice);
}

void ClosePositionDialog::confirm()
{
    // A click and the done key can both arrive; the second must not replace the text or close
    // again.
    if (isClosing())
        return;
    // Stored before closing, because the closed handler reads it to work out the price.
    m_confirmedText = m_price->text();
    closeWithResult(QDialog::Accepted);
}

void ClosePositionDialog::refreshContent()
{
    // Texts and colours are set together from the current language and theme, so running this
    // again after either changes brings the whole dialog up to date.
    const ThemeTokens& t = ThemeTokens::current();
    // Names and codes come from the server: shown as they are, in plain text.
    m_stock->setText(localizeText(QStringLiteral("标的")) + QStringLiteral(": ") + localizeName(m_position.name)
                     + QStringLiteral(" (") + m_position.code + QLatin1Char(')'));
    m_prices->setText(localizeText(QStringLiteral("成本价")) + QStringLiteral(": ¥") + formatPrice(m_position.costPrice, m_position.code)
                      + QStringLiteral(" · ") + localizeText(QStringLiteral("现价")) + QStringLiteral(": ¥")
                      + formatPrice(m_position.currentPrice, m_position.code));
    m_caption->setText(localizeText(QStringLiteral("最终平仓价格 (元)")));
    // Style sheets get whole pixels, so the scaled sizes are rounded.
    const QString body = QStringLiteral("color: %1; font-size: %2px;").arg(t.text.name()).arg(qRound(t.scaled(13)));
    m_stock->setStyleSheet(body + QStringLiteral(" font-weight: 600;"));
    m_prices->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(t.textMuted.name()).arg(qRound(t.scaled(12.5))));
    m_caption->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;").arg(t.textMuted.name()).arg(qRound(t.scaled(12))));
    m_price->refresh();
}

ClosePositionDialog* showClosePositionDialog(QWidget* context, const TrackedPosition& position,
                                             std::function<void(double price)> confirmed)
{
    auto* dialog = new ClosePositionDialog(context, position);
    // Connected before present(), so that no close can be missed. The position is copied, since
    // the caller's reference may be gone when the user answers; the dialog as context ends the
    // connection with it.
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [dialog, position, confirmed = std::move(confirmed)](std::optional<int> result) {
        // Dismissing the dialog, or closing it with another result, does not call back, so the
        // caller hears only of a confirmed price.
        if (!result || *result != QDialog::Accepted || !dialog->confirmedText() || !confirmed)
            return;
        confirmed(ClosePositionDialog::closingPrice(position, *dialog->confirmedText()));
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
