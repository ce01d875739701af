#pragma once
// The industry picker: a searchable grid of industry tiles (name, full pinyin or initials) with
// "全部行业" always first. A tile's tap picks its industry (none for "全部行业") and closes the
// picker; a click beside the panel or Escape closes it without a pick.
#include "base/refresh_hub.h"
#include "screening/industry_count.h"
#include "widgets/ui/barrier_dialog.h"

#include <QList>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace tavo {

class IndustryTile;
class IndustryTileGrid;

class IndustryPickerDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 640;
    static constexpr int kSpacing = 10;
    static constexpr int kTransitionMs = 250;
    using Pick = std::function<void(const std::optional<QString>& industry)>;

    // "12/15 行业" when the two lists' count totals differ, else "12 行业".
    static QString pillText(const QList<IndustryCount>& inView, const QList<IndustryCount>& all);

    IndustryPickerDialog(QWidget* context, QList<IndustryCount> inView, QList<IndustryCount> all,
                         std::optional<QString> filter, Pick onPick);

    // The search field's listener: filters the in-view list by the text.
    void filterIndustryPicker(const QString& text);

    const QList<IndustryCount>& inView() const { return m_inView; }
    const QList<IndustryCount>& filtered() const { return m_filtered; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* pill() const { return m_pill; }
    QAbstractButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // "全部行业" first, then one tile per filtered industry.
    QList<IndustryTile*> tiles() const;
    QWidget* noMatchLabel() const;
    // The panel inside the dialog (the rest is room for its shadow).
    QWidget* panel() const { return m_card; }

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildTiles();
    void pick(const std::optional<QString>& industry);

    QList<IndustryCount> m_inView;
    QList<IndustryCount> m_all;
    QList<IndustryCount> m_filtered;
    std::optional<QString> m_filter;
    Pick m_onPick;
    bool m_picked = false;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_pill = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_fieldBox = nullptr;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    IndustryTileGrid* m_grid = nullptr;
    QLabel* m_noMatch = nullptr;
};

} // namespace tavo
