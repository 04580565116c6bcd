/*
 * Passes the audio through and turns the detected pitch into a page of styled text. ProcessAudio
 * feeds the first channel to the detector; ProcessUpdate calls Refresh while a display is set, and
 * Refresh reads the pitch, extends the note history and rebuilds the page. CreateEditor and
 * EditorClosed set and clear the display under the same lock that Refresh holds while it uses it.
 */
#include "products/zp_tuner/zp_tuner_effect.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/values/zp_content_data.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The numbers refer to the order of the Add calls in Refresh: name, cents, frequency, cents again
// for the indicator, history. Both must be changed together.
const char* const kPagePattern =
    "<center><l4>{0}</l4><indicator width=100% height=32 value={3} min=-100 max=100 color=550000EE /><p><tr><td "
    "width=50%><l1> {1+} cents</l1></td><td width=50%><l1>{2.1} Hz</l1></td></tr><p>... {4}";

int32_t RoundHalfUp(double v)
{
    // Halves go towards plus infinity: -2.5 has the floor -3 and a remainder of 0.5, so it gives
    // -2.
    const double f = std::floor(v);
    return static_cast<int32_t>(v - f >= 0.5 ? f + 1.0 : f);
}

} // namespace

ZpTunerAudioEffectPlugin::ZpTunerAudioEffectPlugin()
{
    mDescription.mFlags0 |= 0x04;
    mHistory.reserve(kHistoryLength + 1);
}

int32_t ZpTunerAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = channelCount;
    mRate = sampleRate;
    mDetector.SetSampleRate(sampleRate);
    return 0;
}

ZP_BLOCK_CODE void ZpTunerAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                          int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    // A non-finite block reaches the host and the detector with silence in place of its NaN and
    // infinite samples.
    const bool finite = ZpChannelsFinite(inputs, mChannels, count);
    for (int32_t c = 0; c < mChannels; c++)
        if (inputs[c] != nullptr && outputs[c] != nullptr && inputs[c] != outputs[c])
            std::copy_n(inputs[c], count, outputs[c]);
    if (!finite)
        ZpSilenceNonFinite(outputs, mChannels, count);
    if (mChannels > 0 && inputs[0] != nullptr)
        mDetector.AddSamples(finite || outputs[0] == nullptr ? inputs[0] : outputs[0], count);
}

ZpTunerAudioEffectPlugin::Note ZpTunerAudioEffectPlugin::NoteOf(double frequency)
{
    const double r = ZpNoteReferenceFrequency;
    const double p = 12.0 * std::log2(frequency / r) + 60.0;
    const int32_t n = RoundHalfUp(p);
    // Measured from the rounded note, not from the reference. A frequency of 1.5 times the
    // reference has p of about 67.02, so n is 67, the cents are 2 and the name is G.
    const int32_t cents = RoundHalfUp(1200.0 * std::log2(frequency / (r * std::pow(2.0, (n - 60) / 12.0))));
    // The remainder of a negative index is negative in C++; the added 12 brings it into the table,
    // so -1 gives 11, which is B.
    return {n, cents, kNoteNames[((n % 12) + 12) % 12]};
}

bool ZpTunerAudioEffectPlugin::Refresh()
{
    ZpLockGuard guard(mDisplayLock, -1);
    const double f = mDetector.GetPitch();
    // Written as a negation so that NaN is refused too; page and history then stay as they were.
    if (!(f > 0.0))
        return false;
    const Note note = NoteOf(f);
    const ZpString name(note.name);
    if (mHistory.empty())
        mHistory.push_back(name);
    else if (mHistory.back().CompareNoCase(name) != 0 && std::abs(note.cents) <= 25)
    {
        if (static_cast<int32_t>(mHistory.size()) >= kHistoryLength)
            mHistory.erase(mHistory.begin());
        mHistory.push_back(name);
    }
    ZpString joined;
    for (size_t i = 0; i < mHistory.size(); i++)
    {
        if (i > 0)
            joined.AppendText(" ");
        joined.Append(mHistory[i]);
    }
    ZpFormatter formatter(kPagePattern);
    formatter.Add(note.name).Add(note.cents).Add(f).Add(note.cents).Add(joined);
    mPage = formatter.GetText();
    if (mDisplay != nullptr)
    {
        ZpContent content;
        content.Edit().SetSTML(mPage);
        static_cast<ZpControlContent*>(mDisplay)->SetContent(content);
    }
    return true;
}

void ZpTunerAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    ZpContent empty{ZpString()};
    empty.Edit().mTextFlags = 8;
    auto* log = new ZpStatic(parent, ZpString("Log"), empty, true);
    log->SetMinimalClientSize(300, 160);
    log->SetLayoutRatio(100, 100);
    parent->SetClientLayoutControl(log);
    SetDisplay(log);
    // Shows a page at once when a pitch is already known; otherwise the control stays empty until
    // a later update.
    Refresh();
}

void ZpTunerAudioEffectPlugin::SetDisplay(void* display)
{
    ZpLockGuard guard(mDisplayLock, -1);
    mDisplay = display;
}

void ZpTunerAudioEffectPlugin::ProcessUpdate()
{
    try
    {
        if (mDisplay != nullptr)
            Refresh();
    }
    catch (...)
    {
        // The editor's timer goes on.
    }
}

void ZpTunerAudioEffectPlugin::EditorClosed(void*)
{
    // Waits for a Refresh in progress, so the display is not cleared while that call still uses
    // it.
    SetDisplay(nullptr);
}

extern "C" intptr_t ZpTunerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpTunerAudioEffectPlugin>(effect, code, arguments);
}
