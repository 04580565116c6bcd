#include "setup/wizard/zp_worker_messages.h"

#include "core/zp_event.h"
#include "core/zp_exception.h"
#include "core/zp_lock.h"
#include "core/zp_thread.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

#include <atomic>

namespace
{

bool ShowNow(ZpWorkerMessage kind, const ZpString& message, ZpControl* owner)
{
    const ZpContent content(message);
    switch (kind)
    {
    case ZpWorkerMessage::kInformation:
        ShowInformationMessage(content, owner, ZpString());
        return true;
    case ZpWorkerMessage::kError:
        ShowErrorMessage(content, owner, ZpString());
        return true;
    case ZpWorkerMessage::kQuestion:
        return AskQuestion(content, owner, true, ZpString());
    }
    return false;
}

// One request, alive until the worker has its answer or gave up; its event is delivered on the
// GUI thread.
class Request : public ZpEventTarget
{
public:
    Request(ZpWorkerMessage kind, const ZpString& message, ZpControl* owner)
        : mKind(kind)
        , mMessage(message)
        , mOwner(owner)
    {
        mEvent.Connect(this, &Request::OnShow);
    }
    ~Request() override
    {
        // A record still queued is dropped with the event; a box being shown is waited for.
        DisconnectEvents();
    }
    void OnShow(const ZpOnNotifyParams&)
    {
        try
        {
            mAnswer = ShowNow(mKind, mMessage, mOwner);
        }
        catch (const ZpException&)
        {
            mAnswer = false;
        }
        mDone.Unlock();
    }

    ZpOnNotifyEvent mEvent;
    ZpSemaphore mDone;
    std::atomic<bool> mAnswer{false};

private:
    ZpWorkerMessage mKind;
    ZpString mMessage;
    ZpControl* mOwner;
};

} // namespace

bool ZpShowMessageFromWorker(ZpWorkerMessage kind, const ZpString& message, ZpControl* owner, ZpThread* worker)
{
    ZpWindows* windows = ZpGetWindows();
    ZpWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    if (system == nullptr || ZpWindowSystem::GetCurrentThreadTag() == system->GetGuiThreadId())
        return ShowNow(kind, message, owner);
    Request request(kind, message, owner);
    if (!request.mEvent.Post(windows, nullptr))
        return false;
    windows->WakeUp();
    for (;;)
    {
        if (request.mDone.Lock(50) == 0)
            return request.mAnswer.load();
        if (worker != nullptr && worker->IsStopRequested())
        {
            // Not shown yet: the request goes with its queued record. Being shown: the answer
            // is taken once the box closes.
            request.mEvent.CancelQueued();
            if (request.mDone.Lock(0) == 0)
                return request.mAnswer.load();
            return false;
        }
    }
}
