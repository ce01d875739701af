// Qt's own texts follow the app's script: the root installs Debian's Qt translations.
#include "account/auth_service.h"
#include "shell/ui/app_root.h"
#include "store/user_data.h"
#include "support/test_env.h"
#include "text/language_controller.h"
#include "text/qt_translations.h"
#include "theme/theme_controller.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using namespace tavo;

// Qt Test runs the slots in the order declared here, and that order matters:
// missingFilesLeaveQtsOwnTexts() installs no simplified translation itself, but expects the one
// rootInstallsTheScriptsTranslation() left in place.
class TstQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rootInstallsTheScriptsTranslation();
    void missingFilesLeaveQtsOwnTexts();

private:
    // Made once in initTestCase() and shared by both tests; its root() later serves as a
    // translations directory with no Qt files in it.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstQtTranslations::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    UserData::resetToDefaults();
    AuthService::resetForTests();
}

void TstQtTranslations::rootInstallsTheScriptsTranslation()
{
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    // Built after the preference is set, so the menu below is created with the simplified texts
    // already installed.
    AppRoot root(ThemeController::instance(), LanguageController::instance());
    // The text field's context menu, as Qt builds it.
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    // An action's text may carry its shortcut after a tab; the first section is the bare label, so
    // "复制(&C)\tCtrl+C" would give "复制(&C)".
    for (QAction* a : menu->actions())
        texts << a->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("复制(&C)")), qPrintable(texts.join(QLatin1Char('|'))));
    // The root is still alive here, and no event loop runs before the next check, so the switch
    // has to take effect within this call.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("複製(&C)"));
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
}

void TstQtTranslations::missingFilesLeaveQtsOwnTexts()
{
    setQtTranslationsDirForTests(m_env->root());
    // Nothing to load for traditional: the simplified one stays, and the call says so.
    QCOMPARE(installQtTranslations(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::AnyTerritory)), QString());
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
    setQtTranslationsDirForTests(QString());
}

QTEST_MAIN(TstQtTranslations)
#include "tst_qt_translations.moc"
