// Modulator storage from untrusted XML: the first byte picks the way in (a settings element read
// directly, or the clipboard format pasted into a modulator). Whatever loads, every value must lie
// in its parameter's range, every source must give a finite value, and storing must be stable: the
// document stored after the load reads back into the same document.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/zp_exception.h"
#include "core/zp_memory.h"
#include "core/zp_shell.h"
#include "gui/window/zp_clipboard.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_midi_processor.h"
#include "products/common/zp_modulator.h"

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition)
    {
        std::fprintf(stderr, "modulator fuzz: check at line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

void CheckRecord(const ZpEffectParameter* r)
{
    if (r == nullptr)
        return;
    if (r->mKind == kZpParameterReal)
        Check(std::isfinite(r->mReal.mValue) && r->mReal.mValue >= r->mReal.mMinimum &&
              r->mReal.mValue <= r->mReal.mMaximum);
    if (r->mKind == kZpParameterInteger)
        Check(r->mInteger.mValue >= r->mInteger.mMinimum && r->mInteger.mValue <= r->mInteger.mMaximum);
}

ZpString TextOf(ZpXmlItem& item)
{
    ZpMemoryStream stream;
    item.SaveToStream(stream, true, "UTF-8");
    return ZpString::FromUTF8(
        std::string_view(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize())));
}

void Exercise(ZpLFO& lfo)
{
    for (int32_t i = 0; i < 39; ++i)
        CheckRecord(lfo.GetRecord(i));
    for (int32_t t = 0; t < lfo.GetTargetCount(); ++t)
    {
        const ZpLFOParameter& target = lfo.GetTarget(t);
        Check(target.GetValue() >= 0.0 && target.GetValue() <= 1.0);
        Check(target.mRangeMode >= 0 && target.mRangeMode <= 4);
    }
    Check(lfo.midiReset.phase >= 0.0 && lfo.midiReset.phase <= 1.0);
    float samples[2][64];
    for (int32_t i = 0; i < 64; ++i)
        samples[0][i] = samples[1][i] = static_cast<float>(std::sin(0.3 * i));
    float* inputs[16] = {samples[0], samples[1]};
    ZpHostTimeInfo time;
    for (int32_t mode = kZpLFONormal; mode <= kZpLFOPitch; ++mode)
    {
        lfo.mode = mode;
        for (int32_t block = 0; block < 3; ++block)
        {
            const double v = lfo.Process(&time, inputs, 64, 2, block == 1);
            Check(std::isfinite(v) && v >= -1.0 && v <= 1.0);
            Check(lfo.phase >= 0.0 && lfo.phase < 1.0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 16))
        return 0;
    ZpLFO lfo;
    try
    {
        if (data[0] & 1)
        {
            // The clipboard way: the bytes as the modulator format's data.
            ZpMemoryBlock block;
            block.AllocateData(static_cast<int32_t>(size - 1));
            std::copy(data + 1, data + size, block.GetData());
            ZpSetClipboardData(ZpRegisterClipboardFormat("ZephaneModulator"), block);
            lfo.PasteFromClipboard();
        }
        else
        {
            ZpMemoryStream input;
            input.AttachBuffer(data + 1, static_cast<int32_t>(size - 1));
            ZpXmlItem item;
            if (!item.LoadFromStream(input))
                return 0;
            lfo.Store(&item, false);
        }
    }
    catch (const ZpException&)
    {
        // A malformed document or an empty clipboard: reported, never a crash.
        return 0;
    }
    ZpXmlItem first("LFO0");
    lfo.Store(&first, true);
    ZpLFO again;
    again.Store(&first, false);
    ZpXmlItem second("LFO0");
    again.Store(&second, true);
    Check(TextOf(first) == TextOf(second));
    Exercise(lfo);
    return 0;
}
