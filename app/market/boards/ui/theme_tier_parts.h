#pragma once
// What the theme tier panel and the theme tier matrix share: the request of a theme's tier ladder
// with its outcomes, the small pills they are made of (badges, figures, the change chip), and the
// sideways strip their runs of small texts scroll in.
#include "base/json_fwd.h"
#include "base/refresh_hub.h"
#include "market/boards/theme_tier_ladder.h"
#include "widgets/material_icon_name.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QScrollArea>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tavo {

class ElidedLabel;

struct ThemeTierOutcome {
    // An answer whose data is an object, parsed; none for any other data.
    std::optional<ThemeTierLadder> ladder;
    // Set on failure: the error's message (localised; may be empty), or, for a request that
    // could not be sent, "网络连接异常，请检查网络".
    std::optional<QString> error;
    bool unsent = false;
};

// GET app/market/theme/tier-ladder with the query, no error toast; done runs while context lives.
void requestThemeTierLadder(QObject* context, const Json& query, std::function<void(const ThemeTierOutcome&)> done);

// The signed-in user's id, or none.
std::optional<std::int64_t> signedInUserId();

// A one-line text on a rounded fill with an optional border.
class TierPill : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        QColor text;
        QColor fill;
        QColor border; // invalid: none
        qreal radius = 4;
        qreal padX = 6;
        qreal padY = 2;
        qreal borderWidth = 0.8;
    };
    TierPill(QString text, Look look, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setLook(const Look& look);
    QString text() const { return m_text; }
    const Look& look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Look m_look;
};

// What the panel's cards and the matrix's items share: the stock and the texts of its lines.
class ThemeTierStockView : public QWidget {
    Q_OBJECT
public:
    const ThemeTierStock& stock() const { return m_stock; }
    // The texts as shown, line by line (tests).
    QStringList firstLine() const;
    QStringList secondLine() const;
    QString reasonText() const;

protected:
    ThemeTierStockView(ThemeTierStock stock, QWidget* parent);

    ThemeTierStock m_stock;
    QList<QWidget*> m_first;
    QList<QWidget*> m_second;
    ElidedLabel* m_reason = nullptr;
};

// A Material icon of a fixed size in a colour.
class TierIcon : public QWidget {
    Q_OBJECT
public:
    TierIcon(MaterialIconName icon, QColor color, int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_icon;
    QColor m_color;
};

// A row of small widgets that scrolls sideways (the wheel moves it) with no bars.
class TierStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit TierStrip(int spacing, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }
    // A plain text label at the end of the row (see tierLabel).
    QLabel* addText(const QString& text, const QFont& font, const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QHBoxLayout* m_row = nullptr;
};

// A button of an icon and a text in the accent colour; outlined, or flat as a text button.
class TierTextButton : public QAbstractButton {
    Q_OBJECT
public:
    TierTextButton(MaterialIconName icon, const QString& text, bool outlined, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    MaterialIconName m_icon;
    bool m_outlined;
};

// A centred message: an icon, a wrapping text and a 重新加载 button (outlined or flat), in muted
// colours; restyle takes the current theme's colours again.
class TierMessageView : public QWidget {
    Q_OBJECT
public:
    TierMessageView(MaterialIconName icon, int iconSize, bool outlinedReload, QWidget* parent = nullptr);
    TierIcon* icon() const { return m_icon; }
    QLabel* label() const { return m_label; }
    QAbstractButton* reloadButton() const { return m_reload; }
    void restyle();

private:
    TierIcon* m_icon = nullptr;
    QLabel* m_label = nullptr;
    QAbstractButton* m_reload = nullptr;
};

// The change's colour (up from zero) and its text: "+" from zero, two decimals and "%".
QColor tierChangeColor(bool dark, double pct);
QString tierChangeText(double pct);

// A plain text label in a font and colour.
QLabel* tierLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
void setTierLabelColor(QLabel* label, const QColor& color);

// A stock's name (its bare code when it has none) in bold text colour, on up to two lines.
ElidedLabel* tierNameLabel(const ThemeTierStock& stock, const QFont& font, QWidget* parent);

// The texts of a stock's lines as shown: labels, elided labels and pills in order.
QStringList tierTexts(const QList<QWidget*>& widgets);

// A stock's reason under its lines: up to four lines in grey on a faint box added to col.
ElidedLabel* addTierReason(QVBoxLayout* col, QWidget* parent, const QString& reason, const QFont& font, const QMargins& padding,
                           const QString& objectName);

} // namespace tavo
