/*
 * Builds the market section and ties one shared state to the header and the paged body. Page
 * changes in the body go to the state, and its changed signal comes back through syncPages, which
 * rebuilds the page list only when the keys differ. The wiring and first sync come before start(),
 * so whatever starting changes meets connected widgets.
 */
#include "market/ui/market_page.h"

#include "market/overview/market_page_state.h"
#include "market/ui/market_page_header.h"
#include "market/ui/market_tab_bodies.h"
#include "market/ui/paged_tab_body.h"
#include "theme/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

MarketPage::MarketPage(ApiGet get, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MarketPage"));
    m_state = new MarketPageState(std::move(get), this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_header = new MarketPageHeader(*m_state, this);
    col->addWidget(m_header);
    m_body = new PagedTabBody(this);
    m_body->setObjectName(QStringLiteral("marketTabBody"));
    col->addWidget(m_body, 1);
    m_state->setPageController(m_body);
    connect(m_body, &PagedTabBody::pageChanged, this, [this](int index) { m_state->onPageChanged(index); });
    connect(m_state, &MarketPageState::changed, this, [this] { syncPages(); });
    syncPages();
    RefreshHub::instance().add(this, this);
    m_state->start();
}

MarketPage::~MarketPage()
{
    // Late answers and the pager's last callbacks find the state gone quiet.
    m_state->dispose();
}

void MarketPage::syncPages()
{
    const QList<MarketTab> tabs = m_state->visibleTabs();
    QStringList keys;
    for (const MarketTab& t : tabs)
        keys << marketPageKey(t.key);
    // This runs on each changed signal, so equal keys must leave the existing pages alone. Only
    // keys are compared, in order.
    if (keys == m_body->pageKeys())
        return;
    QList<PagedTabBody::Page> pages;
    for (const MarketTab& t : tabs) {
        // Copied because the factory lambda may run after this loop's tabs list is gone.
        const QString tabKey = t.key;
        pages.append({marketPageKey(tabKey), [this, tabKey] { return createMarketTabBody(tabKey, *m_state); },
                      marketTabMargins(tabKey)});
    }
    // A changed tab list stands on the tab index at once: no slide.
    m_body->setPages(pages, std::clamp(m_state->tabIndex(), 0, int(tabs.size()) - 1));
}

void MarketPage::refresh()
{
    syncPages();
    update();
}

void MarketPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::current().pageBackground);
}

} // namespace tavo
