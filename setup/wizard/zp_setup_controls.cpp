#include "setup/wizard/zp_setup_controls.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_edit.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/layouts/zp_layout_side.h"

#include <algorithm>

namespace
{

ZpColor Brighter(ZpColor color, float factor)
{
    auto scale = [factor](uint8_t channel) {
        const float value = float(channel) * factor;
        return uint8_t(std::clamp(value, 0.0f, 255.0f));
    };
    return ZpColor(scale(color.b), scale(color.g), scale(color.r), color.a);
}

} // namespace

ZpPanelGradient::ZpPanelGradient(ZpControl* parent, const ZpString& name)
    : ZpContainer(parent, name)
{
    SetControlType(1);
}

void ZpPanelGradient::DrawContent(ZpDrawer& drawer)
{
    ZpRect r = GetClientRect();
    auto line = [&](int32_t index, float brightness, ZpPoint from, ZpPoint to) {
        ZpColor color;
        drawer.GetStdColor(color, index);
        drawer.MoveTo(from);
        drawer.LineTo(to, Brighter(color, brightness), ZpColorOp::Alphablend);
    };
    if (mLeftLine != -1)
    {
        line(mLeftLine, mBrightness[2], ZpPoint{r.left, r.top}, ZpPoint{r.left, r.bottom});
        ++r.left;
    }
    if (mTopLine != -1)
    {
        line(mTopLine, mBrightness[4], ZpPoint{r.left, r.top}, ZpPoint{r.right, r.top});
        ++r.top;
    }
    if (mRightLine != -1)
    {
        line(mRightLine, mBrightness[3], ZpPoint{r.right, r.top}, ZpPoint{r.right, r.bottom});
        --r.right;
    }
    if (mBottomLine != -1)
    {
        line(mBottomLine, mBrightness[5], ZpPoint{r.left, r.bottom}, ZpPoint{r.right, r.bottom});
        --r.bottom;
    }
    auto end = [&](ZpColor explicitColor, int32_t index, float brightness) {
        ZpColor color = explicitColor;
        if (color.a == 0)
        {
            drawer.GetStdColor(color, index);
            color = Brighter(color, brightness);
        }
        color.a = 255;
        return color;
    };
    if (r.IsEmpty())
        return;
    drawer.FillRectangleGradient(r, end(mTopColor, mTopColorIndex, mBrightness[0]),
                                 end(mBottomColor, mBottomColorIndex, mBrightness[1]), 2, ZpColorOp::Alphablend);
}

ZpPanelGradientBlack::ZpPanelGradientBlack(ZpControl* parent, const ZpString& name)
    : ZpPanelGradient(parent, name)
{
    mTopColor = ZpColor(64, 64, 64, 255);
    mBottomColor = ZpColor(0, 0, 0, 255);
}

ZpStaticHeader::ZpStaticHeader(ZpControl* page, const ZpString& name, const ZpString& text)
    : ZpStaticMultiLine(page, name)
{
    SetText(text);
}

void ZpStaticHeader::SetText(const ZpString& text)
{
    ZpContent content;
    if (!text.IsEmpty())
    {
        ZpFormatter pattern(ZpString("<left><l1><cred>{0}</left><p>"));
        pattern.AddString(text);
        content.Edit().SetSTML(pattern.GetText());
    }
    SetContent(content);
}

ZpDirectoryDialog::ZpDirectoryDialog(const ZpString& name, const ZpString& caption)
    : ZpControl(nullptr, name)
{
    const ZpRect area = GetScreenWorkArea(this);
    CreateWindow(nullptr, caption, false, ZpPoint{0, 0},
                 ZpSize{int32_t((int64_t(area.right) - area.left + 1) / 3), 1});
    SetFlag(kAutoSaveState, false);
    ZpOkCancelRow row;
    row.Create(this, true);
    row.ok->SetModalValue(1);
    mCustom = new ZpContainer(this, ZpString("custom"));
    (new ZpLayoutBottom(this))->AddControl(mCustom);
    // The folders from the drives down, with the file selector's Create, Rename and Delete.
    mTree = new ZpDirectoryTreeControl(this, ZpString("tree"));
    mTree->SetMinimalClientSize(300, 300);
    mTree->SetLayoutRatio(100, 100);
    mTree->AddCommandButtons();
    mTree->GetSelectionChangeEvent().Connect(this, &ZpDirectoryDialog::OnFolderChosen);
    SetClientLayoutControl(mTree);
}

void ZpDirectoryDialog::OpenPath(const ZpString& path)
{
    ZpString folder = ZpNormalizePath(path);
    while (!folder.IsEmpty() && !ZpDirectoryExists(folder))
    {
        const ZpString parent = ZpExtractDirectory(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    mPath = folder;
    mTree->SelectFullPath(folder, false);
    if (folder.IsEmpty() || ZpNormalizePath(mTree->GetCurrentPath()) == folder)
        return;
    // A system without a drive list (one root): the tree starts at the folder's topmost parent.
    ZpString top = folder;
    for (ZpString up = ZpExtractDirectory(top); !up.IsEmpty() && up != top; up = ZpExtractDirectory(top))
        top = up;
    ZpRWLockGuard guard(mTree->GetTreeLock(), ZpERWLock::kWrite);
    mTree->SetRoot(new ZpDirectoryTreeControl::Node(top, ZpDirectoryTreeControl::Node::kLoadIcons));
    mTree->SelectFullPath(folder, false);
}

void ZpDirectoryDialog::OnFolderChosen(const ZpOnNotifyParams&)
{
    const ZpString chosen = mTree->GetCurrentPath();
    if (!chosen.IsEmpty() && ZpDirectoryExists(chosen))
        mPath = ZpNormalizePath(chosen);
}
