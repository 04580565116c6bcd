/*
 * Exercises the control tree without opening a window: names and ids, ownership and destruction
 * order, focus and the tab ring, mouse capture, layout sizes, and loading and saving. Most input
 * tests build a Tree, send made-up events to its root with DispatchEvent and look at what each
 * Probe recorded. Controls are created with new and handed to a parent, which deletes them, so the
 * tests delete by hand only where deletion is the subject. Layout has to run before positions mean
 * anything to hit testing, and Tree does that in its constructor.
 */
#include "gui/window/zp_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/zp_event.h"
#include "core/zp_exception.h"
#include "io/zp_xml_item.h"

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

// Narrows each unit to a char, so it suits only the ASCII texts used here.
std::string Str(const ZpString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text[i]));
    return out;
}

// A control that records what reached its own handling.
class Probe : public ZpControl
{
public:
    using ZpControl::ZpControl;
    // Records the type before the base class handles the event, so an event counts as seen
    // whatever the base class does with it.
    int32_t OnEvent(const ZpSystemEvent& event) override
    {
        seen.push_back(event.type);
        return ZpControl::OnEvent(event);
    }
    // The Escape test switches this to see a close refused and then allowed.
    bool CanClose() override { return allowClose; }
    // In order of arrival. Tests clear it or look only at the last entry, because earlier steps
    // leave events here as well.
    std::vector<int32_t> seen;
    bool allowClose = true;
};

// Root 200 x 100 with three children in a row, laid out once (a realized tree without a window).
struct Tree
{
    // In root coordinates the children start at x = 10, 70 and 130, each 50 wide and 30 high from
    // y = 10. The grandchild covers 75..84 by 15..24 inside the middle one. The mouse tests rely
    // on these places.
    Tree()
    {
        root = std::make_unique<Probe>(nullptr, S("root"));
        root->SetSize(200, 100);
        for (int i = 0; i < 3; ++i)
        {
            auto* child = new Probe(root.get(), ZpString());
            child->SetPosition(10 + 60 * i, 10);
            child->SetSize(50, 30);
            children.push_back(child);
        }
        grandchild = new Probe(children[1], S("grand"));
        grandchild->SetPosition(5, 5);
        grandchild->SetSize(10, 10);
        // Has to follow the positions and sizes above, since it works out the places from them.
        root->RelayoutWindow();
    }
    std::unique_ptr<Probe> root;
    // Plain pointers into the tree that the root owns. They dangle once their control is deleted.
    std::vector<Probe*> children;
    Probe* grandchild;
};

// Key events without a modifier argument carry none; the Shift+Tab step passes one.
ZpSystemEvent Key(int32_t type, uint32_t key, uint8_t modifiers = 0)
{
    ZpSystemEvent event;
    event.type = type;
    event.keyCode = key;
    event.modifiers = modifiers;
    return event;
}

// The coordinates are relative to the root, which is where the tests dispatch the event.
ZpSystemEvent Mouse(int32_t type, int32_t x, int32_t y)
{
    ZpSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

} // namespace

TEST(ZpControl, UnnamedControlsTakeConsecutiveNumbers)
{
    ZpControl a(nullptr, ZpString());
    ZpControl b(nullptr, ZpString());
    ZpControl named(nullptr, S("panel"));
    // The counter goes on through the whole run, so only the distance between two names is known
    // and not the number itself.
    int64_t first = a.GetName().ToInteger();
    EXPECT_EQ(Str(b.GetName()), std::to_string(first + 1));
    EXPECT_FALSE(a.HasExplicitName());
    EXPECT_TRUE(named.HasExplicitName());
    EXPECT_EQ(Str(named.GetName()), "panel");
    EXPECT_NE(a.GetControlId(), b.GetControlId());
    EXPECT_EQ(ZpControl::FindLive(a.GetControlId()), &a);
}

TEST(ZpControl, DestroyedControlIsNoLongerFoundByItsId)
{
    // Kept outside the block, because the id is looked up after the control has gone.
    uint32_t id = 0;
    {
        ZpControl c(nullptr, ZpString());
        id = c.GetControlId();
    }
    EXPECT_EQ(ZpControl::FindLive(id), nullptr);
}

TEST(ZpControl, TreeOwnsChildrenAndPathNamesRootFirst)
{
    Tree t;
    EXPECT_EQ(t.root->GetChildCount(), 3);
    EXPECT_EQ(t.grandchild->GetRoot(), t.root.get());
    // -1 joins the full names with underscores, while 2 cuts each name to two characters, so
    // "root" becomes "ro".
    EXPECT_EQ(Str(t.grandchild->GetPathName(-1)), "root_" + Str(t.children[1]->GetName()) + "_grand");
    EXPECT_EQ(Str(t.grandchild->GetPathName(2)), "ro_" + Str(t.children[1]->GetName()).substr(0, 2) + "_gr");
    // A permanent child survives DeleteChildren, which leaves one of the three.
    t.children[0]->SetFlag(ZpControl::kPermanent, true);
    t.root->DeleteChildren(0);
    ASSERT_EQ(t.root->GetChildCount(), 1);
    EXPECT_EQ(t.root->GetChild(0), t.children[0]);
}

// Clearing a container destroys each child as deleting it alone does, from the top down: a
// control's destructor still finds its own children (a scale resetting its axis, a panel
// unhooking its parts), whether the tree is cleared or the control deleted.
TEST(ZpControl, ClearingChildrenDestroysEachSubtreeFromTheTop)
{
    struct Owner : ZpControl
    {
        // part is created in the initializer list with this as its parent, so the base class must
        // be complete first. leaf goes below part and gives the destructor a child to count.
        Owner(ZpControl* parent, std::vector<std::string>& record)
            : ZpControl(parent, S("owner"))
            , part(new ZpControl(this, S("part")))
            , log(record)
        {
            new ZpControl(part, S("leaf"));
        }
        ~Owner() override
        {
            // The part and its child are still there.
            log.push_back(Str(part->GetName()) + " " + std::to_string(part->GetChildCount()));
            // Writes to the child as well as reading it, which needs the part to be alive at this
            // point.
            part->SetName(S("released"));
        }
        ZpControl* part;
        std::vector<std::string>& log;
    };
    // Declared before root so that it outlives the tree: an Owner writes to it from its
    // destructor.
    std::vector<std::string> log;
    ZpControl root(nullptr, S("root"));
    auto* box = new ZpControl(&root, S("box"));
    // The result of new is not kept, since the parent given to the constructor owns the control.
    new Owner(box, log);
    new Owner(&root, log);
    // Destroys the Owner inside the box. The second one is a direct child of the root and goes
    // with the next call, so the log gets one line from each.
    box->DeleteChildren(0);
    EXPECT_EQ(box->GetChildCount(), 0);
    root.DeleteChildren(0);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"part 1", "part 1"}));
}

// A control is an event target like any other: one deleted (alone, or with its parent's
// children) while another thread runs its handler is disconnected and waited for before its own
// members and its children go.
TEST(ZpControl, ControlDeletedWhileAnotherThreadRunsItsHandlerOutlivesTheCall)
{
    struct TickParams
    {
        ZpEventProcessor* processor = nullptr;
        int32_t value = 0;
    };
    struct Ticked : ZpControl
    {
        explicit Ticked(ZpControl* parent)
            : ZpControl(parent, S("ticked"))
            , label(new ZpControl(this, S("label")))
        {
        }
        // Sets entered first, so that the main thread starts deleting during the sleep. The lines
        // after the sleep then use a member and a child, which must both still exist, and the flag
        // behind returned is set last.
        void OnTick(const TickParams& p)
        {
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            history.push_back(p.value);
            label->SetName(S("ticked"));
            *returned = true;
        }
        ZpControl* label;
        std::vector<int32_t> history = std::vector<int32_t>(16, 0);
        std::atomic<bool> entered{false};
        // Points to a flag outside the control, because the test reads it after the control has
        // been deleted.
        std::atomic<bool>* returned = nullptr;
    };
    // Runs once with the control deleted directly and once with it deleted through its parent.
    for (const bool withParent : {false, true})
    {
        ZpEvent<TickParams> tick;
        ZpControl root(nullptr, S("root"));
        std::atomic<bool> returned{false};
        auto* control = new Ticked(&root);
        control->returned = &returned;
        tick.Connect(control, &Ticked::OnTick);
        std::thread deliverer([&] { tick.Fire(TickParams{nullptr, 1}); });
        // Waits until the handler is really running. A deletion before that would disconnect the
        // control, and the handler might never be called.
        while (!control->entered)
            std::this_thread::yield();
        if (withParent)
            root.DeleteChildren(0);
        else
            delete control;
        // Checked before the join on purpose: the flag can be relied on here only if the deletion
        // itself waited for the handler.
        EXPECT_TRUE(returned.load()) << withParent;
        deliverer.join();
        EXPECT_EQ(tick.GetHandlerCount(), 0) << withParent;
        EXPECT_EQ(root.GetChildCount(), 0) << withParent;
    }
}

TEST(ZpControl, PropertyTableDeletesOwnedObjects)
{
    struct Tracked : ZpObject
    {
        explicit Tracked(bool* flag)
            : deleted(flag)
        {
        }
        // Reports through the pointer, since the object cannot be asked once it has been deleted.
        ~Tracked() override { *deleted = true; }
        bool* deleted;
    };
    bool ownedGone = false;
    bool removedGone = false;
    {
        ZpControl c(nullptr, ZpString());
        // Owned passes the object to the table. One entry is deleted at once by Remove, the other
        // together with the control at the end of the block.
        c.GetProperties().Insert(0x5043425A, ZpHeldPointer::Owned(new Tracked(&ownedGone)));
        c.GetProperties().Insert(0x45444343, ZpHeldPointer::Owned(new Tracked(&removedGone)));
        EXPECT_TRUE(c.GetProperties().Remove(0x45444343));
        EXPECT_TRUE(removedGone);
        EXPECT_FALSE(ownedGone);
    }
    EXPECT_TRUE(ownedGone);
}

TEST(ZpControl, SetVisibleOnUnrealizedTreeOnlyChangesTheFlag)
{
    ZpControl root(nullptr, ZpString());
    auto* child = new ZpControl(&root, ZpString());
    child->SetSize(10, 10);
    root.SetSize(20, 20);
    // Nothing has been shown yet, so there is no area to repaint and IsShown is false whatever the
    // flag says.
    child->SetVisible(false);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(root.HasPendingRepaint());
    EXPECT_FALSE(child->IsShown());
}

TEST(ZpControl, CaptionChangeOfLetterCaseIsTakenAndDropsContent)
{
    Tree t;
    // Lives on the stack, so the caption may only forget its pointer and must not delete it. The
    // last SetCaption drops it before it goes out of scope.
    ZpObject content;
    t.root->SetCaption(S("Volume"), 2);
    t.root->SetCaptionContent(&content);
    t.root->SetCaption(S("VOLUME"), 2);
    EXPECT_EQ(Str(t.root->GetCaption()), "VOLUME");
    EXPECT_EQ(t.root->GetCaptionContent(), nullptr);
    t.root->SetCaptionContent(&content);
    // Setting the very same text still drops the content.
    t.root->SetCaption(S("VOLUME"), 2);
    EXPECT_EQ(t.root->GetCaptionContent(), nullptr);
}

TEST(ZpControl, TabAndShiftTabWalkThePreOrderRing)
{
    Tree t;
    // Pre-order: root, c0, c1, grand, c2.
    std::vector<ZpControl*> order{t.root.get(), t.children[0], t.children[1], t.grandchild, t.children[2]};
    // Follows the ring once around; after the last control it must arrive at the root again.
    ZpControl* c = t.root.get();
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(c, order[i]);
        c = c->GetNextInTabOrder();
    }
    EXPECT_EQ(c, t.root.get());
    // Takes the root out of the tab order, so that wrapping around goes between the first and the
    // last child and does not stop at the root.
    t.root->SetFlag(ZpControl::kTabStop, false);
    t.children[0]->SetFocus();
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[0]);
    // A return value of 1 means that the key was handled.
    EXPECT_EQ(t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyTab)), 1);
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[1]);
    EXPECT_TRUE(t.children[1]->HasFocusWithin());
    // Focus counts as within for each control on the way up from the focused one, but not for a
    // sibling.
    EXPECT_TRUE(t.root->HasFocusWithin());
    EXPECT_FALSE(t.children[0]->HasFocusWithin());
    EXPECT_EQ(t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyTab)), 1);
    EXPECT_EQ(t.root->GetFocusedControl(), t.grandchild);
    // Back from the first focusable control wraps to the last one.
    t.children[0]->SetFocus();
    t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyTab, kZpModifierShift));
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[2]);
    // Arrows move too; the release of Tab is swallowed although nothing moves.
    t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyRight));
    // Right moves on from the last child, passes the root and lands on the first child.
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[0]);
    EXPECT_EQ(t.root->DispatchEvent(Key(ZpSystemEvent::kKeyUp, kZpKeyTab)), 1);
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[0]);
    // Disabled and hidden controls are stepped over.
    t.children[1]->SetEnabled(false);
    // The grandchild is enabled itself but sits in the disabled control, so it is passed over too
    // and the focus goes to the last child.
    t.children[0]->FocusNext();
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[2]);
}

TEST(ZpControl, FocusEventsGoToTheOldControlThenTheNewOne)
{
    Tree t;
    t.children[0]->SetFocus();
    // Forgets the event of gaining the focus, so that the loss must be the only entry below.
    t.children[0]->seen.clear();
    t.children[2]->SetFocus();
    EXPECT_EQ(t.children[0]->seen, std::vector<int32_t>{ZpSystemEvent::kFocusLost});
    EXPECT_EQ(t.children[2]->seen.back(), ZpSystemEvent::kFocusGained);
    // The control already has the focus, so there is nothing to change and the result is false.
    EXPECT_FALSE(t.children[2]->SetFocus());
}

TEST(ZpControl, DestroyedControlLeavesFocusKeyHandlersAndTabRing)
{
    Tree t;
    t.grandchild->SetFocus();
    // Both the control to be deleted and its child are registered, and the child has the focus as
    // well. Deleting the parent therefore has to clean up after the whole subtree.
    t.root->RegisterKeyHandler(t.children[1]);
    t.root->RegisterKeyHandler(t.grandchild);
    ASSERT_EQ(t.root->GetKeyHandlerCount(), 2);
    delete t.children[1];
    EXPECT_EQ(t.root->GetKeyHandlerCount(), 0);
    EXPECT_EQ(t.root->GetFocusedControl(), nullptr);
    // The ring closes over the gap in both directions: the first child is now next to the last.
    EXPECT_EQ(t.children[0]->GetNextInTabOrder(), t.children[2]);
    EXPECT_EQ(t.children[2]->GetPreviousInTabOrder(), t.children[0]);
    // Walking the ring and routing keys no longer touch the deleted controls.
    t.children[0]->SetFocus();
    t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyTab));
    EXPECT_EQ(t.root->GetFocusedControl(), t.children[2]);
    // An ordinary key is offered to the registered handlers, so it would reach a deleted control
    // if one were still listed.
    t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, 'A'));
}

TEST(ZpControl, EscapeIsConsumedAndClosesOnlyWhenAllowed)
{
    Tree t;
    // Set by hand because no window is opened here; closing is seen by this flag being cleared.
    t.root->SetFlag(ZpControl::kShown, true);
    t.root->allowClose = false;
    // The key counts as handled even though the close was refused.
    EXPECT_EQ(t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyEscape)), 1);
    EXPECT_TRUE(t.root->HasFlag(ZpControl::kShown));
    t.root->allowClose = true;
    EXPECT_EQ(t.root->DispatchEvent(Key(ZpSystemEvent::kKeyDown, kZpKeyEscape)), 1);
    EXPECT_FALSE(t.root->HasFlag(ZpControl::kShown));
    // Without this flag the root leaves Escape alone, and the result is 0.
    t.root->SetFlag(ZpControl::kCloseOnEscape, false);
    EXPECT_EQ(t.root->DispatchEvent(Key(ZpSystemEvent::kKeyUp, kZpKeyEscape)), 0);
}

TEST(ZpControl, MousePressOnDisabledChildGoesToTheParent)
{
    Tree t;
    t.root->SetFlag(ZpControl::kCaptionOnlyMove, false);
    t.children[0]->SetEnabled(false);
    // 15, 15 lies within the first child. As that child is disabled, it sees nothing and the root
    // gets the press.
    t.root->DispatchEvent(Mouse(ZpSystemEvent::kLeftDown, 15, 15));
    EXPECT_TRUE(t.children[0]->seen.empty());
    EXPECT_EQ(t.root->seen.back(), ZpSystemEvent::kLeftDown);
    // The press on the enabled neighbour reaches it and captures: the release outside follows.
    t.root->DispatchEvent(Mouse(ZpSystemEvent::kLeftUp, 15, 15));
    // 110, 30 is inside the middle child but outside the grandchild, so the middle child itself
    // takes the press.
    t.root->DispatchEvent(Mouse(ZpSystemEvent::kLeftDown, 110, 30));
    EXPECT_TRUE(t.children[1]->IsCapturing());
    // 190, 90 is over no child. Only the capture can bring the move and the release to the middle
    // child.
    t.root->DispatchEvent(Mouse(ZpSystemEvent::kMouseMove, 190, 90));
    t.root->DispatchEvent(Mouse(ZpSystemEvent::kLeftUp, 190, 90));
    EXPECT_EQ(t.children[1]->seen.back(), ZpSystemEvent::kLeftUp);
    EXPECT_FALSE(t.children[1]->HasFlag(ZpControl::kLeftPressed));
    EXPECT_FALSE(t.children[1]->IsCapturing());
    // A release without a press is not handled by the control.
    t.root->DispatchEvent(Mouse(ZpSystemEvent::kRightUp, 135, 15));
    const std::vector<int32_t>& seen = t.children[2]->seen;
    EXPECT_EQ(std::find(seen.begin(), seen.end(), ZpSystemEvent::kRightUp), seen.end());
}

TEST(ZpControl, VisibleRectanglesClipToParentAndOverlaysOnlyToVisible)
{
    ZpControl root(nullptr, ZpString());
    root.SetSize(100, 100);
    auto* panel = new ZpControl(&root, ZpString());
    panel->SetPosition(10, 10);
    panel->SetSize(50, 50);
    // The panel has to stay 50 x 50 for the clipping below, although inner reaches to 70, 80
    // inside it.
    panel->SetFlag(ZpControl::kFitChildren, false);
    auto* inner = new ZpControl(panel, ZpString());
    inner->SetPosition(30, 40);
    inner->SetSize(40, 40);
    auto* overlay = new ZpControl(panel, ZpString());
    overlay->SetFlag(ZpControl::kOverlay, true);
    overlay->SetPosition(-5, -5);
    overlay->SetSize(20, 20);
    root.RelayoutWindow();
    // The corners are inclusive and in the control's own coordinates. From 30, 40 only 20 x 10
    // pixels fit into the panel, which gives 0..19 by 0..9.
    EXPECT_EQ(inner->GetVisibleRect(), ZpRect(0, 0, 19, 9));
    // The origin adds up the positions on the way from the root: 10 + 30 and 10 + 40.
    EXPECT_EQ(inner->GetOriginX(), 40);
    EXPECT_EQ(inner->GetOriginY(), 50);
    // The overlay is placed by its position alone and is clipped only by the visible rectangle.
    EXPECT_EQ(overlay->GetVisibleRect(), ZpRect(5, 5, 19, 19));
    // Clicks outside the clipped part miss the child.
    EXPECT_EQ(panel->ChildAt(55, 55), inner);
    // ChildAt takes root coordinates. The visible part of inner covers 40..59 by 50..59, so y = 65
    // is within its full size but in the part that is cut off.
    EXPECT_EQ(panel->ChildAt(55, 65), nullptr);
    EXPECT_EQ(root.DeepestChildAt(45, 55), inner);
}

TEST(ZpControl, MinimalSizesFromClientChildFreeChildrenAndStretch)
{
    struct Case
    {
        const char* what;
        bool clientChild;
        bool sizeEqualsMinimal;
        bool stretchY;
        int32_t width;
        int32_t height;
    };
    // A client child needs its own minimum plus the border on both sides: 100 + 2 * 5 = 110. A
    // free child needs room up to its far edge: 200 + 50 = 250 and 10 + 20 = 30.
    const Case cases[] = {
        {"client-layout child with border", true, false, true, 110, 40},
        {"free child", false, false, true, 250, 30},
        {"size equals minimal", false, true, true, 250, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZpControl root(nullptr, ZpString());
        auto* panel = new ZpControl(&root, ZpString());
        auto* child = new ZpControl(panel, ZpString());
        if (c.clientChild)
        {
            child->SetSize(100, 40);
            child->SetMinimalSizeStored(100, 40);
            // Keeps the stored 100 x 40; detection would work the minimum out anew.
            child->SetFlag(ZpControl::kAutoDetectMinimalSize, false);
            child->SetLayoutBorder(5, 0);
            panel->SetClientLayoutControl(child);
        }
        else
        {
            child->SetPosition(200, 10);
            child->SetSize(50, 20);
        }
        panel->SetSize(300, 300);
        panel->SetFlag(ZpControl::kSizeEqualsMinimal, c.sizeEqualsMinimal);
        // The child and the flags have to be in place before this call, which reads them. With
        // size equal to minimal it also resizes the panel from 300 to 250.
        panel->ComputeMinimalSizes();
        int32_t w = 0;
        int32_t h = 0;
        panel->GetMinimalSizeStored(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(panel->GetWidth(), c.sizeEqualsMinimal ? c.width : 300);
    }
}

TEST(ZpControl, RootStretchableOnlyHorizontallyTakesItsMinimalHeight)
{
    ZpControl root(nullptr, ZpString());
    auto* child = new ZpControl(&root, ZpString());
    child->SetSize(80, 30);
    root.SetSize(300, 300);
    // The height may no longer stretch, so it shrinks from 300 to the 30 the child needs and the
    // maximum height becomes 30 too. The width is still free.
    root.SetFlag(ZpControl::kStretchY, false);
    root.ComputeMinimalSizes();
    EXPECT_EQ(root.GetWidth(), 300);
    EXPECT_EQ(root.GetHeight(), 30);
    EXPECT_EQ(root.GetMaximalSize(), (ZpSize{ZpControl::kMaxSize, 30}));
}

TEST(ZpControl, ResizeOfCollapsedWindowKeepsItsSize)
{
    Tree t;
    t.root->SetFlag(ZpControl::kCollapsable, true);
    t.root->SetCollapsed(true);
    // Ignored while collapsed: the size stays 200 x 100, and the request is not made up for later.
    // Only the Resize after unfolding takes effect.
    t.root->Resize(400, 300);
    EXPECT_EQ(t.root->GetWidth(), 200);
    EXPECT_EQ(t.root->GetHeight(), 100);
    t.root->SetCollapsed(false);
    t.root->Resize(400, 300);
    EXPECT_EQ(t.root->GetWidth(), 400);
}

TEST(ZpControl, BasePlasticSizeIsNotImplemented)
{
    ZpControl c(nullptr, ZpString());
    try
    {
        // Must throw; FAIL() is reached only when it returns.
        c.ComputePlasticSize(0, 10);
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(Str(e.GetMessage()), "Service \"compute plastic control size\" is not implemented.");
    }
}

TEST(ZpControl, LoadFromXmlReadsTheCommonAttributes)
{
    ZpControl root(nullptr, ZpString());
    // Gets a parent because the clientlayout attribute makes the control the client of its parent.
    auto* c = new ZpControl(&root, ZpString());
    ZpXmlItem item(S("control"));
    // Some values are odd on purpose: "yes" does not count as true, an unknown font gives 0,
    // "120px" is read up to the unit, and a negative size is taken as it is.
    item.SetAttribute(S("id"), S("a"));
    item.SetAttribute(S("visible"), S("yes"));
    item.SetAttribute(S("controltype"), S("BUTTON"));
    item.SetAttribute(S("font"), S("nosuchfont"));
    item.SetAttribute(S("sizex"), S("120px"));
    item.SetAttribute(S("sizey"), S("-7"));
    item.SetAttribute(S("layoutplacement"), S("right,bottom"));
    item.SetAttribute(S("clientlayout"), S("1"));
    item.SetAttribute(S("caption"), S("Gain"));
    item.SetAttribute(S("captiontype"), S("small"));
    item.SetAttribute(S("showhelp"), S("0"));
    // Starts without buttons, so the check below shows that showhelp "0" adds none. An item
    // without that attribute turns the help button on, as the last check shows.
    c->SetCaptionButtons(0);
    c->LoadFromXml(item);
    EXPECT_EQ(Str(c->GetName()), "a");
    EXPECT_FALSE(c->IsVisible());
    EXPECT_EQ(c->GetControlType(), 6);
    EXPECT_EQ(c->GetFont(), 0);
    EXPECT_EQ(c->GetWidth(), 120);
    EXPECT_EQ(c->GetHeight(), -7);
    EXPECT_EQ(c->GetLayoutPlacement(), 10);
    EXPECT_EQ(root.GetClientLayoutControl(), c);
    EXPECT_EQ(c->GetCaptionType(), 1);
    EXPECT_EQ(c->GetCaptionButtons(), 0);

    ZpXmlItem wrong(S("control"));
    // The same two words as above in the other order are refused: the identifier has to match as a
    // whole.
    wrong.SetAttribute(S("layoutplacement"), S("bottom,right"));
    try
    {
        c->LoadFromXml(wrong);
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(Str(e.GetMessage()), "Invalid ZpAlignment identifier to parse (bottom,right).");
    }
    ZpXmlItem help(S("control"));
    help.SetAttribute(S("layoutplacement"), S(""));
    c->LoadFromXml(help);
    EXPECT_EQ(c->GetLayoutPlacement(), 0);
    EXPECT_EQ(c->GetCaptionButtons(), ZpControl::kCaptionHelp);
}

TEST(ZpControl, SaveStateWritesOnlyWhatControlsHave)
{
    ZpControl root(nullptr, S("w"));
    root.SetPosition(30, 40);
    root.SetSize(300, 200);
    root.SetFlag(ZpControl::kCollapsable, true);
    // This control has nothing to save, so no sub-item may appear for it.
    auto* quiet = new ZpControl(&root, S("quiet"));
    auto* folding = new ZpControl(&root, S("folding"));
    folding->SetFlag(ZpControl::kCollapsable, true);
    auto* off = new ZpControl(&root, S("off"));
    off->SetFlag(ZpControl::kCollapsable, true);
    // Collapsable like the one before, but excluded from saving by this flag.
    off->SetFlag(ZpControl::kEnableSaveState, false);
    (void)quiet;
    ZpXmlItem item(S("ControlState"));
    // Left over as if from an earlier save. The window is not maximized, so SaveState has to
    // remove the attribute.
    item.SetAttributeInt(S("maximized"), 1);
    EXPECT_TRUE(root.SaveState(item));
    EXPECT_FALSE(item.HasAttribute(S("maximized")));
    EXPECT_EQ(Str(item.GetAttribute(S("windowposx"), ZpString())), "30");
    EXPECT_EQ(Str(item.GetAttribute(S("windowsizey"), ZpString())), "200");
    EXPECT_EQ(Str(item.GetAttribute(S("collapsed"), ZpString())), "0");
    EXPECT_EQ(item.FindSubItem(S("quiet")), nullptr);
    EXPECT_EQ(item.FindSubItem(S("off")), nullptr);
    ASSERT_NE(item.FindSubItem(S("folding")), nullptr);

    folding->SetFlag(ZpControl::kCollapsed, false);
    // Changes the saved state to differ from the control, so that LoadState has something to bring
    // back. The sub-item is found by the control's name.
    item.FindSubItem(S("folding"))->SetAttributeInt(S("collapsed"), 1);
    root.LoadState(item);
    EXPECT_TRUE(folding->IsCollapsed());
}

TEST(ZpControl, StateFileNamesOnlyForNamedWindowsAndInASafeCharacterSet)
{
    // The folder is a setting of the whole program, so the test resets it at the end.
    ZpSetWindowStateFolder(S("/tmp/states"));
    ZpControl counted(nullptr, ZpString());
    // A counted name depends on how many controls were created before, so it could not identify a
    // window in a later run; the result is empty.
    EXPECT_TRUE(counted.GetStateFileName().IsEmpty());
    ZpControl named(nullptr, S("../../etc/Mixer: Main*"));
    // Dots, slashes, the colon and the asterisk each become an underscore, while letters and the
    // space stay. The six characters of "../../" give the six underscores at the start, so the
    // name cannot lead out of the folder.
    EXPECT_EQ(Str(named.GetStateFileName()), "/tmp/states/______etc_Mixer_ Main_.winstate");
    ZpSetWindowStateFolder(ZpString());
}
