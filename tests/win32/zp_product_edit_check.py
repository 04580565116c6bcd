#!/usr/bin/python3
"""One control of a product's editor edited with real X input in the project's host: the table of
the edits and the checks of their results (product_edit_x_input.sh runs them).

  zp_product_edit_check.py row PRODUCT               the control's name, the gesture and its span
  zp_product_edit_check.py signal PRODUCT OUT.wav    writes the product's test signal
  zp_product_edit_check.py check PRODUCT INTERFACE INDEX LOG STATE OUT.wav REF_LOG REF_STATE REF.wav IN.wav

REF_LOG is the run without the edit, with the host's --info: its list of parameters names the
edited index and marks the VST 3 bypass parameter.

A row names the control, the gesture (a drag across a tracker from one fraction of its width to
another, or a click in its middle), the record's state attribute and range, the test signal and
the measure of the sound. The check: the saved state has the value changed to where the drag
ended; the host heard it (VST 2 "automate", VST 3 "performEdit") at the state's value; and the
sound processed afterwards, measured with numpy against the run without the edit, changed as the
formula of the product says for the two values.
"""
import math
import os
import re
import sys
import zlib
from collections import namedtuple
import xml.etree.ElementTree as ET

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "products", "zp_equalizer"))
import zp_equalizer_host_check as wav  # noqa: E402

RATE = wav.RATE
FRAMES = RATE * 3 // 2   # 1.5 s
SETTLE = RATE // 5      # 0.2 s left out of the measures

# gesture: "drag" from fraction a to fraction b of the control's width (b < 0: past its left end),
# or "click" in its middle. attribute: the record's key in the state (without "parameter"); lo and
# hi: the record's range, the host's normalised 0..1 mapped linearly onto it.
Row = namedtuple("Row", "control gesture a b attribute lo hi signal measure")


def _sine(frequency, amplitude=0.25, phase=0.0):
    t = np.arange(FRAMES) / RATE
    return amplitude * np.sin(2.0 * np.pi * frequency * t + phase)


SIGNALS = {
    "sine": lambda: (_sine(440.0), _sine(440.0)),
    "dc": lambda: (np.full(FRAMES, 0.5), np.full(FRAMES, 0.5)),
    # Left and right a third of a period apart: mid and side both present.
    "stereo": lambda: (_sine(1000.0), _sine(1000.0, phase=2.0 * np.pi / 3.0)),
}

ROWS = {
    "ZpCompressor": Row("Output gain", "drag", 0.3, 0.75, "outputgain", -24.0, 24.0, "sine", "level"),
    "ZpOscillator": Row("Semitones", "drag", 0.5, 0.85, "Semitones", -12, 12, "sine", "pitch"),
    "ZpFlanger": Row("Depth", "drag", 0.4, 0.9, "Depth", -2.0, 2.0, "dc", "flanger_dry"),
    "ZpVibrato": Row("Tremolo", "drag", 0.1, 0.6, "tremolodepth", 0.0, 1.0, "dc", "tremolo"),
    "ZpPhaser": Row("Dry/wet", "drag", 0.3, -0.05, "Depth", 0.0, 1.0, "sine", "dry"),
    "ZpFreqShifter": Row("Shift", "drag", 0.5, 0.85, "Shift", -1.0, 1.0, "sine", "shift"),
    "ZpTremolo": Row("Depth", "drag", 0.2, 0.8, "depth", 0.0, 1.0, "dc", "tremolo"),
    "ZpAutopan": Row("Pan law", "drag", 0.5, 0.15, "panlaw2", -12.0, 12.0, "dc", "pan_law"),
    "ZpRingModulator": Row("Frequency", "drag", 0.5, 0.8, "frequency0", 2.0, 4.0, "sine", "ring"),
    "ZpStereoExpander": Row("Depth", "drag", 0.6, 0.9, "depth", -1.0, 1.0, "stereo", "side"),
    "ZpUtility": Row("Gain", "drag", 0.5, 0.3, "Gain", -24.0, 24.0, "sine", "level"),
    "ZpLimiter": Row("Output gain", "drag", 0.5, 0.25, "OutputGain", -24.0, 24.0, "sine", "level"),
    "ZpWaveShaper": Row("Output gain", "drag", 0.5, 0.8, "outputgain", -24.0, 24.0, "sine", "level"),
    # The tuner has no record of its own: its editor's Bypass switch, which VST 3 hears as its
    # bypass parameter and the state keeps; the sound passes unchanged either way.
    "ZpTuner": Row("Bypass", "click", 0.5, 0.5, None, 0.0, 1.0, "sine", "unchanged"),
}


def write_wav(path, channels):
    wav.write_wav(path, [list(c) for c in channels])


def read_wav(path):
    return [np.array(c, dtype=float) for c in wav.read_wav(path)]


def state_root(path):
    data = open(path, "rb").read()
    try:
        data = zlib.decompress(data)
    except zlib.error:
        pass
    return ET.fromstring(data[data.find(b"<"):data.rfind(b">") + 1])


def state_value(root, attribute):
    for item in root.iter():
        for key in ("parameter" + attribute, attribute):
            if key in item.attrib:
                return float(item.attrib[key])
    return None


def state_bypass(root):
    return any(item.attrib.get("Bypass") == "1" for item in root.iter())


def host_parameters(log_path):
    """The host's --info list: index -> (id, name, whether it is the bypass)."""
    found = {}
    for line in open(log_path, errors="replace"):
        m = re.match(r'\s*\[(\d+)\] id (\d+) "(.*)" = .*?( bypass)?$', line.rstrip("\n"))
        if m:
            found[int(m.group(1))] = (int(m.group(2)), m.group(3), m.group(4) is not None)
    return found


def heard(log_path):
    """The last normalised value the host heard of each parameter index."""
    sent = {}
    for line in open(log_path, errors="replace"):
        m = re.match(r"\s*(?:automate|performEdit) (\d+) ([-0-9.e]+)", line)
        if m:
            sent[int(m.group(1))] = float(m.group(2))
    return sent


def rms(x):
    return math.sqrt(float(np.mean(np.square(x[SETTLE:]))))


def peaks(x, count):
    """The frequencies of the strongest spectral peaks (Hann window, parabolic interpolation)."""
    x = x[SETTLE:]
    n = len(x)
    spectrum = np.abs(np.fft.rfft(x * np.hanning(n)))
    level = np.log(spectrum + 1e-30)
    found = []
    for _ in range(count):
        k = int(np.argmax(spectrum[1:-1])) + 1
        a, b, c = level[k - 1], level[k], level[k + 1]
        offset = 0.5 * (a - c) / (a - 2.0 * b + c)
        found.append((k + offset) * RATE / n)
        spectrum[max(k - 8, 0):k + 9] = 0.0
    return found


def measure(row, value, ref_value, out, ref, sig, root, ref_root):
    """Failures of the sound against the product's formula for the edited and the unedited value."""
    failures = []

    def expect(what, got, want, tolerance):
        print("%s: %.5f, expected %.5f" % (what, got, want))
        if not abs(got - want) <= tolerance:
            failures.append("%s is %.5f, not %.5f (within %g)" % (what, got, want, tolerance))

    if row.measure == "level":
        # A gain in dB after the processing: the level changes by the difference.
        for c in range(2):
            expect("level change of channel %d (dB)" % c, 20.0 * math.log10(rms(out[c]) / rms(ref[c])),
                   value - ref_value, 0.02)
    elif row.measure == "pitch":
        # The oscillator plays its note (the state's "NoteIndex") shifted by the semitones:
        # 440·2^((note - 69 + semitones)/12).
        for name, y, v, r in (("without the edit", ref, ref_value, ref_root), ("after the edit", out, value, root)):
            note = float(r.attrib["NoteIndex"])
            expect("pitch %s (Hz)" % name, peaks(y[0], 1)[0], 440.0 * 2.0 ** ((note - 69.0 + v) / 12.0), 0.1)
    elif row.measure == "flanger_dry":
        # DC through the flanger: the wet path's high-pass removes it, the dry gain
        # min(1, 2 - |depth|) remains.
        for name, y, v in (("without the edit", ref, ref_value), ("after the edit", out, value)):
            expect("DC gain %s" % name, float(np.mean(y[0][-RATE // 2:])) / 0.5, min(1.0, 2.0 - abs(v)), 2e-3)
    elif row.measure == "tremolo":
        # DC times the tremolo gain 1 - (1 - r)·d, r the LFO in 0..1: from 1 down to 1 - d.
        for name, y, v in (("without the edit", ref, ref_value), ("after the edit", out, value)):
            g = y[0][SETTLE:] / 0.5
            expect("lowest gain %s" % name, float(np.min(g)), 1.0 - v, 2e-3)
            expect("highest gain %s" % name, float(np.max(g)), 1.0, 2e-3)
    elif row.measure == "dry":
        # Dry/wet 0: the input itself.
        for c in range(2):
            expect("largest difference of channel %d from the input" % c, float(np.max(np.abs(out[c] - sig[c]))),
                   0.0, 1e-6)
        difference = float(np.max(np.abs(ref[0] - sig[0])))
        print("without the edit the output differs from the input by %.4f" % difference)
        if difference < 0.01:
            failures.append("the run without the edit is not processed")
    elif row.measure == "shift":
        # A sine at f with Shift v peaks at f + 10000·v³ Hz.
        expect("peak without the edit (Hz)", peaks(ref[0], 1)[0], 440.0 + 10000.0 * ref_value ** 3, 0.5)
        expect("peak after the edit (Hz)", peaks(out[0], 1)[0], 440.0 + 10000.0 * value ** 3, 0.5)
    elif row.measure == "pan_law":
        # out L + out R = h·(A + B), h = c·m + 1 - m with m = |LFO|·depth and c = 10^((law - 6)/20):
        # 1 at the LFO's zero crossings, 1 + depth·(c - 1) at its peaks.
        depth = state_value(root, "depth")
        for name, y, v in (("without the edit", ref, ref_value), ("after the edit", out, value)):
            h = (y[0][SETTLE:] + y[1][SETTLE:]) / 1.0
            c = 10.0 ** ((v - 6.0) / 20.0)
            extreme = float(h[np.argmax(np.abs(h - 1.0))])
            expect("sum at the LFO's peaks %s" % name, extreme, 1.0 + depth * (c - 1.0), 2e-3)
            expect("sum nearest 1 %s" % name, float(h[np.argmin(np.abs(h - 1.0))]), 1.0, 2e-3)
    elif row.measure == "ring":
        # A 440 Hz sine times the carrier at 10^v Hz: the sum and difference frequencies.
        for name, y, v in (("without the edit", ref, ref_value), ("after the edit", out, value)):
            carrier = 10.0 ** v
            got = sorted(peaks(y[0], 2))
            want = sorted([abs(carrier - 440.0), carrier + 440.0])
            for g, w in zip(got, want):
                expect("side band %s (Hz)" % name, g, w, 0.5)
    elif row.measure == "side":
        # Mid unchanged; the side (1 kHz, inside the default band) grows to (1 + 2·depth) times.
        for name, y, v in (("without the edit", ref, ref_value), ("after the edit", out, value)):
            mid = float(np.max(np.abs((y[0] + y[1]) - (sig[0] + sig[1]))))
            expect("mid change %s" % name, mid, 0.0, 1e-6)
            expect("side gain %s" % name, rms(y[0] - y[1]) / rms(sig[0] - sig[1]), 1.0 + 2.0 * v, 0.03 * (1.0 + 2.0 * v))
    elif row.measure == "unchanged":
        for name, y in (("without the edit", ref), ("after the edit", out)):
            expect("largest difference from the input %s" % name,
                   float(max(np.max(np.abs(y[c] - sig[c])) for c in range(2))), 0.0, 0.0)
    else:
        failures.append("no measure " + row.measure)
    return failures


def check(product, interface, index, log_path, state_path, out_path, ref_log_path, ref_state_path, ref_path,
          in_path):
    row = ROWS[product]
    failures = []
    root, ref_root = state_root(state_path), state_root(ref_state_path)
    sent = heard(log_path)
    parameters = host_parameters(ref_log_path)
    if row.attribute is None:
        # The bypass switch.
        if not state_bypass(root) or state_bypass(ref_root):
            failures.append("the state does not have the bypass switched on by the click")
        if interface == "vst3":
            bypass = [i for i, (id, _, flag) in parameters.items() if flag]
            got = sent.get(parameters[bypass[0]][0]) if bypass else None
            print("the host heard its bypass parameter at %s" % got)
            if got != 1.0:
                failures.append("the host did not hear the bypass parameter at 1")
        value = ref_value = 0.0
    else:
        value, ref_value = state_value(root, row.attribute), state_value(ref_root, row.attribute)
        print("%s: %s after the edit, %s without it" % (row.attribute, value, ref_value))
        if value is None or ref_value is None:
            failures.append("the state has no %s" % row.attribute)
            value = ref_value = 0.0
        else:
            span = row.hi - row.lo
            normalised = (value - row.lo) / span
            if abs(value - ref_value) < 0.05 * span:
                failures.append("the drag did not change %s" % row.attribute)
            target = min(max(row.b, 0.0), 1.0)
            # Where the drag ended: the tracker's value there, within its end margins.
            if abs(normalised - target) > 0.05:
                failures.append("%s is at %.4f of its range, the drag ended at %.2f" % (row.attribute, normalised, target))
            name = parameters.get(index, (None, "", False))[1]
            # The host shows the record's title: its name, with its owner in front when it has
            # one ("Oscillator 1 Frequency").
            if name not in (row.control, row.attribute) and not name.endswith(" " + row.control):
                failures.append("the host's parameter %d is \"%s\", not \"%s\"" % (index, name, row.control))
            got = sent.get(parameters.get(index, (index,))[0])
            print("parameter %d: host heard %s, state gives %.6f" % (index, got, normalised))
            if got is None or abs(got - normalised) > 1e-5:
                failures.append("the host did not hear parameter %d at %.6f" % (index, normalised))
    failures += measure(row, value, ref_value, read_wav(out_path), read_wav(ref_path), read_wav(in_path), root, ref_root)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


def main(argv):
    if argv[1] == "row":
        row = ROWS[argv[2]]
        print(row.control, row.gesture, row.a, row.b, sep="|")
        return 0
    if argv[1] == "signal":
        write_wav(argv[3], SIGNALS[ROWS[argv[2]].signal]())
        return 0
    return check(argv[2], argv[3], int(argv[4]), *argv[5:12])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
