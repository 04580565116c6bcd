#pragma once
// Message boxes that a worker thread needs: the worker never opens a window itself; it asks the
// GUI thread (through the window manager's event queue) and waits for the answer. Called on the
// GUI thread, the box is shown at once.
#include "core/zp_string.h"

class ZpControl;
class ZpThread;

enum class ZpWorkerMessage
{
    kInformation,
    kError,
    kQuestion, // Yes is the default button
};

// True for Yes (and after an information or error box). worker: when its stop is requested while
// the question is still queued, the wait ends with false and the box is never shown.
bool ZpShowMessageFromWorker(ZpWorkerMessage kind, const ZpString& message, ZpControl* owner, ZpThread* worker);
