/*
 * Shows a web page under the app's own top bar, or hands the address on when that cannot be done.
 * openInAppWebPage tries a pushed page, then a separate web page window, then the browser. The
 * page itself also copes with getting no web view: it launches the browser and shows a message
 * instead. Back button and back keys both end in handleBack, so they treat the page's history
 * alike.
 */
#include "widgets/ui/in_app_web_page.h"

#include "platform/logger.h"
#include "base/ui_presenter.h"
#include "platform/url_launcher.h"
#include "platform/web_page_window.h"
#include "platform/web_view.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/page_navigator.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

const char* const InAppWebPage::kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

namespace {
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            p.setPen(hasFocus() ? QPen(t.primary, 1.5) : Qt::NoPen);
            p.setBrush(withAlpha(t.text, 18));
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // The 20 px icon sits in the middle of the 36 px button: 8 + 20 + 8.
        paintMaterialIcon(p, QRectF(8, 8, 20, 20), "arrow_back", t.text);
    }
};

// Paints the title itself instead of using a label; the back button is a child laid out on top of
// it.
class TopBar : public QWidget {
public:
    TopBar(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {}
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.fillRect(rect(), t.subtleSurface);
        p.fillRect(QRectF(0, height() - 1, width(), 1), t.divider);
        p.setPen(t.text);
        p.setFont(t.titleFont(16, 600));
        // The text starts at 58, which is the 10 margin, the 36 button and a 12 gap, and stops 16
        // before the right edge. The 74 is 58 + 16, so a bar 400 wide leaves 326 for the title
        // before it is cut with an ellipsis.
        p.drawText(QRectF(58, 0, width() - 74, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(m_title, Qt::ElideRight, width() - 74));
    }

private:
    QString m_title;
};

// The one test of what may open, used by the page and by openInAppWebPage. An invalid address or
// another scheme, such as file: or mailto:, fails it.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

InAppWebPage::InAppWebPage(const QUrl& url, const QString& title, QWidget* parent)
    : QWidget(parent), m_url(url), m_title(title)
{
    setObjectName(QStringLiteral("InAppWebPage"));
    // A QWidget subclass paints a style sheet background only with this attribute, and refresh()
    // sets the page colour that way.
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_bar = new TopBar(title, this);
    m_bar->setFixedHeight(52);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(10, 0, 16, 0);
    m_back = new BackButton(m_bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    connect(m_back, &QAbstractButton::clicked, this, &InAppWebPage::handleBack);
    row->addWidget(m_back);
    row->addStretch(1);
    col->addWidget(m_bar);

    // Only web addresses open here, as in the browser hand-over.
    if (isWebAddress(url)) {
        WebViewOptions options;
        options.userAgent = QString::fromLatin1(kUserAgent);
        options.javaScript = true;
        options.onResourceError = [](const QString& description) { Log::debug(QStringLiteral("WebView Error: ") + description); };
        // The page opens web addresses itself; only a mail address goes to a program outside,
        // through the launcher's own rule. Other schemes (ssh:, smb:, custom ones) open nothing.
        options.onOtherLink = [](const QUrl& link) {
            if (link.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
                UrlLauncher::current().launch(link);
                return;
            }
            // Only the scheme is logged, which keeps the rest of the link out of the log.
            Log::info(QStringLiteral("WebView"), QStringLiteral("link not opened: ") + link.scheme() + QLatin1Char(':'));
        };
        // The page takes the view over as a raw pointer, and the destructor deletes it. It stays
        // null when the factory returns nothing or the address was refused above.
        m_view = WebViewFactory::current().create(url, options, this).release();
    }
    if (m_view) {
        col->addWidget(m_view->widget(), 1);
    } else {
        // No engine here: the browser shows the page, and this page says so.
        m_inBrowser = isWebAddress(url) && UrlLauncher::current().launch(url);
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("webPageMessage"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        col->addWidget(m_message, 1);
    }
    RefreshHub::instance().add(this, this);
    // This has to come last: refresh() uses the bar and the back button without a null check, and
    // fills the message label only if it exists by then.
    refresh();
}

InAppWebPage::~InAppWebPage()
{
    // This runs before the QWidget base destroys its children, so the view goes while its parent
    // page still exists.
    delete m_view; // the widget itself goes with this page
}

void InAppWebPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    setStyleSheet(QStringLiteral("#InAppWebPage { background: %1; }").arg(t.pageBackground.name()));
    m_back->setToolTip(localizeText(QStringLiteral("返回")));
    // The label exists only when there is no web view.
    if (m_message) {
        m_message->setFont(t.bodyFont(14));
        m_message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        m_message->setText(m_inBrowser ? localizeText(QStringLiteral("页面已在浏览器中打开"))
                                       : localizeText(QStringLiteral("无法打开该页面")));
    }
    m_bar->update();
}

void openInAppWebPage(const QUrl& url, const QString& title)
{
    if (!isWebAddress(url)) {
        Log::debug(QStringLiteral("WebView Error: not a web address: ") + url.toString());
        return;
    }
    if (WebViewFactory::current().isAvailable()) {
        PageNavigator::push(new InAppWebPage(url, title));
        return;
    }
    // The address is captured by value because the window's callback may run after this function
    // has returned and its reference is gone.
    auto inBrowser = [url] {
        if (UrlLauncher::current().launch(url))
            showToast(ToastKind::Info, QStringLiteral("页面已在浏览器中打开"));
        else
            showToast(ToastKind::Info, QStringLiteral("无法打开该页面"));
    };
    if (WebPageWindow* window = WebPageWindow::current()) {
        // The theme is passed as it is now. If the window reports that it was not shown, the
        // browser is the last resort.
        window->open(url, title, ThemeTokens::current().dark, [inBrowser](bool shown) {
            if (!shown)
                inBrowser();
        });
        return;
    }
    inBrowser();
}

void InAppWebPage::handleBack()
{
    // After a step back in the history the page stays open; only a view without history, or no
    // view at all, lets it close.
    if (m_view && m_view->canGoBack()) {
        m_view->goBack();
        return;
    }
    PageNavigator::pop(this);
}

void InAppWebPage::keyPressEvent(QKeyEvent* event)
{
    // The system's back actions behave as the back button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back || event->matches(QKeySequence::Back)) {
        // The key stops here and is not given to the base class, which would ignore it and let a
        // parent act on it too.
        handleBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavo
