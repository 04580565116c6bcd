/*
 * Exercises the preset code on small XML texts: packing and unpacking preset elements, stepping
 * through a preset file, checking a tree against limits and building the folder tree. The tree
 * tests parse a document, let one function change or read it, and then walk the same tree to see
 * what is left. Packing is also judged with zlib called directly, so a mistake shared by the
 * packer and the unpacker would still show. The manager test works on a file on disk, which it
 * packs and saves before stepping through it.
 */
#include "zp_preset_test_support.h"

#include "plugin/editor/presets/zp_preset_manager.h"

#include <zlib.h>

#include <cctype>
#include <vector>

namespace {

// Takes two digits at a time, so "78DA" gives the bytes 0x78 and 0xDA. An odd last digit is
// dropped by the loop bound, and a pair such as "zz" makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Inflate(const std::vector<uint8_t>& bytes)
{
    // The buffer bounds what a test may inflate: 1 << 20 is 1,048,576 bytes. uncompress reads size
    // as the room available and overwrites it with the length produced, which is why the result is
    // cut to size and not to out.size(). Longer data would fail the Z_OK check.
    std::vector<uint8_t> out(1 << 20);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, bytes.data(), uLong(bytes.size())), Z_OK);
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// Gives one letter per preset, so the state of a whole document can be compared with a single
// string such as "Ppp".
std::string Names(ZpXmlItem* root)
{
    // "P" packed preset, "p" plain preset, in document order.
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(root, presets);
    std::string kinds;
    for (ZpXmlItem* preset : presets)
        kinds += preset->HasAttribute("compressed") ? 'P' : 'p';
    return kinds;
}

} // namespace

TEST(PresetPacking, PackedFormIsNameCompressedAndUpperHexZlibOfTheCompactElement)
{
    auto root = ZpParseXml("<Xpresets><preset name=\"Warm\" Gain=\"0.5\"><Band Freq=\"100\"/>text</preset></Xpresets>");
    ZpXmlItem* preset = root->GetSubItem(0);
    // Taken before packing, because packing rewrites this element in place: its attributes are
    // reduced to two, its sub-items go and its value becomes the hex text.
    const std::string plain = ZpCompactXml(*preset);
    ASSERT_EQ(ZpPackPresetElements(root.get()), 1);
    ASSERT_EQ(preset->GetAttributeCount(), 2);
    EXPECT_EQ(preset->GetAttribute("name", "").ToUTF8String(), "Warm");
    EXPECT_EQ(preset->GetAttribute("compressed", "").ToUTF8String(), "1");
    EXPECT_EQ(preset->GetSubItemCount(), 0);
    const std::string hex = preset->GetValue().ToUTF8String();
    for (char c : hex)
        EXPECT_TRUE(std::isdigit(uint8_t(c)) || (c >= 'A' && c <= 'F')) << c;
    // zlib's own inflate gives the declaration and the element exactly as before packing.
    const std::string inflated = Inflate(FromHex(hex));
    EXPECT_EQ(inflated, plain);
    // rfind with position 0 can match at the very start and nowhere else, so 0 means "begins
    // with".
    EXPECT_EQ(inflated.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    // The source has name before Gain; the compact form is expected with Gain first, so the packed
    // bytes do not depend on the order in which attributes were written.
    EXPECT_NE(inflated.find("<preset Gain=\"0.5\" name=\"Warm\">"), std::string::npos) << inflated;
    EXPECT_NE(inflated.find("<Band Freq=\"100\"/>"), std::string::npos) << inflated;
    // Deflate level 9: the stream header says "maximum compression".
    EXPECT_EQ(hex.substr(0, 4), "78DA");

    // Closes the round trip: the unpacked element has to give the same compact text as the one
    // taken before packing.
    auto unpacked = ZpUnpackPresetElement(*preset);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(ZpCompactXml(*unpacked), plain);
}

// The returned count and the state of the tree are checked apart because they can disagree: in the
// second row "a" has been packed although the call returns 0, so a caller cannot read 0 as
// "nothing changed".
TEST(PresetPacking, StopRuleAndIdempotenceAsTable)
{
    struct Case
    {
        const char* document;
        int32_t packed;
        const char* kinds;
    } cases[] = {
        {"<r><preset name=\"a\"/><preset name=\"b\"/></r>", 2, "PP"},
        // A nameless preset stops the walk: earlier ones stay packed, the count is 0.
        {"<r><preset name=\"a\"/><preset value=\"FF\"/><preset name=\"c\"/></r>", 0, "Ppp"},
        // Colour library: nothing named, all plain.
        {"<r><preset value=\"FF0000FF\"/><preset value=\"00FF00FF\"/></r>", 0, "pp"},
        // Sub-folders in document order, names compared ignoring case.
        {"<r><Directory Name=\"x\"><PRESET name=\"a\"/></Directory><Preset name=\"b\"/></r>", 2, "PP"},
        // "compressed" of any value marks a packed preset.
        {"<r><preset name=\"a\" compressed=\"0\">00</preset><preset name=\"b\"/></r>", 1, "PP"},
        // A "Folder" is no folder but is walked like any element.
        {"<r><Folder><preset name=\"a\"/></Folder></r>", 1, "P"},
    };
    for (const Case& c : cases)
    {
        auto root = ZpParseXml(c.document);
        EXPECT_EQ(ZpPackPresetElements(root.get()), c.packed) << c.document;
        EXPECT_EQ(Names(root.get()), c.kinds) << c.document;
        // A second pass finds the "compressed" mark on each preset it packed before and returns 0.
        // Without that rule the hex text would be packed again.
        if (c.packed > 0)
        {
            EXPECT_EQ(ZpPackPresetElements(root.get()), 0) << c.document;
        }
    }
    // A preset packed alone is packed whatever precedes it in its document.
    auto root = ZpParseXml("<r><preset value=\"1\"/><preset name=\"late\"/></r>");
    // The walk starts at the preset handed in, so its nameless sibling is not met and cannot stop
    // it; the result is "pP".
    EXPECT_EQ(ZpPackPresetElements(root->GetSubItem(1)), 1);
    EXPECT_EQ(Names(root.get()), "pP");
}

TEST(PresetPacking, UnpackAcceptsPlainXmlAsTextAndRefusesGarbage)
{
    // Hex of plain, not compressed, XML still applies.
    const std::string plain = "<preset name=\"p\" value=\"7\"/>";
    std::string hex;
    // The loop variable is unsigned so that c >> 4 stays within 0 to 15 and can index the digits:
    // '<' is 0x3C and gives "3C".
    for (unsigned char c : plain)
    {
        const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    ZpXmlItem packed("preset");
    packed.SetAttribute("name", "p");
    packed.SetAttribute("compressed", "1");
    packed.SetValue(ZpString::FromUTF8(hex));
    auto unpacked = ZpUnpackPresetElement(packed);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(unpacked->GetAttribute("value", "").ToUTF8String(), "7");

    // Valid hex, but its five bytes are neither a zlib stream nor XML, so unpacking throws. An
    // element without the "compressed" mark is no error and gives null instead; callers have to
    // handle both outcomes.
    packed.SetValue("0102030405");
    EXPECT_THROW(ZpUnpackPresetElement(packed), ZpException);
    ZpXmlItem notPacked("preset");
    EXPECT_EQ(ZpUnpackPresetElement(notPacked), nullptr);
}

TEST(PresetPacking, ZipBombInsideAPresetIsRefused)
{
    // 64 MiB of blanks around one element deflate to a small text.
    std::string big = "<preset name=\"b\">";
    big.append(size_t(64) << 20, ' ');
    big += "</preset>";
    // compressBound gives the largest size the deflated data can need, so compress2 cannot run out
    // of room. It then writes the real length into size, and the vector is cut to that before use.
    std::vector<uint8_t> deflated(compressBound(uLong(big.size())));
    uLongf size = uLongf(deflated.size());
    ASSERT_EQ(compress2(deflated.data(), &size, reinterpret_cast<const Bytef*>(big.data()), uLong(big.size()), 9), Z_OK);
    deflated.resize(size);
    ZpMemoryStream bytes;
    bytes.Write(deflated.data(), int32_t(deflated.size()));
    ZpXmlItem packed("preset");
    packed.SetAttribute("name", "b");
    packed.SetAttribute("compressed", "1");
    packed.SetBinaryValue(bytes, false);
    ZpPresetLimits limits;
    // The element inflates to 64 times this limit (67,108,864 blanks against 1,048,576 bytes), so
    // the refusal must come from the inflated size, not from the short packed text.
    limits.mMaxInflatedSize = 1 << 20;
    EXPECT_THROW(ZpUnpackPresetElement(packed, limits), ZpException);
}

// Stepping wraps at both ends, and a current index of -1 stands before the first preset: -1 + 1
// gives 0, while -1 - 1 = -2 gives 1 of 3 and 3 of 5. Far below zero the result is 0: for -300 - 1
// = -301 a full modulo 3 would give 2, so the two rules are not interchangeable. The last row
// needs a 64-bit sum: 2,147,483,648 % 7 is 2.
TEST(PresetStepping, StepIndexAsTable)
{
    struct Case
    {
        int32_t current, step, count, expected;
    } cases[] = {
        {0, 1, 3, 1},  {0, -1, 3, 2},  {0, 1, 1, 0},  {0, -1, 1, 0},   {-1, 1, 3, 0},
        {-1, -1, 3, 1}, {-1, -1, 5, 3}, {2, 1, 3, 0},  {-300, -1, 3, 0}, {INT32_MAX, 1, 7, int32_t((int64_t(INT32_MAX) + 1) % 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZpStepPresetIndex(c.current, c.step, c.count), c.expected)
            << c.current << " " << c.step << " " << c.count;
}

TEST_F(ZpPresetFolderFixture, ManagerStepsThroughTheFileInDocumentOrder)
{
    WriteFile(mPath, "<Testpresets><preset name=\"a\" value=\"1\"/><Directory Name=\"d\"><preset name=\"b\" value=\"2\"/>"
                     "</Directory><preset name=\"c\" value=\"3\"/></Testpresets>");
    ZpPresetDocument packer(mPath, "Testpresets");
    packer.Load();
    // Counts the presets packed, the one in the sub-folder included; the second call finds nothing
    // left to pack and returns 0.
    EXPECT_EQ(packer.PackAndSaveIfNeeded(), 3);
    EXPECT_EQ(packer.PackAndSaveIfNeeded(), 0);

    ZpScriptedOwner owner;
    ZpPresetManager manager;
    manager.mStoreName = "Test";
    manager.mOwner = &owner;
    int32_t applied = 0;
    manager.mOnApplied = [&]() { ++applied; };
    // The manager was told a store name and no path, so this confirms that it will read the
    // fixture's file.
    EXPECT_EQ(manager.GetPresetsFilePath(), mPath);
    // Starting from index 0, the steps reach indexes 1, 2, 0 and 1. Folder "d" lies between "a"
    // and "c", so its preset comes second, and the third step wraps round to "a".
    const char* expected[] = {"2", "3", "1", "2"};
    for (const char* value : expected)
    {
        ASSERT_TRUE(manager.StepPreset(1));
        EXPECT_EQ(owner.mApplied.ToUTF8String(), value);
    }
    ASSERT_TRUE(manager.StepPreset(-1));
    EXPECT_EQ(owner.mApplied.ToUTF8String(), "1");
    EXPECT_EQ(manager.mCurrentPresetIndex, 0);
    // Four steps forward and one back, with one notification for each.
    EXPECT_EQ(applied, 5);

    // The file is replaced while the manager lives, so the next step has to see the new content
    // and not the presets it knew. With no preset, or no file at all, stepping returns false and
    // the owner is not loaded again: mLoads stays at 5.
    WriteFile(mPath, "<Testpresets><Directory Name=\"empty\"/></Testpresets>");
    EXPECT_FALSE(manager.StepPreset(1));
    ZpDeleteFile(mPath);
    EXPECT_FALSE(manager.StepPreset(1));
    EXPECT_EQ(owner.mLoads, 5);
}

TEST(PresetChecking, NamelessFoldersAndDeepNestingAreDropped)
{
    auto root = ZpParseXml("<r><Directory><preset name=\"lost\"/></Directory><directory Name=\"kept\">"
                           "<Directory/><preset name=\"p\"/></directory></r>");
    const ZpPresetCheckReport report = ZpCheckPresetTree(*root);
    // One nameless folder lies under the root and one inside "kept". Each is removed with its
    // content, so "lost" goes too, and "kept" is left holding "p" alone.
    EXPECT_EQ(report.mNamelessFolders, 2);
    ASSERT_EQ(root->GetSubItemCount(), 1);
    EXPECT_EQ(root->GetSubItem(0)->GetSubItemCount(), 1);

    // Folders and a preset nested 900 deep (the parser itself stops at 1000).
    std::string deep = "<r>";
    for (int i = 0; i < 900; ++i)
        deep += "<Directory Name=\"d\">";
    for (int i = 0; i < 900; ++i)
        deep += "</Directory>";
    deep += "<preset name=\"deep\">";
    for (int i = 0; i < 900; ++i)
        deep += "<a>";
    for (int i = 0; i < 900; ++i)
        deep += "</a>";
    deep += "</preset><preset name=\"flat\"/></r>";
    root = ZpParseXml(deep);
    ZpPresetLimits limits;
    // Too much depth is handled in two ways: the folder chain is cut at the limit and its upper
    // part stays, while a preset nested too deeply is removed whole. That leaves "flat" as the
    // single preset.
    ZpCheckPresetTree(*root, limits);
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(root.get(), presets);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0]->GetAttribute("name", "").ToUTF8String(), "flat");
    int32_t folders = 0;
    // Follows the first sub-item down for as long as it is a folder, which counts the levels that
    // survived the check.
    for (ZpXmlItem* node = root.get(); node->GetSubItemCount() > 0 && ZpIsFolderElement(*node->GetSubItem(0));
         node = node->GetSubItem(0))
        ++folders;
    EXPECT_EQ(folders, limits.mMaxFolderDepth);
}

TEST(PresetFolderTree, FoldersInDocumentOrderAndNamelessFoldersThrow)
{
    auto root = ZpParseXml("<r><preset name=\"a\"/><Directory Name=\"A\"><directory Name=\"A1\"/><Folder Name=\"no\"/>"
                           "</Directory><DIRECTORY Name=\"B\"><preset name=\"b\"/></DIRECTORY></r>");
    auto tree = ZpBuildPresetFolderTree(root.get(), "Default");
    // The caption of the top node is the text passed in, since the root element has no Name to
    // take it from.
    EXPECT_EQ(tree->mCaption.ToUTF8String(), "Default");
    ASSERT_EQ(tree->mChildren.size(), 2u);
    EXPECT_EQ(tree->mChildren[0]->mCaption.ToUTF8String(), "A");
    // "Folder" does not count as a folder element, so "A" has one child although two elements lie
    // inside it.
    ASSERT_EQ(tree->mChildren[0]->mChildren.size(), 1u);
    EXPECT_EQ(tree->mChildren[0]->mChildren[0]->mCaption.ToUTF8String(), "A1");
    EXPECT_EQ(tree->mChildren[0]->mChildren[0]->mParent, tree->mChildren[0].get());
    EXPECT_EQ(tree->mChildren[1]->mCaption.ToUTF8String(), "B");
    std::vector<ZpXmlItem*> rows;
    ZpListFolderPresets(tree->mChildren[1]->mElement, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetAttribute("name", "").ToUTF8String(), "b");

    // Unlike ZpCheckPresetTree, which drops a nameless folder, building the tree throws on one,
    // even below the top level. A tree that has been through the check has none left.
    root = ZpParseXml("<r><Directory Name=\"A\"><Directory/></Directory></r>");
    try
    {
        ZpBuildPresetFolderTree(root.get(), "Default");
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not find required attribute (Name).");
    }
}
