/*
 * Runs the support page: one tab holds the ticket form or a sign-in card, the other the user's
 * tickets. Edits of the form lead to updateFormState, which derives counters, thumbnails, button
 * and system note from the fields and m_staged. A submission is a chain: submitTicket copies the
 * form into a shared record, uploadNext uploads the pictures one after another, askAfterFailures
 * asks if some failed, and createTicket saves the ticket. m_submitting blocks a second start, so
 * each way out of the chain must pass through endSubmission.
 */
#include "support/ui/support_page.h"

#include "account/ui/login_page.h"
#include "base/toast.h"
#include "config/site_settings.h"
#include "platform/logger.h"
#include "store/session.h"
#include "store/user_data.h"
#include "support/ticket_records.h"
#include "support/ticket_service.h"
#include "support/ui/icon_segment_bar.h"
#include "support/ui/image_preview_dialog.h"
#include "support/ui/staged_screenshot_strip.h"
#include "support/ui/submit_success_dialog.h"
#include "support/ui/support_login_prompt.h"
#include "support/ui/ticket_image_picker.h"
#include "support/ui/ticket_list_view.h"
#include "support/ui/ticket_submit_button.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/page_navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tavo {

namespace {

// "紧急问题或商务咨询亦可直达官方支持邮箱: <address>", the address dotted underneath; a click copies it.
class SupportEmailNote : public QAbstractButton, public Refreshable {
public:
    explicit SupportEmailNote(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("supportEmailNote"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        RefreshHub::instance().add(this, this);
        refresh();
    }
    QString lead() const { return localizeText(QStringLiteral("紧急问题或商务咨询亦可直达官方支持邮箱")) + QStringLiteral(": "); }
    void refresh() override
    {
        // The font is set on the widget because paintEvent measures and draws with font().
        setFont(ThemeTokens::current().bodyFont(12));
        setAccessibleName(lead() + SiteSettings::current().helpEmail);
        update();
    }

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF fm(font());
        paintMaterialIcon(p, QRectF(0, (height() - 14) / 2.0, 14, 14), "mail_outline", t.textMuted);
        const double x0 = 20;
        const QString lead = this->lead();
        const QString address = SiteSettings::current().helpEmail;
        // The lead text takes the width it needs and the address gets the rest: in a row 500 wide
        // with a lead of 300, the address starts at 320 and has 180 left. If the lead fills the
        // row, the room is 0 and no address fits.
        const double leadW = std::min(fm.horizontalAdvance(lead), width() - x0);
        p.setPen(t.textMuted);
        // The extra pixel keeps rounding from eliding a lead that fits exactly.
        p.drawText(QRectF(x0, 0, leadW + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(lead, Qt::ElideRight, leadW + 1));
        const double ax = x0 + leadW;
        const double room = std::max(0.0, width() - ax);
        const QString shown = fm.elidedText(address, Qt::ElideRight, room);
        const QColor ink = underMouse() ? t.primary : mixColor(t.textMuted, t.primary, 0.6);
        p.setPen(ink);
        p.drawText(QRectF(ax, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Half the ascent below the middle is roughly where the letters stand; 2 px more puts the
        // dots just under them.
        const double baseline = height() / 2.0 + fm.ascent() / 2.0 + 2;
        QPen dots(withOpacity(ink, 0.8), 1, Qt::DotLine);
        p.setPen(dots);
        // Measures the elided text and not the full address, so the line ends where the visible
        // letters end.
        p.drawLine(QPointF(ax, baseline), QPointF(ax + std::min(room, fm.horizontalAdvance(shown)), baseline));
    }
};

// A heading of the form, with an optional counter at its right.
QWidget* headingRow(QWidget* parent, QLabel* heading, QLabel* counter)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    // The layout moves the label from the column to this row as its parent. Its stretch pushes the
    // counter to the right edge.
    l->addWidget(heading, 1);
    if (counter)
        l->addWidget(counter);
    return row;
}

// The focus widget when it lies inside page.
QWidget* focusInside(const QWidget* page)
{
    // isAncestorOf is false for the page itself and for widgets in other windows, so focus in a
    // separate dialog is not reported.
    QWidget* f = QApplication::focusWidget();
    return f && page->isAncestorOf(f) ? f : nullptr;
}

} // namespace

// The record of one submission, kept alive by the callbacks that share it. Finished uploads are
// urls.size() + failures; urls grows on success alone and keeps the order of paths.
struct SupportPage::Submission {
    QStringList paths;
    // Index of the next path to start. It moves on before the upload begins, so during an upload
    // it is already one ahead.
    int next = 0;
    QStringList urls;
    int failures = 0;
    NewTicket ticket;
};

SupportPage::SupportPage(bool embedded, int initialTab, QWidget* parent)
    : QWidget(parent), m_embedded(embedded), m_tab(initialTab == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("SupportPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, embedded ? 18 : 24, 20, 0);
    col->setSpacing(14);
    if (embedded) {
        m_header = new DialogHeader("support_agent", [] { return ThemeTokens::current().primary; },
                                    QStringLiteral("用户工单与反馈"), QStringLiteral("关闭"), this);
        m_header->setObjectName(QStringLiteral("supportHeader"));
        connect(m_header, &DialogHeader::closeRequested, this, &SupportPage::closeRequested);
        col->addWidget(m_header);
    }
    IconSegmentBar::Options tabs;
    tabs.segments = {{"edit_note", QStringLiteral("提交新工单")}, {"history", QStringLiteral("我的工单记录")}};
    tabs.selected = m_tab;
    tabs.slideMs = 200;
    tabs.curve = easeInOutCubicCurve();
    tabs.height = 42;
    tabs.onSelect = [this](int index) { selectTab(index); };
    m_tabBar = new IconSegmentBar(tabs, this);
    m_tabBar->setObjectName(QStringLiteral("supportTabBar"));
    col->addWidget(m_tabBar);

    m_body = new QStackedWidget(this);
    col->addWidget(m_body, 1);
    // The form tab is itself a stack of two pages, sign-in card and form; refreshSession picks
    // one. Both exist from the start, so text already typed survives a switch between them.
    m_formTab = new QStackedWidget(m_body);
    m_formPrompt = new SupportLoginPrompt(QStringLiteral("提交工单需先登录账号"),
                                          QStringLiteral("登录后即可提交产品需求与缺陷反馈，我们将第一时间核实并跟进。"),
                                          [this] { openLogin(); }, m_formTab);
    m_formTab->addWidget(m_formPrompt);
    m_form = new QWidget(m_formTab);
    m_formTab->addWidget(m_form);
    buildForm(m_form);
    m_body->addWidget(m_formTab);
    m_listTab = new TicketListView(this, m_body);
    m_body->addWidget(m_listTab);
    m_body->setCurrentIndex(m_tab);

    // Start: the phone of the signed-in user in the contact field, the system note.
    if (const auto& user = Session::currentUser(); user && !user->phone.trimmed().isEmpty())
        m_contact->setText(user->phone.trimmed());
    m_systemInfo = TicketService::systemInfoText();
    // A change of the user swaps the sign-in card and the form without rebuilding the page.
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { refreshSession(); });
    RefreshHub::instance().add(this, this);
    // Must follow buildForm and the reading of m_systemInfo: it writes to the form's widgets and
    // shows the note.
    refresh();
    // selectTab does nothing for a tab that is already current, so a page that opens on the list
    // has to start its first load here.
    if (m_tab == 1)
        loadTickets();
}

SupportPage::~SupportPage() = default;

void SupportPage::buildForm(QWidget* host)
{
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(host);
    m_scroll->setObjectName(QStringLiteral("supportFormScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clears the ground of the scroll area and of the column inside its viewport, so that what
    // lies behind the page shows through.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = new QWidget(m_scroll);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(2, 4, 2, 12);
    col->setSpacing(8);
    m_scroll->setWidget(column);
    outer->addWidget(m_scroll, 1);

    IconSegmentBar::Options types;
    // Segments follow the order of ticketTypes(), so a segment's index can serve as m_type in
    // selectType, refresh and submitTicket.
    for (const TicketType& t : ticketTypes())
        types.segments.append({t.icon, t.label});
    types.selected = m_type;
    types.slideMs = 220;
    types.curve = easeOutCubicCurve();
    types.stacked = true;
    types.height = 64;
    types.onSelect = [this](int index) {
        clearFocusInPage();
        selectType(index);
    };
    m_typeBar = new IconSegmentBar(types, column);
    m_typeBar->setObjectName(QStringLiteral("ticketTypeSelector"));
    col->addWidget(m_typeBar);
    col->addSpacing(4);

    // Collects the headings in the order of these calls: title, description, screenshots, contact.
    // refresh assigns the texts by position, so a new heading needs its text at the same place in
    // that list.
    auto heading = [this, column](const char* name) {
        auto* label = new QLabel(column);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        m_headings.append(label);
        return label;
    };
    col->addWidget(headingRow(column, heading("titleHeading"), nullptr));
    m_title = new QLineEdit(column);
    m_title->setObjectName(QStringLiteral("ticketTitleField"));
    // The line edit holds the limit by itself. QPlainTextEdit has no such setting, which is why
    // the description goes through limitDescription.
    m_title->setMaxLength(kTitleMax);
    col->addWidget(m_title);
    col->addSpacing(4);

    m_descriptionCount = new QLabel(column);
    m_descriptionCount->setObjectName(QStringLiteral("descriptionCounter"));
    col->addWidget(headingRow(column, heading("descriptionHeading"), m_descriptionCount));
    m_description = new QPlainTextEdit(column);
    m_description->setObjectName(QStringLiteral("ticketDescriptionField"));
    // Tab moves on to the next control and does not insert a tab character, so the form can be
    // walked through by keyboard.
    m_description->setTabChangesFocus(true);
    col->addWidget(m_description);
    col->addSpacing(4);

    m_screenshotCount = new QLabel(column);
    m_screenshotCount->setObjectName(QStringLiteral("screenshotCounter"));
    col->addWidget(headingRow(column, heading("screenshotHeading"), m_screenshotCount));
    StagedScreenshotStrip::Options strip;
    strip.thumbSize = 68;
    strip.maxCount = kMaxScreenshots;
    strip.addTile = true;
    // The strip does not change the list itself. These handlers change m_staged, and
    // updateFormState then passes the new list back through setPaths.
    strip.onAdd = [this] { pickScreenshots(); };
    strip.onRemove = [this](int index) { removeScreenshot(index); };
    strip.onOpen = [this](const QString& path) { showImagePreviewDialog(this, path); };
    m_strip = new StagedScreenshotStrip(strip, column);
    m_strip->setObjectName(QStringLiteral("screenshotStrip"));
    col->addWidget(m_strip);
    col->addSpacing(4);

    col->addWidget(headingRow(column, heading("contactHeading"), nullptr));
    m_contact = new QLineEdit(column);
    m_contact->setObjectName(QStringLiteral("ticketContactField"));
    m_contact->setMaxLength(kContactMax);
    col->addWidget(m_contact);
    col->addSpacing(6);
    auto* note = new SupportEmailNote(column);
    connect(note, &QAbstractButton::clicked, this, [] { copySupportEmail(); });
    m_emailNote = note;
    col->addWidget(note);
    col->addStretch(1);

    m_footer = new QWidget(host);
    auto* foot = new QVBoxLayout(m_footer);
    foot->setContentsMargins(0, 8, 0, m_embedded ? 16 : 20);
    foot->setSpacing(4);
    m_systemRow = new QWidget(m_footer);
    auto* sys = new QHBoxLayout(m_systemRow);
    sys->setContentsMargins(4, 0, 4, 0);
    sys->setSpacing(6);
    m_systemIcon = new QLabel(m_systemRow);
    m_systemIcon->setFixedSize(14, 14);
    sys->addWidget(m_systemIcon);
    m_systemNote = new ElidedLabel(1, m_systemRow);
    m_systemNote->setObjectName(QStringLiteral("systemInfoNote"));
    sys->addWidget(m_systemNote, 1);
    foot->addWidget(m_systemRow);
    m_submit = new TicketSubmitButton("send", QStringLiteral("立即提交工单"), 46, m_footer);
    m_submit->setObjectName(QStringLiteral("submitTicketButton"));
    connect(m_submit, &QAbstractButton::clicked, this, [this] { submitTicket(); });
    // The shadow room of the button lines its box up with the fields.
    foot->addWidget(m_submit);
    outer->addWidget(m_footer);

    connect(m_title, &QLineEdit::textChanged, this, [this] { updateFormState(); });
    connect(m_contact, &QLineEdit::textChanged, this, [this] { updateFormState(); });
    // The order matters: the text is cut first, so the counter and the button are worked out from
    // the shortened text.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        limitDescription();
        updateFormState();
    });
}

// Sets everything that depends on theme or language, then calls refreshSession and updateFormState
// for what depends on state. It creates no widgets and leaves the user's input alone, so it can be
// called repeatedly.
void SupportPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFont headingFont = t.bodyFont(13.5, 600);
    const QStringList headings = {QStringLiteral("工单标题"), QStringLiteral("详细描述"), QStringLiteral("图片附件 (选填)"),
                                  QStringLiteral("联系方式 (选填)")};
    // Checks the length of both lists, so a mismatch leaves a heading without text and does not
    // read past the end.
    for (int i = 0; i < m_headings.size() && i < headings.size(); ++i) {
        m_headings[i]->setFont(headingFont);
        setInk(m_headings[i], t.text);
        m_headings[i]->setText(localizeText(headings[i]));
    }
    for (QLabel* counter : {m_descriptionCount, m_screenshotCount}) {
        counter->setFont(t.numberFont(12));
        setInk(counter, t.textMuted);
    }
    const QFont fieldFont = t.bodyFont(14);
    m_title->setFont(fieldFont);
    m_title->setPlaceholderText(localizeText(QStringLiteral("简明扼要概括问题或需求...")));
    m_contact->setFont(fieldFont);
    m_contact->setPlaceholderText(localizeText(QStringLiteral("手机号 / 微信 / 邮箱 (方便向您同步处理进展)")));
    m_description->setFont(fieldFont);
    const QFontMetricsF fm(fieldFont);
    // Four lines of text, with the box's padding.
    m_description->setFixedHeight(int(std::ceil(fm.lineSpacing() * 4 + 22)));
    if (m_type >= 0 && m_type < ticketTypes().size())
        m_description->setPlaceholderText(localizeText(ticketTypes()[m_type].hint));
    m_systemIcon->setPixmap(materialIconPixmap("laptop_mac", 14, t.textMuted, devicePixelRatioF()));
    m_systemNote->setTextFont(t.bodyFont(11.5));
    m_systemNote->setColor(t.textMuted);
    refreshSession();
    updateFormState();
}

void SupportPage::refreshSession()
{
    // The token decides, not the user record. Only the visible page changes; the fields keep their
    // contents.
    const bool signedIn = !Session::token().isEmpty();
    m_formTab->setCurrentWidget(signedIn ? static_cast<QWidget*>(m_form) : m_formPrompt);
}

// Counts characters after trimming, so a title of one letter and three spaces is too short.
// submitTicket checks the same limits of 2 and 5 to name the missing part; change them in both
// places.
bool SupportPage::isFormComplete() const
{
    return m_title->text().trimmed().size() >= 2 && m_description->toPlainText().trimmed().size() >= 5;
}

// Recomputes the whole visible state of the form from the fields, m_staged, m_submitting and
// m_progress. Code that changes one of the members must call it afterwards, since they send no
// signal. An unchanged list costs little, because setPaths returns early.
void SupportPage::updateFormState()
{
    m_descriptionCount->setText(QStringLiteral("%1/%2").arg(m_description->toPlainText().size()).arg(kDescriptionMax));
    m_screenshotCount->setText(QStringLiteral("%1/%2").arg(m_staged.size()).arg(kMaxScreenshots));
    m_strip->setPaths(m_staged);
    m_submit->setDimmed(!isFormComplete());
    // An empty m_progress falls back to the general text. Progress is stored untranslated and
    // translated here, so a language change during an upload is picked up.
    m_submit->setBusy(m_submitting, m_progress.isEmpty() ? localizeText(QStringLiteral("正在提交...")) : localizeText(m_progress));
    const QString info = m_systemInfo.isEmpty() ? QString()
                                                : localizeText(QStringLiteral("将自动附加环境信息：")) + m_systemInfo;
    m_systemNote->setText(info);
    // A desktop has no on-screen keyboard, so the note shows whenever there is one to show.
    m_systemRow->setVisible(!info.isEmpty());
}

// Keeps the first kDescriptionMax characters. Text pasted into the middle of a full description
// therefore stays, and the characters at the end drop out.
void SupportPage::limitDescription()
{
    if (m_limiting)
        return;
    const QString text = m_description->toPlainText();
    if (text.size() <= kDescriptionMax)
        return;
    // setPlainText sends textChanged again, which leads back into this method; the flag ends that
    // inner call at once.
    m_limiting = true;
    QTextCursor cursor = m_description->textCursor();
    // setPlainText moves the cursor to the start, so its position is noted first. It is capped at
    // the limit because a later position no longer exists in the shortened text.
    const int at = std::min<int>(cursor.position(), kDescriptionMax);
    m_description->setPlainText(text.left(kDescriptionMax));
    cursor = m_description->textCursor();
    cursor.setPosition(at);
    m_description->setTextCursor(cursor);
    m_limiting = false;
}

void SupportPage::clearFocusInPage()
{
    if (QWidget* f = focusInside(this))
        f->clearFocus();
    // Dialogs opened from the page hold their own focus.
    if (QWidget* f = QApplication::focusWidget(); f && f->window() == window() && isAncestorOf(f))
        f->clearFocus();
}

void SupportPage::mousePressEvent(QMouseEvent* event)
{
    // A click beside the fields takes the focus off them.
    clearFocusInPage();
    QWidget::mousePressEvent(event);
}

void SupportPage::selectTab(int tab)
{
    clearFocusInPage();
    // Any value but 1 means the form, as in the constructor.
    tab = tab == 1 ? 1 : 0;
    // A click on the current tab still clears the focus but does not load the list again.
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_tabBar->setSelected(tab);
    m_body->setCurrentIndex(tab);
    if (tab == 1)
        loadTickets();
}

void SupportPage::selectType(int index)
{
    // Lets only indexes that exist into m_type; submitTicket relies on that when it looks up the
    // type's key.
    if (index < 0 || index >= ticketTypes().size() || index == m_type)
        return;
    m_type = index;
    m_typeBar->setSelected(index);
    m_description->setPlaceholderText(localizeText(ticketTypes()[index].hint));
}

void SupportPage::loadTickets()
{
    if (Session::token().isEmpty())
        return;
    // The flag and the first ticketsChanged go out before the request, so a listener can show the
    // loading state while m_tickets still holds the earlier list.
    m_listLoading = true;
    // Only the latest load's answer is shown.
    const int generation = ++m_listGeneration;
    Q_EMIT ticketsChanged();
    TicketService::fetchMyTickets(this, [this, generation](QList<Json> tickets) {
        // If load 2 starts before load 1 has answered, the answer of load 1 carries generation 1,
        // not 2, and is dropped. It must not clear m_listLoading either, because load 2 is still
        // running.
        if (generation != m_listGeneration)
            return;
        m_tickets = std::move(tickets);
        m_listLoading = false;
        Q_EMIT ticketsChanged();
    });
}

void SupportPage::confirmDelete(const Json& ticket)
{
    // A ticket without an id cannot be named to the service, so no question is asked.
    const std::optional<std::int64_t> id = ticketIdOf(ticket);
    if (!id)
        return;
    ConfirmDialogOptions o;
    o.title = QStringLiteral("彻底删除工单");
    o.content = QStringLiteral("确定要彻底删除该工单记录吗？\n删除后该工单的历史描述与官方回复将永久移除，无法恢复。");
    o.confirmLabel = QStringLiteral("确认删除");
    o.danger = true;
    o.icon = "warning_amber";
    o.iconColor = ThemeTokens::current().danger;
    QPointer<SupportPage> self(this);
    // The id is copied into the handler. The ticket is a reference and may be gone by the time the
    // user answers, for example after the list has been replaced.
    showConfirmDialog(this, o, [self, id = *id](std::optional<bool> confirmed) {
        // The comparison with true treats "no" and a dialog closed without an answer alike.
        if (!self || confirmed != true)
            return;
        TicketService::remove(id, self, [self](bool ok) {
            // Checked a second time, since the page can be destroyed between the confirmation and
            // the service's answer.
            if (!self)
                return;
            if (!ok) {
                showErrorToast(QStringLiteral("删除失败，请重试"));
                return;
            }
            showSuccessToast(QStringLiteral("工单已彻底删除"));
            // Fetches the list again and does not remove the row locally, so what is shown comes
            // from the service.
            self->loadTickets();
        });
    }, this);
}

// Follows the same steps as confirmDelete: check the id, ask, call the service, then reload on
// success. Each wait is followed by its own check that the page still exists.
void SupportPage::confirmClose(const Json& ticket)
{
    const std::optional<std::int64_t> id = ticketIdOf(ticket);
    if (!id)
        return;
    ConfirmDialogOptions o;
    o.title = QStringLiteral("确认关闭工单");
    o.content = QStringLiteral("关闭工单后，管理员将不再继续跟进此问题。\n工单关闭后您可以随时彻底删除该记录。是否确认关闭？");
    o.confirmLabel = QStringLiteral("确认关闭");
    o.icon = "help_outline";
    // fromRgb ignores the alpha byte, so a value of six hex digits gives an opaque colour.
    o.iconColor = QColor::fromRgb(0xF97316);
    o.confirmColor = QColor::fromRgb(0xE65100);
    QPointer<SupportPage> self(this);
    showConfirmDialog(this, o, [self, id = *id](std::optional<bool> confirmed) {
        if (!self || confirmed != true)
            return;
        TicketService::close(id, self, [self](bool ok) {
            if (!self)
                return;
            if (!ok) {
                showErrorToast(QStringLiteral("关闭工单失败，请重试"));
                return;
            }
            showSuccessToast(QStringLiteral("工单已成功关闭"));
            self->loadTickets();
        });
    }, this);
}

void SupportPage::openLogin()
{
    // Inside the support centre dialog, the sign-in page would sit under it: the dialog goes
    // first (a sign-in replaces every page anyway).
    auto* login = new LoginPage;
    m_login = login;
    QPointer<SupportPage> self(this);
    // Runs when the sign-in page is destroyed, whatever the reason. Without a token nothing has
    // changed and the form is left alone.
    connect(login, &QObject::destroyed, this, [self] {
        // Back from the sign-in page another way than a sign-in's new start.
        if (!self || Session::token().isEmpty())
            return;
        // Fills in the phone number only if the contact field is empty, so it does not overwrite
        // what the user typed.
        if (self->m_contact->text().isEmpty())
            if (const auto& user = Session::currentUser(); user && !user->phone.trimmed().isEmpty())
                self->m_contact->setText(user->phone.trimmed());
        self->refresh();
        if (self->m_tab == 1)
            self->loadTickets();
    });
    // The signal may close the dialog that holds this page. After it, the code uses the local
    // pointer and no members.
    if (m_embedded)
        Q_EMIT closeRequested();
    PageNavigator::push(login);
}

// Adds paths in order until the limit and skips those already staged: with a limit of 4 and three
// staged, two new paths add just the first. The form is updated once, after the loop, and not at
// all if nothing was added.
void SupportPage::stage(const QStringList& paths)
{
    bool changed = false;
    for (const QString& path : paths) {
        if (m_staged.size() >= kMaxScreenshots || m_staged.contains(path))
            continue;
        m_staged.append(path);
        changed = true;
    }
    if (changed)
        updateFormState();
}

void SupportPage::removeScreenshot(int index)
{
    // The index comes from a button of the strip; one outside the list is ignored.
    if (index < 0 || index >= m_staged.size())
        return;
    m_staged.removeAt(index);
    updateFormState();
}

void SupportPage::pickScreenshots()
{
    clearFocusInPage();
    if (Session::token().isEmpty()) {
        showInfoToast(QStringLiteral("上传截图需先登录账号"));
        openLogin();
        return;
    }
    if (m_staged.size() >= kMaxScreenshots) {
        showInfoToast(QStringLiteral("最多只支持上传 4 张截图"));
        return;
    }
    TicketImagePick pick;
    pick.multiple = true;
    // Asks for what is still free: with a limit of 4 and one staged, 3. The check above has
    // already turned away a full list, so this is at least 1.
    pick.maxCount = kMaxScreenshots - int(m_staged.size());
    pick.limits = TicketImageLimits{80, 1920, 1920};
    QPointer<SupportPage> self(this);
    pickTicketImages(this, pick, this, [self, pick](std::optional<QStringList> picked) {
        if (!self)
            return;
        // A list, even an empty one, counts as an answer and ends the matter. Only nullopt, the
        // failed request, leads to the second try below.
        if (picked) {
            self->stage(*picked);
            return;
        }
        // The several-at-once request failed: one picture then.
        TicketImagePick single = pick;
        single.multiple = false;
        single.maxCount = 1;
        pickTicketImages(self, single, self, [self](std::optional<QStringList> one) {
            if (!self)
                return;
            if (!one) {
                showInfoToast(QStringLiteral("选择图片失败，请检查相册或文件访问权限"));
                return;
            }
            // Takes one path at most, whatever the picker returns; an empty list stays empty and
            // stages nothing.
            self->stage(one->mid(0, 1));
        });
    });
}

void SupportPage::setProgress(const QString& text)
{
    m_progress = text;
    updateFormState();
}

void SupportPage::submitTicket()
{
    clearFocusInPage();
    // Checked before anything else, so another click during a running submission has no effect
    // beyond clearing the focus.
    if (m_submitting)
        return;
    if (Session::token().isEmpty()) {
        showInfoToast(QStringLiteral("提交工单需先登录账号"));
        openLogin();
        return;
    }
    const QString title = m_title->text().trimmed();
    const QString content = m_description->toPlainText().trimmed();
    const QString contact = m_contact->text().trimmed();
    if (title.size() < 2) {
        showInfoToast(QStringLiteral("请输入工单标题 (至少2个字符)"));
        return;
    }
    if (content.size() < 5) {
        showInfoToast(QStringLiteral("请详细描述具体内容 (至少5个字符)"));
        return;
    }
    // The record holds copies. Fields or screenshots changed during the uploads do not alter the
    // ticket being sent.
    auto s = std::make_shared<Submission>();
    s->paths = m_staged;
    s->ticket.type = ticketTypes()[m_type].key;
    s->ticket.title = title;
    s->ticket.content = content;
    s->ticket.contact = contact;
    // Set before setProgress, because that call already redraws the button from this flag.
    m_submitting = true;
    const qsizetype n = s->paths.size();
    setProgress(n > 0 ? QStringLiteral("正在上传截图 (1/%1)...").arg(n) : QStringLiteral("正在提交工单..."));
    uploadNext(s);
}

// Handles one picture per call and is called again by that upload's callback, so uploads run one
// at a time. With three paths of which the second fails, the fourth call finds nothing left, with
// two urls and one failure, and asks the user.
void SupportPage::uploadNext(const std::shared_ptr<Submission>& s)
{
    try {
        if (s->next >= s->paths.size()) {
            if (s->failures > 0)
                askAfterFailures(s);
            else
                createTicket(s);
            return;
        }
        // i keeps the current index while next already points at the following picture. The
        // progress text counts from 1, hence i + 1.
        const int i = s->next++;
        setProgress(QStringLiteral("正在上传截图 (%1/%2)...").arg(i + 1).arg(s->paths.size()));
        uploadImage(s->paths[i], this, [this, s](std::optional<QString> url) {
            if (url)
                s->urls.append(*url);
            else
                ++s->failures;
            uploadNext(s);
        });
    } catch (const std::exception& e) {
        Log::error(TicketService::kLogTag, QStringLiteral("submitTicket: ") + QString::fromUtf8(e.what()));
        showInfoToast(QStringLiteral("提交失败，请检查网络连接后重试"));
        endSubmission();
    }
}

// Going on sends the ticket with the pictures that did arrive. Cancelling, or closing the question
// without an answer, ends the submission and leaves the form as it is for another attempt.
void SupportPage::askAfterFailures(const std::shared_ptr<Submission>& s)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("截图上传提示");
    o.content = QString::number(s->failures) + QLatin1Char(' ') + QStringLiteral("张截图上传失败，是否仍要提交工单？");
    o.confirmLabel = QStringLiteral("继续提交");
    o.cancelLabel = QStringLiteral("取消");
    showConfirmDialog(this, o, [this, s](std::optional<bool> yes) {
        if (yes.value_or(false))
            createTicket(s);
        else
            endSubmission();
    }, this);
}

void SupportPage::createTicket(const std::shared_ptr<Submission>& s)
{
    try {
        setProgress(QStringLiteral("正在保存工单..."));
        // Only uploaded pictures have an entry here; failed ones leave no gap.
        s->ticket.images = s->urls;
        TicketService::create(s->ticket, this, [this](bool ok) {
            // Title, description and screenshots are emptied, while contact and type stay for the
            // next ticket. Clearing m_staged sends no signal; the strip empties through the
            // updateFormState in endSubmission.
            if (ok) {
                m_title->clear();
                m_description->clear();
                m_staged.clear();
                endSubmission();
                showSubmitSuccessDialog();
                return;
            }
            // After a failure the input stays in place and the button becomes usable again.
            endSubmission();
        });
    } catch (const std::exception& e) {
        Log::error(TicketService::kLogTag, QStringLiteral("submitTicket: ") + QString::fromUtf8(e.what()));
        showInfoToast(QStringLiteral("提交失败，请检查网络连接后重试"));
        endSubmission();
    }
}

// Releases the lock that submitTicket set. updateFormState comes last because it reads both values
// reset here.
void SupportPage::endSubmission()
{
    m_submitting = false;
    m_progress.clear();
    updateFormState();
}

void SupportPage::showSubmitSuccessDialog()
{
    QPointer<SupportPage> self(this);
    // The qualifier is needed: inside the class, the method of the same name hides the free
    // function.
    tavo::showSubmitSuccessDialog(
        this,
        [self] {
            if (!self)
                return;
            // Switches the tab by hand. selectTab would return early if the list were already
            // showing, and the new ticket would not be loaded.
            self->m_tab = 1;
            self->m_tabBar->setSelected(1);
            self->m_body->setCurrentIndex(1);
            self->loadTickets();
        },
        [self] {
            if (!self)
                return;
            // Embedded, finished makes the surrounding dialog close with Accepted. As a page of
            // its own, it is taken off the navigator instead.
            if (self->m_embedded)
                Q_EMIT self->finished();
            else
                PageNavigator::pop(self);
        });
}

} // namespace tavo
