#pragma once
// The curves that live in the unit square (the compressor's shape, the wave shaper's curve), read
// from their child of a product's settings.

#include "gui/graphs/models/zp_envelope.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

// The envelope of the child named name of item, read into a fresh envelope so that one that cannot
// be read changes nothing of the product's; normalised, which holds every point within the unit
// square. Without the child: the fresh envelope, normalised.
inline ZpEnvelope ZpLoadUnitSquareEnvelope(ZpXmlItem& item, const char* name)
{
    ZpEnvelope envelope(0.0, 1.0, 0.0, 1.0);
    if (ZpXmlItem* child = item.FindSubItem(name))
    {
        ZpXmlSerializer load(false, child);
        envelope.Serialize(load);
    }
    envelope.minx = envelope.miny = 0.0;
    envelope.maxx = envelope.maxy = 1.0;
    envelope.Normalize();
    return envelope;
}
