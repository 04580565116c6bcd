#pragma once
// The node of every control tree: controls, panels and windows. A control owns its children and
// its layouts, knows its root (the window), and carries geometry, caption, flags, a tagged property
// table and its events. Every public operation takes the root's tree lock (read for queries, write
// for changes); a tree that is not a window yet runs unlocked.

#include "core/zp_event.h"
#include "core/zp_list.h"
#include "core/zp_lock.h"
#include "core/zp_map.h"
#include "core/zp_string.h"
#include "graphics/zp_geometry.h"
#include "gui/window/layouts/zp_layout.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

class ZpCaptionButton;
class ZpControl;
class ZpDrawer;
class ZpLayout;
class ZpStyle;
class ZpStringList;
class ZpWindowSystem;
class ZpWindows;
class ZpXmlItem;

// One input record, built by the window procedure and routed through the tree.
struct ZpSystemEvent
{
    enum Type : int32_t
    {
        kLeftDown = 0,
        kRightDown = 1,
        kMiddleDown = 2,
        kLeftUp = 3,
        kRightUp = 4,
        kMiddleUp = 5,
        kLeftDoubleClick = 6,
        kRightDoubleClick = 7,
        kMiddleDoubleClick = 8,
        kMouseMove = 9,
        kMouseWheel = 10,
        kMouseEnter = 11,
        kMouseLeave = 12,
        kKeyDown = 13,
        kKeyUp = 14,
        kCharacter = 15,
        kFocusGained = 16,
        kFocusLost = 17,
        kWindowFocus = 18,
        kCollapse = 19,
        kHidden = 20,
    };

    int32_t type = 0;
    // Window coordinates (keyboard events carry the mouse position of the time).
    int32_t x = 0;
    int32_t y = 0;
    // kZpModifier... bits.
    uint8_t modifiers = 0;
    // Windows virtual-key code.
    uint32_t keyCode = 0;
    uint16_t character = 0;
    // 120 per notch.
    int32_t wheelDelta = 0;
    uint8_t gained = 0;
    // kWindowFocus lost: the root of our window that takes the focus, or null.
    ZpControl* otherWindow = nullptr;
};

// Virtual keys the base handles.
constexpr uint32_t kZpKeyTab = 9;
constexpr uint32_t kZpKeyReturn = 13;
constexpr uint32_t kZpKeyEscape = 27;
constexpr uint32_t kZpKeyLeft = 37;
constexpr uint32_t kZpKeyUp = 38;
constexpr uint32_t kZpKeyRight = 39;
constexpr uint32_t kZpKeyDown = 40;
constexpr uint32_t kZpKeyF1 = 0x70;

// Record of click events: the control and the release point in window coordinates.
struct ZpOnClickParams
{
    ZpEventProcessor* processor;
    ZpObject* sender;
    int32_t x;
    int32_t y;
};

using ZpOnClickEvent = ZpEvent<ZpOnClickParams, ZpHandlerNoAdditionals>;
using ZpOnNotifyEvent = ZpEvent<ZpOnNotifyParams, ZpHandlerNoAdditionals>;
using ZpOnNotifyCallback = ZpCallback<ZpOnNotifyParams, ZpHandlerNoAdditionals>;

class ZpControl : public ZpEventTarget
{
public:
    // Flag bits.
    enum Flag : uint64_t
    {
        kCollapsed = 1ull << 0,
        kCollapsable = 1ull << 1,
        kClientLayoutChild = 1ull << 2,
        kRealized = 1ull << 3,
        kLayoutSaveRatio = 1ull << 4,
        kContentInversion = 1ull << 5,
        kVisible = 1ull << 6,
        kEnabled = 1ull << 7,
        kF1Help = 1ull << 8,
        kFocusable = 1ull << 9,
        kUseParentHelp = 1ull << 10,
        kTabStop = 1ull << 11,
        kMovingOrResizing = 1ull << 12,
        kModal = 1ull << 13,
        kShown = 1ull << 14,
        kCloseOnEscape = 1ull << 15,
        kStretchX = 1ull << 16,
        kStretchY = 1ull << 17,
        kMoveDrag = 1ull << 18,
        kWindowActive = 1ull << 19,
        kAutoDetectMinimalSize = 1ull << 20,
        kHasSystemWindow = 1ull << 21,
        kOverlay = 1ull << 22,
        kPlastic = 1ull << 23,
        kAdaptSize = 1ull << 24,
        kPlasticAdaptSize = 1ull << 25,
        kMoveToScreenCenter = 1ull << 26,
        kAutoSaveState = 1ull << 27,
        kSaveWindowPosSize = 1ull << 28,
        kEnableSaveState = 1ull << 29,
        kPassInactiveMouse = 1ull << 30,
        kPopupOpen = 1ull << 31,
        kStylePrepared = 1ull << 32,
        kSaveSubControlState = 1ull << 33,
        kEndModalOnDeactivation = 1ull << 34,
        kAcceptDropFiles = 1ull << 35,
        kAcceptsInput = 1ull << 36,
        kContentEnabled = 1ull << 37,
        kIndependentlyEnabled = 1ull << 38,
        kHot = 1ull << 39,
        kPassive = 1ull << 40,
        kShowsPressed = 1ull << 41,
        kHovered = 1ull << 42,
        kLeftPressed = 1ull << 43,
        kMiddlePressed = 1ull << 44,
        kRightPressed = 1ull << 45,
        kCaptionOnlyMove = 1ull << 46,
        kMovable = 1ull << 47,
        kEmbedded = 1ull << 48,
        kLaidOut = 1ull << 49,
        kFixedPosition = 1ull << 50,
        kFitChildren = 1ull << 51,
        kFixedMinimalSize = 1ull << 52,
        kSizeEqualsMinimal = 1ull << 53,
        kRatioFromMinimal = 1ull << 54,
        kPermanent = 1ull << 55,
        kConfirmClose = 1ull << 56,
        kArranged = 1ull << 57,
        kPositionRestored = 1ull << 58,
        kExplicitName = 1ull << 59,
        kInTabRing = 1ull << 60,
        kStateLoaded = 1ull << 61,
        kMinimalSizesDone = 1ull << 62,
        kHelpEnabled = 1ull << 63,
    };

    // Key of the window system's descriptor in the property table.
    static constexpr int32_t kWindowDescriptorKey = 0x44573357;
    // Visual state bits.
    static constexpr int32_t kStateEnabled = 1;
    static constexpr int32_t kStateFocused = 2;
    static constexpr int32_t kStateHighlighted = 4;
    static constexpr int32_t kStateClicked = 8;
    // Caption buttons.
    static constexpr uint8_t kCaptionClose = 1;
    static constexpr uint8_t kCaptionMaximize = 2;
    static constexpr uint8_t kCaptionMinimize = 4;
    static constexpr uint8_t kCaptionHelp = 8;
    // Resize edges.
    static constexpr uint8_t kEdgeLeft = 1;
    static constexpr uint8_t kEdgeRight = 2;
    static constexpr uint8_t kEdgeTop = 4;
    static constexpr uint8_t kEdgeBottom = 8;
    static constexpr int32_t kMaxSize = 2147483647;

    // Appended to parent's children (parent may be null). An empty name takes the next number of a
    // process-wide counter ("0", "1", ...).
    ZpControl(ZpControl* parent, const ZpString& name);
    ZpControl(const ZpControl&) = delete;
    ZpControl& operator=(const ZpControl&) = delete;
    ~ZpControl() override;

    // The registry of XML element names (layouts and controls) and value type names.
    class ZpXmlLoader;
    // Creates the objects that item's child elements name, in document order; elements without a
    // creator are left to the control that reads them. inLayout: the item is a layout element, whose
    // controls go to the parent's most recent layout.
    static void LoadChildren(ZpControl* parent, ZpXmlItem& item, bool inLayout);

    // ---- virtual operations, in slot order ----
    // Reads the common attributes, then LoadChildren (this, item, false).
    virtual void LoadFromXml(ZpXmlItem& item);
    virtual void GetMinimalSize(int32_t& width, int32_t& height);
    virtual void GetDefaultSize(int32_t& width, int32_t& height);
    virtual int32_t GetPlasticity();
    virtual void UpdateMinimalSize();
    virtual int32_t ComputePlasticSize(int32_t direction, int32_t size);
    virtual void AdjustFrameRects(ZpRect& active, ZpRect& client);
    virtual void UpdateVisibleRect();
    virtual void OnWindowResized(ZpSize size);
    virtual void DrawBackground(ZpDrawer& drawer);
    virtual int32_t GetVisualState();
    virtual void DrawFrame(ZpDrawer& drawer);
    virtual void DrawContent(ZpDrawer& drawer);
    virtual void Repaint();
    virtual void GetHelpRecord(ZpXmlItem& item);
    virtual bool HasTypeHelp();
    virtual void ShowHelp(int32_t mode, ZpControl* control);
    virtual void PostNotify();
    virtual void Notify();
    virtual int32_t PreviewEvent(ZpControl* child, const ZpSystemEvent& event);
    virtual int32_t OnUnhandledEvent(const ZpSystemEvent& event);
    virtual int32_t OnEvent(const ZpSystemEvent& event);
    virtual bool CanClose();
    virtual void OnCollapsedChanged();
    virtual void OnCaptureLost();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    // Standard cursor id for a point in control coordinates.
    virtual int32_t GetCursor(int32_t x, int32_t y);
    virtual int32_t ShowModal(ZpControl* owner);
    virtual void BeginResize(int32_t x, int32_t y, uint8_t edges);
    virtual void BeginMove(int32_t x, int32_t y);
    virtual void Resize(int32_t width, int32_t height);
    virtual uint8_t HitTestFrame(int32_t x, int32_t y);
    virtual bool OnDropFiles(const ZpStringList& paths);
    virtual void OnTimer();
    virtual bool SaveState(ZpXmlItem& item);
    virtual void LoadState(ZpXmlItem& item);

    // ---- identity and tree ----
    const ZpString& GetName() const { return mName; }
    // Whether the name was given (in code or by XML "id") rather than generated.
    bool HasExplicitName() const { return HasFlag(kExplicitName); }
    void SetName(const ZpString& name);
    // The process-unique id under which messages and timers name this control; never reused.
    uint32_t GetControlId() const { return mId; }
    // The live control with that id (GUI thread), or null.
    static ZpControl* FindLive(uint32_t id);
    // The live control with that id held for one delivery (a window system's message to a window):
    // while the hold lasts, a deletion of the control on another thread waits in
    // WithdrawFromDelivery. Holds nest on a thread; a deletion on the holding thread itself (a
    // handler deleting its own window) does not wait and leaves the hold empty.
    class DeliveryHold
    {
    public:
        explicit DeliveryHold(uint32_t id);
        DeliveryHold(const DeliveryHold&) = delete;
        DeliveryHold& operator=(const DeliveryHold&) = delete;
        ~DeliveryHold();
        // Null when no live control had the id, or once the holding thread deleted it.
        ZpControl* Get() const { return mControl; }

    private:
        friend class ZpControl;
        ZpControl* mControl = nullptr;
        DeliveryHold* mOuter; // the holds of this thread, innermost first
    };
    // Takes the control out of the live table, so that no lookup and no new hold finds it, then
    // waits until the holds of other threads end. The first step of deleting it (before any
    // destructor runs); an owner that tears a window down in parts (its children first) calls it
    // before the first part. Never call it while holding a lock that a delivery may wait for.
    void WithdrawFromDelivery();
    ZpControl* GetParent() const { return mParent; }
    ZpControl* GetRoot() const { return mRoot; }
    bool IsRoot() const { return mParent == nullptr; }
    int32_t GetChildCount() const { return mChildren.GetCount(); }
    ZpControl* GetChild(int32_t index) const { return mChildren.Get(index); }
    const ZpList<ZpControl>& GetChildren() const { return mChildren; }
    // Names root first joined by "_"; cut >= 0 cuts each name to that many characters.
    ZpString GetPathName(int32_t cut) const;
    // Deletes the children from index first on (permanent ones stay); true when the focus was
    // inside a deleted child.
    bool DeleteChildren(int32_t first);
    void ClearLayouts();
    const ZpList<ZpLayout>& GetLayouts() const { return mLayouts; }
    // Arranges layout (one of this control's) before all others.
    void MoveLayoutToFront(ZpLayout* layout);
    ZpLayout* GetPlacingLayout() const { return mPlacingLayout; }
    void SetPlacingLayout(ZpLayout* layout);

    // ---- flags and properties ----
    bool HasFlag(uint64_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint64_t flag, bool on);
    ZpFixedHashMap<16>& GetProperties() { return mProperties; }
    ZpERWLock* GetTreeLock() const { return mRoot->mTreeLock; }
    ZpStyle& GetStyle() const;
    void SetStyle(ZpStyle* style);
    ZpWindowSystem* GetWindowSystem() const;

    // ---- caption, help, types ----
    ZpString GetCaption() const;
    int32_t GetCaptionType() const { return mCaptionType; }
    void SetCaption(const ZpString& text, int32_t captionType);
    void SetCaptionType(int32_t type);
    uint8_t GetCaptionButtons() const { return mCaptionButtons; }
    void SetCaptionButtons(uint8_t bits);
    // The descriptions of the control's own caption buttons, owned by the control; the style shows
    // them on its caption panel after the standard buttons, the last one rightmost.
    int32_t GetCaptionButtonCount() const { return mCaptionButtonList.GetCount(); }
    ZpCaptionButton* GetCaptionButton(int32_t index) const { return mCaptionButtonList.Get(index); }
    void AddCaptionButton(ZpCaptionButton* button);
    // The same at a place of the list (clamped; 0: the first, placed leftmost).
    void InsertCaptionButton(int32_t index, ZpCaptionButton* button);
    // Prepared caption content (shared, not owned here); SetCaption drops it.
    ZpObject* GetCaptionContent() const { return mCaptionContent.Get(); }
    void SetCaptionContent(ZpObject* content);
    const ZpString& GetHelpText() const { return mHelpText; }
    void SetHelpText(const ZpString& text);
    int32_t GetControlType() const { return mControlType; }
    void SetControlType(int32_t type);
    void SetButtonLook(bool on);
    int32_t GetFont() const { return mFont; }
    void SetFont(int32_t font);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return HasFlag(kEnabled); }
    void SetVisible(bool visible);
    bool IsVisible() const { return HasFlag(kVisible); }
    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const { return HasFlag(kCollapsed); }
    // Adds other to this control's collapse ring.
    void JoinCollapseRing(ZpControl* other);
    // Help records: a visible child adds its record to its parent's help text, or (as a
    // container) the text assembled from its own children.
    bool IsHelpItem() const { return mHelpItem; }
    void SetHelpItem(bool on) { mHelpItem = on; }
    bool IsHelpContainer() const { return mHelpContainer; }
    void SetHelpContainer(bool on) { mHelpContainer = on; }
    ZpControl* GetCompanion() const { return mCompanion; }
    void SetCompanion(ZpControl* control) { mCompanion = control; }

    // ---- geometry ----
    int32_t GetPosX() const { return mPosX; }
    int32_t GetPosY() const { return mPosY; }
    void SetPosition(int32_t x, int32_t y);
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    // The current size, the collapsed size where collapsed and set.
    ZpSize GetShownSize() const;
    void SetSize(int32_t width, int32_t height);
    void GetMinimalSizeStored(int32_t& width, int32_t& height) const { width = mMinWidth, height = mMinHeight; }
    void SetMinimalSizeStored(int32_t width, int32_t height) { mMinWidth = width, mMinHeight = height; }
    void SetMaximalSize(int32_t width, int32_t height) { mMaxWidth = width, mMaxHeight = height; }
    // The interactive resizing bound: the maximal size in a stretchable direction, else minimal.
    ZpSize GetMaximalSize() const;
    void SetMinimalClientSize(int32_t width, int32_t height) { mMinClientWidth = width, mMinClientHeight = height; }
    int32_t GetMinimalClientWidth() const { return mMinClientWidth; }
    int32_t GetMinimalClientHeight() const { return mMinClientHeight; }
    void SetCollapsedSize(int32_t width, int32_t height) { mCollapsedWidth = width, mCollapsedHeight = height; }
    int32_t GetCollapsedWidth() const { return mCollapsedWidth; }
    int32_t GetCollapsedHeight() const { return mCollapsedHeight; }
    void SetScrollOffset(int32_t x, int32_t y) { mScrollX = x, mScrollY = y; }
    int32_t GetOriginX() const { return mOriginX; }
    int32_t GetOriginY() const { return mOriginY; }
    int32_t GetOffsetX() const;
    int32_t GetOffsetY() const;
    ZpRect GetRectInParent() const;
    const ZpRect& GetActiveRect() const { return mActiveRect; }
    const ZpRect& GetClientRect() const { return mClientRect; }
    const ZpRect& GetVisibleRect() const { return mVisibleRect; }
    // The client rectangle before the layouts took their parts: the area the children are placed in.
    const ZpRect& GetLayoutArea() const { return mClientRectBeforeLayouts; }
    void SetLayoutRatio(int32_t x, int32_t y) { mLayoutRatioX = x, mLayoutRatioY = y; }
    int32_t GetLayoutRatioX() const { return mLayoutRatioX; }
    int32_t GetLayoutRatioY() const { return mLayoutRatioY; }
    void SetLayoutBorder(int32_t x, int32_t y) { mLayoutBorderX = x, mLayoutBorderY = y; }
    int32_t GetLayoutBorderX() const { return mLayoutBorderX; }
    int32_t GetLayoutBorderY() const { return mLayoutBorderY; }
    uint8_t GetLayoutPlacement() const { return mLayoutPlacement; }
    void SetLayoutPlacement(uint8_t placement) { mLayoutPlacement = placement; }
    uint32_t GetLayoutSpace() const { return mLayoutSpace; }
    void SetLayoutSpace(uint32_t space) { mLayoutSpace = space; }
    ZpControl* GetClientLayoutControl() const { return mClientLayoutChild; }
    void SetClientLayoutControl(ZpControl* child);
    // Places the client-layout child inside client by its placement, ratio and border.
    void PlaceInCell(ZpControl* child, const ZpRect& cell);
    int32_t ScaleWidth(int32_t value) const;
    int32_t ScaleHeight(int32_t value) const;

    bool IsShown() const;
    void UpdateVisibleRects();
    void ComputeMinimalSizes();
    // Outer size of a plastic control in the other direction.
    int32_t ComputePlasticOuterSize(int32_t direction, int32_t outerSize);

    // ---- repainting ----
    void Invalidate();
    // A part of the control (control coordinates).
    void InvalidateRect(const ZpRect& rect);
    void UpdateWindow();
    // The two passes of a window repaint: hand the pending rectangles down, then paint.
    void CollectPaintRects(const ZpRect* rect);
    // Calls paint(control, rectangle in control coordinates) for every control that repaints, in
    // painting order.
    template <class Paint>
    void PaintTree(Paint&& paint);
    bool HasPendingRepaint() const { return mPendingMark != 0; }
    const ZpRect& GetPendingRect() const { return mPendingRect; }
    // Extends the pending repaint rectangle (control coordinates); false when rect lay in it already.
    bool AddPendingRect(const ZpRect& rect);
    // Handlers called after each control painted.
    ZpOnNotifyCallback& GetPaintedCallback() { return mPaintedCallback; }
    // Handlers called with the control once LoadState applied a saved value (value controls, edits).
    ZpOnNotifyCallback& GetStateLoadedCallback() { return mNotifyCallback; }

    // ---- routing, focus, mouse ----
    int32_t DispatchEvent(const ZpSystemEvent& event);
    bool SetFocus();
    void FocusNext();
    void FocusPrevious();
    ZpControl* NextFocusable();
    ZpControl* PreviousFocusable();
    bool CanFocus() const;
    bool HasFocus() const;
    bool HasFocusWithin() const;
    bool IsEnabledInTree() const;
    ZpControl* GetFocusedControl() const { return mRoot->mFocused; }
    // Rebuilds the window's tab ring in pre-order.
    void BuildTabOrder();
    ZpControl* GetNextInTabOrder() const { return mNextTab; }
    ZpControl* GetPreviousInTabOrder() const { return mPreviousTab; }
    void CaptureMouse();
    void ReleaseMouse();
    bool IsCapturing() const;
    void SetHoverChild(ZpControl* child);
    void UpdateHover(int32_t x, int32_t y, ZpControl* child);
    void RefreshHover();
    bool ContainsPoint(int32_t x, int32_t y);
    ZpControl* ChildAt(int32_t x, int32_t y);
    ZpControl* DeepestChildAt(int32_t x, int32_t y);
    ZpPoint GetCursorPosition();
    void UpdateCursor(int32_t x, int32_t y);
    void RefreshCursor();
    void RegisterKeyHandler(ZpControl* control);
    void UnregisterKeyHandler(ZpControl* control);
    int32_t GetKeyHandlerCount() const { return static_cast<int32_t>(mKeyHandlers.size()); }
    // Starts (positive interval) or stops this control's timer.
    void SetTimer(int32_t milliseconds);
    void StopTimer() { SetTimer(0); }
    ZpOnClickEvent& GetClickEvent() { return mClickEvents[0]; }
    ZpOnClickEvent& GetRightClickEvent() { return mClickEvents[1]; }
    ZpOnClickEvent& GetMiddleClickEvent() { return mClickEvents[2]; }
    ZpOnClickEvent& GetDoubleClickEvent() { return mClickEvents[3]; }
    ZpOnClickEvent& GetRightDoubleClickEvent() { return mClickEvents[4]; }
    ZpOnClickEvent& GetMiddleDoubleClickEvent() { return mClickEvents[5]; }
    ZpOnClickEvent& GetPressEvent() { return mClickEvents[6]; }
    ZpOnNotifyEvent& GetNotifyEvent() { return mNotifyEvent; }
    ZpOnKeyboardShortcut& GetKeyboardShortcuts() { return mShortcuts; }

    // ---- windows ----
    // Makes this root a top-level window: tree lock, descriptor, system window.
    void CreateWindow(ZpControl* owner, bool inTaskbar);
    // The dialogs' form: the owner window's own style, title, position (unscaled) and a size in
    // style units (scaled, at least 1 x 1); movable and resizable both ways.
    void CreateWindow(ZpControl* owner, const ZpString& title, bool inTaskbar, ZpPoint position, ZpSize size);
    // Shows a top-level window without a modal loop, activates it and paints it at once.
    void ShowWindow();
    // Lets the window system handle the calling thread's pending messages (bounded, see
    // ZpWindowSystem::PumpMessages).
    void PumpMessages();
    // A shown window that blocks input counts as a modal window for its owner chain (mouse, keys,
    // activation) without running a modal loop of its own.
    bool BlocksInput() const { return mBlocksInput; }
    void SetBlocksInput(bool on) { mBlocksInput = on; }
    // The style set on this control itself (null: the root's or the default one).
    ZpStyle* GetOwnStyle() const { return mStyle; }
    bool HasSystemWindow() const { return HasFlag(kHasSystemWindow); }
    void ShowWindowTree();
    void HideWindow();
    void CloseWindow();
    // Embeds this root's window as a child of a foreign window (a host's HWND) at its top left
    // corner, or makes it a top-level window again with 0.
    void SetParentWindow(uintptr_t foreignHandle);
    void RelayoutWindow();
    void Relayout();
    void FetchWindowRect(bool sizeChanged);
    void SetWindowRect(const ZpRect& rect);
    void EndModal(int32_t result);
    int32_t GetModalResult() const { return mModalResult; }
    void SetModalResult(int32_t result) { mModalResult = result; }
    // A window that saves its state only when its modal result is none (0) or ok (1): a run ended
    // with cancel leaves the stored state as it was.
    void SetSavesAcceptedStateOnly(bool on) { mSavesAcceptedStateOnly = on; }
    bool SavesAcceptedStateOnly() const { return mSavesAcceptedStateOnly; }
    ZpControl* GetOwner() const { return mOwner; }
    void SetOwner(ZpControl* owner);
    const std::vector<ZpControl*>& GetOwnedWindows() const { return mOwnedWindows; }
    ZpControl* FindShownModalOwned();
    ZpControl* FindBlockingModal();
    bool IsInputAllowed();
    void ActivateWindow();
    bool IsMaximized();
    void Maximize();
    void Restore();
    void Minimize();
    bool CanMinimize();
    bool DragWindow(int32_t x, int32_t y);
    bool EndWindowDrag(int32_t x, int32_t y);
    ZpRect ComputeResizeRect(int32_t x, int32_t y);
    bool CanMoveWindow() const { return HasFlag(kMovable) && !HasFlag(kEmbedded); }
    void SetResizeBorder(int8_t width) { mFrameGrabWidth = width; }
    void OnCloseButton();
    // Restores a maximized window, maximizes any other.
    void OnMaximizeButton();
    void OnMinimizeButton();
    // The help of the window; with Ctrl, Alt and Shift held the lists layer's handler exports the
    // help documents instead. Without a handler: the window's help.
    void OnHelpButton();
    using HelpButtonHandler = void (*)(ZpControl* window);
    static void SetHelpButtonHandler(HelpButtonHandler handler);
    void OnCollapseButton();
    void OnCaptionDoubleClick();
    ZpRect GetScreenWorkArea(ZpControl* control);
    void MoveToScreenCenter();
    void MoveToScreenPosition(ZpPoint point);
    void OnHidden();

    // ---- window state files ----
    // "{name}.winstate" in the state folder, the name reduced to letters, digits, "-", "_" and " "
    // (anything else becomes "_"). Empty for a window whose name was generated: such names depend
    // on creation order, so their files would be read by unrelated windows.
    ZpString GetStateFileName() const;
    // Both catch every ZpException; the caller learns nothing. Load: true when a file was applied.
    void SaveStateFile();
    bool LoadStateFile();

protected:
    void PrepareDelete() override { WithdrawFromDelivery(); }
    // Routing steps around OnEvent.
    void BeforeOnEvent(const ZpSystemEvent& event);
    int32_t AfterOnEvent(const ZpSystemEvent& event, int32_t result);
    int32_t OwnHandling(const ZpSystemEvent& event);
    int32_t ProcessShortcuts(const ZpSystemEvent& event, uint8_t phase, bool post);
    void RepaintIfHot();
    void PostClick(ZpOnClickEvent& event, const ZpSystemEvent& source);
    void DispatchSimple(int32_t type);

private:
    friend class ZpLayout;
    void MeasureMinimal(bool recursive, int32_t& mw, int32_t& mh);
    void ArrangeSelf();
    void UnlinkFromTabRing();
    void ClearPointersTo(ZpControl* gone);
    template <class Paint>
    void PaintTreeLocked(Paint& paint);
    void PaintedOne();

    uint64_t mFlags = 0;
    ZpFixedHashMap<16> mProperties;
    ZpString mName;
    ZpStyle* mStyle = nullptr;
    ZpList<ZpControl> mChildren;
    ZpControl* mRoot;
    std::vector<ZpControl*> mKeyHandlers;
    ZpControl* mParent;
    ZpControl* mPreviousTab = nullptr;
    ZpControl* mNextTab = nullptr;
    int32_t mPosX = 0;
    int32_t mPosY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mMinWidth = 0;
    int32_t mMinHeight = 0;
    int32_t mMaxWidth = kMaxSize;
    int32_t mMaxHeight = kMaxSize;
    int32_t mMinClientWidth = 0;
    int32_t mMinClientHeight = 0;
    int32_t mCollapsedWidth = 0;
    int32_t mCollapsedHeight = 0;
    int32_t mScrollX = 0;
    int32_t mScrollY = 0;
    int32_t mOriginX = 0;
    int32_t mOriginY = 0;
    ZpRect mActiveRect;
    ZpRect mClientRect;
    ZpRect mClientRectBeforeLayouts;
    ZpRect mVisibleRect;
    float mAspectFactor = 1.0f;
    ZpControl* mCollapseRing = nullptr;
    uint32_t mLayoutSpace = 0;
    int32_t mLayoutRatioX = 100;
    int32_t mLayoutRatioY = 100;
    int32_t mLayoutBorderX = 0;
    int32_t mLayoutBorderY = 0;
    ZpControl* mClientLayoutChild = nullptr;
    ZpList<ZpLayout> mLayouts;
    ZpLayout* mPlacingLayout = nullptr;
    uint8_t mLayoutPlacement = 1;
    ZpRect mPendingRect;
    ZpRect mPaintRect;
    uint8_t mPendingMark = 0;
    uint8_t mPaintMark = 0;
    ZpString mCaption;
    ZpHeldPointer mCaptionContent;
    int32_t mCaptionType = 0;
    int32_t mControlType = 4;
    int32_t mFont = 0;
    uint8_t mCaptionButtons = 15;
    ZpList<ZpCaptionButton> mCaptionButtonList;
    ZpString mHelpText;
    ZpOnClickEvent mClickEvents[7];
    ZpOnNotifyEvent mNotifyEvent;
    ZpOnNotifyCallback mNotifyCallback;
    ZpOnNotifyCallback mPaintedCallback;
    ZpOnKeyboardShortcut mShortcuts;
    ZpControl* mFocused = nullptr;
    ZpControl* mFocusChild = nullptr;
    ZpControl* mCompanion = nullptr;
    ZpControl* mHoverChild = nullptr;
    ZpControl* mCaptureChild = nullptr;
    std::atomic<int32_t> mModalResult{0};
    bool mSavesAcceptedStateOnly = false;
    ZpControl* mOwner = nullptr;
    std::vector<ZpControl*> mOwnedWindows;
    int8_t mFrameGrabWidth = 6;
    uint8_t mDragEdges = 0;
    int32_t mDragX = 0;
    int32_t mDragY = 0;
    int32_t mDragWidth = 0;
    int32_t mDragHeight = 0;
    ZpERWLock* mTreeLock = nullptr; // owns (on a root)
    uint32_t mId;
    std::atomic<int32_t> mDeliveries{0}; // holds (DeliveryHold) of this control
    int32_t mTimerInterval = 0;
    bool mHelpItem = true;
    bool mHelpContainer = false;
    bool mBlocksInput = false;
};

// The folder of window state files; empty (the default) means the module's user data folder.
void ZpSetWindowStateFolder(const ZpString& folder);

// Reads an XML boolean or integer: optional "-", decimal digits up to the first other character;
// anything else reads 0.
int32_t ZpReadXmlInteger(const ZpString& text);
// The attribute's value when the item has it; false (value unchanged) when not.
bool ZpFindXmlAttribute(ZpXmlItem& item, const char* name, ZpString& value);
// The attribute read by ZpReadXmlInteger when the item has it.
bool ZpFindXmlInteger(ZpXmlItem& item, const char* name, int32_t& value);

template <class Paint>
void ZpControl::PaintTree(Paint&& paint)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    PaintTreeLocked(paint);
}

template <class Paint>
void ZpControl::PaintTreeLocked(Paint& paint)
{
    if (!IsShown())
        return;
    if (mPaintMark != 0)
    {
        ZpRect r(std::max(mPaintRect.left, mVisibleRect.left), std::max(mPaintRect.top, mVisibleRect.top),
                 std::min(mPaintRect.right, mVisibleRect.right), std::min(mPaintRect.bottom, mVisibleRect.bottom));
        mPaintMark = 0;
        if (!r.IsEmpty())
            paint(*this, r);
    }
    for (ZpControl* child : mChildren)
        child->PaintTreeLocked(paint);
    PaintedOne();
}
