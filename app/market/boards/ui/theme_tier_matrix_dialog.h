#pragma once
// 题材梯队全景: the large dialog that shows one theme's tier ladder, opened from the limit-up ladder
// board and the market page. Its frame: a black barrier at 65 % named
// "ThemeTierLadderDialogDismiss", 0.88 × 0.85 of the main window within limits, the title
// "【" + name + "】题材梯队全景" (following the name of each ladder that arrives, when not empty)
// and a close button; its body the theme tier matrix.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QStringList>
#include <optional>

class QLabel;

namespace tavo {

class ThemeTierMatrix;

class ThemeTierMatrixDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 220;
    static constexpr int kShadowRoom = 24;

    ThemeTierMatrixDialog(QWidget* context, const QString& name, const QString& symbol, std::optional<QString> date,
                          std::optional<QStringList> choices);

    // The given name, else the first choice, else "低空经济".
    static QString themeNameFor(const QString& name, const std::optional<QStringList>& choices);
    // The card for a main window of that size.
    static QSize cardSize(const QSize& window);

    // The name in the title.
    const QString& themeName() const { return m_name; }
    const QString& themeSymbol() const { return m_symbol; }
    const std::optional<QString>& date() const { return m_date; }
    const std::optional<QStringList>& choices() const { return m_choices; }
    // As shown (localised).
    QString titleText() const;
    QWidget* card() const { return m_card; }
    ThemeTierMatrix* matrix() const { return m_matrix; }

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    QString m_name;
    QString m_symbol;
    std::optional<QString> m_date;
    std::optional<QStringList> m_choices;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    ThemeTierMatrix* m_matrix = nullptr;
};

// Plays the light haptic and opens the dialog; it deletes itself when closed.
ThemeTierMatrixDialog* showThemeTierMatrixDialog(QWidget* context, const QString& name, const QString& symbol,
                                                 const std::optional<QString>& date,
                                                 const std::optional<QStringList>& choices = std::nullopt);

} // namespace tavo
