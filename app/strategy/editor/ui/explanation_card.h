#pragma once
// The parts both explanation views are made of: their line icons (book, the four rule sets) and
// one card per rule set with its icon, title and sentence.
#include "base/refresh_hub.h"
#include "strategy/model/rule_trees.h"
#include "theme/theme_tokens.h"
#include "widgets/material_icon_name.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>
#include <array>

class QLabel;

namespace tavo {

// A tinted square with the icon in its middle: the badge of a view's title.
QPixmap explanationBadgePixmap(MaterialIconName icon, const QColor& color, int size);

// Buy: arrow down, sell: arrow up, take-profit: coin, stop-loss: shield.
MaterialIconName ruleSetIcon(RuleSet set);
// The colour of a rule set's card: green buy, red sell, amber take-profit, violet stop-loss (the
// canvas copy text's dots).
QColor ruleSetColor(RuleSet set, const ThemeTokens& tokens);

class ExplanationCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // title and text (the sentences) in simplified Chinese, both localised on every refresh.
    ExplanationCard(RuleSet set, const QString& title, const QString& text, bool dark, QWidget* parent = nullptr);

    RuleSet ruleSet() const { return m_set; }
    QString titleText() const;
    QString bodyText() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeTokens tokens() const;

    RuleSet m_set;
    QString m_title;
    QString m_text;
    bool m_dark;
    QLabel* m_icon;
    QLabel* m_titleLabel;
    QLabel* m_body;
};

// The four cards in the order buy, sell, take-profit, stop-loss, in a scroll area that asks for
// the height of all four at its width (its frame caps it and it scrolls beyond).
class ExplanationCardList : public QScrollArea {
    Q_OBJECT
public:
    ExplanationCardList(const std::array<QString, 4>& titles, const std::array<QString, 4>& texts, bool dark, int width,
                        QWidget* parent = nullptr);
    QList<ExplanationCard*> cards() const { return m_cards; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_width;
    QWidget* m_column;
    QList<ExplanationCard*> m_cards;
};

} // namespace tavo
