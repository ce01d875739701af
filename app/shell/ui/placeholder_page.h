#pragma once
// Stands in a page slot of the main shell for a page that is not built yet: the page's name, a
// short line about what it will hold, on the page background.
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"

#include <QWidget>

class QLabel;

namespace tavo {

class PlaceholderPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // title and description in simplified Chinese (shown through localizeText); objectName is
    // the name of the page that will take the slot.
    PlaceholderPage(const QString& objectName, QString title, QString description, MaterialIconName glyph,
                    QWidget* parent = nullptr);

    QString title() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_description;
    MaterialIconName m_glyph;
    QWidget* m_icon;
    QLabel* m_titleLabel;
    QLabel* m_textLabel;
    QLabel* m_badge;
};

} // namespace tavo
