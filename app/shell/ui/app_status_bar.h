#pragma once
// The 28 px bar under the main shell: the server connection, the market sentiment chip (with a
// popup of all four markets while the pointer rests on it), the product name and version, the risk
// note and a running clock. It polls the sentiment during trading time, one request at a time, and
// neither polls nor ticks while the application is in the background.
#include "base/refresh_hub.h"
#include "market/overview/sentiment_point.h"

#include <QMap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

namespace tavo {

class ClockTimer;
class ConnectionProbe;
class SentimentMonitorPopup;

// Where the status bar's items go at one width. The risk note is centred across the bar where
// it fits there, else moved just clear of its neighbours; where even that does not fit, the long
// note gives way to the short one, then the product name goes, then the note.
struct StatusBarLayout {
    QRectF connection;
    QRectF chip;
    bool showsName = false;
    QRectF name;
    QString note; // empty: none
    QRectF noteBox; // warning icon and text
    QRectF clock;   // icon and text
};

class AppStatusBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kNameFromWidth = 960;
    static constexpr int kRiskNoteFromWidth = 820;
    static constexpr int kPopupLeftOfPointer = 140;
    static constexpr int kPopupAboveBottom = 32;
    // The least room between two items of the bar.
    static constexpr int kItemGap = 16;
    static constexpr QRgb kDisconnectedDark = 0xFFFF5252;
    static constexpr QRgb kDisconnectedLight = 0xFFF43F5E;

    explicit AppStatusBar(std::function<void()> onOpenMonitor, QWidget* parent = nullptr);
    ~AppStatusBar() override;

    void setOnOpenMonitor(std::function<void()> open) { m_onOpenMonitor = std::move(open); }
    void fetchSentiment();
    void tickClock();
    void restartSentimentPoll();
    void onApplicationStateChanged(Qt::ApplicationState state);

    const QMap<QString, SentimentPoint>& samples() const { return m_samples; }
    bool isRequestInFlight() const { return m_inFlight; }
    bool isInForeground() const { return m_foreground; }
    int pollPeriodSeconds() const { return m_pollPeriod; }
    int pollRestarts() const { return m_pollRestarts; }
    // Fetches asked for by the poll timer and by a return to the foreground.
    int pollFetches() const { return m_pollFetches; }
    QString clockText() const { return m_clockText; }
    // Asks the server whether it is back while the indicator says "服务已断开".
    ConnectionProbe* connectionProbe() const { return m_probe; }
    QString versionText() const { return m_version; }
    QString connectionText() const;
    QString chipText() const;
    // What the bar shows at its current width.
    bool showsProductName() const { return layoutItems().showsName; }
    // Empty below 820 px (and where no note fits).
    QString riskNoteText() const { return layoutItems().note; }
    StatusBarLayout layoutItems() const;
    QRect chipRect() const;
    SentimentMonitorPopup* popup() const { return m_popup; }

    void refresh() override { update(); }
    QSize sizeHint() const override { return QSize(1200, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pointerEnteredChip(const QPoint& globalPos);
    void removePopup();
    void applyAnswer(const Json& data);

    std::function<void()> m_onOpenMonitor;
    QMap<QString, SentimentPoint> m_samples;
    bool m_inFlight = false;
    bool m_foreground = true;
    bool m_overChip = false;
    int m_pollPeriod = 0;
    int m_pollRestarts = 0;
    int m_pollFetches = 0;
    QString m_clockText;
    QString m_version = QStringLiteral("v1.0.0 (Build 8)");
    ClockTimer* m_clock;
    ClockTimer* m_poll;
    ConnectionProbe* m_probe;
    QPointer<SentimentMonitorPopup> m_popup;
};

// The popup over the window while the pointer rests on the chip: 280 px wide, a header with the
// first sample's time, then one card per market (or "数据加载失败" for a market without a sample).
class SentimentMonitorPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    SentimentMonitorPopup(const QMap<QString, SentimentPoint>& samples, QWidget* parent);
    // The market keys in display order with their labels.
    static const QList<QPair<QString, QString>>& markets();
    QStringList lines() const; // the texts shown, top to bottom (tests)

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMap<QString, SentimentPoint> m_samples;
};

} // namespace tavo
