#pragma once
// The header the picker sheets share: a centred drag handle (36 × 4), the title (16 px, bold) with
// a close button at its right, and a hairline under them. A sheet whose title may take two
// lines (the number input) shows the title row alone.
#include "base/refresh_hub.h"

#include <QWidget>

class QAbstractButton;

namespace tavo {

class ElidedLabel;

class SheetHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        bool handle = true;
        bool divider = true;
        int titleLines = 1;
    };
    static constexpr QSize kHandleSize{36, 4};

    // title in simplified Chinese (localised here).
    SheetHeader(const QString& title, bool isDark, QWidget* parent = nullptr);
    SheetHeader(const QString& title, bool isDark, Options options, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return m_close; }
    // The title as shown.
    QString displayedTitle() const;
    // The drag handle's place in the header (empty without one).
    QRect handleRect() const;

    void refresh() override;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    bool m_dark;
    Options m_options;
    ElidedLabel* m_titleLabel;
    QAbstractButton* m_close;
};

} // namespace tavo
