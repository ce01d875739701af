#pragma once
// The thin widget around a badge painter: a painter is a plain struct with an Input value,
// size(Input) and paint(QPainter&, QRectF, Input); rows that draw many badges call the painter
// themselves and create no widgets. The widget takes its painter's size and repaints on the
// app-wide refresh (theme, text scale, settings).
#include "base/refresh_hub.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace tavo {

template <class Painter>
class PaintedBadge : public QWidget, public Refreshable {
public:
    using Input = typename Painter::Input;

    explicit PaintedBadge(Input input, QWidget* parent = nullptr) : QWidget(parent), m_input(std::move(input))
    {
        setObjectName(QString::fromLatin1(Painter::kName));
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        RefreshHub::instance().add(this, this);
        refresh();
    }

    const Input& input() const { return m_input; }
    void setInput(Input input)
    {
        m_input = std::move(input);
        refresh();
    }

    QSize sizeHint() const override
    {
        const QSizeF s = Painter::size(m_input);
        return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void refresh() override
    {
        updateGeometry();
        resize(sizeHint());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Painter::paint(p, QRectF(rect()), m_input);
    }

private:
    Input m_input;
};

} // namespace tavo
