#pragma once
// A vertical scroll area whose content can be pulled down at its top edge to ask for a reload: a
// wheel turned upwards, or a drag downwards on the content, while the view stands at its top. A
// pull past the threshold asks once (refreshRequested); a spinner at the top shows the pull and,
// after asking, turns until finishRefresh() or for a second at most.
#include <QScrollArea>

class QTimer;

namespace tavo {

class ProgressSpinner;

class PullRefreshArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kThreshold = 64;    // pixels of pull that ask for a reload, unless set
    static constexpr int kWheelIdleMs = 250; // a wheel pause this long ends the pull

    explicit PullRefreshArea(QWidget* parent = nullptr);

    double pullDistance() const { return m_pull; }
    void setThreshold(int pixels) { m_threshold = pixels; }
    int threshold() const { return m_threshold; }
    bool isRefreshing() const { return m_refreshing; }
    // The reload has answered: the spinner goes.
    void finishRefresh();

Q_SIGNALS:
    void refreshRequested();

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atTop() const;
    void setPull(double pull);
    void release();
    void placeSpinner();

    ProgressSpinner* m_spinner = nullptr;
    QTimer* m_wheelIdle = nullptr;
    QTimer* m_refreshEnd = nullptr;
    double m_pull = 0;
    int m_threshold = kThreshold;
    bool m_asked = false; // this pull has asked already
    bool m_refreshing = false;
    bool m_dragging = false;
    double m_pressY = 0;
};

} // namespace tavo
