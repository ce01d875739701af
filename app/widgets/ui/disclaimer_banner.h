#pragma once
// The compliance note at the foot of market pages: a shield and the full disclaimer on one line,
// or, where the width cannot hold it, the two compact lines. The texts are server-controlled;
// the app-wide refresh (sent when the app configuration changes) shows new texts at once.
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

namespace tavo {

class DisclaimerBanner : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Texts {
        QString full = QStringLiteral("行情延时展示 · 仅供客观量化与复盘 · 不构成投资建议");
        QString compactLine1 = QStringLiteral("行情延时展示 · 仅供量化与复盘");
        QString compactLine2 = QStringLiteral("不构成任何投资建议");
    };
    // Where the texts come from (the app configuration's compliance_disclaimer,
    // compliance_disclaimer_compact_line1 and _line2); the built-in defaults until one is set.
    static void setTextSource(std::function<Texts()> source);
    static Texts currentTexts();

    explicit DisclaimerBanner(QWidget* parent = nullptr);

    // The width rule: n = grapheme clusters of the full text (24 when empty), w = 10 px under the
    // text scale; two lines when the available width is below n × w + 36.
    static bool needsTwoLines(double availableWidth, const QString& fullText, double textScale);
    static int graphemeCount(const QString& text);

    bool showsTwoLines() const;
    // The texts as shown (localised).
    QStringList shownLines() const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF boxSizeFor(bool twoLines) const;

    Texts m_texts; // localised
};

} // namespace tavo
