#pragma once
// "合规与法律公示": the built-in legal notices in two tabs, the disclaimer ("免责声明") and the risk
// notice ("风险提示"). Read-only; nothing is recorded, and every opening starts at the asked tab.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QList>

class QAbstractButton;
class QStackedWidget;

namespace tavo {

struct LegalNoticeItem {
    int number = 0;
    QString heading; // localised when the items are built
    QString body;
};

// The items of tab 0 (disclaimer) or 1 (risk notice), localised now; the help e-mail address in
// the fourth disclaimer item is not converted.
QList<LegalNoticeItem> legalNoticeItems(int tab);

class LegalDocumentDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kMaxHeight = 580;

    LegalDocumentDialog(QWidget* context, int initialTab);

    int currentTab() const;
    void setCurrentTab(int tab);
    QAbstractButton* tabButton(int tab) const;
    QAbstractButton* acknowledgeButton() const { return m_ack; }
    QAbstractButton* closeButton() const { return m_close; }
    // The texts shown in a tab, heading then body per item.
    QStringList shownTexts(int tab) const;

    void refresh() override;

private:
    void rebuildLists();

    QList<QAbstractButton*> m_tabs;
    QStackedWidget* m_pages;
    QAbstractButton* m_ack;
    QAbstractButton* m_close;
};

void showLegalDocumentDialog(QWidget* context, int tab);

} // namespace tavo
