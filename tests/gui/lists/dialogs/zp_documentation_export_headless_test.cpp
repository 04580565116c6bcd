// The documentation export: help markup to HTML, the clean-up to well-formed XHTML, and a whole
// page of a window checked by xmllint, tidy and pngcheck (Debian's libxml2-utils, tidy, pngcheck).
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/lists/dialogs/zp_documentation_export.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_caption_button.h"
#include "gui/window/zp_help_html.h"
#include "zp_dialogs_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Converted(const char* text)
{
    // The conversion rewrites the string it is given, so it works on a local one.
    ZpString s = ZpString::FromUTF8(text);
    ZpConvertHelpMarkupToHtml(s);
    return s.ToUTF8String();
}

std::string WellFormed(const char* text)
{
    return ZpMakeWellFormedHtml(ZpString::FromUTF8(text)).ToUTF8String();
}

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary, so line ends reach the comparisons exactly as they were written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a checker quietly; its exit code.
int RunTool(const std::string& command)
{
    // The shell runs the command, which is what makes the redirection and the builtin "command -v"
    // work. Callers compare the result with 0 only, since the encoding of other values depends on
    // the platform.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

} // namespace

TEST(ZpHelpMarkup, TagsBecomeSpansBreaksAndHeadings)
{
    struct Case
    {
        const char* markup;
        const char* html;
    };
    // Tag names match in any case: <Name> pairs with </name>. An opening <p> turns into a line
    // break, its </p> disappears, and <p/> passes through untouched. The heading levels do not
    // follow the digits: l1 gives h2, while l2 and l3 both give h1.
    const Case cases[] = {
        {"<Name>Gain</name> sets <shortcutnop>G</shortcutnop>", "<span class=\"name\">Gain</span> sets <span "
                                                               "class=\"shortcutnop\">G</span>"},
        {"<shortcut>S</shortcut>", "<span class=\"shortcut\">S</span>"},
        {"a<p>b</p>c<p/>", "a<br />bc<p/>"},
        {"<l1>x</l1><l2>y</l2><l3>z</l3>", "<h2>x</h2><h1>y</h1><h1>z</h1>"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Converted(c.markup), c.html) << c.markup;
}

TEST(ZpHelpMarkup, EverythingButTheKeptTagsIsEscapedAndBalanced)
{
    struct Case
    {
        const char* html;
        const char* clean;
    };
    // Entities stay only if XML knows them without a DTD, so &amp; and &#65; survive while &nbsp;
    // and the forbidden character &#0; have their ampersand escaped. A closing tag first closes
    // whatever was opened inside it: in <b>x<i>y</b>z the i ends before the b, and z stands
    // outside both. A tag that is not kept loses only its markup, its text remains; an img with a
    // script or parent-folder source vanishes whole.
    const Case cases[] = {
        {"Tom & Jerry < 3 > 2", "Tom &amp; Jerry &lt; 3 &gt; 2"},
        {"&amp; &#65; &nbsp; &#0; &bogus", "&amp; &#65; &amp;nbsp; &amp;#0; &amp;bogus"},
        {"<b>open <i>both", "<b>open <i>both</i></b>"},
        {"stray </b> close", "stray  close"},
        {"<b>x<i>y</b>z", "<b>x<i>y</i></b>z"},
        {"<center invert=1 singleline=1>mid</center>", "mid"},
        {"<span class=\"name\">n</span><span onclick=\"x\">m</span>", "<span class=\"name\">n</span><span>m</span>"},
        {"<img src=\"images/a_b.png\" align=\"center\" />", "<img src=\"images/a_b.png\" alt=\"\" class=\"center\" />"},
        {"<img src=\"javascript:x\"><img src=\"../up.png\">", ""},
        {"<script>alert(1)</script>", "alert(1)"},
        {"a<br>b<br/>", "a<br />b<br />"},
        {"quote \" here", "quote &quot; here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WellFormed(c.html), c.clean) << c.html;
    // Each forbidden character becomes one underscore without merging runs, so ":*?<" gives four.
    EXPECT_EQ(ZpSafeFileName(ZpString::FromUTF8("Main_na/me:*?<x>.png")).ToUTF8String(), "Main_na_me____x_.png");
    // The leading dots go and each backslash becomes an underscore; dots further in stay. An empty
    // name still has to give a usable file name, hence the single underscore below.
    EXPECT_EQ(ZpSafeFileName(ZpString::FromUTF8("..\\..\\evil")).ToUTF8String(), "_.._evil");
    EXPECT_EQ(ZpSafeFileName(ZpString()).ToUTF8String(), "_");
}

using ZpDocumentationExportTest = ZpDialogsTest;

// Feeds the exporter markup that is broken on purpose, then lets three external tools judge the
// page and its pictures. String checks cover what those tools cannot know, such as whether the
// expected text arrived at all.
TEST_F(ZpDocumentationExportTest, PageIsWellFormedUtf8AndItsPicturesAreValidPng)
{
    // A machine without one of the tools skips the test instead of failing it.
    for (const char* tool : {"xmllint", "tidy", "pngcheck"})
        if (RunTool(std::string("command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed";
    main->SetControlType(2);
    // The bare ampersand, the unquoted attribute and the unclosed <b> would each make the page
    // malformed if they were copied through.
    main->SetHelpText(ZpString::FromUTF8("<name>Main & co</name> window <center invert=1>with</center> "
                                         "<l2>Heading</l2> text<p>and <b>unclosed"));
    // The slash, colon, star and angle brackets cannot go into a picture's file name as they are;
    // the loop over the pictures below checks the characters that were used.
    auto* run = new ZpButton(main.get(), ZpString::FromUTF8("run/na:me*<x>"), ZpContent(ZpString("Run")));
    // The two escaped bytes are one accented letter in UTF-8, so the page must hold the same two
    // bytes again. The v after them is no hex digit and so ends the escape.
    run->SetHelpText(ZpString::FromUTF8("<name>Run <img icon=3></name> starts \xC3\xA9ventuellement <b>"
                                        "at once</b> & \"quoted\" <shortcut>R</shortcut>"));
    auto* label = new ZpStatic(main.get(), ZpString("label"), ZpContent(ZpString("Text")), false);
    label->SetHelpText(ZpString("<name>Label</name> just a <value>value</value>"));
    run->SetPosition(10, 10);
    run->SetSize(60, 24);
    label->SetPosition(10, 50);
    label->SetSize(60, 20);
    main->RelayoutWindow();
    Pump();

    const std::filesystem::path out = mFolder / "manual";
    std::filesystem::create_directories(out);
    // A fragment written by hand, not well-formed.
    std::ofstream(out / "GENDOCINTRO.txt") << "<p>Intro & <b>bold";
    // The export must replace this page, not append to it: the XML declaration is expected at
    // position 0. Both temporary streams close at the end of their statements, so the files are
    // complete before the export runs.
    std::ofstream(out / "manual.htm") << "previous page";
    const ZpString page = ZpString::FromUTF8((out / "manual.htm").generic_string());
    ZpGenerateDocumentation(main.get(), page);

    const std::string html = ReadAll(out / "manual.htm");
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    ASSERT_EQ(html.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << html.substr(0, 200);
    EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(html.find("\xC3\xA9ventuellement"), std::string::npos) << "text written as UTF-8";
    EXPECT_NE(html.find("Main &amp; co"), std::string::npos);
    EXPECT_NE(html.find("Control specification"), std::string::npos) << "a window without owner";
    // The fragment goes through the clean-up too: its ampersand is escaped and its open <b>
    // closed.
    EXPECT_NE(html.find("Intro &amp; <b>bold</b>"), std::string::npos) << "the fragment beside the page";
    // The expected ending is 16 characters long. The assertion on the declaration has already
    // proved the page longer than that, so the subtraction cannot wrap.
    EXPECT_EQ(html.substr(html.size() - 16), "</body>\n</html>\n");

    // --nonet keeps xmllint from fetching a DTD over the network. tidy returns 0 only when it has
    // neither errors nor warnings, so a mere warning fails the test as well.
    const std::string file = (out / "manual.htm").string();
    EXPECT_EQ(RunTool("xmllint --noout --nonet '" + file + "'"), 0) << html;
    EXPECT_EQ(RunTool("tidy -errors -q -utf8 '" + file + "'"), 0) << html;
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out / "images"))
    {
        if (!entry.is_regular_file())
            continue;
        ++pictures;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                  std::string::npos)
            << name;
        EXPECT_EQ(RunTool("pngcheck -q '" + entry.path().string() + "'"), 0) << name;
        // Every picture on disk must be referenced by the page: one directly in images as
        // "images/" plus its name, one in the subfolder as "images/controls/" plus its name.
        EXPECT_NE(html.find("images/" + std::string(entry.path().parent_path() == out / "images" ? "" : "controls/") +
                            name),
                  std::string::npos)
            << name;
    }
    // Without a minimum, a folder holding no pictures would pass the loop unchecked.
    EXPECT_GE(pictures, 2);
}

// One exported window with caption buttons of its own: each button with a titled help text gets its
// heading, its picture drawn from its content, and its text; buttons without help or without a
// title are passed over. The caption panel the style lays over the caption (whose buttons repeat
// the caption buttons' help) is not exported, even with its help on.
TEST_F(ZpDocumentationExportTest, CaptionButtonsAreDescribedAndTheStylesOwnControlsAreNot)
{
    main->SetControlType(2);
    main->SetHelpText(ZpString("<name>Main</name> window"));
    struct Button
    {
        const char* name;
        const char* help;
    };
    const Button buttons[] = {
        {"bypass", "<name>Bypass <img icon=1></name> switches the effect off"},
        {"reset", "<name>Reset</name> sets every value back <b>at once</b>"},
        {"silent", ""},
        {"untitled", "a text without a title"},
    };
    for (const Button& b : buttons)
    {
        auto* button = new ZpCaptionButton(ZpString(b.name), ZpContent(ZpString::FromText(b.name)), false,
                                           ZpStorageRef<bool>());
        button->SetHelpText(ZpString(b.help));
        main->AddCaptionButton(button);
    }
    // The relayout gives the style's panel its buttons for the descriptions just added; without
    // them the search for repeated headings would have nothing to catch.
    main->RelayoutWindow();
    Pump();
    ZpTexturedStyle::CaptionInstance* caption = ZpTexturedStyle::FindCaptionInstance(*main);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->GetPanel(), nullptr);
    // With help on, an exporter that went by this flag alone would walk the panel and write the
    // headings twice.
    caption->GetPanel()->SetFlag(ZpControl::kHelpEnabled, true);

    const std::filesystem::path out = mFolder / "manual";
    std::filesystem::create_directories(out);
    ZpGenerateDocumentation(main.get(), ZpString::FromUTF8((out / "manual.htm").generic_string()));
    const std::string html = ReadAll(out / "manual.htm");

    // The icon in the title is treated in two ways: the heading shows the button's picture, named
    // from the window and the button (main, bypass), while the running text has the word "the" in
    // its place. Reset has no icon, so its heading is plain text.
    EXPECT_NE(html.find("<h3>Bypass <img src=\"images/main_bypass.png\" alt=\"\" /></h3><div class=\"helptext\">"
                        "<span class=\"name\">Bypass the</span> switches the effect off</div>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<h3>Reset</h3><div class=\"helptext\"><span class=\"name\">Reset</span> sets every value "
                        "back <b>at once</b></div>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("without a title"), std::string::npos) << html;
    // Each once: the style's panel of real caption buttons is not walked.
    for (const char* title : {"Bypass", "Reset"})
    {
        // The closing tag is left out because Bypass is followed by its picture inside the
        // heading.
        const std::string heading = std::string("<h3>") + title;
        const size_t first = html.find(heading);
        EXPECT_NE(first, std::string::npos) << title;
        // Searching from one past the first hit finds only a repeat.
        EXPECT_EQ(html.find(heading, first + 1), std::string::npos) << title << " twice: " << html;
    }
    EXPECT_EQ(html.find("CaptionPanel"), std::string::npos) << html;
    // The button's picture: its content drawn alone, a valid PNG of that size.
    ZpBitmap picture;
    picture.LoadPNGFile(ZpString::FromUTF8((out / "images" / "main_bypass.png").generic_string()));
    EXPECT_GT(picture.GetWidth(), 0);
    EXPECT_GT(picture.GetHeight(), 0);
    // The main window is 200 high, so a picture of the whole window instead of the button's
    // content would fail here.
    EXPECT_LT(picture.GetHeight(), 64);
}
