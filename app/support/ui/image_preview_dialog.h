#pragma once
// The full-window viewer of one screenshot (a network address or a local file) over black at
// 85 %: the picture fitted inside the window, zoomed with the wheel (about the pointer) and
// dragged while zoomed in; a broken-image icon when it cannot be loaded. The
// white close button sits 40 from the top and 20 from the right; a click anywhere else closes too.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QImage>
#include <QString>

class QAbstractButton;

namespace tavo {

class IconButton;
class ProgressSpinner;

class ImagePreviewDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 5.0;

    ImagePreviewDialog(QWidget* context, QString source);

    const QString& source() const { return m_source; }
    bool isLoaded() const { return !m_image.isNull(); }
    bool hasFailed() const { return m_failed; }
    double zoom() const { return m_zoom; }
    // Where the picture is drawn now, in the dialog's coordinates.
    QRectF imageRect() const;
    QAbstractButton* closeButton() const;

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void load();
    void zoomAbout(double factor, const QPointF& at);
    void clampPan();
    QRectF fittedRect() const;

    QString m_source;
    QImage m_backdrop; // the window behind, as it was when the viewer opened
    QImage m_image;
    bool m_failed = false;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_pressAt;
    QPointF m_panAtPress;
    bool m_pressed = false;
    bool m_dragged = false;
    IconButton* m_close;
    ProgressSpinner* m_spinner;
};

ImagePreviewDialog* showImagePreviewDialog(QWidget* context, const QString& source);

} // namespace tavo
