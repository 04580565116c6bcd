/*
 * Loads XML texts into control trees without creating a window, then checks which layout holds
 * each control, which errors reach the caller and which names the loader knows. Load parses the
 * text, replaces the fixture's root and lets the new root read the item, so the checks inspect
 * root afterwards. The loader's static functions for creators and values are also called directly.
 * Pointers into a tree last only until the next Load, which destroys the previous root.
 */
#include "gui/window/layouts/zp_xml_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/zp_exception.h"
#include "gui/window/values/zp_value.h"
#include "zp_layout_fixture.h"
#include "zp_xml_loader_fixture.h"

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

// Trees loaded without a window.
class ZpXmlLoaderTest : public ::testing::Test
{
protected:
    void TearDown() override { root.reset(); }
    ZpControl* Load(const char* text)
    {
        auto item = ZpParseXml(text);
        // The root is stored before it loads, so when LoadFromXml throws, the partly built tree
        // stays in the fixture and can still be searched.
        root = std::make_unique<ZpControl>(nullptr, ZpString());
        root->LoadFromXml(*item);
        return root.get();
    }
    std::unique_ptr<ZpControl> root;
};

TEST_F(ZpXmlLoaderTest, NestedLayoutElementsClientLayoutAndFreeChildren)
{
    // Controls after a nested layout element go to the nested (most recent) layout.
    Load(R"(<control sizex="200" sizey="100">
  <left>
    <control id="one" sizex="30" sizey="10"/>
    <top><control id="two" sizex="10" sizey="12"/></top>
    <control id="three" sizex="30" sizey="10"/>
    <control id="client" clientlayout="1"/>
  </left>
  <control id="inner"><control id="deep" posx="3" posy="4"/></control>
  <unknown><control id="skipped"/></unknown>
</control>)");
    // Both layouts belong to the root control, in document order, even though top is written
    // inside left.
    ASSERT_EQ(root->GetLayouts().GetCount(), 2);
    ZpLayout* left = root->GetLayouts()[0];
    ZpLayout* top = root->GetLayouts()[1];
    EXPECT_EQ(ZpFindControl(root.get(), "one")->GetPlacingLayout(), left);
    EXPECT_EQ(ZpFindControl(root.get(), "two")->GetPlacingLayout(), top);
    // Closing the top element does not bring left back as the current layout, so a control written
    // after it still joins top.
    EXPECT_EQ(ZpFindControl(root.get(), "three")->GetPlacingLayout(), top);
    ZpControl* client = ZpFindControl(root.get(), "client");
    EXPECT_EQ(root->GetClientLayoutControl(), client);
    // A client layout control is recorded on its parent and joins no layout, although its element
    // stands inside one.
    EXPECT_FALSE(left->Holds(client) || top->Holds(client));
    ZpControl* deep = ZpFindControl(root.get(), "deep");
    EXPECT_EQ(deep->GetParent(), ZpFindControl(root.get(), "inner"));
    EXPECT_EQ(deep->GetPlacingLayout(), nullptr);
    EXPECT_EQ(deep->GetPosX(), 3);
    // An unknown element is passed over with everything in it, and the load goes on without an
    // error.
    EXPECT_EQ(ZpFindControl(root.get(), "skipped"), nullptr);
}

TEST_F(ZpXmlLoaderTest, LayoutErrorsReachTheCallerAndKeepWhatWasBuilt)
{
    // The control is created and attached to the tree before the layout refuses it, so x can be
    // found after the exception.
    EXPECT_THROW(Load(R"(<control><occupyborder x1="3"><control id="x"/></occupyborder></control>)"), ZpException);
    EXPECT_NE(ZpFindControl(root.get(), "x"), nullptr);
    // A corner layout needs a valid target from each control: an unknown word and a missing
    // attribute both throw.
    EXPECT_THROW(Load(R"(<control><corner><control id="y" target="middle"/></corner></control>)"), ZpException);
    EXPECT_THROW(Load(R"(<control><corner><control id="z"/></corner></control>)"), ZpException);
    // Nesting beyond the loader's depth is refused, not run into the stack's end.
    std::string deep;
    // 400 nested controls must be refused, while the 60 pairs below, 120 elements deep, must still
    // load. A changed depth limit has to keep both results.
    for (int i = 0; i < 400; ++i)
        deep += "<control>";
    for (int i = 0; i < 400; ++i)
        deep += "</control>";
    EXPECT_THROW(Load(deep.c_str()), ZpException);
    std::string fine;
    for (int i = 0; i < 60; ++i)
        fine += "<vertical><control>";
    for (int i = 0; i < 60; ++i)
        fine += "</control></vertical>";
    EXPECT_NO_THROW(Load(fine.c_str()));
}

TEST_F(ZpXmlLoaderTest, EveryRegisteredNameCreatesItsObject)
{
    const char* layouts[] = {"grid",   "top",      "left",       "right",   "bottom",
                             "corner", "vertical", "horizontal", "overlay", "occupyborder"};
    const char* controls[] = {"control"};
    // Ten layout names and one control name make 11. A newly registered name changes this count
    // and needs an entry in the arrays above, or its creation goes untested.
    EXPECT_EQ(ZpControl::ZpXmlLoader::GetCreatorCount(), 11);
    for (const char* name : layouts)
    {
        // Tries each name as written and with a capital first letter: 'g' is 103, minus 32 is 71,
        // 'G', so grid becomes Grid. This works only for names that start with a lower-case ASCII
        // letter.
        for (std::string spelled : {std::string(name), std::string(1, char(name[0] - 32)) + (name + 1)})
        {
            std::string text = "<control><" + spelled + " layoutspace=\"2\"/></control>";
            Load(text.c_str());
            ASSERT_EQ(root->GetLayouts().GetCount(), 1) << spelled;
            ZpLayout* layout = root->GetLayouts()[0];
            // The attribute shows that the created layout also read its own element, not just that
            // an object was made.
            EXPECT_EQ(layout->GetLayoutSpace(), 2) << spelled;
        }
    }
    // The returned layout belongs to the tree just loaded and dies with the next call, so each
    // result is used within its own statement.
    auto kind = [this](const char* text) {
        Load(text);
        return root->GetLayouts()[0];
    };
    EXPECT_NE(dynamic_cast<ZpLayoutGrid*>(kind("<control><grid/></control>")), nullptr);
    // Right and bottom share one class, so the side value has to be checked as well as the type.
    EXPECT_EQ(dynamic_cast<ZpLayoutSide*>(kind("<control><right/></control>"))->GetSide(), ZpLayoutSide::kRight);
    EXPECT_EQ(dynamic_cast<ZpLayoutSide*>(kind("<control><bottom/></control>"))->GetSide(), ZpLayoutSide::kBottom);
    EXPECT_NE(dynamic_cast<ZpLayoutCorner*>(kind("<control><corner/></control>")), nullptr);
    EXPECT_NE(dynamic_cast<ZpLayoutSwitch*>(kind("<control><overlay/></control>")), nullptr);
    EXPECT_NE(dynamic_cast<ZpLayoutOccupyBorder*>(kind("<control><occupyborder/></control>")), nullptr);
    EXPECT_NE(dynamic_cast<ZpLayoutVertical*>(kind("<control><vertical/></control>")), nullptr);
    EXPECT_NE(dynamic_cast<ZpLayoutHorizontal*>(kind("<control><horizontal/></control>")), nullptr);
    for (const char* name : controls)
    {
        std::string text = std::string("<control><") + name + " id=\"made\"/></control>";
        Load(text.c_str());
        EXPECT_NE(ZpFindControl(root.get(), "made"), nullptr) << name;
    }

    // The thirty value type names, in any case.
    const char* values[] = {"int",
                            "int32",
                            "int64",
                            "int16",
                            "float",
                            "double",
                            "stepdouble",
                            "percents",
                            "signalgeneratorshape",
                            "frequency",
                            "frequencylog",
                            "frequencylinear",
                            "volume",
                            "panorama",
                            "pitch",
                            "timems",
                            "stdicon",
                            "stdbitmap",
                            "stdcursor",
                            "stdfont",
                            "stdcolor",
                            "horizontalobjectlayout",
                            "verticalobjectlayout",
                            "language",
                            "country",
                            "threadpriority",
                            "controltype",
                            "captiontype",
                            "modalvalue",
                            "checkboxstate"};
    EXPECT_EQ(ZpControl::ZpXmlLoader::GetValueCreatorCount(), 30);
    for (const char* name : values)
    {
        ZpXmlItem item(S("value"));
        std::string upper(name);
        // Upper-cases ASCII letters only, so digits stay as they are: int32 becomes INT32. The
        // lookup must therefore ignore case.
        for (char& ch : upper)
        {
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 32);
        }
        item.SetAttribute(S("type"), S(upper.c_str()));
        // Caught for each name, so one failing type is reported with its message and the remaining
        // names are still tried.
        try
        {
            // The caller owns the created value, and the unique_ptr frees it on each pass.
            std::unique_ptr<ZpValue> value(ZpControl::ZpXmlLoader::CreateValue(item));
            EXPECT_NE(value, nullptr) << name;
        }
        catch (const ZpException& e)
        {
            ADD_FAILURE() << name << ": " << ZpNarrow(e.GetMessage());
        }
    }
    // For values, a missing type and an unknown type are both errors, and the message must contain
    // the unknown name so that the faulty entry can be found.
    ZpXmlItem untyped(S("value"));
    EXPECT_THROW(ZpControl::ZpXmlLoader::CreateValue(untyped), ZpException);
    untyped.SetAttribute(S("type"), S("nosuchtype"));
    try
    {
        ZpControl::ZpXmlLoader::CreateValue(untyped);
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_NE(ZpNarrow(e.GetMessage()).find("nosuchtype"), std::string::npos);
    }
    // Looking up an unknown element name gives null instead of throwing, unlike CreateValue with
    // an unknown type.
    EXPECT_EQ(ZpControl::ZpXmlLoader::FindCreator(S("nosuch")), nullptr);
}

} // namespace
