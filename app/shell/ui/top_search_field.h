#pragma once
// The top bar's search field: a 28 px pill, 248 px wide while it has the focus or holds text,
// else 196 (animated over 150 ms), with a search icon in front and, at its right end, a clear
// button while it holds text or a "Ctrl K" badge while it is unfocused and empty.
#include "base/refresh_hub.h"

#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QVariantAnimation;

namespace tavo {

class TextInputFocusNode;

class TopSearchField : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kNarrowWidth = 196;
    static constexpr int kWideWidth = 248;
    static constexpr int kWidthMs = 150;
    static inline const QString kShortcutBadge = QStringLiteral("Ctrl K");

    explicit TopSearchField(QWidget* parent = nullptr);
    ~TopSearchField() override;

    QLineEdit* edit() const { return m_edit; }
    TextInputFocusNode* focusNode() const { return m_node; }
    QAbstractButton* clearButton() const { return m_clear; }
    bool isBadgeShown() const;
    bool isClearShown() const;
    // The width the field is heading for.
    int targetWidth() const;

    void refresh() override;
    QSize sizeHint() const override { return QSize(width() > 0 ? width() : kNarrowWidth, kHeight); }

Q_SIGNALS:
    void clearClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void sync();
    void applyWidth(int width);

    QLineEdit* m_edit;
    TextInputFocusNode* m_node;
    QAbstractButton* m_clear;
    QVariantAnimation* m_anim;
};

} // namespace tavo
