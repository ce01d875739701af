// A screening answer of 5000 hits: ScreeningResult::fromJson beside a plain loop reading the
// same fields from the same parsed value, one keystroke of a result list's keyword search (matchesListKeyword over every
// row: code, name, traditional name, pinyin) beside a plain contains scan of the same rows, a tag
// toggle of a screening page (the tag filter, the industry tally and the industry filter in one
// pass over the answer's index) beside a plain loop over the masks, the index beside the parse it
// follows, and one frame of the hit list (its cards) beside the
// same list painting plain two-line text rows.
#include "bench_env.h"
#include "brotli_floor.h"
#include "floor_ratio.h"
#include "picture_diff.h"
#include "plain_keyword_rows.h"
#include "sample_universe.h"

#include "base/json_reader.h"
#include "net/api_response.h"
#include "net/response_decoding.h"
#include "screening/screening_filters.h"
#include "screening/screening_result.h"
#include "screening/strategy_hit_filters.h"
#include "screening/ui/hit_card.h"
#include "screening/ui/hit_detail_row.h"
#include "screening/ui/hit_title_row.h"
#include "screening/ui/strategy_hit_card_list.h"
#include "screening/ui/screening_result_list.h"
#include "text/formatters.h"
#include "text/list_keyword.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "config/signal_tags.h"
#include "widgets/ui/latest_change_badge.h"
#include "widgets/ui/market_cap_cell.h"
#include "text/name_pinyin.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>

using namespace tavo;

namespace {

// Row count shared by the fixture, the JSON totals and the size check in BM_FromJsonAgainstParse.
// The benchmark names and path labels spell 5000 out as text, so they have to be edited along with
// this value.
constexpr int kHits = 5000;

// One synthetic answer held in several forms, each derived from the one before: the JSON data, its
// compressed envelope, its plain bytes, the value parsed from those bytes, the records read from
// that value and the keyword rows made from the records. Because all of them come from the same
// numbers, the benchmarks can compare the results of two readers with operator== before they time
// them.
struct Fixture {
    Fixture()
    {
        // The loop below indexes rows 0 to kHits - 1 without a bounds test, so the sample has to
        // hold at least kHits entries.
        const QList<StockCode> rows = bench::sampleUniverse(kHits);
        // A fixed seed and plain modulo draws, instead of a standard distribution, give the same
        // numbers on any standard library, so runs stay comparable. Adding or reordering a draw in
        // the loop changes the values of the fields after it.
        std::mt19937 rng(7);
        // Picks one of 10000 equal steps between lo and hi and rounds to two decimals. For
        // real(20, 3000) a draw of 5000 gives 20 + 0.5 * 2980 = 1510.00. Rounding can reach the
        // upper end: for real(-10, 10) a draw of 9999 gives 9.998, which becomes 10.00.
        const auto real = [&rng](double lo, double hi) {
            return std::round((lo + double(rng() % 10000) / 10000.0 * (hi - lo)) * 100.0) / 100.0;
        };
        Json list = Json::array();
        for (int i = 0; i < kHits; ++i) {
            const StockCode& s = rows[i];
            Json hit = Json::object();
            hit["code"] = s.code.toStdString();
            hit["name"] = s.name.toStdString();
            // A stock without an industry gets a fallback text, so the field is a string in every
            // hit and the plain readers can take it without a test.
            hit["industry"] = s.industry.value_or(QStringLiteral("其他")).toStdString();
            hit["mcap"] = real(20, 3000);
            hit["j"] = real(-15, 110);
            // Values 0 to 5. A zero matters to the frames: both bare painters leave the count
            // badge out for it, so the pictures hold rows with and without one.
            hit["hflsCount"] = int(rng() % 6);
            hit["dvc"] = int(rng() % 8);
            hit["score"] = int(rng() % 100);
            // 8192 is 2 to the 13th, so each mask uses bits 0 to 12. A week mask can come out as
            // 0, which is the case where the plain loop of the tag toggle falls back to the day's
            // tags.
            hit["tags"] = int(rng() % 8192);
            hit["weekTags"] = int(rng() % 8192);
            hit["monthTags"] = int(rng() % 8192);
            hit["inc"] = real(-10, 10);
            hit["latestInc"] = real(-10, 10);
            list.push_back(std::move(hit));
        }
        // The original total is 5017 beside a total of 5000, so the two fields hold different
        // values and a reader that mixed them up would not go unnoticed by a comparison of them.
        const Json data{{"date", "2025-12-12"}, {"list", std::move(list)}, {"total", kHits}, {"originalTotal", kHits + 17}};
        answer = bench::brotliCompressed(json::dumpBytes(Json{{"code", 0}, {"msg", "success"}, {"data", data}}));
        bytes = json::dumpBytes(data);
        // The tree is parsed back from the bytes instead of keeping data itself, so the readers
        // under test get a value built by the parser. The two dereferences have no test because
        // the input was written a few lines above.
        tree = *json::parse(bytes);
        result = *ScreeningResult::fromJson(tree);
        for (const ScreeningHit& h : result.list)
            plain.push_back(bench::plainKeywordRow(h.code, h.name));
    }
    // The data object alone, uncompressed and without the envelope. The reported KiB of the parse
    // benchmark and the byte count printed by main refer to this form.
    QByteArray bytes;
    QByteArray answer; // the same data in its envelope, as the server sends it (Brotli)
    // Parsed from bytes, and the common input of ScreeningResult::fromJson and plainRead, so
    // neither of them pays for parsing text.
    Json tree;
    // The reference records. The other readers must give an equal value before they are timed, and
    // the lists and filters take their hits from here.
    ScreeningResult result;
    // One row per entry of result.list, in the same order, prepared ahead so that the plain scan
    // pays for the matching alone.
    std::vector<bench::PlainKeywordRow> plain;
};

// Builds the data at the first call and returns the same object afterwards. main calls it before
// the benchmarks start, so its cost falls outside every timing. The reference stays valid until
// the program exits, which lets the benchmarks keep references and pointers into its hits.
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
    // Reserving the full count keeps the growth of the list out of the floor's time.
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

// Times fromJson against plainRead on the same parsed value. Both lambdas destroy their record
// before they return, so freeing 5000 hits counts on both sides alike.
void BM_FromJsonAgainstParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    // The comparison comes before any timing: a ratio between two readers means something only
    // when both give the same records. A mismatch skips the benchmark with an error instead of
    // reporting a number.
    if (!(plainRead(f.tree) == f.result)) {
        state.SkipWithError("the plain read and fromJson give different records");
        return;
    }
    // SkipWithError marks the run as failed but does not leave the lambda, so the lines after it
    // still execute. The null test comes first because the size is read through r.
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
// With manual time, Google Benchmark reports what is handed to the state instead of timing the
// loop itself, so a benchmark registered this way depends on compareWithFloor to supply the times.
// The iteration count is fixed, so the library does not search for one.
BENCHMARK(BM_FromJsonAgainstParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The answer's bytes as the app reads them: the decoding worker (undo Brotli, parse) on a thread
// of the pool, the envelope checked and its data read into the records on the caller's thread.
std::optional<ScreeningResult> appRead(const QByteArray& answer)
{
    // The lambda holds its own QByteArray, which shares the bytes by reference count, so they stay
    // alive on the pool thread without a deep copy. takeResult blocks until the worker is done and
    // moves the result out, so the timing includes the hand-over to the pool and back.
    DecodedBody d = QtConcurrent::run([answer] { return decodeResponseBytes(answer, QStringLiteral("br")); }).takeResult();
    // Two failures end here with an empty optional: a body that did not decode, and an envelope
    // that does not report success. The value is tested first because the envelope check
    // dereferences it.
    if (!d.value || !ApiResponse::fromJsonWithoutData(*d.value).isSuccess())
        return std::nullopt;
    // The pointer is taken from the value inside d. d is a named local so that this value outlives
    // the read below. An envelope without data also gives an empty optional.
    const Json* data = ApiResponse::dataOf(*d.value);
    return data ? ScreeningResult::fromJson(*data) : std::nullopt;
}

QString floorText(simdjson::dom::element e)
{
    // value_unsafe skips the error check, so e must be a string. The view points into the parsed
    // document, while fromUtf8 makes its own text, so a record built from it can outlive the
    // document.
    const std::string_view v = e.get_string().value_unsafe();
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// The floor from the bytes: libbrotli and simdjson, then the plain loop reading the same fields
// from the document into the same records.
ScreeningResult floorRead(const QByteArray& answer, std::size_t plainSize)
{
    // The elements used below are views into doc, so it has to stay alive until the last field has
    // been read. The finished record holds its own strings and numbers.
    bench::FloorDocument doc;
    bench::parseBrotliFloor(answer, plainSize, doc);
    ScreeningResult r;
    // A failed parse returns an empty record instead of an error. The comparison in
    // BM_BytesToHitsAgainstFloor then sees zero hits beside 5000 and skips the benchmark.
    if (!doc.ok)
        return r;
    // From here on the reads are unchecked: the keys and number kinds must be those the Fixture
    // constructor writes. A field renamed or retyped there has to be changed here and in plainRead
    // as well.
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
        // simdjson also hands out an integer as a double, so a value written without a fraction
        // would still be read here. The reverse does not hold: get_int64 fails on a number with a
        // fraction.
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
    // The length of the envelope text before compression, which the floor is given. It is dumped
    // anew in the same shape the Fixture constructor compressed, so the two envelopes must be kept
    // alike. It is worked out once, outside the timed part.
    const std::size_t plainSize = std::size_t(json::dumpBytes(Json{{"code", 0}, {"msg", "success"}, {"data", f.tree}}).size());
    // Both complete reads are run once and compared with the reference records. The optional is
    // tested before it is dereferenced, and an unequal result on either side skips the benchmark,
    // since the two paths share no decoding code here that would make them agree by themselves.
    const std::optional<ScreeningResult> app = appRead(f.answer);
    if (!app || !(*app == f.result) || !(floorRead(f.answer, plainSize) == f.result)) {
        state.SkipWithError("the app's read and the floor's give different records");
        return;
    }
    // This includes the wait for the pool thread, while the floor does all its work on the calling
    // thread. The difference between the two therefore covers the thread hand-over as well as the
    // decoding and reading.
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

// Counts the rows that match one keyword. The keyword is UTF-8 text and path is the label of the
// report, so one function serves the three captures below: digits of a code, a Chinese name and
// Latin initials.
void BM_KeywordKeystroke(benchmark::State& state, const char* keyword, const char* path)
{
    const Fixture& f = fixture();
    const QString text = QString::fromUtf8(keyword);
    int found = 0;
    auto ours = [&] {
        // The keyword object is made inside the timed part because a keystroke brings a new text,
        // so its preparation belongs to the cost. The floor gets its lower-case text ready
        // beforehand.
        const ListKeyword k(text);
        int n = 0;
        for (const ScreeningHit& h : f.result.list)
            n += k.matches(h.code, h.name) ? 1 : 0;
        // Copied out of the lambda so that the count of the last run can be reported as a counter.
        // The floor's own count is not compared with it.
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
// The capture name becomes part of the benchmark's name, which a command line filter matches,
// while the last argument is the label shown beside the ratio.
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
    // Built once, outside the timed part, from hits that belong to the fixture and therefore
    // outlive the index.
    const ScreeningHitIndex index(f.result.list);
    ScreeningFilter filter;
    filter.tags = {2, 16};
    // Taken from a hit of the answer itself, so the industry filter names an industry that occurs
    // in the list instead of one that would match nothing.
    filter.industry = f.result.list.at(3).industry;
    std::size_t kept = 0;
    auto ours = [&] {
        // A real toggle: remove returns false when 64 is absent, and only then is it inserted.
        // Successive calls alternate between {2, 16, 64} and {2, 16}, starting with the larger
        // set, so the timing covers both states and the shown counter holds the result of
        // whichever call came last.
        if (!filter.tags.remove(64))
            filter.tags.insert(64);
        const ScreeningIndexOutcome out = index.apply(filter, QStringLiteral("102"));
        kept = std::size_t(out.shown.size());
        benchmark::DoNotOptimize(out);
    };
    auto floor = [&] {
        std::vector<const ScreeningHit*> shown;
        // The mask is 82 and stays the same in every call. A week mask other than 0 hides the
        // day's tags: with weekTags 0 and tags 80 the test is 80 & 82 = 80 and the hit is kept,
        // with weekTags 1 and tags 80 it is 1 & 82 = 0 and the hit is dropped. The loop neither
        // checks the industry nor tallies, so it is less work than apply does.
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
        // The index is rebuilt in each call, unlike in the toggle benchmark, because its
        // construction is what is measured here.
        const ScreeningHitIndex index(f.result.list);
        const QList<IndustryCount> all = index.allCounts();
        benchmark::DoNotOptimize(all);
    };
    // This floor is not a bare version of the same work but the neighbouring step that any new
    // answer needs, which is why the goal lies below 1.
    auto floor = [&] {
        auto r = ScreeningResult::fromJson(f.tree);
        benchmark::DoNotOptimize(r);
    };
    bench::compareWithFloor(state, {.path = "answer index + tally (5000 hits, per answer)",
                                    .floorName = "ScreeningResult::fromJson of the answer", .goal = 0.25, .extra = {}},
                            3, ours, floor);
}
BENCHMARK(BM_AnswerIndexAgainstFromJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);


// A market cap's badge (one line) as both floors paint it.
void plainMarketCap(QPainter& p, const QRectF& b, const QString& text, const QFont& font, double lineHeight)
{
    // The text box is inset by 5 at both sides and 1.5 at the top. Callers make the badge 11 wider
    // than the text, 10 for these insets and 1 to spare, and 3 higher than the line, so the text
    // fits. The painter's pen, brush and font are left changed, so callers set their own before
    // they draw on.
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Qt::black, 0.045));
    p.drawRoundedRect(b, 4, 4);
    p.setFont(font);
    p.setPen(withOpacity(ThemeTokens::current().text, 0.78));
    p.drawText(QRectF(b.left() + 5, b.top() + 1.5, b.width() - 10, lineHeight), Qt::AlignCenter, text);
}

// A hit count's badge as both floors paint it.
void plainCountBadge(QPainter& p, const QRectF& b, const QString& text, const QFont& font)
{
    const ThemeTokens& t = ThemeTokens::current();
    // The outline is 0.6 wide and centred on its path, so the rectangle is drawn 0.3 inside the
    // badge and the stroke stays within b.
    p.setPen(QPen(withOpacity(t.primary, 0.30), 0.6));
    p.setBrush(withOpacity(t.primary, 0.09));
    p.drawRoundedRect(b.adjusted(0.3, 0.3, -0.3, -0.3), 4, 4);
    p.setFont(font);
    p.setPen(t.primary);
    p.drawText(b, Qt::AlignCenter, text);
}

// The floor of a result list frame: the rows in view painted with a bare QPainter straight from
// the hits (the same fonts, name, tag bars, change, code and badges), at the rows' places in the
// list, fonts and their measures made once per frame, nothing kept between frames.
void plainListFrame(QImage& image, const SelectableList& list, const QList<ScreeningHit>& hits, int selected,
                    const QSet<qint64>& allowed, const QColor& background)
{
    // Row boxes come from the live list, so it must be laid out and the image must have the size
    // of its viewport, with both in the same coordinates. The painting itself uses nothing of the
    // list's own drawing, which makes the picture an independent check of it.
    const ThemeTokens& t = ThemeTokens::current();
    const QFont nameFont = t.bodyFont(HitTitleRow::kNameSize, 600);
    const QFont selectedNameFont = t.bodyFont(HitTitleRow::kNameSize, 700);
    const QFontMetricsF snm(selectedNameFont);
    const QFont changeFont = t.numberFont(HitTitleRow::kChangeSize, 700);
    const QFont codeFont = t.numberFont(HitDetailRow::kCodeSize, 600);
    const QFont capFont = t.numberFont(11, 600);
    const QFont industryFont = t.bodyFont(11, 600);
    const QFont countFont = t.numberFont(10.5, 700);
    const QFontMetricsF nm(nameFont), com(codeFont), capm(capFont), im(industryFont), cnm(countFont);
    // Height of the lower line: the taller of the code text and the market cap badge. With a code
    // height of 15 and a cap height of 14.2 the badge needs ceil(17.2) = 18, so the line is 18
    // high. The other badges are centred on it.
    const double detailH = std::ceil(std::max(com.height(), std::ceil(capm.height() + 3)));

    // The fill covers the whole image, so nothing of the previous frame shows through and no
    // separate clearing is needed.
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF view(QPointF(0, 0), QSizeF(image.size()));
    // The chosen row's highlight and its bar.
    const QRectF hl = list.highlightRect();
    // A null rectangle means there is no highlight to paint, so both the tint and the bar are left
    // out.
    if (!hl.isNull()) {
        const QColor accent = themeAccentColor(t.dark, t.scheme);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent, 0.10));
        p.drawRoundedRect(hl, t.radii.sm, t.radii.sm);
        // The bar covers the middle 60 % of the highlight grown by 3 at the top and bottom. For a
        // highlight at 10 with height 44, the grown box runs from 7 to 57 and the bar from 17 to
        // 47, centred on 32 like the highlight itself.
        const QRectF bar(6, hl.top() - 3 + 0.2 * (hl.height() + 6), 3, 0.6 * (hl.height() + 6));
        p.setBrush(accent);
        p.drawRoundedRect(bar, 1.5, 1.5);
    }
    for (int row = 0; row < hits.size(); ++row) {
        const QRectF c = list.rowContentBox(row);
        // Rows above the view are skipped one by one, while the first row below it ends the loop.
        // This relies on the boxes coming in order from top to bottom. Near the top of the list a
        // handful of the 5000 rows is visited, but the further it is scrolled, the more boxes are
        // asked for.
        if (c.bottom() < 0)
            continue;
        if (c.top() > view.bottom())
            break;
        const ScreeningHit& h = hits.at(row);
        const bool chosen = row == selected;
        // Measuring must follow the font that will be drawn: the chosen row is bolder and may need
        // more width, which changes both where the name is cut and how many tag bars fit beside
        // it.
        const QFontMetricsF& rowNm = chosen ? snm : nm;
        const QRectF title(c.left(), c.top(), c.width(), std::max(0.0, c.height() - detailH - HitCard::kRowGap));
        const QRectF detail(c.left(), c.bottom() - detailH, c.width(), detailH);

        // The title: the name, the tag bars and the change in its fixed box from the right.
        qint64 bits[64];
        int shown = 0;
        // Collects the set bits that have a known tag, lowest first. The sign bit is left out, so
        // the shift stays within the positive range of qint64 and 63 entries at most go into the
        // 64 places. A tags value of 20 with both bits allowed gives 4 and 16, so shown is 2.
        for (int b = 0; b < 63; ++b)
            if ((h.tags >> b & 1) && allowed.contains(qint64(1) << b))
                bits[shown++] = qint64(1) << b;
        // A gap of 4 before the bars, 10 for each bar and 2 between neighbours: three bars take 4
        // + 30 + 4 = 38. Without bars the gap goes too.
        const double allTagsW = shown > 0 ? 4 + shown * 10 + (shown - 1) * 2 : 0;
        const double room = std::max(0.0, title.width() - 36 - allTagsW - 6);
        // The change box shrinks when the full set of bars leaves it too little room, but not
        // below half its width. If the box were 60 wide, a room of 45 would give 0.75, and a room
        // of 20 would give 0.5 instead of a third.
        const double scale = HitTitleRow::kChangeBox > room ? std::max(0.5, room / HitTitleRow::kChangeBox) : 1.0;
        const QRectF changeBox(title.right() - HitTitleRow::kChangeBox * scale, title.top(), HitTitleRow::kChangeBox * scale,
                               title.height());
        const double tagsRight = changeBox.left() - 6;
        const QString name = localizeName(h.name);
        const double nameW = std::ceil(rowNm.horizontalAdvance(name)) + 1;
        // The number of bars that fit beside the uncut name. Each takes 12 with its gap, and the 2
        // is added back because the last bar has none. With 60 left after the name, (60 - 4 + 2) /
        // 12 gives 4 bars, which take 50; a fifth would need 62.
        const int fit = int(std::floor((tagsRight - title.left() - nameW - 4 + 2) / 12));
        // The name is cut before the last bar goes, so a row with tags keeps at least one. The
        // inner max keeps the upper bound of clamp from falling below its lower bound when shown
        // is 0, which would be undefined behaviour; the outer min then brings the result back to
        // 0.
        const int bars = std::min(shown, std::clamp(fit, 1, std::max(1, shown)));
        const double tagsW = bars > 0 ? 4 + bars * 10 + (bars - 1) * 2 : 0;
        // The name gets what the bars leave, which can be less than its measured width or even
        // nothing; the text is elided to this box when drawn.
        const QRectF nameBox(title.left(), title.top(), std::max(0.0, tagsRight - tagsW - title.left()), title.height());
        p.setFont(chosen ? selectedNameFont : nameFont);
        p.setPen(chosen ? t.primary : t.text);
        p.drawText(QRectF(nameBox.left(), nameBox.center().y() - rowNm.height() / 2, nameBox.width(), rowNm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, rowNm.elidedText(name, Qt::ElideRight, nameBox.width()));
        double x = tagsRight - tagsW + 4;
        p.setPen(Qt::NoPen);
        for (int b = 0; b < bars; ++b, x += 12) {
            p.setBrush(signalTagColor(bits[b]));
            p.drawRoundedRect(QRectF(x, title.center().y() - 1.5, 10, 3), 1, 1);
        }
        // A copy, because the shared font must stay at full size for the rows after this one. The
        // text shrinks with its box but not below 8 pixels. The factor needs a font sized in
        // pixels, since QFont reports a pixel size of -1 for one sized in points.
        QFont cf = changeFont;
        if (scale < 1)
            cf.setPixelSize(std::max(8, int(std::lround(cf.pixelSize() * scale))));
        p.setFont(cf);
        p.setPen(colorBySign(false, h.inc));
        p.drawText(changeBox, Qt::AlignRight | Qt::AlignVCenter, signedPercentText(h.inc));

        // The detail: the code from the left; the count, the industry and the cap from the right.
        const QRectF codeBox(detail.left(), detail.top(), std::min(HitDetailRow::kCodeBox, detail.width()), detail.height());
        p.setFont(codeFont);
        p.setPen(chosen ? withOpacity(t.primary, 0.8) : t.textMuted);
        p.drawText(codeBox, Qt::AlignLeft | Qt::AlignVCenter, h.code);
        // The right edge still free. Each badge that is drawn moves it to the left, so the order
        // below is also the order of priority: the count claims its place first, then the
        // industry, and the market cap takes what remains.
        double right = detail.right();
        // Badges may not start further left than this, which keeps them 4 clear of the code's box.
        // The box has a fixed width limit, so the limit does not depend on the length of the code.
        const double least = codeBox.right() + 4;
        const double midY = detail.center().y();
        if (h.hflsCount > 0) {
            const QString text = QString::number(h.hflsCount);
            const double bh = std::ceil(cnm.height() + 2);
            // A single digit would give a badge narrower than it is high, so the width is at least
            // the height plus 2. With a text height of 13.2 and an advance of 6, bh is 16 and the
            // width is 18, not 17.
            const double bw = std::max(bh + 2, std::ceil(cnm.horizontalAdvance(text) + 11));
            if (right - bw >= least) {
                const QRectF b(right - bw, midY - bh / 2, bw, bh);
                plainCountBadge(p, b, text, countFont);
                right = b.left() - 4;
            }
        }
        // Trimming comes before the empty test, so an industry made of spaces gets no badge.
        const QString industry = localizeName(h.industry.trimmed());
        if (!industry.isEmpty()) {
            const double bh = std::ceil(im.height() + 3);
            double w = std::ceil(im.horizontalAdvance(industry) + 11);
            // A badge that does not fit is squeezed into the rest, unless less than 24 is left;
            // then it is dropped. With right at 200 and a natural width of 58, a limit of 160
            // leaves 40 and the badge is cut to that, while a limit of 180 leaves 20 and there is
            // none.
            if (right - w < least)
                w = right - least < 24 ? 0 : right - least;
            if (w > 0) {
                const QString text = im.elidedText(industry, Qt::ElideRight, w - 10);
                // Eliding can leave the text narrower than the slot, so the painted box is fitted
                // to the cut text again and keeps the slot's right edge.
                const double bw = std::min(w, std::ceil(im.horizontalAdvance(text) + 11));
                const QRectF b(right - bw, midY - bh / 2, bw, bh);
                p.setPen(QPen(withOpacity(t.primary, 0.28), 0.6));
                p.setBrush(withOpacity(t.primary, 0.08));
                p.drawRoundedRect(b.adjusted(0.3, 0.3, -0.3, -0.3), 4, 4);
                p.setFont(industryFont);
                p.setPen(withOpacity(t.primary, 0.8));
                p.drawText(b.adjusted(5, 0, -5, 0), Qt::AlignVCenter | Qt::AlignRight, text);
                // The edge moves by the slot's width w, not by the painted bw. With w at 40 and bw
                // at 37 the market cap still ends 44 to the left, so the place of the next badge
                // does not depend on where the text was cut.
                right -= w + 4;
            }
        }
        if (h.mcap > 0) {
            const QString text = MarketCapCell::text(h.mcap);
            const double bw = std::ceil(capm.horizontalAdvance(text) + 11);
            // The last badge is either drawn whole or left out; unlike the industry, it is not
            // squeezed. No cursor has to be moved after it.
            if (right - bw >= least) {
                const double th = capm.height() + 3;
                const QRectF b(right - bw, midY - th / 2, bw, th);
                plainMarketCap(p, b, text, capFont, capm.height());
            }
        }
    }
}

// A cold frame beside its floor: both painted once into their pictures, which are left in the
// pictures folder and compared (the benchmark is skipped when they differ in 1 % of the pixels
// or more), then timed.
template <class Ours, class Floor>
void coldFrameAgainstFloor(benchmark::State& state, bench::FloorFigure figure, const QImage& oursImage, const QImage& floorImage,
                           const QString& name, Ours&& ours, Floor&& floor)
{
    // Both painters run before their pictures are looked at. The images come in as references to
    // the ones the lambdas paint into, so a caller must pass the very images its lambdas write;
    // other images would be compared without the painting.
    ours();
    floor();
    const int differing = bench::differingPixels(oursImage, floorImage);
    // The product is formed in double, and the result is a percentage of all pixels: in a picture
    // of 260 by 860, which has 223600 pixels, the limit of 1 % is reached at 2236.
    const double share = 100.0 * differing / (double(oursImage.width()) * oursImage.height());
    // Both pictures are saved before the verdict, so they are there to look at when the benchmark
    // is skipped for a difference.
    oursImage.save(bench::benchPicture(name + QStringLiteral("_ours.png")));
    floorImage.save(bench::benchPicture(name + QStringLiteral("_floor.png")));
    char text[96];
    std::snprintf(text, sizeof text, "the pictures differ in %d pixels (%.2f %%)", differing, share);
    // The test uses the unrounded share, so a share of 0.996 is printed as 1.00 % and still
    // passes. The exact count goes to stderr because the skip message is a fixed text.
    if (share >= 1.0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), text);
        state.SkipWithError("the bare painter's picture differs from ours in 1 % of the pixels or more");
        return;
    }
    // The timing overwrites the same images again, but the text reported beside it is from the
    // first pair of pictures.
    figure.extra = text;
    bench::compareWithFloor(state, std::move(figure), 10, ours, floor);
}

// Two live lists of the same hits, the app's rows and plain text rows, with the images they are
// rendered into. The callbacks capture this and the lists are given pointers to members, so the
// object must not be moved or copied; it lives behind a unique_ptr.
struct ListFrames {
    ListFrames()
    {
        ScreeningResultList::Options o;
        o.controller = &controller;
        // Makes the input of one row. The tag table is filled from the active names at each call,
        // whereas the bare painter uses a set made once in this constructor.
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
        // Showing a widget leaves layout and resize work in the event queue. It has to be
        // processed before the viewport sizes are read below, or the images could be made for
        // sizes that no longer hold when rendering.
        QApplication::processEvents();
        cardFrame = QImage(cards->list()->rowsView()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        textFrame = QImage(text->rowsView()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // The same size as cardFrame, because these two are compared pixel by pixel. The text
        // list's image takes the size of its own viewport and is used for timing alone.
        plainFrame = QImage(cardFrame.size(), QImage::Format_ARGB32_Premultiplied);
        // The same tag bits the rows get through their tag table, so the bare painter draws a bar
        // for the same tags.
        for (const auto& [bit, name] : activeSignalTagNames())
            allowed.insert(bit);
        background = cards->list()->rowsView()->viewport()->palette().color(QPalette::Window);
    }
    // Members are destroyed in reverse order, so the controllers and the model, whose addresses
    // the lists were given, go after the lists. Moving a list above its controller or model would
    // leave it with a dangling pointer while it is torn down.
    SelectableListController controller;
    SelectableListController textController;
    std::unique_ptr<ScreeningResultList> cards;
    ScreeningHitListModel model;
    std::unique_ptr<SelectableList> text;
    QImage cardFrame;
    QImage textFrame;
    QImage plainFrame;
    QSet<qint64> allowed;
    QColor background;
};

// The slot is returned by reference so that a benchmark can fill it at first need and main can
// empty it. Left to static destruction, the widgets would be destroyed after the QApplication,
// which Qt does not allow.
std::unique_ptr<ListFrames>& listFramesSlot()
{
    static std::unique_ptr<ListFrames> f;
    return f;
}

void BM_ListFrameAgainstTextRows(benchmark::State& state)
{
    auto& slot = listFramesSlot();
    // Whichever list benchmark runs first builds the widgets, so either can be selected alone with
    // a filter. Building happens before the timing starts.
    if (!slot)
        slot = std::make_unique<ListFrames>();
    ListFrames& f = *slot;
    // No refresh between frames, so this measures repainting an unchanged list; the benchmark
    // below measures the same view after a refresh.
    auto ours = [&] { f.cards->list()->rowsView()->viewport()->render(&f.cardFrame); };
    auto floor = [&] { f.text->rowsView()->viewport()->render(&f.textFrame); };
    bench::compareWithFloor(state, {.path = "hit list frame (5000 hits)", .floorName = "paintTextRow rows of the same list", .goal = 2.0,
                                    .extra = std::to_string(f.cards->list()->rowsView()->viewport()->height()) + " px high"},
                            10, ours, floor);
}
BENCHMARK(BM_ListFrameAgainstTextRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The same frame with every row drawn anew (a new answer, a theme change): no row image kept,
// beside the same rows painted with a bare QPainter; the run checks the two pictures agree.
void BM_ColdListFrameAgainstBarePainter(benchmark::State& state)
{
    auto& slot = listFramesSlot();
    if (!slot)
        slot = std::make_unique<ListFrames>();
    ListFrames& f = *slot;
    QWidget* viewport = f.cards->list()->rowsView()->viewport();
    auto ours = [&] {
        f.cards->refresh();
        // render paints over what the image already holds, so it is cleared first. Otherwise
        // leftovers of the previous frame could hide a missing part from the picture comparison.
        f.cardFrame.fill(Qt::transparent);
        viewport->render(&f.cardFrame);
    };
    // The selected row is read from the controller that the card list uses, so both pictures
    // highlight the same row. The list is passed for its geometry.
    auto floor = [&] { plainListFrame(f.plainFrame, *f.cards->list(), fixture().result.list, f.controller.selectedIndex(), f.allowed,
                                            f.background);
    };
    coldFrameAgainstFloor(state, {.path = "hit list frame, rows drawn anew", .floorName = "the same rows with a bare QPainter", .goal = 2.0,
                                  .extra = {}},
                          f.cardFrame, f.plainFrame, QStringLiteral("screening_list"), ours, floor);
}
BENCHMARK(BM_ColdListFrameAgainstBarePainter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The desktop strategy screening page: one keystroke of its search (the filtered hits through the
// keyword, the shown list made anew) beside a plain contains scan of the same rows, and one frame
// of its card list beside plain two-line text rows of the same width.
void BM_DesktopSearchKeystroke(benchmark::State& state)
{
    const Fixture& f = fixture();
    StrategyHitFilters filters;
    // Run once, outside the timing: the keyword step works on the hits this leaves, so it has to
    // come first. A keystroke does not repeat it.
    filters.applyFilters(f.result.list);
    int shown = 0;
    auto ours = [&] {
        // The text must be set before applyKeyword, which makes the shown list from it; the list's
        // size is read after that for the counter.
        filters.searchText = QStringLiteral("yh");
        filters.applyKeyword();
        shown = int(filters.shown.size());
        benchmark::DoNotOptimize(filters.shown);
    };
    // Written in lower case already, so it needs no conversion before it is given to the plain
    // match.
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


// The floor of a card frame: the same cards of the rows in view painted with a bare QPainter
// straight from the hits (the same fonts, boxes, tag bars, badges and texts), fonts and their
// measures made once per frame, nothing kept between frames.
struct PlainCardLook {
    // -1 selects no card: the painter's row index starts at 0 or above, so it cannot equal it.
    int selected = -1;
    // Single tag bits as values, such as 4 and 16, not one combined mask; the painter looks up
    // each bit of a hit by itself.
    QSet<qint64> allowed;
    QColor background; // what the list's window shows behind its cards
};

void plainCardFrame(QImage& image, const QList<ScreeningHit>& hits, int scroll, const PlainCardLook& look)
{
    // Unlike plainListFrame, this asks no widget for geometry: the places follow from the card
    // constants, the scroll offset and the image's width. The image must therefore be the size of
    // the card list's viewport.
    const ThemeTokens& t = ThemeTokens::current();
    const QFont nameFont = t.bodyFont(StrategyHitCard::kNameSize, 700);
    const QFont changeFont = t.numberFont(StrategyHitCard::kChangeSize, 700);
    const QFont codeFont = t.numberFont(StrategyHitCard::kDetailSize, 600);
    const QFont capFont = t.numberFont(StrategyHitCard::kDetailSize, 600);
    const QFont industryFont = t.bodyFont(StrategyHitCard::kDetailSize, 600);
    const QFont countFont = t.numberFont(StrategyHitCard::kDetailSize, 700);
    const QFont prefixFont = t.bodyFont(LatestChangeBadge::kFontSize, 500);
    const QFont latestFont = t.numberFont(LatestChangeBadge::kFontSize, 700);
    const QFontMetricsF nm(nameFont), chm(changeFont), com(codeFont), capm(capFont), im(industryFont), cnm(countFont),
        pm(prefixFont), lm(latestFont);
    const QString prefix = localizeText(QStringLiteral("现"));
    const double prefixW = pm.horizontalAdvance(prefix);
    // The distance from one card's top to the next, so card i starts at i * extent - scroll.
    const double extent = StrategyHitCard::kHeight + StrategyHitCardList::kCardGap;
    const double width = image.width();

    image.fill(look.background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Goes straight to the cards in view. If the extent were 70, a scroll of 150 and a height of
    // 900 would give cards 2 to 15: card 2 starts at -10 and is partly visible, card 15 starts at
    // 900 and falls just outside, which costs a little but paints nothing. With no hits, last is
    // -1 and the loop does not run.
    const int first = std::max(0, int(scroll / extent));
    const int last = std::min(int(hits.size()) - 1, int((scroll + image.height()) / extent));
    for (int i = first; i <= last; ++i) {
        const ScreeningHit& h = hits.at(i);
        const bool selected = i == look.selected;
        const QRectF box(0, i * extent - scroll, width, StrategyHitCard::kHeight);
        p.setPen(selected ? QPen(t.primary, StrategyHitCard::kSelectedBorder) : QPen(t.border, 1));
        p.setBrush(selected ? withOpacity(t.primary, 0.08) : t.cardColor);
        // The inset is the same for both pens, so selecting a card does not shift its outline.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), StrategyHitCard::kRadius, StrategyHitCard::kRadius);

        const QRectF inner = box.adjusted(StrategyHitCard::kPaddingX, StrategyHitCard::kPaddingY, -StrategyHitCard::kPaddingX,
                                          -StrategyHitCard::kPaddingY);
        const double rowH = std::ceil(nm.height());
        // The middle of the first line. The badge, the change box and the tag bars are all centred
        // on it, whatever their heights.
        const double midY = inner.top() + rowH / 2;
        // The right edge still free in the first line. The badge, the change box and the bars use
        // it up in this order, and the name gets the rest.
        double right = inner.right();
        // The latest day's badge, then the change box, from the right.
        if (h.latestInc != h.inc) {
            // Reached only when the two changes differ, so a hit whose latest change equals its
            // change has no badge and its change box sits at the very edge.
            const QColor c = colorBySign(false, h.latestInc);
            const QString v = signedPercentText(h.latestInc);
            // Padding 4.5, prefix, gap 2, value, padding 4.5 and 1 to spare. With a prefix of 10
            // and a value of 40 that is 62, and the value starts at 16.5. The text positions below
            // add up the same parts, so a change here must be repeated there.
            const QSizeF s(std::ceil(4.5 + prefixW + 2 + lm.horizontalAdvance(v) + 4.5 + 1),
                           std::ceil(std::max(pm.height(), lm.height()) + 3));
            const QRectF b(right - s.width(), midY - s.height() / 2, s.width(), s.height());
            p.setPen(QPen(withOpacity(c, 0.25), 0.6));
            p.setBrush(withOpacity(c, 0.08));
            p.drawRoundedRect(b.adjusted(0.3, 0.3, -0.3, -0.3), 4, 4);
            p.setFont(prefixFont);
            p.setPen(t.textMuted);
            p.drawText(QRectF(b.left() + 4.5, b.top(), prefixW + 1, b.height()), Qt::AlignVCenter | Qt::AlignLeft, prefix);
            p.setFont(latestFont);
            p.setPen(c);
            const double x = b.left() + 4.5 + prefixW + 2;
            p.drawText(QRectF(x, b.top(), b.right() - x, b.height()), Qt::AlignVCenter | Qt::AlignLeft, v);
            right = b.left() - 4;
        }
        const QString change = signedPercentText(h.inc);
        // Six of padding at each side. The box follows its text, so unlike the list's rows there
        // is no fixed width and no scaling of the font.
        const double changeW = std::ceil(chm.horizontalAdvance(change)) + 12;
        const double changeH = std::min(rowH, 24.0);
        const QRectF changeBox(right - changeW, midY - changeH / 2, changeW, changeH);
        const QColor c = colorBySign(false, h.inc);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(c, 0.1));
        p.drawRoundedRect(changeBox, 6, 6);
        p.setFont(changeFont);
        p.setPen(c);
        p.drawText(changeBox, Qt::AlignCenter, change);
        right = changeBox.left() - 6;

        // The tag bars give way to the name, down to one.
        const QString name = localizeName(h.name);
        const double nameW = std::ceil(nm.horizontalAdvance(name)) + 1;
        qint64 bits[64];
        int shown = 0;
        for (int b = 0; b < 63; ++b)
            if ((h.tags >> b & 1) && look.allowed.contains(qint64(1) << b))
                bits[shown++] = qint64(1) << b;
        // The same count as in plainListFrame, but from an edge that the badge may have moved.
        // With 30 left after the name, (30 - 2) / 12 gives 2 bars, which take 26. With 10 left it
        // gives 0, which the next line raises to 1 when the hit has a tag to show.
        const int fit = int(std::floor((right - inner.left() - nameW - 4 + 2) / 12));
        const int bars = std::min(shown, std::clamp(fit, 1, std::max(1, shown)));
        const double tagsW = bars > 0 ? 4 + bars * 10 + (bars - 1) * 2 : 0;
        double x = right - tagsW + 4;
        p.setPen(Qt::NoPen);
        for (int b = 0; b < bars; ++b, x += 12) {
            p.setBrush(signalTagColor(bits[b]));
            p.drawRoundedRect(QRectF(x, midY - 1.5, 10, 3), 1, 1);
        }
        // Ends where the gap before the bars begins. The max keeps the width from going negative
        // on a narrow card, and the name is elided to what is left.
        const QRectF nameBox(inner.left(), inner.top(), std::max(0.0, right - tagsW - inner.left()), rowH);
        p.setFont(nameFont);
        p.setPen(selected ? t.primary : t.text);
        p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(name, Qt::ElideRight, nameBox.width()));

        // The second row: the code, the market cap, the industry and the hit count.
        const QRectF second(inner.left(), inner.top() + rowH + StrategyHitCard::kRowGap, inner.width(),
                            std::max(0.0, inner.height() - rowH - StrategyHitCard::kRowGap));
        const QRectF codeBox(second.left(), second.top(), std::min(StrategyHitCard::kCodeBox, second.width()), second.height());
        p.setFont(codeFont);
        p.setPen(selected ? withOpacity(t.primary, 0.85) : t.textMuted);
        p.drawText(codeBox, Qt::AlignLeft | Qt::AlignVCenter, h.code);
        // The left edge still free. This line is filled from the left, the opposite of the list's
        // detail line, so the priority differs too: the market cap comes first and the count is
        // the first to lose its place.
        double left = codeBox.right() + 6;
        const double midY2 = second.center().y();
        if (h.mcap > 0) {
            const QString text = MarketCapCell::text(h.mcap);
            const QSizeF s(std::ceil(capm.horizontalAdvance(text) + 11), std::ceil(capm.height() + 3));
            // A market cap that does not fit is left out without moving the edge, so the industry
            // can use the space.
            if (left + s.width() <= second.right()) {
                const double bh = std::min(s.height(), capm.height() + 3);
                const QRectF b(left, midY2 - bh / 2, s.width(), bh);
                plainMarketCap(p, b, text, capFont, capm.height());
                left += s.width() + 6;
            }
        }
        const QString industry = localizeName(h.industry.trimmed());
        if (!industry.isEmpty()) {
            const QSizeF s(std::ceil(im.horizontalAdvance(industry) + 11), std::ceil(im.height() + 3));
            double w = s.width();
            // The same squeeze as in the list, measured to the right end. With 58 wanted, 30 left
            // gives a badge of 30, while 18 left is under 24 and gives none.
            if (left + w > second.right())
                w = second.right() - left < 24 ? 0 : second.right() - left;
            if (w > 10) {
                const QString text = im.elidedText(industry, Qt::ElideRight, w - 10);
                const double bw = std::min(w, std::ceil(im.horizontalAdvance(text) + 11));
                // A cut text can need less than its slot; the box is then fitted to it and moved
                // to the slot's right end, so the slack falls on the left.
                const QRectF b(left + w - bw, midY2 - s.height() / 2, bw, s.height());
                p.setPen(Qt::NoPen);
                p.setBrush(withOpacity(t.primary, 0.08));
                p.drawRoundedRect(b.adjusted(0.3, 0.3, -0.3, -0.3), 4, 4);
                p.setFont(industryFont);
                p.setPen(withOpacity(t.primary, 0.8));
                p.drawText(b.adjusted(5, 0, -5, 0), Qt::AlignVCenter | Qt::AlignRight, text);
            }
            // The edge moves by the whole slot. A dropped industry has w at 0 and leaves the edge
            // in place, without a gap, so the count may still fit there.
            if (w > 0)
                left += w + 6;
        }
        if (h.hflsCount > 0) {
            const QString text = QString::number(h.hflsCount);
            const double bh = std::ceil(cnm.height() + 2);
            const QSizeF s(std::max(bh + 2, std::ceil(cnm.horizontalAdvance(text) + 11)), bh);
            if (left + s.width() <= second.right()) {
                const QRectF b(left, midY2 - s.height() / 2, s.width(), s.height());
                plainCountBadge(p, b, text, countFont);
            }
        }
    }
}

// The desktop counterpart of ListFrames: the card list and a text list of the same width, with
// their images. It must stay in place for the same reason, since the text list is given pointers
// to members and its callback captures this.
struct CardFrames {
    CardFrames()
    {
        cards = std::make_unique<StrategyHitCardList>();
        cards->setHits(fixture().result.list);
        StrategyHitCardList::Look look;
        // One set serves both the card list's look and the bare painter's look, so the two
        // pictures show bars for the same tags.
        QSet<qint64> allowed;
        for (const auto& [bit, name] : activeSignalTagNames())
            allowed.insert(bit);
        look.allowedTags = allowed;
        look.showLatestChange = true;
        cards->setLook(look);
        // plainLook.selected below has to name the same card. If the two drift apart, the pictures
        // differ by a card's tint and border.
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
        // As in ListFrames, pending layout has to be done before the viewports are measured for
        // their images.
        QApplication::processEvents();
        cardFrame = QImage(cards->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        textFrame = QImage(text->rowsView()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        plainFrame = QImage(cards->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        plainLook.selected = 0;
        plainLook.allowed = allowed;
        plainLook.background = cards->viewport()->palette().color(cards->viewport()->backgroundRole());
    }
    std::unique_ptr<StrategyHitCardList> cards;
    // The controller belongs to the text list; the card list's selection is set directly. It and
    // the model are declared before text so that they outlive it on destruction.
    SelectableListController controller;
    ScreeningHitListModel model;
    std::unique_ptr<SelectableList> text;
    QImage cardFrame;
    QImage textFrame;
    QImage plainFrame;
    PlainCardLook plainLook;
};

// Shared by both card benchmarks and emptied by main, for the same reason as listFramesSlot.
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
    // Repaints the unchanged cards: nothing is refreshed between two frames.
    auto ours = [&] { f.cards->viewport()->render(&f.cardFrame); };
    auto floor = [&] { f.text->rowsView()->viewport()->render(&f.textFrame); };
    bench::compareWithFloor(state, {.path = "desktop card list frame (5000 hits)", .floorName = "paintTextRow rows of the same width",
                                    .goal = 2.0, .extra = std::to_string(f.cards->viewport()->height()) + " px high"},
                            10, ours, floor);
}
BENCHMARK(BM_DesktopCardFrameAgainstTextRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The same frame with every card drawn anew (after a theme change or a new answer): no card image
// kept, beside the same cards painted with a bare QPainter; the run checks the two pictures agree.
void BM_DesktopColdCardFrameAgainstTextRows(benchmark::State& state)
{
    auto& slot = cardFramesSlot();
    if (!slot)
        slot = std::make_unique<CardFrames>();
    CardFrames& f = *slot;
    // Read once before the timing, because the painter takes the offset as a number. The list must
    // not scroll during the run, or the two pictures would show different cards.
    const int scroll = f.cards->verticalScrollBar()->value();
    auto ours = [&] {
        // Without this call the frame could be put together from card images kept from the one
        // before, and the comparison with a painter that keeps nothing would no longer be even.
        f.cards->refresh();
        f.cardFrame.fill(Qt::transparent);
        f.cards->viewport()->render(&f.cardFrame);
    };
    auto floor = [&] { plainCardFrame(f.plainFrame, f.cards->hits(), scroll, f.plainLook); };
    coldFrameAgainstFloor(state,
                          {.path = "desktop card list frame, cards drawn anew", .floorName = "the same cards with a bare QPainter",
                           .goal = 2.0, .extra = {}},
                          f.cardFrame, f.plainFrame, QStringLiteral("screening_cards"), ours, floor);
}
BENCHMARK(BM_DesktopColdCardFrameAgainstTextRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so the variable must be
    // set before that. A value from outside is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // It also has to come after the application object and before the first benchmark, so that no
    // timing includes building the data.
    fixture(); // the answer, and the pinyin cache as a list holds it after its first keystroke
    std::printf("hits: %d, answer %lld bytes, pinyin cache %d names\n", kHits, static_cast<long long>(fixture().bytes.size()),
                NamePinyinCache::size());
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    // The fixture can stay until the program exits because it holds data and no widgets.
    listFramesSlot().reset(); // its widgets go before the application object
    cardFramesSlot().reset();
    return rc;
}
