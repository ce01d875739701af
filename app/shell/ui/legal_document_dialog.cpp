/*
 * Builds the legal notices as two scrolling lists of numbered cards, with a tab button for each
 * list and a button to acknowledge. legalNoticeItems() gives the localised texts, rebuildLists()
 * turns them into one stack page per tab, and setCurrentTab() keeps the page and the checked
 * button in step. The cards fix their texts and label colours when made, so refresh() makes them
 * anew and returns to the tab that was open. The tab number is at once the index of the button, of
 * the page and of the item list.
 */
#include "shell/ui/legal_document_dialog.h"

#include "config/site_settings.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/overlay_host.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {
// A tab drawn by hand, with a 2.5 px bar along the bottom while checked. It keeps its text
// unconverted and localises it at each paint, so a change of language needs no more than a
// repaint.
class TabButton : public QAbstractButton {
public:
    TabButton(const QString& text, QWidget* parent) : QAbstractButton(parent), m_text(text)
    {
        setCheckable(true);
        // Exclusive among the checkable buttons of one parent, so both tabs must be children of
        // the same card.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        p.setPen(on ? t.primary : t.textMuted);
        p.setFont(t.bodyFont(14, on ? 700 : 400));
        p.drawText(rect(), Qt::AlignCenter, localizeText(m_text));
        if (on)
            p.fillRect(QRectF(0, height() - 2.5, width(), 2.5), t.primary);
        if (hasFocus()) {
            p.setPen(QPen(withOpacity(t.primary, 0.6), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -4), 6, 6);
        }
    }

private:
    QString m_text;
};

// One numbered notice card.
class NoticeCard : public QWidget {
public:
    // The label fonts and colours are set once from the theme of this moment, whereas paintEvent()
    // reads the current theme for the frame. A theme change therefore needs new cards, not just a
    // repaint.
    NoticeCard(const LegalNoticeItem& item, QWidget* parent) : QWidget(parent)
    {
        const ThemeTokens& t = ThemeTokens::current();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* badge = new QLabel(QString::number(item.number), this);
        badge->setFixedSize(24, 24);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(t.bodyFont(12, 700));
        const QColor tint = withOpacity(t.primary, 0.12);
        // The radius of 12 px is half the 24 px side, which makes the badge a circle.
        badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,%5); border-radius: 12px;")
                                 .arg(t.primary.name()).arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF(), 0, 'f', 2));
        auto* col = new QVBoxLayout;
        col->setSpacing(6);
        auto* heading = new QLabel(item.heading, this);
        heading->setObjectName(QStringLiteral("noticeHeading"));
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(t.bodyFont(14, 700));
        heading->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
        auto* body = new QLabel(this);
        body->setObjectName(QStringLiteral("noticeBody"));
        // Rich text is used for the line height, so the body is escaped before it goes into the
        // markup: a "<" in a notice shows as a character and does not start a tag.
        body->setTextFormat(Qt::RichText);
        body->setWordWrap(true);
        body->setFont(t.bodyFont(12.5));
        body->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        body->setText(QStringLiteral("<div style=\"line-height:150%;\">%1</div>").arg(item.body.toHtmlEscaped()));
        // text() of this label would return the markup, so the unescaped wording is kept beside it
        // for shownTexts().
        body->setProperty("plainText", item.body);
        col->addWidget(heading);
        col->addWidget(body);
        row->addWidget(badge, 0, Qt::AlignTop);
        row->addLayout(col, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.dark ? QColor(255, 255, 255, 10) : QColor(255, 255, 255, 210));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};
} // namespace

// Tab 0 gives the four disclaimer items; every other value falls through to the three risk items.
QList<LegalNoticeItem> legalNoticeItems(int tab)
{
    auto L = [](const char16_t* s) { return localizeText(QString::fromUtf16(s)); };
    if (tab == 0) {
        return {
            {1, L(u"行情数据延时披露"),
             L(u"本应用展示的行情数据均按监管要求延时披露，不提供任何未经授权的交易所实时行情；所有指标均为客观的数学统计结果，不构成任何投资建议。")},
            {2, L(u"投资风险自主承担"),
             L(u"您基于本应用作出的任何投资决策或研究结论均属您本人的独立交易行为，由此产生的投资风险及任何直接或间接的损失或收益均由您自行承担，本应用不承担任何连带法律责任。")},
            {3, L(u"历史表现非未来保证"),
             L(u"策略回测与历史表现均为基于公开历史数据模拟得出的客观结果，过往业绩与收益不代表、不暗示亦不保证未来的收益或真实的价格走势。市场有风险，投资需谨慎。")},
            {4, L(u"合规监督与官方支持"),
             L(u"如对数据合规、隐私权益保障或策略技术有任何疑问或注销诉求，可通过官方支持邮箱与我们联系") + localizeText(QStringLiteral("：")) +
                 SiteSettings::current().helpEmail + localizeText(QStringLiteral("。"))},
        };
    }
    return {
        {1, L(u"金融市场高波动风险"),
         L(u"金融交易具有高风险和不可预测性，价格受全球政治经济形势、重大突发事件及诸多不可控因素影响，投资者可能遭受本金的严重损失乃至全部损失。")},
        {2, L(u"量化与网络技术局限"),
         L(u"本应用的监控、Webhook 通知、策略扫描及指标标记均为技术辅助手段，可能因网络延迟、服务中断、设备故障、数据缺失或不可抗力而出现偏差，请勿盲目依赖。")},
        {3, L(u"保持高度理性投资"),
         L(u"在进行任何真实交易之前，请充分、审慎地评估自身的风险承受能力、资产状况、财务目标与投资经验，保持理性，独立决策，量力而行。")},
    };
}

LegalDocumentDialog::LegalDocumentDialog(QWidget* context, int initialTab)
    : BarrierDialog(context, popInDialogOptions(QStringLiteral("DismissLegal"), 0.6))
{
    setObjectName(QStringLiteral("LegalDocumentDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* card = new FrostedCard(20, this);
    card->setFillOpacity(0.95, 0.92);
    // The 40 px taken off are the layout's margins of 20 px on both sides. In a host 460 px wide
    // the card gets 420 px; without a host, 1440 x 900 is assumed and the full 480 x 580 is used.
    const QWidget* host = overlayHostWindow(context);
    card->setFixedSize(qMin(kWidth, (host ? host->width() : 1440) - 40), qMin(kMaxHeight, (host ? host->height() : 900) - 40));
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(22, 18, 18, 18);
    col->setSpacing(10);
    auto* header = new DialogHeader("verified_user", [] { return ThemeTokens::current().primary; }, QStringLiteral("合规与法律公示"),
                                    QStringLiteral("关闭"), card);
    m_close = header->closeButton();
    connect(header, &DialogHeader::closeRequested, this, [this] { closeWithResult(QDialog::Rejected); });
    col->addWidget(header);
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* tab = new TabButton(i == 0 ? QStringLiteral("免责声明") : QStringLiteral("风险提示"), card);
        tab->setObjectName(i == 0 ? QStringLiteral("disclaimerTab") : QStringLiteral("riskTab"));
        m_tabs << tab;
        tabRow->addWidget(tab, 1);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { setCurrentTab(i); });
    }
    col->addLayout(tabRow);
    m_pages = new QStackedWidget(card);
    col->addWidget(m_pages, 1);
    m_ack = new GradientButton({[this] { closeWithResult(QDialog::Accepted); }, QIcon(), QStringLiteral("我已阅读并知悉"), false, 38.0, 14}, card);
    m_ack->setObjectName(QStringLiteral("acknowledgeButton"));
    col->addWidget(m_ack);
    // The pages must exist before a tab can be chosen.
    rebuildLists();
    // Any initial tab other than 1 opens the disclaimer.
    setCurrentTab(initialTab == 1 ? 1 : 0);
    setAnimatedWidget(card);
    RefreshHub::instance().add(this, this);
}

// Empties the stack and fills it again in tab order. While it is empty there is no current page,
// so the caller has to choose the tab afterwards.
void LegalDocumentDialog::rebuildLists()
{
    while (m_pages->count() > 0) {
        QWidget* w = m_pages->widget(0);
        // Taking a page out of the stack does not delete it, hence the separate deleteLater(),
        // which waits for the event loop so that a page still handling an event is not destroyed
        // under it.
        m_pages->removeWidget(w);
        w->deleteLater();
    }
    for (int tab = 0; tab < 2; ++tab) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Scroll area, viewport and list are all made transparent so that the fill of the card
        // shows through behind the notices.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* list = new QWidget;
        auto* listCol = new QVBoxLayout(list);
        listCol->setContentsMargins(0, 8, 6, 8);
        listCol->setSpacing(12);
        for (const LegalNoticeItem& item : legalNoticeItems(tab))
            listCol->addWidget(new NoticeCard(item, list));
        // Takes up the spare height, so that a short list stays at the top and its cards are not
        // stretched.
        listCol->addStretch(1);
        scroll->setWidget(list);
        m_pages->addWidget(scroll);
    }
}

int LegalDocumentDialog::currentTab() const { return m_pages->currentIndex(); }

// The tab must be 0 or 1, as the button list is indexed without a check. Checking a button by code
// emits no clicked signal, so this does not call itself again.
void LegalDocumentDialog::setCurrentTab(int tab)
{
    m_pages->setCurrentIndex(tab);
    m_tabs[tab]->setChecked(true);
    for (auto* t : m_tabs)
        t->update();
}

// value() makes this null for a tab out of range.
QAbstractButton* LegalDocumentDialog::tabButton(int tab) const { return m_tabs.value(tab); }

// The tab must have a page. Labels are found in the order they were created, heading before body
// in each card; the number badge has no object name and is left out.
QStringList LegalDocumentDialog::shownTexts(int tab) const
{
    QStringList out;
    QWidget* page = m_pages->widget(tab);
    for (QLabel* l : page->findChildren<QLabel*>()) {
        if (l->objectName() == QLatin1String("noticeHeading"))
            out << l->text();
        else if (l->objectName() == QLatin1String("noticeBody"))
            out << l->property("plainText").toString();
    }
    return out;
}

void LegalDocumentDialog::refresh()
{
    // Read before the rebuild, since emptying the stack loses the current index.
    const int tab = currentTab();
    rebuildLists();
    setCurrentTab(tab);
}

void showLegalDocumentDialog(QWidget* context, int tab)
{
    auto* dialog = new LegalDocumentDialog(context, tab);
    dialog->present();
}

} // namespace tavo
