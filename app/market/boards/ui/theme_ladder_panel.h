#pragma once
// 题材梯队: the sheet of one theme's tier ladder for small windows: the theme's figures, tabs over
// the tiers and each tier's stocks as cards. A tap on a card opens the full-page K-line browser
// over the theme's stocks (the sheet steps aside while it is open); a long press offers the
// stock's actions.
#include "base/refresh_hub.h"
#include "market/boards/theme_tier_ladder.h"
#include "market/boards/ui/theme_tier_parts.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace tavo {

class AdaptiveSheetDialog;
class ElidedLabel;
class KlineBrowserPage;
class SegmentedTabs;

// One stock of a tier.
class ThemeTierStockCard : public ThemeTierStockView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    ThemeTierStockCard(const ThemeTierStock& stock, bool volumeForm, QWidget* parent = nullptr);
    bool isVolumeForm() const { return m_volumeForm; }
    QColor borderColour() const;

    std::function<void()> onTap;
    std::function<void()> onLongPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_volumeForm;
    bool m_pressed = false;
    bool m_longPressed = false;
    QPoint m_pressAt;
    QTimer* m_longPress = nullptr;
};

class ThemeLadderPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 680;
    static constexpr double kHeightFactor = 0.88;

    enum class Body { Loading, Error, Empty, SingleTier, AllTiers };

    ThemeLadderPanel(QString symbol, QString name, std::optional<QString> date, QWidget* parent = nullptr);

    const QString& themeSymbol() const { return m_symbol; }
    const QString& themeName() const { return m_name; }
    const std::optional<ThemeTierLadder>& ladder() const { return m_ladder; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_error; }
    int selectedTier() const { return m_tier; }
    void setSelectedTier(int tier);

    void fetchTierLadder(bool silent = false);
    // As tall as the sheet allows: the tier list fills the height, whatever it holds (the
    // wrapping texts inside would otherwise size the sheet by their height for the width).
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    // What an answer of the request does (the request's callback; tests hand it made-up answers).
    void applyAnswer(const ThemeTierOutcome& outcome);
    QList<ThemeTierStock> walkList() const;
    // The K-line browser at the stock's place in the walk (the first of its bare code, else 0).
    KlineBrowserPage* openStock(const ThemeTierStock& stock);
    void offerActions(const ThemeTierStock& stock);

    Body body() const;
    QString titleText() const;
    QStringList chipTexts() const;
    QList<TierPill*> chips() const { return m_chips; }
    SegmentedTabs* tierTabs() const { return m_tabs; }
    QWidget* closeButton() const { return m_close; }
    // The shown list: section titles (all tiers) and cards in order.
    QStringList sectionTitles() const;
    QList<ThemeTierStockCard*> cards() const;
    QLabel* messageLabel() const { return m_message; }
    QWidget* reloadButton() const { return m_reload; }
    QScrollArea* listArea() const { return m_scroll; }

    void refresh() override;

private:
    void rebuild();
    void rebuildHeader();
    void rebuildList();
    void onRevisionChanged();
    void close();

    QString m_symbol;
    QString m_name;
    std::optional<QString> m_date;
    std::optional<ThemeTierLadder> m_ladder;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_tier = 0;
    std::optional<std::int64_t> m_user;

    ElidedLabel* m_title = nullptr;
    TierPill* m_badge = nullptr;
    QWidget* m_chipBox = nullptr;
    QList<TierPill*> m_chips;
    QWidget* m_close = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingBox = nullptr;
    TierMessageView* m_messageBox = nullptr;
    TierIcon* m_errorIcon = nullptr;
    QLabel* m_loadingText = nullptr;
    QLabel* m_message = nullptr;
    QAbstractButton* m_reload = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QPointer<ElidedLabel>> m_sections;
    QList<QPointer<ThemeTierStockCard>> m_cards;
};

// Opens the panel as a sheet over the context's window; it deletes itself when closed.
AdaptiveSheetDialog* showThemeLadderPanel(QWidget* context, const QString& symbol, const QString& name,
                                          const std::optional<QString>& date);

} // namespace tavo
