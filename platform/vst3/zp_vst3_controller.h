// Helper classes of the VST 3 controller side: Parameter and ParameterContainer (parameters with
// unique ids), EditController (IEditController, IEditController2) and EditControllerEx1 (adds
// IUnitInfo with units).
#pragma once

#include "platform/vst3/zp_vst3_component.h"

#include <map>

namespace Vst3::Vst {

// One exported parameter: its info and its normalised value.
class Parameter
{
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.0,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
              const TChar* shortTitle = nullptr);
    virtual ~Parameter();

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }
    void setUnitID(UnitID id) { info.unitId = id; }
    UnitID getUnitID() const { return info.unitId; }

    virtual ParamValue getNormalized() const { return valueNormalized; }
    // Clamped to 0..1; NaN is refused. True when the value changed.
    virtual bool setNormalized(ParamValue value);

    // Text of a normalised value: the step index for a discrete parameter, else the value with
    // getPrecision () decimals. Always terminated within the String128.
    virtual void toString(ParamValue value, String128 string) const;
    // The inverse of toString; false for text that is no number.
    virtual bool fromString(const TChar* string, ParamValue& value) const;
    // Plain units; the identity here.
    virtual ParamValue toPlain(ParamValue value) const { return value; }
    virtual ParamValue toNormalized(ParamValue plain) const { return plain; }

    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits < 0 ? 0 : digits > 16 ? 16 : digits; }

protected:
    ParameterInfo info;
    ParamValue valueNormalized;
    int32 precision;
};

// The parameters of a controller in registration order, found by index or by id. Ids are unique
// and below 0x80000000 (the rest belongs to the host).
class ParameterContainer
{
public:
    ParameterContainer();
    ~ParameterContainer();

    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    // Takes ownership. When the id is taken or reserved the parameter is deleted and the result
    // is null.
    Parameter* addParameter(Parameter* p);
    Parameter* addParameter(const ParameterInfo& info);
    // tag -1 takes the lowest free id from the current count on.
    Parameter* addParameter(const TChar* title, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0.0, int32 flags = ParameterInfo::kCanAutomate,
                            int32 tag = -1, UnitID unitID = kRootUnitId, const TChar* shortTitle = nullptr);

    // Null for an unknown id or a bad index.
    Parameter* getParameter(ParamID tag) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return static_cast<int32>(mParams.size()); }
    bool removeParameter(ParamID tag);
    void removeAll();

private:
    std::vector<std::unique_ptr<Parameter>> mParams;
    std::map<ParamID, std::size_t> mById;
};

class EditController : public ComponentBase, public IEditController, public IEditController2
{
public:
    EditController();

    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return ComponentBase::addRef(); }
    uint32 PLUGIN_API release() override { return ComponentBase::release(); }

    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Also releases the component handler and removes every parameter (initialize registers them
    // again).
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API setComponentState(IBStream* state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override;
    // kResultFalse for an index outside 0 .. count - 1.
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized) override;
    // Unknown ids: the value unchanged.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID tag, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID tag, ParamValue plainValue) override;
    // Unknown ids: 0.
    ParamValue PLUGIN_API getParamNormalized(ParamID tag) override;
    tresult PLUGIN_API setParamNormalized(ParamID tag, ParamValue value) override;
    // Keeps the handler with one reference (and its IComponentHandler2, if any).
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    tresult PLUGIN_API setKnobMode(KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) override;
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) override;

    // Edits reported to the host; kResultFalse without a handler.
    tresult beginEdit(ParamID tag);
    tresult performEdit(ParamID tag, ParamValue valueNormalized);
    tresult endEdit(ParamID tag);
    tresult startGroupEdit();
    tresult finishGroupEdit();
    tresult setDirty(bool state);
    tresult requestOpenEditor(FIDString name = kEditor);

    IComponentHandler* getComponentHandler() const { return componentHandler; }
    virtual Parameter* getParameterObject(ParamID tag) { return parameters.getParameter(tag); }
    static KnobMode getHostKnobMode() { return sHostKnobMode; }

protected:
    ~EditController() override;

    ParameterContainer parameters;
    IComponentHandler* componentHandler;   // one reference
    IComponentHandler2* componentHandler2; // one reference

private:
    void releaseHandlers();

    static KnobMode sHostKnobMode;
};

// A unit of the controller's tree; the root unit has id 0 and parent -1.
class Unit
{
public:
    Unit(const TChar* name, UnitID unitId, UnitID parentUnitId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId);
    explicit Unit(const UnitInfo& info);
    virtual ~Unit();

    const UnitInfo& getInfo() const { return info; }
    UnitID getID() const { return info.id; }

protected:
    UnitInfo info;
};

class EditControllerEx1 : public EditController, public IUnitInfo
{
public:
    EditControllerEx1();

    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return ComponentBase::addRef(); }
    uint32 PLUGIN_API release() override { return ComponentBase::release(); }

    // Takes ownership; a unit whose id is taken is deleted and false is answered.
    bool addUnit(Unit* unit);

    // Without added units the controller reports the root unit alone.
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                           String128 name) override;
    UnitID PLUGIN_API getSelectedUnit() override { return selectedUnit; }
    tresult PLUGIN_API selectUnit(UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                    UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

protected:
    ~EditControllerEx1() override;

    std::vector<std::unique_ptr<Unit>> units;
    UnitID selectedUnit;
};

} // namespace Vst3::Vst
