#include "products/common/zp_lfo_shape_panel.h"

#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "gui/graphs/zp_captioned_panel.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <algorithm>

ZpLfoShapePanel::ZpLfoShapePanel(ZpAudioEffectPlugin& product, void** editorSlot)
    : mProduct(product)
    , mEditorSlot(editorSlot)
{
}

ZpLfoShapePanel::~ZpLfoShapePanel()
{
    DisconnectEvents();
}

void ZpLfoShapePanel::Create(void* panel, ZpSignalGenerator* const* generators, const ZpLfoShapeEditorText* texts,
                             int32_t count)
{
    auto* parent = static_cast<ZpControl*>(panel);
    count = std::clamp(count, 0, kMaxEditors);
    if (parent == nullptr || count == 0)
        return;
    // The controls are made without the processing lock (blocks go on meanwhile); only the
    // pointers the blocks may read are published under it.
    ZpSignalGeneratorEditor* made[kMaxEditors] = {};
    for (int32_t k = 0; k < count; k++)
    {
        // The product's generator renders its table aside and publishes it under the lock its
        // blocks hold, so that an edit never rewrites the table a block reads.
        generators[k]->SetOutputLock(mProduct.GetLockReference());
        // A generator whose edit target is the product's: the editor writes into it.
        ZpSignalGenerator link;
        link.editTarget = generators[k];
        auto* editor = new ZpSignalGeneratorEditor(parent, ZpString::FromText(texts[k].name), link, false);
        editor->SetHelpText(ZpTranslate(ZpString::FromText(texts[k].help)));
        editor->GetNotifyEvent().Connect(this, &ZpLfoShapePanel::OnChanged);
        if (count > 1)
        {
            if (texts[k].caption != nullptr)
                editor->SetCaption(ZpTranslate(ZpString::FromText(texts[k].caption)), 1);
            // A strip of its own each (one top layout would put them side by side).
            (new ZpLayoutTop(parent))->AddControl(editor);
        }
        else
            parent->SetClientLayoutControl(editor);
        made[k] = editor;
    }
    ZpOptionalLockGuard guard(mProduct.GetLockReference(), -1);
    std::copy(std::begin(made), std::end(made), std::begin(mEditors));
    if (mEditorSlot != nullptr)
        *mEditorSlot = static_cast<ZpControl*>(mEditors[0]);
}

void ZpLfoShapePanel::Closed()
{
    ZpOptionalLockGuard guard(mProduct.GetLockReference(), -1);
    std::fill(std::begin(mEditors), std::end(mEditors), nullptr);
    if (mEditorSlot != nullptr)
        *mEditorSlot = nullptr;
}

void ZpLfoShapePanel::Refresh()
{
    for (ZpSignalGeneratorEditor* editor : mEditors)
        if (editor != nullptr)
            editor->Repaint();
}

void ZpLfoShapePanel::OnChanged(const ZpOnNotifyParams&)
{
    if (mHook)
        mHook();
    mProduct.CallHost(1, nullptr);
    mProduct.Update();
}
