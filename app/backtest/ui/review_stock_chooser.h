#pragma once
// The editor layout's row of stock chips above the review and the trades: one chip per stock of
// the set-up, 28 high and 6 apart, scrolling sideways; a tap on any chip, the chosen one
// included, chooses that stock again.
#include "base/refresh_hub.h"

#include <QHash>
#include <QScrollArea>
#include <QStringList>
#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace tavo {

class ReviewStockChooser : public QScrollArea, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;

    explicit ReviewStockChooser(QWidget* parent = nullptr);

    void setStocks(const QStringList& codes, const QHash<QString, QString>& names, const std::optional<QString>& selected);
    QList<QAbstractButton*> chips() const { return m_chips; }
    QStringList chipCodes() const { return m_codes; }
    // As drawn: the name (the code without one); the chosen chip adds " (code)" when they differ.
    QString chipText(int index) const;

    void refresh() override;

Q_SIGNALS:
    void stockChosen(const QString& code);

private:
    void rebuild();

    QStringList m_codes;
    QHash<QString, QString> m_names;
    std::optional<QString> m_selected;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<QAbstractButton*> m_chips;
};

} // namespace tavo
