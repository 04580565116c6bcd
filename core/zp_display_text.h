#pragma once

#include "core/zp_string.h"

#include <cstdint>

// Display texts of physical quantities, shared by values, meters, graph editors, the progress
// window and the parameter texts that hosts see, and the readers that take those texts back. Every
// reader accepts what its formatter writes and refuses (false, result untouched) a text that holds
// no number where one is needed.

// Linear gain g: "silence" below 1e-50, else 20 log10 g as "-6.02 dB" (|dB| < 10) or "-60.0 dB".
ZpString ZpFormatVolume(double gain);
// The same without the unit ("-6.02", "silence").
ZpString ZpFormatVolumeNumber(double gain);
// Hz: "0 Hz", "0.5000 Hz", "5.00 Hz", "50.0 Hz", "1000 Hz" (rounded half up), "10.0 kHz".
ZpString ZpFormatFrequency(double hertz);
// Frequency given as log10 of hertz.
ZpString ZpFormatFrequencyLog(double logHertz);
// -1 full left .. 1 full right: "center", "50% left", "0% right" (percent truncated).
ZpString ZpFormatPan(double position);
// Fraction of a turn: "90\u00B0 (25.0%)", "0\u00B0 (0%)".
ZpString ZpFormatDegrees(double turns);
// Fraction: "0.90%" below 0.01, else "25.0%".
ZpString ZpFormatPercents(double fraction);
// Seconds shown as milliseconds: "0 ms", "0.050 ms", "0.50 ms", "5.0 ms", "250 ms".
ZpString ZpFormatTimeMs(double seconds);
// Whole seconds as "1:02:05".
ZpString ZpFormatTimeHMS(int64_t seconds);
// Morph position 0..15 between the sixteen signal-generator shapes: "Sine", "75% Sine, 25% Harmonics".
ZpString ZpFormatSignalGeneratorShape(double position);
// Display name of shape 0..15 ("" outside).
ZpString ZpSignalGeneratorShapeName(int32_t index);

// The number at the start of text after blanks: sign, digits with an optional point and exponent.
// False when there is none; end receives the position after it.
bool ZpReadLeadingNumber(const ZpString& text, double* value, int32_t* end = nullptr);

// Linear gain of a volume text: "silence" and "-inf" (with or without " dB") give 0, else 10^(dB/20)
// of the leading number.
bool ZpParseVolumeText(const ZpString& text, double* gain);
// Hertz of a frequency text; a unit beginning with "k" ("kHz") multiplies by 1000.
bool ZpParseFrequencyText(const ZpString& text, double* hertz);
// Pan position: "center" gives 0, "30% left" -0.3, "30% right" and "30" 0.3, "-30" -0.3.
bool ZpParsePanText(const ZpString& text, double* position);
// Fraction of a percent text ("25.0%" gives 0.25).
bool ZpParsePercentsText(const ZpString& text, double* fraction);
// Seconds of a millisecond text ("250 ms" gives 0.25).
bool ZpParseTimeMsText(const ZpString& text, double* seconds);
// Fraction of a turn of a degree text ("90\u00B0 (25.0%)" gives 0.25).
bool ZpParseDegreesText(const ZpString& text, double* turns);
// Morph position of a shape text: a shape name, "75% A, 25% B" (B the shape after A) or a number.
bool ZpParseSignalGeneratorShapeText(const ZpString& text, double* position);

// Number pairs "a,b" or "a;b" (a field without a number gives 0).
void ZpParseIntPair(const ZpString& text, int32_t* first, int32_t* second);
void ZpParseDoublePair(const ZpString& text, double* first, double* second);
