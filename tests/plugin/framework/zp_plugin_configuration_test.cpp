#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_configuration.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_xml_item.h"
#include "tests/support/zp_app_data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class ConfigurationFixture : public ZpAppDataFolderFixture
{
protected:
    ConfigurationFixture()
        : ZpAppDataFolderFixture("zp_plugin_configuration_")
    {
    }
};

} // namespace

TEST_F(ConfigurationFixture, DefaultsWithoutFileAndFlagsByLowByte)
{
    EXPECT_FALSE(IsSurroundEnabled());
    EXPECT_TRUE(IsConfirmationEnabled());
    struct Case
    {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"2", true}, {"256", false}, {"abc", false}, {"0", false}};
    for (const Case& c : cases)
    {
        Write(GetPluginConfigurationPath(), (std::string("<Configuration Surround=\"") + c.value + "\"/>").c_str());
        EXPECT_EQ(IsSurroundEnabled(), c.on) << c.value;
    }
    SetConfirmationEnabled(false);
    EXPECT_FALSE(IsConfirmationEnabled());
    SetSurroundEnabled(true);
    EXPECT_TRUE(IsSurroundEnabled());
    EXPECT_FALSE(IsConfirmationEnabled());
}

TEST_F(ConfigurationFixture, DefaultEditorSizesPerProduct)
{
    int32_t w = -1, h = -1;
    GetDefaultEditorSize("ZpEqualizer", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    SetDefaultEditorSize("ZpEqualizer", 800, 600);
    SetDefaultEditorSize("ZpTuner", 300, 200);
    GetDefaultEditorSize("ZpEqualizer", w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    GetDefaultEditorSize("ZpTuner", w, h);
    EXPECT_EQ(w, 300);
    Write(GetGlobalConfigurationPath(),
          "<Configuration DefaultSizeZpEqualizer=\"640;480\" DefaultSizeZpTuner=\"x,y\"/>");
    GetDefaultEditorSize("ZpEqualizer", w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    GetDefaultEditorSize("ZpTuner", w, h);
    EXPECT_EQ(w, 0);
    // A file that does not parse gives no size, and saving rewrites it well-formed.
    Write(GetGlobalConfigurationPath(), "<Configuration <<<");
    GetDefaultEditorSize("ZpEqualizer", w, h);
    EXPECT_EQ(w, 0);
    SetDefaultEditorSize("ZpEqualizer", 10, 20);
    ZpXmlItem item;
    item.LoadFromFile(GetGlobalConfigurationPath());
    EXPECT_EQ(item.GetAttribute("DefaultSizeZpEqualizer", "").ToUTF8String(), "10,20");
}

TEST_F(ConfigurationFixture, PluginSizeKeyIgnoresBlanksInTheName)
{
    struct Named : ZpAudioPlugin
    {
        void Process(float**, float**, int32_t) override {}
    } plugin;
    plugin.mProductName = "Zp Equal izer";
    plugin.SetDefaultEditorSize(450, 520);
    int32_t w = 0, h = 0;
    GetDefaultEditorSize("ZpEqualizer", w, h);
    EXPECT_EQ(w, 450);
    EXPECT_EQ(h, 520);
    plugin.GetDefaultEditorSize(w, h);
    EXPECT_EQ(w, 450);
}

// Keys are found ignoring case; a file broken after the root's start tag keeps the attributes
// read before the break; a saved file is declared "utf-8" and lists its attributes in name order.
TEST_F(ConfigurationFixture, PartialFilesCaseAndSavedForm)
{
    int32_t w = 0, h = 0;
    Write(GetGlobalConfigurationPath(), "<Configuration defaultsizezpequalizer=\"800;600\"><Presets");
    GetDefaultEditorSize("ZpEqualizer", w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    Write(GetPluginConfigurationPath(), "<Configuration Surround=\"1\"><Other x=\"1\"></Configuration>");
    EXPECT_TRUE(IsSurroundEnabled());
    EXPECT_TRUE(IsConfirmationEnabled());

    SetConfirmationEnabled(false);
    SetSurroundEnabled(true);
    std::ifstream in(GetPluginConfigurationPath().ToUTF8String(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string saved = text.str();
    EXPECT_NE(saved.find("encoding=\"utf-8\""), std::string::npos) << saved;
    const size_t confirmation = saved.find("ConfirmationEnabled=\"0\"");
    const size_t surround = saved.find("Surround=\"1\"");
    ASSERT_NE(confirmation, std::string::npos) << saved;
    ASSERT_NE(surround, std::string::npos) << saved;
    EXPECT_LT(confirmation, surround);
}

TEST_F(ConfigurationFixture, AFileThatDoesNotReadWholeIsKeptAsideBeforeAWrite)
{
    const char* damaged = "<Configuration Surround=\"1\" Keep=\"this\"><Other x=\"1\"><Unclosed";
    Write(GetPluginConfigurationPath(), damaged);
    SetConfirmationEnabled(false);
    {
        std::ifstream in((GetPluginConfigurationPath().ToUTF8String() + ".damaged"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), damaged);
    } // closed: Windows deletes no open file
    EXPECT_FALSE(IsConfirmationEnabled());
    EXPECT_TRUE(IsSurroundEnabled());
    // A whole file is written over without a copy.
    ZpDeleteFile(GetPluginConfigurationPath() + ".damaged");
    SetSurroundEnabled(false);
    EXPECT_FALSE(ZpPathExists(GetPluginConfigurationPath() + ".damaged"));
}
