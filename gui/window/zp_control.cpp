/*
 * Implements the behaviour shared by all controls of a window tree: lifetime, geometry,
 * repainting, event routing, focus, mouse, top-level windows and saved state. The root holds what
 * the tree shares: style, focused control, key handlers and tree lock. Events enter DispatchEvent
 * and travel down through the capture, focus or mouse position links; what stays unused is offered
 * again on the way back up. A layout pass measures children before parents, then places parents
 * before children, and the kRealized flag of the root keeps setters from starting passes too
 * early. Repaint requests gather in pending rectangles until CollectPaintRects turns them into
 * paint rectangles. Deliveries from other threads reach a control by id through a process-wide
 * table, and destruction waits for those under way.
 */
#include "gui/window/zp_control.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_path.h"
#include "core/zp_string_list.h"
#include "core/zp_translation.h"
#include "graphics/zp_cursor.h"
#include "graphics/zp_drawer.h"
#include "gui/window/zp_caption_button.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <unordered_map>

namespace {

// Names of controls made without one: "0", "1", ... for the process.
std::atomic<uint32_t> sNameCounter{0};
// Ids are never reused, so a late message for a destroyed control finds nothing.
std::atomic<uint32_t> sIdCounter{0};

// Maps ids to the controls that can still receive deliveries. The lock guards the map and also the
// moment a delivery is counted, so looking a control up and counting the delivery form one step
// for WithdrawFromDelivery.
struct LiveTable
{
    ZpLock lock;
    std::unordered_map<uint32_t, ZpControl*> controls;
};

// The table is allocated once and not deleted, so a control destroyed late, while static objects
// already go away at process exit, still finds a valid table and lock.
LiveTable& GetLiveTable()
{
    static LiveTable* table = new LiveTable;
    return *table;
}

// The delivery holds of this thread, innermost first.
thread_local ZpControl::DeliveryHold* tDeliveryHolds = nullptr;

// Both rectangles include their right and bottom edge. Disjoint input is not normalised: 0..9 and
// 20..29 give left 20 and right 9, so callers that need an area test IsEmpty on the result.
ZpRect Intersect(const ZpRect& a, const ZpRect& b)
{
    return ZpRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

// An empty rectangle comes back as the default one instead of being shifted, so that emptiness
// survives a change of coordinates in the same form.
ZpRect Offset(const ZpRect& r, int32_t dx, int32_t dy)
{
    if (r.IsEmpty())
        return ZpRect();
    return ZpRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// a + b without wrapping past the int32 range.
int32_t AddSaturated(int32_t a, int32_t b)
{
    // The sum is formed in 64 bits and clamped afterwards: 2147483647 + 10 gives 2147483657 and
    // comes back as 2147483647. A wrapped sum would be negative and make a huge child look as if
    // it needed no room.
    int64_t sum = int64_t(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

ZpControl::ZpControl(ZpControl* parent, const ZpString& name)
    : mRoot(parent != nullptr ? parent->mRoot : this)
    , mParent(parent)
    , mId(++sIdCounter)
{
    // A new control starts without kRealized, kShown and kArranged. Until a layout pass sets
    // kRealized on the root, setters such as SetSize only store values in a tree without a window.
    mFlags = kVisible | kEnabled | kF1Help | kFocusable | kTabStop | kCloseOnEscape | kStretchX | kStretchY |
             kAutoDetectMinimalSize | kAdaptSize | kMoveToScreenCenter | kAutoSaveState | kSaveWindowPosSize |
             kEnableSaveState | kSaveSubControlState | kAcceptsInput | kContentEnabled | kShowsPressed |
             kCaptionOnlyMove | kMovable | kFitChildren | kHelpEnabled;
    // Only a name given explicitly sets kExplicitName, and GetStateFileName needs that flag. A
    // counter name depends on the order in which controls are made, so it could not identify the
    // same window in the next run.
    if (!name.IsEmpty())
    {
        mName = name;
        mFlags |= kExplicitName;
    }
    else
    {
        uint32_t n = sNameCounter.fetch_add(1);
        mName = ZpString::FromInteger(static_cast<int64_t>(n));
    }
    {
        LiveTable& table = GetLiveTable();
        ZpLockGuard guard(table.lock);
        table.controls[mId] = this;
    }
    // From here on the parent owns the child: its destructor and DeleteChildren delete what the
    // list holds. The position in the list matters too, since ChildAt returns the first match and
    // BuildTabOrder follows the same order.
    if (parent != nullptr)
    {
        ZpRWLockGuard guard(parent->GetTreeLock(), ZpERWLock::kWrite);
        parent->mChildren.Add(this);
    }
}

// Leaves delivery before anything is taken apart, so that no other thread is still working in the
// control. The links are then undone under the tree's write lock: owned windows, timer, layouts,
// style, children, tab ring, parent, window list and system window. A window is hidden while its
// children still exist, because HideWindow may save a state that includes them.
ZpControl::~ZpControl()
{
    // Done already when the control was deleted; a control that is not deleted (a local) goes here.
    WithdrawFromDelivery();
    ZpWindowSystem* ws = GetWindowSystem();
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        if (IsRoot())
        {
            // A copy is walked so that the list may change during the calls. mOwner is cleared
            // before CloseWindow, which would otherwise activate this dying window. Owned windows
            // are closed here, not deleted.
            std::vector<ZpControl*> owned = mOwnedWindows;
            for (ZpControl* window : owned)
            {
                window->mOwner = nullptr;
                window->CloseWindow();
            }
            mOwnedWindows.clear();
        }
        mCaptionContent.Reset();
        if (ws != nullptr)
        {
            // A timer names its control by id, but its system resources go with the control.
            if (mTimerInterval > 0)
                ws->SetTimer(this, 0);
            if (IsRoot() && HasSystemWindow() && HasFlag(kShown))
                HideWindow();
        }
        if (mPlacingLayout != nullptr)
            mPlacingLayout->DetachControl(this);
        // The loop ends because a deleted layout takes itself out of mLayouts. Going from the back
        // avoids moving the remaining entries.
        while (!mLayouts.IsEmpty())
            delete mLayouts[mLayouts.GetCount() - 1];
        // kStylePrepared is set after the style's PrepareControl has run, so the style is asked to
        // forget only controls it has been given.
        if (HasFlag(kStylePrepared))
            GetStyle().ForgetControl(*this);
        // What the caption buttons hold (the buttons a style made for them, among the children)
        // goes before the children, whichever style the tree has by now.
        for (int32_t i = 0; i < mCaptionButtonList.GetCount(); ++i)
            if (ZpCaptionButton* button = mCaptionButtonList[i])
                button->GetHeldObjects().Clear();
        // Each child removes itself from mChildren in its own destructor, which is what moves the
        // loop on. A child that stayed in the list would be deleted again.
        while (!mChildren.IsEmpty())
            delete mChildren[0];
        // Nothing in the tree may keep pointing here: focus, capture, hover, key handlers, tab ring.
        UnlinkFromTabRing();
        // For the root itself there is nothing to clear, as the shared pointers disappear with it.
        if (mRoot != this)
            mRoot->ClearPointersTo(this);
        if (mParent != nullptr)
        {
            int32_t index = mParent->mChildren.IndexOf(this);
            if (index >= 0)
                mParent->mChildren.RemoveAt(index, true);
            if (mParent->mClientLayoutChild == this)
                mParent->mClientLayoutChild = nullptr;
        }
        if (IsRoot())
        {
            if (mOwner != nullptr)
            {
                auto& list = mOwner->mOwnedWindows;
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
                mOwner = nullptr;
            }
            if (ZpWindows* windows = ZpGetWindows())
                windows->RemoveWindow(this);
            if (ws != nullptr && HasSystemWindow())
                ws->DestroyWindow(this);
        }
    }
    // Deleted outside the block above, because the guard in that block still has to release this
    // lock. Only CreateWindow allocates one, so for other controls there is nothing to delete.
    delete mTreeLock;
    mTreeLock = nullptr;
}

void ZpControl::ClearPointersTo(ZpControl* gone)
{
    // Called on the root for a control that goes away.
    for (ZpControl* c = gone->mParent; c != nullptr; c = c->mParent)
    {
        if (c->mFocusChild == gone)
            c->mFocusChild = nullptr;
        if (c->mCaptureChild == gone)
            c->mCaptureChild = nullptr;
        if (c->mHoverChild == gone)
            c->mHoverChild = nullptr;
        if (c->mCompanion == gone)
            c->mCompanion = nullptr;
        if (c->mCollapseRing == gone)
            c->mCollapseRing = gone->mCollapseRing != c ? gone->mCollapseRing : nullptr;
    }
    // The ancestors above the direct parent do not point at the lost control but at the next
    // control on the way to it. Those links must go as well, or keyboard events would follow a
    // path that ends at no focused control.
    if (mFocused == gone)
    {
        mFocused = nullptr;
        for (ZpControl* c = gone->mParent; c != nullptr; c = c->mParent)
            c->mFocusChild = nullptr;
    }
    mKeyHandlers.erase(std::remove(mKeyHandlers.begin(), mKeyHandlers.end(), gone), mKeyHandlers.end());
}

// Joins the two neighbours: in the ring A, B, C, taking out B leaves A and C linked both ways. A
// control alone in its ring, or not yet in one, just loses its links. The ring is repaired here
// and not rebuilt, so it stays usable between layout passes.
void ZpControl::UnlinkFromTabRing()
{
    ZpControl* next = mNextTab;
    ZpControl* previous = mPreviousTab;
    if (next != nullptr && previous != nullptr && next != this)
    {
        previous->mNextTab = next;
        next->mPreviousTab = previous;
    }
    mNextTab = mPreviousTab = nullptr;
    mFlags &= ~kInTabRing;
}

// The table lock ends with the call, so the result is not kept alive for the caller. Code that may
// race with destruction on another thread uses a DeliveryHold instead.
ZpControl* ZpControl::FindLive(uint32_t id)
{
    LiveTable& table = GetLiveTable();
    ZpLockGuard guard(table.lock);
    auto it = table.controls.find(id);
    return it != table.controls.end() ? it->second : nullptr;
}

// Keeps a control from being destroyed by another thread while something is delivered to it. The
// hold counts itself in mDeliveries, on which WithdrawFromDelivery waits, and links itself into
// this thread's chain, so that a handler deleting its own control does not wait for itself. An id
// no longer in the table leaves the hold without a control.
ZpControl::DeliveryHold::DeliveryHold(uint32_t id)
    : mOuter(tDeliveryHolds)
{
    {
        // Found and counted in one hold of the table's lock: a withdrawal either finds the count or
        // took the control out first.
        LiveTable& table = GetLiveTable();
        ZpLockGuard guard(table.lock);
        auto it = table.controls.find(id);
        if (it != table.controls.end())
        {
            mControl = it->second;
            // Relaxed order is enough: a withdrawal takes the same table lock before it reads the
            // count, and the lock makes the increment visible to it.
            mControl->mDeliveries.fetch_add(1, std::memory_order_relaxed);
        }
    }
    tDeliveryHolds = this;
}

// The head of the chain goes back to the outer hold, so the holds of one thread have to end in the
// reverse order of their creation. If the control was deleted during the delivery,
// WithdrawFromDelivery has cleared mControl and counted the hold off already, and nothing of the
// control is touched here.
ZpControl::DeliveryHold::~DeliveryHold()
{
    tDeliveryHolds = mOuter;
    if (ZpControl* control = mControl)
    {
        mControl = nullptr;
        // The control may be gone as soon as this is done.
        control->mDeliveries.fetch_sub(1, std::memory_order_release);
    }
}

// The order of the steps matters. Leaving the table first stops new holds, then this thread's own
// holds are released, and only then are the others waited for. A second call, as from the
// destructor after a delete, finds no table entry, no hold and a count of zero, and returns at
// once.
void ZpControl::WithdrawFromDelivery()
{
    {
        LiveTable& table = GetLiveTable();
        ZpLockGuard guard(table.lock);
        auto it = table.controls.find(mId);
        if (it != table.controls.end() && it->second == this)
            table.controls.erase(it);
    }
    // This thread's own deliveries to the control (a handler deleting its own window) are not
    // waited for; they end without touching it.
    for (DeliveryHold* hold = tDeliveryHolds; hold != nullptr; hold = hold->mOuter)
    {
        if (hold->mControl == this)
        {
            // Clearing the pointer tells the hold's destructor that the control is gone and that
            // its count was taken back here, so the count is not reduced twice.
            hold->mControl = nullptr;
            mDeliveries.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    // No new hold starts; the ones under way on other threads end without any lock of ours.
    for (int spins = 0; mDeliveries.load(std::memory_order_acquire) > 0; ++spins)
    {
        // Short deliveries are waited for by yielding. After 64 rounds the thread sleeps a
        // millisecond at a time, so a long handler elsewhere does not keep a processor busy.
        if (spins < 64)
            ZpYieldThread();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Naming a control also makes it eligible for a state file of its own. The name is the key of its
// sub-item when the parent saves state, so a changed name no longer finds state saved under the
// old one.
void ZpControl::SetName(const ZpString& name)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mName = name;
    SetFlag(kExplicitName, true);
}

void ZpControl::SetFlag(uint64_t flag, bool on)
{
    if (on)
        mFlags |= flag;
    else
        mFlags &= ~flag;
}

// The lookup goes from the root's own style to the style of the windows object and then to the
// fallback, so there is a style to return even before the windows object exists.
ZpStyle& ZpControl::GetStyle() const
{
    if (mRoot->mStyle != nullptr)
        return *mRoot->mStyle;
    if (ZpWindows* windows = ZpGetWindows(); windows != nullptr && windows->GetStyle() != nullptr)
        return *windows->GetStyle();
    return ZpGetFallbackStyle();
}

// The style is kept at the root, so calling this on any control changes the style of the whole
// tree. No layout or repaint follows from here; the new style shows its effect with the next one.
void ZpControl::SetStyle(ZpStyle* style)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mRoot->mStyle = style;
}

ZpWindowSystem* ZpControl::GetWindowSystem() const
{
    ZpWindows* windows = ZpGetWindows();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

// Joins the names from the root down with underscores, each shortened to cut characters: "main",
// "left" and "ok" give "main_left_ok", and with cut 2 "ma_le_ok". A negative cut keeps full names.
// Empty names are skipped together with their separator, so cut 0 yields an empty string.
ZpString ZpControl::GetPathName(int32_t cut) const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    std::vector<const ZpControl*> chain;
    for (const ZpControl* c = this; c != nullptr; c = c->mParent)
        chain.push_back(c);
    ZpString result;
    bool first = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        ZpString name = (*it)->mName;
        if (cut >= 0 && name.GetLength() > cut)
            name = name.Mid(0, cut);
        if (name.IsEmpty())
            continue;
        if (!first)
            result += ZpString::FromText("_");
        result += name;
        first = false;
    }
    return result;
}

// Deletes the children from index first on, except permanent ones, and returns whether the focus
// was among them so that the caller can place it anew. The layouts go in any case, whatever first
// is. A negative first counts as 0.
bool ZpControl::DeleteChildren(int32_t first)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mClientLayoutChild = nullptr;
    while (!mLayouts.IsEmpty())
        delete mLayouts[mLayouts.GetCount() - 1];
    bool focusInside = false;
    int32_t index = std::max(first, 0);
    while (index < mChildren.GetCount())
    {
        // The index stays where it is after a delete, because the child's destructor removes the
        // entry and the next child moves into its place. It advances only past permanent children.
        ZpControl* child = mChildren[index];
        if (child->HasFlag(kPermanent))
        {
            ++index;
            continue;
        }
        // Asked before the delete: the child's destructor clears mFocused on the root, and the
        // answer would be lost.
        if (mRoot->mFocused == child || child->HasFocusWithin())
            focusInside = true;
        // Destruction clears the capture pointers in the tree but does not give the mouse back to
        // the system, so that is done here.
        if (child->IsCapturing())
            child->ReleaseMouse();
        // Top down, as a control's own destruction goes: its destructor still finds its children.
        delete child;
    }
    if (focusInside)
        mRoot->mFocused = nullptr;
    mScrollX = mScrollY = 0;
    mHoverChild = nullptr;
    return focusInside;
}

void ZpControl::ClearLayouts()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    while (!mLayouts.IsEmpty())
        delete mLayouts[mLayouts.GetCount() - 1];
}

// Setting a layout marks the control as laid out, but taking the layout away leaves that mark as
// it was. GetOffsetX therefore goes on reading the position as one in the parent's coordinates.
void ZpControl::SetPlacingLayout(ZpLayout* layout)
{
    mPlacingLayout = layout;
    SetFlag(kLaidOut, layout != nullptr || HasFlag(kLaidOut));
}

// ---------------------------------------------------------------------------------------------
// Virtual operations: base behaviour

void ZpControl::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

void ZpControl::GetDefaultSize(int32_t& width, int32_t& height)
{
    // Falls back to GetMinimalSize, so a control that overrides just the minimal size gets a
    // fitting default size too. The zeros cover an override that leaves the values alone.
    width = 0;
    height = 0;
    GetMinimalSize(width, height);
}

// Bit 0 stands for the horizontal and bit 1 for the vertical direction, as RelayoutWindow turns
// them into kStretchX and kStretchY. With both bits set by the client child the layouts can add
// nothing, hence the early return.
int32_t ZpControl::GetPlasticity()
{
    int32_t bits = 0;
    if (mClientLayoutChild != nullptr && mClientLayoutChild->IsVisible())
    {
        bits = mClientLayoutChild->GetPlasticity();
        if (bits == 3)
            return 3;
    }
    for (ZpLayout* layout : mLayouts)
        bits |= layout->GetPlasticity();
    return bits;
}

int32_t ZpControl::ComputePlasticSize(int32_t, int32_t)
{
    // A control with kPlastic has to override this, since its parent calls it while measuring. In
    // direction 0 the width is given and the height is wanted, in direction 1 the other way round.
    ZpThrowFormat(0, "Service \"{0}\" is not implemented.", "compute plastic control size");
}

void ZpControl::AdjustFrameRects(ZpRect&, ZpRect&)
{
}

void ZpControl::OnWindowResized(ZpSize)
{
}

void ZpControl::DrawBackground(ZpDrawer& drawer)
{
    GetStyle().DrawBackground(*this, drawer);
}

int32_t ZpControl::GetVisualState()
{
    // Hover shows up only on controls that are kHot, and a left press only on those with
    // kShowsPressed; the flags themselves are kept up for others as well. The enabled state takes
    // the ancestors into account, so a control can look disabled while its own kEnabled is set.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    int32_t state = 0;
    if (IsEnabledInTree())
        state |= kStateEnabled;
    if (mRoot->mFocused == this)
        state |= kStateFocused;
    if (HasFlag(kHovered) && HasFlag(kHot))
        state |= kStateHighlighted;
    if (HasFlag(kLeftPressed) && HasFlag(kShowsPressed))
        state |= kStateClicked;
    return state;
}

void ZpControl::DrawFrame(ZpDrawer& drawer)
{
    GetStyle().DrawFrame(*this, drawer);
}

void ZpControl::DrawContent(ZpDrawer&)
{
}

void ZpControl::Repaint()
{
    Invalidate();
}

void ZpControl::GetHelpRecord(ZpXmlItem& item)
{
    if (!mHelpText.IsEmpty())
        item.SetAttribute(ZpString::FromText("info"), mHelpText);
}

bool ZpControl::HasTypeHelp()
{
    return false;
}

// The request goes to the root first, so a root that overrides this sees the help requests of its
// whole tree. The control argument is passed on unchanged and still tells which control was meant.
void ZpControl::ShowHelp(int32_t mode, ZpControl* control)
{
    if (!IsRoot())
    {
        mRoot->ShowHelp(mode, control);
        return;
    }
    if (ZpWindows* windows = ZpGetWindows())
        windows->ShowHelp(mode, control);
}

void ZpControl::PostNotify()
{
    mNotifyEvent.Post(ZpGetWindows(), this);
}

void ZpControl::Notify()
{
    mNotifyEvent.Fire(ZpOnNotifyParams{nullptr, this});
}

bool ZpControl::CanClose()
{
    // The confirmation question is a dialog of the control layer, which overrides this.
    return true;
}

void ZpControl::OnCollapsedChanged()
{
}

// ---------------------------------------------------------------------------------------------
// Caption, help, type, visibility

ZpString ZpControl::GetCaption() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return mCaption;
}

void ZpControl::SetCaption(const ZpString& text, int32_t captionType)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Happens before the comparison, so an object set by SetCaptionContent gives way to a text
    // even when the text itself is the same as before.
    mCaptionContent.Reset();
    // Only an identical text is no change: a change of letter case must reach the screen.
    if (captionType == mCaptionType && text == mCaption)
        return;
    mCaption = text;
    mCaptionType = captionType;
    if (IsRoot() && HasSystemWindow())
    {
        if (ZpWindowSystem* ws = GetWindowSystem())
            ws->SetTitle(this);
    }
    Relayout();
}

void ZpControl::SetCaptionType(int32_t type)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mCaptionType = type;
    Relayout();
}

void ZpControl::SetCaptionButtons(uint8_t bits)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (bits == mCaptionButtons)
        return;
    mCaptionButtons = bits;
    Relayout();
}

void ZpControl::SetCaptionContent(ZpObject* content)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mCaptionContent = ZpHeldPointer::Borrowed(content);
}

void ZpControl::SetHelpText(const ZpString& text)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mHelpText = text;
}

void ZpControl::SetControlType(int32_t type)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mControlType = type;
    Invalidate();
}

void ZpControl::SetButtonLook(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The numbers are positions in kControlTypes: 6 is "button" and 1 is "nobackground".
    mControlType = on ? 6 : 1;
}

void ZpControl::SetFont(int32_t font)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mFont = font;
    Invalidate();
}

// The companion follows the change. Two controls that name each other as companion do not loop,
// because the second call finds its flag already as wanted and returns.
void ZpControl::SetEnabled(bool enabled)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (HasFlag(kEnabled) == enabled)
        return;
    SetFlag(kEnabled, enabled);
    Invalidate();
    if (mCompanion != nullptr)
        mCompanion->SetEnabled(enabled);
    // The flag is already off at this point, so CanFocus refuses this control and everything
    // inside it, and the focus moves on to a control outside.
    if (!enabled && HasFocusWithin())
        FocusNext();
}

void ZpControl::SetVisible(bool visible)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (HasFlag(kVisible) == visible)
        return;
    // Taken before the flag changes. OnHidden is meant for a control that really was on show; one
    // inside a hidden parent was told when the parent went away.
    bool wasShown = IsShown();
    SetFlag(kVisible, visible);
    if (wasShown && !visible)
        OnHidden();
    if (mCompanion != nullptr)
        mCompanion->SetVisible(visible);
    // Before the first layout pass there is nothing on screen to move or repaint, so storing the
    // flag is enough.
    if (!mRoot->HasFlag(kRealized))
        return;
    if (!visible && HasFocusWithin())
        FocusNext();
    if (mParent != nullptr)
    {
        if (mParent->IsShown())
        {
            // The client child takes part in the parent's placement, so the parent is arranged
            // anew. Other children only uncover or cover their own area. That area is invalidated
            // through the parent, because a control just hidden is not IsShown and its own
            // InvalidateRect would return without effect.
            if (mParent->mClientLayoutChild == this)
                mParent->Relayout();
            else
                mParent->InvalidateRect(GetRectInParent());
        }
    }
    else
        Invalidate();
}

// Runs down through the children that are themselves visible, as they disappear along with this
// control. Children hidden on their own are passed over, with everything inside them.
void ZpControl::OnHidden()
{
    GetStyle().ControlHidden(*this);
    // A hidden control holds no back buffer.
    ZpWindowSystem::ReleaseControlBuffer(*this);
    DispatchSimple(ZpSystemEvent::kHidden);
    for (ZpControl* child : mChildren)
    {
        if (child->IsVisible())
            child->OnHidden();
    }
}

void ZpControl::DispatchSimple(int32_t type)
{
    ZpSystemEvent event;
    event.type = type;
    DispatchEvent(event);
}

void ZpControl::SetCollapsed(bool collapsed)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (HasFlag(kCollapsed) == collapsed)
        return;
    SetFlag(kCollapsed, collapsed);
    OnCollapsedChanged();
    // The other members of the ring just take over the flag; they get no OnCollapsedChanged and no
    // event of their own. The walk ends on coming back here, or at once for a control without a
    // ring.
    for (ZpControl* c = mCollapseRing; c != nullptr && c != this; c = c->mCollapseRing)
        c->SetFlag(kCollapsed, collapsed);
    if (!mRoot->HasFlag(kRealized))
        return;
    DispatchSimple(ZpSystemEvent::kCollapse);
    if (mParent != nullptr)
    {
        // A child's new size can move its siblings, so the parent is arranged and repainted as a
        // whole.
        mParent->UpdateVisibleRects();
        mParent->Invalidate();
        return;
    }
    // The relayout comes first because RelayoutWindow asks the style for the collapsed size, which
    // GetShownSize then reports for the system window.
    Relayout();
    if (HasSystemWindow())
    {
        ZpSize size = GetShownSize();
        if (ZpWindowSystem* ws = GetWindowSystem())
            ws->SetSize(this, size);
        OnWindowResized(size);
    }
}

// The ring is a circular single-linked list and the newcomer is inserted right after this control.
// A joined with B gives A, B, A; joining C to A afterwards gives A, C, B, A. The link of the
// newcomer is overwritten, so it must not belong to another ring.
void ZpControl::JoinCollapseRing(ZpControl* other)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (other == nullptr || other == this)
        return;
    if (mCollapseRing == nullptr)
        mCollapseRing = this;
    other->mCollapseRing = mCollapseRing;
    mCollapseRing = other;
}

// ---------------------------------------------------------------------------------------------
// Geometry

void ZpControl::SetPosition(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Only the fields change: neither a layout nor a move of a system window is started.
    // SetWindowRect and MoveToScreenPosition are the calls that move a window.
    mPosX = x;
    mPosY = y;
}

// A collapsed extent of 0 means that direction keeps its full size: 300 x 200 with a collapsed
// size of 0 x 20 is shown as 300 x 20. The full size stays stored and is back as soon as the
// control is expanded.
ZpSize ZpControl::GetShownSize() const
{
    ZpSize size{mWidth, mHeight};
    if (HasFlag(kCollapsed))
    {
        if (mCollapsedWidth != 0)
            size.width = mCollapsedWidth;
        if (mCollapsedHeight != 0)
            size.height = mCollapsedHeight;
    }
    return size;
}

void ZpControl::SetSize(int32_t width, int32_t height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (width == mWidth && height == mHeight)
        return;
    mWidth = width;
    mHeight = height;
    // Without kRealized the size is stored and no layout starts. RelayoutWindow and Resize rely on
    // this: they switch the flag off, let SetSize run and arrange everything once afterwards.
    bool live = mRoot->HasFlag(kRealized);
    if (IsRoot())
    {
        if (live)
            Relayout();
        if (HasSystemWindow())
        {
            if (ZpWindowSystem* ws = GetWindowSystem())
                ws->SetSize(this, ZpSize{width, height});
            OnWindowResized(ZpSize{width, height});
        }
        return;
    }
    if (!live)
        return;
    // A layout or the client area placed this control, so its new size may shift others in the
    // parent. A freely placed control repaints just itself.
    if (HasFlag(kLaidOut))
    {
        mParent->UpdateVisibleRects();
        mParent->Invalidate();
    }
    else
        Invalidate();
}

ZpSize ZpControl::GetMaximalSize() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // In a direction without stretching the maximum equals the minimum, which leaves exactly one
    // size.
    return ZpSize{HasFlag(kStretchX) ? mMaxWidth : mMinWidth, HasFlag(kStretchY) ? mMaxHeight : mMinHeight};
}

// Gives the left edge relative to the parent's own corner. With position 10, scroll -4 and a
// parent client area starting at 3, a free control is at 9. One placed by a layout is at 6, since
// its position is already counted from the parent's corner. With kFixedPosition that one stays at
// 10, and an overlay ignores scrolling and client area alike.
int32_t ZpControl::GetOffsetX() const
{
    if (HasFlag(kOverlay))
        return mPosX;
    if (HasFlag(kLaidOut))
        return HasFlag(kFixedPosition) ? mPosX : mPosX + mScrollX;
    int32_t x = mPosX + mScrollX;
    if (mParent != nullptr)
        x += mParent->mClientRect.left;
    return x;
}

int32_t ZpControl::GetOffsetY() const
{
    if (HasFlag(kOverlay))
        return mPosY;
    if (HasFlag(kLaidOut))
        return HasFlag(kFixedPosition) ? mPosY : mPosY + mScrollY;
    int32_t y = mPosY + mScrollY;
    if (mParent != nullptr)
        y += mParent->mClientRect.top;
    return y;
}

// Right and bottom are inclusive, so 5 units from position 10 cover 10 to 14. A size of 0 gives a
// right edge left of the left one.
ZpRect ZpControl::GetRectInParent() const
{
    ZpSize size = GetShownSize();
    int32_t x = GetOffsetX();
    int32_t y = GetOffsetY();
    return ZpRect(x, y, x + size.width - 1, y + size.height - 1);
}

int32_t ZpControl::ScaleWidth(int32_t value) const
{
    return GetStyle().ScaleX(value);
}

int32_t ZpControl::ScaleHeight(int32_t value) const
{
    return GetStyle().ScaleY(value);
}

// The flags of all ancestors count as well as its own, and the control must have an area in its
// current state, collapsed or not. Clipping by the parent is not considered, nor whether the
// window itself is on screen.
bool ZpControl::IsShown() const
{
    for (const ZpControl* c = this; c != nullptr; c = c->mParent)
    {
        if (!c->HasFlag(kVisible))
            return false;
    }
    ZpSize size = GetShownSize();
    return size.width > 0 && size.height > 0;
}

// The chosen child gets what the layouts leave of the client area, by way of PlaceInCell. The
// change becomes visible with the next arrangement, which is not started here.
void ZpControl::SetClientLayoutControl(ZpControl* child)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (child == mClientLayoutChild)
        return;
    mClientLayoutChild = child;
    if (child != nullptr)
        child->mFlags |= kLaidOut | kClientLayoutChild;
}

void ZpControl::PlaceInCell(ZpControl* child, const ZpRect& cell)
{
    // The cell minus the child's border; the child keeps its size and is aligned by its placement
    // (bit 0 left, bit 1 right, bit 2 top, bit 3 bottom; else centred). A ratio above 0, or a
    // plastic child, stretches over the cell in that direction.
    int32_t left = cell.left + child->mLayoutBorderX;
    int32_t top = cell.top + child->mLayoutBorderY;
    int32_t width = std::max(0, static_cast<int32_t>(cell.GetWidth()) - 2 * child->mLayoutBorderX);
    int32_t height = std::max(0, static_cast<int32_t>(cell.GetHeight()) - 2 * child->mLayoutBorderY);
    ZpSize size = child->GetShownSize();
    bool plastic = child->HasFlag(kPlastic);
    int32_t w = child->mLayoutRatioX > 0 || plastic ? width : size.width;
    int32_t h = child->mLayoutRatioY > 0 || plastic ? height : size.height;
    uint8_t p = child->mLayoutPlacement;
    // In a cell 100 wide with a border of 5 there are 90 units from 5 on. A child 30 wide sits at
    // 35 when centred, at 5 when placed left and at 65 when placed right. If both bits of a
    // direction are set, left and top win.
    int32_t x = (p & 1) != 0 ? left : (p & 2) != 0 ? left + width - w : left + (width - w) / 2;
    int32_t y = (p & 4) != 0 ? top : (p & 8) != 0 ? top + height - h : top + (height - h) / 2;
    child->mPosX = x;
    child->mPosY = y;
    // A collapsed child is moved but keeps its full size, so that expanding it does not bring back
    // the small one.
    if (!child->HasFlag(kCollapsed))
    {
        child->mWidth = w;
        child->mHeight = h;
    }
}

// Narrows the control's area step by step: the style takes the frame, AdjustFrameRects may correct
// it, the layouts take their share and the client child gets the rest. It needs the parent's
// origin and client area, so the parent has to be arranged before.
void ZpControl::ArrangeSelf()
{
    ZpStyle& style = GetStyle();
    ZpSize size = GetShownSize();
    mActiveRect = ZpRect(0, 0, size.width - 1, size.height - 1);
    mClientRect = mActiveRect;
    style.ComputeControlRects(*this, mActiveRect, mClientRect);
    AdjustFrameRects(mActiveRect, mClientRect);
    // The area before the layouts took their share is kept, because children placed by layouts lie
    // outside the reduced client area and are clipped against this one.
    mClientRectBeforeLayouts = mClientRect;
    if (mParent != nullptr)
    {
        // Origins add up from the root, whose own is 0. Event and repaint coordinates are
        // converted between window and control with them.
        mOriginX = mParent->mOriginX + GetOffsetX();
        mOriginY = mParent->mOriginY + GetOffsetY();
    }
    else
        mOriginX = mOriginY = 0;
    // Collapsed sizes are brought up to date before anything is placed, since PlaceInCell works
    // with GetShownSize.
    for (ZpControl* child : mChildren)
    {
        if (child->HasFlag(kCollapsed))
        {
            int32_t w = 0;
            int32_t h = 0;
            style.GetCollapsedSize(*child, w, h);
            if (w != 0 || h != 0)
                child->SetCollapsedSize(w, h);
        }
    }
    // Each layout returns what it leaves over and the next one works on that, so the order in
    // mLayouts decides which layout lies outermost. MoveLayoutToFront changes exactly this order.
    for (ZpLayout* layout : mLayouts)
        mClientRect = layout->Arrange(this, mClientRect);
    mActiveRect = Intersect(mActiveRect, mClientRect);
    if (mClientLayoutChild != nullptr)
        PlaceInCell(mClientLayoutChild, mClientRect);
}

// Arranges the control and works out which part of it can be seen, in its own coordinates. A child
// at 90 with width 20 in a parent visible from 0 to 99 is cut to 90..99, which becomes 0..9 after
// the shift.
void ZpControl::UpdateVisibleRect()
{
    ZpStyle& style = GetStyle();
    style.PrepareControl(*this);
    SetFlag(kStylePrepared, true);
    ArrangeSelf();
    if (mParent != nullptr)
    {
        ZpRect r = GetRectInParent();
        // The clip area depends on how the control was placed: overlays may cover the whole
        // parent, laid out children the client area before the layouts, and free children what the
        // layouts left over.
        if (HasFlag(kOverlay))
            r = Intersect(r, mParent->mVisibleRect);
        else if (HasFlag(kLaidOut))
            r = Intersect(r, mParent->mClientRectBeforeLayouts);
        else
            r = Intersect(r, mParent->mClientRect);
        r = Intersect(r, mParent->mVisibleRect);
        mVisibleRect = r.IsEmpty() ? ZpRect() : Offset(r, -GetOffsetX(), -GetOffsetY());
    }
    else
    {
        ZpSize size = GetShownSize();
        mVisibleRect = ZpRect(0, 0, size.width - 1, size.height - 1);
    }
}

// Goes from the parent to the children, because each child reads the origin, client and visible
// rectangle its parent has just got. Hidden children are skipped and keep their old rectangles.
void ZpControl::UpdateVisibleRects()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mRoot->HasFlag(kRealized))
        return;
    UpdateVisibleRect();
    for (ZpControl* child : mChildren)
    {
        if (child->IsVisible())
            child->UpdateVisibleRects();
    }
    SetFlag(kArranged, true);
}

// ---------------------------------------------------------------------------------------------
// Minimal sizes

void ZpControl::MeasureMinimal(bool recursive, int32_t& mw, int32_t& mh)
{
    // Adds up the outer size the control needs. In recursive mode it builds on the minimal sizes
    // of the children, otherwise on their current sizes. The inner area is measured first, then
    // the parts the layouts put at the sides are added, and the frame of the style comes last.
    ZpStyle& style = GetStyle();
    ZpLayoutMeasure m;
    for (ZpLayout* layout : mLayouts)
    {
        if (recursive)
            layout->MeasureMinimal(this, m);
        else
            layout->MeasureCurrent(this, m);
    }
    int32_t w = m.width;
    int32_t h = m.height;
    bool occupied = m.clientOccupied;
    if (mMinClientWidth != 0 || mMinClientHeight != 0)
    {
        w = std::max(w, ScaleWidth(mMinClientWidth));
        h = std::max(h, ScaleHeight(mMinClientHeight));
    }
    if (ZpControl* c = mClientLayoutChild; c != nullptr && c->IsVisible())
    {
        if (c->HasFlag(kPlastic))
        {
            // A plastic child can trade width for height, so two proposals are compared: keep the
            // height and ask for the width, or keep the width and ask for the height. With 40 more
            // in width against 30 more in height the second wins, and so it does on a tie. The
            // growth is summed in 64 bits, as two large int32 values would not fit.
            int32_t hh = std::max(c->mMinHeight, h);
            int32_t ww = c->ComputePlasticOuterSize(1, hh);
            int32_t aw = std::max(ww, w);
            int32_t ah = hh;
            int32_t wa = std::max(c->mMinWidth, w);
            int32_t ha = c->ComputePlasticOuterSize(0, wa);
            int32_t bw = wa;
            int32_t bh = std::max(ha, h);
            int64_t growthA = std::max(0, aw - w) + int64_t(std::max(0, ah - h));
            int64_t growthB = std::max(0, bw - w) + int64_t(std::max(0, bh - h));
            if (growthA < growthB)
                w = aw, h = ah;
            else
                w = bw, h = bh;
        }
        else if (recursive)
        {
            w = std::max(w, c->mMinWidth);
            h = std::max(h, c->mMinHeight);
        }
        else
        {
            w = std::max(w, c->mWidth);
            h = std::max(h, c->mHeight);
        }
        w = AddSaturated(w, 2 * c->mLayoutBorderX);
        h = AddSaturated(h, 2 * c->mLayoutBorderY);
        occupied = true;
    }
    if (HasFlag(kFitChildren))
    {
        // Free children need room up to their far edge: one at 20 with width 80 asks for 100. Laid
        // out children were counted by the layouts, and overlays do not enlarge their parent.
        for (ZpControl* child : mChildren)
        {
            if (!child->IsVisible() || child->HasFlag(kLaidOut) || child->HasFlag(kOverlay))
                continue;
            ZpSize size = child->GetShownSize();
            w = std::max(w, AddSaturated(child->mPosX, size.width));
            h = std::max(h, AddSaturated(child->mPosY, size.height));
            occupied = true;
        }
    }
    int32_t sw = m.sideWidth;
    int32_t sh = m.sideHeight;
    // With nothing in the middle, the gaps between the side parts and the middle are not needed
    // and are taken off again.
    if (!occupied)
    {
        sw -= m.spaceLeft + m.spaceRight;
        sh -= m.spaceTop + m.spaceBottom;
    }
    int32_t ow = 0;
    int32_t oh = 0;
    if (recursive)
        GetMinimalSize(ow, oh);
    else
        GetDefaultSize(ow, oh);
    // The control's own wish is about the inner area, so it is compared before the side parts are
    // added. The style's minimum applies to the sum of both, still without the frame.
    w = std::max(w, ow);
    h = std::max(h, oh);
    sw = AddSaturated(sw, w);
    sh = AddSaturated(sh, h);
    int32_t tw = 0;
    int32_t th = 0;
    style.GetMinimalClientSize(*this, tw, th);
    sw = std::max(sw, tw);
    sh = std::max(sh, th);
    style.GetOuterSize(*this, sw, sh);
    mw = sw;
    mh = sh;
}

// Measures with the current sizes of the children and can only enlarge the control; a control
// larger than its minimum keeps its size.
void ZpControl::UpdateMinimalSize()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    int32_t mw = 0;
    int32_t mh = 0;
    MeasureMinimal(false, mw, mh);
    mMinWidth = mw;
    mMinHeight = mh;
    SetSize(std::max(mw, mWidth), std::max(mh, mHeight));
}

// The children come first, because measuring a parent reads the minimal sizes they store here.
void ZpControl::ComputeMinimalSizes()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    for (ZpControl* child : mChildren)
        child->ComputeMinimalSizes();
    int32_t mw = 0;
    int32_t mh = 0;
    MeasureMinimal(true, mw, mh);
    if (HasFlag(kAutoDetectMinimalSize))
    {
        // A fixed minimum replaces the measured one for the rest of this method as well, so the
        // size set below follows the fixed value.
        if (HasFlag(kFixedMinimalSize))
            mw = mMinWidth, mh = mMinHeight;
        else
            mMinWidth = mw, mMinHeight = mh;
    }
    if (HasFlag(kRatioFromMinimal))
        mLayoutRatioX = mw, mLayoutRatioY = mh;
    // Overlays get their minimal size but are not resized by it.
    if (HasFlag(kOverlay))
        return;
    int32_t w = HasFlag(kSizeEqualsMinimal) ? mw : std::max(mw, mWidth);
    int32_t h = HasFlag(kSizeEqualsMinimal) ? mh : std::max(mh, mHeight);
    // A window that neither stretches in a direction nor has plastic content there shrinks to
    // exactly its minimum, even if a larger size was stored.
    if (IsRoot())
    {
        int32_t plasticity = GetPlasticity();
        if ((plasticity & 1) == 0 && !HasFlag(kStretchX))
            w = mw;
        if ((plasticity & 2) == 0 && !HasFlag(kStretchY))
            h = mh;
    }
    SetSize(w, h);
}

// Works with sizes including the frame. The frame is taken off the given direction and added to
// the other one: in direction 0 a width comes in and a height goes out, with 1 - direction naming
// the side that is returned.
int32_t ZpControl::ComputePlasticOuterSize(int32_t direction, int32_t outerSize)
{
    ZpStyle& style = GetStyle();
    int32_t inner = style.RemoveFrame(*this, direction, outerSize);
    int32_t other = ComputePlasticSize(direction, inner);
    return style.AddFrame(*this, 1 - direction, other);
}

// ---------------------------------------------------------------------------------------------
// Repainting

void ZpControl::Invalidate()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    InvalidateRect(mVisibleRect);
}

// The rectangle is in the control's own coordinates. Nothing is passed to the system when the
// control is not on show, the style declines the request, or the area is pending already, so
// repeated requests for one spot stay cheap.
void ZpControl::InvalidateRect(const ZpRect& rect)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (!mRoot->HasFlag(kRealized) || !IsShown())
        return;
    ZpRect r = Intersect(rect, mVisibleRect);
    if (r.IsEmpty() || !GetStyle().MarkDirty(*this, r) || !AddPendingRect(r))
        return;
    ZpWindowSystem* ws = GetWindowSystem();
    // The tree counts right and bottom as part of the rectangle and the system call does not,
    // hence the + 1: an area 0..9 in a control at 20 is reported as 20 to 30.
    if (ws != nullptr && mRoot->HasSystemWindow())
        ws->InvalidateRect(mRoot, r.left + mOriginX, r.top + mOriginY, r.right + mOriginX + 1, r.bottom + mOriginY + 1,
                           true);
}

// Merges rect into the pending repaint rectangle of the control that paints it: false when it
// was pending already.
bool ZpControl::AddPendingRect(const ZpRect& rect)
{
    auto extend = [&rect](ZpControl& control) {
        ZpRect& pending = control.mPendingRect;
        // Only a rectangle lying wholly inside the pending one counts as known. Otherwise the
        // pending one grows to the union, which may also take in area that nobody asked for.
        bool inside = control.mPendingMark != 0 && !pending.IsEmpty() && rect.left >= pending.left &&
                      rect.top >= pending.top && rect.right <= pending.right && rect.bottom <= pending.bottom;
        if (inside)
            return false;
        pending = ZpUnionRect(pending, rect);
        control.mPendingMark = 1;
        return true;
    };
    if (!extend(*this))
        return false;
    // An "empty" control draws into the buffer of its nearest ancestor that has one.
    ZpRect moved = rect;
    // Climbs while the control is of type 0 and moves the rectangle into the coordinates of the
    // next parent at each step. The first ancestor of another type receives the part it can show,
    // and the loop ends there.
    for (ZpControl* c = this; c->mControlType == 0 && c->mParent != nullptr; c = c->mParent)
    {
        moved = Offset(moved, c->GetOffsetX(), c->GetOffsetY());
        if (c->mParent->mControlType != 0)
        {
            ZpRect clipped = Intersect(moved, c->mParent->mVisibleRect);
            if (!clipped.IsEmpty())
                c->mParent->AddPendingRect(clipped);
        }
    }
    return true;
}

void ZpControl::UpdateWindow()
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws != nullptr && mRoot->HasSystemWindow())
        ws->UpdateWindow(mRoot);
}

// Moves the pending areas of the whole subtree into the paint rectangles and empties them, so that
// requests made while painting count for the next round. A rect from the parent means the parent
// paints over that area, and the control has to follow even if it asked for nothing.
void ZpControl::CollectPaintRects(const ZpRect* rect)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (rect != nullptr)
    {
        mPaintMark = 1;
        mPaintRect = ZpUnionRect(mPendingRect, *rect);
    }
    else
    {
        mPaintMark = mPendingMark;
        mPaintRect = mPendingRect;
    }
    for (ZpControl* child : mChildren)
    {
        // A control that cannot be seen drops its requests; showing it again asks for a repaint
        // anyway.
        if (!child->IsShown())
        {
            child->mPendingMark = child->mPaintMark = 0;
            child->mPendingRect = child->mPaintRect = ZpRect();
            continue;
        }
        ZpRect r = Intersect(child->GetRectInParent(), mPaintRect);
        // The parent leaves this child alone, but the walk goes on, because the child or something
        // inside it may have pending areas of its own.
        if (r.IsEmpty() || mPaintMark == 0)
            child->CollectPaintRects(nullptr);
        else
        {
            ZpRect inChild = Offset(r, -child->GetOffsetX(), -child->GetOffsetY());
            child->CollectPaintRects(&inChild);
        }
    }
    mPendingRect = ZpRect();
    mPendingMark = 0;
}

void ZpControl::PaintedOne()
{
    mPaintedCallback.Call(ZpOnNotifyParams{nullptr, this});
}

// ---------------------------------------------------------------------------------------------
// Event routing

int32_t ZpControl::DispatchEvent(const ZpSystemEvent& event)
{
    // Takes an event for this control and whatever is inside it, and returns non-zero once
    // somebody used it. Each level runs this whole method, so hooks and previews work from the
    // outside in, while shortcuts in the tail come from the inside out. Coordinates stay those of
    // the window on the way down.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpStyle& style = GetStyle();
    int32_t result = 0;
    // The branches rest on the numeric order of the event types: values up to kMouseLeave go by
    // position, those up to kCharacter by focus, and the rest stay with the control they were sent
    // to. A new type has to be numbered to match.
    if (event.type <= ZpSystemEvent::kMouseLeave)
    {
        ZpControl* child = ChildAt(event.x, event.y);
        bool eligible = child != nullptr && child->IsEnabledInTree() && child->HasFlag(kAcceptsInput);
        // Leave events are sent by the hover code itself. Updating the hover for them would start
        // another change in the middle of the first.
        if (event.type <= ZpSystemEvent::kMouseWheel)
            UpdateHover(event.x, event.y, eligible ? child : nullptr);
        if (int32_t hooked = style.HookEvent(*this, event); hooked != 0)
            return hooked;
        bool toChild = false;
        // An event used up by the preview, such as a move during a window drag, reaches neither a
        // child nor this control's own handling. The result is still 0 then, so the tail below
        // runs all the same.
        if (PreviewEvent(child, event) == 0)
        {
            // Capture goes before position, so a control that was pressed keeps getting events
            // after the mouse has left it. When this control itself is the capturing one, children
            // under the mouse get nothing.
            if (mCaptureChild != nullptr)
                result = mCaptureChild->DispatchEvent(event);
            else if (eligible && child->IsShown() && !IsCapturing())
            {
                toChild = true;
                result = child->DispatchEvent(event);
                if (result != 0)
                    return result;
            }
            else
                result = OwnHandling(event);
            // A control that passed the event on leaves the cursor alone, since the child has
            // already chosen it.
            if (!toChild && mCaptureChild == nullptr)
                UpdateCursor(event.x - mOriginX, event.y - mOriginY);
        }
    }
    else if (event.type <= ZpSystemEvent::kCharacter)
    {
        // Scoped shortcuts are tried in the preview, which runs at every level before the focused
        // control sees the key. An outer control can therefore take a key away from an inner one.
        if (int32_t hooked = style.HookEvent(*this, event); hooked != 0)
            return hooked;
        if (int32_t previewed = PreviewEvent(mFocusChild, event); previewed != 0)
            return previewed;
        // A missing focus child means that the path ends here: this is the focused control, or
        // nothing inside has the focus.
        if (mRoot->mFocused == nullptr || mFocusChild == nullptr)
            result = OwnHandling(event);
        else
            result = mFocusChild->DispatchEvent(event);
    }
    else
    {
        if (int32_t hooked = style.HookEvent(*this, event); hooked != 0)
            return hooked;
        result = OwnHandling(event);
    }
    // The tail is for events nobody used. As each level passes here when coming back, the
    // innermost control offers its unscoped shortcuts first and its ancestors follow.
    if (result != 0)
        return result;
    // Common tail.
    if (event.type == ZpSystemEvent::kKeyDown || event.type == ZpSystemEvent::kKeyUp)
        result = ProcessShortcuts(event, 0, event.type == ZpSystemEvent::kKeyDown);
    if (IsRoot() && result == 0)
    {
        // Handlers may register or remove others while they run, so a copy is walked. The root is
        // the first entry, put there by CreateWindow, and so gets the first try at starting a move
        // or resize of the window.
        std::vector<ZpControl*> handlers = mKeyHandlers;
        for (ZpControl* handler : handlers)
        {
            // A handler may delete others: offer only those still registered.
            if (std::find(mKeyHandlers.begin(), mKeyHandlers.end(), handler) == mKeyHandlers.end())
                continue;
            result = handler->OnUnhandledEvent(event);
            if (result != 0)
                break;
        }
    }
    // F1 shows help for the control under the event position, not for the focused one. This point
    // is reached only if the key was not used further down.
    if (IsRoot() && HasFlag(kF1Help) && event.type == ZpSystemEvent::kKeyDown && event.keyCode == kZpKeyF1)
    {
        if (ZpControl* target = DeepestChildAt(event.x, event.y))
            target->ShowHelp(0, target);
    }
    // Marks event types up to kMiddleDown as used, so the parent's DispatchEvent returns at once
    // and does not offer them again in its own tail. A control with kIndependentlyEnabled is
    // exempt.
    if (!HasFlag(kIndependentlyEnabled) && mRoot->HasFlag(kCaptionOnlyMove) && event.type <= ZpSystemEvent::kMiddleDown)
        result = 1;
    return result;
}

// A release counts only for the control that got the press. If the button went down elsewhere, the
// release is dropped here, and no click arises. BeforeOnEvent runs ahead of OnEvent, so a handler
// already finds the pressed flag and the focus set.
int32_t ZpControl::OwnHandling(const ZpSystemEvent& event)
{
    if (event.type == ZpSystemEvent::kLeftUp && !HasFlag(kLeftPressed))
        return 0;
    if (event.type == ZpSystemEvent::kRightUp && !HasFlag(kRightPressed))
        return 0;
    if (event.type == ZpSystemEvent::kMiddleUp && !HasFlag(kMiddlePressed))
        return 0;
    BeforeOnEvent(event);
    int32_t result = OnEvent(event);
    return result | AfterOnEvent(event, result);
}

// Key down posts a matching shortcut, key up merely checks for one, so that both halves of the key
// stroke count as used and the action runs once. Phase 1 is the scoped try from the preview, phase
// 0 the unscoped one from the tail.
int32_t ZpControl::ProcessShortcuts(const ZpSystemEvent& event, uint8_t phase, bool post)
{
    if (post)
    {
        // Mouse button bits are masked out, so a shortcut also works while a mouse button is held
        // down.
        uint8_t modifiers = event.modifiers & static_cast<uint8_t>(~kZpModifierButtons);
        return mShortcuts.PostShortcut(ZpGetWindows(), this, static_cast<int32_t>(event.keyCode), modifiers, event.x,
                                       event.y, phase)
                   ? 1
                   : 0;
    }
    bool match = phase != 0 ? mShortcuts.HasScopedShortcut(static_cast<int32_t>(event.keyCode), event.modifiers)
                            : mShortcuts.HasUnscopedShortcut(static_cast<int32_t>(event.keyCode), event.modifiers);
    return match ? 1 : 0;
}

void ZpControl::RepaintIfHot()
{
    if (HasFlag(kHot) && !HasFlag(kPassive))
        Invalidate();
}

void ZpControl::BeforeOnEvent(const ZpSystemEvent& event)
{
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    case ZpSystemEvent::kRightDown:
    case ZpSystemEvent::kMiddleDown:
        // The focus changes before the capture is taken and the flag set. The capture makes sure
        // that the release reaches this control even if the mouse has moved away by then.
        SetFocus();
        CaptureMouse();
        SetFlag(event.type == ZpSystemEvent::kLeftDown    ? kLeftPressed
                : event.type == ZpSystemEvent::kRightDown ? kRightPressed
                                                          : kMiddlePressed,
                true);
        RepaintIfHot();
        break;
    case ZpSystemEvent::kLeftDoubleClick:
    case ZpSystemEvent::kRightDoubleClick:
    case ZpSystemEvent::kMiddleDoubleClick:
        CaptureMouse();
        SetFlag(event.type == ZpSystemEvent::kLeftDoubleClick    ? kLeftPressed
                : event.type == ZpSystemEvent::kRightDoubleClick ? kRightPressed
                                                                 : kMiddlePressed,
                true);
        RepaintIfHot();
        break;
    case ZpSystemEvent::kMouseEnter:
        RepaintIfHot();
        break;
    case ZpSystemEvent::kFocusGained:
    case ZpSystemEvent::kFocusLost:
        if (!HasFlag(kPassive))
            Invalidate();
        break;
    case ZpSystemEvent::kWindowFocus:
        // The flag comes first, because UpdateCursor uses the plain cursor 0 for a window that is
        // not active.
        mRoot->SetFlag(kWindowActive, event.gained != 0);
        if (event.gained != 0)
            RefreshCursor();
        break;
    default:
        break;
    }
}

int32_t ZpControl::AfterOnEvent(const ZpSystemEvent& event, int32_t result)
{
    // Event coordinates belong to the window; the active rectangle belongs to the control. The
    // origin is taken off to compare them.
    bool inside = mActiveRect.Contains(event.x - mOriginX, event.y - mOriginY);
    switch (event.type)
    {
    case ZpSystemEvent::kLeftUp:
    case ZpSystemEvent::kRightUp:
    case ZpSystemEvent::kMiddleUp:
    {
        int index = event.type == ZpSystemEvent::kLeftUp ? 0 : event.type == ZpSystemEvent::kRightUp ? 1 : 2;
        // Flag and capture are cleared whether or not a click follows. Letting go outside the
        // active area ends the press without a click, which lets a user back out of it.
        SetFlag(index == 0 ? kLeftPressed : index == 1 ? kRightPressed : kMiddlePressed, false);
        ReleaseMouse();
        RepaintIfHot();
        if (inside)
            PostClick(mClickEvents[index], event);
        break;
    }
    case ZpSystemEvent::kLeftDoubleClick:
    case ZpSystemEvent::kRightDoubleClick:
    case ZpSystemEvent::kMiddleDoubleClick:
        if (inside)
            PostClick(mClickEvents[3 + event.type - ZpSystemEvent::kLeftDoubleClick], event);
        break;
    case ZpSystemEvent::kMouseLeave:
        // Forgetting the presses here means a later release is dropped by OwnHandling and does not
        // click.
        mFlags &= ~(kLeftPressed | kRightPressed | kMiddlePressed);
        RepaintIfHot();
        break;
    default:
        break;
    }
    return result;
}

void ZpControl::PostClick(ZpOnClickEvent& event, const ZpSystemEvent& source)
{
    event.Post(ZpGetWindows(), static_cast<ZpObject*>(this), source.x, source.y);
}

int32_t ZpControl::PreviewEvent(ZpControl*, const ZpSystemEvent& event)
{
    switch (event.type)
    {
    case ZpSystemEvent::kLeftUp:
    case ZpSystemEvent::kMouseMove:
        if (IsRoot())
        {
            // While the window is being moved or resized, the root takes moves and the left
            // release before any child does. Without a drag both calls return false and the event
            // goes its normal way.
            bool acted =
                event.type == ZpSystemEvent::kLeftUp ? EndWindowDrag(event.x, event.y) : DragWindow(event.x, event.y);
            if (acted)
            {
                // The class is named on purpose: the base handling runs and not an override, which
                // would take the drag for ordinary input.
                ZpControl::OnEvent(event);
                return 1;
            }
        }
        return 0;
    case ZpSystemEvent::kKeyDown:
        RefreshCursor();
        return ProcessShortcuts(event, 1, true);
    case ZpSystemEvent::kKeyUp:
        RefreshCursor();
        return ProcessShortcuts(event, 1, false);
    default:
        return 0;
    }
}

// Called for presses that no control used, so free areas of a window can start a drag. The frame
// is tested before the caption, because the edge belongs to both. The capture from the press is
// released first, and BeginResize or BeginMove then takes its own for the root.
int32_t ZpControl::OnUnhandledEvent(const ZpSystemEvent& event)
{
    if (!IsRoot() || event.type != ZpSystemEvent::kLeftDown)
        return 0;
    if (!HasFlag(kCollapsed) && (HasFlag(kStretchX) || HasFlag(kStretchY)))
    {
        uint8_t edges = HitTestFrame(event.x, event.y);
        if (edges != 0)
        {
            ReleaseMouse();
            BeginResize(event.x, event.y, edges);
            return 1;
        }
    }
    if (CanMoveWindow() && (!HasFlag(kCaptionOnlyMove) || GetStyle().IsInCaption(*this, event.x, event.y)))
    {
        ReleaseMouse();
        BeginMove(event.x, event.y);
        return 1;
    }
    return 0;
}

int32_t ZpControl::OnEvent(const ZpSystemEvent& event)
{
    switch (event.type)
    {
    // Tab and the arrow keys walk through the tab ring. An override that wants such a key for
    // itself has to use it before calling this one.
    case ZpSystemEvent::kKeyDown:
        switch (event.keyCode)
        {
        case kZpKeyTab:
            if ((event.modifiers & kZpModifierShift) != 0)
                FocusPrevious();
            else
                FocusNext();
            return 1;
        case kZpKeyLeft:
        case kZpKeyUp:
            FocusPrevious();
            return 1;
        case kZpKeyRight:
        case kZpKeyDown:
            FocusNext();
            return 1;
        case kZpKeyEscape:
            // Returning 0 here lets the key travel on to shortcuts and handlers. With
            // kCloseOnEscape the key counts as used even if CanClose refuses.
            if (!mRoot->HasFlag(kCloseOnEscape))
                return 0;
            if (mRoot->CanClose())
                mRoot->CloseWindow();
            return 1;
        default:
            return 0;
        }
    // The release of a key whose press is used above is reported as used too, so nobody reacts to
    // half a key stroke.
    case ZpSystemEvent::kKeyUp:
        switch (event.keyCode)
        {
        case kZpKeyTab:
        case kZpKeyLeft:
        case kZpKeyUp:
        case kZpKeyRight:
        case kZpKeyDown:
            return 1;
        case kZpKeyEscape:
            return mRoot->HasFlag(kCloseOnEscape) ? 1 : 0;
        default:
            return 0;
        }
    case ZpSystemEvent::kWindowFocus:
        // A modal window with this flag ends with result 2, as on closing, when it loses
        // activation. It stays open if the activation went to a modal window it owns itself.
        if (event.gained == 0 && IsRoot() && HasFlag(kEndModalOnDeactivation) && HasFlag(kModal) &&
            FindShownModalOwned() == nullptr)
            EndModal(2);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Focus

bool ZpControl::IsEnabledInTree() const
{
    // Needs kEnabled on the control and on all ancestors. A parent can also switch off just its
    // content through kContentEnabled; kIndependentlyEnabled lets a child get past that, but not
    // past a parent that lacks kEnabled.
    if (!HasFlag(kEnabled))
        return false;
    for (const ZpControl* c = this; c->mParent != nullptr; c = c->mParent)
    {
        if (!c->HasFlag(kIndependentlyEnabled) && !c->mParent->HasFlag(kContentEnabled))
            return false;
        if (!c->mParent->HasFlag(kEnabled))
            return false;
    }
    return true;
}

bool ZpControl::CanFocus() const
{
    if (!HasFlag(kTabStop) || !HasFlag(kFocusable) || !IsEnabledInTree() || !HasFlag(kAcceptsInput))
        return false;
    if (IsShown())
        return true;
    // A control that is not shown may still take the focus as long as the whole window is
    // invisible. ShowWindowTree depends on this, as it chooses the first focus before the window
    // appears.
    ZpWindowSystem* ws = GetWindowSystem();
    bool windowVisible = ws != nullptr && mRoot->HasSystemWindow() ? ws->IsVisible(mRoot) : mRoot->HasFlag(kShown);
    return !windowVisible;
}

bool ZpControl::HasFocus() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return mRoot->mFocused == this;
}

bool ZpControl::HasFocusWithin() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mRoot->mFocused == nullptr)
        return false;
    if (mRoot->mFocused == this)
        return true;
    if (mFocusChild == nullptr)
        return false;
    // An mFocusChild alone is not enough: each ancestor must also lead to this control, which
    // proves that it lies on the path from the root to the focused control.
    for (const ZpControl* c = this; c->mParent != nullptr; c = c->mParent)
    {
        if (c->mParent->mFocusChild != c)
            return false;
    }
    return true;
}

// Returns true only if the focus really moved. A root first activates its window, even when it
// cannot take the focus itself.
bool ZpControl::SetFocus()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (IsRoot())
        ActivateWindow();
    if (mRoot->mFocused == this || !CanFocus())
        return false;
    ZpControl* previous = mRoot->mFocused;
    if (previous != nullptr)
    {
        // The old path is cleared completely before the new one is written. If the two part
        // halfway up, the ancestors that belong only to the old one would otherwise keep their
        // links.
        for (ZpControl* c = previous->mParent; c != nullptr; c = c->mParent)
            c->mFocusChild = nullptr;
    }
    mRoot->mFocused = this;
    mFocusChild = nullptr;
    for (ZpControl* c = this; c->mParent != nullptr; c = c->mParent)
        c->mParent->mFocusChild = c;
    // Both events go out after the pointers are final, so the handler of the lost focus already
    // finds the new state and may query it.
    if (previous != nullptr)
        previous->DispatchSimple(ZpSystemEvent::kFocusLost);
    DispatchSimple(ZpSystemEvent::kFocusGained);
    return true;
}

// Returns null if no tab ring has been built. When nothing else can take the focus the walk comes
// round to this control and returns it, even if it cannot take the focus either; SetFocus checks
// that again.
ZpControl* ZpControl::NextFocusable()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mNextTab == nullptr)
        return nullptr;
    for (ZpControl* c = mNextTab; c != nullptr && c != this; c = c->mNextTab)
    {
        if (c->CanFocus())
            return c;
    }
    return this;
}

ZpControl* ZpControl::PreviousFocusable()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mPreviousTab == nullptr)
        return nullptr;
    for (ZpControl* c = mPreviousTab; c != nullptr && c != this; c = c->mPreviousTab)
    {
        if (c->CanFocus())
            return c;
    }
    return this;
}

void ZpControl::FocusNext()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (ZpControl* c = NextFocusable())
        c->SetFocus();
}

void ZpControl::FocusPrevious()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (ZpControl* c = PreviousFocusable())
        c->SetFocus();
}

// Lists the tree with each parent before its children and closes the list into a ring. A root with
// children A and C, where A contains B, gives root, A, B, C and root again. All controls are in
// it, focusable or not, so a change of kEnabled or kVisible needs no new ring.
void ZpControl::BuildTabOrder()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    std::vector<ZpControl*> order;
    std::vector<ZpControl*> stack{mRoot};
    while (!stack.empty())
    {
        ZpControl* c = stack.back();
        stack.pop_back();
        order.push_back(c);
        // Children are pushed last to first, so that the stack hands out the first one next.
        for (int32_t i = c->mChildren.GetCount(); i-- > 0;)
            stack.push_back(c->mChildren[i]);
    }
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i]->mNextTab = order[(i + 1) % order.size()];
        order[i]->mPreviousTab = order[(i + order.size() - 1) % order.size()];
        order[i]->mFlags |= kInTabRing;
    }
}

// The list belongs to the root, whichever control is asked. A control registered twice is kept
// once, and its destruction takes it out again.
void ZpControl::RegisterKeyHandler(ZpControl* control)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    auto& list = mRoot->mKeyHandlers;
    if (std::find(list.begin(), list.end(), control) == list.end())
        list.push_back(control);
}

void ZpControl::UnregisterKeyHandler(ZpControl* control)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    auto& list = mRoot->mKeyHandlers;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

// ---------------------------------------------------------------------------------------------
// Mouse

void ZpControl::CaptureMouse()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Its own link is cleared so that the path ends here, then every ancestor is made to point one
    // step down. DispatchEvent follows these links from the root. The hover path is moved along,
    // so that the capturing control is also the hovered one.
    mCaptureChild = nullptr;
    for (ZpControl* c = this; c->mParent != nullptr; c = c->mParent)
    {
        ZpControl* parent = c->mParent;
        parent->mCaptureChild = c;
        if (parent->mHoverChild != c)
            parent->SetHoverChild(c);
    }
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && mRoot->HasSystemWindow())
        ws->SetCapture(mRoot, true);
}

void ZpControl::ReleaseMouse()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    for (ZpControl* c = this; c != nullptr; c = c->mParent)
        c->mCaptureChild = nullptr;
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && mRoot->HasSystemWindow())
        ws->SetCapture(mRoot, false);
}

bool ZpControl::IsCapturing() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // True only for the end of the capture path, not for the ancestors on it. A root has no parent
    // to point at it and reports false even while it holds the system's capture.
    return mParent != nullptr && mParent->mCaptureChild == this && mCaptureChild == nullptr;
}

void ZpControl::SetHoverChild(ZpControl* child)
{
    if (child == mHoverChild)
        return;
    ZpControl* old = mHoverChild;
    mHoverChild = child;
    if (old != nullptr)
    {
        // OnMouseLeave clears the parent's pointer: keep the new one.
        old->OnMouseLeave();
        mHoverChild = child;
    }
}

void ZpControl::UpdateHover(int32_t x, int32_t y, ZpControl* child)
{
    // The hover stays frozen during a capture and while the window is moved or resized, as the
    // mouse then passes over controls it is not meant for.
    if (mCaptureChild != nullptr || mRoot->HasFlag(kMovingOrResizing) || IsCapturing())
        return;
    SetHoverChild(child != nullptr ? child : ChildAt(x, y));
    ZpWindowSystem* ws = GetWindowSystem();
    // If the system reports the mouse leaving, only entering has to be noticed here. Without that
    // report the position is compared each time, and a leave is derived from a point outside.
    bool tracks = ws == nullptr || (ws->GetCapabilities() & ZpWindowSystem::kCanTrackMouseLeave) != 0;
    if (tracks)
    {
        if (!HasFlag(kHovered))
            OnMouseEnter();
    }
    else if (ContainsPoint(x, y))
    {
        if (!HasFlag(kHovered))
            OnMouseEnter();
    }
    else if (HasFlag(kHovered))
        OnMouseLeave();
}

// After a layout pass another control may lie under a mouse that has not moved, and no event would
// tell. RelayoutWindow calls this for that case.
void ZpControl::RefreshHover()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpPoint p = GetCursorPosition();
    UpdateHover(p.x, p.y, nullptr);
}

void ZpControl::OnMouseEnter()
{
    SetFlag(kHovered, true);
    if (mParent != nullptr)
        mParent->mHoverChild = this;
    ZpSystemEvent event;
    event.type = ZpSystemEvent::kMouseEnter;
    ZpPoint p = GetCursorPosition();
    event.x = p.x;
    event.y = p.y;
    if (ZpWindowSystem* ws = GetWindowSystem())
    {
        event.modifiers = ws->GetModifiers();
        // The system is asked at the root for notice when the mouse leaves the window; inside the
        // window the tree tells enter and leave by itself.
        if (IsRoot() && HasSystemWindow())
            ws->TrackMouseLeave(this, true);
    }
    DispatchEvent(event);
}

void ZpControl::OnMouseLeave()
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws != nullptr && IsRoot() && HasSystemWindow())
        ws->TrackMouseLeave(this, false);
    // The children leave first, the innermost before the others, so a parent gets its leave event
    // when nothing inside it is hovered any more.
    SetHoverChild(nullptr);
    SetFlag(kHovered, false);
    mCaptureChild = nullptr;
    if (mParent != nullptr && mParent->mHoverChild == this)
        mParent->mHoverChild = nullptr;
    ZpSystemEvent event;
    event.type = ZpSystemEvent::kMouseLeave;
    ZpPoint p = GetCursorPosition();
    event.x = p.x;
    event.y = p.y;
    if (ws != nullptr)
        event.modifiers = ws->GetModifiers();
    DispatchEvent(event);
}

// Follows the capture path down to its end before cleaning up here. The leave event sent
// afterwards clears the pressed flags in AfterOnEvent, so no control stays pressed, and the last
// step finds out what the mouse is over now.
void ZpControl::OnCaptureLost()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mCaptureChild != nullptr)
        mCaptureChild->OnCaptureLost();
    SetFlag(kHovered, false);
    mCaptureChild = nullptr;
    for (ZpControl* c = this; c != nullptr;)
    {
        ZpControl* next = c->mHoverChild;
        c->mHoverChild = nullptr;
        c->SetFlag(kHovered, false);
        c = next;
    }
    ZpSystemEvent event;
    event.type = ZpSystemEvent::kMouseLeave;
    ZpPoint p = GetCursorPosition();
    event.x = p.x;
    event.y = p.y;
    DispatchEvent(event);
    UpdateHover(p.x, p.y, nullptr);
}

bool ZpControl::ContainsPoint(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return GetStyle().ContainsPoint(*this, x, y);
}

// With overlapping children the one earlier in the list wins. Disabled children are returned as
// well; DispatchEvent decides whether they may get the event.
ZpControl* ZpControl::ChildAt(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    for (ZpControl* child : mChildren)
    {
        if (child->IsVisible() && child->ContainsPoint(x, y))
            return child;
    }
    return nullptr;
}

// Returns this control if no child is hit, so the result is not null.
ZpControl* ZpControl::DeepestChildAt(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControl* c = this;
    while (ZpControl* child = c->ChildAt(x, y))
        c = child;
    return c;
}

ZpPoint ZpControl::GetCursorPosition()
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws == nullptr || !mRoot->HasSystemWindow())
        return ZpPoint{};
    return ws->GetCursorPosInWindow(mRoot);
}

int32_t ZpControl::GetCursor(int32_t x, int32_t y)
{
    if (IsRoot())
    {
        // The root shows a resize cursor where HitTestFrame finds an edge: 10 at a corner, 12 at
        // the left or right edge, 11 at the top or bottom. The value 0 means the plain cursor.
        uint8_t edges = HitTestFrame(x, y);
        bool horizontal = (edges & (kEdgeLeft | kEdgeRight)) != 0;
        bool vertical = (edges & (kEdgeTop | kEdgeBottom)) != 0;
        if (horizontal && vertical)
            return 10;
        if (horizontal)
            return 12;
        if (vertical)
            return 11;
        return 0;
    }
    // A passive control shows the cursor its parent would show there. The point is moved into the
    // parent's coordinates first: 5 in a child at 20 becomes 25.
    if (HasFlag(kPassive) && mParent != nullptr)
        return mParent->GetCursor(x + GetOffsetX(), y + GetOffsetY());
    return 0;
}

void ZpControl::UpdateCursor(int32_t x, int32_t y)
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws == nullptr)
        return;
    // A window system is found only through the windows object, so with ws set this pointer cannot
    // be null.
    ZpWindows* windows = ZpGetWindows();
    int32_t id = windows->GetForcedCursor();
    if (id < 0)
        id = mRoot->HasFlag(kWindowActive) ? GetCursor(x, y) : 0;
    // The style's own picture of the cursor when it has one.
    ZpCursor* cursor = GetStyle().GetStdCursor(id);
    if (cursor != nullptr && cursor->GetImage() != nullptr)
        ws->SetCursor(*cursor);
    else
        ws->SetCursor(id);
}

void ZpControl::RefreshCursor()
{
    ZpPoint p = GetCursorPosition();
    ZpRect r = Offset(mVisibleRect, mOriginX, mOriginY);
    // Acts only if the mouse is over the visible part of this control, so another control's cursor
    // is not changed from here.
    if (r.Contains(p.x, p.y))
    {
        ZpControl* c = DeepestChildAt(p.x, p.y);
        c->UpdateCursor(p.x - c->mOriginX, p.y - c->mOriginY);
    }
}

bool ZpControl::OnDropFiles(const ZpStringList& paths)
{
    // The drop climbs from parent to parent until an override takes it; false means that none did.
    return mParent != nullptr ? mParent->OnDropFiles(paths) : false;
}

void ZpControl::OnTimer()
{
    if (mRoot->HasFlag(kRealized))
    {
        Invalidate();
        UpdateWindow();
    }
}

void ZpControl::SetTimer(int32_t milliseconds)
{
    // The interval is remembered so that the destructor knows whether a timer has to be stopped.
    // Zero stops it, and a negative value is stored as zero.
    mTimerInterval = std::max(milliseconds, 0);
    if (ZpWindowSystem* ws = GetWindowSystem())
        ws->SetTimer(this, milliseconds);
}

// ---------------------------------------------------------------------------------------------
// Windows

void ZpControl::CreateWindow(ZpControl* owner, bool inTaskbar)
{
    // Works for a root without a system window. On other controls, or when called twice, nothing
    // happens, so the lock and the handler entry below are made once.
    if (!IsRoot() || HasSystemWindow())
        return;
    // The tree gets its lock when it becomes a window. It is made before the guard, because the
    // calls below may already come back into the tree.
    mTreeLock = new ZpERWLock;
    ZpRWLockGuard guard(mTreeLock, ZpERWLock::kWrite);
    // Types unsuited to a window are replaced: caption type 0, "none", becomes 3, "large", and
    // control types 0, 1 and 4 become 2, "window".
    if (mCaptionType == 0)
        mCaptionType = 3;
    if (mControlType == 0 || mControlType == 1 || mControlType == 4)
        mControlType = 2;
    mKeyHandlers.insert(mKeyHandlers.begin(), this);
    SetFlag(kHasSystemWindow, true);
    if (ZpWindows* windows = ZpGetWindows())
    {
        windows->AddWindow(this);
        if (ZpWindowSystem* ws = windows->GetWindowSystem())
            ws->CreateWindow(this, mCaption, inTaskbar, ZpPoint{mPosX, mPosY},
                             ZpSize{std::max(mWidth, 1), std::max(mHeight, 1)});
    }
    // Done after the window exists, since SetOwner passes the relation on to the system only for a
    // control that has a system window.
    if (owner != nullptr)
        SetOwner(owner);
}

void ZpControl::CreateWindow(ZpControl* owner, const ZpString& title, bool inTaskbar, ZpPoint position, ZpSize size)
{
    if (!IsRoot() || HasSystemWindow())
        return;
    // The owner's style is taken over first, as ScaleWidth and ScaleHeight below calculate with
    // the current style.
    if (owner != nullptr && owner->mRoot->mStyle != nullptr)
        SetStyle(owner->mRoot->mStyle);
    SetFlag(kMovable, true);
    SetFlag(kStretchX, true);
    SetFlag(kStretchY, true);
    SetFlag(kTabStop, false);
    SetFlag(kShown, false);
    mCaption = title;
    mCaptionContent.Reset();
    mPosX = position.x;
    mPosY = position.y;
    mWidth = std::max(ScaleWidth(size.width), 1);
    mHeight = std::max(ScaleHeight(size.height), 1);
    CreateWindow(owner, inTaskbar);
}

// The first layout is arranged first and takes the outermost part of the client area. A layout
// that is already in front or does not belong here changes nothing.
void ZpControl::MoveLayoutToFront(ZpLayout* layout)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t index = mLayouts.IndexOf(layout);
    if (index > 0)
    {
        mLayouts.MoveItem(index, 0);
        Relayout();
    }
}

// The window is laid out and made visible before it is activated, and the final UpdateWindow asks
// for painting at once instead of with the next paint message.
void ZpControl::ShowWindow()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    SetFlag(kShown, true);
    ShowWindowTree();
    ActivateWindow();
    UpdateWindow();
}

void ZpControl::PumpMessages()
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ws->PumpMessages();
}

// Owner and owned are always roots: a control given as owner stands for its window. Naming the
// window itself or the present owner changes nothing. A window without a style takes over that of
// its new owner.
void ZpControl::SetOwner(ZpControl* owner)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControl* root = owner != nullptr ? owner->mRoot : nullptr;
    if (root == this)
        return;
    if (mOwner == root)
        return;
    if (mOwner != nullptr)
    {
        auto& list = mOwner->mOwnedWindows;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    mOwner = root;
    if (root != nullptr)
    {
        root->mOwnedWindows.push_back(this);
        if (mStyle == nullptr)
            mStyle = root->mStyle;
    }
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
        ws->SetOwnerWindow(this, root, false);
}

// Does nothing until the first layout pass has run, so any number of setters can be called on a
// new window cheaply. A child arranges its own subtree, the root goes through RelayoutWindow.
void ZpControl::Relayout()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mRoot->HasFlag(kRealized))
        return;
    if (!IsRoot())
    {
        if (IsVisible())
        {
            Invalidate();
            UpdateVisibleRects();
        }
        return;
    }
    RelayoutWindow();
}

// Runs a full pass: load saved state, rebuild the tab order, measure, arrange, centre, repaint.
// kRealized is off up to the arranging, so that the setters called on the way store their values
// and do not start passes of their own.
void ZpControl::RelayoutWindow()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mRoot->SetFlag(kRealized, false);
    bool loadedNow = false;
    if (IsRoot() && HasFlag(kAutoSaveState) && !HasFlag(kStateLoaded))
    {
        // Set before loading, so the state file is read at most once, even if it is missing or
        // loading leads back here.
        SetFlag(kStateLoaded, true);
        loadedNow = LoadStateFile();
    }
    if (HasFlag(kCollapsed))
    {
        int32_t w = 0;
        int32_t h = 0;
        GetStyle().GetCollapsedSize(*this, w, h);
        if (w != 0 || h != 0)
            SetCollapsedSize(w, h);
    }
    BuildTabOrder();
    // Minimal sizes are found once. Later passes keep them, so a size the user has chosen is not
    // replaced by a measured one.
    if (HasFlag(kAutoDetectMinimalSize) && !HasFlag(kMinimalSizesDone))
    {
        SetFlag(kMinimalSizesDone, true);
        ComputeMinimalSizes();
        if (IsRoot())
        {
            int32_t plasticity = GetPlasticity();
            if (plasticity != 0)
            {
                // Plastic content decides in which directions the window may be stretched,
                // overriding the flags set before; without plastic content they stay as they are.
                SetFlag(kStretchX, (plasticity & 1) != 0);
                SetFlag(kStretchY, (plasticity & 2) != 0);
            }
        }
    }
    mRoot->SetFlag(kRealized, true);
    UpdateVisibleRects();
    if (IsRoot() && HasFlag(kMoveToScreenCenter))
    {
        // Centring is skipped if the state just loaded brought a position. The flag goes off in
        // either case, so later passes leave the window where it is.
        if (!(loadedNow && HasFlag(kPositionRestored)))
            MoveToScreenCenter();
        SetFlag(kMoveToScreenCenter, false);
    }
    Invalidate();
    if (IsRoot() && HasSystemWindow())
        RefreshHover();
}

void ZpControl::ShowWindowTree()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    SetFlag(kShown, true);
    if (HasFlag(kRealized))
        Relayout();
    else
        RelayoutWindow();
    // With the flag off, the Relayout at the end of FetchWindowRect returns at once, and the
    // system's position and size are taken over without a second pass.
    SetFlag(kRealized, false);
    FetchWindowRect(true);
    SetFlag(kRealized, true);
    // Done while the window is still invisible, when CanFocus also accepts controls that are not
    // shown.
    if (mFocused == nullptr)
        FocusNext();
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
        ws->Show(this);
    std::vector<ZpControl*> owned = mOwnedWindows;
    for (ZpControl* window : owned)
    {
        // Hiding leaves kShown set on owned windows that do not block input, while closing clears
        // it. Windows that went away together with their owner therefore come back with it, and
        // closed ones stay closed.
        if (window->HasFlag(kShown))
            window->ShowWindowTree();
    }
}

void ZpControl::HideWindow()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    SetFlag(kModal, false);
    // A hidden input-blocking window no longer blocks.
    if (mBlocksInput)
        SetFlag(kShown, false);
    // With mSavesAcceptedStateOnly the state is written for the results 0 and 1 only, so a dialog
    // closed with 2 keeps the state of its last accepted use. Saving comes before the system hides
    // the window.
    const int32_t result = mModalResult.load();
    if (IsRoot() && HasFlag(kAutoSaveState) && (!mSavesAcceptedStateOnly || result == 0 || result == 1))
        SaveStateFile();
    std::vector<ZpControl*> owned = mOwnedWindows;
    for (ZpControl* window : owned)
        window->HideWindow();
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
        ws->Hide(this);
}

// Closes the owned windows first. A modal window merely has its loop ended here; ShowModal then
// hides it and returns the result. Nothing is deleted.
void ZpControl::CloseWindow()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    std::vector<ZpControl*> owned = mOwnedWindows;
    for (ZpControl* window : owned)
        window->CloseWindow();
    if (HasFlag(kModal))
    {
        EndModal(2);
        return;
    }
    // The owner is activated while this window is still there, so activation goes to it and is not
    // left to the system's choice.
    if (mOwner != nullptr)
        mOwner->ActivateWindow();
    HideWindow();
    SetFlag(kShown, false);
}

void ZpControl::SetParentWindow(uintptr_t foreignHandle)
{
    if (!IsRoot() || !HasSystemWindow())
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // kEmbedded changes more than the placement: HitTestFrame offers no left or top edge,
    // DragWindow changes just the size, and the window cannot be minimised.
    SetFlag(kEmbedded, foreignHandle != 0);
    if (ZpWindowSystem* ws = GetWindowSystem())
    {
        ws->EmbedWindow(this, foreignHandle);
        if (foreignHandle != 0)
        {
            ws->SetPosition(this, ZpPoint{0, 0});
            // Embedding sets the window's style anew, which hides a shown window.
            if (HasFlag(kShown))
                ws->Show(this);
        }
    }
}

void ZpControl::FetchWindowRect(bool sizeChanged)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws == nullptr || !HasSystemWindow())
        return;
    ZpRect r = ws->GetWindowRect(this);
    mPosX = r.left;
    mPosY = r.top;
    if (sizeChanged)
    {
        int32_t w = static_cast<int32_t>(r.GetWidth());
        int32_t h = static_cast<int32_t>(r.GetHeight());
        // For a collapsed window the system reports the small size. It goes into the collapsed
        // fields, and the full size is kept for expanding. If nothing changed there is no need for
        // a layout.
        if (HasFlag(kCollapsed))
        {
            if (w == mCollapsedWidth && h == mCollapsedHeight)
                return;
            mCollapsedWidth = w;
            mCollapsedHeight = h;
        }
        else
            SetSize(std::max(w, mMinWidth), std::max(h, mMinHeight));
    }
    Relayout();
}

void ZpControl::SetWindowRect(const ZpRect& rect)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // With a system window only the system is asked to move and resize, and the fields are not
    // touched here. Without one the values are stored directly.
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
        ws->SetRect(this, rect);
    else
    {
        mPosX = rect.left;
        mPosY = rect.top;
        Resize(static_cast<int32_t>(rect.GetWidth()), static_cast<int32_t>(rect.GetHeight()));
    }
}

void ZpControl::Resize(int32_t width, int32_t height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (width == mWidth && height == mHeight)
        return;
    if (!HasFlag(kCollapsed))
    {
        // Both flags are switched off so that SetSize stores the size and does nothing else, and
        // both are put back even if it throws. A flag left off would stop all later layouts or cut
        // the tree off from its window. The one layout needed follows at the end.
        bool realized = mRoot->HasFlag(kRealized);
        mRoot->SetFlag(kRealized, false);
        try
        {
            // The system window already has this size: store it without resizing it again.
            bool window = HasFlag(kHasSystemWindow);
            SetFlag(kHasSystemWindow, false);
            try
            {
                SetSize(std::max(width, mMinWidth), std::max(height, mMinHeight));
            }
            catch (...)
            {
                SetFlag(kHasSystemWindow, window);
                throw;
            }
            SetFlag(kHasSystemWindow, window);
        }
        catch (...)
        {
            mRoot->SetFlag(kRealized, realized);
            throw;
        }
        mRoot->SetFlag(kRealized, realized);
    }
    Relayout();
}

// With a system window the window system ends the loop and handles the result. Otherwise the first
// result stays, as 0 means that there is none yet.
void ZpControl::EndModal(int32_t result)
{
    if (!HasFlag(kModal))
        return;
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
        ws->EndModal(this, result);
    else if (mModalResult == 0)
        mModalResult = result;
}

int32_t ZpControl::ShowModal(ZpControl* owner)
{
    ZpWindowSystem* ws = GetWindowSystem();
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        bool endOnDeactivation = HasFlag(kEndModalOnDeactivation);
        // An owner of -1 means the present owner stays; null removes it.
        if (owner != reinterpret_cast<ZpControl*>(intptr_t(-1)))
            SetOwner(owner);
        SetFlag(kModal, true);
        // Showing and activating can itself bring a change of window focus, which would end the
        // modal state before the loop begins. The flag is therefore off until the window is up.
        SetFlag(kEndModalOnDeactivation, false);
        mModalResult = 0;
        ShowWindowTree();
        ActivateWindow();
        SetFlag(kEndModalOnDeactivation, endOnDeactivation);
    }
    // The loop runs without the tree lock of this call, so other threads may reach the tree.
    if (ws != nullptr && HasSystemWindow())
        ws->RunModalLoop(this);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    int32_t result = mModalResult;
    SetFlag(kModal, false);
    SetFlag(kShown, false);
    HideWindow();
    if (mOwner != nullptr)
    {
        mOwner->mModalResult = 0;
        mOwner->ActivateWindow();
    }
    return result;
}

// Searches the owned windows depth first for one on show that is modal or blocks input. Windows
// that are not blocking are still searched, since a dialog may belong to one of them.
ZpControl* ZpControl::FindShownModalOwned()
{
    for (ZpControl* window : mOwnedWindows)
    {
        if ((window->HasFlag(kModal) || (window->mBlocksInput && window->HasFlag(kShown))) && window->IsShown())
            return window;
        if (ZpControl* found = window->FindShownModalOwned())
            return found;
    }
    return nullptr;
}

// Climbs the owners up to the nearest modal or blocking window and searches from there down. With
// a main window owning modal dialog D, the search for the main window finds D, while for D it
// starts at D itself and finds nothing, so D and the windows it owns stay usable.
ZpControl* ZpControl::FindBlockingModal()
{
    ZpControl* c = mRoot;
    while (!c->HasFlag(kModal) && !c->mBlocksInput && c->mOwner != nullptr)
        c = c->mOwner;
    return c->FindShownModalOwned();
}

bool ZpControl::IsInputAllowed()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return FindBlockingModal() == nullptr;
}

void ZpControl::ActivateWindow()
{
    // A blocked window passes activation on to the window that blocks it, so clicking the main
    // window brings its dialog to the front.
    ZpControl* target = mRoot->FindBlockingModal();
    if (target == nullptr)
        target = mRoot;
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && target->HasSystemWindow())
        ws->Activate(target);
}

bool ZpControl::IsMaximized()
{
    ZpWindowSystem* ws = GetWindowSystem();
    return ws != nullptr && mRoot->HasSystemWindow() && ws->IsMaximized(mRoot);
}

void ZpControl::Maximize()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mRoot->HasFlag(kStretchX) && !mRoot->HasFlag(kStretchY))
        return;
    // A drag may have been under way. Capture, edges and drag flags are cleared, or the next mouse
    // move would resize the maximised window.
    ReleaseMouse();
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && mRoot->HasSystemWindow())
        ws->Maximize(mRoot);
    mRoot->mDragEdges = 0;
    mRoot->mFlags &= ~(kMovingOrResizing | kMoveDrag);
}

void ZpControl::Restore()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ReleaseMouse();
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && mRoot->HasSystemWindow())
        ws->Restore(mRoot);
    mRoot->mDragEdges = 0;
    mRoot->mFlags &= ~(kMovingOrResizing | kMoveDrag);
}

bool ZpControl::CanMinimize()
{
    // Modal windows are minimised together with their owners, so the whole chain is checked: one
    // embedded window in it prevents it.
    for (ZpControl* c = mRoot; c != nullptr; c = c->HasFlag(kModal) ? c->mOwner : nullptr)
    {
        if (c->HasFlag(kEmbedded))
            return false;
    }
    return true;
}

void ZpControl::Minimize()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!CanMinimize())
        return;
    ZpWindowSystem* ws = GetWindowSystem();
    // Goes on to the owner as long as the window is modal. Otherwise the owner would stay on
    // screen blocked by a dialog that cannot be seen.
    for (ZpControl* c = mRoot; c != nullptr;)
    {
        c->ReleaseMouse();
        if (ws != nullptr && c->HasSystemWindow())
            ws->Minimize(c);
        c = c->HasFlag(kModal) ? c->mOwner : nullptr;
    }
    mRoot->mDragEdges = 0;
    mRoot->mFlags &= ~(kMovingOrResizing | kMoveDrag);
}

uint8_t ZpControl::HitTestFrame(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (HasFlag(kCollapsed) || (!HasFlag(kStretchX) && !HasFlag(kStretchY)) || IsMaximized())
        return 0;
    ZpSize size = GetShownSize();
    int32_t b = mFrameGrabWidth;
    // Corners get a larger zone than edges. With a grab width of 5 and a window of 200 x 100, the
    // point (10, 15) lies within 20 of both sides and gives left and top. The point (10, 50) is
    // near one side only, uses the width 5 and gives nothing.
    int32_t corner = 4 * b;
    bool nearVertical = x < corner || x > size.width - corner;
    bool nearHorizontal = y < corner || y > size.height - corner;
    int32_t f = nearVertical && nearHorizontal ? corner : b;
    uint8_t edges = 0;
    if (HasFlag(kStretchX))
    {
        if (x > size.width - f)
            edges |= kEdgeRight;
        else if (x < f && !HasFlag(kEmbedded))
            edges |= kEdgeLeft;
    }
    if (HasFlag(kStretchY))
    {
        if (y > size.height - f)
            edges |= kEdgeBottom;
        else if (y < f && !HasFlag(kEmbedded))
            edges |= kEdgeTop;
    }
    // A child reaching to the edge goes before the frame, so it can still be clicked there.
    if (edges != 0 && ChildAt(x, y) != nullptr)
        return 0;
    return edges;
}

void ZpControl::BeginResize(int32_t x, int32_t y, uint8_t edges)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (IsMaximized())
        return;
    // The fields may lag behind the real window, and the drag calculates from them, so the
    // position is fetched first.
    FetchWindowRect(false);
    mDragEdges = edges;
    mDragX = x;
    mDragY = y;
    mDragWidth = mWidth;
    mDragHeight = mHeight;
    ZpWindowSystem* ws = GetWindowSystem();
    // If the system cannot resize while dragging, a frame is drawn to show the start of the drag.
    if (ws != nullptr && (ws->GetCapabilities() & ZpWindowSystem::kResizesLive) == 0)
        ws->DrawDragFrame(mPosX, mPosY, mWidth, mHeight);
    SetFlag(kMovingOrResizing, true);
    CaptureMouse();
}

void ZpControl::BeginMove(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (IsMaximized())
        return;
    FetchWindowRect(false);
    mDragX = x;
    mDragY = y;
    mFlags |= kMoveDrag | kMovingOrResizing;
    CaptureMouse();
}

ZpRect ZpControl::ComputeResizeRect(int32_t x, int32_t y)
{
    // All in 64 bits: a maximal size of 2147483647 must not wrap.
    auto axis = [](uint8_t edges, uint8_t low, uint8_t high, bool stretch, int64_t pos, int64_t size, int64_t minSize,
                   int64_t maxSize, int64_t point, int64_t& start, int64_t& extent) {
        start = pos;
        if ((edges & low) != 0)
        {
            // Dragging the left or top edge moves the start and keeps the far edge still. Position
            // 100, size 300, minimum 200 and point 150 leave 150, which is too little. The start
            // becomes 200 and the extent 200, so the far edge stays at 399.
            start = pos + point;
            extent = size - point;
            if (extent < minSize)
            {
                start = pos + size - minSize;
                extent = minSize;
            }
        }
        else if ((edges & high) != 0)
            extent = point;
        else
            extent = size;
        // std::clamp needs a lower bound not above the upper one; the outer max ensures that even
        // if the maximum is set below the minimum. A direction that does not stretch gets the
        // minimum.
        extent = stretch ? std::clamp(extent, minSize, std::max(minSize, std::min(maxSize, extent))) : minSize;
    };
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    axis(mDragEdges, kEdgeLeft, kEdgeRight, HasFlag(kStretchX), mPosX, mWidth, mMinWidth, mMaxWidth, x, left, width);
    axis(mDragEdges, kEdgeTop, kEdgeBottom, HasFlag(kStretchY), mPosY, mHeight, mMinHeight, mMaxHeight, y, top, height);
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    return ZpRect(clamp32(left), clamp32(top), clamp32(left + width - 1), clamp32(top + height - 1));
}

bool ZpControl::DragWindow(int32_t x, int32_t y)
{
    if (HasFlag(kMoveDrag))
    {
        // The point is relative to the window, so its distance from the point of the press tells
        // how far the window lags behind the mouse. Pressed at 30 and now at 42, a window at 100
        // goes to 112.
        ZpPoint p{AddSaturated(mPosX, x - mDragX), AddSaturated(mPosY, y - mDragY)};
        if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
            ws->SetPosition(this, p);
        else
            mPosX = p.x, mPosY = p.y;
        return true;
    }
    if (mDragEdges != 0)
    {
        ZpRect r = ComputeResizeRect(x, y);
        // The place of an embedded window is up to its host, so only the size changes.
        if (HasFlag(kEmbedded))
            Resize(static_cast<int32_t>(r.GetWidth()), static_cast<int32_t>(r.GetHeight()));
        else
            SetWindowRect(r);
        return true;
    }
    return false;
}

bool ZpControl::EndWindowDrag(int32_t x, int32_t y)
{
    if (HasFlag(kMoveDrag))
    {
        mFlags &= ~(kMoveDrag | kMovingOrResizing);
        ReleaseMouse();
        return true;
    }
    if (mDragEdges != 0)
    {
        // The release may come at a point no move was reported for, so the size is set once more.
        // This has to happen before the edges are cleared, as DragWindow reads them.
        DragWindow(x, y);
        mDragEdges = 0;
        SetFlag(kMovingOrResizing, false);
        ReleaseMouse();
        return true;
    }
    return false;
}

void ZpControl::OnCloseButton()
{
    if (mRoot->CanClose())
        mRoot->CloseWindow();
}

void ZpControl::OnMaximizeButton()
{
    if (IsMaximized())
        Restore();
    else
        Maximize();
}

void ZpControl::OnMinimizeButton()
{
    Minimize();
}

namespace {

// One handler serves the whole process. It is atomic so that it can be set while other threads use
// their windows.
std::atomic<ZpControl::HelpButtonHandler> sHelpButtonHandler{nullptr};

} // namespace

void ZpControl::SetHelpButtonHandler(HelpButtonHandler handler)
{
    sHelpButtonHandler.store(handler);
}

void ZpControl::OnHelpButton()
{
    // Loaded once into a local, so the pointer tested is the one called even if it is replaced in
    // between. Without a handler the normal help is shown.
    if (HelpButtonHandler handler = sHelpButtonHandler.load())
        handler(mRoot);
    else
        ShowHelp(1, mRoot);
}

void ZpControl::AddCaptionButton(ZpCaptionButton* button)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mCaptionButtonList.Add(button);
    Relayout();
}

void ZpControl::InsertCaptionButton(int32_t index, ZpCaptionButton* button)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mCaptionButtonList.Insert(index, button);
    Relayout();
}

void ZpControl::OnCollapseButton()
{
    SetCollapsed(!IsCollapsed());
}

void ZpControl::OnCaptionDoubleClick()
{
    // Collapsing goes before maximising. Maximising by double click needs a root with the maximise
    // button and at least one direction that stretches.
    if (HasFlag(kCollapsable))
    {
        SetCollapsed(!IsCollapsed());
        return;
    }
    if (IsRoot() && (mCaptionButtons & kCaptionMaximize) != 0 && (HasFlag(kStretchX) || HasFlag(kStretchY)))
    {
        if (IsMaximized())
            Restore();
        else
            Maximize();
    }
}

ZpRect ZpControl::GetScreenWorkArea(ZpControl* control)
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws == nullptr)
        return ZpRect();
    if (control == nullptr)
        return ws->GetWorkArea(nullptr);
    ZpRect r = control->IsRoot() ? ZpRect(control->mPosX, control->mPosY, control->mPosX + control->mWidth - 1,
                                          control->mPosY + control->mHeight - 1)
                                 : control->GetRectInParent();
    // The centre of the control selects the screen, which matters for a window lying across two of
    // them. The sums are made in 64 bits, as two large coordinates would overflow.
    ZpPoint centre{static_cast<int32_t>((int64_t(r.left) + r.right) / 2),
                   static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2)};
    return ws->GetWorkArea(&centre);
}

void ZpControl::MoveToScreenCenter()
{
    ZpRect area = GetScreenWorkArea(mOwner);
    if (area.IsEmpty())
        return;
    ZpSize size = GetShownSize();
    // On a work area from 0 to 1919 a window 400 wide goes to 959 - 200 = 759. The area is that of
    // the owner's screen, so a dialog appears where its owner is.
    int32_t x = static_cast<int32_t>((int64_t(area.left) + area.right) / 2 - size.width / 2);
    int32_t y = static_cast<int32_t>((int64_t(area.top) + area.bottom) / 2 - size.height / 2);
    if (ZpWindowSystem* ws = GetWindowSystem(); ws != nullptr && HasSystemWindow())
        ws->SetPosition(this, ZpPoint{x, y});
    mPosX = x;
    mPosY = y;
}

void ZpControl::MoveToScreenPosition(ZpPoint point)
{
    ZpWindowSystem* ws = GetWindowSystem();
    if (ws == nullptr)
        return;
    ZpRect area = ws->GetWorkArea(&point);
    ZpSize size = GetShownSize();
    // Pulls the window back so that it ends inside the work area: at 1800 with width 300 and an
    // area up to 1919 it goes to 1620. The left and top limits are applied last, so a window
    // larger than the area keeps its top left corner in view.
    int64_t x = std::max<int64_t>(std::min<int64_t>(point.x, int64_t(area.right) - size.width + 1), area.left);
    int64_t y = std::max<int64_t>(std::min<int64_t>(point.y, int64_t(area.bottom) - size.height + 1), area.top);
    ZpPoint p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    if (HasSystemWindow())
        ws->SetPosition(this, p);
    mPosX = p.x;
    mPosY = p.y;
}

// ---------------------------------------------------------------------------------------------
// XML properties and state

bool ZpFindXmlAttribute(ZpXmlItem& item, const char* name, ZpString& value)
{
    const ZpString key = ZpString::FromText(name);
    // If the attribute is missing, value stays as it was, and callers use that to preset a
    // default. GetFoundAttribute refers to the HasAttribute call just before it, so nothing may
    // come between the two.
    if (!item.HasAttribute(key))
        return false;
    value = item.GetFoundAttribute();
    return true;
}

bool ZpFindXmlInteger(ZpXmlItem& item, const char* name, int32_t& value)
{
    ZpString text;
    if (!ZpFindXmlAttribute(item, name, text))
        return false;
    value = ZpReadXmlInteger(text);
    return true;
}

namespace {

// Allocated once and not deleted, so it can still be read by windows that save their state while
// the process ends. An empty folder means the module's data path is used.
ZpString& GetStateFolderOverride()
{
    static ZpString* folder = new ZpString;
    return *folder;
}

ZpString Text(const char* text)
{
    return ZpString::FromText(text);
}

bool FindAttribute(ZpXmlItem& item, const char* name, ZpString& value)
{
    return ZpFindXmlAttribute(item, name, value);
}

bool FindInteger(ZpXmlItem& item, const char* name, int32_t& value)
{
    return ZpFindXmlInteger(item, name, value);
}

// Index of an identifier in a list, ignoring case; -1 when absent.
int32_t FindIdentifier(const ZpString& text, const char* const* names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (text.CompareNoCase(Text(names[i])) == 0)
            return i;
    }
    return -1;
}

// The position of a name is the number stored in mControlType, and LoadFromXml passes the count 21
// separately. Inserting a name in the middle would change the meaning of all the numbers after it.
const char* const kControlTypes[] = {"empty",      "nobackground",  "window",   "panel",       "control", "static",
                                     "button",     "captionbutton", "checkbox", "tracker",     "rotator", "hscrollbar",
                                     "vscrollbar", "edit",          "switcher", "progressbar", "listbox", "treecontrol",
                                     "tabset",     "menu",          "menubar"};
const char* const kFonts[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const char* const kCaptionTypes[] = {"none", "small", "normal", "large"};

// The value combines the bits PlaceInCell reads: 1 left, 2 right, 4 top, 8 bottom. So
// "right,bottom" is 2 + 8 = 10 and a centred direction adds nothing.
struct Placement
{
    const char* name;
    uint8_t value;
};
const Placement kPlacements[] = {{"center,center", 0}, {"left,center", 1}, {"right,center", 2},
                                 {"center,top", 4},    {"left,top", 5},    {"right,top", 6},
                                 {"center,bottom", 8}, {"left,bottom", 9}, {"right,bottom", 10}};

struct BoolAttribute
{
    const char* name;
    uint64_t flag;
};

} // namespace

void ZpSetWindowStateFolder(const ZpString& folder)
{
    GetStateFolderOverride() = folder;
}

int32_t ZpReadXmlInteger(const ZpString& text)
{
    return static_cast<int32_t>(text.ToInteger(10));
}

// Reads the attributes in a fixed order, since some build on others, and leaves the present value
// for most that are missing. Position and size go straight into the fields without a layout. The
// children are loaded last, when this control is set up.
void ZpControl::LoadFromXml(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpString text;
    int32_t value = 0;
    if (FindAttribute(item, "id", text))
        SetName(text);
    if (FindInteger(item, "visible", value))
        SetVisible(value != 0);
    if (FindAttribute(item, "controltype", text))
        SetControlType(std::max(0, FindIdentifier(text, kControlTypes, 21)));
    if (FindInteger(item, "enabled", value))
        SetEnabled(value != 0);
    if (FindInteger(item, "tabstop", value))
        SetFlag(kTabStop, value != 0);
    if (FindAttribute(item, "font", text))
        SetFont(std::max(0, FindIdentifier(text, kFonts, 8)));
    if (FindInteger(item, "posx", value))
        mPosX = std::clamp(value, -kZpMaxLayoutExtent, kZpMaxLayoutExtent);
    if (FindInteger(item, "posy", value))
        mPosY = std::clamp(value, -kZpMaxLayoutExtent, kZpMaxLayoutExtent);
    if (FindInteger(item, "sizex", value))
        mWidth = std::clamp(value, -kZpMaxLayoutExtent, kZpMaxLayoutExtent);
    if (FindInteger(item, "sizey", value))
        mHeight = std::clamp(value, -kZpMaxLayoutExtent, kZpMaxLayoutExtent);
    if (FindInteger(item, "minclientsizex", value))
        mMinClientWidth = std::clamp(value, 0, kZpMaxLayoutExtent);
    if (FindInteger(item, "minclientsizey", value))
        mMinClientHeight = std::clamp(value, 0, kZpMaxLayoutExtent);
    static const BoolAttribute kFirst[] = {{"autodetectminimalsize", kAutoDetectMinimalSize},
                                           {"overlaycontrol", kOverlay},
                                           {"adaptsize", kAdaptSize},
                                           {"plastic", kPlastic},
                                           {"plasticadaptsize", kPlasticAdaptSize},
                                           {"collapsable", kCollapsable}};
    for (const BoolAttribute& a : kFirst)
    {
        if (FindInteger(item, a.name, value))
            SetFlag(a.flag, value != 0);
    }
    if (FindInteger(item, "collapsed", value))
        SetCollapsed(value != 0);
    // A negative ratio would turn the sharing of free space upside down: it reads as fixed size.
    // Extents and ratios stay in ranges whose layout sums cannot overflow.
    if (FindInteger(item, "layoutratiox", value))
        mLayoutRatioX = std::clamp(value, 0, kZpMaxLayoutRatio);
    if (FindInteger(item, "layoutratioy", value))
        mLayoutRatioY = std::clamp(value, 0, kZpMaxLayoutRatio);
    if (FindInteger(item, "layoutborderx", value))
        mLayoutBorderX = std::clamp(value, 0, kZpMaxLayoutExtent);
    if (FindInteger(item, "layoutbordery", value))
        mLayoutBorderY = std::clamp(value, 0, kZpMaxLayoutExtent);
    {
        ZpString flag;
        FindAttribute(item, "clientlayout", flag);
        // Being the client child is recorded in the parent, so the attribute has no effect on a
        // control without one.
        if (ZpReadXmlInteger(flag) != 0 && mParent != nullptr)
            mParent->SetClientLayoutControl(this);
    }
    if (FindAttribute(item, "layoutplacement", text))
    {
        if (text.IsEmpty())
            mLayoutPlacement = 0;
        else
        {
            bool found = false;
            for (const Placement& p : kPlacements)
            {
                if (text.CompareNoCase(Text(p.name)) == 0)
                {
                    mLayoutPlacement = p.value;
                    found = true;
                    break;
                }
            }
            // Unlike an unknown type or font, an unknown placement stops loading with an
            // exception. An empty one is allowed and centres the control.
            if (!found)
                ZpThrowFormat(0, "Invalid ZpAlignment identifier to parse ({0}).", text);
        }
    }
    if (FindInteger(item, "layoutsaveratio", value))
        SetFlag(kLayoutSaveRatio, value != 0);
    // SetCaption also sets the type, here 2, which is "normal". The caption type is therefore read
    // afterwards, or the caption would overwrite it.
    if (FindAttribute(item, "caption", text))
        SetCaption(text, 2);
    if (FindAttribute(item, "captiontype", text))
        SetCaptionType(std::max(0, FindIdentifier(text, kCaptionTypes, 4)));
    {
        // The preset "1" makes the help button the default: it is left out of this step only if
        // showhelp reads as 0. The bit is added to the buttons and not removed from them.
        ZpString flag = Text("1");
        FindAttribute(item, "showhelp", flag);
        if (ZpReadXmlInteger(flag) != 0)
            SetCaptionButtons(mCaptionButtons | kCaptionHelp);
    }
    if (FindAttribute(item, "help", text))
        SetHelpText(text);
    static const BoolAttribute kLast[] = {{"useparenthelp", kUseParentHelp},
                                          {"closeonescape", kCloseOnEscape},
                                          {"movetoscreencenter", kMoveToScreenCenter},
                                          {"autosavestate", kAutoSaveState},
                                          {"savewindowpossize", kSaveWindowPosSize},
                                          {"enablesavestate", kEnableSaveState},
                                          {"savesubcontrolstate", kSaveSubControlState}};
    for (const BoolAttribute& a : kLast)
    {
        if (FindInteger(item, a.name, value))
            SetFlag(a.flag, value != 0);
    }
    LoadChildren(this, item, false);
}

// Returns whether anything was written, so that the caller can drop an item that stayed empty.
// Children are saved under their names, and siblings with the same name would share one item.
bool ZpControl::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    bool wrote = false;
    if (HasFlag(kCollapsable))
    {
        item.SetAttributeInt(Text("collapsed"), HasFlag(kCollapsed) ? 1 : 0);
        wrote = true;
    }
    if (IsRoot() && HasFlag(kSaveWindowPosSize))
    {
        // The bounds of a maximised window are not written as its normal ones; just the fact is
        // recorded. In the other case an old mark is removed, because LoadState looks at it first.
        if (IsMaximized())
            item.SetAttributeInt(Text("maximized"), 1);
        else
        {
            item.RemoveAttribute(Text("maximized"));
            item.SetAttributeInt(Text("windowposx"), mPosX);
            item.SetAttributeInt(Text("windowposy"), mPosY);
            item.SetAttributeInt(Text("windowsizex"), mWidth);
            item.SetAttributeInt(Text("windowsizey"), mHeight);
        }
        wrote = true;
    }
    if (HasFlag(kSaveSubControlState))
    {
        for (ZpControl* child : mChildren)
        {
            if (!child->HasFlag(kEnableSaveState))
                continue;
            ZpXmlItem* sub = item.GetOrAddSubItem(child->mName);
            if (child->SaveState(*sub))
                wrote = true;
            else
                sub->Remove();
        }
    }
    return wrote;
}

void ZpControl::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    int32_t value = 0;
    if (HasFlag(kCollapsable))
    {
        // Collapsing is restored before the position, as the rectangle below depends on the size
        // then shown.
        value = 0;
        FindInteger(item, "collapsed", value);
        SetCollapsed(value != 0);
    }
    if (HasFlag(kSaveWindowPosSize) && IsRoot())
    {
        value = 0;
        FindInteger(item, "maximized", value);
        if (value != 0)
        {
            Maximize();
            SetFlag(kPositionRestored, true);
        }
        else if (item.HasAttribute(Text("windowposx")))
        {
            int32_t x = mPosX;
            int32_t y = mPosY;
            int32_t w = mWidth;
            int32_t h = mHeight;
            FindInteger(item, "windowposx", x);
            FindInteger(item, "windowposy", y);
            FindInteger(item, "windowsizex", w);
            FindInteger(item, "windowsizey", h);
            ZpRect area;
            if (ZpWindowSystem* ws = GetWindowSystem())
            {
                ZpPoint p{x, y};
                area = ws->GetWorkArea(&p);
            }
            // Everything in 64 bits: saved values are outside input and may be any int32.
            int64_t W = area.GetWidth();
            int64_t H = area.GetHeight();
            int64_t left = x;
            int64_t top = y;
            int64_t right = left + w - 1;
            int64_t bottom = top + h - 1;
            // Values far from the work area are ignored, and the window keeps its normal
            // placement. With an area 1920 wide, the left edge may be down to -1920 and the right
            // edge must stay below 3840. Sizes must be above 0, and an area that is empty, as
            // without a window system, restores nothing.
            if (W > 0 && H > 0 && w > 0 && h > 0 && left >= -W && top >= -H && right < 2 * W && bottom < 2 * H)
            {
                // A window partly outside is shifted before it is cut: left 1800 and width 400 end
                // at 2199, 280 past an area up to 1919, so it moves to 1520. The left and top
                // edges are checked after that and win, and what is still too large is cut to the
                // area.
                if (right > area.right)
                {
                    left -= right - area.right;
                    right = area.right;
                }
                if (left < area.left)
                {
                    right += area.left - left;
                    left = area.left;
                }
                if (bottom > area.bottom)
                {
                    top -= bottom - area.bottom;
                    bottom = area.bottom;
                }
                if (top < area.top)
                {
                    bottom += area.top - top;
                    top = area.top;
                }
                int64_t width = std::min(right - left + 1, W);
                int64_t height = std::min(bottom - top + 1, H);
                ZpRect r(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width - 1),
                         static_cast<int32_t>(top + height - 1));
                // A collapsed window takes the restored position but the collapsed size, or it
                // would open at full height with nothing in it.
                if (HasFlag(kCollapsed))
                {
                    int32_t cw = 0;
                    int32_t ch = 0;
                    GetStyle().GetCollapsedSize(*this, cw, ch);
                    if (cw != 0 || ch != 0)
                        SetCollapsedSize(cw, ch);
                    ZpSize shown = GetShownSize();
                    r.right = r.left + shown.width - 1;
                    r.bottom = r.top + shown.height - 1;
                }
                SetWindowRect(r);
                // Tells RelayoutWindow that the position came from the file, so it does not centre
                // the window.
                SetFlag(kPositionRestored, true);
            }
        }
    }
    if (HasFlag(kSaveSubControlState))
    {
        for (ZpControl* child : mChildren)
        {
            if (!child->HasFlag(kEnableSaveState))
                continue;
            if (ZpXmlItem* sub = item.FindSubItem(child->mName))
                child->LoadState(*sub);
        }
    }
}

ZpString ZpControl::GetStateFileName() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (!HasFlag(kExplicitName) || mName.IsEmpty())
        return ZpString();
    std::u16string safe;
    // Characters other than ASCII letters, digits, minus, underscore and space become underscores,
    // so the name can neither form a path nor break file name rules: "Main/Dlg.1" gives
    // "Main_Dlg_1.winstate". Different names can end up with the same file.
    for (int32_t i = 0; i < mName.GetLength(); ++i)
    {
        char16_t c = mName[i];
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                  c == u'_' || c == u' ';
        safe.push_back(ok ? c : u'_');
    }
    ZpString folder = GetStateFolderOverride();
    if (folder.IsEmpty())
        folder = ZpEnsureModule()->GetDataPath();
    return ZpJoinPath(folder, ZpString::FromU16(safe) + Text(".winstate"));
}

// A failure to write is dropped on purpose: this runs while a window is being hidden, and a full
// or locked disk must not keep it from closing.
void ZpControl::SaveStateFile()
{
    try
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        ZpString path = GetStateFileName();
        if (path.IsEmpty())
            return;
        ZpXmlItem root(Text("ControlState"));
        SaveState(root);
        root.SaveToFile(path, true, Text("utf-8"));
    }
    catch (const ZpException&)
    {
    }
}

// Returns false for a missing name, a missing file or an error on the way, and RelayoutWindow then
// centres the window as if there were no state. An error in the middle leaves in place what was
// restored before it.
bool ZpControl::LoadStateFile()
{
    try
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        ZpString path = GetStateFileName();
        if (path.IsEmpty() || !ZpPathExists(path))
            return false;
        ZpXmlItem root;
        root.LoadFromFile(path);
        LoadState(root);
        return true;
    }
    catch (const ZpException&)
    {
        return false;
    }
}
