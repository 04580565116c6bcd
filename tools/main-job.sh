#!/usr/bin/env bash
# The main job under Wine: the project's host loads each built plug-in through both interfaces,
# prints what it reports and processes a test signal. Called by tools/run.sh inside Xvfb.
set -uo pipefail
build="$1"
out="$2"
host="$build/host/zp_host.exe"
[ -f "$host" ] || { echo "the host was not built"; exit 1; }

# A two-second stereo test signal: a 1 kHz sine at -6 dBFS left, 220 Hz right, 24-bit.
python3 - "$out/input.wav" <<'PY'
import math, struct, sys, wave
rate = 44100
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(3); w.setframerate(rate)
    frames = bytearray()
    for i in range(2 * rate):
        for f in (1000.0, 220.0):
            v = int(round(0.5 * math.sin(2 * math.pi * f * i / rate) * 8388607))
            frames += v.to_bytes(3, "little", signed=True)
    w.writeframes(bytes(frames))
PY

# Products first; until they exist, the framework's test plug-in and the host's fixture.
mapfile -t plugins < <(find "$build/products" "$build/tests" -name '*.dll' 2>/dev/null | sort)
status=0
for p in "${plugins[@]}"; do
    name="$(basename "$p" .dll)"
    for iface in vst2 vst3; do
        log="$out/$name-$iface.txt"
        # VST 3 hosts load the bundle folder that the build lays out beside the DLL.
        file="$p"
        [ "$iface" = vst3 ] && [ -d "$build/vst3/$name.vst3" ] && file="$build/vst3/$name.vst3"
        if wine "$host" "Z:$file" "--$iface" --info --in "Z:$out/input.wav" --out "Z:$out/$name-$iface.wav" \
                --block 256 --save-state "Z:$out/$name-$iface.state" >"$log" 2>&1; then
            echo "== $name ($iface)"
            tr -d '\r' <"$log"
        else
            # A plug-in that lacks the interface (the VST 2-only fixture) says so.
            if grep -q "no GetPluginFactory export\|no VSTPluginMain export" "$log"; then
                echo "== $name ($iface): interface not exported"
            else
                echo "== $name ($iface) FAILED"; tr -d '\r' <"$log"; status=1
            fi
        fi
    done
done
# Every product's default editor as the X server shows it, in $out/<product>-editor.png.
for p in "${plugins[@]}"; do
    case "$p" in "$build/products/"*) ;; *) continue ;; esac
    name="$(basename "$p" .dll)"
    echo "== $name editor ($out/$name-editor.png)"
    bash "$(dirname "$0")/../tests/win32/product_editor_shot.sh" "$host" "$p" "$out/$name-editor.png" || status=1
done
# ZpEqualizer with three bands set, through both interfaces: the audio (checked against the
# cascade of its sections computed in Python), the state and the state saved again after loading.
equalizer="$build/products/zp_equalizer/ZpEqualizer.dll"
if [ -f "$equalizer" ]; then
    echo "== ZpEqualizer with bands set (outputs in $out/ZpEqualizer)"
    python3 "$(dirname "$0")/../tests/products/zp_equalizer/zp_equalizer_host_check.py" "$out/ZpEqualizer" --wine \
        "$host" "$equalizer" "$build/vst3/ZpEqualizer.vst3" || status=1
fi
# The other products beside their references, through both interfaces.
for check in zp_compressor:ZpCompressor zp_limiter:ZpLimiter zp_wave_shaper:ZpWaveShaper zp_utility:ZpUtility zp_stereo_expander:ZpStereoExpander zp_tuner:ZpTuner zp_analyzer:ZpAnalyzer zp_auto_pitch:ZpAutoPitch; do
    folder=${check%%:*}; name=${check##*:}
    dll="$build/products/$folder/$name.dll"
    [ -f "$dll" ] || continue
    echo "== $name beside its reference (outputs in $out/$name)"
    /usr/bin/python3 "$(dirname "$0")/../tests/products/$folder/${folder}_host_check.py" "$out/$name" --wine \
        "$host" "$dll" "$build/vst3/$name.vst3" || status=1
done
# ZpOscillator: the default tone and the MIDI pitch against their formulas, a modulator driving a
# parameter against its sequence, the state round trip.
oscillator="$build/products/zp_oscillator/ZpOscillator.dll"
if [ -f "$oscillator" ]; then
    echo "== ZpOscillator with MIDI and a modulator (outputs in $out/ZpOscillator)"
    /usr/bin/python3 "$(dirname "$0")/../tests/products/zp_oscillator/zp_oscillator_host_check.py" "$out/ZpOscillator" \
        --wine "$host" "$oscillator" "$build/vst3/ZpOscillator.vst3" || status=1
fi
# The modulation products at their defaults through both interfaces: state round trip, the two
# interfaces alike and, where the formula is simple, the audio against it.
for name in ZpRingModulator ZpTremolo ZpAutopan ZpPhaser ZpFreqShifter ZpFlanger ZpVibrato; do
    folder=$(echo "$name" | sed 's/RingModulator/ring_modulator/; s/FreqShifter/freq_shifter/; s/^Zp/zp_/' | tr 'A-Z' 'a-z')
    dll="$build/products/$folder/$name.dll"
    [ -f "$dll" ] || continue
    echo "== $name at its defaults (outputs in $out/$name)"
    python3 "$(dirname "$0")/../tests/products/zp_modulation_host_check.py" "$out/$name" "$name" --wine \
        "$host" "$dll" "$build/vst3/$name.vst3" || status=1
done
# The delay-line products beside their closed forms with either read ("Sinc" loaded from a state).
for name in ZpFlanger ZpVibrato; do
    folder=$(echo "$name" | sed 's/^Zp/zp_/' | tr 'A-Z' 'a-z')
    dll="$build/products/$folder/$name.dll"
    [ -f "$dll" ] || continue
    echo "== $name beside its closed forms (outputs in $out/$name-formula)"
    /usr/bin/python3 "$(dirname "$0")/../tests/products/zp_flanger_family_host_check.py" "$out/$name-formula" \
        "$name" --wine "$host" "$dll" "$build/vst3/$name.vst3" || status=1
done
exit $status
