// Parsing and writing a settings-like document (10 MB; 1 MB in short mode), beside expat on the
// same bytes in the same process, the two sides interleaved round by round.
#include <benchmark/benchmark.h>

#include <expat.h>

#include <chrono>
#include <cstdio>

#include "bench/zp_bench_pair.h"
#include "bench/zp_io_bench_util.h"
#include "io/zp_encoding.h"
#include "io/zp_stream.h"
#include "io/zp_tokenizer.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_parser.h"

namespace {

// The benchmark's document is far larger than what outside documents may build.
const ZpXmlLoadLimits kOwnDocument{int32_t(1) << 30, int64_t(1) << 40};

// The text is built on the first call and kept for the life of the process, so every parse, write
// and expat run shares one buffer. Callers must treat it as read-only, since a change would reach
// all later measurements.
ZpMemoryStream& document()
{
    static ZpMemoryStream* bytes = [] {
        ZpXmlItem root("settings");
        root.SetAttribute("version", "5.03");
        int64_t id = 0;
        auto* memory = new ZpMemoryStream();
        while (true)
        {
            ZpXmlItem* bank = root.AddSubItem("bank");
            // id is a multiple of 50 here, so the banks get index 0, 50, 100 and so on.
            bank->SetAttributeInt("index", int32_t(id));
            for (int p = 0; p < 50; ++p)
            {
                ZpXmlItem* preset = bank->AddSubItem("preset");
                preset->SetAttributeInt64("id", id++);
                // id was already incremented two lines up, so the preset with id 0 is named with 1
                // and gets gain 1 * 0.125 - 6 = -5.875. The gains cycle through -6 to 6. The
                // accented letter puts a multi-byte UTF-8 sequence into every name.
                preset->SetAttribute("name", ZpString::FromUTF8("Preset \xC3\xA9 " + std::to_string(id)));
                preset->SetAttributeDouble("gain", double(id % 97) * 0.125 - 6);
                preset->SetAttributeFloat("q", 0.707f);
                // The characters & and < cannot stand raw in an XML attribute, so writing has to
                // escape them and parsing has to decode them.
                preset->SetAttribute("author", "someone & co <studio>");
                for (int b = 0; b < 3; ++b)
                {
                    ZpXmlItem* band = preset->AddSubItem("band");
                    band->SetAttributeInt("type", b);
                    band->SetAttributeDouble("frequency", 100.0 * (b + 1) + double(id % 13));
                }
                preset->AddSubItem("note")->SetValue("A short description of the preset with some words in it.");
            }
            // The size is known only after saving the whole tree, so it is tested once per 200
            // banks (10000 presets). The document may therefore overshoot its target by up to one
            // such step.
            if (id % 10000 == 0)
            {
                // Each save starts again from the root, so the previous text must go first or the
                // stream would hold several root elements.
                memory->Clear();
                root.SaveToStream(*memory, false, "utf-8");
                if (memory->GetSize() >= (ZpBench::ShortMode() ? 1 : 10) * 1000 * 1000)
                    break;
            }
        }
        return memory;
    }();
    return *bytes;
}

// Reading the text into a tree; the tree's destruction is timed apart (BM_XmlDestroy).
void BM_XmlParse(benchmark::State& state)
{
    // Fetched before the loop, so that building the document on first use stays out of the timing.
    ZpMemoryStream& bytes = document();
    for (auto _ : state)
    {
        ZpMemoryStream input;
        input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
        auto* item = new ZpXmlItem();
        benchmark::DoNotOptimize(item->LoadFromStream(input, kOwnDocument));
        // The item lives on the heap so that its destruction can be placed inside the pause. A
        // local would be destroyed at the end of the loop body, after timing has resumed.
        state.PauseTiming();
        delete item;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.GetSize());
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_XmlDestroy(benchmark::State& state)
{
    ZpMemoryStream& bytes = document();
    for (auto _ : state)
    {
        state.PauseTiming();
        ZpMemoryStream input;
        input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
        auto* item = new ZpXmlItem();
        item->LoadFromStream(input, kOwnDocument);
        state.ResumeTiming();
        delete item;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.GetSize());
}
BENCHMARK(BM_XmlDestroy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_XmlWrite(benchmark::State& state)
{
    ZpMemoryStream& bytes = document();
    ZpMemoryStream input;
    input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
    ZpXmlItem item;
    // One tree, loaded before the loop, serves all iterations, so only saving is timed.
    item.LoadFromStream(input, kOwnDocument);
    for (auto _ : state)
    {
        ZpMemoryStream output;
        output.SetCapacity(int32_t(bytes.GetSize()));
        item.SaveToStream(output, false, "utf-8");
        benchmark::DoNotOptimize(output.GetSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.GetSize());
}
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Element and attribute counts of one parse: both sides of a pair must agree on them.
struct Counts
{
    int64_t mElements = 0;
    int64_t mAttributes = 0;
    bool operator==(const Counts&) const = default;
};

class CountingParser : public ZpMarkupParser
{
public:
    bool ProcessElement(const ZpString&, ZpAttributeList& attributes, int32_t closing) override
    {
        // Only calls with closing 0 count, to get one count per element as with expat's start
        // handler.
        if (closing == 0)
        {
            ++mCounts.mElements;
            mCounts.mAttributes += attributes.GetCount();
        }
        return false;
    }
    Counts mCounts;
};

Counts parseEvents(ZpMemoryStream& bytes)
{
    ZpMemoryStream input;
    input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
    ZpTextReader reader(input, "utf-8", 1024);
    ZpTokenizer tokenizer(reader);
    CountingParser parser;
    ZpParseMarkup(parser, tokenizer);
    return parser.mCounts;
}

Counts countTree(const ZpXmlItem& root)
{
    // The root is counted here because the loop below adds only what the iterator yields after it;
    // counting it twice would break the match with expat.
    Counts counts{1, root.GetAttributeCount()};
    ZpXmlItem::TreeIterator it(const_cast<ZpXmlItem*>(&root));
    while (const ZpXmlItem* item = it.Next())
    {
        ++counts.mElements;
        counts.mAttributes += item->GetAttributeCount();
    }
    return counts;
}

Counts parseTree(ZpMemoryStream& bytes, bool count)
{
    ZpMemoryStream input;
    input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
    auto* item = new ZpXmlItem();
    item->LoadFromStream(input, kOwnDocument);
    // Timed rounds pass false and get zero counts, which keeps the tree walk out of their time.
    const Counts counts = count ? countTree(*item) : Counts();
    delete item;
    return counts;
}

void XMLCALL countStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    Counts& counts = *static_cast<Counts*>(data);
    ++counts.mElements;
    // expat passes names and values alternately, ended by a null pointer: {"version", "5.03",
    // nullptr} counts as one attribute.
    for (const XML_Char** a = attributes; *a != nullptr; a += 2)
        ++counts.mAttributes;
}

// expat over the same bytes: without handlers (the timed reference), or counting elements.
Counts expatParse(ZpMemoryStream& bytes, bool count)
{
    Counts counts;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (count)
    {
        // The handler writes into this local through the pointer, which holds because the parser
        // is freed before the function returns.
        XML_SetUserData(parser, &counts);
        XML_SetStartElementHandler(parser, countStart);
    }
    // The final 1 marks the buffer as the whole document. On failure the count becomes -1, which
    // no real parse yields, so the comparison fails.
    if (XML_Parse(parser, reinterpret_cast<const char*>(bytes.GetData()), int(bytes.GetSize()), 1) != XML_STATUS_OK)
        counts.mElements = -1;
    XML_ParserFree(parser);
    return counts;
}

// The events-only parse of the first pair alone, for profiling.
void BM_XmlParseEvents(benchmark::State& state)
{
    ZpMemoryStream& bytes = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseEvents(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.GetSize());
}
BENCHMARK(BM_XmlParseEvents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

bool reportPairs()
{
    using namespace ZpBench;
    ZpMemoryStream& bytes = document();
    const double mb = double(bytes.GetSize()) / 1e6;
    std::printf("document: %.1f MB; time per MB, medians of interleaved rounds\n", mb);
    const Counts reference = expatParse(bytes, true);
    bool ok = true;
    const Counts events = parseEvents(bytes);
    // &= does not short-circuit, so the second pair runs even if this one differs. Only differing
    // counts clear ok; a missed goal is just printed.
    ok &= ReportPair("ZpParseMarkup (events only)", "expat (no handlers)",
                     RunPair([&] { parseEvents(bytes); }, [&] { expatParse(bytes, false); }, 9, 1), PerMegabyte(mb),
                     events == reference, 1.0);
    const Counts tree = parseTree(bytes, true);
    // Freeing the tree is part of our time here, unlike in BM_XmlParse.
    ok &= ReportPair("LoadFromStream + free (tree)", "expat (no handlers)",
                     RunPair([&] { parseTree(bytes, false); }, [&] { expatParse(bytes, false); }, 9, 1), PerMegabyte(mb),
                     tree == reference, 1.5);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is 1 when a pair's counts differ. In short mode only the pairs run, not the
    // BM_ entries.
    return ZpBench::RunPairsAndBenchmarks(argc, argv, reportPairs);
}
