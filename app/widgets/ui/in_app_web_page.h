#pragma once
// One page of the maker's web site inside the application, under the app's own top bar with a
// back button that walks the page's history first and closes the page from its first document.
// Where no web engine can start, the address opens in the browser and the page says so.
#include "base/refresh_hub.h"

#include <QUrl>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tavo {

class WebView;

class InAppWebPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static const char* const kUserAgent;

    // title: already localised.
    InAppWebPage(const QUrl& url, const QString& title, QWidget* parent = nullptr);
    ~InAppWebPage() override;

    // The back button and every attempt to leave the page.
    void handleBack();

    const QUrl& url() const { return m_url; }
    WebView* webView() const { return m_view; }
    // The engine could not start: the address went to the browser.
    bool openedInBrowser() const { return m_inBrowser; }
    QAbstractButton* backButton() const { return m_back; }

    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QUrl m_url;
    QString m_title;
    WebView* m_view = nullptr;
    bool m_inBrowser = false;
    QAbstractButton* m_back;
    QLabel* m_message = nullptr;
    QWidget* m_bar;
};

// Opens url under title the best way this process can: as a pushed page when the web engine runs
// here, else in a web page window of its own process, else in the browser (with a toast saying
// so). Only http(s) addresses open.
void openInAppWebPage(const QUrl& url, const QString& title);

} // namespace tavo
