#pragma once
// ABCD morphing: a square whose corners stand for the preset slots A (top left), B (top right), C
// (bottom left) and D (bottom right); dragging the handle sets every parameter of the product to
// the bilinear blend of its four slot values. OK keeps the blend, anything else restores the
// settings from before the run.

#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"

#include <vector>

class ZpZephaneAudioEffectPlugin;

// A parameter's normalised value in slots A, B, C and D.
struct ZpMorphCorners
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
};

// (1 - x) * ((1 - y) * A + y * C) + x * ((1 - y) * B + y * D).
double ZpMorphBlend(const ZpMorphCorners& corners, double x, double y);

class ZpABCDEditor : public ZpControl
{
public:
    // Takes the snapshot of the current settings and reads the four slots' values, with the
    // settings restored afterwards on every path.
    ZpABCDEditor(ZpControl* owner, ZpZephaneAudioEffectPlugin& plugin);
    ~ZpABCDEditor() override;

    // The blended values into the plug-in: written under the processing lock, then told to the
    // host after it is released.
    void ApplyMorph();
    // Morph position (0..1 each, clamped), then ApplyMorph.
    void MoveTo(double x, double y);
    double GetX() const { return mX; }
    double GetY() const { return mY; }
    bool IsDragging() const { return mDragging; }
    const std::vector<ZpMorphCorners>& GetTable() const { return mTable; }
    // The parameter index of each table row.
    const std::vector<int32_t>& GetParameters() const { return mParameters; }
    // Loads the settings from before the run.
    void RestoreSnapshot();
    ZpXmlItem& GetSnapshotItem() { return mSnapshot; }

    void DrawContent(ZpDrawer& drawer) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;

    // The handle centre in client coordinates.
    ZpPoint GetHandleCentre() const;

private:
    void FillTable();
    bool HitsHandle(int32_t px, int32_t py) const;

    ZpZephaneAudioEffectPlugin& mPlugin;
    double mX = 0.5;
    double mY = 0.5;
    bool mDragging = false;
    // The pointer's offset from the handle's exact position at the press, in pixels.
    double mGrabX = 0.0;
    double mGrabY = 0.0;
    std::vector<ZpMorphCorners> mTable;
    std::vector<int32_t> mParameters;
    ZpXmlItem mSnapshot{ZpString("settings")};
};

// The whole run from the header's "Morph" button: the current slot takes the current settings,
// the editor runs modally, and OK on slots A to D offers to move to slot E. True when the blend
// was kept. Errors are reported under "OnPresetMorph"; the settings from before the run come back
// on every path but OK.
bool ZpRunPresetMorph(ZpZephaneAudioEffectPlugin& plugin, ZpControl* owner);
// The question asked after OK on slot A to D (index 0..3).
ZpString ZpMorphSelectEQuestion(int32_t slot);
