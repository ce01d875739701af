#pragma once
// Saves what a chart shows on screen as a PNG with a 128 px header band naming the stock.
#include <QDate>
#include <QImage>
#include <QString>

class QWidget;

namespace tavo {

// name_code_yyyy-MM-dd.png, with path separators and control characters replaced: the parts come
// from server data and must not steer the save panel into another folder.
QString chartExportFileName(const QString& name, const QString& code, const QDate& date);

// The output image: the boundary rendered at ratio 4 and drawn at half that resolution under the
// header band; background = the theme's card colour (black once the boundary is gone).
QImage renderChartExportImage(QWidget* boundary, const QString& code, const QString& name);

// The whole export: asks for a path (cancel: nothing), renders, encodes, writes; every outcome is
// a toast. The boundary is the widget that encloses the chart.
void exportChartPng(QWidget* boundary, const QDate& date, const QString& code, const QString& name);

} // namespace tavo
