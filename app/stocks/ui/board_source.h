#pragma once
// The industry and concept boards the stock search views list beside the stocks. The catalogue
// and the constituents dialog belong to the market feature, which uses this one; so the search
// views reach them through this seam, which the shell fills at start-up. Without a source the
// views find stocks only.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace tavo {

struct BoardHit {
    QString symbol;
    QString name;
    QString level; // "parent" for an industry board
    std::int64_t stockCount = 0;
    double mainNetAmount = 0;

    bool isIndustry() const { return level == QLatin1String("parent"); }
};

class BoardSource {
public:
    virtual ~BoardSource() = default;
    // The catalogue holds no entries yet.
    virtual bool isEmpty() const = 0;
    // Loads the catalogue (cached unless forced); done runs afterwards unless context is gone.
    virtual void fetch(bool force, QObject* context, std::function<void()> done) = 0;
    // Boards matching the search text, catalogue order, at most limit.
    virtual QList<BoardHit> search(const QString& query, int limit) = 0;
    // Opens the board's constituents over context.
    virtual void open(QWidget* context, const BoardHit& board) = 0;
};

// The installed source, or none.
BoardSource* boardSource();
void setBoardSource(std::shared_ptr<BoardSource> source);

} // namespace tavo
