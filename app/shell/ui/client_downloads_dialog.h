#pragma once
// "四大平台全端支持": the service's four clients with the one in use marked (none on a build that is
// none of them), and the download page of the web site to copy or open in the browser.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/material_icon.h"

#include <QList>

class QAbstractButton;

namespace tavo {

struct ClientPlatformEntry {
    QString id;
    QString name; // simplified; shown through localizeText
    QString sub;
    MaterialIconName icon;
    bool isCurrent = false;
};

// The id of the client this build is, or empty when it is none of the four (the Linux build).
QString currentClientId();
// The four, the one this build is (if any) marked current.
QList<ClientPlatformEntry> clientPlatformEntries();
// Puts the download page address on the clipboard, with "官网下载链接已复制至剪贴板".
void copyDownloadPageAddress();
// Opens the download page in the browser, or says to copy the address when none opens.
void openDownloadPage();

class ClientDownloadsDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kMaxHeight = 660;

    explicit ClientDownloadsDialog(QWidget* context);
    QAbstractButton* copyButton() const { return m_copy; }
    QAbstractButton* openButton() const { return m_open; }
    QAbstractButton* closeButton() const { return m_close; }
    // The platform cards in display order.
    QList<QWidget*> cards() const { return m_cards; }
    void refresh() override;

private:
    QAbstractButton* m_copy;
    QAbstractButton* m_open;
    QAbstractButton* m_close;
    QList<QWidget*> m_cards;
};

void showClientDownloadsDialog(QWidget* context);

} // namespace tavo
