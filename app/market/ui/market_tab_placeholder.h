#pragma once
// Stands where a market body is not built yet: a quiet card with the body's name, a line about
// what it will show and "即将推出". Its object name is the name of the widget that takes its place.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"

#include <QWidget>

namespace tavo {

class MarketTabPlaceholder : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // title and description in simplified Chinese (shown through localizeText).
    MarketTabPlaceholder(const QString& objectName, QString title, QString description, MaterialIconName icon,
                         QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    // A short line under the badge (already localised), such as the day of the data at hand.
    void setNote(const QString& note);
    const QString& note() const { return m_note; }
    void refresh() override { update(); }
    QSize minimumSizeHint() const override { return {240, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_description;
    QString m_note;
    MaterialIconName m_icon;
};

} // namespace tavo
