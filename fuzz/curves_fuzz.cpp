// Envelope and signal-generator loading from untrusted XML: the first byte picks the loader. Every
// loaded envelope must be normalised and evaluate to finite values; every loaded generator must
// render a finite table; both must store and load again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/zp_exception.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition)
    {
        std::fprintf(stderr, "curves fuzz: check at line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

void CheckEnvelope(ZpEnvelope& e)
{
    for (int32_t i = 0; i < e.GetCount(); ++i)
    {
        const ZpEnvelopePoint& p = e[i];
        Check(p.x >= e.minx && p.x <= e.maxx && p.y >= e.miny && p.y <= e.maxy);
        Check(std::isfinite(p.c) && std::isfinite(p.cx) && std::isfinite(p.SmoothX1) && std::isfinite(p.SmoothX2));
        Check(i == 0 || e[i - 1].x <= p.x);
    }
    ZpEnvelopeComputer computer(e);
    double values[64];
    computer.FillDouble(values, -0.125, 1.25 / 64, 64);
    for (double v : values)
        Check(std::isfinite(v));
}

void Envelope(ZpXmlItem& item)
{
    ZpEnvelope e(0.0, 1.0, -1.0, 1.0);
    ZpXmlSerializer load(false, &item);
    e.Serialize(load);
    CheckEnvelope(e);
    ZpXmlItem stored("Envelope");
    ZpXmlSerializer store(true, &stored);
    e.Serialize(store);
    ZpEnvelope again(0.0, 1.0, -1.0, 1.0);
    ZpXmlSerializer reload(false, &stored);
    again.Serialize(reload);
    Check(again.GetCount() <= e.GetCount());
    CheckEnvelope(again);
}

void Generator(ZpXmlItem& item)
{
    ZpSignalGenerator g;
    g.Load(&item);
    for (int i = 0; i <= ZpSignalGenerator::kTableSize; ++i)
        Check(std::isfinite(g.GetTable()[i]));
    Check(g.StepItemCount >= 1 && g.StepItemCount <= ZpSignalGenerator::kMaxSteps);
    ZpXmlItem stored("value");
    g.Store(&stored);
    ZpSignalGenerator again;
    again.Load(&stored);
    for (int i = 0; i <= ZpSignalGenerator::kTableSize; ++i)
        Check(std::isfinite(again.GetTable()[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 16))
        return 0;
    ZpMemoryStream input;
    input.AttachBuffer(data + 1, int32_t(size - 1));
    ZpXmlItem item;
    try
    {
        if (!item.LoadFromStream(input))
            return 0;
        if (data[0] & 1)
            Generator(item);
        else
            Envelope(item);
    }
    catch (const ZpException&)
    {
        // A malformed document or a float array child without its "value": reported, never a crash.
    }
    return 0;
}
