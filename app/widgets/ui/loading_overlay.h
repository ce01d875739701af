#pragma once
// The one loading overlay of the app: a child widget over the whole main window that dims it
// (black at 46 %, fading in and out over 200 ms), takes every click and key while it is up, and
// shows a card with a ring turning once a second around a pulsing upward-trend mark and, when
// given, the loading text. Requests with a loading text show it through the UI presenter.
#include "base/refresh_hub.h"
#include "base/ui_presenter.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QVariantAnimation;

namespace tavo {

class LoadingOverlay : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr qreal kDimOpacity = 0.46;
    static constexpr int kFadeMs = 200;
    static constexpr int kTurnMs = 1000;

    // Shows the overlay over the main window with this text (the text of one already up is
    // replaced). Does nothing without a window to cover.
    static void present(const QString& text);
    // Fades the overlay out and removes it, whichever request put it up.
    static void remove();
    // The overlay on screen (also while it fades out), or null.
    static LoadingOverlay* current();
    // The presenter whose loading calls reach this overlay (its toast calls do nothing).
    static std::shared_ptr<UiPresenter> presenter();

    QString text() const { return m_text; }
    // The text as shown (through localizeText); empty when there is none.
    QString displayedText() const;
    // 0 (clear) .. 1 (fully dimmed, the card fully shown).
    qreal fade() const { return m_fade; }
    // The ring's turn in degrees, 0..360, and the mark's pulse, 0..1.
    qreal ringAngle() const;
    qreal pulse() const;
    bool isClosing() const { return m_closing; }
    QRect cardRect() const;

    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LoadingOverlay(QWidget* host);
    void setText(const QString& text);
    void fadeTo(qreal target);

    QString m_text;
    qreal m_fade = 0;
    bool m_closing = false;
    qint64 m_startedMs = 0;
    QPointer<QWidget> m_previousFocus;
    QPointer<QVariantAnimation> m_fadeAnimation;
    QVariantAnimation* m_spin = nullptr;
};

} // namespace tavo
