#!/usr/bin/python3
"""Reference kernels of the oversampling low-pass: Kaiser-windowed sinc (attenuation 170 dB,
cut-off 0.49 x host rate) designed with numpy, and their magnitude response on a frequency grid.
Writes fir_<taps>_<host rate>_<factor>.txt: a header line, the taps, then "response" and
frequency/magnitude pairs."""
import numpy as np
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def design(host_rate, factor, taps):
    fs = host_rate * factor
    fc = 0.49 * host_rate
    beta = 0.1102 * (170.0 - 8.7)
    n = np.arange(taps) - (taps - 1) / 2.0
    h = 2.0 * fc / fs * np.sinc(2.0 * fc / fs * n)
    return h * np.kaiser(taps, beta)


def write(host_rate, factor, taps):
    h = design(host_rate, factor, taps)
    fs = host_rate * factor
    freqs = np.linspace(0.0, fs / 2.0, 257)
    k = np.arange(taps)
    response = np.abs(np.exp(-2j * np.pi * np.outer(freqs / fs, k)) @ h)
    name = os.path.join(HERE, "fir_%d_%d_%d.txt" % (taps, host_rate, factor))
    with open(name, "w") as f:
        f.write("%d %d %d\n" % (taps, host_rate, factor))
        for v in h:
            f.write("%.12e\n" % v)
        f.write("response\n")
        for fr, m in zip(freqs, response):
            f.write("%.6f %.12e\n" % (fr, m))


if __name__ == "__main__":
    write(44100, 4, 513)
    write(48000, 8, 2049)
