#pragma once
// A QR code of a text, drawn crisp in dark modules on a white square with a quiet zone, whatever
// the theme (a scanner needs the contrast).
#include <QWidget>
#include <vector>

namespace tavo {

class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(int side, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // Modules per side (0 when the text could not be encoded).
    int moduleCount() const { return m_size; }
    bool isDark(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_size = 0;
    std::vector<bool> m_modules;
};

} // namespace tavo
