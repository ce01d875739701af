#pragma once
// The market page's paged body: one page per visible tab side by side, sliding from page to page
// (it cannot be swiped). Each page is a KeepAliveTabBody, built the first time it comes into
// view and kept afterwards, also while its tab is switched off, so a tab keeps its scroll
// positions, filters and selections.
#include "market/overview/market_page_state.h"

#include <QHash>
#include <QMargins>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

// One tab's body, named by its page key ("tab_market_money_flow").
class KeepAliveTabBody : public QWidget {
    Q_OBJECT
public:
    KeepAliveTabBody(const QString& pageKey, QWidget* body, const QMargins& margins, QWidget* parent = nullptr);
    QString pageKey() const { return objectName(); }
    QWidget* body() const { return m_body; }

private:
    QWidget* m_body;
};

class PagedTabBody : public QWidget, public TabPageController {
    Q_OBJECT
public:
    struct Page {
        QString key; // the page key
        std::function<QWidget*()> build;
        QMargins margins;
    };

    static constexpr int kSwitchMs = 220;

    explicit PagedTabBody(QWidget* parent = nullptr);

    // The pages in tab order, standing on `index` at once. Bodies already built are kept.
    void setPages(const QList<Page>& pages, int index);
    QStringList pageKeys() const;
    // Where the body stands, in pages (fractional while it slides).
    double position() const { return m_position; }
    bool isAnimating() const;
    // The built body of a page key, or none.
    KeepAliveTabBody* builtPage(const QString& key) const { return m_built.value(key); }
    int builtCount() const { return int(m_built.size()); }

    void animateToPage(int index, std::function<void()> finished) override;
    void jumpToPage(int index) override;

Q_SIGNALS:
    // The page nearest to the viewport changed (also while sliding).
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPosition(double position);
    void place();
    void finishSwitch();
    KeepAliveTabBody* ensureBuilt(int index);

    QList<Page> m_pages;
    QHash<QString, KeepAliveTabBody*> m_built;
    double m_position = 0;
    int m_reported = 0;
    QVariantAnimation* m_anim = nullptr;
    std::function<void()> m_finished;
};

} // namespace tavo
