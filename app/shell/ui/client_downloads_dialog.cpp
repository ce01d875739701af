/*
 * Builds the dialog that presents the four client platforms and marks the one this program was
 * compiled for. The constructor lays out everything once: a fixed header and subtitle, then a
 * scrolling body with banner, platform cards, shared benefits and two buttons. The buttons call
 * free functions that read the download address from SiteSettings at the moment of the click, so
 * the dialog holds no copy of it. currentClientId feeds clientPlatformEntries, whose flag then
 * decides each card's tint, ink and badge.
 */
#include "shell/ui/client_downloads_dialog.h"

#include "base/ui_presenter.h"
#include "config/site_settings.h"
#include "platform/url_launcher.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/overlay_host.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {
// A card with an accent tint and border, painted behind its children.
class TintCard : public QWidget {
public:
    TintCard(bool accent, QWidget* parent) : QWidget(parent), m_accent(accent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the 1.5 px accent pen, so the thicker border still falls inside the
        // widget and is not clipped. The 1 px border uses the same inset, which keeps both kinds
        // of card equal in shape.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        if (m_accent) {
            p.setPen(QPen(t.primary, 1.5));
            p.setBrush(withOpacity(t.primary, 0.08));
        } else {
            p.setPen(QPen(t.border, 1));
            p.setBrush(t.dark ? QColor(255, 255, 255, 10) : QColor(255, 255, 255, 200));
        }
        p.drawRoundedRect(r, 14, 14);
    }

private:
    bool m_accent;
};

// Callers pass text that is already localized. The ink goes into a style sheet as #RRGGBB, so any
// alpha in it is dropped. Plain text format keeps Qt from reading markup into the string.
QLabel* downloadsLabel(const QString& s, double size, int weight, const QColor& ink, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(ThemeTokens::current().bodyFont(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    l->setText(s);
    return l;
}

// The size applies to the picture only. A caller may enlarge the label afterwards and the icon
// stays centred, as with the 22 px cloud in its 44 px disc.
QLabel* iconLabel(MaterialIconName icon, const QColor& color, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(materialIcon(icon, color).pixmap(size, size));
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

// Chosen at compile time. The strings must match the ids in clientPlatformEntries exactly; on
// another system, such as Linux, the empty result matches no entry and no card is marked as
// current.
QString currentClientId()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_IOS)
    return QStringLiteral("iOS");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("Android");
#else
    return {};
#endif
}

QList<ClientPlatformEntry> clientPlatformEntries()
{
    // The order fixes the places in the two-column grid: the desktop systems fill the first row,
    // the mobile ones the second.
    QList<ClientPlatformEntry> out = {
        {QStringLiteral("macOS"), QStringLiteral("macOS 桌面端"), QStringLiteral("适用于 Apple Mac 电脑"), "desktop_windows"},
        {QStringLiteral("Windows"), QStringLiteral("Windows 桌面端"), QStringLiteral("适用于 Win 10 / 11 电脑"), "desktop_windows"},
        {QStringLiteral("iOS"), QStringLiteral("iOS 移动端"), QStringLiteral("适用于 iPhone / iPad"), "phone_android"},
        {QStringLiteral("Android"), QStringLiteral("Android 移动端"), QStringLiteral("适用于 安卓手机 / 平板"), "phone_android"}};
    const QString current = currentClientId();
    for (ClientPlatformEntry& e : out)
        e.isCurrent = e.id == current;
    return out;
}

void copyDownloadPageAddress()
{
    QGuiApplication::clipboard()->setText(SiteSettings::current().downloadPageUrl().toString());
    showToast(ToastKind::Success, QStringLiteral("官网下载链接已复制至剪贴板"));
}

void openDownloadPage()
{
    const QUrl url = SiteSettings::current().downloadPageUrl();
    UrlLauncher& launcher = UrlLauncher::current();
    // launch is tried only if canLaunch agrees, and a refusal from either one leads to the same
    // toast, which points the user to copying the address instead. Success shows nothing.
    if (!launcher.canLaunch(url) || !launcher.launch(url))
        showToast(ToastKind::Info, QStringLiteral("无法打开浏览器，请直接复制官网链接"));
}

ClientDownloadsDialog::ClientDownloadsDialog(QWidget* context)
    : BarrierDialog(context, popInDialogOptions(QStringLiteral("Dismiss"), 0.65))
{
    setObjectName(QStringLiteral("ClientDownloadsDialog"));
    const ThemeTokens& t = ThemeTokens::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* card = new FrostedCard(20, this);
    card->setFillOpacity(0.95, 0.92);
    // Without a host window the limits fall back to 1440 by 900, so the card may be at most 1400
    // wide and 860 high. The 40 px taken off are the 20 px margins of the outer layout on both
    // sides. The size is worked out once, here.
    const QWidget* host = overlayHostWindow(context);
    card->setFixedWidth(qMin(kWidth, (host ? host->width() : 1440) - 40));
    card->setFixedHeight(qMin(kMaxHeight, (host ? host->height() : 900) - 40));
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(22, 18, 18, 20);
    col->setSpacing(6);
    // The colour is passed as a function, not a value, so it reads the theme current at the time
    // of each call.
    auto* header = new DialogHeader("devices", [] { return ThemeTokens::current().primary; }, QStringLiteral("四大平台全端支持"),
                                    QStringLiteral("关闭"), card);
    m_close = header->closeButton();
    connect(header, &DialogHeader::closeRequested, this, [this] { closeWithResult(QDialog::Rejected); });
    col->addWidget(header);
    auto* subtitle = downloadsLabel(localizeText(QStringLiteral("全平台覆盖 · 随时随地高效看盘与策略跟踪")), 12.5, 400, t.textMuted, card);
    subtitle->setContentsMargins(44, 0, 0, 0);
    col->addWidget(subtitle);
    col->addSpacing(10);

    auto* scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The second selector reaches the viewport's child, which is the body, so the frosted card
    // shows through. The tint cards lie one level deeper and are not matched.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* body = new QWidget;
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 4, 0);
    bodyCol->setSpacing(20);
    scroll->setWidget(body);
    // The stretch gives the scroll area all height left under the header and subtitle. On a low
    // window the body scrolls, action buttons included, while the close button stays in reach.
    col->addWidget(scroll, 1);

    // The banner.
    auto* banner = new TintCard(true, body);
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 14, 16, 14);
    bannerRow->setSpacing(14);
    auto* cloud = iconLabel("cloud_sync", Qt::white, 22, banner);
    cloud->setFixedSize(44, 44);
    // The radius is half of the fixed 44 px side, which turns the square label into a disc.
    // Changing one means changing the other.
    cloud->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(t.primary.name()));
    auto* bannerText = new QVBoxLayout;
    bannerText->setSpacing(4);
    bannerText->addWidget(downloadsLabel(localizeText(QStringLiteral("一个账号，无缝贯通四大平台")), 14.5, 700, t.text, banner));
    auto* desc = downloadsLabel(localizeText(QStringLiteral("macOS 与 Windows 桌面端、iOS 与 Android 移动端共用一个账号，自选股与图表配置在各端之间实时同步。")),
                                12.5, 400, t.textMuted, banner);
    desc->setWordWrap(true);
    bannerText->addWidget(desc);
    bannerRow->addWidget(cloud, 0, Qt::AlignTop);
    bannerRow->addLayout(bannerText, 1);
    bodyCol->addWidget(banner);

    // The platform cards.
    auto* platforms = new QVBoxLayout;
    platforms->setSpacing(10);
    platforms->addWidget(downloadsLabel(localizeText(QStringLiteral("全平台客户端")), 13.5, 700, t.text, body));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int index = 0;
    for (const ClientPlatformEntry& e : clientPlatformEntries()) {
        auto* c = new TintCard(e.isCurrent, body);
        c->setObjectName(QStringLiteral("platform_") + e.id);
        // Exposed as a dynamic property because TintCard is local to this source and keeps its
        // accent flag private; other code can still ask a card through QWidget.
        c->setProperty("isCurrent", e.isCurrent);
        // A fixed height keeps the cards of a row level, whether or not one carries the badge.
        c->setFixedHeight(104);
        auto* row = new QHBoxLayout(c);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto* icon = iconLabel(e.icon, e.isCurrent ? t.primary : t.textMuted, 22, c);
        icon->setFixedSize(38, 38);
        auto* textCol = new QVBoxLayout;
        textCol->setSpacing(2);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        auto* name = downloadsLabel(localizeText(e.name), 13.5, 700, e.isCurrent ? t.primary : t.text, c);
        nameRow->addWidget(name);
        if (e.isCurrent) {
            auto* badge = downloadsLabel(localizeText(QStringLiteral("当前设备")), 10.5, 700, t.onPrimary, c);
            badge->setObjectName(QStringLiteral("currentBadge"));
            // Replaces the whole style sheet set by downloadsLabel, so the text colour has to be
            // given again along with the background.
            badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                                     .arg(t.onPrimary.name(), t.primary.name()));
            nameRow->addWidget(badge);
        }
        nameRow->addStretch(1);
        auto* sub = downloadsLabel(localizeText(e.sub), 11.5, 400, t.textMuted, c);
        // Equal stretches above and below centre the two text lines in the card's height.
        textCol->addStretch(1);
        textCol->addLayout(nameRow);
        textCol->addWidget(sub);
        textCol->addStretch(1);
        row->addWidget(icon);
        row->addLayout(textCol, 1);
        // Two columns, filled row by row: index 0 goes to row 0, column 0, and index 3 to row 1,
        // column 1.
        grid->addWidget(c, index / 2, index % 2);
        m_cards << c;
        ++index;
    }
    platforms->addLayout(grid);
    bodyCol->addLayout(platforms);

    // The shared benefits.
    auto* features = new TintCard(false, body);
    auto* fCol = new QVBoxLayout(features);
    fCol->setContentsMargins(16, 14, 16, 14);
    fCol->setSpacing(10);
    auto* fHead = new QHBoxLayout;
    fHead->setSpacing(8);
    fHead->addWidget(iconLabel("check_circle", t.primary, 16, features));
    fHead->addWidget(downloadsLabel(localizeText(QStringLiteral("四端同享的核心权益")), 13.5, 700, t.text, features), 1);
    fCol->addLayout(fHead);
    auto* fGrid = new QGridLayout;
    fGrid->setSpacing(8);
    const QList<QPair<MaterialIconName, QString>> bullets = {{MaterialIconName("star_outline"), QStringLiteral("自选股票实时同步")},
                                                    {MaterialIconName("bar_chart"), QStringLiteral("量化选股与因子策略一致")},
                                                    {MaterialIconName("notifications_none"), QStringLiteral("智能预警推送随时接收")}};
    for (int i = 0; i < bullets.size(); ++i) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(iconLabel(bullets[i].first, t.primary, 14, features));
        cell->addWidget(downloadsLabel(localizeText(bullets[i].second), 12.5, 400, t.textMuted, features), 1);
        // The same two-column rule as the platform grid; with three bullets the last sits alone at
        // row 1, column 0.
        fGrid->addLayout(cell, i / 2, i % 2);
    }
    fCol->addLayout(fGrid);
    bodyCol->addWidget(features);

    // The two actions.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Neither button's callback captures anything, so both actions work without reference to the
    // dialog and leave it open.
    m_copy = new GradientButton({[] { copyDownloadPageAddress(); }, materialIcon("content_copy", Qt::black), QStringLiteral("复制官网下载地址"), true, 42.0, 14}, body);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_open = new GradientButton({[] { openDownloadPage(); }, materialIcon("open_in_new", Qt::black), QStringLiteral("下载其他端客户端"), false, 42.0, 14}, body);
    m_open->setObjectName(QStringLiteral("openButton"));
    actions->addWidget(m_copy, 1);
    actions->addWidget(m_open, 1);
    bodyCol->addLayout(actions);
    // Takes up spare height below the buttons, so a tall card does not spread the sections apart.
    bodyCol->addStretch(1);
    setAnimatedWidget(card);
    RefreshHub::instance().add(this, this);
}

void ClientDownloadsDialog::refresh()
{
    // A repaint is enough for the tint cards, since they look up the theme's colours each time
    // they paint.
    update();
}

// Each call builds a new dialog and keeps no pointer to it, so the caller gets no handle and no
// result.
void showClientDownloadsDialog(QWidget* context)
{
    auto* dialog = new ClientDownloadsDialog(context);
    dialog->present();
}

} // namespace tavo
