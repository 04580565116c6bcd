/*
 * Plays the host's part towards a plug-in editor, through the VST 3 view interface and on a
 * headless window system. A test passes a plug-in to Make, takes a view from the adapter's
 * createView, attaches it to the address of an int and checks what arrives at the editor control.
 * Sizes travel both ways: the host calls onSize itself, while a request from the plug-in goes to
 * the frame, which calls onSize in turn. A view goes through attached, removed and release, and
 * the editor tree stays with the plug-in for the next view.
 */
#include "plugin/vst3/zp_vst3_adapter.h"
#include "tests/plugin/zp_editor_test_plugin.h"

#include "gui/controls/zp_controls_fixture.h"

#include <gtest/gtest.h>

using namespace Vst3;
using namespace ZpEditorTesting;

namespace {

// Records the resize requests of the view and takes them.
struct Frame final : IPlugFrame
{
    // Offers no further interface; the out pointer is nulled so that a caller never reads a stale
    // one.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The frame lives on the test's stack, so the count is a constant and release deletes nothing.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        // The rectangle is the caller's, so a copy is kept, and it is kept before onSize runs. As
        // onSize is called within the request, the editor already has its new size when
        // ChangeEditorSize returns.
        requests.push_back(*newSize);
        return view->onSize(newSize);
    }
    std::vector<ViewRect> requests;
};

class ZpVst3EditorTest : public ZpControlsTest
{
protected:
    // The editor through the interface on the headless window system, which the native build
    // does not offer a host.
    void SetUp() override
    {
        ZpControlsTest::SetUp();
        ZpPluginEditorsOffered() = true;
    }
    void Make(EditorPlugin* plugin)
    {
        // Both members are set before initialize is checked, so TearDown still cleans up the
        // adapter if that check fails.
        mPlugin = plugin;
        mAdapter = new ZpAudioPluginVST3Adapter(plugin);
        ASSERT_EQ(static_cast<Vst::AudioEffect*>(mAdapter)->initialize(nullptr), kResultOk);
    }
    void TearDown() override
    {
        // Null when Make never ran or when the test has released the adapter itself; a second
        // release must not follow.
        if (mAdapter != nullptr)
        {
            static_cast<Vst::AudioEffect*>(mAdapter)->terminate();
            static_cast<Vst::AudioEffect*>(mAdapter)->release();
        }
        // The flag outlives the fixture, so later tests in the same process get back the value
        // they would have found.
        ZpPluginEditorsOffered() = kOffered;
        ZpControlsTest::TearDown();
    }
    // Initialised when the fixture is constructed, before SetUp overwrites the flag, and so holds
    // the earlier value.
    const bool kOffered = ZpPluginEditorsOffered();
    EditorPlugin* mPlugin = nullptr;
    ZpAudioPluginVST3Adapter* mAdapter = nullptr;
    int mParent = 0; // its address stands for the host's window
    int mOtherParent = 0;
};

} // namespace

TEST_F(ZpVst3EditorTest, APluginWithoutAnEditorMakesNoView)
{
    Make(new EditorPlugin(false));
    EXPECT_EQ(mAdapter->createView("editor"), nullptr);
}

TEST_F(ZpVst3EditorTest, ViewLifecycleOverOneEditorTree)
{
    Make(new EditorPlugin(true));
    EXPECT_EQ(mAdapter->createView("other"), nullptr);
    IPlugView* view = mAdapter->createView("editor");
    ASSERT_NE(view, nullptr);
    Frame frame;
    view->setFrame(&frame);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
    // The match is exact: even "hwnd" in lower case is refused.
    for (const char* type : {"hwnd", "HIView", "NSView", "X11EmbedWindowID", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(type), kNotImplemented) << type;

    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk) << "before attached: the editor is made here";
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    // 320 by 200 are the default sizes of EditorPlugin, whose editor sits at the origin of the
    // view.
    EXPECT_EQ(size.right, 320);
    EXPECT_EQ(size.bottom, 200);
    ASSERT_EQ(view->attached(&mParent, "HWND"), kResultOk);
    // Kept to prove below that the second view shows this very control and not a rebuilt one.
    ZpControl* editor = mPlugin->GetEditorControl();
    EXPECT_EQ(ws->GetWindowState(editor).embeddedParent, reinterpret_cast<uintptr_t>(&mParent));
    EXPECT_TRUE(mPlugin->IsEditorOpen());

    // The host resizes; the plug-in asks for a size through the frame.
    ViewRect bigger(0, 0, 400, 260);
    // A resize by the host does not pass through the frame, so the single request counted below
    // comes from ChangeEditorSize alone.
    EXPECT_EQ(view->onSize(&bigger), kResultOk);
    EXPECT_EQ(editor->GetWidth(), 400);
    EXPECT_EQ(editor->GetHeight(), 260);
    EXPECT_TRUE(mPlugin->ChangeEditorSize(350, 210));
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].right, 350);
    EXPECT_EQ(editor->GetWidth(), 350);
    EXPECT_EQ(view->canResize(), kResultTrue);

    // A rectangle below the minimal size is widened; its left and top stay.
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    editor->GetMinimalSize(minWidth, minHeight);
    // An empty rectangle away from the origin: with a minimal width of 100, right would go from 10
    // to 110 and not to 100.
    ViewRect small(10, 20, 10, 20);
    EXPECT_EQ(view->checkSizeConstraint(&small), kResultOk);
    EXPECT_EQ(small.left, 10);
    EXPECT_EQ(small.top, 20);
    EXPECT_EQ(small.right, 10 + minWidth);
    EXPECT_EQ(small.bottom, 20 + minHeight);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(mPlugin->IsEditorOpen()) << "the periodic update stops";
    EXPECT_EQ(ws->GetWindowState(editor).embeddedParent, 0u);
    view->setFrame(nullptr);
    EXPECT_FALSE(mPlugin->ChangeEditorSize(300, 200)) << "no frame";
    // Zero means that the test held the last reference; neither the plug-in nor the adapter keeps
    // the view alive.
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(mPlugin->GetEditorControl(), editor) << "the tree stays with the plug-in";

    // A new view re-embeds the same tree into another parent.
    IPlugView* again = mAdapter->createView("editor");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->attached(&mOtherParent, "HWND"), kResultOk);
    EXPECT_EQ(mPlugin->GetEditorControl(), editor);
    // One construction served getSize and both calls of attached.
    EXPECT_EQ(mPlugin->creates, 1);
    EXPECT_EQ(ws->GetWindowState(editor).embeddedParent, reinterpret_cast<uintptr_t>(&mOtherParent));
    again->removed();
    again->release();
}

TEST_F(ZpVst3EditorTest, KeysOnlyWhileAttachedAndFocused)
{
    Make(new EditorPlugin(true));
    IPlugView* view = mAdapter->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    ASSERT_EQ(view->attached(&mParent, "HWND"), kResultOk);
    // The window is activated and the events pumped before the first key; the test never focuses
    // the KeyControl by hand.
    mPlugin->GetEditorControl()->ActivateWindow();
    Pump();
    EXPECT_EQ(view->onKeyDown(0, 11 /* VKEY_LEFT */, 0), kResultTrue);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultTrue);
    view->removed();
    EXPECT_EQ(view->onKeyDown(u'b', 0, 0), kResultFalse);
    // The VST key 11 arrives as 0x25, the Windows code of the left arrow, and u'a' without a key
    // code arrives as 'A'. The presses before attached and after removed were refused and leave no
    // entry.
    EXPECT_EQ(mPlugin->keys->seen,
              (std::vector<KeyControl::Key>{{ZpSystemEvent::kKeyDown, 0x25, 0}, {ZpSystemEvent::kKeyUp, 'A', 0}}));
    view->release();
}

TEST_F(ZpVst3EditorTest, AViewKeptLongerThanTheAdapterAnswersWithoutIt)
{
    Make(new EditorPlugin(true));
    IPlugView* view = mAdapter->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(&mParent, "HWND"), kResultOk);
    static_cast<Vst::AudioEffect*>(mAdapter)->terminate();
    static_cast<Vst::AudioEffect*>(mAdapter)->release();
    // Keeps TearDown from releasing the adapter again.
    mAdapter = nullptr;
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultFalse);
    // The same call gives kResultOk while the adapter lives; here the view reports failure, yet
    // its own reference count still works down to zero.
    EXPECT_EQ(view->removed(), kResultFalse);
    EXPECT_EQ(view->release(), 0u);
}
