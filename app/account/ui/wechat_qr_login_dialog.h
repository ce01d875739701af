#pragma once
// The WeChat QR login dialog: shows the QR code of the open platform, follows the scan and
// closes with the authorisation code once the user confirms on the phone (closed() carries
// Accepted and code() holds it), or without a result when the user closes it.
#include "account/wechat_qr_login.h"
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QImage>
#include <QPointer>

class QAbstractButton;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QVariantAnimation;

namespace tavo {

class WechatQrArea;

class WechatQrLoginDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 360;
    static constexpr int kQrSize = 220;

    explicit WechatQrLoginDialog(QWidget* context);
    ~WechatQrLoginDialog() override;

    WechatQrLogin& login() { return *m_login; }
    // The authorisation code after a confirmed scan.
    const QString& code() const { return m_code; }
    QString statusText() const;
    QLabel* statusLabel() const { return m_status; }
    QAbstractButton* closeButton() const { return m_close; }
    QWidget* qrArea() const;
    // The QR image could not be loaded: the area shows the broken-image icon.
    bool imageFailed() const { return m_imageFailed; }
    bool hasImage() const { return !m_image.isNull(); }
    double pulseValue() const { return m_pulse; }

    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class WechatQrArea;
    void onStateChanged();
    void loadImage();

    WechatQrLogin* m_login;
    QNetworkAccessManager* m_images;
    QPointer<QNetworkReply> m_imageReply;
    QImage m_image;
    QUrl m_imageUrl;
    bool m_imageFailed = false;
    QString m_code;
    QWidget* m_card = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_sub = nullptr;
    QAbstractButton* m_close = nullptr;
    WechatQrArea* m_area = nullptr;
    QVariantAnimation* m_pulseAnim = nullptr;
    QVariantAnimation* m_spinAnim = nullptr;
    QVariantAnimation* m_fadeAnim = nullptr;
    double m_pulse = 0;
    double m_spin = 0;
    double m_fade = 1;
    QMetaObject::Connection m_closedHandler;
};

// Opens the dialog over the context's window; done gets the code, or nothing when it was closed.
WechatQrLoginDialog* showWechatQrLoginDialog(QWidget* context, std::function<void(std::optional<QString>)> done);

} // namespace tavo
