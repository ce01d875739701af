#pragma once
// The custom endpoint's two dialogs: the answer of a successful direct test, and the message
// format with a sample to copy and a small receiver script.
class QWidget;
class QString;

namespace tavo {

class AlertsMessageDialog;

// "接口测试成功 (HTTP status)" with the answer's body in a selectable monospace box.
AlertsMessageDialog* showWebhookTestResultDialog(QWidget* context, int status, const QString& answerText);
// The fields of the alert message, a sample and the copy buttons.
AlertsMessageDialog* showWebhookFormatDialog(QWidget* context);
// The join dialog of the WeChat Work app: the QR code of the space's invitation.
AlertsMessageDialog* showWeworkJoinDialog(QWidget* context);

} // namespace tavo
