#pragma once
// Items that fade and slide into place one after another when a page opens. Each group of widgets
// waits for its delay (the groups spaced evenly between the first and the last delay), then over
// the duration rises to its place from `slide` pixels below while its opacity goes from 0 to 1.
// Until its delay has passed a group is not painted at all; once in place it paints as usual.
#include <QList>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace tavo {

class EntranceCascade : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int firstDelayMs = 100;
        int lastDelayMs = 600;
        int durationMs = 400;
        qreal slide = 16;
    };

    // The widgets start hidden behind their effect; start() sets them going.
    EntranceCascade(const QList<QList<QWidget*>>& groups, const Timing& timing, QObject* parent = nullptr);

    void start();
    // Every item in its place at once.
    void finish();
    bool isRunning() const;
    bool isFinished() const { return m_finished; }

    // How far group `index` of `count` has come `elapsedMs` after the start, eased: 0 not yet
    // shown, 1 in place.
    static qreal progressAt(int index, int count, int elapsedMs, const Timing& timing);

private:
    void apply(int elapsedMs);

    struct Group {
        QList<QPointer<QWidget>> widgets;
        bool done = false;
    };
    QList<Group> m_groups;
    Timing m_timing;
    QVariantAnimation* m_clock;
    bool m_finished = false;
};

} // namespace tavo
