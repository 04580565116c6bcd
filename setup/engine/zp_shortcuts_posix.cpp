/*
 * Refuses each request for a shell link with an exception naming link and target.
 */
#include "setup/engine/zp_shortcuts.h"

#include "core/zp_exception.h"

void ZpCreateShellLink(const ZpString& target, const ZpString& linkFile, const ZpString&, const ZpString&)
{
    ZpThrowFormat(kZpErrorGeneral, "Could not create file link at \"{0}\" to \"{1}\".", linkFile, target);
}
