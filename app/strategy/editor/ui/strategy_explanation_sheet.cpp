/*
 * Shows the four rule sets in words in an adaptive sheet, with a header that can copy them as one
 * text. The base class owns the frame and receives an empty content widget, which the constructor
 * body then fills with handle, header and cards. The sentences are produced once at construction
 * and serve both the cards and the clipboard. refresh() sets the header's texts, fonts and icons,
 * at the end of construction and on each later call.
 */
#include "strategy/editor/ui/strategy_explanation_sheet.h"

#include "base/toast.h"
#include "platform/haptics.h"
#include "strategy/editor/ui/editor_theme_tokens.h"
#include "strategy/editor/ui/explanation_card.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/sheet_drag_handle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kContentWidth = 480; // inside the sheet's 520 with its side padding

// Matched by position to the texts in the constructor (buy, sell, take-profit, stop-loss), so both
// lists must keep the same order.
const std::array<QString, 4> kSheetRuleTitles = {QStringLiteral("买入触发条件"), QStringLiteral("卖出触发条件"),
                                                 QStringLiteral("止盈触发条件"), QStringLiteral("止损触发条件")};

// The grip at the top of the sheet.
// The sheet's contents: handle, header and the cards, as wide as the sheet allows.
class SheetContent : public QWidget {
public:
    using QWidget::QWidget;
    // Asks for at least 480 in width even when the layout would settle for less, so short
    // sentences do not make a narrow sheet. A wider hint passes through and the height is left
    // alone.
    QSize sizeHint() const override
    {
        QSize s = QWidget::sizeHint();
        s.setWidth(std::max(s.width(), kContentWidth));
        return s;
    }
};

AdaptiveSheetParams explanationSheetParams(bool dark)
{
    AdaptiveSheetParams p;
    p.maxWidth = StrategyExplanationSheet::kMaxWidth;
    p.maxHeightFactor = StrategyExplanationSheet::kHeightFactor;
    // The 20 on the left and right turn the maximum width of 520 into the 480 of kContentWidth.
    // Changing either side padding or maximum width calls for a new content width.
    p.padding = QMarginsF(20, 8, 20, 20);
    p.dark = dark;
    return p;
}

BarrierOptions explanationSheetBarrier()
{
    BarrierOptions o;
    o.label = QStringLiteral("StrategyExplanationSheet");
    o.transitionMs = 200;
    o.dismissible = true; // a tap outside closes it
    return o;
}

} // namespace

// The content is created without a parent and handed to the base, which is constructed before
// m_texts, m_name and m_dark. It can therefore be filled no earlier than in the body.
StrategyExplanationSheet::StrategyExplanationSheet(QWidget* context, const RuleTrees& trees, const QString& name, bool dark)
    : AdaptiveSheetDialog(context, new SheetContent, explanationSheetParams(dark), explanationSheetBarrier()),
      m_texts(StrategyExplanation::of(trees)), m_name(name), m_dark(dark)
{
    setObjectName(QStringLiteral("StrategyExplanationSheet"));
    frame()->setDark(dark);
    // The same SheetContent that was passed to the base above, fetched back from the frame.
    QWidget* content = frame()->child();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // The handle takes its colour here and refresh() leaves it as it is; both work from the same
    // dark flag.
    m_handle = new SheetDragHandle(withOpacity(editorTokensFor(dark).textMuted, 0.35), 40, 2, 14, content);
    m_handle->setObjectName(QStringLiteral("explanationDragHandle"));
    col->addWidget(m_handle);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_badge = new QLabel(content);
    m_badge->setFixedSize(34, 34);
    header->addWidget(m_badge);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("explanationTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    m_copy = new QPushButton(content);
    m_copy->setObjectName(QStringLiteral("explanationCopy"));
    m_copy->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setIconSize(QSize(16, 16));
    m_copy->setAutoDefault(false); // Return never copies by accident
    // The haptic is played here and not in copyToClipboard(), so copying from code gives no
    // haptic.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        hapticLightImpact();
        copyToClipboard();
    });
    header->addWidget(m_copy);
    auto* close = new IconButton("close", 30, 16, content);
    close->setObjectName(QStringLiteral("explanationClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    m_close = close;
    header->addWidget(close);
    col->addLayout(header);

    // Unlike the dialog's list, this one gets no fixed width from here; the stretch below gives it
    // the height the handle and header leave over.
    auto* list = new ExplanationCardList(kSheetRuleTitles, {m_texts.buy, m_texts.sell, m_texts.takeProfit, m_texts.stopLoss}, dark,
                                         kContentWidth, content);
    m_scroll = list;
    m_cards = list->cards();
    col->addWidget(list, 1);
    // Called from a constructor, so it is this class's refresh() that runs. It needs the badge,
    // title, copy and close widgets to exist.
    refresh();
}

StrategyExplanationSheet* StrategyExplanationSheet::show(QWidget* context, const RuleTrees& trees, const QString& name, bool dark)
{
    hapticLightImpact();
    auto* sheet = new StrategyExplanationSheet(context, trees, name, dark);
    sheet->present();
    return sheet;
}

// The form layout has a copy format of its own, separate from the one the canvas dialog uses.
QString StrategyExplanationSheet::copyText() const
{
    return formExplanationCopyText(m_name, m_texts);
}

void StrategyExplanationSheet::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(copyText());
    showSuccessToast(localizeText(QStringLiteral("策略解读已复制到剪贴板")));
}

// The base goes first and the frame's dark flag is set after it, so the brightness chosen at
// opening has the last word over what the base applies. The sentences and cards stay as they were
// at opening.
void StrategyExplanationSheet::refresh()
{
    AdaptiveSheetDialog::refresh();
    frame()->setDark(m_dark);
    const ThemeTokens t = editorTokensFor(m_dark);
    m_badge->setPixmap(explanationBadgePixmap("menu_book", t.primary, 34));
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("策略自然语言全景解读")));
    m_copy->setIcon(materialIcon("content_copy", t.primary));
    m_copy->setText(localizeText(QStringLiteral("复制解读")));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
}

} // namespace tavo
