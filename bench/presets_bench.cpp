// Opening a preset window's document: 5,000 presets (packed, each holding a plug-in state of 40
// values) in 200 folders, read from its file, packed (nothing left to pack) and turned into the
// folder tree, beside expat parsing the same file's bytes, the two sides interleaved round by round.
#include <benchmark/benchmark.h>

#include <expat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/zp_bench_pair.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_document.h"

namespace {

// Builds a preset file once, then opens it three ways that each return the number of presets
// found: through the preset document, through expat, and through the library's own XML tree.
// documentPath creates the file on its first call and the other functions reach it through that
// call. reportPairs compares the counts before trusting the times, and BM_PresetDocumentOpen times
// the document alone. main deletes the file after the last reader is done.
constexpr int kFolders = 200;
constexpr int kPresetsPerFolder = 25;

const ZpString& documentPath()
{
    // The initializer runs on the first call only, so that caller pays for writing the file; later
    // calls just return the path.
    static const ZpString path = [] {
        const ZpString file = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder), "zp_bench_presets.xml");
        ZpXmlItem root("Benchpresets");
        int id = 0;
        for (int f = 0; f < kFolders; ++f)
        {
            ZpXmlItem* folder = root.AddSubItem("Directory");
            folder->SetAttribute("Name", ZpString::FromUTF8("Folder " + std::to_string(f)));
            // id is not reset between folders, so names run from Preset 0 to Preset 4999 without
            // duplicates.
            for (int p = 0; p < kPresetsPerFolder; ++p, ++id)
            {
                ZpXmlItem* preset = folder->AddSubItem("preset");
                preset->SetAttribute("name", ZpString::FromUTF8("Preset " + std::to_string(id)));
                // The values spread over 0 to 1 and are the same in every run: id 33 with k 0
                // gives 1023 % 1000 = 23, and 23 / 999 is about 0.023.
                for (int k = 0; k < 40; ++k)
                    preset->SetAttributeDouble(ZpString::FromUTF8("Param" + std::to_string(k)),
                                               double((id * 31 + k * 7) % 1000) / 999.0);
            }
        }
        // Packed before saving so that opening finds nothing to pack. Otherwise openDocument would
        // return -2.
        ZpPackPresetElements(&root);
        root.SaveToFile(file, false, "utf-8");
        return file;
    }();
    return path;
}

std::string fileBytes()
{
    std::ifstream in(documentPath().ToUTF8String(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Presets found: the document's side.
int32_t openDocument()
{
    ZpPresetDocument document(documentPath(), "Benchpresets");
    // Failures return negative numbers, which can never match the expected 5000.
    if (document.Load() != ZpPresetDocument::State::kLoaded)
        return -1;
    if (document.PackAndSaveIfNeeded() != 0)
        return -2;
    auto tree = ZpBuildPresetFolderTree(document.GetRoot(), "Default");
    int32_t presets = 0;
    std::vector<ZpXmlItem*> rows;
    for (const auto& folder : tree->mChildren)
    {
        // rows is reused between folders; emptying it keeps one folder's presets from being
        // counted again with the next.
        rows.clear();
        ZpListFolderPresets(folder->mElement, rows);
        presets += int32_t(rows.size());
    }
    return presets;
}

void countPreset(void* user, const XML_Char* name, const XML_Char**)
{
    // The match is exact, so the Benchpresets root and the Directory elements are not counted.
    if (std::string(name) == "preset")
        ++*static_cast<int32_t*>(user);
}

// The file read and parsed by expat, counting presets.
int32_t expatParse()
{
    // The read is part of the timed work, as it is on the document's side, which also starts from
    // the file.
    const std::string bytes = fileBytes();
    int32_t presets = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &presets);
    XML_SetStartElementHandler(parser, countPreset);
    // The final 1 tells expat that this buffer is the whole document, so an unfinished element is
    // an error. The parser is freed on either result.
    if (XML_Parse(parser, bytes.data(), int(bytes.size()), 1) != XML_STATUS_OK)
        presets = -1;
    XML_ParserFree(parser);
    return presets;
}

// The library's own parse of the file into a tree, counting presets: what the model adds above it.
int32_t treeParse()
{
    ZpXmlItem root;
    root.LoadFromFile(documentPath());
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(&root, presets);
    return int32_t(presets.size());
}

bool reportPairs()
{
    using namespace ZpBench;
    const double mb = double(fileBytes().size()) / 1e6;
    std::printf("preset document: %d presets in %d folders, %.2f MB; medians of interleaved rounds\n",
                kFolders * kPresetsPerFolder, kFolders, mb);
    // Counted once outside the timing, since the timed lambdas discard their results.
    const int32_t ours = openDocument();
    const int32_t reference = expatParse();
    const PairResult result = RunPair([] { openDocument(); }, [] { expatParse(); }, 9, 3);
    // Equal counts alone would not do, because two failed sides could both return -1; the count
    // must also be 200 * 25 = 5000.
    bool ok = ReportPair("open: load + pack + folder tree", "expat parse of the file", result, Unit{1, 1e3, "ms"},
                         ours == reference && ours == kFolders * kPresetsPerFolder);
    const PairResult tree = RunPair([] { openDocument(); }, [] { treeParse(); }, 9, 3);
    ok &= ReportPair("open: load + pack + folder tree", "ZpXmlItem::LoadFromFile", tree, Unit{1, 1e3, "ms"},
                     ours == treeParse());
    return ok;
}

void BM_PresetDocumentOpen(benchmark::State& state)
{
    // Creates the file before the loop, so its cost stays out of the first iteration.
    documentPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(openDocument());
}
BENCHMARK(BM_PresetDocumentOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int status = ZpBench::RunPairsAndBenchmarks(argc, argv, reportPairs);
    ZpDeleteFile(documentPath());
    return status;
}
