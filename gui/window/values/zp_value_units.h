#pragma once

#include "gui/window/values/zp_value.h"

// Physical quantities on the double number: each keeps its number in a fixed internal unit
// (stored as such) and shows and reads it through the display texts of core/zp_display_text.h.
// Every text a value shows reads back to that value (to the shown precision); a text without a
// number is refused and leaves the value.

// A fraction, 1 = 100 %.
class ZpValuePercents : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// A number on a grid anchored at 0: Clamp rounds it to the nearest multiple of the grid ("step").
class ZpValueStepDouble : public ZpValueDouble
{
public:
    // 0 over 0..100, grid 0.01.
    ZpValueStepDouble();
    // Step = grid, page step = 10 grids.
    ZpValueStepDouble(const ZpValueRef<double>& storage, double grid, double minimum, double maximum);
    // The numeric definition, then "step" (the grid; step and page step stay).
    void LoadDefinition(ZpXmlItem& item) override;
    void Clamp() override;
    double GetGrid() const noexcept { return mGrid; }
    void SetGrid(double grid) noexcept;

private:
    double mGrid = 0.01;
    double mInverseGrid = 100.0;
};

// A fraction on a grid.
class ZpValueStepPercents : public ZpValueStepDouble
{
public:
    using ZpValueStepDouble::ZpValueStepDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// The shared start position of signal-generator shape values: -1 until the shape catalogue sets it.
double ZpGetDefaultSignalShapePosition() noexcept;
void ZpSetDefaultSignalShapePosition(double position) noexcept;

// Morph position between the signal-generator shapes, 0..15.
class ZpValueSignalGeneratorShape : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// A fraction of a full turn shown in degrees.
class ZpValueDegreesFrom01 : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// Hertz on a logarithmic control scale (Get01 and Set01 work on log10 of the number).
class ZpValueFrequency : public ZpValueDouble
{
public:
    ZpValueFrequency(const ZpValueRef<double>& storage, double minimum, double maximum);
    // The numeric definition; the logarithms follow the new range.
    void LoadDefinition(ZpXmlItem& item) override;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
    // Not clipped; 1 when the range is empty, 0 without a logarithm (hertz at or below 0).
    double Get01() const override;
    bool Set01(double x) override;

private:
    void UpdateLogarithms() noexcept;

    double mLogMinimum = 0.0;
    double mLogMaximum = 0.0;
};

// Hertz on a linear control scale.
class ZpValueFrequencyLinear : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// log10 of a frequency in hertz; a typed frequency of 0 or below is refused.
class ZpValueFrequencyLog : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// Linear gain, 1 = 0 dB, shown in decibels; "silence" and "-inf" read as 0.
class ZpValueVolume : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// -1 full left .. 1 full right; "30% left" reads as -0.3.
class ZpValuePan : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// A pitch ratio shown as "+1.00"; step 0.1, page step 1.
class ZpValuePitch : public ZpValueDouble
{
public:
    ZpValuePitch(const ZpValueRef<double>& storage, double minimum, double maximum);
};

// Seconds shown (and typed) in milliseconds.
class ZpValueTimeMS : public ZpValueDouble
{
public:
    using ZpValueDouble::ZpValueDouble;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool ParseDisplayText(const ZpString& text) override;
};

// Decibels shown as "+3.50 dB".
class ZpValueGain : public ZpValueDouble
{
public:
    ZpValueGain(const ZpValueRef<double>& storage, double minimum, double maximum);
};

// Display callback for plain double values holding a shape position.
ZpString& ZpShapeDisplayCallback(ZpString& result, const ZpValue& value, const ZpString& input);

// Position texts of graph editors.
class ZpGraphEditor;
using ZpGraphPositionText = ZpString& (*)(ZpString& result, const ZpGraphEditor* editor, double x);
ZpString& ZpGraphPercentsText(ZpString& result, const ZpGraphEditor* editor, double x);
ZpString& ZpGraphGainText(ZpString& result, const ZpGraphEditor* editor, double x);
ZpString& ZpGraphFrequencyLogText(ZpString& result, const ZpGraphEditor* editor, double x);
