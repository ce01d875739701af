#pragma once
// Process-wide holder of every global display setting, the window geometry and the trusted
// fingerprints, loaded once at start-up. The session token and user record are held by
// Session; the names here forward to it.
#include "store/user_info.h"
#include "store/pinned_fingerprint.h"
#include "base/value_notifier.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class PreferencesStore;

class UserData {
public:
    static PreferencesStore* preferences();
    static inline bool loaded = false;

    static const QString& token();
    static const std::optional<UserInfo>& currentUser();
    static bool useProductionHost();

    static RevisionNotifier& displayRevision();
    // The chart settings' name for the display revision: one counter, not two.
    static RevisionNotifier& chartSettingsRevision() { return displayRevision(); }
    static RevisionNotifier& userRevision();

    // DisplayInfo settings.
    static inline int klineCount = 140;
    static inline double stockListWidth = 226;
    // 180 until load, which gives 226 when nothing is stored.
    static inline double strategyListWidth = 180;
    static inline bool showMacd = true;
    static inline bool macdZhixingStyle = false;
    static inline double macdHeightFactor = 0.2;
    static inline bool showRsi = false;
    static inline bool showBrickChart = true;
    static inline double brickHeightFactor = 0.2;
    static inline bool brick4x4Mode = true;
    static inline bool showBrickTurns = true;
    static inline bool showShakeoutMarks = false;
    static inline bool showSingleNeedleMarks = true;
    static inline bool showZhixingShort = true;
    static inline bool showZhixingLong = true;
    static inline int enabledMaMask = 0;
    static inline bool showFvg = true;
    static inline bool showHistoryFvg = false;
    static inline bool showAmvMarks = false;
    static inline double volumeOpacity = 0.7;
    static inline bool animateStockSwitch = false;
    static inline bool showPulseAnimation = false;
    static inline bool complianceMode = false;
    static inline bool colorBlindMode = false;
    static inline QString priceColorMode = QStringLiteral("system");
    static inline bool forceAspectRatio = false;
    static inline double textScaleFactor = 1.0;
    static inline QString themeScheme = QStringLiteral("standard");
    // The hidden signal-tag bits in insertion order, no bit twice. Replaced whole on every change,
    // never edited in place (a chart style holds the list it was built with).
    static inline QList<int> hiddenTags = {1, 4, 8};
    static bool isTagVisible(int bit) { return !hiddenTags.contains(bit); }
    static QList<PinnedFingerprint> trustedFingerprints;

    // Window and layout.
    static constexpr double kDefaultWindowWidth = 1440;
    static constexpr double kDefaultWindowHeight = 900;
    static inline double windowWidth = kDefaultWindowWidth;
    static inline double windowHeight = kDefaultWindowHeight;
    static inline std::optional<double> windowX;
    static inline std::optional<double> windowY;
    static inline bool windowMaximized = false;
    static inline bool hasStoredWindowSize = false;
    static inline double backtestChartHeight = 320;

    // Restores the session first, then reads every setting once per process. Later calls read
    // nothing and only run their callback.
    static void load(std::function<void()> done = {});

    // Parses the stored hidden-tags text ("1,4,8"; blanks allowed; non-numbers dropped).
    static QList<int> parseHiddenTags(const QString& text);
    // The stored form: the bits joined by "," in their order.
    static QString hiddenTagsText(const QList<int>& bits);

    // Back to the built-in values, not loaded (tests).
    static void resetToDefaults();
};

} // namespace tavo
