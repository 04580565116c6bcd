#!/usr/bin/python3
"""The flanger or the vibrato through the project's host, both interfaces, beside closed forms.

  zp_flanger_family_host_check.py OUTDIR PRODUCT [--wine] HOST PLUGIN [BUNDLE]

A 1 kHz sine at 44.1 kHz, through VST 2 and VST 3:
- ZpVibrato at its defaults: the instantaneous frequency (the analytic signal of scipy's Hilbert
  transform) follows f0 (1 - dD/dn) for the delay D(n) = 20 + (1 - sin(2 pi 4 n / fs)) 80 samples,
  +-4.56 %; the latency is 80, and 98 after loading the state with "Sinc" switched on.
- ZpFlanger with "Depth" 0 (after the first block): the output is the input, and the input 18 samples later after loading
  the state with "Sinc" switched on, with a latency of 18.
- ZpFlanger at its defaults but "Rate" 0.01 Hz and "Min frequency" 20 Hz, on white noise: frame by
  frame (numpy's FFT of output over input) the comb 1 + z^-d that fits best has d = tau(t), the
  first notch lies at fs / (2 tau(t)) at least 20 dB deep and the peak after it at fs / tau(t)
  reaches 2 (dry and wet alike), for the swept delay
  tau(n) = 4 + (1 - sin(2 pi 0.01 n / fs)) 0.0008 fs samples.
Every state saved after loading is loaded again and saved byte for byte the same. Exit status 0
when every check holds; with --wine the host is run through wine and file names get the Z: drive.
"""
import os
import re
import subprocess
import sys
import zlib

import numpy as np
from scipy.signal import hilbert

RATE = 44100
FRAMES = 2 * RATE
F0 = 1000.0


def write_wav(path, x):
    import struct
    data = np.asarray(x, dtype="<f4").T.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, RATE, RATE * 8, 8, 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    import struct
    blob = open(path, "rb").read()
    at, channels, data = 12, 2, b""
    while at + 8 <= len(blob):
        tag, size = blob[at:at + 4], struct.unpack("<I", blob[at + 4:at + 8])[0]
        if tag == b"fmt ":
            channels = struct.unpack("<H", blob[at + 10:at + 12])[0]
        elif tag == b"data":
            data = blob[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return np.frombuffer(data, dtype="<f4").reshape(-1, channels).T.astype(np.float64)


def with_sinc(state, on):
    xml = zlib.decompress(state)
    # The current settings and the copies in the preset slots.
    xml, count = re.subn(rb'Sinc="[01]"', b'Sinc="%d"' % on, xml)
    if count < 1:
        raise SystemExit("the state holds no Sinc setting")
    return zlib.compress(xml)


def notch_track(x, y, check, label):
    """The comb of output over input, frame by frame, against the swept delay tau(t)."""
    size, worst_tau, worst_notch, worst_peak, deepest = 4096, 0.0, 0.0, 0.0, 0.0
    window = np.hanning(size)
    bins = np.fft.rfftfreq(size, 1 / RATE)
    band = (bins > 100) & (bins < 4000)
    for start in range(RATE // 2, len(x) - size, size):
        X = np.fft.rfft(x[start:start + size] * window)
        Y = np.fft.rfft(y[start:start + size] * window)
        # The transfer function from the cross-spectrum over three neighbouring bins.
        kernel = np.ones(3)
        H = np.convolve(Y * np.conj(X), kernel, "same") / np.convolve(np.abs(X) ** 2, kernel, "same")
        h = np.abs(H)
        tau = 4 + (1 - np.sin(2 * np.pi * 0.01 * (start + size / 2) / RATE)) * 0.0008 * RATE
        # The delay of the comb 1 + z^-d that fits best (least squares over 100 Hz .. 4 kHz).
        w = 2 * np.pi * bins[band] / RATE
        candidates = np.arange(tau - 3, tau + 3, 0.005)
        errors = [np.sum(np.abs(H[band] - (1 + np.exp(-1j * w * d))) ** 2) for d in candidates]
        worst_tau = max(worst_tau, abs(candidates[int(np.argmin(errors))] - tau))
        # The measured first notch (a parabola through the log magnitudes around the minimum)
        # and the peak after it.
        notch, peak = RATE / (2 * tau), RATE / tau
        near = (bins > 0.7 * notch) & (bins < 1.3 * notch)
        k = np.flatnonzero(near)[np.argmin(h[near])]
        a, b, c = np.log(h[k - 1:k + 2])
        found = bins[k] + 0.5 * (a - c) / (a - 2 * b + c) * (bins[1] - bins[0])
        worst_notch = max(worst_notch, abs(found / notch - 1))
        deepest = max(deepest, h[k])
        around = (bins > 0.9 * peak) & (bins < 1.1 * peak)
        worst_peak = max(worst_peak, abs(np.max(h[around]) / 2 - 1))
    check(worst_tau < 0.15, "%s: the comb's delay follows tau(t) within %.3f samples" % (label, worst_tau))
    # The single-frame estimate on noise scatters by about 1 %.
    check(worst_notch < 0.03, "%s: first notch at fs / (2 tau), within %.2f %%" % (label, 100 * worst_notch))
    check(deepest < 0.1, "%s: notches %.1f dB deep at least" % (label, 20 * np.log10(deepest)))
    check(worst_peak < 0.05, "%s: peaks at fs / tau of 2, within %.1f %%" % (label, 100 * worst_peak))


def main(argv):
    out, product = argv[1:3]
    wine = argv[3] == "--wine"
    rest = argv[4:] if wine else argv[3:]
    host, plugin = rest[0], rest[1]
    bundle = rest[2] if len(rest) > 2 else plugin
    z = (lambda p: "Z:" + os.path.abspath(p)) if wine else (lambda p: p)
    prefix = ["wine", host] if wine else [host]
    os.makedirs(out, exist_ok=True)
    n = np.arange(FRAMES)
    x = np.sin(2 * np.pi * F0 * n / RATE)
    source = os.path.join(out, "sine.wav")
    write_wav(source, [x, x])
    failures = []

    noise_source = os.path.join(out, "noise.wav")

    def run(iface, name, load=None, extra=(), source_path=source):
        target = bundle if iface == "vst3" else plugin
        wav, state = os.path.join(out, name + ".wav"), os.path.join(out, name + ".state")
        command = prefix + [z(target), "--" + iface, "--in", z(source_path), "--out", z(wav), "--format", "float",
                            "--block", "256", "--save-state", z(state), "--info"] + list(extra)
        if load:
            command += ["--load-state", z(load)]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        text = result.stdout.decode(errors="replace")
        if result.returncode != 0:
            sys.stdout.write(text)
            raise SystemExit("host failed: " + " ".join(command))
        latency = [int(v) for v in re.findall(r"^latency: (-?\d+)", text, re.M)]
        return read_wav(wav), open(state, "rb").read(), state, latency

    def check(condition, text):
        print(("ok: " if condition else "FAILED: ") + text)
        if not condition:
            failures.append(text)

    for iface in ("vst2", "vst3"):
        depth_zero = [] if product == "ZpVibrato" else ["--set", "1=0.5@0"]
        y, state, state_path, latency = run(iface, "%s-%s" % (product, iface), extra=depth_zero)
        sinc_path = os.path.join(out, "%s-%s-sinc-input.state" % (product, iface))
        with open(sinc_path, "wb") as f:
            f.write(with_sinc(state, 1))
        ys, sinc_state, sinc_saved, sinc_latency = run(iface, "%s-%s-sinc" % (product, iface), load=sinc_path,
                                                       extra=depth_zero)
        _, again, _, _ = run(iface, "%s-%s-sinc-again" % (product, iface), load=sinc_saved)
        check(again == sinc_state, "%s %s: the state saved after loading is the same" % (product, iface))
        check(b'Sinc="1"' in zlib.decompress(sinc_state), "%s %s: the loaded Sinc setting is kept" % (product, iface))
        if product == "ZpVibrato":
            check(latency[-1:] == [80], "%s %s: latency %s, expected 80" % (product, iface, latency))
            check(sinc_latency[-1:] == [98], "%s %s: latency with Sinc %s, expected 98" % (product, iface, sinc_latency))
            for name, signal in (("cubic", y[0]), ("sinc", ys[0])):
                phase = np.unwrap(np.angle(hilbert(signal)))
                f = np.diff(phase) * RATE / (2 * np.pi)
                m = np.arange(len(f)) + 0.5
                expected = F0 * (1 + 80 * 2 * np.pi * 4 / RATE * np.cos(2 * np.pi * 4 * m / RATE))
                inner = slice(4096, len(f) - 4096)
                error = np.max(np.abs(f[inner] - expected[inner])) / F0
                swing = (np.max(f[inner]) - F0) / F0
                check(error < 2e-3, "%s %s %s: instantaneous frequency within %.2e of f0 (1 - dD/dn)"
                      % (product, iface, name, error))
                check(abs(swing - 0.0456) < 1e-3, "%s %s %s: deviation %+.2f %%" % (product, iface, name, 100 * swing))
        else:
            check(latency[-1:] == [0], "%s %s: latency %s, expected 0" % (product, iface, latency))
            check(sinc_latency[-1:] == [18], "%s %s: latency with Sinc %s, expected 18" % (product, iface, sinc_latency))
            # After the first block, in which the depth ramps to 0.
            check(np.max(np.abs(y[0][512:] - x[512:])) < 1e-6, "%s %s: depth 0 passes the input" % (product, iface))
            delayed = np.concatenate([np.zeros(18), x[:-18]])
            check(np.max(np.abs(ys[0][512:] - delayed[512:])) < 1e-6, "%s %s: with Sinc the input 18 samples later" % (product, iface))
            noise = 0.25 * np.random.default_rng(1).standard_normal(6 * RATE)
            write_wav(noise_source, [noise, noise])
            yn, _, _, _ = run(iface, "%s-%s-sweep" % (product, iface), extra=["--set", "3=0@0", "--set", "7=0@0"],
                              source_path=noise_source)
            notch_track(noise, yn[0], check, "%s %s" % (product, iface))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
