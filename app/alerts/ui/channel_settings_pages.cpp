/*
 * Builds the widgets of the delivery channel pages and moves data between them and a shared
 * NotificationChannelSettingsState. A page's constructor creates its widgets once, connects their
 * signals to calls on the state, and ends with sync(), which writes the state's values, the theme
 * colours and the localized texts into the widgets. The refresh hub reaches the same sync()
 * through refresh(), so running it repeatedly has to be harmless. User input therefore goes to the
 * state first, and the switches and busy marks are read back from it. The painted buttons, card
 * and tip take their colours from the current theme tokens.
 */
#include "alerts/ui/channel_settings_pages.h"

#include "alerts/delivery_channels.h"
#include "alerts/push_manager.h"
#include "alerts/ui/channel_segment_bar.h"
#include "alerts/ui/notification_channel_settings_state.h"
#include "alerts/ui/reminder_list_parts.h"
#include "alerts/ui/webhook_dialogs.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/toggle_switch.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Fixes the button's height and also centres the spinner: (32 - 14) / 2 puts it 9 pixels from the
// top.
constexpr int kTestButtonHeight = 32;
constexpr double kCardRadius = 12;

// Writes the colour for a style sheet, with red, green and blue as 0 to 255 and alpha as a
// fraction from 0 to 1. Opaque red becomes "rgba(255, 0, 0, 1)".
QString colorCss(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// The colour is written into the sheet as a literal, so a label keeps its old colour after a theme
// change until this runs again. That is why the sync() and refresh() methods call it every time.
void styleLabel(QLabel* label, const QFont& font, const QColor& color)
{
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(color)));
}

QLabel* makeLabel(QWidget* parent, bool wrap = false)
{
    auto* label = new QLabel(parent);
    // QLabel otherwise guesses whether a text is rich text. Plain text keeps characters such as <
    // and & in an account id or a translation as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

// A small round dot in a colour.
class ChannelDot : public QWidget {
public:
    // A square of fixed size, so that the ellipse drawn over the whole rect is a circle.
    explicit ChannelDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is looked up while painting, so a repaint is enough after a theme change.
        p.setBrush(ThemeTokens::current().success);
        p.drawEllipse(QRectF(rect()));
    }
};

// The tappable first step of the WeChat Work binding: an icon, its text and a chevron.
class StepRow : public QAbstractButton {
public:
    StepRow(MaterialIconName icon, QString label, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon), m_label(std::move(label))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
    }

protected:
    // Lays the row out by hand: the icon covers x 12 to 32, the text starts at 40, and 36 pixels
    // stay free on the right for the chevron. At a width of 400 the text may run from 40 to 364
    // and the chevron covers 370 to 388.
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the 1 pixel outline lies within the widget and covers
        // whole pixels along the straight edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(t.primary, underMouse() ? 0.55 : 0.3), 1));
        p.setBrush(withOpacity(t.primary, underMouse() ? 0.10 : 0.06));
        p.drawRoundedRect(r, 10, 10);
        paintMaterialIcon(p, QRectF(12, (height() - 20) / 2.0, 20, 20), m_icon, t.primary);
        paintMaterialIcon(p, QRectF(width() - 30, (height() - 18) / 2.0, 18, 18), "chevron_right", t.textMuted);
        p.setFont(t.bodyFont(13, 600));
        p.setPen(t.text);
        const QRectF textRect(40, 0, width() - 76, height());
        // Localized before it is cut, because the ellipsis has to be placed by the width of the
        // text really shown. The label itself stays in its source form, so a change of language
        // needs just a repaint.
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(localizeText(m_label), Qt::ElideRight, int(textRect.width())));
    }
    // underMouse() is read while painting, so the pointer crossing the edge has to ask for a
    // repaint or the tint would lag behind.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    MaterialIconName m_icon;
    QString m_label;
};

// The filled button of the binding's second step, 40 high across the card.
void styleStepButton(QPushButton* b, const QString& label, MaterialIconName icon)
{
    const ThemeTokens& t = ThemeTokens::current();
    b->setText(localizeText(label));
    // The icon is made in the theme's colour of this moment and the label in the language of this
    // moment, so the button has to be styled again after either changes. WeworkAppPage::sync()
    // does so.
    b->setIcon(materialIcon(icon, t.onPrimary));
    // Equal minimum and maximum heights pin the button at 40. The scaled font size is rounded to
    // whole pixels, so 14.3 would be written as 14px.
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 14px; font-size: %1px; min-height: 40px; max-height: 40px; }")
                         .arg(qRound(t.scaled(13))));
}

// Returns an empty field owned by the parent. The pages fill it themselves, since what they load
// and when differs between them.
CompactTextField* makeAddressField(QWidget* parent, const QString& objectName)
{
    CompactTextField::Options o;
    o.height = 36;
    auto* field = new CompactTextField(o, parent);
    field->setObjectName(objectName);
    return field;
}

// Leaves the value unset: sync() fills it from the state through setValueQuietly().
ToggleSwitch* channelSwitch(QWidget* parent, const QString& objectName)
{
    auto* s = new ToggleSwitch(parent);
    s->setObjectName(objectName);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

// The card's title row: an optional icon, the title, what follows it, a stretch and the switch.
QHBoxLayout* titleRow()
{
    // Created without a parent, so the caller must hand it to addLayout(), which takes ownership.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// Returns source text that the caller localizes. A kind that is neither Feishu nor DingTalk gets
// the WeChat Work hint, the same fallback as in botTitleOf() and in the segment choice of
// GroupBotPage::sync().
QString hintOf(const QString& kind)
{
    if (kind == ChannelKey::Feishu)
        return QStringLiteral("💡 提示：在飞书群添加自定义机器人获取 Webhook 链接。安全设置若选择【自定义关键词】，请填入关键词【Tavo】。");
    if (kind == ChannelKey::Dingtalk)
        return QStringLiteral("💡 提示：在钉钉群添加自定义机器人获取 Webhook 链接。安全设置请勾选【自定义关键词】并填入关键词【Tavo】。");
    return QStringLiteral("💡 提示：在企业微信群右键添加【群机器人】，复制 Webhook 链接并粘贴至上方输入框即可。");
}

// The title serves twice: as the card's heading and inside the placeholder of the address field.
QString botTitleOf(const QString& kind)
{
    if (kind == ChannelKey::Feishu)
        return QStringLiteral("飞书群机器人");
    if (kind == ChannelKey::Dingtalk)
        return QStringLiteral("钉钉群机器人");
    return QStringLiteral("企业微信群机器人");
}

// The order is a contract with GroupBotPage: a tapped index is turned into a kind through this
// list, so setItems() in sync() must list its segments in the same order. WeChat Work has to stay
// first, as index 0 is the fallback for an unknown kind.
const QStringList& botKinds()
{
    static const QStringList kinds = {ChannelKey::Wework, ChannelKey::Feishu, ChannelKey::Dingtalk};
    return kinds;
}

} // namespace

// --- Shared pieces --------------------------------------------------------------------------------

ChannelOutlineButton::ChannelOutlineButton(MaterialIconName icon, const QString& label, QWidget* parent)
    : ChannelHoverButton(parent), m_icon(icon), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kTestButtonHeight);
    // Must exist before refresh() below, which moves it into place.
    m_spinner = new ProgressSpinner(14, this);
    m_spinner->setStrokeWidth(2);
    // The spinner is a child lying on top of the button, so mouse events over it have to fall
    // through.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    // The hub can call refresh() later; the direct call after it gives the button its text, width
    // and spinner position from the start.
    RefreshHub::instance().add(this, this);
    refresh();
}

// The pages pass the busy state in on every sync(), so an unchanged value returns early. The
// initial m_busy of false matches the hidden spinner and the enabled button.
void ChannelOutlineButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // A disabled button takes no clicks, so the same button can't start a second run while one is
    // going on. Enabling is tied to the busy state here, so a setEnabled() from elsewhere would be
    // overwritten at the next change.
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    update();
}

// Translates again from m_label, not from the text shown, so repeated language changes start from
// the source. The width depends on both the translation and the font and has to be fixed anew with
// them.
void ChannelOutlineButton::refresh()
{
    setText(localizeText(m_label));
    setFixedWidth(sizeHint().width());
    // The same 14 by 14 spot where paintEvent() draws the icon, so nothing shifts when one
    // replaces the other.
    m_spinner->move(12, (kTestButtonHeight - 14) / 2);
    update();
}

// Adds the left margin, icon, gap, text and right margin. A label 26 wide gives 12 + 14 + 6 + 26 +
// 14 = 72. paintEvent() starts the text at 32 and gives it 72 - 32 - 10 = 30, four more than
// measured, so keep the two sums in step.
QSize ChannelOutlineButton::sizeHint() const
{
    const QFontMetrics fm(ThemeTokens::current().bodyFont(13, 600));
    return QSize(12 + 14 + 6 + fm.horizontalAdvance(localizeText(m_label)) + 14, kTestButtonHeight);
}

void ChannelOutlineButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isEnabled() ? t.primary : withOpacity(t.primary, 0.5);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(ink, isEnabled() ? 0.8 : 0.4), 1));
    // The hover flag can still be set while the button is disabled, so the tint asks for both.
    p.setBrush(hovered() && isEnabled() ? withOpacity(t.primary, 0.08) : Qt::transparent);
    p.drawRoundedRect(r, 8, 8);
    // The ring lies just inside the outline: its centre is 2 pixels from the widget's edge and its
    // pen is 2 wide, so it covers pixels 1 to 3 while the outline covers 0 to 1. The radius
    // shrinks from 8 to 7 to follow the smaller rect.
    if (keyboardFocused()) {
        p.setPen(QPen(withOpacity(t.primary, 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    }
    if (!m_busy)
        paintMaterialIcon(p, QRectF(12, (height() - 14) / 2.0, 14, 14), m_icon, ink);
    p.setFont(t.bodyFont(13, 600));
    p.setPen(ink);
    // text() already holds the localized label from refresh(), and the left edge of 32 is 12 + 14
    // + 6 from sizeHint().
    p.drawText(QRectF(32, 0, width() - 32 - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void ChannelHoverButton::enterEvent(QEnterEvent*)
{
    // Kept as a flag for the painting of the derived buttons, which read it through hovered().
    m_hovered = true;
    update();
}

void ChannelHoverButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void ChannelHoverButton::focusInEvent(QFocusEvent* event)
{
    // Tab and Shift+Tab count as keyboard focus. A click, a setFocus() from code or the window
    // becoming active again sets the flag to false, so the mark from an earlier Tab doesn't
    // linger.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // The base handler must still run, as it takes care of the button's own focus handling and
    // repaint.
    QAbstractButton::focusInEvent(event);
}

void ChannelHoverButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

ChannelTestButton::ChannelTestButton(QWidget* parent)
    : ChannelOutlineButton("send", QStringLiteral("测试"), parent)
{
    // The test button of every page carries this same name, so a search by name has to start from
    // one page to be unambiguous.
    setObjectName(QStringLiteral("channelTestButton"));
}

ChannelLinkButton::ChannelLinkButton(MaterialIconName leading, const QString& label, MaterialIconName trailing, QWidget* parent)
    : ChannelHoverButton(parent), m_leading(leading), m_label(label), m_trailing(trailing)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(24);
    RefreshHub::instance().add(this, this);
    refresh();
}

// The width is fixed from the localized label, so it has to be set again whenever the language or
// the font changes.
void ChannelLinkButton::refresh()
{
    setText(localizeText(m_label));
    setFixedWidth(sizeHint().width());
    update();
}

// The terms follow the painting from left to right: margin 6, icon 14, gap 4, text, gap 3, icon
// 13, margin 6. With a text 48 wide the link is 94 wide, the text starts at 24 and the trailing
// icon covers 75 to 88, which leaves the last 6 free.
QSize ChannelLinkButton::sizeHint() const
{
    const QFontMetrics fm(ThemeTokens::current().bodyFont(12, 600));
    return QSize(6 + 14 + 4 + fm.horizontalAdvance(localizeText(m_label)) + 3 + 13 + 6, 24);
}

void ChannelLinkButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus share one tint; this button draws no separate ring.
    if (hovered() || keyboardFocused()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, 0.08));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QFont font = t.bodyFont(12, 600);
    // Measured again while painting, because the trailing icon is placed right after the text.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    paintMaterialIcon(p, QRectF(6, (height() - 14) / 2.0, 14, 14), m_leading, t.primary);
    p.setFont(font);
    p.setPen(t.primary);
    // One pixel wider than measured, as slack against clipping the last glyph.
    p.drawText(QRectF(24, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintMaterialIcon(p, QRectF(24 + textWidth + 3, (height() - 13) / 2.0, 13, 13), m_trailing, t.primary);
}

ChannelCard::ChannelCard(QWidget* parent)
    : QWidget(parent)
{
    // The fill is translucent and the corners stay unpainted, so the background behind the card
    // has to be drawn first. An opaque paint event would tell Qt to skip that.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ChannelCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(t.border, t.dark ? 0.6 : 0.9), 1));
    p.setBrush(t.dark ? withOpacity(t.text, 0.05) : withOpacity(t.text, 0.025));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

ChannelTip::ChannelTip(MaterialIconName icon, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    m_icon = new MaterialIconLabel(icon, 16, this);
    // Keeps the icon beside the first line when the text wraps over several.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = makeLabel(this, true);
    m_text->setObjectName(QStringLiteral("channelTipText"));
    row->addWidget(m_text, 1);
    RefreshHub::instance().add(this, this);
    refresh();
}

// The text isn't kept in a source form, so the tip can't translate itself: after a language change
// the page's sync() has to set it again.
void ChannelTip::setText(const QString& text)
{
    m_text->setText(text);
}

QString ChannelTip::text() const
{
    return m_text->text();
}

// Renews the colours and the font and leaves the text alone.
void ChannelTip::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setColor(t.primary);
    styleLabel(m_text, t.bodyFont(12), t.textMuted);
    update();
}

void ChannelTip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.primary, t.dark ? 0.12 : 0.06));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Sets up the scrolling frame and registers the page with the hub, but doesn't call sync(): that
// is pure virtual here, and the derived page's widgets don't exist yet.
ChannelPage::ChannelPage(NotificationChannelSettingsState& state, QWidget* parent)
    : QScrollArea(parent), m_state(state)
{
    setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long labels wrap and the page scrolls vertically.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(2, 4, 2, 4);
    m_column->setSpacing(12);
    setWidget(content);
    // No fill of its own: the card shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the content's own background fill on.
    content->setAutoFillBackground(false);
    RefreshHub::instance().add(this, this);
}

// --- System push ----------------------------------------------------------------------------------

SystemPushPage::SystemPushPage(NotificationChannelSettingsState& state, QWidget* parent)
    : ChannelPage(state, parent)
{
    setObjectName(QStringLiteral("systemPushPage"));
    auto* card = new ChannelCard(widget());
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    QHBoxLayout* top = titleRow();
    m_icon = new MaterialIconLabel("laptop_mac", 24, card);
    top->addWidget(m_icon);
    m_title = makeLabel(card);
    top->addWidget(m_title);
    m_badge = new TintBadge(card);
    top->addWidget(m_badge);
    top->addStretch(1);
    m_switch = channelSwitch(card, QStringLiteral("systemPushSwitch"));
    top->addWidget(m_switch);
    col->addLayout(top);
    m_text = makeLabel(card, true);
    col->addWidget(m_text);

    // One container for the dot, its text and both buttons, so that sync() can show or hide them
    // together.
    m_connected = new QWidget(card);
    m_connected->setObjectName(QStringLiteral("systemPushConnected"));
    auto* connectedRow = new QHBoxLayout(m_connected);
    connectedRow->setContentsMargins(0, 4, 0, 0);
    connectedRow->setSpacing(6);
    m_connectedDot = new ChannelDot(m_connected);
    connectedRow->addWidget(m_connectedDot);
    m_connectedText = makeLabel(m_connected);
    connectedRow->addWidget(m_connectedText);
    connectedRow->addStretch(1);
    m_test = new ChannelTestButton(m_connected);
    connectedRow->addWidget(m_test);
    m_settings = new ChannelOutlineButton("settings", QStringLiteral("系统设置"), m_connected);
    m_settings->setObjectName(QStringLiteral("systemSettingsButton"));
    connectedRow->addWidget(m_settings);
    col->addWidget(m_connected);
    column()->addWidget(card);

    m_tip = new ChannelTip("lightbulb_outline", widget());
    column()->addWidget(m_tip);
    column()->addStretch(1);

    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // The switch shows the manager's state; the answer of the question and the system decide.
        m_switch->setValueQuietly(m_state.systemPushOn());
        // Passes on the value the user asked for, although the switch was just put back. A later
        // sync() moves the switch once the state reports the push as on.
        m_state.toggleSystemPush(on);
    });
    connect(m_test, &QAbstractButton::clicked, this, [this] { m_state.sendTestPush(); });
    connect(m_settings, &QAbstractButton::clicked, this, [] { PushManager::instance().openNotificationSettings(); });
    // Comes last, because sync() uses all the widgets created above.
    sync();
}

// Sets every text, font and colour again, since theme and language may have changed as well as the
// state.
void SystemPushPage::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setColor(t.primary);
    styleLabel(m_title, t.bodyFont(15, 700), t.text);
    m_title->setText(localizeText(QStringLiteral("Apple 系统原生通知")));
    m_badge->setColor(t.success);
    m_badge->setText(localizeText(QStringLiteral("推荐 / 毫秒级")));
    styleLabel(m_text, t.bodyFont(13), t.textMuted);
    m_text->setText(localizeText(
        QStringLiteral("开启后，股票到价与量化指标触达提醒将通过 macOS / iOS 系统横幅秒级送达，无需配置群机器人或 Webhook。")));
    // A plain setChecked() would emit toggled on a change and run the handler as if the user had
    // tapped. The switch and the connected row read the same source, so they agree.
    m_switch->setValueQuietly(m_state.systemPushOn());
    m_connected->setVisible(m_state.systemPushOn());
    styleLabel(m_connectedText, t.bodyFont(12, 600), t.success);
    m_connectedText->setText(localizeText(QStringLiteral("推送通道已连接")));
    m_test->setBusy(m_state.isBusy(ChannelKey::SystemPush));
    m_tip->setText(localizeText(QStringLiteral("系统级原生推送，功耗极低，无需保持 App 常驻后台，在锁屏或办公时均可通过系统横幅秒级弹窗提示。")));
}

// --- The WeChat Work app --------------------------------------------------------------------------

WeworkAppPage::WeworkAppPage(NotificationChannelSettingsState& state, QWidget* parent)
    : ChannelPage(state, parent)
{
    setObjectName(QStringLiteral("weworkAppPage"));
    auto* card = new ChannelCard(widget());
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    QHBoxLayout* top = titleRow();
    m_title = makeLabel(card);
    top->addWidget(m_title);
    m_badge = new TintBadge(card);
    top->addWidget(m_badge);
    top->addStretch(1);
    m_switch = channelSwitch(card, QStringLiteral("weworkAppSwitch"));
    top->addWidget(m_switch);
    col->addLayout(top);

    // This box and the unbound one below are alternatives in the same place of the card; sync()
    // shows exactly one of them.
    m_bound = new QWidget(card);
    m_bound->setObjectName(QStringLiteral("weworkBound"));
    auto* boundCol = new QVBoxLayout(m_bound);
    boundCol->setContentsMargins(0, 0, 0, 0);
    boundCol->setSpacing(10);
    auto* idRow = new QHBoxLayout;
    idRow->setSpacing(6);
    m_verified = new MaterialIconLabel("verified", 18, m_bound);
    idRow->addWidget(m_verified);
    m_boundCaption = makeLabel(m_bound);
    idRow->addWidget(m_boundCaption);
    m_boundId = makeLabel(m_bound);
    m_boundId->setObjectName(QStringLiteral("weworkBoundId"));
    // Lets the user select the account id with the mouse and copy it.
    m_boundId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    idRow->addWidget(m_boundId, 1);
    boundCol->addLayout(idRow);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_test = new ChannelTestButton(m_bound);
    actions->addWidget(m_test);
    m_reset = new ChannelOutlineButton("refresh", QStringLiteral("重新授权"), m_bound);
    m_reset->setObjectName(QStringLiteral("weworkResetButton"));
    actions->addWidget(m_reset);
    actions->addStretch(1);
    boundCol->addLayout(actions);
    col->addWidget(m_bound);

    m_unbound = new QWidget(card);
    m_unbound->setObjectName(QStringLiteral("weworkUnbound"));
    auto* unboundCol = new QVBoxLayout(m_unbound);
    unboundCol->setContentsMargins(0, 0, 0, 0);
    unboundCol->setSpacing(10);
    m_steps = makeLabel(m_unbound, true);
    unboundCol->addWidget(m_steps);
    m_join = new StepRow("group_add", QStringLiteral("1. 点击/扫码加入我们的企微内部空间 (必选)"), m_unbound);
    m_join->setObjectName(QStringLiteral("weworkJoinRow"));
    unboundCol->addWidget(m_join);
    // Gets its label, icon and size in sync() through styleStepButton().
    m_authorize = makeFooterButton("filled", QStringLiteral("weworkAuthorizeButton"), m_unbound);
    unboundCol->addWidget(m_authorize);
    col->addWidget(m_unbound);
    column()->addWidget(card);

    m_tip = new ChannelTip("shield", widget());
    column()->addWidget(m_tip);
    column()->addStretch(1);

    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { m_state.toggleWeworkApp(on); });
    // The user id is read at the click, not when the page is built, so a binding made meanwhile is
    // the one tested.
    connect(m_test, &QAbstractButton::clicked, this,
            [this] { m_state.testChannel(ChannelKey::WeworkApp, m_state.values().weworkAppUserid); });
    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_state.resetWeworkBinding(); });
    connect(m_join, &QAbstractButton::clicked, this, [this] { showWeworkJoinDialog(window()); });
    connect(m_authorize, &QPushButton::clicked, this, [this] { m_state.openWeworkAuthorizePage(); });
    sync();
}

void WeworkAppPage::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    styleLabel(m_title, t.bodyFont(15, 700), t.text);
    m_title->setText(localizeText(QStringLiteral("企业微信自建应用")));
    m_badge->setColor(t.primary);
    m_badge->setText(localizeText(QStringLiteral("官方通道")));
    m_switch->setValueQuietly(m_state.values().weworkAppEnabled);
    const bool bound = m_state.weworkBound();
    // Driven by the binding alone, not by the switch: a bound account stays visible while the
    // channel is off.
    m_bound->setVisible(bound);
    m_unbound->setVisible(!bound);
    m_verified->setColor(t.success);
    styleLabel(m_boundCaption, t.bodyFont(13), t.textMuted);
    m_boundCaption->setText(localizeText(QStringLiteral("已绑定企微账号: ")));
    styleLabel(m_boundId, t.bodyFont(13, 700), t.text);
    // An id, so it is shown as it comes and isn't localized.
    m_boundId->setText(m_state.values().weworkAppUserid);
    m_test->setBusy(m_state.isBusy(ChannelKey::WeworkApp));
    styleLabel(m_steps, t.bodyFont(13), t.textMuted);
    m_steps->setText(localizeText(QStringLiteral("如果您想接收 Tavo 策略实时单发私聊提醒，请按如下两步配置：")));
    // The row looks up its text and colours while painting, so a repaint is enough here. The
    // button below holds both as fixed values and has to be styled again.
    m_join->update();
    styleStepButton(m_authorize, QStringLiteral("2. 开始扫码授权绑定"), "qr_code_scanner");
    m_tip->setText(localizeText(
        QStringLiteral("企微应用单点直达通道，即使电脑关机或处于离线状态，手机企微或微信插件也能即时收到量化指标与股票行情预警卡片。")));
}

// --- Group bots -----------------------------------------------------------------------------------

GroupBotPage::GroupBotPage(NotificationChannelSettingsState& state, QWidget* parent)
    : ChannelPage(state, parent)
{
    setObjectName(QStringLiteral("groupBotPage"));
    m_kinds = new ChannelSegmentBar(36, 12.5, widget());
    m_kinds->setObjectName(QStringLiteral("botKindBar"));
    column()->addWidget(m_kinds);

    auto* card = new ChannelCard(widget());
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    QHBoxLayout* top = titleRow();
    m_title = makeLabel(card);
    m_title->setObjectName(QStringLiteral("botTitle"));
    top->addWidget(m_title);
    top->addStretch(1);
    m_switch = channelSwitch(card, QStringLiteral("botSwitch"));
    top->addWidget(m_switch);
    col->addLayout(top);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_field = makeAddressField(card, QStringLiteral("botWebhookField"));
    fieldRow->addWidget(m_field, 1);
    m_test = new ChannelTestButton(card);
    fieldRow->addWidget(m_test);
    col->addLayout(fieldRow);
    column()->addWidget(card);

    m_tip = new ChannelTip("info_outline", widget());
    column()->addWidget(m_tip);
    column()->addStretch(1);

    // The bar reports a tap without selecting anything itself; the highlight moves when sync()
    // sees the new kind. value() returns an empty string for an index out of range instead of
    // failing.
    connect(m_kinds, &ChannelSegmentBar::tapped, this, [this](int index) { m_state.selectBotKind(botKinds().value(index)); });
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { m_state.toggleGroupBot(on); });
    // textEdited is emitted for the user's edits and not for setText(), so loading an address in
    // sync() or reloadText() isn't written back to the state.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setBotWebhook(text); });
    // Tests the text in the field for the kind selected at the moment of the click.
    connect(m_test, &QAbstractButton::clicked, this, [this] { m_state.testChannel(m_state.botKind(), m_field->text()); });
    sync();
}

// Defined here because the header forward-declares CompactTextField, and turning it into a
// QLineEdit needs the complete class.
QLineEdit* GroupBotPage::addressField() const
{
    return m_field;
}

// Needed because sync() loads the address on a change of kind alone: an address replaced for the
// kind already shown would otherwise not appear.
void GroupBotPage::reloadText()
{
    m_field->setText(m_state.values().botWebhook(m_state.botKind()));
}

void GroupBotPage::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    const DeliveryChannelValues& v = m_state.values();
    const QString& kind = m_state.botKind();
    // Set again on every sync(), as the active flags behind the dots may have changed. The order
    // must match botKinds().
    m_kinds->setItems({{ChannelKey::Wework, QStringLiteral("企微群机器人"), std::nullopt, v.weworkEnabled},
                       {ChannelKey::Feishu, QStringLiteral("飞书机器人"), std::nullopt, v.feishuEnabled},
                       {ChannelKey::Dingtalk, QStringLiteral("钉钉机器人"), std::nullopt, v.dingtalkEnabled}});
    // An unknown kind gives -1 from indexOf(), which is raised to 0, the WeChat Work segment;
    // Feishu gives 1 and DingTalk 2.
    const int index = std::max(0, int(botKinds().indexOf(kind)));
    // Asks for a move just when the target differs, so a sync() for some other reason doesn't ask
    // for the slide again.
    if (index != m_kinds->selectedIndex())
        m_kinds->setSelected(index);
    const QString title = botTitleOf(kind);
    styleLabel(m_title, t.bodyFont(15, 700), t.text);
    m_title->setText(localizeText(title));
    m_switch->setValueQuietly(v.botEnabled(kind));
    // Put together before it is localized, so the whole phrase is translated at once.
    m_field->setPlaceholderText(localizeText(QStringLiteral("请输入 ") + title + QStringLiteral(" Webhook 链接")));
    // The field is overwritten just when the kind changes, for example from Feishu to DingTalk.
    // Setting it on every sync() would move the cursor to the end while the user types.
    // m_shownKind starts empty, so the first sync() with a kind set loads its address.
    if (kind != m_shownKind) {
        m_shownKind = kind;
        m_field->setText(v.botWebhook(kind));
    }
    // The busy state belongs to one kind, so after a switch of segments the button shows that of
    // the newly selected bot.
    m_test->setBusy(m_state.isBusy(kind));
    m_tip->setText(localizeText(hintOf(kind) + QStringLiteral("\n* ") + QStringLiteral("企微群、飞书、钉钉群机器人三选一生效。")));
}

// --- The custom endpoint --------------------------------------------------------------------------

CustomApiPage::CustomApiPage(NotificationChannelSettingsState& state, QWidget* parent)
    : ChannelPage(state, parent)
{
    setObjectName(QStringLiteral("customApiPage"));
    auto* card = new ChannelCard(widget());
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    QHBoxLayout* top = titleRow();
    m_icon = new MaterialIconLabel("webhook", 22, card);
    top->addWidget(m_icon);
    m_title = makeLabel(card);
    top->addWidget(m_title);
    m_check = new MaterialIconLabel("check_circle", 18, card);
    m_check->setObjectName(QStringLiteral("customVerifiedIcon"));
    top->addWidget(m_check);
    top->addStretch(1);
    m_switch = channelSwitch(card, QStringLiteral("customSwitch"));
    top->addWidget(m_switch);
    col->addLayout(top);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_field = makeAddressField(card, QStringLiteral("customWebhookField"));
    // The address is loaded once, here, and sync() leaves the field alone so typing isn't
    // disturbed. It has to happen before the sync() below, which looks at the field to decide
    // whether the status line shows.
    m_field->setText(state.values().customWebhook);
    fieldRow->addWidget(m_field, 1);
    m_test = new ChannelTestButton(card);
    fieldRow->addWidget(m_test);
    col->addLayout(fieldRow);
    m_status = makeLabel(card, true);
    m_status->setObjectName(QStringLiteral("customStatusLine"));
    col->addWidget(m_status);
    column()->addWidget(card);

    m_tip = new ChannelTip("info_outline", widget());
    column()->addWidget(m_tip);
    m_format = new ChannelLinkButton("code", QStringLiteral("数据格式"), "chevron_right", widget());
    m_format->setObjectName(QStringLiteral("webhookFormatLink"));
    // The link has a fixed width, and without the alignment the layout would centre it in the
    // column.
    column()->addWidget(m_format, 0, Qt::AlignLeft);
    column()->addStretch(1);

    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { m_state.setCustomEnabled(on); });
    // Reacts to the user's edits; a setText() from code doesn't reach the state this way.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setCustomWebhook(text); });
    connect(m_test, &QAbstractButton::clicked, this, [this] { m_state.testChannel(ChannelKey::Custom, m_field->text()); });
    // window() is asked at the click, so the dialog gets the window the page is in at that time.
    connect(m_format, &QAbstractButton::clicked, this, [this] { showWebhookFormatDialog(window()); });
    sync();
}

QLineEdit* CustomApiPage::addressField() const
{
    return m_field;
}

// Reads the switch and the verified mark from the state but the presence of an address from the
// field, and doesn't write the field's text.
void CustomApiPage::sync()
{
    const ThemeTokens& t = ThemeTokens::current();
    const DeliveryChannelValues& v = m_state.values();
    m_icon->setColor(t.primary);
    styleLabel(m_title, t.bodyFont(15, 700), t.text);
    m_title->setText(localizeText(QStringLiteral("API URL (HTTP POST)")));
    const bool verified = m_state.customVerified();
    m_check->setColor(t.success);
    m_check->setVisible(verified);
    m_switch->setValueQuietly(v.customEnabled);
    m_field->setPlaceholderText(QStringLiteral("https://your-server.example.com/webhook"));
    m_test->setBusy(m_state.isBusy(ChannelKey::Custom));
    // With no address there is nothing to report on, so the line is hidden whichever message is
    // set below.
    m_status->setVisible(!m_field->text().isEmpty());
    // The check icon and this line use the same value, so both change together: the success colour
    // and message once verified, otherwise the accent colour and the request to test.
    if (verified) {
        styleLabel(m_status, t.bodyFont(12, 600), t.success);
        m_status->setText(localizeText(QStringLiteral("✓ 接口连通正常，预警消息将实时 POST 推送至该地址")));
    } else {
        styleLabel(m_status, t.bodyFont(12, 600), t.accent);
        m_status->setText(localizeText(QStringLiteral("* 接口已更改，请点击右侧【测试】验证连通性")));
    }
    m_tip->setText(localizeText(QStringLiteral("预警触发时，系统将通过 HTTP POST 实时将包含标的代码、信号等 JSON 数据推送至该地址。")));
}

} // namespace tavo
