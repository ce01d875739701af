#pragma once
// The user's support centre: a tab bar with "提交新工单" (the new-ticket form) and "我的工单记录" (the
// user's tickets). Inside the support centre dialog (embedded) it carries its own header with a
// close button, and "完成" after a submission closes the dialog. The page is its own state: the
// chosen tab and type, the three fields, the staged screenshots, the submission in progress and
// the loaded tickets.
#include "base/json_reader.h"
#include "base/refresh_hub.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

namespace tavo {

class DialogHeader;
class ElidedLabel;
class IconSegmentBar;
class StagedScreenshotStrip;
class SupportLoginPrompt;
class TicketListView;
class TicketSubmitButton;

class SupportPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kTitleMax = 50;
    static constexpr int kDescriptionMax = 500;
    static constexpr int kContactMax = 50;
    static constexpr int kMaxScreenshots = 4;

    SupportPage(bool embedded, int initialTab, QWidget* parent = nullptr);
    ~SupportPage() override;

    bool isEmbedded() const { return m_embedded; }
    int tab() const { return m_tab; }
    // The tab bar's choice: the focus goes; the list loads when it becomes the tab.
    void selectTab(int tab);
    int selectedType() const { return m_type; }
    void selectType(int index);

    void loadTickets();
    // The questions before deleting a closed ticket and closing an open one; a ticket without a
    // usable `id` asks nothing.
    void confirmDelete(const Json& ticket);
    void confirmClose(const Json& ticket);
    void openLogin();
    void pickScreenshots();
    void submitTicket();
    void showSubmitSuccessDialog();

    // What the form holds.
    const QStringList& stagedScreenshots() const { return m_staged; }
    void removeScreenshot(int index);
    bool isSubmitting() const { return m_submitting; }
    const QString& progressText() const { return m_progress; }
    const QString& systemInfoText() const { return m_systemInfo; }
    // Trimmed title ≥ 2 and trimmed description ≥ 5 (UTF-16 units).
    bool isFormComplete() const;
    const QList<Json>& tickets() const { return m_tickets; }
    bool isListLoading() const { return m_listLoading; }

    DialogHeader* header() const { return m_header; }
    IconSegmentBar* tabBar() const { return m_tabBar; }
    IconSegmentBar* typeSelector() const { return m_typeBar; }
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* contactField() const { return m_contact; }
    QLabel* descriptionCounter() const { return m_descriptionCount; }
    QLabel* screenshotCounter() const { return m_screenshotCount; }
    StagedScreenshotStrip* screenshotStrip() const { return m_strip; }
    TicketSubmitButton* submitButton() const { return m_submit; }
    ElidedLabel* systemInfoNote() const { return m_systemNote; }
    QAbstractButton* emailNote() const { return m_emailNote; }
    // The sign-in card of the form tab (shown while signed out).
    SupportLoginPrompt* formLoginPrompt() const { return m_formPrompt; }
    // The body of the list tab.
    TicketListView* listView() const { return m_listTab; }

    void refresh() override;

Q_SIGNALS:
    // The header's close button (embedded).
    void closeRequested();
    // "完成" after a submission (embedded): the surrounding dialog closes with true.
    void finished();
    // The tickets were (re)loaded or started loading.
    void ticketsChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Submission;
    void buildForm(QWidget* host);
    void refreshSession();
    void updateFormState();
    void clearFocusInPage();
    void limitDescription();
    void uploadNext(const std::shared_ptr<Submission>& s);
    void askAfterFailures(const std::shared_ptr<Submission>& s);
    void createTicket(const std::shared_ptr<Submission>& s);
    void endSubmission();
    void setProgress(const QString& text);
    void stage(const QStringList& paths);

    bool m_embedded;
    int m_tab = 0;
    int m_type = 0;
    QStringList m_staged;
    bool m_submitting = false;
    QString m_progress;
    QString m_systemInfo;
    QList<Json> m_tickets;
    bool m_listLoading = false;
    int m_listGeneration = 0;
    bool m_limiting = false;
    QPointer<QWidget> m_login;

    DialogHeader* m_header = nullptr;
    IconSegmentBar* m_tabBar;
    QStackedWidget* m_body;
    QStackedWidget* m_formTab;
    SupportLoginPrompt* m_formPrompt;
    QWidget* m_form;
    QScrollArea* m_scroll;
    IconSegmentBar* m_typeBar = nullptr;
    QList<QLabel*> m_headings;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_contact = nullptr;
    QLabel* m_descriptionCount = nullptr;
    QLabel* m_screenshotCount = nullptr;
    StagedScreenshotStrip* m_strip = nullptr;
    QAbstractButton* m_emailNote = nullptr;
    QWidget* m_footer = nullptr;
    QWidget* m_systemRow = nullptr;
    QLabel* m_systemIcon = nullptr;
    ElidedLabel* m_systemNote = nullptr;
    TicketSubmitButton* m_submit = nullptr;
    TicketListView* m_listTab;
};

} // namespace tavo
