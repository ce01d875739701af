#pragma once
// The small bar over a screening page's hit list: the title, the number of rows on a gradient
// badge and a refresh button ("刷新自选列表") that shows a spinner and does nothing while loading.
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;

namespace tavo {

class IconButton;
class ProgressSpinner;

class StockListHeaderBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kLargeHeight = 48;
    static constexpr int kButtonSize = 26;

    explicit StockListHeaderBar(std::function<void()> onRefresh, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(int count);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    int count() const { return m_count; }
    QString titleText() const;
    IconButton* refreshButton() const { return m_refresh; }
    ProgressSpinner* spinner() const { return m_spinner; }
    QLabel* badge() const { return m_badge; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onRefresh;
    QString m_title;
    int m_count = 0;
    bool m_loading = false;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_buttonBox = nullptr;
    QStackedLayout* m_buttonStack = nullptr;
    IconButton* m_refresh = nullptr;
    ProgressSpinner* m_spinner = nullptr;
};

} // namespace tavo
