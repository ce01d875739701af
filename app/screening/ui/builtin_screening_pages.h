#pragma once
// The four screening pages of the strategies the server computes: B1 (a KDJ J threshold),
// 倍量 (period count, volume count, volume ratio), 打胜仗 (brick trend operator and value, volume
// ratio) and 异动 (no parameters). Their fields keep the texts as typed, save every edit and come
// back at the next start; the texts are parsed only when a request is built.
#include "base/value_notifier.h"
#include "screening/builtin_screening_params.h"
#include "screening/ui/screening_page.h"

#include <QPointer>

class QHBoxLayout;
class QLineEdit;

namespace tavo {

class IndicatorValueLabel;
class OperatorValueEditor;
class TextInputFocusNode;

// The preference keys of the saved parameters.
struct BuiltinScreeningKeys {
    static inline const QString b1J = QStringLiteral("kline_b1_j");
    static inline const QString beiliangDays = QStringLiteral("kline_beiliang_days");
    static inline const QString beiliangVolCount = QStringLiteral("kline_beiliang_volCount");
    static inline const QString beiliangVolRatio = QStringLiteral("kline_beiliang_volRatio");
    static inline const QString winsOp = QStringLiteral("kline_wins_zxtHitOp");
    static inline const QString winsValue = QStringLiteral("kline_wins_zxtHitVal");
    static inline const QString winsVolRatio = QStringLiteral("kline_wins_volRatio");
};

class B1ScreeningPage : public ScreeningPage {
    Q_OBJECT
public:
    explicit B1ScreeningPage(QWidget* parent = nullptr);
    QString strategyKey() const override { return QStringLiteral("b1"); }
    QList<int> excludedTags() const override { return {32, 128}; }
    void run() override;
    QLineEdit* thresholdField() const;

protected:
    void setUpPage() override;

private:
    IndicatorValueLabel* m_j = nullptr;
    bool m_restoring = false;
};

class VolumeMultipleScreeningPage : public ScreeningPage {
    Q_OBJECT
public:
    explicit VolumeMultipleScreeningPage(QWidget* parent = nullptr);
    QString strategyKey() const override { return QStringLiteral("bl"); }
    QList<int> excludedTags() const override { return {512, 128}; }
    void run() override;
    QLineEdit* daysField() const;
    QLineEdit* volCountField() const;
    QLineEdit* volRatioField() const;
    IndicatorValueLabel* daysLabel() const { return m_days; }

protected:
    void setUpPage() override;
    void screeningPeriodChanged() override;

private:
    IndicatorValueLabel* makeDaysField(const QString& text);
    void listenDays();
    VolumeMultipleParams params() const;

    QWidget* m_panel = nullptr;
    QHBoxLayout* m_row = nullptr;
    IndicatorValueLabel* m_days = nullptr;
    IndicatorValueLabel* m_volCount = nullptr;
    IndicatorValueLabel* m_volRatio = nullptr;
    bool m_restoring = false;
};

class WinsScreeningPage : public ScreeningPage {
    Q_OBJECT
public:
    explicit WinsScreeningPage(QWidget* parent = nullptr);
    ~WinsScreeningPage() override;
    QString strategyKey() const override { return QStringLiteral("zxt"); }
    QList<int> excludedTags() const override { return {512}; }
    void run() override;
    // The user picked an operator in the brick editor (after it set the holder).
    void changeOperator(const QString& op);

    ValueNotifier<QString>& operatorHolder() { return m_op; }
    OperatorValueEditor* brickEditor() const { return m_brick; }
    QLineEdit* brickValueField() const;
    QLineEdit* volRatioField() const;
    TextInputFocusNode* brickFocusNode() const { return m_focus; }

protected:
    void setUpPage() override;

private:
    ValueNotifier<QString> m_op{QStringLiteral(">=")};
    TextInputFocusNode* m_focus = nullptr;
    OperatorValueEditor* m_brick = nullptr;
    IndicatorValueLabel* m_volRatio = nullptr;
    bool m_restoring = false;
};

class SignalTagScreeningPage : public ScreeningPage {
    Q_OBJECT
public:
    explicit SignalTagScreeningPage(QWidget* parent = nullptr);
    QString strategyKey() const override { return QStringLiteral("yd"); }
    QList<int> excludedTags() const override { return {}; }
    void run() override;
};

} // namespace tavo
