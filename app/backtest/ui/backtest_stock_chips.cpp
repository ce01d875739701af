#include "backtest/ui/backtest_stock_chips.h"

#include "backtest/ui/setup_pill.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/sideways_wheel.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace tavo {

namespace {

constexpr int kChipHeight = 28;
constexpr int kClose = 18;

} // namespace

BacktestStockChips::BacktestStockChips(std::function<void(int)> onRemove, QWidget* parent)
    : QScrollArea(parent), m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("backtestStockChips"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(kChipHeight + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("backtestStockChipRow"));
    m_row->setStyleSheet(QStringLiteral("QWidget#backtestStockChipRow { background: transparent; }"));
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
    setWidget(m_row);
}

void BacktestStockChips::setStocks(const QStringList& codes, const QHash<QString, QString>& names)
{
    QStringList texts;
    for (const QString& code : codes) {
        const QString name = names.value(code);
        texts << (name.isEmpty() ? code : localizeName(name));
    }
    if (texts == m_texts && m_chips.size() == codes.size())
        return;
    m_texts = texts;
    // Later: a chip's close button may be the one whose click led here.
    for (SetupPill* chip : m_chips) {
        m_layout->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    m_closes.clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* chip = new SetupPill(m_row);
        chip->setObjectName(QStringLiteral("stockChip%1").arg(i));
        chip->setText(texts.at(i));
        chip->setCursor(Qt::ArrowCursor);
        chip->setTrailingRoom(kClose + 2);
        auto* close = new SetupPill(chip);
        close->setObjectName(QStringLiteral("stockChipClose%1").arg(i));
        connect(close, &QAbstractButton::clicked, this, [this, i] {
            if (m_onRemove)
                m_onRemove(i);
        });
        m_layout->insertWidget(i, chip);
        m_chips << chip;
        m_closes << close;
    }
    refresh();
}

void BacktestStockChips::refresh()
{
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
        close->move(hint.width() - kClose - 6, (kChipHeight - kClose) / 2);
    }
}

void BacktestStockChips::wheelEvent(QWheelEvent* event)
{
    scrollSideways(this, event);
}

} // namespace tavo
