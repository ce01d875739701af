/*
 * Builds the card with the code square and the status texts, and keeps them in step with the
 * WechatQrLogin it owns. Each changed() signal runs onStateChanged(), which reloads the code image
 * if its address moved, restarts the fade and rewrites the texts. WechatQrArea holds no state: it
 * paints from the dialog's login, image, fade, spin and pulse values, so whoever changes one of
 * them must also update the area. A confirmed code is stored first and then closes the dialog as
 * accepted. In the other direction, a closed dialog closes the login, which ends its requests.
 */
#include "account/ui/wechat_qr_login_dialog.h"

#include "widgets/ui/icon_button.h"
#include "widgets/ui/frosted_card.h"
#include "account/ui/sign_in_controls.h"
#include "widgets/ui/dialog_header.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/overlay_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

namespace tavo {

namespace {
const QColor kWechatGreen(0x07, 0xC1, 0x60);
constexpr int kQrTransitionMs = 250;
constexpr int kFadeMs = 240;
// Half a pulse: the animation runs for twice this, 2800 ms, to swell and shrink once.
constexpr int kPulseMs = 1400;
} // namespace

// The white square with the QR code, or what stands for it in the other states.
class WechatQrArea : public QWidget {
public:
    // The dialog is the parent only at first, since the constructor then moves the area into the
    // card. The area therefore keeps its own pointer and doesn't go through parentWidget().
    explicit WechatQrArea(WechatQrLoginDialog* dialog) : QWidget(dialog), m_dialog(dialog)
    {
        setFixedSize(WechatQrLoginDialog::kQrSize, WechatQrLoginDialog::kQrSize);
    }

    // Decides both whether a click fetches a new code and whether onStateChanged() shows the hand
    // cursor, so the two agree. paintEvent() has to draw the overlay for the same two states.
    bool overlayShown() const
    {
        const auto s = m_dialog->m_login->status();
        return s == WechatQrStatus::Expired || s == WechatQrStatus::Error;
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The whole overlay refreshes the code.
        if (overlayShown() && e->button() == Qt::LeftButton)
            m_dialog->m_login->fetchQrCode();
    }

    void paintEvent(QPaintEvent*) override
    {
        const WechatQrLogin& login = *m_dialog->m_login;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Inset by half a pixel, so the 1 px edge drawn last covers whole pixels: the 220 px
        // square gives 0.5 to 219.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(r, 16, 16);
        p.fillPath(clip, Qt::white);
        p.setClipPath(clip);
        // Set after the white ground is filled, so a state change fades in only the contents while
        // the square itself stays solid.
        p.setOpacity(m_dialog->m_fade);
        const QPointF c = r.center();
        QFont f = ThemeTokens::current().bodyFont(13, 500);
        p.setFont(f);
        switch (login.status()) {
        case WechatQrStatus::Loading: {
            drawSpinner(p, QPointF(c.x(), c.y() - 14), 16, kWechatGreen, 3, m_dialog->m_spin);
            p.setPen(QColor(0x71, 0x80, 0x96));
            p.drawText(QRectF(0, c.y() + 12, width(), 24), Qt::AlignCenter, localizeText(QStringLiteral("正在生成二维码...")));
            break;
        }
        case WechatQrStatus::Ready:
            // Ready only means that the code is known; its image is fetched separately. So there
            // are three cases here: the image failed, it is there, or it is still loading and a
            // paler spinner turns.
            if (m_dialog->m_imageFailed) {
                paintMaterialIcon(p, QRectF(c.x() - 28, c.y() - 28, 56, 56), "broken_image", QColor(0xA0, 0xAE, 0xC0));
            } else if (!m_dialog->m_image.isNull()) {
                // Fits the image into the square less 6 px on each side and keeps its proportions:
                // the box is 219 - 12 = 207, so a 400 x 400 image is drawn 207 x 207.
                const QSizeF s = QSizeF(m_dialog->m_image.size()).scaled(r.size() - QSizeF(12, 12), Qt::KeepAspectRatio);
                p.drawImage(QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()), m_dialog->m_image);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                // A white disc 40 px wide goes under the 26 px mark, so the code's pattern doesn't
                // show through around it.
                p.drawEllipse(c, 20, 20);
                paintMaterialIcon(p, QRectF(c.x() - 13, c.y() - 13, 26, 26), "wechat", kWechatGreen);
            } else {
                drawSpinner(p, c, 14, withOpacity(kWechatGreen, 0.6), 3, m_dialog->m_spin);
            }
            break;
        case WechatQrStatus::Scanned: {
            // Grows from 1 to 1.08 with the pulse, which takes the circle's radius from 34 to
            // 36.72. The origin is moved to the circle's centre first, otherwise the scaling would
            // also shift it; restore() keeps the texts below at their normal size.
            const qreal scale = 1 + 0.08 * m_dialog->m_pulse;
            p.save();
            p.translate(c.x(), c.y() - 26);
            p.scale(scale, scale);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(kWechatGreen, 0.12));
            p.drawEllipse(QPointF(0, 0), 34, 34);
            paintMaterialIcon(p, QRectF(-18, -18, 36, 36), "phonelink", kWechatGreen);
            p.restore();
            p.setPen(QColor(0x2D, 0x37, 0x48));
            p.setFont(ThemeTokens::current().bodyFont(15, 700));
            p.drawText(QRectF(0, c.y() + 18, width(), 24), Qt::AlignCenter, localizeText(QStringLiteral("扫码成功")));
            p.setFont(f);
            p.setPen(QColor(0x71, 0x80, 0x96));
            p.drawText(QRectF(0, c.y() + 44, width(), 22), Qt::AlignCenter, localizeText(QStringLiteral("请在手机微信上确认登录")));
            break;
        }
        case WechatQrStatus::Success:
            paintMaterialIcon(p, QRectF(c.x() - 30, c.y() - 48, 60, 60), "check_circle", kWechatGreen);
            p.setPen(QColor(0x2D, 0x37, 0x48));
            p.drawText(QRectF(0, c.y() + 20, width(), 24), Qt::AlignCenter, localizeText(QStringLiteral("授权成功，正在登录...")));
            break;
        case WechatQrStatus::Expired:
        case WechatQrStatus::Error: {
            // The overlay darkens the old code, where there is one.
            if (!m_dialog->m_image.isNull()) {
                // An expired code keeps its uuid and so its image address, which is why the old
                // image is still held here. When fetching a code fails, the uuid was cleared
                // before and the overlay lies on plain white.
                const QSizeF s = QSizeF(m_dialog->m_image.size()).scaled(r.size() - QSizeF(12, 12), Qt::KeepAspectRatio);
                p.drawImage(QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()), m_dialog->m_image);
            }
            p.fillRect(r, QColor(0, 0, 0, 199));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 46));
            p.drawEllipse(QPointF(c.x(), c.y() - 34), 26, 26);
            paintMaterialIcon(p, QRectF(c.x() - 15, c.y() - 49, 30, 30), "refresh", Qt::white);
            p.setPen(Qt::white);
            p.setFont(ThemeTokens::current().bodyFont(14, 600));
            // Expired is set without a message and gets the default text; the Error states bring
            // their own.
            const QString message = login.errorMessage().value_or(QStringLiteral("二维码已过期"));
            p.drawText(QRectF(12, c.y() + 4, width() - 24, 40), Qt::AlignCenter | Qt::TextWordWrap, localizeText(message));
            p.setFont(ThemeTokens::current().bodyFont(12));
            p.setPen(QColor(255, 255, 255, 190));
            p.drawText(QRectF(0, c.y() + 46, width(), 20), Qt::AlignCenter, localizeText(QStringLiteral("点击此处重新刷新")));
            break;
        }
        }
        // The edge is drawn at full opacity so that it doesn't blink with each fade, and without
        // the clip, which runs along the middle of the line and would cut off its outer half.
        p.setOpacity(1);
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 26), 1));
        p.drawRoundedRect(r, 16, 16);
    }

private:
    WechatQrLoginDialog* m_dialog;
};

// Builds the widgets, then the animations, then the connections, and fetches the first code at the
// end. That order matters because fetchQrCode() emits changed() before it returns, and
// onStateChanged() uses the area, the labels and the fade animation.
WechatQrLoginDialog::WechatQrLoginDialog(QWidget* context)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 153), QStringLiteral("Dismiss"), kQrTransitionMs, true, std::nullopt}),
      m_login(new WechatQrLogin(this)), m_images(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("WechatQrLoginDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 24, 16, 24);
    auto* card = new FrostedCard(20, this);
    card->setFillOpacity(0.97, 0.96);
    m_card = card;
    const QWidget* host = overlayHostWindow(context);
    const int hostWidth = host ? host->width() : 1440;
    // Leaves the 16 px margin on both sides in a narrow window: a width of 320 gives a card of
    // 288, while 392 and more give the full 360. Without a host window the assumed 1440 also ends
    // at 360.
    card->setFixedWidth(qMin(kMaxCardWidth, hostWidth - 32));
    outer->addWidget(card);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(22, 18, 18, 22);
    col->setSpacing(0);
    auto* header = new DialogHeader("wechat", [] { return kWechatGreen; }, QStringLiteral("微信扫码登录"),
                                          QStringLiteral("关闭 (Esc)"), card);
    m_close = header->closeButton();
    connect(header, &DialogHeader::closeRequested, this, [this] { dismiss(); });
    col->addWidget(header);
    col->addSpacing(18);
    m_area = new WechatQrArea(this);
    m_area->setParent(card);
    col->addWidget(m_area, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    m_status = new QLabel(card);
    // Server and state texts are shown as they are, never as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_statusIcon = new QLabel(card);
    m_statusIcon->setFixedSize(16, 16);
    m_statusIcon->setPixmap(materialIcon("qr_code_scanner", kWechatGreen).pixmap(14, 14));
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addStretch(1);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    col->addLayout(statusRow);
    col->addSpacing(6);
    m_sub = new QLabel(card);
    m_sub->setTextFormat(Qt::PlainText);
    m_sub->setAlignment(Qt::AlignCenter);
    col->addWidget(m_sub);
    setAnimatedWidget(card);

    // Rises to 1 at half time and falls back to 0, so the endless loop joins without a jump. It
    // runs in every state, but only Scanned shows the pulse and repaints for it.
    m_pulseAnim = new QVariantAnimation(this);
    m_pulseAnim->setDuration(2 * kPulseMs);
    m_pulseAnim->setKeyValueAt(0, 0.0);
    m_pulseAnim->setKeyValueAt(0.5, 1.0);
    m_pulseAnim->setKeyValueAt(1, 0.0);
    m_pulseAnim->setEasingCurve(QEasingCurve::InOutSine);
    m_pulseAnim->setLoopCount(-1);
    connect(m_pulseAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pulse = v.toDouble();
        if (m_login->status() == WechatQrStatus::Scanned)
            m_area->update();
    });
    // Repaints only while a spinner is on show. The condition mirrors the spinner cases in
    // paintEvent(); a spinner added there for another state would stand still unless it is added
    // here too.
    m_spinAnim = makeSpinnerAnimation(this, [this](double a) {
        m_spin = a;
        const auto s = m_login->status();
        if (s == WechatQrStatus::Loading || (s == WechatQrStatus::Ready && !hasImage() && !m_imageFailed))
            m_area->update();
    });
    m_fadeAnim = new QVariantAnimation(this);
    m_fadeAnim->setDuration(kFadeMs);
    m_fadeAnim->setStartValue(0.0);
    m_fadeAnim->setEndValue(1.0);
    connect(m_fadeAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toDouble();
        m_area->update();
    });

    connect(m_login, &WechatQrLogin::changed, this, &WechatQrLoginDialog::onStateChanged);
    // The code is stored before the close, because handlers of closed() read it through code(). A
    // confirmation that arrives when the dialog is already closing is dropped, so it can't replace
    // the result of that close.
    connect(m_login, &WechatQrLogin::confirmed, this, [this](const QString& code) {
        if (isClosing())
            return;
        m_code = code;
        closeWithResult(QDialog::Accepted);
    });
    // The connection is kept so that the destructor can cut this one handler and leave the other
    // listeners of closed() connected.
    m_closedHandler = connect(this, &BarrierDialog::closed, this, [this] { m_login->close(); });

    RefreshHub::instance().add(this, this);
    refresh();
    m_pulseAnim->start();
    m_spinAnim->start();
    m_login->fetchQrCode();
    // The dialog takes the focus itself, so that Escape reaches keyPressEvent().
    setFocus();
}

WechatQrLoginDialog::~WechatQrLoginDialog()
{
    // The base still reports the close from its destructor, and the login and the animations go
    // after this part of the dialog: none of them may reach it any more.
    disconnect(m_closedHandler);
    m_login->disconnect(this);
    m_pulseAnim->disconnect(this);
    m_spinAnim->disconnect(this);
    m_fadeAnim->disconnect(this);
    m_login->close();
    // The abort ends in the finished handler with a cancelled error, and the handler returns
    // before it touches the image or the area.
    if (m_imageReply)
        m_imageReply->abort();
}

QWidget* WechatQrLoginDialog::qrArea() const { return m_area; }

void WechatQrLoginDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    BarrierDialog::keyPressEvent(event);
}

// The line under the code. Expired has a fixed text and Error the login's message; the other
// states show the login's hint, or a default if there is none. After a declined scan, for example,
// the state is Ready but the hint replaces the usual request to scan.
QString WechatQrLoginDialog::statusText() const
{
    const auto& hint = m_login->statusHint();
    switch (m_login->status()) {
    case WechatQrStatus::Scanned:
        return localizeText(hint.value_or(QStringLiteral("请在微信客户端点击【允许】")));
    case WechatQrStatus::Expired:
        return localizeText(QStringLiteral("二维码已失效，请点击二维码刷新"));
    case WechatQrStatus::Error:
        return localizeText(m_login->errorMessage().value_or(QStringLiteral("网络异常，请重试")));
    case WechatQrStatus::Loading:
    case WechatQrStatus::Ready:
    case WechatQrStatus::Success:
        break;
    }
    return localizeText(hint.value_or(QStringLiteral("请使用微信【扫一扫】完成登录")));
}

// Runs for each change the login reports, including one that alters only the hint. A new fetch
// clears the uuid, so the address becomes empty and loadImage() drops the old image already in
// Loading.
void WechatQrLoginDialog::onStateChanged()
{
    if (m_login->qrImageUrl() != m_imageUrl)
        loadImage();
    // Stopped first, because start() does nothing on a running animation. With m_fade at 0 the new
    // contents begin invisible, even when the change comes in the middle of an earlier fade.
    m_fadeAnim->stop();
    m_fade = 0;
    m_fadeAnim->start();
    m_area->setCursor(m_area->overlayShown() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refresh();
}

// Replaces the image with the one at the login's current address. The old image and its failure
// mark go at once, so the area shows the spinner until the answer comes; an empty address leaves
// it without image or request.
void WechatQrLoginDialog::loadImage()
{
    if (m_imageReply)
        m_imageReply->abort();
    m_image = QImage();
    m_imageFailed = false;
    m_imageUrl = m_login->qrImageUrl();
    if (m_imageUrl.isEmpty())
        return;
    QNetworkRequest request(m_imageUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(WechatQrLogin::kUserAgent));
    request.setTransferTimeout(WechatQrLogin::kReceiveTimeoutMs);
    QNetworkReply* reply = m_images->get(request);
    m_imageReply = reply;
    const QUrl url = m_imageUrl;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        // An image for an earlier address is ignored. The cancelled test is needed as well: the
        // abort() at the top of loadImage() arrives here while m_imageUrl still holds the old
        // address, so the address test alone would let it through.
        if (url != m_imageUrl || reply->error() == QNetworkReply::OperationCanceledError)
            return;
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        // A network error and data that can't be decoded both leave the image null, so one test
        // marks either as failed.
        m_image = image;
        m_imageFailed = image.isNull();
        m_area->update();
    });
}

// Sets everything that depends on theme, language or login state, so it serves the refresh hub as
// well as onStateChanged(). The base style is muted text at weight 500, and the switch lists only
// the states that differ.
void WechatQrLoginDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();

    QColor ink = t.textMuted;
    int weight = 500;
    switch (m_login->status()) {
    case WechatQrStatus::Scanned: ink = kWechatGreen; weight = 700; break;
    case WechatQrStatus::Expired: ink = QColor(0xF5, 0x9E, 0x0B); break;
    case WechatQrStatus::Error: ink = t.error; break;
    default: break;
    }
    m_status->setFont(t.bodyFont(13.5, weight));
    setInk(m_status, ink);
    // In the ready state a small scanner mark stands before the text.
    m_statusIcon->setVisible(m_login->status() == WechatQrStatus::Ready);
    m_status->setText(statusText());
    m_sub->setFont(t.bodyFont(11.5));
    setInk(m_sub, withOpacity(t.textMuted, 0.8));
    m_sub->setText(localizeText(QStringLiteral("安全快捷 · 资产与自选数据全端实时同步")));
    m_card->update();
    m_area->update();
}

WechatQrLoginDialog* showWechatQrLoginDialog(QWidget* context, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new WechatQrLoginDialog(context);
    // Connected before present(), so that no close is missed. A non-empty done hears of the close
    // either way.
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [dialog, done](std::optional<int> result) {
        if (!done)
            return;
        // The result is tested first, so code() is read only after an accepted close. Any other
        // ending, or an empty code, reports nothing.
        if (result && *result == QDialog::Accepted && !dialog->code().isEmpty())
            done(dialog->code());
        else
            done(std::nullopt);
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
