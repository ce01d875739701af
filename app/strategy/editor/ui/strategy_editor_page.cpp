/*
 * Shows one strategy below a top bar, either in the form editor or in the backtest view. Saves,
 * the edit action and a new config set the current strategy and mode, then call rebuild(), which
 * updates the body in place or replaces it, depending on a key. Leaving goes through close(),
 * which reports the result once and pops the page.
 */
#include "strategy/editor/ui/strategy_editor_page.h"

#include "platform/haptics.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/page_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tavo {

StrategyEditorPage::StrategyEditorPage(StrategyEditorPageConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("StrategyEditorPage"));
    setAutoFillBackground(true);
    m_current = m_config.strategy;
    m_editing = m_config.startEditing;
    m_autoRun = m_config.autoRunBacktest;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorPageTopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 16, 8);
    row->setSpacing(8);
    m_back = new IconButton("arrow_back", 36, 20, bar);
    m_back->setObjectName(QStringLiteral("editorPageBack"));
    m_title = new QLabel(bar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("editorPageTitle"));
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    column->addWidget(bar);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyLayout, 1);
    connect(m_back, &QAbstractButton::clicked, this, &StrategyEditorPage::leave);
    RefreshHub::instance().add(this, this);
    rebuild();
}

StrategyEditorPage::~StrategyEditorPage() = default;

void StrategyEditorPage::setConfig(StrategyEditorPageConfig config)
{
    // Compared with the previous config, not with m_current, and before config is moved from. If a
    // page opened with sid 0 has since saved its strategy as 12, another config with sid 0 and the
    // same startEditing keeps 12 on show.
    const bool restart = config.strategy.sid != m_config.strategy.sid || config.startEditing != m_config.startEditing;
    m_config = std::move(config);
    if (restart) {
        m_current = m_config.strategy;
        m_editing = m_config.startEditing;
        m_autoRun = m_config.autoRunBacktest;
    }
    rebuild();
}

FormStrategyEditor* StrategyEditorPage::editor() const
{
    return qobject_cast<FormStrategyEditor*>(m_body.data());
}

QString StrategyEditorPage::title() const
{
    // The strategy's name is shown as a name: characters, never wording.
    if (!m_editing)
        return m_current.name.isEmpty() ? localizeText(QStringLiteral("策略详情")) : localizeName(m_current.name);
    if (m_current.sid != 0)
        return localizeText(QStringLiteral("编辑策略")) + QStringLiteral(": ") + localizeName(m_current.name);
    return localizeText(QStringLiteral("新建自定义策略"));
}

// Also run by each rebuild(), because the title depends on the mode and the current strategy. The
// background comes from the palette, which autoFillBackground paints.
void StrategyEditorPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, t.pageBackground);
    setPalette(pal);
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(title());
    m_back->setToolTip(localizeText(QStringLiteral("返回")));
}

void StrategyEditorPage::rebuild()
{
    refresh();
    // The key names what the body was made for: editing sid 12 gives "editor_12", viewing it
    // without a stock code "12_". The auto-run flag is not part of it, so that flag counts only
    // when a new backtest view is made.
    const QString key = m_editing ? QStringLiteral("editor_%1").arg(m_current.sid)
                                  : QStringLiteral("%1_%2").arg(m_current.sid).arg(m_config.stockCode.value_or(QString()));
    if (key == m_bodyKey && m_body) {
        // StrategyPaneView is a plain interface, not a QObject, hence dynamic_cast. A body without
        // it stays as it is.
        if (auto* pane = dynamic_cast<StrategyPaneView*>(m_body.data()))
            pane->setHostStrategy(m_current);
        return;
    }
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        // Deleted later because rebuild() often runs inside a callback of this very body, such as
        // onSaved; hiding it at once keeps it from showing beside the new one.
        m_body->deleteLater();
    }
    m_bodyKey = key;
    // The callbacks live in the body and may be called when the page is gone; the guarded pointer
    // then makes them do nothing.
    QPointer<StrategyEditorPage> self(this);
    QWidget* body = nullptr;
    if (m_editing) {
        StrategyEditorViewConfig c;
        c.strategy = m_current;
        c.onSaved = [self](const StrategyRecord& r) {
            if (self)
                self->keepEditingAfterSave(r);
        };
        c.onSavedAndBacktest = [self](const StrategyRecord& r) {
            if (self)
                self->backtestAfterSave(r);
        };
        c.onSavedAndScreen = [self](const StrategyRecord& r) {
            if (self)
                self->screenAfterSave(r);
        };
        c.openedFromScreening = m_config.openedFromScreening;
        body = new FormStrategyEditor(std::move(c), this);
    } else {
        EditorBacktestViewConfig c;
        c.strategy = m_current;
        c.onEditStrategy = [self] {
            if (self)
                self->openEditor();
        };
        c.autoRun = m_autoRun;
        c.onStrategyChanged = [self](const StrategyRecord& r) {
            if (self)
                self->adoptStrategy(r);
        };
        c.initialCode = m_config.stockCode;
        c.initialName = m_config.stockName;
        if (const auto& make = StrategyScreenHooks::instance().editorBacktestView)
            body = make(c);
        if (!body)
            body = new QWidget; // nothing installed: an empty body
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
    body->show();
}

// With an unchanged sid the open editor stays and takes in the saved record. A first save turns
// the key from "editor_0" into, say, "editor_12", so a new editor is built.
void StrategyEditorPage::keepEditingAfterSave(const StrategyRecord& saved)
{
    hapticMediumImpact();
    m_current = saved;
    m_editing = true;
    m_autoRun = false;
    rebuild();
}

void StrategyEditorPage::backtestAfterSave(const StrategyRecord& saved)
{
    hapticMediumImpact();
    m_current = saved;
    // Leaving edit mode changes the key, so a new backtest view is made and picks up the auto-run
    // flag set below.
    m_editing = false;
    m_autoRun = true;
    rebuild();
}

void StrategyEditorPage::screenAfterSave(const StrategyRecord& saved)
{
    hapticMediumImpact();
    m_current = saved;
    rebuild();
    // A page opened from screening hands the record back by closing; otherwise the screening page
    // is opened for the saved sid and this page stays in its present mode.
    if (m_config.openedFromScreening) {
        close(saved);
        return;
    }
    if (const auto& open = StrategyScreenHooks::instance().openCustomStrategyScreeningPage)
        open(saved.sid);
}

void StrategyEditorPage::openEditor()
{
    hapticLightImpact();
    m_editing = true;
    m_autoRun = false;
    rebuild();
}

void StrategyEditorPage::adoptStrategy(const StrategyRecord& strategy)
{
    m_current = strategy;
    // While the sid is the same the key matches, so the view that reported the change is kept, not
    // replaced during its own callback.
    rebuild();
}

void StrategyEditorPage::leave()
{
    hapticLightImpact();
    // Reports the current strategy only from sid 1 up; a new one left unsaved, with sid 0, gives
    // an empty result.
    close(m_current.sid >= 1 ? std::optional<StrategyRecord>(m_current) : std::nullopt);
}

void StrategyEditorPage::close(const std::optional<StrategyRecord>& result)
{
    if (m_closed)
        return;
    // Set before anyone is told, so a slot or callback that closes the page again returns above,
    // and the result and the pop happen once.
    m_closed = true;
    Q_EMIT left(result);
    if (m_config.onClosed)
        m_config.onClosed(result);
    PageNavigator::pop(this);
}

} // namespace tavo
