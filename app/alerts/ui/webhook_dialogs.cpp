/*
 * Builds three message dialogs on AlertsMessageDialog: a test answer, the format help and an
 * invitation QR code. Each function fills an Options value, creates the dialog from it, adds its
 * own widgets to the content layout in reading order, then presents the dialog and returns it.
 * Text meant for selecting goes into CodeBox, which sizes itself to its lines, and explanatory
 * text goes through plainLabel, which localises it. The copied samples come from the same
 * functions that serve the endpoint test, so this code holds no message format of its own.
 */
#include "alerts/ui/webhook_dialogs.h"

#include "alerts/ui/alerts_message_dialog.h"
#include "alerts/ui/channel_settings_pages.h"
#include "alerts/webhook_test.h"
#include "base/refresh_hub.h"
#include "base/toast.h"
#include "config/wework_settings.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/qr_code_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kWideDialogWidth = 440;

// Selectable monospace text in a tinted box, as high as its lines up to maxHeight.
class CodeBox : public QPlainTextEdit, public Refreshable {
public:
    // The text is set once here, and the height follows from it in refresh(), so maxHeight must be
    // at least 44, the lower bound of the clamp there.
    CodeBox(const QString& text, int maxHeight, QWidget* parent)
        : QPlainTextEdit(text, parent), m_maxHeight(maxHeight)
    {
        // The style sheet in refresh() selects by this name; with another name the box would lose
        // its fill, border and padding.
        setObjectName(QStringLiteral("codeBox"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setFrameShape(QFrame::NoFrame);
        RefreshHub::instance().add(this, this);
        // Gives the box its font, colours and height before it is first shown.
        refresh();
    }

    void refresh() override
    {
        const ThemeTokens& t = ThemeTokens::current();
        // Set before the height is worked out, because the metrics below measure this font.
        setFont(t.monoFont(12));
        setStyleSheet(QStringLiteral("QPlainTextEdit#codeBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px; }")
                          .arg(t.fieldFill.name(QColor::HexArgb), t.text.name(), t.border.name(QColor::HexArgb)));
        // Counts line breaks, not wrapped rows: an empty text is one line, and a long line that
        // wraps adds nothing, so its extra rows are reached by scrolling.
        const int lines = std::max(1, int(toPlainText().count(QLatin1Char('\n'))) + 1);
        // With a line spacing of 15, three lines want 3 × 15 + 26 = 71 pixels, while twenty want
        // 326 and are held at the caller's maximum, beyond which the box scrolls.
        const int wanted = QFontMetrics(font()).lineSpacing() * lines + 26;
        setFixedHeight(std::clamp(wanted, 44, m_maxHeight));
    }

private:
    int m_maxHeight;
};

// Takes the unlocalised text and localises it here, so callers must not do so first. Bold also
// selects the stronger text colour in place of the muted one.
QLabel* plainLabel(const QString& text, QWidget* parent, bool bold = false, bool centred = false)
{
    auto* label = new QLabel(parent);
    // Keeps Qt from detecting markup in the text and rendering it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignHCenter);
    const ThemeTokens& t = ThemeTokens::current();
    label->setFont(t.bodyFont(13, bold ? 700 : 400));
    label->setStyleSheet(QStringLiteral("color: %1;").arg((bold ? t.text : t.textMuted).name()));
    label->setText(localizeText(text));
    return label;
}

} // namespace

AlertsMessageDialog* showWebhookTestResultDialog(QWidget* context, int status, const QString& answerText)
{
    AlertsMessageDialog::Options o;
    o.objectName = QStringLiteral("WebhookTestResult");
    o.width = kWideDialogWidth;
    o.icon = "check_circle";
    // A function rather than a colour, so the theme is read when the colour is asked for.
    o.iconColor = [] { return ThemeTokens::current().success; };
    o.title = QStringLiteral("接口测试成功 (HTTP %1)").arg(status);
    o.text = QStringLiteral("标准预警 JSON 已成功送达。以下为您的接口返回的响应内容 (Response Body)：");
    o.buttons = {{QStringLiteral("确定"), "filled", QStringLiteral("webhookResultOk"), QDialog::Accepted}};
    auto* dialog = new AlertsMessageDialog(context, o);
    // The answer comes from the user's endpoint and may be long or contain markup; the box shows
    // it literally and scrolls past 280 pixels.
    dialog->content()->addWidget(new CodeBox(answerText, 280, dialog->card()));
    dialog->presentWith({});
    return dialog;
}

AlertsMessageDialog* showWebhookFormatDialog(QWidget* context)
{
    AlertsMessageDialog::Options o;
    o.objectName = QStringLiteral("WebhookFormat");
    o.width = kWideDialogWidth;
    o.icon = "code";
    o.title = QStringLiteral("接口数据格式与示例");
    o.buttons = {{QStringLiteral("知道了"), "filled", QStringLiteral("webhookFormatOk"), QDialog::Accepted}};
    auto* dialog = new AlertsMessageDialog(context, o);
    QWidget* card = dialog->card();
    QVBoxLayout* content = dialog->content();
    content->addWidget(plainLabel(QStringLiteral("HTTP POST (Content-Type: application/json)"), card, true));
    content->addWidget(plainLabel(QStringLiteral("包含结构化字段：title(标题)、content(内容)、type(提醒类型)、time(时间)"), card));
    // One value feeds both the box and the copy button, so what is copied is exactly what is
    // shown, even if the language changes meanwhile.
    const QString sample = webhookFormatSample();
    content->addWidget(new CodeBox(sample, 220, card));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* copyJson = new ChannelOutlineButton("content_copy", QStringLiteral("复制 JSON"), card);
    copyJson->setObjectName(QStringLiteral("copyJson"));
    auto* copyPython = new ChannelOutlineButton("code", QStringLiteral("复制 Python 示例"), card);
    copyPython->setObjectName(QStringLiteral("copyPython"));
    row->addWidget(copyJson);
    row->addWidget(copyPython);
    row->addStretch(1);
    content->addLayout(row);
    // The sample is captured by value because this function has returned by the time of a click.
    // The dialog as context object ends the connection with it.
    QObject::connect(copyJson, &QAbstractButton::clicked, dialog, [sample] {
        QGuiApplication::clipboard()->setText(sample);
        showSuccessToast(localizeText(QStringLiteral("已复制 JSON 格式")));
    });
    // The script is built at the click, as it is not displayed in the dialog and needs no copy
    // kept.
    QObject::connect(copyPython, &QAbstractButton::clicked, dialog, [] {
        QGuiApplication::clipboard()->setText(webhookReceiverSample());
        showSuccessToast(localizeText(QStringLiteral("已复制 Python 脚本")));
    });
    content->addWidget(plainLabel(
        QStringLiteral("💡 若接收服务部署在本地电脑或局域网中，可使用内网穿透（如 cpolar、frp）生成公网 URL，确保云端推送正常送达。"), card));
    dialog->presentWith({});
    return dialog;
}

AlertsMessageDialog* showWeworkJoinDialog(QWidget* context)
{
    AlertsMessageDialog::Options o;
    o.objectName = QStringLiteral("WeworkJoin");
    o.width = 320;
    o.icon = "qr_code_2";
    o.title = QStringLiteral("微信/企微扫码加入空间");
    o.buttons = {{QStringLiteral("我知道了"), "filled", QStringLiteral("weworkJoinOk"), QDialog::Accepted}};
    o.buttonsFill = true;
    auto* dialog = new AlertsMessageDialog(context, o);
    QWidget* card = dialog->card();
    auto* qr = new QrCodeView(196, card);
    qr->setObjectName(QStringLiteral("weworkInviteQr"));
    // The invitation address is read once, as the dialog is built.
    qr->setText(WeworkSettings::current().inviteUrl);
    dialog->content()->addSpacing(4);
    // The alignment keeps the layout from stretching the code over the full width of the card.
    dialog->content()->addWidget(qr, 0, Qt::AlignHCenter);
    dialog->content()->addSpacing(4);
    dialog->content()->addWidget(plainLabel(QStringLiteral("由于企业微信安全限制，无法直接在浏览器打开。"), card, true, true));
    dialog->content()->addWidget(plainLabel(
        QStringLiteral("请使用手机微信或企业微信扫描上方二维码，一键加入 Tavo 企微空间。加入成功后关闭此窗口，并进行第二步授权绑定。"), card, false, true));
    dialog->presentWith({});
    return dialog;
}

} // namespace tavo
