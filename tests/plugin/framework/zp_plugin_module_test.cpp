#include "core/zp_library.h"
#include "core/zp_module.h"
#include "plugin/framework/zp_plugin_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A plug-in being made on one thread while the last instance closes on another: the module the
// maker holds stays alive until its instance counts.
TEST(ZpPluginModule, ModuleLivesWhileAPluginIsMadeAndTheLastInstanceCloses)
{
    ASSERT_EQ(ZpGetPluginInstanceCount(), 0);
    constexpr int kRounds = 300;
    std::atomic<bool> stop{false};
    std::thread closer([&] {
        while (!stop)
        {
            ZpPluginInstanceCreated();
            ZpPluginInstanceDestroyed();
        }
    });
    int withoutModule = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        {
            const ZpPluginModuleHold hold;
            ZpModule* module = ZpModuleInstance.load();
            if (module == nullptr)
            {
                ++withoutModule;
                continue;
            }
            std::this_thread::yield();
            // The plug-in's construction reads the module.
            EXPECT_FALSE(module->GetPath().IsEmpty());
            ZpPluginInstanceCreated();
        }
        ZpPluginInstanceDestroyed();
    }
    stop = true;
    closer.join();
    EXPECT_EQ(withoutModule, 0);
    EXPECT_EQ(ZpGetPluginInstanceCount(), 0);
}
