/*
 * Checks the markup that ZpBuildHelpMarkup assembles for a control from the tag sets, a help text
 * and the class help that GetHelpRecord supplies. One small tree of controls is changed step by
 * step, so each expectation depends on the help texts set before it. Whole strings are compared,
 * so a change to a single tag or to the order of the parts fails the test.
 */
#include "gui/lists/dialogs/zp_help_window.h"

#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTagSets = "<tagset name=\"name\"><b><cred></tagset>"
                             "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                             "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                             "<tagset name=\"control\"><cgreen></tagset>"
                             "<tagset name=\"value\"><cgreen></tagset>"
                             "<tagset name=\"reference\"><cred><i></tagset>"
                             "<tagset name=\"symbol\"><cgreen></tagset>"
                             "<tagset name=\"example\"><i></tagset>"
                             "<tagset name=\"range\"><cgreen></tagset>";
const std::string kMeaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center>";
// The table row and cell opened here are closed by the "</td></tr>" that the test puts after the
// bullet points.
const std::string kUsage = "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><justify></justify>";

// A control with class help: a usage text and two bullet points.
class Classy : public ZpControl
{
public:
    using ZpControl::ZpControl;
    void GetHelpRecord(ZpXmlItem& item) override
    {
        // The base class fills the record first. The "control" attribute then becomes the usage
        // text, and the "controlitem" entries become <li> points in the order they were added.
        ZpControl::GetHelpRecord(item);
        item.SetAttribute(ZpString("control"), ZpString("Lists things."));
        item.AddSubItem(ZpString("controlitem"))->SetValue(ZpString("<control>Click</control> selects"));
        item.AddSubItem(ZpString("controlitem"))->SetValue(ZpString("<control>Del</control> removes"));
    }
};

std::string Markup(int32_t mode, ZpControl* control)
{
    return ZpBuildHelpMarkup(mode, control).ToUTF8String();
}

} // namespace

TEST(ZpHelpMarkup, AssembledAlongParentHelpChains)
{
    // The chain is window, owner, inner, innermost. With the flag set on the two lowest, the
    // search for class help climbs from innermost to owner.
    ZpControl window(nullptr, ZpString("window"));
    auto* owner = new Classy(&window, ZpString("owner"));
    auto* inner = new ZpControl(owner, ZpString("inner"));
    auto* innermost = new ZpControl(inner, ZpString("innermost"));
    auto* plain = new ZpControl(&window, ZpString("plain"));
    inner->SetFlag(ZpControl::kUseParentHelp, true);
    innermost->SetFlag(ZpControl::kUseParentHelp, true);

    // No help anywhere: nothing to show for F1.
    EXPECT_EQ(Markup(0, plain), "");
    EXPECT_EQ(Markup(0, nullptr), "");

    // The nearest ancestor without "useparenthelp" adds its class help.
    const std::string usage = kUsage + "Lists things.<li><control>Click</control> selects</li>"
                                       "<li><control>Del</control> removes</li></td></tr>";
    EXPECT_EQ(Markup(0, innermost), kTagSets + usage);

    // A specific help text comes first, under "Control meaning".
    innermost->SetHelpText(ZpString("<name>Mine</name>"));
    const std::string separator = "<justify><s/></justify>";
    EXPECT_EQ(Markup(0, innermost), kTagSets + kMeaning + separator + "<name>Mine</name><p/>" + usage);
    // An ancestor's help text replaces the control's own.
    owner->SetHelpText(ZpString("Owner's"));
    EXPECT_EQ(Markup(0, innermost), kTagSets + kMeaning + separator + "Owner's<p/>" + usage);

    // Help text alone: no headings.
    plain->SetHelpText(ZpString("Plain help"));
    EXPECT_EQ(Markup(0, plain), kTagSets + separator + "Plain help");
}
