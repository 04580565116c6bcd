#pragma once
// Buttons: push, toggle and radio-group buttons with a content face, the repeater that clicks
// while held, the large button with an icon, title and explanation, the colour swatch buttons and
// the description of a caption-bar button.

#include "graphics/zp_color.h"
#include "gui/controls/zp_control_content.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_caption_button.h"
#include "gui/window/zp_storage_ref.h"

class ZpButton : public ZpControlContent
{
public:
    // The standard dialog buttons.
    enum Kind : int32_t
    {
        kOk,
        kCancel,
        kClose,
        kYes,
        kNo,
        kProcess,
    };

    // The XML creator's form: an empty content, centred.
    ZpButton(ZpControl* parent, const ZpString& name);
    ZpButton(ZpControl* parent, const ZpString& name, const ZpContent& content);
    template <class T>
    ZpButton(ZpControl* parent, const ZpString& name, const ZpContent& content, T* target,
             void (T::*handler)(const ZpOnClickParams&))
        : ZpButton(parent, name, content)
    {
        mClickEvent.Connect(target, handler);
    }
    // A translated caption with a standard icon and the kind's modal value.
    ZpButton(ZpControl* parent, const ZpString& name, Kind kind);
    ~ZpButton() override;

    // "switchable", "unswitchable", "switched", "switchedvalue", "unswitchedvalue", "modalvalue",
    // "showbackground" after the content attributes.
    void LoadFromXml(ZpXmlItem& item) override;
    // The pressed bit while switched on or pressed by mouse or key.
    int32_t GetVisualState() override;
    void DrawFrame(ZpDrawer& drawer) override;
    // As default button: Enter anywhere in the window.
    int32_t OnUnhandledEvent(const ZpSystemEvent& event) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;
    // Every content the button gets is centred.
    void ContentChanged(ZpContent& holder) override;
    // The switched content while switched on (once one was set), else the content.
    ZpContent GetContent() override;

    // Points in window coordinates. Click: toggles a switchable button (and notifies), posts the
    // click event, ends the modal loop with the modal value.
    virtual void Click(int32_t x, int32_t y);
    virtual void OnMousePress(int32_t x, int32_t y);
    // Clicks when the point lies on the button.
    virtual void OnMouseRelease(int32_t x, int32_t y);
    virtual void OnKeyPress(int32_t x, int32_t y);
    virtual void OnKeyRelease(int32_t x, int32_t y);

    // Bold, and pressed by Enter that no other control consumed.
    void SetDefault();
    bool IsDefault() const { return mDefault; }
    void SetSwitched(bool on);
    bool IsSwitched();
    void SetSwitchedRef(const ZpStorageRef<bool>& state);
    void SetSwitchable(bool on) { mSwitchable = on; }
    void SetUnswitchable(bool on) { mUnswitchable = on; }
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    void SetSwitchedContent(const ZpContent& content);
    // Joins the radio group whose selection lives in groupValue, in the ring of member (null:
    // a new ring of this button alone). A group's buttons switch when clicked.
    void JoinGroup(int32_t* groupValue, ZpButton* member);
    int32_t GetModalValue() const { return mModalValue; }
    void SetModalValue(int32_t value) { mModalValue = value; }
    // The style colour index of the highlight of a button without background.
    void SetHighlightColorIndex(int32_t index) { mHighlightColorIndex = index; }
    bool IsPressedByMouse() const { return mPressedByMouse; }
    bool IsPressedByKey() const { return mPressedByKey; }
    // The button's own click event (beside the control's).
    ZpOnClickEvent& GetButtonClickEvent() { return mClickEvent; }

private:
    void LeaveGroup();

    ZpContent mSwitchedContent;
    int32_t mModalValue = 0;
    bool mOwnSwitched = false;
    bool* mSwitched = &mOwnSwitched;
    int32_t* mGroupValue = nullptr;
    int32_t mSwitchedValue = 0;
    int32_t mUnswitchedValue = -1;
    ZpButton* mNextInGroup = nullptr;
    int32_t mHighlightColorIndex = 1;
    ZpOnClickEvent mClickEvent;
    bool mSwitchable = false;
    bool mUnswitchable = false;
    bool mHasSwitchedContent = false;
    bool mPressedByMouse = false;
    bool mPressedByKey = false;
    bool mDefault = false;
};

// Clicks on the press, then after 200 ms and at intervals shrinking by a tenth down to 40 ms while
// held.
class ZpRepeaterButton : public ZpButton
{
public:
    static constexpr int32_t kFirstDelay = 200;
    static constexpr int32_t kMinimumInterval = 40;

    ZpRepeaterButton(ZpControl* parent, const ZpString& name);
    ZpRepeaterButton(ZpControl* parent, const ZpString& name, const ZpContent& content);

    void OnTimer() override;
    void OnMousePress(int32_t x, int32_t y) override;
    void OnMouseRelease(int32_t x, int32_t y) override;
    void OnKeyPress(int32_t x, int32_t y) override;
    void OnKeyRelease(int32_t x, int32_t y) override;
    int32_t GetCurrentInterval() const { return mInterval; }

private:
    void Press(int32_t x, int32_t y);
    void Release();

    int32_t mInterval = kFirstDelay;
};

// A large button: an icon cell (icon: a standard icon, -1 none), a bold title and an explanation.
class ZpButtonWithInfo : public ZpButton
{
public:
    ZpButtonWithInfo(ZpControl* parent, const ZpString& name, const ZpString& title, const ZpString& info,
                     int32_t icon);
    // The styled text of the face.
    static ZpString BuildMarkup(const ZpString& title, const ZpString& info, int32_t icon);
};

// A colour swatch bound to a colour.
class ZpColorButton : public ZpButton
{
public:
    ZpColorButton(ZpControl* parent, const ZpString& name);
    ZpColorButton(ZpControl* parent, const ZpString& name, const ZpStorageRef<ZpColor>& color);

    // "color" (eight hexadecimal digits red, green, blue, alpha) after the button's attributes.
    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void DrawContent(ZpDrawer& drawer) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    void SetColorRef(const ZpStorageRef<ZpColor>& color);
    ZpColor GetColor();

    // "rrggbbaa" in lower case; parsing takes up to eight hexadecimal digits (false: none).
    static ZpString FormatColor(ZpColor color);
    static bool ParseColor(const ZpString& text, ZpColor& color);

private:
    ZpColor mOwnColor{128, 128, 128, 255};
    ZpColor* mColor = &mOwnColor;
};

// Opens the colour editor when clicked. The editor dialog belongs to a higher layer, which
// registers it with ZpSetColorSelectDialog; without one the click changes nothing.
using ZpColorSelectDialog = bool (*)(ZpControl* owner, const ZpString& title, ZpColor& color);
void ZpSetColorSelectDialog(ZpColorSelectDialog dialog);

class ZpColorSelectButton : public ZpColorButton
{
public:
    using ZpColorButton::ZpColorButton;
    // Clicks, then edits the colour in "Select a color": OK keeps the choice, Cancel restores the
    // colour held before; both notify.
    void Click(int32_t x, int32_t y) override;
};

// "button", "repeaterbutton", "colorselectbutton".
void ZpRegisterButtonControls();
