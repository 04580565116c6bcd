#pragma once
// Controls that show and edit a typed value: the tracker (a horizontal slider, optionally over an
// interval of two values), the knob and the switcher (a value with a small set of choices and two
// arrow buttons). The control holds a pointer to the value, which keeps the number; the control
// turns input into calls on the value, shows the value's display text as its caption and posts its
// notify event after every change the user made.

#include "gui/controls/zp_control_content.h"
#include "gui/window/values/zp_content_data.h"

#include <cstdint>
#include <vector>

class ZpRepeaterButton;
class ZpValue;

// The dialogs and menus of a later layer, reached through hooks it installs at start-up. Both run
// their modal loops with no lock held.
//
// Text entry: shows the prompt with text as the editable text (every character accepted, not
// masked, with a Cancel button) in a dialog owned by parent; true and the entered text on OK.
using ZpValueTextEntryHook = bool (*)(ZpControl& parent, const ZpContent& prompt, ZpString& text);
void ZpSetValueTextEntryHook(ZpValueTextEntryHook hook);
// Choices menu: shows the items (command id = index) modally at the mouse position for owner, in
// columns (0: the menu's choice); the chosen index, or a negative number when cancelled.
using ZpChoicesMenuHook = int32_t (*)(ZpControl& owner, const std::vector<ZpContent>& items, int32_t columns);
void ZpSetChoicesMenuHook(ZpChoicesMenuHook hook);

class ZpControlValue : public ZpControlContent
{
public:
    // owns...: the value is destroyed with the control (and before it is replaced from XML).
    ZpControlValue(ZpControl* parent, const ZpString& name, ZpValue* value, bool ownsValue, ZpValue* secondValue,
                   bool ownsSecondValue);
    ~ZpControlValue() override;

    // The base and content attributes, then the sub-elements "value" and "maxvalue" as new owned
    // values (a "type" without a creator gives no value).
    void LoadFromXml(ZpXmlItem& item) override;
    void UpdateVisibleRect() override;
    // Rebuilds the caption from the values (an interval in order first), then invalidates.
    void Repaint() override;
    // The base, then the value's attribute; the second value's in the sub-element "MaxValue".
    bool SaveState(ZpXmlItem& item) override;
    // As SaveState; missing attributes give the defaults. Calls the state-loaded callback, posts
    // nothing.
    void LoadState(ZpXmlItem& item) override;

    // Each changes the first value (second: the second one); on a change Repaint and PostNotify.
    void AddSteps(int32_t count, bool second);
    void AddScaledSteps(int32_t count, int32_t exponent, bool second);
    // Both values.
    void SetDefault();
    // x clamped to 0..1.
    void Set01(double x, bool second);

    ZpValue* GetValue() const { return mValue; }
    ZpValue* GetSecondValue() const { return mSecondValue; }
    // Replaces a value (the previous one destroyed when owned), then Repaint.
    void SetValue(ZpValue* value, bool owns);
    void SetSecondValue(ZpValue* value, bool owns);

protected:
    // The value a change goes to: the second one when asked for and present, else the first.
    ZpValue* Target(bool second) const { return second && mSecondValue != nullptr ? mSecondValue : mValue; }
    // Repaint and PostNotify when changed.
    void Changed(bool changed);
    // Asks for a new text of the value (the first, or the second when asked for and present).
    void EnterText(bool second);
    // Key down End, Home (to the ends) and the arrows (one step; Alt: the second value); their key
    // up swallowed. False for other keys.
    bool HandleValueKey(const ZpSystemEvent& event);
    // Moves the mouse pointer back to the anchor (control coordinates); false when it could not.
    bool HoldPointerAt(int32_t x, int32_t y);

private:
    void DestroyOwnedValues();

    ZpValue* mValue;
    ZpValue* mSecondValue;
    bool mOwnsValue;
    bool mOwnsSecondValue;
};

class ZpTracker : public ZpControlValue
{
public:
    ZpTracker(ZpControl* parent, const ZpString& name, ZpValue* value = nullptr, bool ownsValue = false,
              ZpValue* secondValue = nullptr, bool ownsSecondValue = false);

    int32_t GetPlasticity() override;
    // The bar between the positions of the values (from 0 with one value), then the caption.
    void DrawFrame(ZpDrawer& drawer) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;

    // The text button's rectangle in control coordinates (empty when not shown).
    ZpRect GetTextButtonRect();
    // The style's value (unclamped) for x in control coordinates.
    double ValueFromX(int32_t x);
    void SetTextEntryEnabled(bool on) { mTextEntryEnabled = on; }
    void SetTextButtonShown(bool on) { mTextButtonShown = on; }
    bool IsRelativeDragActive() const { return mRelativeDrag; }
    bool IsAbsoluteDragActive() const { return mAbsoluteDrag; }

private:
    bool WantsTextEntry(int32_t x, int32_t y, uint8_t modifiers);

    int32_t mAnchorX = 0;
    int32_t mAnchorY = 0;
    // Whether the button went down on this control (its release belongs to it).
    bool mLeftDown = false;
    bool mRightDown = false;
    bool mAbsoluteDrag = false;
    bool mRelativeDrag = false;
    bool mTextEntryEnabled = true;
    bool mTextButtonShown = true;
};

class ZpRotator : public ZpControlValue
{
public:
    // Steps per pixel of a drag without and with Ctrl.
    static constexpr int32_t kStepsPerPixel = 4;
    static constexpr int32_t kFineStepsPerPixel = 1;

    ZpRotator(ZpControl* parent, const ZpString& name, ZpValue* value = nullptr, bool ownsValue = false);

    // The knob at the value's position in the knob rectangle.
    void DrawFrame(ZpDrawer& drawer) override;
    // The caption below the knob (over it when there is no room below).
    void DrawContent(ZpDrawer& drawer) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;

    void SetTextEntryEnabled(bool on) { mTextEntryEnabled = on; }
    bool IsDragging() const { return mDragging; }
    // Where the knob is drawn (control coordinates): the top part above the value text.
    ZpRect GetKnobRect(ZpDrawer& drawer);

private:
    int32_t mAnchorX = 0;
    int32_t mAnchorY = 0;
    bool mLeftDown = false;
    bool mDragging = false;
    bool mTextEntryEnabled = true;
};

class ZpSwitcher : public ZpControlValue
{
public:
    // Values with more choices than this get no menu: a numeric range never builds millions of
    // items.
    static constexpr int32_t kMaxChoices = 256;

    ZpSwitcher(ZpControl* parent, const ZpString& name, ZpValue* value = nullptr, bool ownsValue = false);

    int32_t GetPlasticity() override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    // "link" while there are choices.
    int32_t GetCursor(int32_t x, int32_t y) override;

    // A value, no second value, and 1 to kMaxChoices choices.
    bool HasChoices();
    // The menu of every choice; whether the value changed.
    bool ShowChoicesMenu();
    // The menu's items (empty without choices).
    std::vector<ZpContent> BuildChoices();
    void OnIncrease(const ZpOnClickParams& params);
    void OnDecrease(const ZpOnClickParams& params);

    ZpRepeaterButton* GetIncreaseButton() const { return mIncrease; }
    ZpRepeaterButton* GetDecreaseButton() const { return mDecrease; }

private:
    ZpRepeaterButton* mIncrease; // a child
    ZpRepeaterButton* mDecrease; // a child
};

// Registers "tracker", "rotator", "switcher" and "progressbar" with the XML loader.
void ZpRegisterValueControls();
