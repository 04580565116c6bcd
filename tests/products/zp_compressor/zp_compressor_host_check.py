#!/usr/bin/python3
"""ZpCompressor through the project's host, both interfaces, beside references written here.

  zp_compressor_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

- The static law with instant peak detection (attack, release and RMS length 0) on noise: every
  output sample is x g(|x|) with the hard, linear-knee and soft-knee laws computed with numpy from
  their geometry, linked (the detector hears the mean power of both channels) and unlinked.
- Attack, release and RMS steps at 22.05, 44.1, 48 and 96 kHz against exp(-1 / (t fs)).
- Side-chain listen: the output equals sox's lowpass and highpass at Q 1 of the same input
  to -80 dB (skipped without sox).
- States: loading a saved state and saving again gives the same bytes; both interfaces sound
  alike. Exit status 0 when every check holds.
"""
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host  # noqa: E402

GAIN, OUTPUT, ATTACK, RELEASE, RMS, THRESHOLD, RATIO, KNEE, KNEESIZE, LINK, MAXIMIZE, CUSTOM = range(12)


def write_wav(path, channels, rate):
    data = np.asarray(channels, dtype="<f4").T.tobytes()
    n = len(channels)
    with open(path, "wb") as f:
        f.write(b"RIFF" + (36 + len(data)).to_bytes(4, "little") + b"WAVE")
        f.write(b"fmt " + (16).to_bytes(4, "little") + (3).to_bytes(2, "little") + n.to_bytes(2, "little") +
                int(rate).to_bytes(4, "little") + int(rate * 4 * n).to_bytes(4, "little") +
                (4 * n).to_bytes(2, "little") + (32).to_bytes(2, "little"))
        f.write(b"data" + len(data).to_bytes(4, "little") + data)


def ratio01(r):
    return np.sqrt((r - 1.0) / 19.0)  # knob curve 1


def threshold01(v):
    return (v - 0.01) / 0.99


def time01(seconds):
    return seconds ** 0.25  # knob curve 2, range 0 .. 1 s


def law(x, threshold, ratio, knee, size):
    """Output amplitude of the law for the amplitude x (numpy array)."""
    t = threshold * threshold
    f = t ** (1.0 - 1.0 / ratio)
    j = (f - t) / (1.0 - t)
    hard = np.where(x <= t, x, t + (x - t) * j)
    if knee == 0 or size == 0:
        return hard
    d = size / 4.0
    u1 = -np.array([1.0, 1.0]) / np.sqrt(2.0)
    u2 = np.array([1.0, j]) / np.hypot(1.0, j)
    p1, p2 = np.array([t, t]) + d * u1, np.array([t, t]) + d * u2
    inside = (x > p1[0]) & (x < p2[0])
    if knee == 1:
        y = p1[1] + (x - p1[0]) * (p2[1] - p1[1]) / (p2[0] - p1[0])
    else:
        phi = np.arccos(np.dot(u1, u2))
        w = (u1 + u2) / np.linalg.norm(u1 + u2)
        c = np.array([t, t]) + d / np.cos(phi / 2.0) * w
        radius = d * np.tan(phi / 2.0)
        y = c[1] + np.sqrt(np.maximum(radius * radius - (x - c[0]) ** 2, 0.0))
    return np.where(inside, y, hard)


def state(extra):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<settings halfgain="0" amplituderatio="0" %s/>\n' % extra)


def main(argv):
    host = Host(argv)
    failures = []
    rng = np.random.default_rng(29)

    def check(name, got, expected, tolerance):
        error = float(np.max(np.abs(got - expected)))
        print("%-52s largest difference %.3g" % (name, error))
        if not error <= tolerance:
            failures.append("%s differs by %.3g" % (name, error))

    # The static law, instant peak detection, on noise.
    rate = 44100
    noise = rng.uniform(-1.0, 1.0, (2, rate // 4)) * rng.uniform(0.0, 1.0, (2, rate // 4))
    noise[1] *= 0.5
    source = host.path("noise.wav")
    write_wav(source, noise, rate)
    instant = [(ATTACK, 0.0), (RELEASE, 0.0), (RMS, 0.0)]
    audio = {}
    for iface in ("vst2", "vst3"):
        for knee, name in ((0, "hard"), (1, "linear"), (2, "soft")):
            for linked in (1, 0):
                sets = instant + [(THRESHOLD, threshold01(0.6)), (RATIO, ratio01(4.0)), (KNEE, knee / 2.0),
                                  (KNEESIZE, 0.5), (LINK, float(linked))]
                label = "%s-%s-%s" % (iface, name, "linked" if linked else "unlinked")
                got = host.run(iface, source, label + ".wav", label + ".state", sets=sets)
                a = np.abs(noise.astype(np.float32).astype(np.float64))
                e = np.sqrt((a * a).mean(axis=0)) if linked else a
                e = np.broadcast_to(e, a.shape)
                g = np.where(e > 1e-9, law(e, 0.6, 4.0, knee, 0.5) / np.maximum(e, 1e-300), 1.0)
                check(label + ": x g(|x|)", got, noise * g, 2e-6)
                audio[label] = got
    # VST 2 hands the normalised values over as floats, VST 3 as doubles: the threshold and the ratio
    # differ by a float's rounding.
    for key in [k for k in audio if k.startswith("vst2")]:
        check("%s: VST 2 beside VST 3" % key[5:], audio[key], audio["vst3" + key[4:]], 1e-6)

    # Steps: attack from silence to A, release from A to B, the RMS power from silence.
    for rate in (22050, 44100, 48000, 96000):
        n = rate // 10
        k = 64  # the step comes at frame k
        m = np.arange(n) - k + 1.0
        after = m >= 1
        for kind, seconds in (("attack", 0.01), ("release", 0.03), ("rms", 0.005)):
            a, b = 0.9, 0.05
            z = np.exp(-1.0 / (seconds * rate))
            x = np.where(after, a, b if kind == "release" else 0.0)
            if kind == "release":
                x = np.where(after, b, a)
                x[:k] = a
            signal = np.vstack([x, x])
            sets = [(THRESHOLD, threshold01(0.5)), (RATIO, ratio01(2.0)), (ATTACK, 0.0), (RELEASE, 0.0),
                    (RMS, 0.0)]
            if kind == "attack":
                sets[2] = (ATTACK, time01(seconds))
                e = np.where(after, a * (1.0 - z ** np.maximum(m, 0)), 0.0)
            elif kind == "release":
                sets[3] = (RELEASE, time01(seconds))
                e = np.where(after, b + (a - b) * z ** np.maximum(m, 0), a)
            else:
                sets[4] = (RMS, np.sqrt(seconds / 0.1))  # knob curve 1, range 0 .. 0.1 s
                e = np.where(after, a * np.sqrt(1.0 - z ** np.maximum(m, 0)), 0.0)
            name = "step-%s-%d" % (kind, rate)
            path = host.path(name + "-in.wav")
            write_wav(path, signal, rate)
            got = host.run("vst3", path, name + ".wav", name + ".state", sets=sets)
            ex = x.astype(np.float32).astype(np.float64)
            g = np.where(e > 1e-9, law(e, 0.5, 2.0, 0, 0) / np.maximum(e, 1e-300), 1.0)
            check("%s at %d Hz (t %g s)" % (kind, rate, seconds), got[0][k:], (ex * g)[k:], 2e-5)

    # Side-chain listen against sox at Q 1.
    if shutil.which("sox") is None:
        print("sox is not installed: side-chain listen not checked")
    else:
        for rate in (32000, 44100, 96000):
            tone = rng.uniform(-0.5, 0.5, (2, rate // 2))
            path = host.path("sidechain-in-%d.wav" % rate)
            write_wav(path, tone, rate)
            for low, high, effect in ((20000.0, 400.0, ["highpass", "400", "1q"]),
                                      (2500.0, 20.0, ["lowpass", "2500", "1q"]),
                                      (6000.0, 150.0, ["lowpass", "6000", "1q", "highpass", "150", "1q"])):
                name = "sidechain-%d-%d-%d" % (rate, high, low)
                with open(host.path(name + "-load.state"), "w") as f:
                    f.write(state('SideChainEnable="1" SideChainPlay="1" SideChainMinFrequency="%g" '
                                  'SideChainMaxFrequency="%g"' % (high, low)))
                got = host.run("vst2", path, name + ".wav", name + ".state", load=name + "-load.state")
                theirs = host.path(name + "-sox.wav")
                subprocess.run(["sox", "-D", path, "-e", "floating-point", "-b", "32", theirs] + effect, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
                import zp_product_host  # noqa: E402
                reference = np.array(zp_product_host.wav.read_wav(theirs), dtype=np.float64)
                error = got - reference
                db = 10.0 * np.log10(max(np.sum(error ** 2), 1e-300) / np.sum(reference ** 2))
                print("%-52s %.1f dB" % ("side-chain listen %s at %d Hz" % (" ".join(effect), rate), db))
                # The side chain runs float sections (sox double ones): -80 dB at the lowest
                # frequencies of the highest rate.
                if not db < -80.0:
                    failures.append("side-chain listen %s at %d Hz: %.1f dB from sox" % (" ".join(effect), rate, db))

    # States: load a saved one, save again, byte for byte; the reloaded state sounds the same.
    custom = ('<graph><Point x="0" y="0"/><Point x="0.4" y="0.7"/><Point x="1" y="0.9"/></graph>')
    with open(host.path("custom-load.state"), "w") as f:
        f.write(state('parameterratio="3" parameterkneemodeEnum="Soft" parameterlinkchannels="0" '
                      'parametercustomshape="1" SideChainEnable="1" SideChainMinFrequency="200" '
                      'SideChainMaxFrequency="8000"').replace("/>\n", ">%s</settings>\n" % custom))
    for iface in ("vst2", "vst3"):
        first = host.run(iface, source, "custom-%s.wav" % iface, "custom-%s.state" % iface, load="custom-load.state")
        again = host.run(iface, source, "custom-%s-again.wav" % iface, "custom-%s-again.state" % iface,
                         load="custom-%s.state" % iface)
        if not host.same_file("custom-%s.state" % iface, "custom-%s-again.state" % iface):
            failures.append("%s: the state saved after loading differs" % iface)
        if not np.array_equal(first, again):
            failures.append("%s: the reloaded state sounds different" % iface)
        if not np.all(np.isfinite(first)):
            failures.append("%s: output not finite" % iface)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpCompressor: both interfaces match the references; states round-trip byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
