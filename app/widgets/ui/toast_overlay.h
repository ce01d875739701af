#pragma once
// The toast overlay: one queue of toasts shown one at a time, centred over the main window, each
// fading in for 200 ms, showing for 3000 ms and fading out for 200 ms, 100 ms apart. Nothing
// behind a toast is dimmed and it takes no input. Toasts sit in a small frameless window of
// their own so they also show above open dialogs.
#include "base/refresh_hub.h"
#include "base/toast.h"
#include "base/ui_presenter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace tavo {

// The card of one toast: a frosted rounded panel with the kind's icon and the message.
class ToastView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ToastView(ToastKind type, const QString& message, QWidget* parent = nullptr);

    ToastKind type() const { return m_type; }
    QString message() const { return m_message; }
    // The message as shown (through localizeText).
    QString displayedText() const;
    QColor accentColor() const;
    // The content that lies behind the card, to be shown blurred through it.
    void setBackdrop(const QImage& behind);
    // The whole card fades with this (0..1).
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    // The card inside the widget (the rest is room for the shadow).
    QRect cardRect() const;

    // Room around the card for its shadow.
    static constexpr int kShadowMargin = 18;

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize cardSize() const;
    ToastKind m_type;
    QString m_message;
    QImage m_backdrop;
    qreal m_opacity = 1.0;
};

class ToastOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kDisplayMs = 3000;
    static constexpr std::int64_t kFadeMs = 200;
    static constexpr std::int64_t kIntervalMs = 100;

    static ToastOverlay& instance();
    // Installs the GUI presenter whose toasts this overlay shows (showToast and friends); its
    // loading-overlay calls go to `loadingOverlay` when one is given.
    void install(std::shared_ptr<UiPresenter> loadingOverlay = nullptr);

    void enqueue(ToastKind type, const QString& message);

    // What is on screen now (also during its fades), and what waits.
    bool isShowing() const { return m_current.has_value(); }
    std::optional<ToastKind> currentType() const;
    QString currentMessage() const;
    int pendingCount() const { return int(m_pending.size()); }
    ToastView* currentView() const { return m_view; }
    // The window the toast is centred over.
    QWidget* hostWindow() const { return m_host; }
    // Drops the queue and the toast on screen (tests, shutdown).
    void clear();

Q_SIGNALS:
    void toastShown(tavo::ToastKind type, const QString& message);
    void toastHidden(tavo::ToastKind type, const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        ToastKind type;
        QString message;
    };
    ToastOverlay() = default;
    void startNext();
    void beginFadeOut();
    void finishCurrent();
    void place();
    void fadeTo(qreal opacity);
    void arm(std::int64_t ms, void (ToastOverlay::*step)());

    std::deque<Entry> m_pending;
    std::optional<Entry> m_current;
    bool m_inInterval = false;
    QPointer<ToastView> m_view; // a frameless window of its own
    QPointer<QWidget> m_host;   // the window the toast is centred on
    QPointer<QVariantAnimation> m_fade;
    std::uint64_t m_timer = 0;
};

} // namespace tavo
