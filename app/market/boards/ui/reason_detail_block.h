#pragma once
// The block under a limit-up row while its reasons are open: "所属题材: " and the items of the
// reason text, as chips that open their theme when there are two or more short phrases, else as
// lines the user can select and copy.
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace tavo {

class ReasonDetailBlock : public QWidget {
    Q_OBJECT
public:
    // (theme symbol, theme name); a chip passes the empty symbol and its text.
    using OpenTheme = std::function<void(const QString& symbol, const QString& name)>;

    ReasonDetailBlock(const QString& text, OpenTheme onOpenTheme, QWidget* parent = nullptr);

    // Whether a text gives the block anything to show (no items: no block at all).
    static bool showsAnything(const QString& text);
    // Chips when there are at least two items and every one is a short phrase.
    static bool chipFormFor(const QStringList& items);

    const QStringList& items() const { return m_items; }
    bool isChipForm() const { return chipFormFor(m_items); }
    const QList<QAbstractButton*>& chips() const { return m_chips; }
    const QList<QLabel*>& lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_items;
    QList<QAbstractButton*> m_chips;
    QList<QLabel*> m_lines;
};

} // namespace tavo
