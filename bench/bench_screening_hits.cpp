// A screening answer of 5000 hits: ScreeningResult::fromJson beside a plain loop reading the
// same fields from the same parsed value, one keystroke of a result list's keyword search (matchesListKeyword over every
// row: code, name, traditional name, pinyin) beside a plain contains scan of the same rows, a tag
// toggle of a screening page (the tag filter, the industry tally and the industry filter in one
// pass over the answer's index) beside a plain loop over the masks, the index beside the parse it
// follows, and one frame of the hit list (its cards) beside the
// same list painting plain two-line text rows.
#include "brotli_floor.h"
#include "floor_ratio.h"
#include "plain_keyword_rows.h"
#include "sample_universe.h"

#include "base/json_reader.h"
#include "net/api_response.h"
#include "net/response_decoding.h"
#include "screening/screening_filters.h"
#include "screening/screening_result.h"
#include "screening/strategy_hit_filters.h"
#include "screening/ui/hit_title_row.h"
#include "screening/ui/strategy_hit_card_list.h"
#include "screening/ui/screening_result_list.h"
#include "text/list_keyword.h"
#include "text/name_pinyin.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace tavo;

namespace {

constexpr int kHits = 5000;

struct Fixture {
    Fixture()
    {
        const QList<StockCode> rows = bench::sampleUniverse(kHits);
        std::mt19937 rng(7);
        const auto real = [&rng](double lo, double hi) {
            return std::round((lo + double(rng() % 10000) / 10000.0 * (hi - lo)) * 100.0) / 100.0;
        };
        Json list = Json::array();
        for (int i = 0; i < kHits; ++i) {
            const StockCode& s = rows[i];
            Json hit = Json::object();
            hit["code"] = s.code.toStdString();
            hit["name"] = s.name.toStdString();
            hit["industry"] = s.industry.value_or(QStringLiteral("其他")).toStdString();
            hit["mcap"] = real(20, 3000);
            hit["j"] = real(-15, 110);
            hit["hflsCount"] = int(rng() % 6);
            hit["dvc"] = int(rng() % 8);
            hit["score"] = int(rng() % 100);
            hit["tags"] = int(rng() % 8192);
            hit["weekTags"] = int(rng() % 8192);
            hit["monthTags"] = int(rng() % 8192);
            hit["inc"] = real(-10, 10);
            hit["latestInc"] = real(-10, 10);
            list.push_back(std::move(hit));
        }
        const Json data{{"date", "2025-12-12"}, {"list", std::move(list)}, {"total", kHits}, {"originalTotal", kHits + 17}};
        answer = bench::brotliCompressed(json::dumpBytes(Json{{"code", 0}, {"msg", "success"}, {"data", data}}));
        bytes = json::dumpBytes(data);
        tree = *json::parse(bytes);
        result = *ScreeningResult::fromJson(tree);
        for (const ScreeningHit& h : result.list)
            plain.push_back(bench::plainKeywordRow(h.code, h.name));
    }
    QByteArray bytes;
    QByteArray answer; // the same data in its envelope, as the server sends it (Brotli)
    Json tree;
    ScreeningResult result;
    std::vector<bench::PlainKeywordRow> plain;
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

// The floor of the read: a plain loop over the same parsed value, each hit's fields looked up by
// name and read straight into the same records (no type checks, no fallbacks).
ScreeningResult plainRead(const Json& data)
{
    ScreeningResult r;
    r.date = QString::fromStdString(data.at("date").get<std::string>());
    r.total = data.at("total").get<int>();
    r.originalTotal = data.at("originalTotal").get<int>();
    const Json& list = data.at("list");
    r.list.reserve(qsizetype(list.size()));
    for (const Json& item : list) {
        ScreeningHit h;
        h.code = QString::fromStdString(item.at("code").get<std::string>());
        h.name = QString::fromStdString(item.at("name").get<std::string>());
        h.industry = QString::fromStdString(item.at("industry").get<std::string>());
        h.mcap = item.at("mcap").get<double>();
        h.j = item.at("j").get<double>();
        h.hflsCount = item.at("hflsCount").get<int>();
        h.dvc = item.at("dvc").get<int>();
        h.score = item.at("score").get<int>();
        h.tags = item.at("tags").get<qint64>();
        h.weekTags = item.at("weekTags").get<qint64>();
        h.monthTags = item.at("monthTags").get<qint64>();
        h.inc = item.at("inc").get<double>();
        h.latestInc = item.at("latestInc").get<double>();
        r.list.append(std::move(h));
    }
    return r;
}

void BM_FromJsonAgainstParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    if (!(plainRead(f.tree) == f.result)) {
        state.SkipWithError("the plain read and fromJson give different records");
        return;
    }
    auto ours = [&] {
        auto r = ScreeningResult::fromJson(f.tree);
        if (!r || r->list.size() != kHits)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(r);
    };
    auto floor = [&] {
        ScreeningResult r = plainRead(f.tree);
        benchmark::DoNotOptimize(r);
    };
    bench::compareWithFloor(state, {.path = "ScreeningResult::fromJson (5000 hits)", .floorName = "a plain loop reading the same fields from the same value",
                                    .goal = 1.5, .extra = std::to_string(f.bytes.size() / 1024) + " KiB; the same records"},
                            3, ours, floor);
}
BENCHMARK(BM_FromJsonAgainstParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The answer's bytes as the app reads them: the decoding worker (undo Brotli, parse) on a thread
// of the pool, the envelope checked and its data read into the records on the caller's thread.
std::optional<ScreeningResult> appRead(const QByteArray& answer)
{
    DecodedBody d = QtConcurrent::run([answer] { return decodeResponseBytes(answer, QStringLiteral("br")); }).takeResult();
    if (!d.value || !ApiResponse::fromJsonWithoutData(*d.value).isSuccess())
        return std::nullopt;
    const Json* data = ApiResponse::dataOf(*d.value);
    return data ? ScreeningResult::fromJson(*data) : std::nullopt;
}

QString floorText(simdjson::dom::element e)
{
    const std::string_view v = e.get_string().value_unsafe();
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// The floor from the bytes: libbrotli and simdjson, then the plain loop reading the same fields
// from the document into the same records.
ScreeningResult floorRead(const QByteArray& answer, std::size_t plainSize)
{
    bench::FloorDocument doc;
    bench::parseBrotliFloor(answer, plainSize, doc);
    ScreeningResult r;
    if (!doc.ok)
        return r;
    const simdjson::dom::element data = doc.root["data"].value_unsafe();
    r.date = floorText(data["date"].value_unsafe());
    r.total = int(data["total"].get_int64().value_unsafe());
    r.originalTotal = int(data["originalTotal"].get_int64().value_unsafe());
    const simdjson::dom::array list = data["list"].get_array().value_unsafe();
    r.list.reserve(qsizetype(list.size()));
    for (const simdjson::dom::element item : list) {
        ScreeningHit h;
        h.code = floorText(item["code"].value_unsafe());
        h.name = floorText(item["name"].value_unsafe());
        h.industry = floorText(item["industry"].value_unsafe());
        h.mcap = item["mcap"].get_double().value_unsafe();
        h.j = item["j"].get_double().value_unsafe();
        h.hflsCount = int(item["hflsCount"].get_int64().value_unsafe());
        h.dvc = int(item["dvc"].get_int64().value_unsafe());
        h.score = int(item["score"].get_int64().value_unsafe());
        h.tags = item["tags"].get_int64().value_unsafe();
        h.weekTags = item["weekTags"].get_int64().value_unsafe();
        h.monthTags = item["monthTags"].get_int64().value_unsafe();
        h.inc = item["inc"].get_double().value_unsafe();
        h.latestInc = item["latestInc"].get_double().value_unsafe();
        r.list.append(std::move(h));
    }
    return r;
}

// The whole read a page pays after the answer arrives: its compressed bytes to the records.
void BM_BytesToHitsAgainstFloor(benchmark::State& state)
{
    const Fixture& f = fixture();
    const std::size_t plainSize = std::size_t(json::dumpBytes(Json{{"code", 0}, {"msg", "success"}, {"data", f.tree}}).size());
    const std::optional<ScreeningResult> app = appRead(f.answer);
    if (!app || !(*app == f.result) || !(floorRead(f.answer, plainSize) == f.result)) {
        state.SkipWithError("the app's read and the floor's give different records");
        return;
    }
    auto ours = [&] {
        auto r = appRead(f.answer);
        if (!r)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    };
    auto floor = [&] {
        ScreeningResult r = floorRead(f.answer, plainSize);
        benchmark::DoNotOptimize(r);
    };
    bench::compareWithFloor(state, {.path = "answer bytes to 5000 hits (decoding worker, envelope, fromJson)",
                                    .floorName = "libbrotli + simdjson + the plain loop over the document",
                                    .goal = 1.5, .extra = std::to_string(f.answer.size() / 1024) + " KiB Brotli; the same records"},
                            3, ours, floor);
}
BENCHMARK(BM_BytesToHitsAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_KeywordKeystroke(benchmark::State& state, const char* keyword, const char* path)
{
    const Fixture& f = fixture();
    const QString text = QString::fromUtf8(keyword);
    int found = 0;
    auto ours = [&] {
        const ListKeyword k(text);
        int n = 0;
        for (const ScreeningHit& h : f.result.list)
            n += k.matches(h.code, h.name) ? 1 : 0;
        found = n;
        benchmark::DoNotOptimize(n);
    };
    const QString lower = text.toLower();
    auto floor = [&] {
        int n = 0;
        for (const bench::PlainKeywordRow& r : f.plain)
            n += bench::plainKeywordMatch(r, lower) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    };
    bench::compareWithFloor(state, {.path = path, .floorName = "plain contains scan of the same rows", .goal = 3.0, .extra = {}},
                            10, ours, floor);
    state.counters["matches"] = found;
}
BENCHMARK_CAPTURE(BM_KeywordKeystroke, code_60, "60", "list keystroke \"60\" (5000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_KeywordKeystroke, name_yinhang, "银行", "list keystroke \"银行\" (5000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_KeywordKeystroke, initials_zgyh, "zgyh", "list keystroke \"zgyh\" (5000 rows)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// One chip of a page's tag row: the filter, the tally of the tagged hits and the industry
// filter again, in one pass over the answer's index (built once per answer, as the page does).
void BM_TagToggleAgainstLoop(benchmark::State& state)
{
    const Fixture& f = fixture();
    const ScreeningHitIndex index(f.result.list);
    ScreeningFilter filter;
    filter.tags = {2, 16};
    filter.industry = f.result.list.at(3).industry;
    std::size_t kept = 0;
    auto ours = [&] {
        if (!filter.tags.remove(64))
            filter.tags.insert(64);
        const ScreeningIndexOutcome out = index.apply(filter, QStringLiteral("102"));
        kept = std::size_t(out.shown.size());
        benchmark::DoNotOptimize(out);
    };
    auto floor = [&] {
        std::vector<const ScreeningHit*> shown;
        const qint64 mask = 2 | 16 | 64;
        for (const ScreeningHit& h : f.result.list)
            if (((h.weekTags ? h.weekTags : h.tags) & mask) != 0)
                shown.push_back(&h);
        benchmark::DoNotOptimize(shown);
    };
    bench::compareWithFloor(state, {.path = "tag toggle (5000 hits)", .floorName = "plain loop over the masks", .goal = 3.0, .extra = {}},
                            10, ours, floor);
    state.counters["shown"] = double(kept);
}
BENCHMARK(BM_TagToggleAgainstLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// What a new answer pays once for the toggles after it, the index and the tally of all hits,
// beside what it pays anyway: reading the hits out of the answer.
void BM_AnswerIndexAgainstFromJson(benchmark::State& state)
{
    const Fixture& f = fixture();
    auto ours = [&] {
        const ScreeningHitIndex index(f.result.list);
        const QList<IndustryCount> all = index.allCounts();
        benchmark::DoNotOptimize(all);
    };
    auto floor = [&] {
        auto r = ScreeningResult::fromJson(f.tree);
        benchmark::DoNotOptimize(r);
    };
    bench::compareWithFloor(state, {.path = "answer index + tally (5000 hits, per answer)",
                                    .floorName = "ScreeningResult::fromJson of the answer", .goal = 0.25, .extra = {}},
                            3, ours, floor);
}
BENCHMARK(BM_AnswerIndexAgainstFromJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

struct ListFrames {
    ListFrames()
    {
        ScreeningResultList::Options o;
        o.controller = &controller;
        o.rowInput = [](const ScreeningHit& hit, bool selected) {
            HitTitleRow::Input in;
            in.hit = hit;
            in.selected = selected;
            in.period = QStringLiteral("101");
            for (const auto& [bit, name] : activeSignalTagNames())
                in.tagTable.insert(bit, name);
            return in;
        };
        cards = std::make_unique<ScreeningResultList>(std::move(o));
        cards->setHits(fixture().result.list);
        cards->resize(260, 900);
        cards->show();
        model.setHits(fixture().result.list);
        SelectableList::Options t;
        t.paintRow = [this](QPainter& p, const QRectF& content, const QModelIndex& source, bool selected) {
            const ScreeningHit* h = model.hit(source.row());
            SelectableList::paintTextRow(p, content, h->name, h->code, selected);
        };
        text = std::make_unique<SelectableList>(&model, &textController, std::move(t));
        text->resize(260, 900 - 40);
        text->show();
        QApplication::processEvents();
        cardFrame = QImage(cards->list()->rowsView()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        textFrame = QImage(text->rowsView()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    SelectableListController controller;
    SelectableListController textController;
    std::unique_ptr<ScreeningResultList> cards;
    ScreeningHitListModel model;
    std::unique_ptr<SelectableList> text;
    QImage cardFrame;
    QImage textFrame;
};

std::unique_ptr<ListFrames>& listFramesSlot()
{
    static std::unique_ptr<ListFrames> f;
    return f;
}

void BM_ListFrameAgainstTextRows(benchmark::State& state)
{
    auto& slot = listFramesSlot();
    if (!slot)
        slot = std::make_unique<ListFrames>();
    ListFrames& f = *slot;
    auto ours = [&] { f.cards->list()->rowsView()->viewport()->render(&f.cardFrame); };
    auto floor = [&] { f.text->rowsView()->viewport()->render(&f.textFrame); };
    bench::compareWithFloor(state, {.path = "hit list frame (5000 hits)", .floorName = "paintTextRow rows of the same list", .goal = 2.0,
                                    .extra = std::to_string(f.cards->list()->rowsView()->viewport()->height()) + " px high"},
                            10, ours, floor);
}
BENCHMARK(BM_ListFrameAgainstTextRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The desktop strategy screening page: one keystroke of its search (the filtered hits through the
// keyword, the shown list made anew) beside a plain contains scan of the same rows, and one frame
// of its card list beside plain two-line text rows of the same width.
void BM_DesktopSearchKeystroke(benchmark::State& state)
{
    const Fixture& f = fixture();
    StrategyHitFilters filters;
    filters.applyFilters(f.result.list);
    int shown = 0;
    auto ours = [&] {
        filters.searchText = QStringLiteral("yh");
        filters.applyKeyword();
        shown = int(filters.shown.size());
        benchmark::DoNotOptimize(filters.shown);
    };
    const QString lower = QStringLiteral("yh");
    auto floor = [&] {
        int n = 0;
        for (const bench::PlainKeywordRow& r : f.plain)
            n += bench::plainKeywordMatch(r, lower) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    };
    bench::compareWithFloor(state, {.path = "desktop page keystroke \"yh\" (5000 hits)", .floorName = "plain contains scan of the same rows",
                                    .goal = 3.0, .extra = {}},
                            10, ours, floor);
    state.counters["shown"] = shown;
}
BENCHMARK(BM_DesktopSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

struct CardFrames {
    CardFrames()
    {
        cards = std::make_unique<StrategyHitCardList>();
        cards->setHits(fixture().result.list);
        StrategyHitCardList::Look look;
        QSet<qint64> allowed;
        for (const auto& [bit, name] : activeSignalTagNames())
            allowed.insert(bit);
        look.allowedTags = allowed;
        look.showLatestChange = true;
        cards->setLook(look);
        cards->setSelectedIndex(0);
        cards->resize(380, 900);
        cards->show();
        model.setHits(fixture().result.list);
        SelectableList::Options t;
        t.paintRow = [this](QPainter& p, const QRectF& content, const QModelIndex& source, bool selected) {
            const ScreeningHit* h = model.hit(source.row());
            SelectableList::paintTextRow(p, content, h->name, h->code, selected);
        };
        text = std::make_unique<SelectableList>(&model, &controller, std::move(t));
        text->resize(380, 900 + 40);
        text->show();
        QApplication::processEvents();
        cardFrame = QImage(cards->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        textFrame = QImage(text->rowsView()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    std::unique_ptr<StrategyHitCardList> cards;
    SelectableListController controller;
    ScreeningHitListModel model;
    std::unique_ptr<SelectableList> text;
    QImage cardFrame;
    QImage textFrame;
};

std::unique_ptr<CardFrames>& cardFramesSlot()
{
    static std::unique_ptr<CardFrames> f;
    return f;
}

void BM_DesktopCardFrameAgainstTextRows(benchmark::State& state)
{
    auto& slot = cardFramesSlot();
    if (!slot)
        slot = std::make_unique<CardFrames>();
    CardFrames& f = *slot;
    auto ours = [&] { f.cards->viewport()->render(&f.cardFrame); };
    auto floor = [&] { f.text->rowsView()->viewport()->render(&f.textFrame); };
    bench::compareWithFloor(state, {.path = "desktop card list frame (5000 hits)", .floorName = "paintTextRow rows of the same width",
                                    .goal = 2.0, .extra = std::to_string(f.cards->viewport()->height()) + " px high"},
                            10, ours, floor);
}
BENCHMARK(BM_DesktopCardFrameAgainstTextRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The same frame with every card drawn anew (after a theme change or a new answer): no card image kept.
void BM_DesktopColdCardFrameAgainstTextRows(benchmark::State& state)
{
    auto& slot = cardFramesSlot();
    if (!slot)
        slot = std::make_unique<CardFrames>();
    CardFrames& f = *slot;
    auto ours = [&] {
        f.cards->refresh();
        f.cards->viewport()->render(&f.cardFrame);
    };
    auto floor = [&] { f.text->rowsView()->viewport()->render(&f.textFrame); };
    bench::compareWithFloor(state, {.path = "desktop card list frame, cards drawn anew", .floorName = "paintTextRow rows of the same width",
                                    .goal = 2.0, .extra = {}},
                            10, ours, floor);
}
BENCHMARK(BM_DesktopColdCardFrameAgainstTextRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixture(); // the answer, and the pinyin cache as a list holds it after its first keystroke
    std::printf("hits: %d, answer %lld bytes, pinyin cache %d names\n", kHits, static_cast<long long>(fixture().bytes.size()),
                NamePinyinCache::size());
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    listFramesSlot().reset(); // its widgets go before the application object
    cardFramesSlot().reset();
    return rc;
}
