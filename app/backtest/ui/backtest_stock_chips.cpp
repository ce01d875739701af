/*
 * Turns a list of stock codes into a row of pill chips, each holding a close pill, and reports a
 * close click by index through the callback given at construction. setStocks works out the labels,
 * rebuilds the whole row when they differ from the last ones, then calls refresh, which styles and
 * sizes what was built. The chip and close lists run in parallel, so one index serves both.
 */
#include "backtest/ui/backtest_stock_chips.h"

#include "backtest/ui/setup_pill.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QHBoxLayout>

namespace tavo {

namespace {

constexpr int kChipHeight = 28;
constexpr int kClose = 18;

} // namespace

BacktestStockChips::BacktestStockChips(std::function<void(int)> onRemove, QWidget* parent)
    : ArrowScrollStrip(parent), m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("backtestStockChips"));
    content()->setObjectName(QStringLiteral("backtestStockChipRow"));
    row()->setContentsMargins(0, 2, 0, 2);
    row()->setSpacing(6);
    // 28 + 4 = 32 leaves room for the row's margins of 2 above and below.
    setFixedHeight(kChipHeight + 4);
}

void BacktestStockChips::setStocks(const QStringList& codes, const QHash<QString, QString>& names)
{
    QStringList texts;
    for (const QString& code : codes) {
        const QString name = names.value(code);
        texts << (name.isEmpty() ? code : localizeName(name));
    }
    // Comparing the shown texts means that a name arriving late or a change of script also
    // rebuilds the row.
    if (texts == m_texts && m_chips.size() == codes.size())
        return;
    // A stock that was not there before is scrolled into view once its chip is laid out.
    QString added;
    // With several new codes the last one wins: from A to A, B, C it is C.
    for (const QString& code : codes)
        if (!m_codes.contains(code))
            added = code;
    // Must be read before m_codes is replaced; filling an empty strip does not scroll.
    const bool firstFill = m_codes.isEmpty();
    m_codes = codes;
    m_texts = texts;
    // Later: a chip's close button may be the one whose click led here.
    for (SetupPill* chip : m_chips) {
        row()->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    m_closes.clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* chip = new SetupPill(content());
        chip->setObjectName(QStringLiteral("stockChip%1").arg(i));
        chip->setText(texts.at(i));
        chip->setCursor(Qt::ArrowCursor);
        chip->setTrailingRoom(kClose + 2);
        auto* close = new SetupPill(chip);
        close->setObjectName(QStringLiteral("stockChipClose%1").arg(i));
        // The index is the chip's position at build time; a rebuild makes new buttons with new
        // indexes.
        connect(close, &QAbstractButton::clicked, this, [this, i] {
            if (m_onRemove)
                m_onRemove(i);
        });
        insertItem(i, chip);
        m_chips << chip;
        m_closes << close;
    }
    refresh();
    if (!added.isEmpty() && !firstFill)
        ensureVisible(m_chips.at(int(codes.indexOf(added))));
}

void BacktestStockChips::refresh()
{
    ArrowScrollStrip::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    for (int i = 0; i < m_chips.size(); ++i) {
        SetupPill::Look look;
        look.text = t.text;
        look.fill = withOpacity(t.primary, t.dark ? 0.16 : 0.08);
        look.border = withOpacity(t.primary, t.dark ? 0.4 : 0.25);
        look.fontSize = 12.5;
        look.radius = kChipHeight / 2.0;
        look.height = kChipHeight;
        look.padding = 10;
        m_chips.at(i)->setLook(look);
        SetupPill::Look closeLook;
        closeLook.text = t.textMuted;
        closeLook.hoverFill = withOpacity(t.text, 0.1);
        closeLook.radius = kClose / 2.0;
        closeLook.height = kClose;
        closeLook.padding = 1;
        SetupPill* close = m_closes.at(i);
        close->setLook(closeLook);
        close->setLeadingIcon(MaterialIconName("close"));
        close->setFixedWidth(kClose);
        const QSize hint = m_chips.at(i)->sizeHint();
        m_chips.at(i)->setFixedWidth(hint.width());
        // The close pill ends 6 short of the chip's right edge: for a width of 90 it sits at x 66,
        // y 5.
        close->move(hint.width() - kClose - 6, (kChipHeight - kClose) / 2);
    }
}

} // namespace tavo
