#include "strategy/ui/apply_strategy_sheet.h"

#include "platform/haptics.h"
#include "strategy/ui/backtest_stock_with_strategy.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/thin_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

ApplyStrategySheet::ApplyStrategySheet(QString code, QString name, QList<StrategyRecord> strategies, QWidget* parent)
    : QWidget(parent), m_code(std::move(code)), m_name(std::move(name)), m_strategies(std::move(strategies))
{
    setObjectName(QStringLiteral("ApplyStrategySheet"));
    // Wide enough for a name and its stock line, whatever the names' lengths.
    setMinimumWidth(440);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("applySheetTitle"));
    titles->addWidget(m_title);
    m_stock = new QLabel(this);
    m_stock->setObjectName(QStringLiteral("applySheetStock"));
    m_stock->setTextFormat(Qt::PlainText);
    titles->addWidget(m_stock);
    header->addLayout(titles, 1);
    auto* close = new IconButton(LineIcon::Close, 32, 18, this);
    close->setObjectName(QStringLiteral("applySheetClose"));
    connect(close, &QAbstractButton::clicked, this, &ApplyStrategySheet::dismissRequested);
    m_close = close;
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);
    col->addWidget(new ThinDivider(this));

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("applySheetList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (int i = 0; i < m_strategies.size(); ++i) {
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("applyStrategyRow%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        row->setAutoDefault(false);
        row->setMinimumHeight(40);
        connect(row, &QPushButton::clicked, this, [this, i] {
            hapticLightImpact();
            Q_EMIT chosen(i);
        });
        rows->addWidget(row);
        m_rows << row;
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("applySheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    RefreshHub::instance().add(this, this);
    refresh();
}

void ApplyStrategySheet::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("选择套用策略")));
    m_stock->setFont(t.bodyFont(12.5));
    m_stock->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_stock->setText(localizeText(QStringLiteral("回测标的")) + QStringLiteral(": ") + m_name + QStringLiteral(" (") + m_code
                     + QLatin1Char(')'));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    const QString rowStyle = QStringLiteral(
        "QPushButton { text-align: left; padding: 8px 14px; border-radius: 10px; color: %1; background: %2; border: 1px solid %3; }"
        "QPushButton:hover { background: %4; }");
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString name = m_strategies.at(i).name;
        m_rows.at(i)->setFont(t.bodyFont(14, 600));
        m_rows.at(i)->setStyleSheet(rowStyle.arg(t.text.name(), t.subtleSurface.name(QColor::HexArgb), t.border.name(QColor::HexArgb),
                                                 withOpacity(t.primary, 0.1).name(QColor::HexArgb)));
        m_rows.at(i)->setText(name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : name);
    }
}

AdaptiveSheetDialog* showApplyStrategySheet(QWidget* context, const QString& code, const QString& name,
                                            const QList<StrategyRecord>& strategies)
{
    auto* content = new ApplyStrategySheet(code, name, strategies);
    AdaptiveSheetParams params;
    params.maxWidth = 520;
    params.maxHeightFactor = 0.65;
    params.dark = ThemeTokens::current().dark;
    BarrierOptions options;
    options.label = QStringLiteral("ApplyStrategySheet");
    auto* dialog = new AdaptiveSheetDialog(context, content, params, options);
    dialog->setObjectName(QStringLiteral("ApplyStrategySheetDialog"));
    QObject::connect(content, &ApplyStrategySheet::dismissRequested, dialog, &BarrierDialog::dismiss);
    QPointer<AdaptiveSheetDialog> guard(dialog);
    QObject::connect(content, &ApplyStrategySheet::chosen, dialog, [guard, content, code, name](int index) {
        // One choice: a second tap while the sheet closes opens nothing more.
        if (!guard || guard->isClosing())
            return;
        const StrategyRecord strategy = content->strategies().at(index);
        // The sheet closes first, then the page opens over the screen that asked.
        guard->closeWithResult(QDialog::Accepted);
        openStrategyBacktestForStock(strategy, code, name);
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
