// Parsing and writing a 10 MB settings-like document, beside xmllint and Python's expat on the same
// file in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/zp_io_bench_util.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

namespace {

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
            bank->SetAttributeInt("index", int32_t(id));
            for (int p = 0; p < 50; ++p)
            {
                ZpXmlItem* preset = bank->AddSubItem("preset");
                preset->SetAttributeInt64("id", id++);
                preset->SetAttribute("name", ZpString::FromUTF8("Preset \xC3\xA9 " + std::to_string(id)));
                preset->SetAttributeDouble("gain", double(id % 97) * 0.125 - 6);
                preset->SetAttributeFloat("q", 0.707f);
                preset->SetAttribute("author", "someone & co <studio>");
                for (int b = 0; b < 3; ++b)
                {
                    ZpXmlItem* band = preset->AddSubItem("band");
                    band->SetAttributeInt("type", b);
                    band->SetAttributeDouble("frequency", 100.0 * (b + 1) + double(id % 13));
                }
                preset->AddSubItem("note")->SetValue("A short description of the preset with some words in it.");
            }
            if (id % 10000 == 0)
            {
                memory->Clear();
                root.SaveToStream(*memory, false, "utf-8");
                if (memory->GetSize() >= 10 * 1000 * 1000)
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
    ZpMemoryStream& bytes = document();
    for (auto _ : state)
    {
        ZpMemoryStream input;
        input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
        auto* item = new ZpXmlItem();
        benchmark::DoNotOptimize(item->LoadFromStream(input));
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
        item->LoadFromStream(input);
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
    item.LoadFromStream(input);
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

void reportReferences()
{
    using namespace ZpIoBench;
    ZpMemoryStream& bytes = document();
    const std::string path = ScratchPath("settings.xml");
    WriteFile(path, bytes.GetData(), size_t(bytes.GetSize()));
    const double mb = double(bytes.GetSize()) / 1e6;
    std::printf("document: %.1f MB\n", mb);

    double parse = -1;
    double destroy = -1;
    for (int i = 0; i < 3; ++i)
    {
        ZpMemoryStream input;
        input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
        auto* item = new ZpXmlItem();
        const auto start = std::chrono::steady_clock::now();
        item->LoadFromStream(input);
        const auto middle = std::chrono::steady_clock::now();
        delete item;
        const auto end = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(middle - start).count();
        const double d = std::chrono::duration<double>(end - middle).count();
        parse = parse < 0 || s < parse ? s : parse;
        destroy = destroy < 0 || d < destroy ? d : destroy;
    }
    ZpXmlItem loaded;
    {
        ZpMemoryStream input;
        input.AttachBuffer(bytes.GetData(), int32_t(bytes.GetSize()));
        loaded.LoadFromStream(input);
    }
    double write = -1;
    for (int i = 0; i < 3; ++i)
    {
        ZpMemoryStream output;
        const auto start = std::chrono::steady_clock::now();
        loaded.SaveToStream(output, false, "utf-8");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        write = write < 0 || s < write ? s : write;
    }
    Report("ZpXmlItem::LoadFromStream (parse + tree)", mb, parse);
    Report("ZpXmlItem tree destruction", mb, destroy);
    Report("parse + tree + destruction", mb, parse + destroy);
    Report("ZpXmlItem::SaveToStream (indented)", mb, write);
    Report("xmllint --noout (whole process)", mb, TimeCommand("xmllint --noout '" + path + "'"));
    Report("Python xml.parsers.expat (parse only)", mb,
           TimePython("import xml.parsers.expat\ndata = open('" + path + "', 'rb').read()",
                      "p = xml.parsers.expat.ParserCreate(); p.Parse(data, True)"));
    Report("Python ElementTree.fromstring (parse + tree)", mb,
           TimePython("import xml.etree.ElementTree as ET\ndata = open('" + path + "', 'rb').read()",
                      "ET.fromstring(data)"));
    Report("Python ElementTree.tostring (write)", mb,
           TimePython("import xml.etree.ElementTree as ET\nroot = ET.fromstring(open('" + path + "', 'rb').read())",
                      "ET.tostring(root, encoding='utf-8')"));
}

} // namespace

int main(int argc, char** argv)
{
    // ZP_BENCH_NO_REFERENCE skips the reference figures (for profiling).
    if (std::getenv("ZP_BENCH_NO_REFERENCE") == nullptr)
        reportReferences();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
