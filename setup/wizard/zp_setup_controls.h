#pragma once
// Controls only the setup program uses: the panel painted with a vertical two-colour gradient and
// optional one-pixel border lines, its dark variant, the header line of a wizard page, and the
// dialog that picks a directory.
#include "gui/controls/zp_statics.h"
#include "gui/lists/files/zp_directory_tree.h"
#include "graphics/zp_color.h"

class ZpButton;
class ZpEdit;
class ZpListBox;

class ZpPanelGradient : public ZpContainer
{
public:
    ZpPanelGradient(ZpControl* parent, const ZpString& name);
    void DrawContent(ZpDrawer& drawer) override;

    // Style colour indexes of the ends, used while the explicit colour is transparent.
    int32_t mTopColorIndex = 3;
    int32_t mBottomColorIndex = 4;
    ZpColor mTopColor;
    ZpColor mBottomColor;
    // Style colour indexes of the lines; -1: no line.
    int32_t mLeftLine = -1;
    int32_t mRightLine = -1;
    int32_t mTopLine = -1;
    int32_t mBottomLine = -1;
    // Brightness of the top colour, the bottom colour and the left, right, top and bottom lines.
    float mBrightness[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// Dark grey to black with every style.
class ZpPanelGradientBlack : public ZpPanelGradient
{
public:
    ZpPanelGradientBlack(ZpControl* parent, const ZpString& name);
};

// The header line of a page: the text as styled text in the accent colour, or nothing.
class ZpStaticHeader : public ZpStaticMultiLine
{
public:
    ZpStaticHeader(ZpControl* page, const ZpString& name, const ZpString& text);
    void SetText(const ZpString& text);
};

// Shows a folder and its subfolders: choosing a subfolder (or "..") opens it; OK ends with result 1
// and the shown folder.
class ZpDirectoryDialog : public ZpControl
{
public:
    ZpDirectoryDialog(const ZpString& name, const ZpString& caption);
    // Shows path, or the nearest existing folder above it.
    void OpenPath(const ZpString& path);
    ZpString GetPath() const { return mPath; }
    void OnFolderChosen(const ZpOnNotifyParams& params);

private:
    ZpString mPath;
    ZpDirectoryTreeControl* mTree = nullptr;
    ZpContainer* mCustom = nullptr;
};
