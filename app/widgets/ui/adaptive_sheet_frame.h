#pragma once
// The frames other dialogs and sheets are built in. AdaptiveSheetFrame: a card centred over a
// large window (never across a fold), a bottom sheet on a small one. TopAlignedBox: caps the
// width of page content and keeps it at the top centre. AdaptiveSheetDialog: a barrier dialog
// holding one AdaptiveSheetFrame and placed where the frame wants to be.
#include "widgets/adaptive_sheet_layout.h"
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/card_outline.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace tavo {

class AdaptiveSheetFrame : public QWidget, public CardOutline {
    Q_OBJECT
public:
    AdaptiveSheetFrame(QWidget* child, AdaptiveSheetParams params, QWidget* parent = nullptr);

    // Lays out for this window (a desktop window reports no insets).
    void setLayoutContext(const LayoutContext& context, const SheetInsets& insets = {});
    const AdaptiveSheetLayout& sheetLayout() const { return m_layout; }
    QWidget* child() const { return m_child; }
    void setDark(bool dark);

    // The room around the card for its shadow.
    int shadowMargin() const;
    // Where the frame (shadow room included) goes over a window at hostRect.
    QRect geometryIn(const QRect& hostRect) const;

    QSize sizeHint() const override;
    // The card inside the shadow room: rounded, or rounded at the top only for a bottom sheet.
    QPainterPath cardOutline() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMargins();

    QPointer<QWidget> m_child;
    AdaptiveSheetParams m_params;
    LayoutContext m_context;
    SheetInsets m_insets;
    AdaptiveSheetLayout m_layout;
};

class TopAlignedBox : public QWidget {
    Q_OBJECT
public:
    TopAlignedBox(QWidget* child, double maxWidth, QWidget* parent = nullptr);
    void setMaxWidth(double maxWidth);
    double maxWidth() const { return m_maxWidth; }
    QWidget* child() const { return m_child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    QPointer<QWidget> m_child;
    double m_maxWidth;
};

class AdaptiveSheetDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    AdaptiveSheetDialog(QWidget* context, QWidget* content, AdaptiveSheetParams params, BarrierOptions options);
    AdaptiveSheetFrame* frame() const { return m_frame; }
    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    AdaptiveSheetFrame* m_frame;
};

} // namespace tavo
