/*
 * Holds a plug-in's parameters and units and answers the host's controller calls from them. A host
 * call that names a ParamID reaches its Parameter through the virtual getParameterObject, which by
 * default searches the ParameterContainer; the Parameter then does the clamping and text
 * conversion. Edits travel the other way: beginEdit, performEdit and endEdit go to the handler
 * that setComponentHandler stored, and the group calls go to its optional second interface. The
 * handler references are dropped in terminate, or at the latest in the destructor.
 * EditControllerEx1 adds units on top and passes interface requests it does not know down the
 * chain.
 */
#include "platform/vst3/zp_vst3_controller.h"

#include "platform/vst3/zp_vst3_string.h"

#include <charconv>
#include <cmath>

namespace Vst3::Vst {

// ---------------------------------------------------------------- Parameter

Parameter::Parameter()
    : info{}
    , valueNormalized(0.0)
    , precision(4)
{
    info.id = kNoParamId;
}

// The default goes through setNormalized and is then copied back, so the published default and the
// current value agree. A default of 1.5 is stored as 1.0 in both; NaN is refused and leaves both
// at 0.0.
Parameter::Parameter(const ParameterInfo& paramInfo)
    : info(paramInfo)
    , valueNormalized(0.0)
    , precision(4)
{
    // Host texts need terminating zeros whatever the caller filled in.
    info.title[kString128Count - 1] = 0;
    info.shortTitle[kString128Count - 1] = 0;
    info.units[kString128Count - 1] = 0;
    setNormalized(info.defaultNormalizedValue);
    info.defaultNormalizedValue = valueNormalized;
}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle)
    : info{}
    , valueNormalized(0.0)
    , precision(4)
{
    info.id = tag;
    copyToString128(info.title, title);
    copyToString128(info.shortTitle, shortTitle);
    copyToString128(info.units, units);
    // Zero means continuous to toString and fromString, so a negative count is folded into that
    // case.
    info.stepCount = stepCount < 0 ? 0 : stepCount;
    setNormalized(defaultValueNormalized);
    info.defaultNormalizedValue = valueNormalized;
    info.unitId = unitID;
    info.flags = flags;
}

Parameter::~Parameter() = default;

bool Parameter::setNormalized(ParamValue value)
{
    // NaN compares false with both limits, so it would pass the clamp below and be stored.
    if (std::isnan(value))
        return false;
    if (value < 0.0)
        value = 0.0;
    else if (value > 1.0)
        value = 1.0;
    if (value == valueNormalized)
        return false;
    valueNormalized = value;
    return true;
}

// Formats the value passed in, not the stored one, so the host can ask for the text of any
// position.
void Parameter::toString(ParamValue value, String128 string) const
{
    char8 text[64];
    std::to_chars_result result;
    if (std::isnan(value))
        value = 0.0;
    // Clamping keeps the step index within 0..stepCount and the fixed notation short enough for
    // the buffer.
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    if (info.stepCount > 0)
    {
        // Rounds to the nearest step, halves upwards: with stepCount 3, 0.5 gives 1.5 and so step
        // 2, while 0.4 gives 1.2 and step 1.
        long long step = std::llround(value * info.stepCount);
        result = std::to_chars(text, text + sizeof(text) - 1, step);
    }
    else
    {
        // With the initial precision of 4, 0.25 becomes "0.2500". std::to_chars writes no
        // terminator, which is why one byte is held back for the zero added below; a failed
        // conversion yields an empty text.
        result = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, precision);
    }
    *(result.ec == std::errc() ? result.ptr : text) = 0;
    asciiToString128(string, text);
}

// On failure value is left untouched. A number beyond the range is not an error but is clamped.
bool Parameter::fromString(const TChar* string, ParamValue& value) const
{
    if (string == nullptr)
        return false;
    // Numbers are ASCII: anything else ends the text.
    char8 text[64];
    int32 n = 0;
    while (n < 63 && string[n] != 0 && string[n] < 0x80)
    {
        text[n] = static_cast<char8>(string[n]);
        ++n;
    }
    text[n] = 0;
    const char8* begin = text;
    while (*begin == ' ')
        ++begin;
    double number = 0.0;
    // std::from_chars ignores the locale and stops at the first character that is not part of the
    // number, so "0.5 dB" reads as 0.5. It does not skip leading blanks, hence the loop above.
    auto [end, ec] = std::from_chars(begin, text + n, number);
    // std::from_chars also accepts "inf" and "nan", so the finite check is needed before the
    // clamp.
    if (ec != std::errc() || end == begin || !std::isfinite(number))
        return false;
    // A discrete text is a step index: with stepCount 4, "3" becomes 0.75, which toString turns
    // back into 3.
    if (info.stepCount > 0)
        number /= info.stepCount;
    value = number < 0.0 ? 0.0 : number > 1.0 ? 1.0 : number;
    return true;
}

// ---------------------------------------------------------------- ParameterContainer

ParameterContainer::ParameterContainer() = default;

ParameterContainer::~ParameterContainer() = default;

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    // Ownership is taken before any check, so each refusal below deletes the parameter and the
    // caller's pointer must not be used afterwards.
    std::unique_ptr<Parameter> owned(p);
    if (!owned)
        return nullptr;
    ParamID id = owned->getInfo().id;
    if (id > kMaxParamId || mById.count(id) != 0)
        return nullptr;
    // The size before push_back is the index the new parameter will occupy, so the map entry has
    // to be made first. The returned pointer stays valid until removal, because a growing vector
    // moves the unique_ptrs and not the parameters.
    mById.emplace(id, mParams.size());
    mParams.push_back(std::move(owned));
    return p;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
    return addParameter(new Parameter(info));
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, int32 tag, UnitID unitID,
                                            const TChar* shortTitle)
{
    ParamID id = static_cast<ParamID>(tag);
    if (tag == -1)
    {
        // The search starts at the count and does not fill gaps below it: with ids 0, 1 and 3 the
        // count is 3, which is taken, so the new id is 4.
        id = static_cast<ParamID>(mParams.size());
        while (mById.count(id) != 0)
            ++id;
    }
    return addParameter(new Parameter(title, id, units, defaultValueNormalized, stepCount, flags, unitID, shortTitle));
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    auto it = mById.find(tag);
    return it != mById.end() ? mParams[it->second].get() : nullptr;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return mParams[static_cast<std::size_t>(index)].get();
}

// Deletes the parameter, so pointers to it obtained earlier become invalid.
bool ParameterContainer::removeParameter(ParamID tag)
{
    auto it = mById.find(tag);
    if (it == mById.end())
        return false;
    mParams.erase(mParams.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts each later parameter down by one, so the stored indices are rebuilt: after
    // removing index 1 of four, the former 2 and 3 are found at 1 and 2.
    mById.clear();
    for (std::size_t i = 0; i < mParams.size(); ++i)
        mById.emplace(mParams[i]->getInfo().id, i);
    return true;
}

void ParameterContainer::removeAll()
{
    mById.clear();
    mParams.clear();
}

// ---------------------------------------------------------------- EditController

KnobMode EditController::sHostKnobMode = kCircularMode;

EditController::EditController()
    : componentHandler(nullptr)
    , componentHandler2(nullptr)
{
}

EditController::~EditController()
{
    // Covers a controller destroyed without terminate; after terminate both pointers are null and
    // this does nothing.
    releaseHandlers();
}

tresult PLUGIN_API EditController::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IEditController>(this, queryIid, obj) ||
        queryInterfaceAs<IEditController2>(this, queryIid, obj))
        return kResultOk;
    // IPluginBase is reached by way of IEditController, and the reference for the caller is added
    // by hand here.
    if (iidEqual(queryIid, IPluginBase::iid.data()))
    {
        addRef();
        *obj = static_cast<IPluginBase*>(static_cast<IEditController*>(this));
        return kResultOk;
    }
    return ComponentBase::queryInterface(queryIid, obj);
}

tresult PLUGIN_API EditController::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

tresult PLUGIN_API EditController::terminate()
{
    // Parameters are deleted here, so pointers returned by addParameter or getParameterObject must
    // not be kept across terminate.
    parameters.removeAll();
    releaseHandlers();
    return ComponentBase::terminate();
}

// Each pointer is cleared after its release, so repeated calls do not release twice.
void EditController::releaseHandlers()
{
    if (componentHandler2 != nullptr)
    {
        componentHandler2->release();
        componentHandler2 = nullptr;
    }
    if (componentHandler != nullptr)
    {
        componentHandler->release();
        componentHandler = nullptr;
    }
}

// This and the two state methods below store nothing; a derived controller with state to save or
// restore overrides them.
tresult PLUGIN_API EditController::setComponentState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API EditController::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API EditController::getState(IBStream*)
{
    return kNotImplemented;
}

int32 PLUGIN_API EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult PLUGIN_API EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (p == nullptr)
        return kResultFalse;
    info = p->getInfo();
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;
    Parameter* p = getParameterObject(tag);
    if (p == nullptr)
        return kResultFalse;
    // The virtual toString writes into a zeroed local text, so an override that writes nothing
    // still gives the host an empty string.
    String128 text{};
    p->toString(valueNormalized, text);
    copyToString128(string, text);
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    Parameter* p = getParameterObject(tag);
    if (p == nullptr || string == nullptr)
        return kResultFalse;
    return p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

// Both conversions rest on the virtual toPlain and toNormalized, so a Parameter with its own plain
// range must override the two as a matching pair.
ParamValue PLUGIN_API EditController::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized)
{
    Parameter* p = getParameterObject(tag);
    return p != nullptr ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API EditController::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
    Parameter* p = getParameterObject(tag);
    return p != nullptr ? p->toNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API EditController::getParamNormalized(ParamID tag)
{
    Parameter* p = getParameterObject(tag);
    return p != nullptr ? p->getNormalized() : 0.0;
}

// Success means that the id exists: kResultTrue is returned even when the value was unchanged or
// refused as NaN. The handler is not told about the change.
tresult PLUGIN_API EditController::setParamNormalized(ParamID tag, ParamValue value)
{
    Parameter* p = getParameterObject(tag);
    if (p == nullptr)
        return kResultFalse;
    p->setNormalized(value);
    return kResultTrue;
}

tresult PLUGIN_API EditController::setComponentHandler(IComponentHandler* handler)
{
    // Setting the same handler again keeps the existing references. Null is accepted and, when a
    // handler is held, just releases it.
    if (handler == componentHandler)
        return kResultTrue;
    releaseHandlers();
    componentHandler = handler;
    if (componentHandler != nullptr)
    {
        componentHandler->addRef();
        void* obj = nullptr;
        // The query hands over a reference of its own, which releaseHandlers gives back
        // separately. If the handler lacks this interface, componentHandler2 stays null and the
        // group edit, dirty and open editor calls return kNotImplemented.
        if (componentHandler->queryInterface(IComponentHandler2::iid.data(), &obj) == kResultOk)
            componentHandler2 = static_cast<IComponentHandler2*>(obj);
    }
    return kResultTrue;
}

IPlugView* PLUGIN_API EditController::createView(FIDString)
{
    return nullptr;
}

tresult PLUGIN_API EditController::setKnobMode(KnobMode mode)
{
    if (mode < kCircularMode || mode > kLinearMode)
        return kResultFalse;
    // The mode is static, so one host call changes it for all controllers sharing this code in the
    // process.
    sHostKnobMode = mode;
    return kResultTrue;
}

tresult PLUGIN_API EditController::openHelp(TBool)
{
    return kResultFalse;
}

tresult PLUGIN_API EditController::openAboutBox(TBool)
{
    return kResultFalse;
}

tresult EditController::beginEdit(ParamID tag)
{
    return componentHandler != nullptr ? componentHandler->beginEdit(tag) : kResultFalse;
}

// Only forwards to the host; the stored Parameter value is not changed here, so a caller that
// wants both also calls setParamNormalized.
tresult EditController::performEdit(ParamID tag, ParamValue valueNormalized)
{
    return componentHandler != nullptr ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID tag)
{
    return componentHandler != nullptr ? componentHandler->endEdit(tag) : kResultFalse;
}

tresult EditController::startGroupEdit()
{
    return componentHandler2 != nullptr ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit()
{
    return componentHandler2 != nullptr ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult EditController::setDirty(bool state)
{
    return componentHandler2 != nullptr ? componentHandler2->setDirty(state ? 1 : 0) : kNotImplemented;
}

tresult EditController::requestOpenEditor(FIDString name)
{
    return componentHandler2 != nullptr ? componentHandler2->requestOpenEditor(name) : kNotImplemented;
}

// ---------------------------------------------------------------- units

Unit::Unit(const TChar* name, UnitID unitId, UnitID parentUnitId, ProgramListID programListId)
    : info{}
{
    info.id = unitId;
    info.parentUnitId = parentUnitId;
    copyToString128(info.name, name);
    info.programListId = programListId;
}

Unit::Unit(const UnitInfo& unitInfo)
    : info(unitInfo)
{
    info.name[kString128Count - 1] = 0;
}

Unit::~Unit() = default;

EditControllerEx1::EditControllerEx1()
    : selectedUnit(kRootUnitId)
{
}

EditControllerEx1::~EditControllerEx1() = default;

tresult PLUGIN_API EditControllerEx1::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IUnitInfo>(this, queryIid, obj))
        return kResultOk;
    return EditController::queryInterface(queryIid, obj);
}

// Order of registration is the unit index seen by getUnitInfo.
bool EditControllerEx1::addUnit(Unit* unit)
{
    std::unique_ptr<Unit> owned(unit);
    if (!owned)
        return false;
    for (const auto& existing : units)
    {
        if (existing->getID() == owned->getID())
            return false;
    }
    units.push_back(std::move(owned));
    return true;
}

int32 PLUGIN_API EditControllerEx1::getUnitCount()
{
    // Must agree with getUnitInfo, which makes up a root unit for index 0 while the list is empty.
    // Once a unit is added only added units are reported, so the root has to be added too if it
    // should appear.
    return units.empty() ? 1 : static_cast<int32>(units.size());
}

tresult PLUGIN_API EditControllerEx1::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (units.empty())
    {
        if (unitIndex != 0)
            return kResultFalse;
        Unit root(u"Root", kRootUnitId, kNoParentUnitId);
        info = root.getInfo();
        return kResultTrue;
    }
    if (unitIndex < 0 || unitIndex >= static_cast<int32>(units.size()))
        return kResultFalse;
    info = units[static_cast<std::size_t>(unitIndex)]->getInfo();
    return kResultTrue;
}

// No program lists are offered, and the program queries below fail to match. A controller that has
// lists must override the count and those queries together.
int32 PLUGIN_API EditControllerEx1::getProgramListCount()
{
    return 0;
}

tresult PLUGIN_API EditControllerEx1::getProgramListInfo(int32, ProgramListInfo&)
{
    return kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::getProgramName(ProgramListID, int32, String128)
{
    return kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}

// Just remembers the id for getSelectedUnit, without looking it up among the units.
tresult PLUGIN_API EditControllerEx1::selectUnit(UnitID unitId)
{
    selectedUnit = unitId;
    return kResultTrue;
}

// The UnitID argument is not written, so the caller must check the result before reading it.
tresult PLUGIN_API EditControllerEx1::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

} // namespace Vst3::Vst
