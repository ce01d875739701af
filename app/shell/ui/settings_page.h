#pragma once
// The settings page "应用设置": appearance and language, the main chart defaults, two advanced
// switches, the about and help entries, the legal notices and the account security actions. Every
// change takes effect at once: the value goes into its holder, into the preferences and out as a
// change notice. Shown as a modal dialog over the main shell (showSettingsDialog).
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace tavo {

class ChoiceButton;
class SettingsRow;

class SettingsPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kMaxHeight = 680;

    explicit SettingsPage(QWidget* parent = nullptr);

    // Reads the four number fields and stores every valid changed value; one display-revision
    // bump when anything changed.
    void applyChartFields();

    QLineEdit* klineCountField() const { return m_klineCount; }
    QLineEdit* macdFactorField() const { return m_macdFactor; }
    QLineEdit* brickFactorField() const { return m_brickFactor; }
    QLineEdit* stockListWidthField() const { return m_stockListWidth; }
    ChoiceButton* languageChoice() const { return m_language; }
    ChoiceButton* schemeChoice() const { return m_scheme; }
    ChoiceButton* priceColorChoice() const { return m_priceColor; }
    ChoiceButton* textScaleChoice() const { return m_textScale; }
    // The row with this (simplified) title, or nullptr.
    SettingsRow* row(const QString& title) const;
    QString versionText() const { return m_versionText; }

    void refresh() override;

Q_SIGNALS:
    void closeRequested();

private:
    SettingsRow* addRow(QWidget* card, const QString& key, SettingsRow* row);
    QWidget* section(const QString& title, QList<SettingsRow*> rows);
    void setPriceColorMode(const QString& mode);

    QHash<QString, SettingsRow*> m_rows;
    QLineEdit* m_klineCount;
    QLineEdit* m_macdFactor;
    QLineEdit* m_brickFactor;
    QLineEdit* m_stockListWidth; // never shown
    ChoiceButton* m_language;
    ChoiceButton* m_scheme;
    ChoiceButton* m_priceColor;
    ChoiceButton* m_textScale;
    QString m_versionText;
    QList<QWidget*> m_sectionTitles;
};

// Opens the page as a modal dialog over the context's window. When it closes the display
// revision is bumped once (the shell rebuilds on it), then onClosed runs.
void showSettingsDialog(QWidget* context, std::function<void()> onClosed = {});

} // namespace tavo
