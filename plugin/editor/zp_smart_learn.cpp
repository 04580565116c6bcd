/*
 * Runs a learning session on a multi-parameter's list of links. The start resets each link's
 * recorded interval, then sets the recording flag; the stop clears the flag and judges the links
 * by those intervals. Both change the list under a ListGuard, and the menu entry chooses between
 * them by the flag.
 */
#include "plugin/editor/zp_smart_learn.h"

#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/values/zp_value_enum.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_multi_parameter.h"

#include <cmath>

namespace {

// A link survives the stop when it moved, or when it was there before and recording left it alone.
bool Survives(const ZpMultiParameterItem& link)
{
    if (link.mPlaceholder)
        return link.mRecordedMaximum - 1e-20 > link.mRecordedMinimum;
    // A minimum still at -1 means nothing was recorded. A link touched at one value only, say 0.4
    // to 0.4, stays only if its value and maximum value differ.
    return link.mRecordedMinimum < -0.5 || link.mRecordedMaximum - 1e-20 > link.mRecordedMinimum ||
           std::abs(link.mValue.mReal.mValue - link.mMaxValue.mReal.mValue) >= 1e-50;
}

// The members' declaration order sets the locking order: processing lock first, released last.
// Without a plug-in only the list's lock is taken.
class ListGuard
{
public:
    explicit ListGuard(ZpMultiParameter& mp)
        : mProcessing(mp.mPlugin != nullptr ? &mp.mPlugin->GetProcessingLock() : nullptr)
        , mMulti(&mp.GetLock())
    {
    }

private:
    ZpOptionalLockGuard mProcessing;
    ZpLockGuard mMulti;
};

} // namespace

void ZpStartLearning(ZpMultiParameter& mp, bool clear)
{
    {
        ListGuard guard(mp);
        if (clear && mp.GetLinkCount() > 1)
            mp.RemoveExtraLinks();
        for (auto& link : mp.mLinks)
        {
            // -1 marks an empty interval; Survives tests for it with "below -0.5".
            link->mRecordedMinimum = link->mRecordedMaximum = -1.0;
            link->mRecordedRange = false;
            link->mPlaceholder = clear;
        }
    }
    // Set only after the intervals are reset, so that recording starts from empty ones.
    mp.SetRecording(true);
}

void ZpStopLearning(ZpMultiParameter& mp)
{
    mp.SetRecording(false);
    ListGuard guard(mp);
    auto& links = mp.mLinks;
    // Each pass advances, erases a link or ends the loop. With a dropped first link and a kept
    // second, index 0 takes over the second's content and is judged again.
    for (size_t i = 0; i < links.size();)
    {
        if (Survives(*links[i]))
        {
            links[i]->mEnabled = true;
            links[i]->mPlaceholder = false;
            ++i;
            continue;
        }
        if (i > 0)
        {
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (links.size() > 1)
        {
            // The first link object stays (its hooks point at it): it takes the second's content.
            links[0]->CopyFrom(*links[1]);
            links.erase(links.begin() + 1);
            continue;
        }
        links[0]->mEnabled = false;
        links[0]->mPlaceholder = false;
        break;
    }
}

int32_t ZpChooseLearnMode(ZpControl* owner)
{
    ZpMenu menu(owner, ZpString("LearnMenu"));
    const int32_t pencil = static_cast<int32_t>(ZpStdIcon::kPencil);
    menu.AddItem(new ZpMenuItem(ZpTranslate(ZpString("Learn")),
                                ZpTranslate(ZpString("Records any parameters including ranges.")), pencil, 0));
    menu.AddItem(new ZpMenuItem(ZpTranslate(ZpString("Clear & Learn")),
                                ZpTranslate(ZpString("Clears current parameters and then records parameters.")),
                                pencil, 1));
    const int32_t chosen = ZpGetEditorPrompts().ChooseFromMenu(menu, owner);
    // 0 and 1 are the numbers given to the two items above.
    return chosen == 0 || chosen == 1 ? chosen : -1;
}

void ZpShowLearnMenu(ZpMultiParameter& mp, ZpControl* owner)
{
    if (mp.IsRecording())
    {
        ZpStopLearning(mp);
        return;
    }
    const int32_t chosen = ZpChooseLearnMode(owner);
    if (chosen >= 0)
        ZpStartLearning(mp, chosen == 1);
}
