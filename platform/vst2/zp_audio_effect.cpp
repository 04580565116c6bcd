#include "platform/vst2/zp_audio_effect.h"

#include <climits>
#include <cstdint>

namespace Vst2 {

namespace {

AudioEffect* effectOf(AEffect* e)
{
    return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr;
}

// Copies a zero-terminated host text into scratch, reading at most its size - 1 characters.
void readHostText(char* scratch, std::size_t scratchSize, const void* ptr)
{
    const char* src = static_cast<const char*>(ptr);
    std::size_t n = 0;
    while (n + 1 < scratchSize && src[n] != 0)
    {
        scratch[n] = src[n];
        ++n;
    }
    scratch[n] = 0;
}

VstInt32 clampToInt32(VstIntPtr value)
{
    std::int64_t wide = value;
    if (wide > INT32_MAX)
        return INT32_MAX;
    if (wide < INT32_MIN)
        return INT32_MIN;
    return static_cast<VstInt32>(wide);
}

template <std::size_t N>
void copyField(char (&dst)[N], const char (&src)[N])
{
    CopyString(dst, src, N);
}

} // namespace

char* CopyString(char* dst, const char* src, std::size_t dstSize)
{
    if (dst == nullptr || dstSize == 0)
        return dst;
    std::size_t n = 0;
    if (src != nullptr)
    {
        while (n + 1 < dstSize && src[n] != 0)
        {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = 0;
    return dst;
}

// ---------------------------------------------------------------- AEffEditor

AEffEditor::AEffEditor(AudioEffect* owner)
    : effect(owner)
    , systemWindow(nullptr)
    , mOpen(false)
{
}

AEffEditor::~AEffEditor() = default;

bool AEffEditor::getRect(ERect** rect)
{
    if (rect != nullptr)
        *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* ptr)
{
    systemWindow = ptr;
    return false;
}

void AEffEditor::close()
{
    systemWindow = nullptr;
}

bool AEffEditor::onKeyDown(VstKeyCode&)
{
    return false;
}

bool AEffEditor::onKeyUp(VstKeyCode&)
{
    return false;
}

bool AEffEditor::onWheel(float)
{
    return false;
}

bool AEffEditor::setKnobMode(VstInt32)
{
    return false;
}

// ---------------------------------------------------------------- AudioEffect

AudioEffect::AudioEffect(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount)
    : audioMaster(hostCallback)
    , editor(nullptr)
    , sampleRate(44100.0f)
    , blockSize(1024)
    , numPrograms(programCount > 0 ? programCount : 0)
    , numParams(paramCount > 0 ? paramCount : 0)
    , curProgram(0)
    , cEffect()
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatchEffectClass;
    cEffect.process = &processClass;
    cEffect.setParameter = &setParameterClass;
    cEffect.getParameter = &getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = kDefaultUniqueID;
    cEffect.version = 1;
    cEffect.processReplacing = &processClassReplacing;
    cEffect.processDoubleReplacing = &processClassDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    delete editor;
    editor = nullptr;
    cEffect.object = nullptr;
}

void AudioEffect::processDoubleReplacing(double**, double**, VstInt32)
{
}

void AudioEffect::process(float**, float**, VstInt32)
{
}

void AudioEffect::setParameter(VstInt32, float)
{
}

float AudioEffect::getParameter(VstInt32)
{
    return 0.0f;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    if (!isParameterIndex(index))
        return;
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgramName(char*)
{
}

void AudioEffect::getProgramName(char* name)
{
    *name = 0;
}

void AudioEffect::getParameterLabel(VstInt32, char* label)
{
    *label = 0;
}

void AudioEffect::getParameterDisplay(VstInt32, char* text)
{
    *text = 0;
}

void AudioEffect::getParameterName(VstInt32, char* text)
{
    *text = 0;
}

VstInt32 AudioEffect::getChunk(void**, bool)
{
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool)
{
    return 0;
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::canProcessReplacing(bool state)
{
    setFlag(effFlagsCanReplacing, state);
}

void AudioEffect::canDoubleReplacing(bool state)
{
    setFlag(effFlagsCanDoubleReplacing, state);
}

void AudioEffect::programsAreChunks(bool state)
{
    setFlag(effFlagsProgramChunks, state);
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    if (editor != newEditor)
        delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (audioMaster == nullptr)
        return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

VstInt32 AudioEffect::getMasterVersion()
{
    VstInt32 version = clampToInt32(callHost(audioMasterVersion));
    return version == 0 ? 1 : version;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return clampToInt32(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

std::size_t AudioEffect::getHostTextSize(VstInt32 opcode) const
{
    switch (opcode)
    {
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return kVstMaxProgNameLen;
    case effGetParamLabel:
    case effGetParamDisplay:
        return kVstParamTextSize;
    case effGetParamName:
        return kVstParamNameSize;
    case effGetEffectName:
        return kVstMaxEffectNameLen;
    case effGetVendorString:
        return kVstMaxVendorStrLen;
    case effGetProductString:
    case effShellGetNextPlugin:
        return kVstMaxProductStrLen;
    case effGetErrorText:
        return 256;
    default:
        return 0;
    }
}

template <class Fill>
bool AudioEffect::fillHostText(VstInt32 opcode, void* ptr, Fill fill)
{
    if (ptr == nullptr)
        return false;
    char scratch[kVstTextScratchSize] = {};
    bool keep = fill(scratch);
    scratch[kVstTextScratchSize - 1] = 0;
    if (keep)
        CopyString(static_cast<char*>(ptr), scratch, getHostTextSize(opcode));
    return keep;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        // The AEffect's dispatcher deletes the object afterwards.
        close();
        return 1;
    case effSetProgram:
        if (value >= 0 && value < cEffect.numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
        {
            char scratch[kVstTextScratchSize];
            readHostText(scratch, kVstMaxProgNameLen, ptr);
            setProgramName(scratch);
        }
        return 0;
    case effGetProgramName:
        fillHostText(opcode, ptr, [this](char* text) {
            getProgramName(text);
            return true;
        });
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        // A bad index gets the empty text.
        fillHostText(opcode, ptr, [this, opcode, index](char* text) {
            if (!isParameterIndex(index))
                return true;
            if (opcode == effGetParamLabel)
                getParameterLabel(index, text);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, text);
            else
                getParameterName(index, text);
            return true;
        });
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        if (value > 0)
            setBlockSize(clampToInt32(value));
        return 0;
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (ptr == nullptr)
            return 0;
        *static_cast<ERect**>(ptr) = nullptr;
        if (editor == nullptr || !editor->getRect(static_cast<ERect**>(ptr)))
            return 0;
        return *static_cast<ERect**>(ptr) != nullptr ? 1 : 0;
    case effEditOpen:
        if (editor == nullptr)
            return 0;
        editor->mOpen = editor->open(ptr);
        return editor->mOpen ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
        {
            editor->close();
            editor->mOpen = false;
        }
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify:
        return kEffectIdentify;
    case effGetChunk:
    {
        if (ptr == nullptr)
            return 0;
        void** data = static_cast<void**>(ptr);
        *data = nullptr;
        VstInt32 size = getChunk(data, index != 0);
        return size > 0 && *data != nullptr ? size : 0;
    }
    case effSetChunk:
        if (ptr == nullptr || value <= 0 || clampToInt32(value) != value)
            return 0;
        return setChunk(ptr, clampToInt32(value), index != 0);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- AEffect trampolines

VstIntPtr VSTCALLBACK AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                       void* ptr, float opt)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return 0;
    if (opcode == effClose)
    {
        try
        {
            effect->dispatcher(opcode, index, value, ptr, opt);
        }
        catch (...)
        {
        }
        try
        {
            delete effect;
        }
        catch (...)
        {
        }
        return 1;
    }
    try
    {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

float VSTCALLBACK AudioEffect::getParameterClass(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr || !effect->isParameterIndex(index))
        return 0.0f;
    try
    {
        return effect->getParameter(index);
    }
    catch (...)
    {
        return 0.0f;
    }
}

void VSTCALLBACK AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr || !effect->isParameterIndex(index))
        return;
    try
    {
        effect->setParameter(index, value);
    }
    catch (...)
    {
    }
}

void VSTCALLBACK AudioEffect::processClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr || sampleFrames < 0)
        return;
    try
    {
        effect->process(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void VSTCALLBACK AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr || sampleFrames < 0)
        return;
    try
    {
        effect->processReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void VSTCALLBACK AudioEffect::processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                                          VstInt32 sampleFrames)
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr || sampleFrames < 0)
        return;
    try
    {
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

// ---------------------------------------------------------------- AudioEffectX

AudioEffectX::AudioEffectX(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount)
    : AudioEffect(hostCallback, programCount, paramCount)
{
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effProcessEvents:
        if (ptr == nullptr || static_cast<VstEvents*>(ptr)->numEvents < 0)
            return 0;
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return isParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
    {
        if (ptr == nullptr || !isParameterIndex(index))
            return 0;
        char scratch[kVstTextScratchSize];
        readHostText(scratch, sizeof(scratch), ptr);
        return string2parameter(index, scratch) ? 1 : 0;
    }
    case effGetNumProgramCategories:
        return 1;
    case effGetProgramNameIndexed:
        if (!isProgramIndex(index))
            return 0;
        return fillHostText(
                   opcode, ptr,
                   [this, index, value](char* text) { return getProgramNameIndexed(clampToInt32(value), index, text); })
                   ? 1
                   : 0;
    case effCopyProgram:
        return isProgramIndex(index) && copyProgram(index) ? 1 : 0;
    case effConnectInput:
    case effConnectOutput:
        return 1;
    case effGetInputProperties:
    case effGetOutputProperties:
    {
        VstInt32 count = opcode == effGetInputProperties ? cEffect.numInputs : cEffect.numOutputs;
        if (ptr == nullptr || index < 0 || index >= count)
            return 0;
        VstPinProperties scratch{};
        bool done = opcode == effGetInputProperties ? getInputProperties(index, &scratch)
                                                    : getOutputProperties(index, &scratch);
        if (!done)
            return 0;
        // Field by field: hosts disagree on the size of the reserved tail.
        VstPinProperties* host = static_cast<VstPinProperties*>(ptr);
        copyField(host->label, scratch.label);
        host->flags = scratch.flags;
        host->arrangementType = scratch.arrangementType;
        copyField(host->shortLabel, scratch.shortLabel);
        return 1;
    }
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
    {
        auto* in = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* out = static_cast<VstSpeakerArrangement*>(ptr);
        if ((in != nullptr && in->numChannels < 0) || (out != nullptr && out->numChannels < 0))
            return 0;
        return setSpeakerArrangement(in, out) ? 1 : 0;
    }
    case effSetBlockSizeAndSampleRate:
        if (value > 0)
            setBlockSizeAndSampleRate(clampToInt32(value), opt);
        return 1;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return fillHostText(opcode, ptr, [this](char* text) { return getEffectName(text); }) ? 1 : 0;
    case effGetErrorText:
        return fillHostText(opcode, ptr, [this](char* text) { return getErrorText(text); }) ? 1 : 0;
    case effGetVendorString:
        return fillHostText(opcode, ptr, [this](char* text) { return getVendorString(text); }) ? 1 : 0;
    case effGetProductString:
        return fillHostText(opcode, ptr, [this](char* text) { return getProductString(text); }) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
    {
        if (ptr == nullptr)
            return 0;
        char scratch[kVstTextScratchSize];
        readHostText(scratch, sizeof(scratch), ptr);
        return canDo(scratch);
    }
    case effGetTailSize:
        return getTailSize();
    case effGetParameterProperties:
    {
        if (ptr == nullptr || !isParameterIndex(index))
            return 0;
        VstParameterProperties scratch{};
        if (!getParameterProperties(index, &scratch))
            return 0;
        VstParameterProperties* host = static_cast<VstParameterProperties*>(ptr);
        host->stepFloat = scratch.stepFloat;
        host->smallStepFloat = scratch.smallStepFloat;
        host->largeStepFloat = scratch.largeStepFloat;
        copyField(host->label, scratch.label);
        host->flags = scratch.flags;
        host->minInteger = scratch.minInteger;
        host->maxInteger = scratch.maxInteger;
        host->stepInteger = scratch.stepInteger;
        host->largeStepInteger = scratch.largeStepInteger;
        copyField(host->shortLabel, scratch.shortLabel);
        host->displayIndex = scratch.displayIndex;
        host->category = scratch.category;
        host->numParametersInCategory = scratch.numParametersInCategory;
        host->reserved = 0;
        copyField(host->categoryLabel, scratch.categoryLabel);
        return 1;
    }
    case effKeysRequired:
        // Inverted: 0 means the plug-in needs keys.
        return keysRequired() ? 0 : 1;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
    {
        if (editor == nullptr)
            return 0;
        VstKeyCode key{};
        key.character = index;
        key.virt = static_cast<unsigned char>(value);
        // The modifier bits arrive as a numeric float.
        key.modifier = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
        bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(clampToInt32(value)) ? 1 : 0;
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    {
        if (ptr == nullptr)
            return opcode == effGetCurrentMidiProgram ? -1 : 0;
        MidiProgramName* host = static_cast<MidiProgramName*>(ptr);
        MidiProgramName scratch{};
        scratch.thisProgramIndex = host->thisProgramIndex;
        VstInt32 result = opcode == effGetMidiProgramName ? getMidiProgramName(index, &scratch)
                                                          : getCurrentMidiProgram(index, &scratch);
        if (opcode == effGetMidiProgramName ? result > 0 : result >= 0)
        {
            if (opcode == effGetCurrentMidiProgram)
                host->thisProgramIndex = scratch.thisProgramIndex;
            copyField(host->name, scratch.name);
            host->midiProgram = scratch.midiProgram;
            host->midiBankMsb = scratch.midiBankMsb;
            host->midiBankLsb = scratch.midiBankLsb;
            host->reserved = 0;
            host->parentCategoryIndex = scratch.parentCategoryIndex;
            host->flags = scratch.flags;
        }
        return result;
    }
    case effGetMidiProgramCategory:
    {
        if (ptr == nullptr)
            return 0;
        MidiProgramCategory* host = static_cast<MidiProgramCategory*>(ptr);
        MidiProgramCategory scratch{};
        scratch.thisCategoryIndex = host->thisCategoryIndex;
        VstInt32 result = getMidiProgramCategory(index, &scratch);
        if (result > 0)
        {
            copyField(host->name, scratch.name);
            host->parentCategoryIndex = scratch.parentCategoryIndex;
            host->flags = scratch.flags;
        }
        return result;
    }
    case effHasMidiProgramsChanged:
        return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
    {
        if (ptr == nullptr)
            return 0;
        MidiKeyName* host = static_cast<MidiKeyName*>(ptr);
        MidiKeyName scratch{};
        scratch.thisProgramIndex = host->thisProgramIndex;
        scratch.thisKeyNumber = host->thisKeyNumber;
        if (!getMidiKeyName(index, &scratch))
            return 0;
        copyField(host->keyName, scratch.keyName);
        return 1;
    }
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effGetSpeakerArrangement:
    {
        auto** in = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** out = static_cast<VstSpeakerArrangement**>(ptr);
        if (in == nullptr || out == nullptr)
            return 0;
        *in = nullptr;
        *out = nullptr;
        return getSpeakerArrangement(in, out) ? 1 : 0;
    }
    case effShellGetNextPlugin:
    {
        VstInt32 id = 0;
        fillHostText(opcode, ptr, [this, &id](char* text) {
            id = getNextShellPlugin(text);
            return true;
        });
        return ptr != nullptr ? id : 0;
    }
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(value);
    case effSetPanLaw:
        return setPanLaw(clampToInt32(value), opt) ? 1 : 0;
    case effBeginLoadBank:
        return ptr != nullptr ? beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginLoadProgram:
        return ptr != nullptr ? beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effSetProcessPrecision:
        return setProcessPrecision(clampToInt32(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::canParameterBeAutomated(VstInt32)
{
    return true;
}

bool AudioEffectX::string2parameter(VstInt32, char*)
{
    return false;
}

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*)
{
    return false;
}

bool AudioEffectX::copyProgram(VstInt32)
{
    return false;
}

bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*)
{
    return false;
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

VstInt32 AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput)
{
    *pluginInput = nullptr;
    *pluginOutput = nullptr;
    return false;
}

bool AudioEffectX::setBlockSizeAndSampleRate(VstInt32 newBlockSize, float newSampleRate)
{
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
    return true;
}

bool AudioEffectX::setBypass(bool)
{
    return false;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getErrorText(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

VstInt32 AudioEffectX::getVendorVersion()
{
    return 0;
}

VstIntPtr AudioEffectX::vendorSpecific(VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

VstInt32 AudioEffectX::canDo(char*)
{
    return 0;
}

VstInt32 AudioEffectX::getTailSize()
{
    return 0;
}

bool AudioEffectX::getParameterProperties(VstInt32, VstParameterProperties*)
{
    return false;
}

bool AudioEffectX::keysRequired()
{
    return false;
}

VstInt32 AudioEffectX::getVstVersion()
{
    return kVstVersion;
}

VstInt32 AudioEffectX::getMidiProgramName(VstInt32, MidiProgramName*)
{
    return 0;
}

VstInt32 AudioEffectX::getCurrentMidiProgram(VstInt32, MidiProgramName*)
{
    return -1;
}

VstInt32 AudioEffectX::getMidiProgramCategory(VstInt32, MidiProgramCategory*)
{
    return 0;
}

bool AudioEffectX::hasMidiProgramsChanged(VstInt32)
{
    return false;
}

bool AudioEffectX::getMidiKeyName(VstInt32, MidiKeyName*)
{
    return false;
}

bool AudioEffectX::beginSetProgram()
{
    return false;
}

bool AudioEffectX::endSetProgram()
{
    return false;
}

VstInt32 AudioEffectX::getNextShellPlugin(char* name)
{
    *name = 0;
    return 0;
}

VstInt32 AudioEffectX::startProcess()
{
    return 0;
}

VstInt32 AudioEffectX::stopProcess()
{
    return 0;
}

VstIntPtr AudioEffectX::setTotalSampleToProcess(VstIntPtr value)
{
    return value;
}

bool AudioEffectX::setPanLaw(VstInt32, float)
{
    return false;
}

VstInt32 AudioEffectX::beginLoadBank(VstPatchChunkInfo*)
{
    return 0;
}

VstInt32 AudioEffectX::beginLoadProgram(VstPatchChunkInfo*)
{
    return 0;
}

bool AudioEffectX::setProcessPrecision(VstInt32)
{
    return false;
}

VstInt32 AudioEffectX::getNumMidiInputChannels()
{
    return 0;
}

VstInt32 AudioEffectX::getNumMidiOutputChannels()
{
    return 0;
}

void AudioEffectX::isSynth(bool state)
{
    setFlag(effFlagsIsSynth, state);
}

void AudioEffectX::noTail(bool state)
{
    setFlag(effFlagsNoSoundInStop, state);
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    return events != nullptr && callHost(audioMasterProcessEvents, 0, 0, events) > 0;
}

bool AudioEffectX::wantEvents(VstInt32 filter)
{
    return callHost(audioMasterWantMidi, 0, filter) > 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) > 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) > 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) > 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return isParameterIndex(index) && callHost(audioMasterBeginEdit, index) > 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return isParameterIndex(index) && callHost(audioMasterEndEdit, index) > 0;
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return clampToInt32(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState()
{
    return clampToInt32(callHost(audioMasterGetAutomationState));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    char scratch[kVstTextScratchSize] = {};
    bool done = callHost(audioMasterGetVendorString, 0, 0, scratch) != 0;
    scratch[kVstTextScratchSize - 1] = 0;
    CopyString(text, done ? scratch : "", kVstMaxVendorStrLen);
    return done;
}

bool AudioEffectX::getHostProductString(char* text)
{
    char scratch[kVstTextScratchSize] = {};
    bool done = callHost(audioMasterGetProductString, 0, 0, scratch) != 0;
    scratch[kVstTextScratchSize - 1] = 0;
    CopyString(text, done ? scratch : "", kVstMaxProductStrLen);
    return done;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return clampToInt32(callHost(audioMasterGetVendorVersion));
}

bool AudioEffectX::canHostDo(const char* text)
{
    if (text == nullptr)
        return false;
    // A private copy: the host gets a writable text and can never touch the caller's.
    char scratch[kVstTextScratchSize];
    readHostText(scratch, sizeof(scratch), text);
    return callHost(audioMasterCanDo, 0, 0, scratch) > 0;
}

VstInt32 AudioEffectX::getHostLanguage()
{
    return clampToInt32(callHost(audioMasterGetLanguage));
}

char* AudioEffectX::getDirectory()
{
    return reinterpret_cast<char*>(callHost(audioMasterGetDirectory));
}

} // namespace Vst2
