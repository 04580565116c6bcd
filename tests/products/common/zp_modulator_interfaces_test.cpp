// The modulators' adapters as hosts see them through the VST 2 and VST 3 adapters.
#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst3/zp_vst3_adapter.h"
#include "products/common/zp_modulator.h"
#include "products/common/zp_modulator_adapters.h"
#include "products/common/zp_modulator_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

Vst2::VstIntPtr VSTCALLBACK HostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*,
                                         float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

// A test plug-in that owns two modulators and exposes them after its own three parameters.
class ModulatedPlugin : public ZpModulatorTestPlugin
{
public:
    ModulatedPlugin()
        : ZpModulatorTestPlugin(3)
    {
        ZpLFO* lfos[2] = {&a, &b};
        ZpCreateLFOParameterAdapters(*this, lfos, 2);
    }
    ~ModulatedPlugin() override { ClearAutomationAdapters(); }
    ZpLFO a{this}, b{this};
};

TEST(ZpLFOInterfaces, VST2)
{
    auto* plugin = new ModulatedPlugin();
    auto* adapter = new Vst2::ZpAudioPluginVSTAdapter(&HostCallback, plugin, 0x5A547374);
    Vst2::AEffect* e = adapter->getAeffect();
    EXPECT_EQ(e->numParams, 3 + 2 * 52);
    // Modulator 2's "Follower attack": after the product's 3, modulator 1's 52, five records, the
    // shape's four values and the follower's LFO modulation.
    const Vst2::VstInt32 attack = 3 + 52 + 5 + 4 + 1;
    e->setParameter(e, attack, 0.5f);
    EXPECT_DOUBLE_EQ(plugin->b.follower.Attack.mReal.mValue, 0.25);
    EXPECT_FLOAT_EQ(e->getParameter(e, attack), 0.5f);
    char name[64] = {};
    e->dispatcher(e, Vst2::effGetParamName, attack, 0, name, 0.0f);
    const std::string full = plugin->GetParameterName(attack).ToUTF8String();
    EXPECT_NE(full.find("Follower attack"), std::string::npos) << full;
    EXPECT_EQ(full.substr(0, std::strlen(name)), std::string(name));
    // The ADSR's attack (modulator 1: 6 scalar adapters, the shape's 4, then 17 more scalars).
    const Vst2::VstInt32 adsrAttack = 3 + 5 + 4 + 17 + 1;
    e->setParameter(e, adsrAttack, 0.5f);
    EXPECT_DOUBLE_EQ(plugin->a.envelope.adsr.settings[ZpADSR::kAttack], 0.625);
    e->dispatcher(e, Vst2::effClose, 0, 0, nullptr, 0.0f);
}

TEST(ZpLFOInterfaces, VST3)
{
    auto* plugin = new ModulatedPlugin();
    auto* adapter = new ZpAudioPluginVST3Adapter(plugin);
    ASSERT_EQ(adapter->initialize(nullptr), Vst3::kResultOk);
    Vst3::Vst::IEditController* controller = adapter;
    // Find the parameters by their titles, in order: modulator 1's section then modulator 2's.
    std::vector<Vst3::Vst::ParamID> frequency;
    for (Vst3::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst3::Vst::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), Vst3::kResultOk);
        if (std::u16string(info.title).find(u"Frequency") != std::u16string::npos)
            frequency.push_back(info.id);
    }
    ASSERT_EQ(frequency.size(), 2u);
    EXPECT_EQ(controller->setParamNormalized(frequency[1], 1.0), Vst3::kResultOk);
    EXPECT_DOUBLE_EQ(plugin->b.Frequency.mReal.mValue, 1.0);
    EXPECT_DOUBLE_EQ(plugin->a.Frequency.mReal.mValue, 0.1);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(frequency[1]), 1.0);
    adapter->terminate();
    adapter->release();
}

} // namespace
