#pragma once
// The scripted answers of the message boxes and the text-entry dialog, the same in both builds:
// each run shows one dialog over the main window and types its keys into it; the trace of the
// results must come out the same headless and under Wine.

#include "gui/lists/dialogs/zp_dialogs.h"

#include <functional>
#include <string>
#include <vector>

struct ZpDialogKey
{
    int32_t key;
    uint16_t character;
};

struct ZpDialogRun
{
    const char* what;
    std::vector<ZpDialogKey> keys;
    // Shows the dialog and returns its trace line.
    std::function<std::string(ZpControl* main)> show;
};

inline std::vector<ZpDialogRun> ZpDialogRuns()
{
    auto question = [](bool yesIsDefault) {
        return [yesIsDefault](ZpControl* main) {
            return std::string(AskQuestion(ZpContent(ZpString("Go on?")), main, yesIsDefault) ? "yes" : "no");
        };
    };
    auto text = [](ZpControl* main) {
        ZpString value("old");
        const bool ok = AskForText(ZpContent(ZpString("Name")), value, true, main);
        return std::string(ok ? "ok " : "cancelled ") + value.ToUTF8String();
    };
    auto info = [](ZpControl* main) {
        ShowInformationMessage(ZpContent(ZpString("Done.")), main);
        return std::string("closed");
    };
    const ZpDialogKey enter{13, 0}, escape{27, 0}, tab{9, 0};
    return {
        {"question, Enter on Yes", {enter}, question(true)},
        {"question, Enter on No", {enter}, question(false)},
        {"question, Escape ignored", {escape, enter}, question(true)},
        {"question, Tab to No", {tab, enter}, question(true)},
        {"information, Escape", {escape}, info},
        {"information, Enter", {enter}, info},
        {"text, Enter keeps it", {enter}, text},
        {"text, typing replaces it", {{'X', u'x'}, {'Y', u'y'}, enter}, text},
        {"text, Escape", {{'X', u'x'}, escape}, text},
    };
}

// Runs every script; inject(keys) must deliver the keys to the dialog once its modal loop waits.
inline std::string ZpRunDialogScript(ZpControl* main, const std::function<void(const std::vector<ZpDialogKey>&)>& inject)
{
    std::string trace;
    for (const ZpDialogRun& run : ZpDialogRuns())
    {
        inject(run.keys);
        trace += std::string(run.what) + ": " + run.show(main) + "\n";
    }
    return trace;
}
