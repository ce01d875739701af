#pragma once
// The canvas layout's explanation: a dialog with content 480 wide, the four rule sets as
// sentences taken once when it opens, "复制解读" (five lines for a chat or a note) and "我知道了".
#include "strategy/editor/strategy_explanation.h"
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QList>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace tavo {

class ExplanationCard;
class GradientButton;

class StrategyExplanationDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 480;

    StrategyExplanationDialog(QWidget* context, const RuleTrees& trees, const QString& name, bool dark);

    // Plays the light haptic and presents a new dialog over the context's window.
    static StrategyExplanationDialog* show(QWidget* context, const RuleTrees& trees, const QString& name, bool dark);

    const StrategyExplanation& texts() const { return m_texts; }
    QString copyText() const;
    // Plays the haptic, writes the copy text to the clipboard and says so in a toast.
    void copyToClipboard();

    QPushButton* copyButton() const { return m_copy; }
    GradientButton* doneButton() const { return m_done; }
    QAbstractButton* closeButton() const { return m_close; }
    QList<ExplanationCard*> cards() const { return m_cards; }
    QWidget* content() const { return m_content; }

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    StrategyExplanation m_texts;
    QString m_name;
    bool m_dark;
    QWidget* m_card = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_copy = nullptr;
    GradientButton* m_done = nullptr;
    QAbstractButton* m_close = nullptr;
    QList<ExplanationCard*> m_cards;
};

} // namespace tavo
