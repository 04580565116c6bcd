#include "plugin/framework/zp_audio_plugin.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "io/zp_module_resources.h"
#include "io/zp_resource_library.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>
#include <thread>

const ZpAudioPlugin::ChannelModeInfo ZpAudioPlugin::kChannelModes[8] = {
    {"Left + Right", "Default setting for stereo (or mono) processing.", 2, 2, false},
    {"Left", "Processes the left channel only.", 1, 2, false},
    {"Right", "Processes the right channel only.", 1, 2, false},
    {"Mono", "Processes mono content.", 1, 2, true},
    {"Stereo", "Processes stereo content.", 1, 2, true},
    {"Mono + Stereo", "Processes mono & stereo content separately.", 2, 2, true},
    {"Left + Right (neg)", "Processes both channels, but inverts the right one.", 2, 2, true},
    {"Surround", "Surround processing of up to 8 channels.", 8, 8, false},
};

// ---------------------------------------------------------------- ZpSampleDelayLine

void ZpSampleDelayLine::SetLength(int32_t length)
{
    length = std::max(length, 0);
    if (length == mLength)
        return;
    // Oldest first.
    std::vector<float> ordered(static_cast<size_t>(mLength));
    for (int32_t i = 0; i < mLength; i++)
        ordered[static_cast<size_t>(i)] = mData[static_cast<size_t>((mPosition + i) % mLength)];
    if (length > mLength)
        ordered.resize(static_cast<size_t>(length), 0.0f);
    else
        ordered.erase(ordered.begin(), ordered.begin() + (mLength - length));
    mData = std::move(ordered);
    mLength = length;
    mPosition = 0;
}

void ZpSampleDelayLine::Clear()
{
    std::fill(mData.begin(), mData.end(), 0.0f);
    mPosition = 0;
}

void ZpSampleDelayLine::Process(const float* in, float* out, int32_t count)
{
    if (mLength == 0)
    {
        if (in != out)
            std::copy(in, in + count, out);
        return;
    }
    float* data = mData.data();
    int32_t position = mPosition;
    for (int32_t i = 0; i < count; i++)
    {
        const float x = in[i];
        out[i] = data[position];
        data[position] = x;
        if (++position == mLength)
            position = 0;
    }
    mPosition = position;
}

// ---------------------------------------------------------------- AutomationAdapter

ZpString ZpAudioPlugin::AutomationAdapter::GetID(int32_t index)
{
    ZpString result = GetSection(index);
    if (!result.IsEmpty())
        result.AppendText(" ");
    result.Append(GetName(index));
    return result;
}

double ZpAudioPlugin::AutomationAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    // A text without a number leaves the parameter where it is.
    double value = 0.0;
    return ZpReadLeadingNumber(text, &value) ? value : GetValue(index);
}

void ZpAudioPlugin::AutomationAdapter::Randomize(double amount)
{
    ZpGuardEntry("ZpAudioPlugin::AutomationAdapter::Randomize", [&]() {
        if (!CanRandomize() || !std::isfinite(amount))
            return;
        for (int32_t i = 0; i < mParameterCount; i++)
        {
            const double r = ZpRandom() * (1.0 / 32767.0);
            double value = amount < 1.0 ? GetValue(i) + (r - 0.5) * 2.0 * amount : r;
            value = std::clamp(value, 0.0, 1.0);
            SetValue(i, value, true);
        }
    });
}

int32_t ZpAudioPlugin::AutomationAdapter::SendAllAutomation()
{
    return ZpGuardEntry("ZpAudioPlugin::AutomationAdapter::SendAllAutomation", 0, [&]() -> int32_t {
        if (mPlugin == nullptr)
            return 0;
        for (int32_t i = 0; i < mParameterCount; i++)
            mPlugin->SendAutomation(mFirstIndex + i, mPlugin->GetParameter(mFirstIndex + i));
        return mParameterCount;
    });
}

// ---------------------------------------------------------------- the adapter list against host calls

namespace {

struct UseSlot
{
    const ZpAudioPlugin* mPlugin = nullptr;
    int32_t mDepth = 0;
    bool mCounted = false; // the outer use is in the list's uses (not one inside a block)
};
thread_local UseSlot tUses;

uintptr_t ThreadKey()
{
    return ZpProcessingLock::ThreadKey();
}

} // namespace

ZpProcessingLock::Owning ZpProcessingLock::TryOwn(uintptr_t me)
{
    uintptr_t free = 0;
    if (mOwner.compare_exchange_strong(free, me, std::memory_order_seq_cst))
        return kOwnedFirst;
    if (free != me)
        return kNotOwned;
    mDepth++;
    return kOwnedAgain;
}

void ZpProcessingLock::Release()
{
    if (mDepth > 0)
    {
        mDepth--;
        return;
    }
    mOwner.store(0, std::memory_order_release);
}

ZpProcessingLock::Slot* ZpProcessingLock::InsideSlot(uintptr_t me)
{
    for (Slot& slot : mSlots)
        if (slot.mThread.load(std::memory_order_relaxed) == me)
            return (slot.mInside.load(std::memory_order_relaxed) & 1) != 0 ? &slot : nullptr;
    return nullptr;
}

bool ZpProcessingLock::AnyInside() const
{
    for (const Slot& slot : mSlots)
        if ((slot.mInside.load(std::memory_order_seq_cst) & 1) != 0)
            return true;
    return false;
}

uint32_t ZpProcessingLock::Steps() const
{
    uint32_t sum = 0;
    for (const Slot& slot : mSlots)
        sum += slot.mInside.load(std::memory_order_relaxed);
    return sum;
}

namespace {

void backOff(int32_t attempt)
{
    if (attempt < 64)
        ZpYieldThread();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

} // namespace

int32_t ZpProcessingLock::Lock(int32_t timeout)
{
    const uintptr_t me = ThreadKey();
    // The audio thread inside its block holds the lock already.
    if (InsideSlot(me) != nullptr)
    {
        mBlockDepth++;
        return 0;
    }
    // Only this thread stores itself into the owner word.
    if (mOwner.load(std::memory_order_relaxed) == me)
    {
        mDepth++;
        return 0;
    }
    if (timeout == 0 && mOwner.load(std::memory_order_relaxed) != 0)
        return 1;
    // Announced and fenced once: the blocks fence themselves from then on, and keep running while
    // this thread waits in the fence.
    mAnnounced.fetch_add(1);
    mFence();
    // A block entered before the owner word was seen ends first; a later one sees the word. A
    // polite try holds nothing while a block runs: it waits for a moment between blocks, takes the
    // word and looks again, and a block that entered meanwhile goes on while the word goes back at
    // once. So a waiter that the scheduler puts aside holds up no block; only the hold itself can.
    // Blocks back to back (one left and the next is inside already) leave no such moment: then
    // the try keeps the word while the block inside ends, for a short window, spinning, and the
    // next block waits for this thread's hold alone; past the window the word goes back. After
    // kPoliteAttempts the waiter keeps the word until the block inside ends, so that blocks cannot
    // keep it out for ever. Holding the word it spins and never sleeps: a sleeper wakes late, and
    // the next block waits for it.
    constexpr int32_t kPoliteAttempts = 32;
    constexpr auto kWindow = std::chrono::microseconds(200);
    for (int32_t attempt = 1;; attempt++)
    {
        const bool polite = timeout != 0 && attempt < kPoliteAttempts;
        bool backToBack = false;
        if (polite)
        {
            const uint32_t steps = Steps();
            for (ZpSpinWait wait; AnyInside() && !backToBack; wait.Step())
                backToBack = Steps() != steps;
        }
        if (TryOwn(me) == kOwnedFirst)
        {
            if (!AnyInside())
                return 0;
            if (timeout != 0 && (backToBack || !polite))
            {
                const auto until = std::chrono::steady_clock::now() + kWindow;
                for (ZpSpinWait wait(std::chrono::microseconds(50));
                     AnyInside() && (!polite || std::chrono::steady_clock::now() < until); wait.Step())
                {
                }
                if (!AnyInside())
                    return 0;
            }
            mOwner.store(0, std::memory_order_release);
        }
        if (timeout == 0)
        {
            mAnnounced.fetch_sub(1);
            return 1;
        }
        backOff(attempt);
    }
}

void ZpProcessingLock::Unlock()
{
    const uintptr_t me = ThreadKey();
    if (mOwner.load(std::memory_order_relaxed) == me)
    {
        // The outermost hold through Lock ends the announcement (a block holding the owner word
        // made none).
        const bool outer = mDepth == 0;
        Release();
        if (outer)
            mAnnounced.fetch_sub(1, std::memory_order_release);
    }
    else if (mBlockDepth > 0 && InsideSlot(me) != nullptr)
        mBlockDepth--;
}

bool ZpProcessingLock::EnterBlockSlowly(Ticket& ticket)
{
    const uintptr_t me = ThreadKey();
    ticket.mNested = false;
    // A block (or a piece of one) entered inside this thread's own block: the outer one holds.
    if (InsideSlot(me) != nullptr)
    {
        ticket.mSlot = nullptr;
        ticket.mNested = true;
        return true;
    }
    const Owning owning = TryOwn(me);
    if (owning == kNotOwned)
        return false;
    ticket.mSlot = nullptr;
    if (owning == kOwnedAgain)
        return true; // a block inside this thread's own hold
    Slot* mine = nullptr;
    for (Slot& slot : mSlots)
    {
        const uintptr_t thread = slot.mThread.load(std::memory_order_relaxed);
        if (thread == me || (thread == 0 && mine == nullptr))
            mine = &slot;
        if (thread == me)
            break;
    }
    if (mine != nullptr)
        mine->mThread.store(me, std::memory_order_relaxed);
    Slot* const previous = mDesignated.load(std::memory_order_relaxed);
    if (mine == nullptr || mine != previous)
    {
        // The previously designated thread may be inside a block, or about to enter one: after
        // the fence it either is seen inside or sees that it is no longer designated.
        if (mine != nullptr)
            mDesignated.store(mine, std::memory_order_relaxed);
        mFence();
        if (AnyInside())
        {
            // Two threads processing at once (a host should not): this one tries again.
            mDesignated.store(previous, std::memory_order_relaxed);
            mOwner.store(0, std::memory_order_release);
            return false;
        }
        if (mine == nullptr)
            return true; // no slot left: the owner word holds the block
    }
    // Designated and owning the word: the slot takes the hold over from the word.
    mine->mInside.store(mine->mInside.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    mOwner.store(0, std::memory_order_release);
    ticket.mSlot = mine;
    return true;
}

inline int32_t* ZpAudioPlugin::OwnUses() const
{
    if (tUses.mDepth == 0)
        tUses.mPlugin = this;
    return tUses.mPlugin == this ? &tUses.mDepth : nullptr;
}

ZpAudioPlugin::AdapterUse::AdapterUse(ZpAudioPlugin& plugin)
    : mPlugin(plugin)
    , mOwn(plugin.OwnUses())
{
    int32_t* own = mOwn;
    if (own != nullptr)
    {
        // Nested: the outer use of this thread already holds the list. Inside this thread's own
        // block no other thread can change the list (a change holds the processing lock): the
        // thread's count alone keeps a change of its own from deleting what it uses.
        if (*own > 0)
        {
            (*own)++;
            return;
        }
        if (mPlugin.mProcessingLock.InsideOwnBlock())
        {
            tUses.mCounted = false;
            (*own)++;
            return;
        }
    }
    mCounted = true;
    if (mPlugin.mChanger.load() != ThreadKey())
    {
        // A change in progress on another thread is short: wait for it.
        for (;;)
        {
            mPlugin.mAdapterUses.fetch_add(1);
            if (mPlugin.mChanger.load() == 0)
                break;
            mPlugin.mAdapterUses.fetch_sub(1);
            while (mPlugin.mChanger.load() != 0)
                ZpYieldThread();
        }
    }
    else
        mPlugin.mAdapterUses.fetch_add(1);
    if (own != nullptr)
    {
        tUses.mCounted = true;
        (*own)++;
    }
}

ZpAudioPlugin::AdapterUse::~AdapterUse()
{
    // Uses end in the reverse order of their start: the thread's slot is as the constructor saw it.
    if (mOwn != nullptr && *mOwn > 0)
        (*mOwn)--;
    if (mCounted)
        mPlugin.mAdapterUses.fetch_sub(1);
}

ZpAudioPlugin::ValueEdit::ValueEdit(ZpAudioPlugin& plugin, const AdapterUse& use)
    : mLock(plugin.mProcessingLock)
{
    if (mLock.InsideOwnBlock())
        return;
    const int32_t mine = use.IsCounted() ? 1 : 0;
    plugin.mWaitingUses.fetch_add(mine);
    if (mLock.IsDesignatedThread())
    {
        for (int32_t attempt = 1; !mLock.EnterBlock(mTicket); attempt++)
            backOff(attempt);
        mHeld = 1;
    }
    else
    {
        mLock.Lock(-1);
        mHeld = 2;
    }
    plugin.mWaitingUses.fetch_sub(mine);
}

ZpAudioPlugin::ValueEdit::~ValueEdit()
{
    if (mHeld == 1)
        mLock.LeaveBlock(mTicket);
    else if (mHeld == 2)
        mLock.Unlock();
}

ZpAudioPlugin::AdapterChange::AdapterChange(ZpAudioPlugin& plugin)
    : mPlugin(plugin)
{
    // This thread's uses count once in the list's uses (the outer one), or not at all inside its
    // block.
    const int32_t* own = mPlugin.OwnUses();
    const int32_t mine = own != nullptr && *own > 0 && tUses.mCounted ? 1 : 0;
    // While this thread waits for the lock, its own use does not hold up the thread changing now.
    mPlugin.mWaitingUses.fetch_add(mine);
    mPlugin.mProcessingLock.Lock(-1);
    mPlugin.mWaitingUses.fetch_sub(mine);
    if (mPlugin.mChanger.load() == ThreadKey())
        return; // nested
    mOuter = true;
    // A marked shape may belong to an adapter's object that the change removes: rendered now.
    mPlugin.RenderChangedShapes(true);
    mPlugin.mChangedShapeCount = 0;
    mPlugin.mChanger.store(ThreadKey());
    while (mPlugin.mAdapterUses.load() - mPlugin.mWaitingUses.load() > mine)
        ZpYieldThread();
    mPlugin.mAdapterAtValid = false;
}

ZpAudioPlugin::AdapterChange::~AdapterChange()
{
    if (mOuter)
    {
        mPlugin.BuildAdapterTable();
        // Removed adapters go once no call can hold them any more (this thread's included).
        const int32_t* own = mPlugin.OwnUses();
        if (mPlugin.mAdapterUses.load() == 0 && (own == nullptr || *own == 0))
            mPlugin.mRetired.clear();
        mPlugin.mChanger.store(0);
    }
    mPlugin.mProcessingLock.Unlock();
}

// ---------------------------------------------------------------- construction

ZpAudioPlugin::ZpAudioPlugin()
{
    // The module's built-in factory presets; without them the list stays empty. The resource's
    // stream is the module's one: instances made on two threads at once read it in turn.
    static ZpLock sResourceLock;
    try
    {
        ZpLockGuard guard(sResourceLock, -1);
        ZpResourceLibrary* resources = ZpGetModuleResourceLibrary(ZpModuleInstance.load());
        if (resources != nullptr && resources->HasResource("zppresets"))
        {
            auto document = std::make_unique<ZpXmlItem>();
            ZpStream* stream = resources->GetResource("zppresets")->OpenReadStream();
            if (stream != nullptr && document->LoadFromStream(*stream))
                SetFactoryPresets(std::move(document));
        }
    }
    catch (const ZpException&)
    {
    }
}

ZpAudioPlugin::~ZpAudioPlugin()
{
    DestroyEditor();
    ClearAutomationAdapters();
}

void ZpAudioPlugin::RemoveAutomationAdapter(size_t i)
{
    // Called inside a change, which deletes the adapter once no host call can hold it.
    if (!mAdapters[i]->mOwned)
        mAdapters[i].release();
    else
        mRetired.push_back(std::move(mAdapters[i]));
    mAdapters.erase(mAdapters.begin() + static_cast<std::ptrdiff_t>(i));
}

void ZpAudioPlugin::ClearAutomationAdapters()
{
    ChangeAdapters([&]() {
        for (size_t i = mAdapters.size(); i-- > 0;)
            RemoveAutomationAdapter(i);
    });
}

void ZpAudioPlugin::SetFactoryPresets(std::unique_ptr<ZpXmlItem> document)
{
    mFactoryPresetList.clear();
    mFactoryPresets = std::move(document);
    if (mFactoryPresets == nullptr)
        return;
    for (int32_t i = 0; i < mFactoryPresets->GetSubItemCount(); i++)
    {
        ZpXmlItem* item = mFactoryPresets->GetSubItem(i);
        if (item->GetName().CompareNoCase("preset") == 0)
            mFactoryPresetList.push_back(item);
    }
}

void ZpAudioPlugin::LoadFactoryPresets(const ZpString& path)
{
    try
    {
        if (!ZpPathExists(path))
            return;
        // Parsed aside, so that a damaged file keeps the presets there are.
        auto document = std::make_unique<ZpXmlItem>();
        document->LoadFromFile(path);
        SetFactoryPresets(std::move(document));
    }
    catch (const ZpException&)
    {
    }
}

ZpXmlItem* ZpAudioPlugin::GetFactoryPreset(int32_t index) const
{
    if (index < 0 || index >= GetFactoryPresetCount())
        return nullptr;
    return mFactoryPresetList[static_cast<size_t>(index)];
}

void ZpAudioPlugin::GenerateMIDIEvent(int32_t delta, const uint8_t* bytes)
{
    // The host counts in its own samples.
    if (mHostAdapter != nullptr)
        mHostAdapter->GenerateMIDIEvent(delta / std::max(mDeltaScale, 1), bytes);
}

ZpString ZpAudioPlugin::GetCompactName() const
{
    ZpString name = mProductName;
    name.RemoveBlanks();
    return name;
}

// ---------------------------------------------------------------- parameters

int32_t ZpAudioPlugin::SearchAdapter(int32_t index) const
{
    const int32_t count = static_cast<int32_t>(mAdapters.size());
    if (count == 0 || index < 0 || index >= mTotalParameters)
        return -1;
    // Greatest first index not above index.
    int32_t low = 0, high = count - 1;
    while (low < high)
    {
        const int32_t middle = (low + high + 1) / 2;
        if (mAdapters[static_cast<size_t>(middle)]->mFirstIndex <= index)
            low = middle;
        else
            high = middle - 1;
    }
    const AutomationAdapter& adapter = *mAdapters[static_cast<size_t>(low)];
    const int32_t l = index - adapter.mFirstIndex;
    return l < 0 || l >= adapter.mParameterCount ? -1 : low;
}

void ZpAudioPlugin::BuildAdapterTable()
{
    mAdapterAtValid = false;
    try
    {
        mAdapterAt.resize(static_cast<size_t>(std::max(mTotalParameters, 0)));
    }
    catch (const std::bad_alloc&)
    {
        return; // the search serves
    }
    for (int32_t i = 0; i < mTotalParameters; i++)
        mAdapterAt[static_cast<size_t>(i)] = SearchAdapter(i);
    mAdapterAtValid = true;
}

ZpAudioPlugin::AutomationAdapter* ZpAudioPlugin::FindAdapter(int32_t index, int32_t* local) const
{
    if (index < 0 || index >= mTotalParameters)
        return nullptr;
    const int32_t position = mAdapterAtValid ? mAdapterAt[static_cast<size_t>(index)] : SearchAdapter(index);
    if (position < 0)
        return nullptr;
    AutomationAdapter* adapter = mAdapters[static_cast<size_t>(position)].get();
    *local = index - adapter->mFirstIndex;
    return adapter;
}

int32_t ZpAudioPlugin::GetParameterCount()
{
    return mVisibleParameters;
}

void ZpAudioPlugin::SetParameter(int32_t index, double value, bool silent)
{
    ZpGuardEntry("ZpAudioPlugin::SetParameter", [&]() {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr || !std::isfinite(value))
            return;
        value = std::clamp(value, 0.0, 1.0);
        // A host's audio thread between its blocks (where VST 2 hosts automate) is the audio
        // thread for the adapters too: a shape is marked for the next block, not rendered here.
        std::optional<ZpAudioThreadScope> audio;
        if (!ZpIsAudioThread() && mProcessingLock.IsDesignatedThread())
            audio.emplace();
        if (!ZpIsAudioThread() && adapter->PublishesItself(local))
        {
            adapter->SetValue(local, value, silent);
            return;
        }
        // Declared first, so deleted after the step.
        const std::unique_ptr<ZpObject> prepared =
            !silent && !ZpIsAudioThread() ? adapter->PrepareValue(local, value) : nullptr;
        const ValueEdit edit(*this, use);
        adapter->SetValue(local, value, silent);
    });
}

double ZpAudioPlugin::GetParameter(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameter", 0.0, [&]() -> double {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        return adapter != nullptr ? adapter->GetValue(local) : 0.0;
    });
}

ZpString ZpAudioPlugin::GetParameterSection(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterSection", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr)
            return GetParameterSectionHook(index);
        return ZpJoinTexts(adapter->mNamePrefix, adapter->GetSection(local));
    });
}

ZpString ZpAudioPlugin::GetParameterTitle(int32_t index)
{
    ZpString title = GetParameterSection(index);
    const ZpString name = GetParameterNameWithoutSection(index);
    if (!title.IsEmpty() && !name.IsEmpty())
        title.AppendText(" ");
    title.Append(name);
    return title;
}

ZpString ZpAudioPlugin::GetParameterName(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterName", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr)
            return ZpString();
        ZpString result = GetParameterSection(index);
        if (!result.IsEmpty())
            result.AppendText(" ");
        result.Append(adapter->GetName(local));
        return result;
    });
}

ZpString ZpAudioPlugin::GetParameterNameWithoutSection(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterNameWithoutSection", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        return adapter != nullptr ? adapter->GetNameWithoutSection(local) : GetParameterNameHook(index);
    });
}

ZpString ZpAudioPlugin::GetParameterID(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterID", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr)
            return ZpString();
        if (adapter->mNamePrefix.IsEmpty())
            return adapter->GetID(local);
        ZpString result = adapter->mNamePrefix;
        result.AppendText(" ");
        result.Append(adapter->GetID(local));
        return result;
    });
}

ZpString ZpAudioPlugin::GetParameterValueName(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterValueName", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        return adapter != nullptr ? adapter->GetValueName(local) : ZpString();
    });
}

ZpString ZpAudioPlugin::GetParameterValueNameFrom01(int32_t index, double x)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterValueNameFrom01", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr || !std::isfinite(x))
            return ZpString();
        return adapter->GetValueNameFrom01(local, std::clamp(x, 0.0, 1.0));
    });
}

double ZpAudioPlugin::ParseParameterValueName(int32_t index, const ZpString& text)
{
    return ZpGuardEntry("ZpAudioPlugin::ParseParameterValueName", 0.0, [&]() -> double {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr)
            return 0.0;
        const double value = adapter->ParseValueName(local, text);
        return std::isfinite(value) ? value : 0.0;
    });
}

ZpString ZpAudioPlugin::GetParameterUnitsName(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterUnitsName", ZpString(), [&]() -> ZpString {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        return adapter != nullptr ? adapter->GetUnitsName(local) : ZpString();
    });
}

int32_t ZpAudioPlugin::GetParameterType(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterType", 1, [&]() -> int32_t {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        return adapter != nullptr ? adapter->GetType(local) : 1;
    });
}

double ZpAudioPlugin::GetParameterDefaultValue(int32_t index)
{
    return ZpGuardEntry("ZpAudioPlugin::GetParameterDefaultValue", 0.5, [&]() -> double {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        return adapter != nullptr ? adapter->GetDefaultValue(local) : 0.5;
    });
}

void ZpAudioPlugin::SetParameterIfChanged(int32_t index, double value, bool silent)
{
    ZpGuardEntry("ZpAudioPlugin::SetParameterIfChanged", [&]() {
        const AdapterUse use(*this);
        int32_t local = 0;
        AutomationAdapter* adapter = FindAdapter(index, &local);
        if (adapter == nullptr || !std::isfinite(value))
            return;
        value = std::clamp(value, 0.0, 1.0);
        if (!ZpIsAudioThread() && adapter->PublishesItself(local))
        {
            if (std::abs(adapter->GetValue(local) - value) > 1e-7)
                adapter->SetValue(local, value, silent);
            return;
        }
        const std::unique_ptr<ZpObject> prepared =
            !silent && !ZpIsAudioThread() ? adapter->PrepareValue(local, value) : nullptr;
        const ValueEdit edit(*this, use);
        if (std::abs(adapter->GetValue(local) - value) > 1e-7)
            adapter->SetValue(local, value, silent);
    });
}

int32_t ZpAudioPlugin::FindParameterIndex(const ZpString& key)
{
    if (key.IsEmpty())
        return -1;
    const AdapterUse use(*this);
    auto less = [](const std::pair<ZpString, int32_t>& a, const ZpString& b) { return a.first.Compare(b) < 0; };
    if (!mKeyIndexBuilt)
    {
        for (auto& bucket : mKeyBuckets)
            bucket.clear();
        for (int32_t i = 0; i < mTotalParameters; i++)
        {
            ZpString id = GetParameterID(i);
            auto& bucket = mKeyBuckets[id.Hash() & 31];
            auto at = std::lower_bound(bucket.begin(), bucket.end(), id, less);
            bucket.insert(at, {id, i});
        }
        mKeyIndexBuilt = true;
    }
    auto lookUp = [&](const ZpString& text) -> int32_t {
        const auto& bucket = mKeyBuckets[text.Hash() & 31];
        auto at = std::lower_bound(bucket.begin(), bucket.end(), text, less);
        return at != bucket.end() && at->first == text ? at->second : -1;
    };
    int32_t found = lookUp(key);
    if (found >= 0)
        return found;
    ZpString banded = "Band 1 ";
    banded.Append(key);
    found = lookUp(banded);
    if (found >= 0)
        return found;
    // Nothing else: a key that names no parameter must not take over another one's value.
    return FindEarlierParameterKey(key);
}

// ---------------------------------------------------------------- channels

int32_t ZpAudioPlugin::GetMainInputChannels()
{
    if (GetInputChannelCount() == 0)
        return 0;
    return std::min(ActiveChannels(), Mode().mInputs);
}

int32_t ZpAudioPlugin::GetProcessedInputChannels()
{
    const int32_t c = ActiveChannels();
    if (!Mode().mMidSide)
        return std::min(c, Mode().mInputs);
    if (GetInputChannelCount() > 0 && std::min(c, Mode().mOutputs) == 2)
        return Mode().mInputs;
    return c;
}

void ZpAudioPlugin::SetChannelCounts(int32_t inputs, int32_t outputs)
{
    mHostInputChannels = inputs;
    mHostOutputChannels = outputs;
    const int32_t active = std::clamp(std::max(inputs, outputs), 1, 8);
    if (active != mActiveChannels)
    {
        mActiveChannels = active;
        InitProcessing();
    }
    NoteBlockChange();
}

void ZpAudioPlugin::SetChannelMode(int32_t mode)
{
    if (mode < 0 || mode > 7)
        return;
    RaiseReinitialisation();
    ZpReinitialisationGuard lower(*this);
    ZpLockGuard editor(mEditorLock, -1);
    ZpLockGuard processing(mProcessingLock, -1);
    mChannelMode = mode;
    InitProcessing();
}

// ---------------------------------------------------------------- rates, latency, set-up

void ZpAudioPlugin::SetSampleRate(int32_t rate)
{
    if (rate <= 0)
        return;
    mHostSampleRate = rate;
    mDeltaScale = GetEffectiveUpsampling();
    mSampleRate = rate * mDeltaScale;
}

void ZpAudioPlugin::SetMaxBlockSize(int32_t count)
{
    if (count <= 0)
        return;
    const int32_t block = std::min(count, kMaxBlock);
    if (block <= mMaxBlock)
        return;
    // Growing the buffers is no short copy.
    RaiseReinitialisation();
    ZpReinitialisationGuard lower(*this);
    ZpLockGuard editor(mEditorLock, -1);
    ZpLockGuard processing(mProcessingLock, -1);
    mMaxBlock = block;
    Reserve();
}

void ZpAudioPlugin::SetUpsampling(int32_t factor, bool highQuality)
{
    factor = std::clamp(factor, 1, 16);
    if (factor == mUpsampling && highQuality == mHighQuality)
        return;
    mUpsampling = factor;
    mHighQuality = highQuality;
    InitProcessing();
}

int32_t ZpAudioPlugin::GetEffectiveUpsampling() const
{
    int32_t factor = mUpsampling;
    while (factor > 1 && static_cast<int64_t>(mHostSampleRate) * factor > kMaxProcessingRate)
        factor--;
    return factor;
}

int32_t ZpAudioPlugin::GetTotalLatency()
{
    const int32_t factor = GetEffectiveUpsampling();
    int32_t latency = std::max(GetLatency(), 0) / factor;
    if (factor > 1 && mOversampling[0] != nullptr && mOversampling[0]->mFactor > 1)
        latency += mOversampling[0]->GetLatency();
    return latency;
}

void ZpAudioPlugin::Reserve()
{
    const int32_t factor = GetEffectiveUpsampling();
    for (std::vector<float>& buffer : mEncodeScratch)
        if (buffer.size() < static_cast<size_t>(mMaxBlock))
            buffer.resize(static_cast<size_t>(mMaxBlock), 0.0f);
    for (int32_t k = 0; k < kChannelSlots; k++)
    {
        if (mScratch[k].size() < static_cast<size_t>(mMaxBlock))
            mScratch[k].resize(static_cast<size_t>(mMaxBlock), 0.0f);
        if (mOversampling[k] != nullptr && factor > 1)
            mOversampling[k]->Reserve(mMaxBlock);
    }
}

void ZpAudioPlugin::PrepareProcessing()
{
    if (mHostAdapter != nullptr)
        mHostAdapter->PrepareProcessing();
}

bool ZpAudioPlugin::ChangeEditorSize(int32_t width, int32_t height)
{
    return mHostAdapter != nullptr && mHostAdapter->ChangeEditorSize(width, height);
}

void ZpAudioPlugin::SendAutomation(int32_t index, double value)
{
    if (mHostAdapter != nullptr)
        mHostAdapter->SendAutomation(index, value);
}

void ZpAudioPlugin::InitProcessing()
{
    ZpGuardEntry("ZpAudioPlugin::InitProcessing", [&]() {
        RaiseReinitialisation();
        ZpReinitialisationGuard lower(*this);
        ZpLockGuard editor(mEditorLock, -1);
        ZpLockGuard processing(mProcessingLock, -1);
        const int32_t factor = GetEffectiveUpsampling();
        mSampleRate = mHostSampleRate * factor;
        mDeltaScale = factor;
        mShapeInterval = std::max<int64_t>(static_cast<int64_t>(std::ceil(mSampleRate * kShapeRenderSeconds)), 1);
        mShapeClock = mShapeInterval;
        mPlainShapeInterval =
            std::max<int64_t>(static_cast<int64_t>(std::ceil(mSampleRate * kPlainShapeRenderSeconds)), 1);
        mPlainShapeClock = mPlainShapeInterval;
        const int32_t groups = std::max(GetInputGroupCount(), GetOutputGroupCount());
        const int32_t perGroup = std::max(GetOutputChannelsPerGroup(), GetInputChannelsPerGroup());
        for (int32_t g = 0; g < kGroups; g++)
            for (int32_t c = 0; c < 8; c++)
            {
                const int32_t k = 8 * g + c;
                const bool used = factor > 1 && g < std::max(groups, 1) && c < std::max(perGroup, 1);
                if (!used)
                {
                    if (mOversampling[k] != nullptr)
                        mOversampling[k]->mFactor = 1;
                    continue;
                }
                if (mOversampling[k] == nullptr)
                    mOversampling[k] = std::make_unique<ZpOversamplingChannel>();
                ZpOversamplingChannel& channel = *mOversampling[k];
                channel.mFactor = factor;
                channel.mHighQuality = mHighQuality;
                channel.mHostRate = mHostSampleRate;
                channel.Setup();
            }
        Reserve();
        ResetPassThroughDelay();
        const int32_t latency = GetTotalLatency();
        mLatency = latency;
        // Delay lines for bypass: exactly the latency, keeping what they hold.
        for (int32_t k = 0; k < kChannelSlots; k++)
            mBypassDelay[k].SetLength(latency);
        // The next block starts the free-running parts afresh, at the host's position.
        mRestartPending = true;
        mRestartStarted = false;
        mRestartPosition = -1.0;
        PrepareProcessing();
    });
}

void ZpAudioPlugin::ResetPassThroughDelay()
{
    mPassThroughLatency = 0;
    if (Mode().mInputs > 1)
    {
        for (ZpSampleDelayLine& line : mPassThrough)
            line.SetLength(0);
        return;
    }
    const int32_t latency = std::max(GetLatency(), 0);
    for (ZpSampleDelayLine& line : mPassThrough)
    {
        line.SetLength(latency);
        line.Clear();
    }
    mPassThroughLatency = latency;
}

// ---------------------------------------------------------------- automation

void ZpAudioPlugin::AddAutomationAdapter(AutomationAdapter* adapter)
{
    if (adapter == nullptr)
        return;
    adapter->mPlugin = this;
    ChangeAdapters([&]() { mAdapters.emplace_back(adapter); });
}

int32_t ZpAudioPlugin::UpdateParameterMap()
{
    int32_t result = 0;
    ChangeAdapters([&]() { result = NumberAdapters(); });
    return result;
}

int32_t ZpAudioPlugin::NumberAdapters()
{
    if (mSortAdapters)
    {
        // Stable by order key.
        std::stable_sort(mAdapters.begin(), mAdapters.end(),
                         [](const auto& a, const auto& b) { return a->mOrderKey < b->mOrderKey; });
    }
    // The host knows the visible parameters by index: they come first, so that adding or dropping
    // a temporary adapter never moves one of them.
    std::stable_partition(mAdapters.begin(), mAdapters.end(), [](const auto& a) { return !a->mTemporary; });
    int32_t total = 0, visible = 0;
    bool anyInterpolated = false;
    for (auto& adapter : mAdapters)
    {
        adapter->mFirstIndex = total;
        for (int32_t i = 0; i < adapter->mParameterCount && !anyInterpolated; i++)
            anyInterpolated = adapter->IsInterpolated(i);
        total += adapter->mParameterCount;
        if (!adapter->mTemporary)
            visible += adapter->mParameterCount;
    }
    mTotalParameters = total;
    mVisibleParameters = visible;
    mKeyIndexBuilt = false;
    mInterpolation.clear();
    mInterpolated.clear();
    mStampWatch.clear();
    mInterpolationIdle = false;
    if (!anyInterpolated)
        return 0;
    mInterpolation.resize(static_cast<size_t>(total));
    int32_t index = 0;
    for (int32_t position = 0; position < static_cast<int32_t>(mAdapters.size()); position++)
    {
        AutomationAdapter& adapter = *mAdapters[static_cast<size_t>(position)];
        for (int32_t i = 0; i < adapter.mParameterCount; i++, index++)
        {
            InterpolationEntry& entry = mInterpolation[static_cast<size_t>(index)];
            entry.mAdapter = position;
            entry.mLocal = i;
            entry.mInterpolated = adapter.IsInterpolated(i);
            if (entry.mInterpolated)
            {
                entry.mStampAddress = adapter.GetValueStampAddress(i);
                mInterpolated.push_back(index);
                entry.mStart = adapter.GetValue(i);
                entry.mTarget = entry.mCurrent = entry.mStart;
            }
        }
    }
    mStampWatch.reserve(mInterpolated.size());
    return total;
}

void ZpAudioPlugin::NeedUpdateEditor(AutomationAdapter* adapter)
{
    // Lock-free: the audio thread may call this.
    if (adapter != nullptr && !adapter->mUpdatePending.exchange(true))
        mAnyUpdatePending.store(true);
}

void ZpAudioPlugin::DeliverEditorUpdates()
{
    ZpGuardEntry("ZpAudioPlugin::NeedUpdateEditor", [&]() {
        if (!mAnyUpdatePending.exchange(false))
            return;
        const AdapterUse use(*this);
        for (auto& adapter : mAdapters)
            if (adapter->mUpdatePending.exchange(false))
                adapter->UpdateEditor();
    });
}

ZpAudioPlugin::AutomationUpdateRequestThread::AutomationUpdateRequestThread(ZpAudioPlugin& plugin)
    : mPlugin(plugin)
    , mReceiver(plugin)
{
    mOnRefresh.Connect(&mReceiver, &Receiver::OnRefresh);
}

ZpAudioPlugin::AutomationUpdateRequestThread::~AutomationUpdateRequestThread()
{
    // Thread reads this object's members: end it before they go.
    Stop();
}

int32_t ZpAudioPlugin::AutomationUpdateRequestThread::Thread()
{
    while (!IsStopRequested())
    {
        ZpEventProcessor* processor = mProcessor.load();
        if (processor != nullptr && mPlugin.mAnyUpdatePending.load())
        {
            mOnRefresh.Post(processor, static_cast<ZpObject*>(this));
            processor->WakeUp();
        }
        WaitForWakeUp(100);
    }
    return 0;
}

void ZpAudioPlugin::AutomationUpdateRequestThread::Receiver::OnRefresh(const ZpOnNotifyParams&)
{
    mPlugin.DeliverEditorUpdates();
}

bool ZpAudioPlugin::StartAutomationUpdates()
{
    return ZpGuardEntry("ZpAudioPlugin::StartAutomationUpdates", false, [&]() {
        if (mUpdateThread.HasSystemThread())
            return false;
        mUpdateThread.SetStopWithLastInstance(true);
        try
        {
            mUpdateThread.SetPriority(ZpThread::kLowest);
        }
        catch (const ZpException&)
        {
            // The priority is advisory: run at the default one.
        }
        mUpdateThread.Start();
        return true;
    });
}

void ZpAudioPlugin::DestroyTemporaryAutomationAdapters()
{
    ZpGuardEntry("ZpAudioPlugin::DestroyTemporaryAutomationAdapters", [&]() {
        // Refreshes still pending for the adapters that stay are posted again on the next tick.
        mUpdateThread.CancelQueued();
        ChangeAdapters([&]() {
            mKeyIndexBuilt = false;
            for (size_t i = mAdapters.size(); i-- > 0;)
                if (mAdapters[i]->mTemporary)
                    RemoveAutomationAdapter(i);
            mInterpolation.clear();
            mInterpolated.clear();
            mStampWatch.clear();
            mInterpolationIdle = false;
        });
    });
}

bool ZpAudioPlugin::InterpolationPrepare(int32_t count)
{
    return ZpGuardEntry("ZpAudioPlugin::InterpolationPrepare", false, [&]() -> bool {
        if (mFirstInterpolation)
        {
            mFirstInterpolation = false;
            for (int32_t index : mInterpolated)
            {
                InterpolationEntry& e = mInterpolation[static_cast<size_t>(index)];
                e.mStart = mAdapters[static_cast<size_t>(e.mAdapter)]->GetValue(e.mLocal);
            }
            return false;
        }
        bool anyMoving = false;
        bool watched = true; // every entry's stamp can be watched in place
        mStampWatch.clear();
        for (int32_t index : mInterpolated)
        {
            InterpolationEntry& e = mInterpolation[static_cast<size_t>(index)];
            AutomationAdapter& adapter = *mAdapters[static_cast<size_t>(e.mAdapter)];
            // An unchanged stamp is an unchanged value: the target read last time still holds.
            const double stamp = adapter.GetValueStamp(e.mLocal);
            if (!e.mStamped || stamp != e.mStamp)
            {
                e.mTarget = adapter.GetValue(e.mLocal);
                e.mStamp = stamp;
                e.mStamped = true;
            }
            e.mStep = e.mTarget - e.mStart;
            e.mMoving = std::abs(e.mStep) > 0.00001;
            anyMoving = anyMoving || e.mMoving;
            if (e.mStampAddress != nullptr)
                mStampWatch.push_back(StampWatch{e.mStampAddress, e.mStamp});
            else
                watched = false;
        }
        // A stamp that cannot be watched in place never lets the blocks skip this preparation.
        mInterpolationIdle = !anyMoving && watched;
        if (!anyMoving || count <= 1)
            return false;
        for (int32_t index : mInterpolated)
        {
            InterpolationEntry& e = mInterpolation[static_cast<size_t>(index)];
            if (!e.mMoving)
            {
                e.mStart = e.mTarget;
                continue;
            }
            AutomationAdapter& adapter = *mAdapters[static_cast<size_t>(e.mAdapter)];
            e.mStep /= count;
            e.mCurrent = e.mStart;
            // The value the host wrote becomes the pending target; the product starts from the
            // previous one. Writes from here on go to the pending value.
            adapter.SetInterpolating(e.mLocal, true);
            adapter.SetRampValue(e.mLocal, e.mCurrent);
            e.mPending = adapter.GetPendingValue(e.mLocal);
        }
        Update();
        return true;
    });
}

void ZpAudioPlugin::InterpolationProcess(int32_t count)
{
    ZpGuardEntry("ZpAudioPlugin::InterpolationProcess", [&]() {
        for (int32_t index : mInterpolated)
        {
            InterpolationEntry& e = mInterpolation[static_cast<size_t>(index)];
            if (!e.mMoving)
                continue;
            AutomationAdapter& adapter = *mAdapters[static_cast<size_t>(e.mAdapter)];
            const double pending = adapter.GetPendingValue(e.mLocal);
            if (std::abs(pending - e.mPending) > 1e-9)
            {
                // A value written during the ramp wins: the ramp of this entry ends on it.
                e.mMoving = false;
                e.mTarget = pending;
                adapter.SetInterpolating(e.mLocal, false);
                if (std::abs(adapter.GetValue(e.mLocal) - pending) > 1e-9)
                    adapter.SetValue(e.mLocal, pending, true);
                continue;
            }
            e.mCurrent += count * e.mStep;
            adapter.SetRampValue(e.mLocal, e.mCurrent);
            e.mPending = adapter.GetPendingValue(e.mLocal);
        }
        Update();
    });
}

void ZpAudioPlugin::InterpolationFinish()
{
    ZpGuardEntry("ZpAudioPlugin::InterpolationFinish", [&]() {
        for (int32_t index : mInterpolated)
        {
            InterpolationEntry& e = mInterpolation[static_cast<size_t>(index)];
            if (e.mMoving)
            {
                AutomationAdapter& adapter = *mAdapters[static_cast<size_t>(e.mAdapter)];
                const double pending = adapter.GetPendingValue(e.mLocal);
                if (std::abs(pending - e.mPending) > 1e-9)
                    e.mTarget = pending; // written during the last sub-block
                adapter.SetInterpolating(e.mLocal, false);
                adapter.SetValue(e.mLocal, e.mTarget, true);
                e.mMoving = false;
            }
            e.mStart = e.mTarget;
        }
        Update();
    });
}
