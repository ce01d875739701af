#pragma once
// Preset strategies of the server as both editor layouts import them: reading a preset object
// field by field (a null counts as absent), its sample stocks and the import toast, and the list
// loading the two import views share.
#include "base/json_fwd.h"
#include "strategy/model/strategy_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

class EditorStateBase;

struct PresetSampleStock {
    QString name;
    QString code;
    bool operator==(const PresetSampleStock&) const = default;
};

// Names ("stockNames", else "stockName") and codes ("codes", else "code") split on ",", "，",
// "、" and white space, paired by index up to the longer list (a missing partner is empty).
QList<PresetSampleStock> presetSampleStocks(const Json& preset);
// A chip's text: "name code", or whichever of the two is present.
QString presetSampleChipText(const PresetSampleStock& stock);
// The tags that are texts, in order.
QStringList presetTags(const Json& preset);
// The stored codes: "codes", else "code", else nothing.
std::optional<QString> presetStockCodes(const Json& preset);
// "成功导入: name", with " (已关联示例标的 A · B)" when the names split on "," and "，" leave one.
QString presetImportToast(const Json& preset);
// A preset the views can show: "name" and "desc" texts, every tree an object or absent. What
// fails is said in why.
bool presetUsable(const Json& preset, QString* why = nullptr);

// The list of one import view: loading on every opening and on "重试", never cached.
class PresetImportState : public QObject {
    Q_OBJECT
public:
    explicit PresetImportState(StrategyService service, QObject* parent = nullptr);

    // Asks the server again; the answer counts only while this state lives.
    void loadPresets();

    const QList<Json>& presets() const { return m_presets; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    StrategyService m_service;
    QList<Json> m_presets;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_generation = 0;
};

// The canvas sheet loads the same way.
using PresetImportSheetState = PresetImportState;

} // namespace tavo
