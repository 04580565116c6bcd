#pragma once

// One plug-in instance as the host drives it, whichever interface loaded it.

#include "host/zp_host_options.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zphost {

class DynamicLibrary;

struct HostedParameter
{
    int32_t index = 0;
    uint32_t id = 0; // VST 3 parameter id; the index under VST 2
    std::string name;
    std::string display;
    std::string label;
    double value = 0; // normalised
    bool isBypass = false;
};

struct HostedInfo
{
    std::string interfaceName; // "VST 2.4" or "VST 3"
    std::string name;
    std::string vendor;
    std::string product;
    std::vector<std::string> buses; // "input 0: Stereo In, 2 channels"
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int64_t latency = 0;
    int64_t tail = 0;
    bool editor = false; // the plug-in offers an editor of its own
    std::vector<HostedParameter> parameters;
};

// A parameter point inside the coming block (normalised value).
struct BlockParameterPoint
{
    int32_t index = 0;
    int32_t offset = 0;
    double value = 0;
};

struct BlockMidiEvent
{
    int32_t offset = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

class HostedPlugin
{
public:
    virtual ~HostedPlugin() = default;

    virtual HostedInfo Describe() = 0;
    // Sets rate and maximal block size and starts processing; channel counts are the plug-in's.
    virtual bool Start(double sampleRate, int32_t maxBlock) = 0;
    virtual void Stop() = 0;
    virtual int32_t NumInputs() = 0;
    virtual int32_t NumOutputs() = 0;
    virtual int64_t Latency() = 0;
    virtual bool SetBypass(bool bypass) = 0;
    // One block: parameter points and MIDI events are sorted by offset.
    virtual void Process(float** inputs, float** outputs, int32_t frames, int64_t position,
                         const std::vector<BlockParameterPoint>& points, const std::vector<BlockMidiEvent>& midi) = 0;
    virtual bool SaveState(std::vector<uint8_t>& state) = 0;
    virtual bool LoadState(const std::vector<uint8_t>& state) = 0;
    // Host-side record of what the plug-in reported back (automation, latency changes).
    virtual std::vector<std::string> TakeHostLog() = 0;

    // The plug-in's editor in a window of the host (an HWND): its size (false without an
    // editor), embedding it, the idle calls while it shows, and taking it out again.
    virtual bool EditorSize(int32_t& /*width*/, int32_t& /*height*/) { return false; }
    virtual bool OpenEditor(void* /*window*/) { return false; }
    virtual void IdleEditor() {}
    // The host resized the editor's window: the size the editor took (false when it cannot follow).
    virtual bool ResizeEditor(int32_t& /*width*/, int32_t& /*height*/) { return false; }
    virtual void CloseEditor() {}

    // The transport the time information of every block describes.
    void SetTransport(const HostTransport& transport) { mTransport = transport; }

protected:
    HostTransport mTransport;
};

std::unique_ptr<HostedPlugin> LoadVst2Plugin(DynamicLibrary& library, std::string& error);
std::unique_ptr<HostedPlugin> LoadVst3Plugin(DynamicLibrary& library, std::string& error);

} // namespace zphost
