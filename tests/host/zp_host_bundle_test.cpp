// VST 3 bundles as hosts find them: the host loads a bundle folder through the binary that the
// bundle holds for this build, and the build lays out the test product's bundle that way.
#include "host/zp_host_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

#if defined(_WIN32)
const std::string kArchitecture = "x86-win";
const std::string kExtension = "vst3";
#else
const std::string kArchitecture = "x86_64-linux";
const std::string kExtension = "so";
#endif

} // namespace

TEST(ZpHostBundle, BundleFoldersResolveToTheirBinary)
{
    namespace fs = std::filesystem;
    fs::remove_all("zp_bundle_test");
    fs::create_directories("zp_bundle_test/Fx.vst3/Contents");
    fs::create_directories("zp_bundle_test/Plain");
    std::ofstream("zp_bundle_test/loose.vst3") << "not a folder";
    const std::string binary = "/Contents/" + kArchitecture + "/";
    const struct
    {
        std::string path;
        std::string file;
    } cases[] = {
        {"zp_bundle_test/Fx.vst3", "zp_bundle_test/Fx.vst3" + binary + "Fx." + kExtension},
        {"zp_bundle_test/Fx.vst3/", "zp_bundle_test/Fx.vst3" + binary + "Fx." + kExtension},
        {"zp_bundle_test/Fx.vst3//", "zp_bundle_test/Fx.vst3" + binary + "Fx." + kExtension},
        // Any folder is read as a bundle; its name without ".vst3" names the binary.
        {"zp_bundle_test/Plain", "zp_bundle_test/Plain" + binary + "Plain." + kExtension},
        // Files, single-file plug-ins and missing paths are loaded as given.
        {"zp_bundle_test/loose.vst3", "zp_bundle_test/loose.vst3"},
        {"zp_bundle_test/missing.vst3", "zp_bundle_test/missing.vst3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zphost::ResolvePluginFile(c.path), c.file) << c.path;
#if defined(_WIN32)
    EXPECT_EQ(zphost::ResolvePluginFile("zp_bundle_test\\Fx.vst3\\"),
              "zp_bundle_test\\Fx.vst3\\Contents\\" + kArchitecture + "\\Fx." + kExtension);
#endif

    // A bundle without this build's binary is a load failure naming the file looked for.
    const zphosttest::HostRun r = zphosttest::RunHostOn("zp_bundle_test/Fx.vst3", {"--info"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot load zp_bundle_test/Fx.vst3" + binary + "Fx." + kExtension), std::string::npos)
        << r.err;
    fs::remove_all("zp_bundle_test");
}

#ifdef ZP_TEST_PRODUCT_VST3

TEST(ZpHostBundle, TheProductLoadsFromItsBundleAsVst3)
{
    namespace fs = std::filesystem;
    const std::string bundle = ZP_TEST_PRODUCT_VST3;
    // The layout installers copy: Name.vst3/Contents/<architecture>/Name.<extension>.
    EXPECT_TRUE(fs::is_regular_file(bundle + "/Contents/" + kArchitecture + "/ZpTestProduct." + kExtension)) << bundle;
    for (const std::string& path : {bundle, bundle + "/"})
    {
        // No interface named: the bundle's binary exports the VST 3 factory.
        const zphosttest::HostRun r = zphosttest::RunHostOn(path, {"--info", "--frames", "64"});
        ASSERT_EQ(r.code, 0) << path << "\n" << r.err;
        EXPECT_NE(r.out.find("interface: VST 3\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("name: ZpTestProduct\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("frames: 64\n"), std::string::npos) << r.out;
    }
}

#endif
