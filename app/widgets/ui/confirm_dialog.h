#pragma once
// The one question asked before anything that cannot be undone: a small centred card with a
// title, a message and two buttons; for the gravest actions the user types a phrase first.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"
#include "widgets/ui/barrier_dialog.h"

#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tavo {

struct ConfirmDialogOptions {
    QString confirmLabel{};
    QString content{};
    QString title = QStringLiteral("提示");
    bool danger = false;
    // When present and not blank after trimming, typing it enables the confirming button.
    std::optional<QString> confirmPhrase{};
    QString cancelLabel = QStringLiteral("取消");
    // When set, makes the message in place of `content` at every refresh, so it follows the
    // language; shown as it comes: the caller localises its own wording but not the names in it.
    std::function<QString()> localizedContent{};
    // An icon above the title, in iconColor on a round tint of it; none by default.
    MaterialIconName icon{};
    QColor iconColor{};
    // The confirming button's fill in place of the accent (or the red of danger).
    std::optional<QColor> confirmColor{};
};

class ConfirmDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 290;
    static constexpr int kPhraseWidth = 310;
    static constexpr int kTransitionMs = 250;

    ConfirmDialog(QWidget* context, ConfirmDialogOptions options);

    bool requiresPhrase() const;
    // The card's width: 310 with a phrase to type, else 290.
    int cardWidth() const;
    // The distance between the message's lines: 1.45 times its 14 px text under the text scale.
    double contentLineHeight() const;
    QLabel* contentLabel() const { return m_content; }
    QLabel* promptLabel() const { return m_prompt; }
    QWidget* card() const { return m_card; }
    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QLineEdit* phraseField() const { return m_phraseEdit; }
    bool isConfirmEnabled() const;

    void refresh() override;

private:
    void updateEnabled();

    ConfirmDialogOptions m_options;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_content = nullptr;
    QLabel* m_prompt = nullptr;
    QWidget* m_phraseBox = nullptr;
    QLineEdit* m_phraseEdit = nullptr; // only while a phrase is required
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_confirm = nullptr;
};

// Shows the dialog and returns at once. onResult gets true (confirmed), false (cancelled) or
// nothing (closed any other way: Escape, the window closing); it is not called once `receiver`
// is gone. Callers go ahead only on true. The four texts pass through localizeText
// (a localizedContent does not).
ConfirmDialog* showConfirmDialog(QWidget* context, ConfirmDialogOptions options,
    std::function<void(std::optional<bool>)> onResult, QObject* receiver = nullptr);

} // namespace tavo
