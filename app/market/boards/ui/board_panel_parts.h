#pragma once
// Pieces the market boards' panels build alike: the row of list tabs, the refresh button of a
// tab row, the box that centres the loading ring and a plain-text label.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QLabel;
class QWidget;

namespace tavo {

class ProgressSpinner;
class RefreshIconButton;
class SegmentedTabs;

// Three list tabs (values 0, 1, 2) with their labels, 32 high, text 12; a change calls onChanged.
SegmentedTabs* makeBoardListTabs(const QList<std::pair<QVariant, QString>>& entries, int segmentWidth,
                                 std::function<void(int)> onChanged, QWidget* parent);
// The 32 × 32 refresh button with its tooltip after half a second.
RefreshIconButton* makeBoardRefreshButton(const QString& tooltip, std::function<void()> onClick, QWidget* parent);
// A box with the 28-pixel loading ring in its middle; the ring goes to *spinner.
QWidget* makeBoardSpinnerBox(ProgressSpinner** spinner, QWidget* parent);
QLabel* makeBoardPlainLabel(const QString& text, QWidget* parent);
// An empty one with its object name ("" for none).
QLabel* makeNamedPlainLabel(QWidget* parent, const QString& objectName = {});

} // namespace tavo
