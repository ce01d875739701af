#pragma once
// The form layout's explanation: a sheet (520 wide, at most 0.8 of the window high) with the four
// rule sets as sentences, taken once when it opens, and "复制解读", which copies them as one text.
#include "strategy/editor/strategy_explanation.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QList>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tavo {

class ExplanationCard;

class StrategyExplanationSheet : public AdaptiveSheetDialog {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 520;
    static constexpr double kHeightFactor = 0.8;

    StrategyExplanationSheet(QWidget* context, const RuleTrees& trees, const QString& name, bool dark);

    // Plays the light haptic and presents a new sheet over the context's window.
    static StrategyExplanationSheet* show(QWidget* context, const RuleTrees& trees, const QString& name, bool dark);

    const StrategyExplanation& texts() const { return m_texts; }
    QString copyText() const;
    // Writes the copy text to the clipboard and says so in a toast.
    void copyToClipboard();

    QPushButton* copyButton() const { return m_copy; }
    QAbstractButton* closeButton() const { return m_close; }
    QList<ExplanationCard*> cards() const { return m_cards; }

    void refresh() override;

private:
    StrategyExplanation m_texts;
    QString m_name;
    bool m_dark;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_copy = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_handle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<ExplanationCard*> m_cards;
};

} // namespace tavo
