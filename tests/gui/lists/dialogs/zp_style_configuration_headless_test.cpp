// The style configuration window over the default pack: a scale change lays out every open window
// of the style again, and every end but OK (Cancel, Escape, the Close button) restores the exact
// previous pixels.
#include "graphics/zp_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/styles/zp_style_configuration.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/values/zp_value.h"
#include "zp_dialogs_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ZpStyleConfigurationTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        ZpDialogsTest::SetUp();
        ZpRegisterListControls();
        list = new ZpListBox(main.get(), ZpString("list"));
        list->SetPosition(10, 10);
        list->SetSize(200, 150);
        list->SetItemHeight(20);
        for (const char* text : {"Low shelf", "Peak", "High shelf", "Notch"})
            list->AddTextItem(ZpString(text));
        main->RelayoutWindow();
        Pump();
    }
    ZpBaseStyle& Style() { return static_cast<ZpBaseStyle&>(main->GetStyle()); }
    ZpStyleConfigurationWindow* Active() { return dynamic_cast<ZpStyleConfigurationWindow*>(ws->GetActiveWindow()); }
    std::string Pixels()
    {
        Pump();
        ZpBitmap bitmap;
        EXPECT_TRUE(ws->CopyWindowBitmap(main.get(), bitmap));
        const size_t bytes = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()) * 4;
        return std::string(reinterpret_cast<const char*>(bitmap.GetPixels()), bytes);
    }
    // Scales the style by 1.5 vertically through the window's tracker and notes what followed.
    std::function<void()> ScaleUp()
    {
        return [this] {
            ZpStyleConfigurationWindow* window = Active();
            ASSERT_NE(window, nullptr);
            ZpTracker* tracker = window->GetResizeTracker(1);
            ASSERT_NE(tracker, nullptr);
            tracker->Set01((1.5 - 0.8) / 1.2, false);
            window->ApplyControls();
            scaledRowHeight = list->GetRowHeight();
            scaledPixels = Pixels();
        };
    }

    ZpListBox* list = nullptr;
    int32_t scaledRowHeight = 0;
    std::string scaledPixels;
};

} // namespace

TEST_F(ZpStyleConfigurationTest, EveryEndButOkRestoresTheExactPreviousPixels)
{
    // The reference after a dialog that changed nothing, so that activation states match.
    Script({[this] { Key(kZpKeyEscape); }});
    EXPECT_FALSE(ZpEditStyleConfiguration(Style(), main.get()));
    const std::string before = Pixels();
    const int32_t width = main->GetWidth(), height = main->GetHeight();
    const int32_t rowHeight = list->GetRowHeight();
    ASSERT_EQ(rowHeight, 20);
    struct Case
    {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"Escape", [this] { Key(kZpKeyEscape); }},
        {"Cancel", [this] { ClickOn(Active()->GetCancelButton()); }},
        {"Close", [this] { ws->InjectClose(ws->GetActiveWindow()); }},
    };
    for (const Case& c : cases)
    {
        scaledRowHeight = 0;
        Script({ScaleUp(), c.end});
        EXPECT_TRUE(ZpEditStyleConfiguration(Style(), main.get())) << c.how;
        EXPECT_EQ(scaledRowHeight, 30) << c.how << ": the open window followed the scale";
        EXPECT_NE(scaledPixels, before) << c.how;
        EXPECT_EQ(list->GetRowHeight(), rowHeight) << c.how;
        EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.0) << c.how;
        EXPECT_EQ(main->GetWidth(), width) << c.how;
        EXPECT_EQ(main->GetHeight(), height) << c.how;
        const std::string after = Pixels();
        ASSERT_EQ(after.size(), before.size()) << c.how;
        size_t differing = 0, first = std::string::npos;
        for (size_t i = 0; i < after.size(); i += 4)
            if (std::memcmp(after.data() + i, before.data() + i, 4) != 0)
            {
                ++differing;
                if (first == std::string::npos)
                    first = i / 4;
            }
        EXPECT_EQ(differing, 0u) << c.how << ": pixels differ from those before, the first at x "
                                 << first % size_t(width) << " y " << first / size_t(width);
    }
}

TEST_F(ZpStyleConfigurationTest, OkKeepsTheChangeAndAnUnchangedOkAnswersFalse)
{
    Script({[this] { Key(kZpKeyReturn); }});
    EXPECT_FALSE(ZpEditStyleConfiguration(Style(), main.get()));

    Script({ScaleUp(), [this] {
                ClickOn(Active()->GetOkButton());
            }});
    EXPECT_TRUE(ZpEditStyleConfiguration(Style(), main.get()));
    EXPECT_EQ(list->GetRowHeight(), 30);
    EXPECT_NEAR(Style().GetResizeY(), 1.5, 1e-9);
}

// Save definition writes the style's pack through the file dialog; a save that fails says so.
TEST_F(ZpStyleConfigurationTest, SaveDefinitionWritesThePackAndReportsAFailedSaveAsOne)
{
    auto findNamed = [](ZpControl* control, const char* name) {
        std::function<ZpControl*(ZpControl*)> find = [&](ZpControl* c) -> ZpControl* {
            if (c->GetName().ToUTF8String() == name)
                return c;
            for (int32_t i = 0; i < c->GetChildCount(); ++i)
                if (ZpControl* hit = find(c->GetChild(i)))
                    return hit;
            return nullptr;
        };
        return find(control);
    };
    std::string messages;
    // Save definition, then the file name in the test's folder, as the user types it.
    auto save = [&](const std::string& name) -> std::vector<std::function<void()>> {
        return {[&, this] {
                    ZpControl* button = Active() != nullptr ? findNamed(Active(), "savedef") : nullptr;
                    ASSERT_NE(button, nullptr);
                    ClickOn(button);
                },
                [&, this, name] {
                    auto* dialog = dynamic_cast<ZpFileDialog*>(ws->GetActiveWindow());
                    ASSERT_NE(dialog, nullptr) << "no file dialog open";
                    // The dialog lists every drive: the name is typed with its folder.
                    dialog->GetFileNameEdit()->SetText(ZpString::FromUTF8((mFolder / name).generic_string()));
                    ClickOn(dialog->GetOkButton());
                }};
    };
    auto closeMessage = [&, this] {
        auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
        ASSERT_NE(box, nullptr) << "no message box open";
        messages += box->GetInfo()->GetContent()->mText.ToUTF8String() + "|";
        ClickOn(box->GetButton(0));
    };
    auto cancel = [this] { ClickOn(Active()->GetCancelButton()); };
    // A base style offers the definition's buttons (a textured one keeps its pack).
    ZpBaseStyle base;
    const std::vector<uint8_t> pack = ZpReadFileBytes(ZpTestEnv("ZP_BINARY_DIR", ".") + "/zpstyle.zprf");
    ZpMemoryStream packStream;
    packStream.AttachBuffer(pack.data(), int32_t(pack.size()));
    base.LoadResources(packStream);
    base.ReadDefinition();

    std::vector<std::function<void()>> steps = save("saved");
    steps.push_back(cancel);
    Script(steps);
    ZpEditStyleConfiguration(base, main.get());
    EXPECT_EQ(messages, "");
    const std::filesystem::path saved = mFolder / "saved.zprf";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_GT(std::filesystem::file_size(saved), 12u);

    // A name the file system refuses (longer than any allows): the save failed, and says so.
    steps = save(std::string(300, 'n'));
    steps.push_back(closeMessage);
    steps.push_back(cancel);
    Script(steps);
    ZpEditStyleConfiguration(base, main.get());
    EXPECT_EQ(messages, "Error saving specified style definition.|");
}

// The window at its layout's size: its groups inside it, one under the other beside the list, the
// pack in use listed (here the default pack built into the module, no pack files installed), and
// the window growing with the size setting.
TEST_F(ZpStyleConfigurationTest, OpensAtItsLayoutsSizeListsThePackInUseAndFollowsTheScale)
{
    int32_t width = 0, height = 0, scaledHeight = 0, scaledWidth = 0;
    std::vector<std::string> packs, outside;
    Script({[&] {
                ZpStyleConfigurationWindow* window = Active();
                ASSERT_NE(window, nullptr);
                width = window->GetWidth(), height = window->GetHeight();
                const ZpRect area = window->GetLayoutArea();
                for (ZpControl* child : window->GetChildren())
                {
                    const ZpRect r = child->GetRectInParent();
                    if (child->IsVisible() && !child->HasFlag(ZpControl::kOverlay) &&
                        (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom))
                        outside.push_back(child->GetName().ToUTF8String());
                }
                ZpListBox* styles = window->GetStyleList();
                ASSERT_NE(styles, nullptr);
                for (int32_t i = 0; i < styles->GetItemCount(); i++)
                    packs.push_back(styles->GetItem(i)->GetText().ToUTF8String());
                EXPECT_EQ(styles->GetCurrentItem(), 0);
                ScaleUp()();
                scaledWidth = window->GetWidth(), scaledHeight = window->GetHeight();
            },
            [this] { Key(kZpKeyEscape); }});
    EXPECT_TRUE(ZpEditStyleConfiguration(Style(), main.get()));
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_GT(width, 200);
    EXPECT_LT(width, 700) << "one long line";
    EXPECT_GT(height, 250) << "the groups one under the other";
    EXPECT_EQ(packs, std::vector<std::string>{"Default"});
    EXPECT_NEAR(scaledHeight, height * 1.5, height * 0.15) << "the window follows the vertical scale";
    EXPECT_GE(scaledWidth, width);
}
