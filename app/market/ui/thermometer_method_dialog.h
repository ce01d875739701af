#pragma once
// 市场量化体温计算原理: how the market thermometer's score is made up, in a small modal dialog
// whose body scrolls. A tap outside, its close button or "我知道了" closes it.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QStringList>

class QAbstractButton;

namespace tavo {

class ThermometerMethodDialog : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    static constexpr int kMaxHeight = 620;
    static constexpr int kShadowRoom = 24;

    explicit ThermometerMethodDialog(QWidget* context);

    // Every text in order, as written (before localisation).
    static QStringList texts();
    QWidget* card() const { return m_card; }
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* okButton() const { return m_ok; }

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    QWidget* m_card = nullptr;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_ok = nullptr;
};

ThermometerMethodDialog* showThermometerMethodDialog(QWidget* context);

} // namespace tavo
