#include "shell/ui/settings_page.h"

#include "account/masked_email.h"
#include "account/ui/account_dialogs.h"
#include "config/site_settings.h"
#include "shell/app_version_info.h"
#include "shell/desktop_update_check.h"
#include "shell/desktop_window_helper.h"
#include "shell/ui/choice_button.h"
#include "shell/ui/client_downloads_dialog.h"
#include "shell/ui/legal_document_dialog.h"
#include "shell/ui/settings_row.h"
#include "shell/ui/theme_mode_selector.h"
#include "store/preferences.h"
#include "store/user_data.h"
#include "support/ui/support_center.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_controller.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "base/ui_presenter.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/material_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {
const QColor kIndigo(0x63, 0x66, 0xF1);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kGreen(0x10, 0xB9, 0x81);

// The action label at a row's end: the action text and a right chevron.
class ActionLabel : public QWidget, public Refreshable {
public:
    ActionLabel(const QString& text, std::function<QColor()> ink, QWidget* parent = nullptr)
        : QWidget(parent), m_text(text), m_ink(std::move(ink))
    {
        setProperty("actionText", text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        RefreshHub::instance().add(this, this);
        refresh();
    }
    void setText(const QString& text)
    {
        m_text = text;
        setProperty("actionText", text);
        refresh();
    }
    QString text() const { return localizeText(m_text); }
    void refresh() override
    {
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(ThemeTokens::current().bodyFont(13, 600));
        return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + (m_text.isEmpty() ? 16 : 22), 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_ink();
        p.setPen(ink);
        p.setFont(ThemeTokens::current().bodyFont(13, 600));
        p.drawText(QRectF(0, 0, width() - 16, height()), Qt::AlignRight | Qt::AlignVCenter, text());
        paintMaterialIcon(p, QRectF(width() - 15, (height() - 14) / 2.0, 14, 14), "chevron_right", ink);
    }

private:
    QString m_text;
    std::function<QColor()> m_ink;
};

// A section: a small accent marker and the title, then a card holding the rows with thin
// dividers indented 64 px.
class SectionCard : public QWidget {
public:
    using QWidget::QWidget;
    QList<QWidget*> rows;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.dark ? QColor(255, 255, 255, 10) : QColor(255, 255, 255, 200));
        p.drawRoundedRect(r, 16, 16);
        p.setPen(QPen(t.divider, 0.8));
        for (int i = 1; i < rows.size(); ++i) {
            const qreal y = rows[i]->geometry().top();
            p.drawLine(QPointF(64, y), QPointF(width() - 16, y));
        }
    }
};

class SectionTitle : public QWidget, public Refreshable {
public:
    SectionTitle(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
    {
        setFixedHeight(22);
        RefreshHub::instance().add(this, this);
    }
    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.primary);
        p.drawRoundedRect(QRectF(4, 5, 4, 12), 2, 2);
        p.setPen(t.textMuted);
        p.setFont(t.bodyFont(13, 700));
        p.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_title));
    }

private:
    QString m_title;
};

QIcon icon(MaterialIconName i)
{
    return materialIcon(i, Qt::black);
}

QString scriptShortName(bool traditional)
{
    return traditional ? QStringLiteral("繁體") : QStringLiteral("简体");
}

// The number fields: parse as the setting's type; nothing when the text is not a number.
std::optional<double> parseNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

void setBool(bool& member, const char* key, bool value)
{
    member = value;
    writeBoolPreference(QString::fromLatin1(key), value);
    UserData::displayRevision().bump();
}
} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FrostedCard(20, this);
    card->setFillOpacity(0.94, 0.9);
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(22, 18, 14, 8);
    col->setSpacing(12);
    auto* header = new DialogHeader("settings", [] { return ThemeTokens::current().primary; }, QStringLiteral("应用设置"),
                                    QStringLiteral("关闭"), card);
    connect(header, &DialogHeader::closeRequested, this, &SettingsPage::closeRequested);
    col->addWidget(header);
    auto* scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    col->addWidget(scroll, 1);
    auto* body = new QWidget;
    scroll->setWidget(body);
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 4, 8, 16);
    sections->setSpacing(24);

    auto& theme = ThemeController::instance();
    auto& language = LanguageController::instance();

    // --- 外观与显示
    m_language = new ChoiceButton(true);
    m_language->onChosen = [](const QVariant& v) { LanguageController::instance().setScriptPreference(ScriptPreference(v.toInt())); };
    auto* themeMode = new ThemeModeSelector(&theme, theme.isDark());
    m_scheme = new ChoiceButton(true);
    m_scheme->onChosen = [](const QVariant& v) { ThemeController::instance().setScheme(ThemeScheme(v.toInt())); };
    m_priceColor = new ChoiceButton(true);
    m_priceColor->onChosen = [this](const QVariant& v) { setPriceColorMode(v.toString()); };
    m_textScale = new ChoiceButton(false);
    m_textScale->onChosen = [](const QVariant& v) { ThemeController::instance().setTextScaleFactor(v.toDouble()); };
    sections->addWidget(section(QStringLiteral("外观与显示"),
        {addRow(nullptr, QStringLiteral("语言设置"), new SettingsRow({icon("language"), QStringLiteral("语言设置"), {}, false, {}, m_language, {}, {}})),
         addRow(nullptr, QStringLiteral("主题模式"), new SettingsRow({icon("auto_awesome"), QStringLiteral("主题模式"), {}, false, {}, themeMode, {}, {}})),
         addRow(nullptr, QStringLiteral("主题配色"), new SettingsRow({icon("palette"), QStringLiteral("主题配色"), {}, false, {}, m_scheme, {}, {}})),
         addRow(nullptr, QStringLiteral("涨跌色彩"), new SettingsRow({icon("candlestick_chart"), QStringLiteral("涨跌色彩"), {}, false, {}, m_priceColor, {}, {}})),
         addRow(nullptr, QStringLiteral("字体大小"), new SettingsRow({icon("format_size"), QStringLiteral("字体大小"), QStringLiteral("全局应用文字大小比例"), false, {}, m_textScale, {}, {}}))}));

    // --- 图表设置
    auto numberField = [this](const QString& placeholder, int width, KeyboardType kind) {
        CompactTextField::Options o;
        o.hint = placeholder;
        o.width = width;
        o.height = 30;
        o.keyboardType = kind;
        o.alignment = Qt::AlignCenter;
        o.inputAction = InputAction::Done;
        auto* f = new CompactTextField(o);
        connect(f, &QLineEdit::textEdited, this, &SettingsPage::applyChartFields);
        return f;
    };
    m_klineCount = numberField(QStringLiteral("120"), 80, KeyboardType::Number);
    m_klineCount->setObjectName(QStringLiteral("klineCountField"));
    m_macdFactor = numberField(QStringLiteral("0.2"), 72, KeyboardType::Decimal);
    m_macdFactor->setObjectName(QStringLiteral("macdFactorField"));
    m_brickFactor = numberField(QStringLiteral("0.15"), 72, KeyboardType::Decimal);
    m_brickFactor->setObjectName(QStringLiteral("brickFactorField"));
    m_stockListWidth = new QLineEdit(this);
    m_stockListWidth->hide();
    m_klineCount->setText(QString::number(UserData::klineCount));
    m_stockListWidth->setText(QString::number(UserData::stockListWidth, 'f', 0));
    m_macdFactor->setText(QString::number(UserData::macdHeightFactor, 'f', 2));
    m_brickFactor->setText(QString::number(UserData::brickHeightFactor, 'f', 2));
    auto fieldWithSwitch = [](QLineEdit* field, bool value, std::function<void(bool)> onToggle, const QString& name) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QAbstractButton* sw = SettingsRow::makeSwitch(box);
        sw->setObjectName(name);
        sw->setChecked(value);
        QObject::connect(sw, &QAbstractButton::toggled, box, [onToggle](bool on) { onToggle(on); });
        row->addWidget(field);
        row->addWidget(sw);
        return box;
    };
    auto boolRow = [](MaterialIconName i, const QString& title, const QString& subtitle, bool& member, const char* key) {
        bool* target = &member;
        return new SettingsRow({icon(i), title, subtitle, member, [target, key](bool on) { setBool(*target, key, on); }, nullptr, {}, {}});
    };
    sections->addWidget(section(QStringLiteral("图表设置"),
        {addRow(nullptr, QStringLiteral("K线显示数量"),
                new SettingsRow({icon("bar_chart"), QStringLiteral("K线显示数量"),
                                 QStringLiteral("默认显示的数量") + QStringLiteral(" (%1-%2)").arg(20).arg(240), false, {}, m_klineCount, {}, {}})),
         addRow(nullptr, QStringLiteral("红绿辨色辅助"),
                boolRow("visibility", QStringLiteral("红绿辨色辅助"), QStringLiteral("优化红绿色觉辨识度（绿柱变灰）"), UserData::colorBlindMode,
                        "global_color_blind_mode")),
         addRow(nullptr, QStringLiteral("切换股票动画"),
                boolRow("tune", QStringLiteral("切换股票动画"), QStringLiteral("是否开启切换股票时的动效"), UserData::animateStockSwitch,
                        "global_animate_to_new_stock")),
         addRow(nullptr, QStringLiteral("K线霓虹粒子动画"),
                boolRow("auto_awesome", QStringLiteral("K线霓虹粒子动画"), QStringLiteral("开启标签连线粒子脉冲特效 (GPU能耗增加)"),
                        UserData::showPulseAnimation, "global_show_pulse_animation")),
         addRow(nullptr, QStringLiteral("MACD 指标"),
                new SettingsRow({icon("candlestick_chart"), QStringLiteral("MACD 指标"), QStringLiteral("显隐及高度占比 (0.1-0.3)"), false, {},
                                 fieldWithSwitch(m_macdFactor, UserData::showMacd,
                                                 [](bool on) { setBool(UserData::showMacd, "global_show_macd", on); },
                                                 QStringLiteral("macdSwitch")),
                                 {}, {}})),
         addRow(nullptr, QStringLiteral("砖型图 指标"),
                new SettingsRow({icon("bar_chart"), QStringLiteral("砖型图 指标"), QStringLiteral("显隐及高度占比 (0.1-0.3)"), false, {},
                                 fieldWithSwitch(m_brickFactor, UserData::showBrickChart,
                                                 [](bool on) { setBool(UserData::showBrickChart, "global_show_zxt", on); },
                                                 QStringLiteral("brickSwitch")),
                                 {}, {}}))}));

    // --- 高级设置
    sections->addWidget(section(QStringLiteral("高级设置"),
        {addRow(nullptr, QStringLiteral("合规脱敏模式"),
                boolRow("blur_on", QStringLiteral("合规脱敏模式"), QStringLiteral("开启后股票名称和代码显示模糊"), UserData::complianceMode,
                        "global_compliance_mode")),
         addRow(nullptr, QStringLiteral("锁定 16:10 比例"),
                new SettingsRow({icon("aspect_ratio"), QStringLiteral("锁定 16:10 比例"), QStringLiteral("开启后限制窗口比例为 16:10"),
                                 UserData::forceAspectRatio,
                                 [](bool on) {
                                     // The key's name says 16:9; it holds the 1.6 (16:10) lock.
                                     setBool(UserData::forceAspectRatio, "global_force_16_9", on);
                                     DesktopWindowHelper::applyForcedAspectRatio(on);
                                 },
                                 nullptr, {}, {}}))}));

    // --- 关于应用
    auto accent = [] { return ThemeTokens::current().primary; };
    auto grey = [] { return ThemeTokens::current().textMuted; };
    auto red = [] { return ThemeTokens::current().danger; };
    auto actionRow = [this](MaterialIconName i, const QString& title, const QString& subtitle, ActionLabel* label, std::function<void()> tap,
                            std::optional<QColor> iconColor = std::nullopt) {
        return addRow(nullptr, title, new SettingsRow({icon(i), title, subtitle, false, {}, label, std::move(tap), iconColor}));
    };
    sections->addWidget(section(QStringLiteral("关于应用"),
        {actionRow("info_outline", QStringLiteral("版本信息"), {}, new ActionLabel(QStringLiteral("检查更新"), accent),
                   [this] { DesktopUpdateCheck::checkForUpdatesInteractive(this); }),
         actionRow("confirmation_number", QStringLiteral("意见与工单反馈"), QStringLiteral("提交功能需求、Bug 反馈及体验建议"),
                   new ActionLabel(QStringLiteral("提交工单"), accent), [this] { showSupportCenterDialog(this); }),
         actionRow("mail_outline", QStringLiteral("官方支持邮箱"), SiteSettings::current().helpEmail,
                   new ActionLabel(QStringLiteral("复制邮箱"), accent),
                   [] {
                       QGuiApplication::clipboard()->setText(SiteSettings::current().helpEmail);
                       showToast(ToastKind::Success, QStringLiteral("官方支持邮箱已复制"));
                   }),
         actionRow("devices", QStringLiteral("四大平台支持"), QStringLiteral("全端覆盖 · 支持 iOS/Android/macOS/Windows"),
                   new ActionLabel(QStringLiteral("查看/获取"), accent), [this] { showClientDownloadsDialog(this); }),
         actionRow("shield", QStringLiteral("免责声明"), QStringLiteral("行情与策略的法律免责范围说明"),
                   new ActionLabel(QStringLiteral("查看声明"), grey), [this] { showLegalDocumentDialog(this, 0); }, kIndigo),
         actionRow("warning_amber", QStringLiteral("风险提示"), QStringLiteral("金融交易与量化技术的风险公示"),
                   new ActionLabel(QStringLiteral("查看提示"), grey), [this] { showLegalDocumentDialog(this, 1); }, kAmber)}));

    // --- 账号安全
    sections->addWidget(section(QStringLiteral("账号安全"),
        {actionRow("mail_outline", QStringLiteral("安全邮箱"), {}, new ActionLabel(QString(), accent), [this] { showSecurityEmailDialog(this); }),
         actionRow("lock_outline", QStringLiteral("修改密码"), {}, new ActionLabel(QString(), accent), [this] { showPasswordDialog(this); }),
         actionRow("logout", QStringLiteral("退出登录"), QStringLiteral("清除当前登录状态并返回登录页"), new ActionLabel(QString(), red),
                   [this] { confirmLogout(this); }, ThemeTokens::current().danger),
         actionRow("delete_outline", QStringLiteral("删除账号"), QStringLiteral("永久删除此账号及所有关联数据"), new ActionLabel(QString(), red),
                   [this] { confirmDeleteAccount(this); }, ThemeTokens::current().danger)}));
    sections->addStretch(1);

    m_versionText = formatSettingsVersionText(loadAppVersionInfo());
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { refresh(); });
    connect(&theme, &ChangeNotifier::changed, this, [this] { refresh(); });
    connect(&language, &ChangeNotifier::changed, this, [this] { refresh(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

SettingsRow* SettingsPage::addRow(QWidget*, const QString& key, SettingsRow* row)
{
    row->setObjectName(key);
    m_rows.insert(key, row);
    return row;
}

SettingsRow* SettingsPage::row(const QString& title) const
{
    return m_rows.value(title);
}

QWidget* SettingsPage::section(const QString& title, QList<SettingsRow*> rows)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new SectionTitle(title, box));
    auto* card = new SectionCard(box);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 2, 0, 2);
    inner->setSpacing(0);
    for (SettingsRow* r : rows) {
        r->setParent(card);
        inner->addWidget(r);
        card->rows << r;
    }
    col->addWidget(card);
    return box;
}

void SettingsPage::setPriceColorMode(const QString& mode)
{
    if (mode == UserData::priceColorMode)
        return;
    UserData::priceColorMode = mode;
    writeStringPreference(QStringLiteral("global_price_color_mode"), mode);
    UserData::displayRevision().bump();
    refresh();
}

void SettingsPage::applyChartFields()
{
    bool changed = false;
    if (auto v = parseInteger(m_klineCount->text()); v && *v >= 20 && *v <= 240 && *v != UserData::klineCount) {
        UserData::klineCount = *v;
        writeIntPreference(QStringLiteral("global_kline_count"), *v);
        changed = true;
    }
    if (auto v = parseNumber(m_stockListWidth->text()); v && *v >= 226 && *v <= 320 && *v != UserData::stockListWidth) {
        UserData::stockListWidth = *v;
        writeDoublePreference(QStringLiteral("global_stock_list_width"), *v);
        changed = true;
    }
    if (auto v = parseNumber(m_macdFactor->text()); v && *v >= 0.1 && *v <= 0.3 && *v != UserData::macdHeightFactor) {
        UserData::macdHeightFactor = *v;
        writeDoublePreference(QStringLiteral("global_macd_height_factor"), *v);
        changed = true;
    }
    if (auto v = parseNumber(m_brickFactor->text()); v && *v >= 0.1 && *v <= 0.3 && *v != UserData::brickHeightFactor) {
        UserData::brickHeightFactor = *v;
        writeDoublePreference(QStringLiteral("global_zxt_height_factor"), *v);
        changed = true;
    }
    if (changed)
        UserData::displayRevision().bump();
}

void SettingsPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    auto& theme = ThemeController::instance();
    auto& language = LanguageController::instance();

    // Language.
    const ScriptPreference pref = language.scriptPreference();
    const bool systemTraditional = systemPrefersTraditionalChinese();
    QString languageText;
    QString languageButton;
    switch (pref) {
    case ScriptPreference::Traditional: languageText = languageButton = QStringLiteral("繁體中文"); break;
    case ScriptPreference::Simplified: languageText = languageButton = QStringLiteral("简体中文"); break;
    case ScriptPreference::System:
        languageText = QStringLiteral("跟随系统 (当前: ") + scriptShortName(systemTraditional) + QLatin1Char(')');
        languageButton = QStringLiteral("跟随系统 (") + scriptShortName(systemTraditional) + QLatin1Char(')');
        break;
    }
    m_rows[QStringLiteral("语言设置")]->setSubtitle(QStringLiteral("当前") + QStringLiteral(": ") + languageText);
    m_language->setState({{int(ScriptPreference::System), QStringLiteral("跟随系统 (自动)"), {}, {}, {}},
                          {int(ScriptPreference::Simplified), QStringLiteral("简体中文"), {}, {}, {}},
                          {int(ScriptPreference::Traditional), QStringLiteral("繁體中文"), {}, {}, {}}},
                         int(pref), languageButton, std::nullopt);

    // Theme mode: the icon follows the mode.
    const ThemeMode mode = theme.themeMode();
    m_rows[QStringLiteral("主题模式")]->setSubtitle(QStringLiteral("当前: ") + themeModeLabel(mode));
    m_rows[QStringLiteral("主题模式")]->setIcon(
        icon(mode == ThemeMode::Dark    ? MaterialIconName("dark_mode")
             : mode == ThemeMode::Light ? MaterialIconName("light_mode")
                                        : MaterialIconName("brightness_auto")), std::nullopt);

    // Scheme.
    QList<ChoiceItem> schemes;
    for (ThemeScheme s : allThemeSchemes())
        schemes << ChoiceItem{int(s), themeSchemeLabel(s), {},
                              MaterialIconName::find(themeSchemeIconName(s).toStdString()).value_or(MaterialIconName("palette")),
                              themeAccentColor(t.dark, s)};
    m_rows[QStringLiteral("主题配色")]->setSubtitle(QStringLiteral("当前: ") + themeSchemeLabel(theme.scheme()));
    m_scheme->setState(schemes, int(theme.scheme()), themeSchemeLabel(theme.scheme()), std::nullopt);

    // Price colours.
    const bool greenUp = isGreenUp();
    const QString mode2 = UserData::priceColorMode;
    QString priceSubtitle;
    QString priceButton;
    if (mode2 == QLatin1String("red_up")) {
        priceSubtitle = QStringLiteral("红涨绿跌 (大陆A股)");
        priceButton = QStringLiteral("红涨绿跌");
    } else if (mode2 == QLatin1String("green_up")) {
        priceSubtitle = QStringLiteral("绿涨红跌 (港台/美股)");
        priceButton = QStringLiteral("绿涨红跌");
    } else {
        priceSubtitle = QStringLiteral("跟随语言推荐") + QStringLiteral(" (") + QStringLiteral("当前") + QStringLiteral(": ") +
                        (greenUp ? QStringLiteral("绿涨红跌") : QStringLiteral("红涨绿跌")) + QLatin1Char(')');
        priceButton = QStringLiteral("跟随语言") + QStringLiteral(" (") + (greenUp ? QStringLiteral("绿涨") : QStringLiteral("红涨")) +
                      QLatin1Char(')');
    }
    const QColor redDot = QColor(0xF4, 0x3F, 0x5E);
    const QColor greenDot = QColor(0x10, 0xB9, 0x81);
    m_rows[QStringLiteral("涨跌色彩")]->setSubtitle(priceSubtitle);
    m_priceColor->setState({{QStringLiteral("system"), QStringLiteral("跟随语言 (自动推荐)"), {}, {}, {}},
                            {QStringLiteral("red_up"), QStringLiteral("红涨绿跌 (大陆A股)"), redDot, {}, {}},
                            {QStringLiteral("green_up"), QStringLiteral("绿涨红跌 (港台/美股)"), greenDot, {}, {}}},
                           mode2, priceButton, greenUp ? greenDot : redDot);

    // Text scale: the current item is the one equal to the controller's factor, else 1.0.
    const double scale = theme.textScaleFactor();
    const QList<QPair<double, QString>> scales = {{0.8, QStringLiteral("较小 (0.8x)")}, {1.0, QStringLiteral("标准 (1.0x)")},
                                                 {1.2, QStringLiteral("较大 (1.2x)")}};
    QList<ChoiceItem> scaleItems;
    QVariant currentScale = 1.0;
    QString scaleText = QStringLiteral("标准 (1.0x)");
    for (const auto& s : scales) {
        scaleItems << ChoiceItem{s.first, s.second, {}, {}, {}};
        if (qFuzzyCompare(s.first, scale)) {
            currentScale = s.first;
            scaleText = s.second;
        }
    }
    m_textScale->setState(scaleItems, currentScale, scaleText, std::nullopt);

    // Version.
    m_rows[QStringLiteral("版本信息")]->setSubtitle(QStringLiteral("当前版本") + QStringLiteral(": ") + m_versionText);

    // Account security (an absent user counts as no e-mail and no password).
    const auto& user = UserData::currentUser();
    const bool hasEmail = user && !user->email.isEmpty();
    const bool hasPassword = user && user->hasPassword;
    SettingsRow* emailRow = m_rows[QStringLiteral("安全邮箱")];
    emailRow->setSubtitle(hasEmail ? QStringLiteral("已绑定: ") + maskedCurrentUserEmail()
                                   : QStringLiteral("未绑定（建议绑定以便忘记密码时找回）"));
    emailRow->setIcon(icon("mail_outline"), hasEmail ? std::optional<QColor>(kGreen) : std::nullopt);
    static_cast<ActionLabel*>(emailRow->trailingWidget())->setText(hasEmail ? QStringLiteral("更换邮箱") : QStringLiteral("去绑定"));
    SettingsRow* passwordRow = m_rows[QStringLiteral("修改密码")];
    passwordRow->setTitle(hasPassword ? QStringLiteral("修改密码") : QStringLiteral("设置密码"));
    passwordRow->setSubtitle(hasPassword ? QStringLiteral("定期更换密码以保障账户与资金安全")
                             : hasEmail  ? QStringLiteral("设置后可使用邮箱 ") + maskedCurrentUserEmail() + QStringLiteral(" 登录")
                                         : QStringLiteral("需配合安全邮箱作为全平台登录账号"));
    passwordRow->setIcon(icon(hasPassword ? MaterialIconName("lock_reset") : MaterialIconName("lock_outline")), std::nullopt);
    static_cast<ActionLabel*>(passwordRow->trailingWidget())->setText(hasPassword ? QStringLiteral("去修改") : QStringLiteral("去设置"));
    update();
}

void showSettingsDialog(QWidget* context, std::function<void()> onClosed)
{
    auto* dialog = new BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("Dismiss"), 250, true, std::nullopt});
    dialog->setObjectName(QStringLiteral("SettingsDialog"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* page = new SettingsPage(dialog);
    layout->addWidget(page);
    QWidget* host = dialog->hostWindow();
    const int hostHeight = host ? host->height() : 900;
    const int hostWidth = host ? host->width() : 1440;
    page->setFixedSize(qMin(SettingsPage::kWidth, hostWidth - 48), qMin(SettingsPage::kMaxHeight, hostHeight - 48));
    dialog->setAnimatedWidget(page);
    QObject::connect(page, &SettingsPage::closeRequested, dialog, [dialog] { dialog->dismiss(); });
    QObject::connect(dialog, &BarrierDialog::closed, [onClosed](std::optional<int>) {
        // Always on close: what the page changed reaches every list and chart at once.
        UserData::displayRevision().bump();
        if (onClosed)
            onClosed();
    });
    dialog->present();
}

} // namespace tavo
