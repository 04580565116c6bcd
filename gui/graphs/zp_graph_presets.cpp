#include "gui/graphs/zp_graph_presets.h"

#include <atomic>

namespace {

std::atomic<ZpGraphPresetHook> gHook{nullptr};

} // namespace

void ZpSetGraphPresetHook(ZpGraphPresetHook hook)
{
    gHook.store(hook);
}

std::unique_ptr<ZpObject> ZpAddGraphPresetControls(ZpControl& window, ZpGraphPresetSubject& subject)
{
    const ZpGraphPresetHook hook = gHook.load();
    return hook != nullptr ? hook(window, subject) : nullptr;
}
