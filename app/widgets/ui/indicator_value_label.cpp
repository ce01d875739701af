/*
 * Builds a labelled value field in one of two forms, chosen once in the constructor. The plain
 * collapsed form leaves everything to a LabelledTextInput; the others lay out a label beside an
 * input or the caller's own widget. input() hides which form was built, and refresh() restyles
 * only the label made here.
 */
#include "widgets/ui/indicator_value_label.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/labelled_text_input.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavo {

IndicatorValueLabel::IndicatorValueLabel(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    const double height = m_options.height.value_or(kDefaultHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // A custom child needs the row even when collapsed, since the pill brings its own input.
    if (!m_options.expanded && !m_options.customChild) {
        m_labelled = new LabelledTextInput({m_options.label, m_options.hint, m_options.fieldWidth,
                                            m_options.keyboardType, height},
                                           this);
        // The first text is set before the constructor returns, so an owner that connects to
        // textChanged afterwards is not told of it.
        m_labelled->input()->setText(m_options.text);
        row->addWidget(m_labelled);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusProxy(m_labelled);
    } else {
        m_label = new QLabel(this);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (m_options.expanded)
            m_label->setFixedWidth(kExpandedLabelWidth);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        row->addSpacing(kLabelGap);
        QWidget* part = m_options.customChild;
        if (!part) {
            CompactTextField::Options o;
            o.hint = m_options.hint.isEmpty() ? m_options.label : m_options.hint;
            // An expanded input gets no width of its own, because the stretch of 1 below lets it
            // take what the label leaves.
            if (!m_options.expanded)
                o.width = m_options.fieldWidth;
            o.keyboardType = m_options.keyboardType;
            o.alignment = Qt::AlignCenter;
            o.height = height;
            m_field = new CompactTextField(o, this);
            m_field->setText(m_options.text);
            setFocusProxy(m_field);
            part = m_field;
        } else {
            // From here this widget owns the child and deletes it with itself.
            part->setParent(this);
        }
        row->addWidget(part, m_options.expanded ? 1 : 0, Qt::AlignVCenter);
        if (!m_options.expanded)
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    RefreshHub::instance().add(this, this);
    refresh();
}

QLineEdit* IndicatorValueLabel::input() const
{
    if (m_labelled)
        return m_labelled->input();
    // With a custom child m_field was never set, so this returns null and callers must check.
    return m_field;
}

void IndicatorValueLabel::refresh()
{
    // The pill form has no label of its own here, so there is nothing to restyle.
    if (!m_label)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    m_label->setFont(t.bodyFont(kLabelSize, 500));
    // HexArgb keeps the colour's alpha, which the default name() would drop.
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name(QColor::HexArgb)));
    m_label->setText(localizeText(m_options.label));
}

} // namespace tavo
