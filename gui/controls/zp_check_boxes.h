#pragma once
// Check boxes: a box with a state (0 off, 1 on, 2 grayed for three-state boxes) beside a content,
// kept in the control or in a variable of the caller; groups in which one box is on; the box with
// a bold title and an explanation.

#include "gui/controls/zp_control_content.h"
#include "gui/window/zp_storage_ref.h"

#include <vector>

class ZpBitmap;
class ZpCheckBox;

// The boxes of a group, in the order added; it owns none of them and must not outlive them.
struct ZpCheckBoxGroup
{
    // A box joining a group that has a current box is switched off; else a box that is on becomes
    // the current box.
    void Add(ZpCheckBox* box);
    // The changed box on, every other off.
    void Select(ZpCheckBox* changed);

    std::vector<ZpCheckBox*> boxes;
    ZpCheckBox* current = nullptr;
};

class ZpCheckBox : public ZpControlContent
{
public:
    // The XML creator's form: an empty content, own state 0.
    ZpCheckBox(ZpControl* parent, const ZpString& name);
    ZpCheckBox(ZpControl* parent, const ZpString& name, const ZpContent& content,
               const ZpStorageRef<char>& state = ZpStorageRef<char>());

    // "threestate", "default", "check" (1 when non-zero) after the content attributes.
    void LoadFromXml(ZpXmlItem& item) override;
    // The content's size plus the box's width.
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // The content stands right of the box.
    void AdjustFrameRects(ZpRect& active, ZpRect& client) override;
    // The style's box with the mark of the state (the box's own image when one is set).
    void DrawFrame(ZpDrawer& drawer) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    // "check": the state as "0", "1" or "2"; loading a missing key restores the default state.
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    void SetStateRef(const ZpStorageRef<char>& state);
    int8_t GetState();
    int32_t GetDefaultState() const { return mDefaultState; }
    // Next state (0, 1, 2 for a three-state box, else 0, 1), then notifies.
    void Toggle();
    void SetThreeState(bool on);
    bool IsThreeState() const { return mThreeState; }
    // The own image of a state (null: the style's) and its opacity; other states throw
    // "Invalid checkbox state to get image to.".
    ZpBitmap* GetStateImage(int32_t state, uint8_t& opacity);
    void SetStateImage(int32_t state, ZpBitmap* image, uint8_t opacity);
    ZpCheckBoxGroup* GetGroup() const { return mGroup; }

private:
    friend struct ZpCheckBoxGroup;
    int32_t GetBoxWidth();

    int32_t mDefaultState = 0;
    char mOwnState = 0;
    char* mState = &mOwnState;
    ZpCheckBoxGroup* mGroup = nullptr;
    ZpBitmap* mImages[3] = {}; // off, on, grayed
    uint8_t mOpacities[3] = {255, 255, 255};
    bool mThreeState = false;
};

// A check box whose face is a bold title over an explanation.
class ZpCheckBoxWithInfo : public ZpCheckBox
{
public:
    ZpCheckBoxWithInfo(ZpControl* parent, const ZpString& name, const ZpString& title, const ZpString& info,
                       const ZpStorageRef<char>& state = ZpStorageRef<char>());
};

// "checkbox".
void ZpRegisterCheckBoxControls();
