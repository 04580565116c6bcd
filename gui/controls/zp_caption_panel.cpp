/*
 * Gives a control a panel of caption buttons and passes their clicks on to the control or to the
 * button's description. The textured style obtains a ControlCaptionInstance for a control through
 * MakeInstance. Update lays the panel out afresh for a visible caption but keeps the buttons made
 * earlier, hiding standard ones that are not wanted. Standard buttons sit in slots of the
 * instance; the others sit in a tag held by their description, and the button's properties point
 * back to that description for the click handler.
 */
#include "gui/controls/zp_caption_panel.h"

#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_caption_button.h"

#include <algorithm>

namespace {

ZpContent IconOf(ZpStdIcon icon)
{
    ZpContent content;
    content.Edit().SetStdIcon(static_cast<int32_t>(icon));
    return content;
}

ZpTexturedStyle::CaptionInstance* MakeInstance(ZpControl& control)
{
    return new ZpTexturedStyle::ControlCaptionInstance(control);
}

} // namespace

ZpTexturedStyle::ControlCaptionInstance::ControlCaptionInstance(ZpControl& control)
    : mControl(&control)
{
    mPanel = new ZpPanel(&control, ZpString("CaptionPanel"), false);
    mPanel->SetControlType(static_cast<int32_t>(ZpControlType::kEmpty));
    mPanel->SetFlag(ZpControl::kEnableSaveState, false);
    mPanel->SetFlag(ZpControl::kOverlay, true);
    mPanel->SetFlag(ZpControl::kFixedPosition, true);
    mPanel->SetFlag(ZpControl::kHelpEnabled, false);
    // The style's, not the content's: a clearing of the control's children (DeleteChildren) leaves
    // it to ForgetControl, which deletes it once.
    mPanel->SetFlag(ZpControl::kPermanent, true);
    mPanel->GetDoubleClickEvent().Connect(this, &ControlCaptionInstance::OnDoubleClick);
}

// The panel is the control's child: the style's ForgetControl deletes it before the instance.
ZpTexturedStyle::ControlCaptionInstance::~ControlCaptionInstance() = default;

// Null until Update has first wanted the button; after that the pointer stays, even while the
// button is hidden.
ZpButton* ZpTexturedStyle::ControlCaptionInstance::GetStandardButton(CaptionButton which) const
{
    switch (which)
    {
    case CaptionButton::kClose: return mClose;
    case CaptionButton::kMaximize: return mMaximize;
    case CaptionButton::kMinimize: return mMinimize;
    case CaptionButton::kCollapse: return mCollapse;
    case CaptionButton::kHelp: return mHelp;
    }
    return nullptr;
}

void ZpTexturedStyle::ControlCaptionInstance::Update(ZpTexturedStyle& style, ZpControl& control)
{
    const CaptionImages* c = control.GetCaptionType() != 0
                                 ? style.GetCaptionImages(control.GetControlType(), control.GetCaptionType())
                                 : nullptr;
    // Without a caption type, or images for it, the panel is only hidden, so its buttons are there
    // for a later call.
    if (c == nullptr)
    {
        mPanel->SetVisible(false);
        return;
    }
    const ZpRect band = style.GetCaptionPanelRect(control);
    mPanel->SetPosition(band.left, band.top);
    // The band includes its right and bottom edges, hence the + 1: 10 to 109 is 100 wide. A
    // reversed band gives 0, not a negative size.
    mPanel->SetSize(std::max(0, band.right - band.left + 1), std::max(0, band.bottom - band.top + 1));
    // The buttons remain and only their places go; AddOrUpdateButton gives each wanted one a new
    // place. Without this, each Update would add another set of layouts.
    mPanel->ClearLayouts();

    mCount = 0;
    CaptionButton shown[5];
    const int32_t n = style.GetStandardCaptionButtons(control, shown);
    auto wanted = [&](CaptionButton which) {
        for (int32_t i = 0; i < n; ++i)
            if (shown[i] == which)
                return true;
        return false;
    };
    AddOrUpdateButton(mClose, wanted(CaptionButton::kClose), ZpString("Close"), IconOf(ZpStdIcon::kClose),
                      &ControlCaptionInstance::OnClose, false);
    AddOrUpdateButton(mMaximize, wanted(CaptionButton::kMaximize), ZpString("Maximize"),
                      IconOf(ZpStdIcon::kMaximize), &ControlCaptionInstance::OnMaximize, false);
    // A click toggles a switchable button by itself, so its state is taken from the control again
    // here. The slot is null until a maximize button was first wanted.
    if (mMaximize != nullptr)
    {
        mMaximize->SetSwitchable(true);
        mMaximize->SetSwitched(control.IsMaximized());
    }
    AddOrUpdateButton(mMinimize, wanted(CaptionButton::kMinimize), ZpString("Minimize"),
                      IconOf(ZpStdIcon::kMinimize), &ControlCaptionInstance::OnMinimize, false);
    AddOrUpdateButton(mCollapse, wanted(CaptionButton::kCollapse), ZpString("Collapse"),
                      IconOf(ZpStdIcon::kCollapse), &ControlCaptionInstance::OnCollapse, false);
    AddOrUpdateButton(mHelp, wanted(CaptionButton::kHelp), ZpString("Help"), IconOf(ZpStdIcon::kHelp),
                      &ControlCaptionInstance::OnHelp, false);

    // Runs from the last description to the first, because the buttons are docked to the right one
    // after another: the first description ends up leftmost.
    for (int32_t i = control.GetCaptionButtonCount() - 1; i >= 0; --i)
    {
        ZpCaptionButton* description = control.GetCaptionButton(i);
        ZpFixedHashMap<8>& held = description->GetHeldObjects();
        // The tag ties one button to its description, so later calls find and reuse the same
        // button. The description owns the tag, whose destructor deletes the button.
        auto* tag = static_cast<SpecialCaptionButtonTag*>(held.FindObject(kCaptionButtonTagKey));
        if (tag == nullptr)
        {
            tag = new SpecialCaptionButtonTag;
            held.Insert(kCaptionButtonTagKey, ZpHeldPointer::Owned(tag));
        }
        // mCount counts the buttons placed so far in this call, standard ones included, so the
        // very first gets no gap.
        const bool gap = mCount != 0 && description->HasFlag(ZpCaptionButton::kGapBefore);
        // A named description names its button (scripts find it by that name).
        ZpString name = description->GetName();
        if (name.IsEmpty())
        {
            name = ZpString("Button");
            name.Append(ZpString::FromInteger(i));
        }
        AddOrUpdateButton(tag->mButton, true, name, description->GetContent(),
                          &ControlCaptionInstance::OnCustomCaptionButtonClick, gap);
        ZpButton* button = tag->mButton;
        ZpFixedHashMap<16>& properties = button->GetProperties();
        // The pointer back is borrowed, as the description already owns the button through its
        // tag. OnCustomCaptionButtonClick looks it up.
        properties.Remove(kCaptionButtonOwnerKey);
        properties.Insert(kCaptionButtonOwnerKey, ZpHeldPointer::Borrowed(description));
        button->SetHelpText(description->GetHelpText());
        button->SetVisible(description->HasFlag(ZpCaptionButton::kVisible));
        button->SetEnabled(description->HasFlag(ZpCaptionButton::kEnabled));
        const bool switchable = description->HasFlag(ZpCaptionButton::kSwitchable);
        button->SetSwitchable(switchable);
        if (switchable)
        {
            button->SetUnswitchable(description->HasFlag(ZpCaptionButton::kUnswitchable));
            // Without a second content the switched button keeps its own (an empty one would
            // blank it while on).
            button->SetSwitchedContent(description->HasFlag(ZpCaptionButton::kUsesSecondContent)
                                           ? description->GetSecondContent()
                                           : description->GetContent());
            button->SetSwitchedRef(ZpStorageRef<bool>(description->GetSwitchedStorage()));
        }
    }
    mPanel->SetVisible(true);
}

// name, content and handler are used only while the slot is empty; an existing button is just
// shown and laid out again. The gap is added first so that it lies before the button in the layout
// order. An unwanted button is hidden, not deleted, and takes no place.
void ZpTexturedStyle::ControlCaptionInstance::AddOrUpdateButton(ZpButton*& slot, bool wanted, const ZpString& name,
                                                                const ZpContent& content, Handler handler, bool gap)
{
    if (!wanted)
    {
        if (slot != nullptr)
            slot->SetVisible(false);
        return;
    }
    if (gap)
        new ZpLayoutOccupyBorder(mPanel, 0, 0, kCaptionGap, 0);
    if (slot != nullptr)
        slot->SetVisible(true);
    else
    {
        slot = new ZpButton(mPanel, name, content);
        slot->SetControlType(static_cast<int32_t>(ZpControlType::kCaptionbutton));
        slot->UpdateMinimalSize();
        slot->SetLayoutRatio(0, slot->GetLayoutRatioY());
        // With both flags off, using a caption button does not take the focus from the control's
        // content.
        slot->SetFlag(ZpControl::kTabStop, false);
        slot->SetFlag(ZpControl::kFocusable, false);
        if (handler != nullptr)
            slot->GetButtonClickEvent().Connect(this, handler);
    }
    (new ZpLayoutRight(mPanel))->AddControl(slot);
    ++mCount;
}

// Click passes the button as sender, which leads to the description. The description's state is
// brought in line before its event is posted, so handlers can read the new state from it; they get
// the description as sender, not the button.
void ZpTexturedStyle::ControlCaptionInstance::OnCustomCaptionButtonClick(const ZpOnClickParams& params)
{
    auto* button = dynamic_cast<ZpButton*>(params.sender);
    if (button == nullptr)
        return;
    auto* description = static_cast<ZpCaptionButton*>(button->GetProperties().FindObject(kCaptionButtonOwnerKey));
    if (description == nullptr)
        return;
    if (description->IsSwitched() != button->IsSwitched())
        description->SetSwitchedRef(ZpStorageRef<bool>(button->IsSwitched()));
    description->SetLoaded(true);
    description->GetClickEvent().Post(params.processor, description, description);
}

// This and the handlers below only pass the event on; the control decides what happens, and it
// must still exist when they run.
void ZpTexturedStyle::ControlCaptionInstance::OnDoubleClick(const ZpOnClickParams&)
{
    mControl->OnCaptionDoubleClick();
}

void ZpTexturedStyle::ControlCaptionInstance::OnClose(const ZpOnClickParams&)
{
    mControl->OnCloseButton();
}

void ZpTexturedStyle::ControlCaptionInstance::OnMaximize(const ZpOnClickParams&)
{
    mControl->OnMaximizeButton();
}

void ZpTexturedStyle::ControlCaptionInstance::OnMinimize(const ZpOnClickParams&)
{
    mControl->OnMinimizeButton();
}

void ZpTexturedStyle::ControlCaptionInstance::OnCollapse(const ZpOnClickParams&)
{
    mControl->OnCollapseButton();
}

void ZpTexturedStyle::ControlCaptionInstance::OnHelp(const ZpOnClickParams&)
{
    mControl->OnHelpButton();
}

ZpTexturedStyle::SpecialCaptionButtonTag::~SpecialCaptionButtonTag()
{
    delete mButton;
}

// The style makes its caption instances through this function, so it has to be installed before
// the first one is needed.
void ZpInstallCaptionPanels()
{
    ZpTexturedStyle::SetCaptionInstanceMaker(&MakeInstance);
}
