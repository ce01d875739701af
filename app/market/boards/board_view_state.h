#pragma once
// What a board remembers of its view: the list shown, the highlighted row, the row under the
// pointer and the rows whose detail block is open. All are keyed by code, so a stock listed twice
// shares them. Each change is told with the codes it concerns, so a table repaints only those rows.
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace tavo {

class BoardViewState : public QObject {
    Q_OBJECT
public:
    explicit BoardViewState(QObject* parent = nullptr);

    int tabIndex() const { return m_tabIndex; }
    // A new list clears the selection; the open blocks stay.
    void setTabIndex(int index);

    const std::optional<QString>& selectedCode() const { return m_selected; }
    void setSelectedCode(const std::optional<QString>& code);
    const std::optional<QString>& hoveredCode() const { return m_hovered; }
    void setHoveredCode(const std::optional<QString>& code);
    bool isSelected(const QString& code) const { return m_selected && *m_selected == code; }
    bool isHovered(const QString& code) const { return m_hovered && *m_hovered == code; }

    const QSet<QString>& expandedCodes() const { return m_expanded; }
    bool isExpanded(const QString& code) const { return m_expanded.contains(code); }
    // Opens the code's block when closed, closes it when open.
    void toggleExpanded(const QString& code);

Q_SIGNALS:
    void tabIndexChanged(int index);
    // Empty texts for none.
    void selectionChanged(const QString& before, const QString& now);
    void hoverChanged(const QString& before, const QString& now);
    void expandedChanged(const QString& code);

private:
    int m_tabIndex = 0;
    std::optional<QString> m_selected;
    std::optional<QString> m_hovered;
    QSet<QString> m_expanded;
};

} // namespace tavo
