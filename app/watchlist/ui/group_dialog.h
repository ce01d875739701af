#pragma once
// The card the watchlist's group dialogs are built in: a title row (an optional icon and a
// 16-point bold title of at most two lines), the dialog's own body, and the buttons "取消" and
// a filled primary button at the bottom right. A tap outside the card dismisses it.
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/barrier_dialog.h"

#include <QScrollArea>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavo {

class ElidedLabel;
class SurfaceCard;

class GroupDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    // contentWidth: the width of the body inside the card's padding.
    GroupDialog(QWidget* context, const QString& objectName, int contentWidth);

    ElidedLabel* titleLabel() const { return m_title; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* primaryButton() const { return m_primary; }
    int contentWidth() const { return m_contentWidth; }
    // A request of the dialog is on its way; its primary button is off meanwhile.
    bool isSaving() const { return m_saving; }

    // Restyles the frame and calls refreshContent().
    void refresh() final;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QVBoxLayout* body() const { return m_body; }
    // Texts in simplified Chinese; shown through localizeText.
    void setTitle(std::optional<MaterialIconName> icon, const QString& title);
    // A title that is composed when shown (with a name in it, say).
    void setTitle(std::optional<MaterialIconName> icon, std::function<QString()> title);
    void setPrimaryText(const QString& text);
    // The dialog's own texts and colours, after the frame's.
    virtual void refreshContent() {}
    // Sends a request (request calls its argument with the outcome) while the primary button is
    // off. On success the dialog closes and saved runs; on failure it stays open with what was
    // entered. Nothing runs once the dialog is closing or gone.
    void save(const std::function<void(std::function<void(bool)> done)>& request, std::function<void()> saved);

private:
    void setSaving(bool saving);

    bool m_saving = false;
    int m_contentWidth;
    SurfaceCard* m_card = nullptr;
    QLabel* m_icon = nullptr;
    ElidedLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
    std::optional<MaterialIconName> m_iconGlyph;
    std::function<QString()> m_titleText;
    QString m_primaryText;
};

// A scrolling list that is as high as its rows, up to a cap.
class CappedScrollArea : public QScrollArea {
    Q_OBJECT
public:
    CappedScrollArea(QWidget* content, int maxHeight, QWidget* parent = nullptr);
    int maxListHeight() const { return m_maxHeight; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_maxHeight;
};

} // namespace tavo
