// Helper classes of the VST 2.4 interface that a plug-in derives from: AudioEffect (the AEffect
// and the 1.0 opcodes), AudioEffectX (the 2.x opcodes and host queries) and AEffEditor (the
// editor object the dispatcher forwards editor opcodes to).
//
// The dispatcher never lets a plug-in write into a host buffer directly. Every text operation
// (getParameterName, getEffectName, ...) receives a zero-filled scratch buffer of
// kVstTextScratchSize bytes; the dispatcher then copies the text into the host's buffer, cut to
// getHostTextSize (opcode) bytes including the terminating zero. Host-allocated structures are
// filled field by field in the same way. Parameter, program and pin indexes outside the counts
// the host was given are refused before any virtual operation is called.
#pragma once

#include "platform/vst2/zp_vst2_abi.h"

#include <cstddef>

namespace Vst2 {

// Size of the scratch buffer handed to the text operations.
constexpr std::size_t kVstTextScratchSize = 256;

// Parameter texts as hosts take them, not at the nominal 8 characters (which cut "+6.00 dB" to
// "+6.00 d"): value and unit texts up to 24 characters, names up to 32, each with its zero.
constexpr std::size_t kVstParamTextSize = 24 + 1;
constexpr std::size_t kVstParamNameSize = 32 + 1;

// Copies src into dst, a buffer of dstSize bytes: at most dstSize - 1 characters, always
// terminated (nothing is written when dstSize is 0). A null src copies the empty text. Returns dst.
char* CopyString(char* dst, const char* src, std::size_t dstSize);

class AudioEffect;

// The editor of a plug-in. Owned by its AudioEffect (setEditor), which deletes it.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* owner = nullptr);
    virtual ~AEffEditor();

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }

    // Stores the address of the editor's own rectangle; the default has none (null, false).
    virtual bool getRect(ERect** rect);
    // ptr is the parent window (an HWND, or an X11 window id on Linux). The default remembers it
    // in systemWindow and answers false (it creates no window).
    virtual bool open(void* ptr);
    // The default forgets systemWindow.
    virtual void close();
    // True between a successful effEditOpen and the following effEditClose.
    virtual bool isOpen() { return mOpen; }
    virtual void idle() {}
    // Keys forwarded by effEditKeyDown / effEditKeyUp; true when the key was used.
    virtual bool onKeyDown(VstKeyCode& keyCode);
    virtual bool onKeyUp(VstKeyCode& keyCode);
    virtual bool onWheel(float distance);
    virtual bool setKnobMode(VstInt32 val);

protected:
    AudioEffect* effect;
    void* systemWindow;

private:
    friend class AudioEffect;
    bool mOpen;
};

// The AEffect of one plug-in instance and the 1.0 part of the dispatcher. The AEffect lives
// inside this object; effClose (through the AEffect's dispatcher) calls close () and deletes it.
class AudioEffect
{
public:
    // audioMaster may be null (then every host query answers 0). Negative counts count as 0.
    AudioEffect(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Host opcodes. Answers 0 to every opcode it does not handle.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }
    virtual float getSampleRate() { return sampleRate; }
    virtual VstInt32 getBlockSize() { return blockSize; }

    // Audio callbacks; sampleFrames is never negative.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);
    // Deprecated accumulating process (output += result); the default does nothing.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);

    // Parameters: index is always below the parameter count; values are 0..1.
    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);
    // Sets the value and reports it to the host (audioMasterAutomate). Ignores bad indexes.
    virtual void setParameterAutomated(VstInt32 index, float value);

    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);

    // Chunks: *data must stay valid until the next getChunk or the destruction. The host's data
    // in setChunk is valid only during the call.
    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    // AEffect fields.
    virtual void setUniqueID(VstInt32 iD) { cEffect.uniqueID = iD; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing(bool state = true);
    virtual void canDoubleReplacing(bool state = true);
    virtual void programsAreChunks(bool state = true);
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

    // Takes ownership (a previous, different editor is deleted) and sets effFlagsHasEditor when
    // the editor is not null.
    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }

    AEffect* getAeffect() { return &cEffect; }

    // Host queries.
    virtual VstInt32 getMasterVersion(); // a host answering 0 counts as 1
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // Bytes (terminating zero included) that the dispatcher writes into the host's buffer for a
    // text opcode; 0 for an opcode that carries no text.
    virtual std::size_t getHostTextSize(VstInt32 opcode) const;

    // The function pointers stored in the AEffect. Exceptions never leave them.
    static VstIntPtr VSTCALLBACK dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                     void* ptr, float opt);
    static float VSTCALLBACK getParameterClass(AEffect* e, VstInt32 index);
    static void VSTCALLBACK setParameterClass(AEffect* e, VstInt32 index, float value);
    static void VSTCALLBACK processClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames);
    static void VSTCALLBACK processClassReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames);
    static void VSTCALLBACK processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                                        VstInt32 sampleFrames);

protected:
    // Calls the host callback; 0 without one.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    bool isParameterIndex(VstInt32 index) const { return index >= 0 && index < cEffect.numParams; }
    bool isProgramIndex(VstInt32 index) const { return index >= 0 && index < cEffect.numPrograms; }
    void setFlag(VstInt32 flag, bool state);

    // Runs fill on a zeroed scratch buffer and copies the text into ptr, cut to the host size of
    // the opcode. Nothing is written when ptr is null or keep is false.
    template <class Fill>
    bool fillHostText(VstInt32 opcode, void* ptr, Fill fill);

    audioMasterCallback audioMaster;
    AEffEditor* editor; // owns
    float sampleRate;
    VstInt32 blockSize;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram;
    AEffect cEffect;
};

// The 2.x part: properties, events, speaker arrangements, canDo and the host queries of 2.x.
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Plug-in side; defaults answer "not supported". Indexes are checked by the dispatcher.
    virtual bool canParameterBeAutomated(VstInt32 index);
    virtual bool string2parameter(VstInt32 index, char* text);
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text);
    virtual bool copyProgram(VstInt32 destination);
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties);
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties);
    virtual VstPlugCategory getPlugCategory();
    // events is never null; 1 when handled.
    virtual VstInt32 processEvents(VstEvents* events);
    // Host-owned arrangements, valid during the call; either may be null.
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput, VstSpeakerArrangement* pluginOutput);
    // Stores pointers to the plug-in's own arrangements; the default stores null.
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput);
    virtual bool setBlockSizeAndSampleRate(VstInt32 newBlockSize, float newSampleRate);
    virtual bool setBypass(bool onOff);
    virtual bool getEffectName(char* name);
    virtual bool getErrorText(char* text);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual VstInt32 getVendorVersion();
    virtual VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg);
    // 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canDo(char* text);
    // Tail in samples: 0 = not reported, 1 = no tail.
    virtual VstInt32 getTailSize();
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* p);
    virtual bool keysRequired();
    virtual VstInt32 getVstVersion();
    virtual VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* midiProgramName);
    virtual VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* currentProgram);
    virtual VstInt32 getMidiProgramCategory(VstInt32 channel, MidiProgramCategory* category);
    virtual bool hasMidiProgramsChanged(VstInt32 channel);
    virtual bool getMidiKeyName(VstInt32 channel, MidiKeyName* keyName);
    virtual bool beginSetProgram();
    virtual bool endSetProgram();
    virtual VstInt32 getNextShellPlugin(char* name);
    virtual VstInt32 startProcess();
    virtual VstInt32 stopProcess();
    virtual VstIntPtr setTotalSampleToProcess(VstIntPtr value);
    virtual bool setPanLaw(VstInt32 type, float val);
    virtual VstInt32 beginLoadBank(VstPatchChunkInfo* ptr);
    virtual VstInt32 beginLoadProgram(VstPatchChunkInfo* ptr);
    virtual bool setProcessPrecision(VstInt32 precision);
    virtual VstInt32 getNumMidiInputChannels();
    virtual VstInt32 getNumMidiOutputChannels();

    // AEffect flags.
    virtual void isSynth(bool state = true);
    virtual void noTail(bool state = true);

    // Host side. Only a positive host answer counts as yes.
    virtual VstTimeInfo* getTimeInfo(VstInt32 filter); // host-owned; null without an answer
    virtual bool sendVstEventsToHost(VstEvents* events);
    virtual bool wantEvents(VstInt32 filter = 1);
    virtual bool ioChanged();
    virtual bool updateDisplay();
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    virtual VstInt32 getCurrentProcessLevel();
    virtual VstInt32 getAutomationState();
    // text must hold kVstMaxVendorStrLen (kVstMaxProductStrLen) bytes; it is always terminated.
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual VstInt32 getHostVendorVersion();
    virtual bool canHostDo(const char* text);
    virtual VstInt32 getHostLanguage();
    virtual char* getDirectory(); // host-owned
};

} // namespace Vst2
