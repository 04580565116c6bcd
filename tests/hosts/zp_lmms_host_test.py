"""Every product's win32 DLL in LMMS (i386, its VST server under Wine), as a musician would use it.

One project holds a dry track and one track per product: a sample player plays the test signal
through the product in the track's effect chain, and ZpOscillator sits in the instrument slot
playing notes. LMMS renders each track to a file of its own, twice: with the defaults and with one
parameter per product set through the host (LMMS's parameter dump). LMMS's own window then saves
that project (the products' state as chunks) and renders the saved project again. Checks per
product: it loads, the output is finite, it differs from the dry track where the defaults change
the sound (and equals it where they do not), the parameter changes the output, the saved project
holds its state and restores the output; the instrument sounds from the notes alone.

Usage (under an X server, with WINEPREFIX set): zp_lmms_host_test.py OUTDIR DLL...
"""
import base64
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.sax.saxutils
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zp_hosts_common as common  # noqa: E402

LMMS = os.environ.get("ZP_LMMS", "lmms")
TICKS_PER_BAR = 192
# LMMS hands a loaded project's chunks to the plug-ins while its first period already runs with
# their defaults: the restored output is compared from the second period on.
PERIOD = 256

# Faults these checks found that are not mended yet: reported, not failed.
KNOWN_FAULTS = {}
# LMMS's sample player writes the first part of its first period (some hundred frames), leaves a
# stretch of it unwritten and goes on with the signal after it: in every track, the dry one
# included, that stretch holds what the buffer held before (zeros, tiny values, now and then heap
# words and a NaN). The checks pass over it: it is found in each render's dry track.
HOLE_MATCH = 1e-3


def host_hole(dry, signal):
    """The frames [start, end) of the first period where a render's dry track is not the signal."""
    frames = min(PERIOD, len(dry[0]), len(signal[0]))

    def matches(i, j, n=1):
        return all(abs(d[i + k] - x[j + k]) <= HOLE_MATCH for d, x in zip(dry, signal) for k in range(n))

    start = next((i for i in range(frames) if not matches(i, i)), None)
    if start is None:
        return 0, 0
    # Where the signal goes on: 16 frames that follow on from the hole's start.
    end = next((e for e in range(start + 1, frames) if e + 16 <= len(dry[0]) and matches(e, start, 16)), frames)
    return start, end


def without_hole(channels, hole):
    """The render with the host's unwritten frames as silence."""
    start, end = hole
    return [c[:start] + [0.0] * (end - start) + c[end:] for c in channels]


def quote(text):
    return xml.sax.saxutils.quoteattr(text)


def dump(product, with_parameter):
    """The plug-in element's parameter dump: one parameter, "index:name:value", or none."""
    chosen = common.PARAMETERS.get(product)
    if not with_parameter or chosen is None:
        return 'numparams="0"'
    index, value = chosen
    return 'numparams="1" param0=%s' % quote("%d:p:%.6f" % (index, value))


def track(name, instrument, effects=""):
    chain = '<fxchain numofeffects="%d" enabled="%d">%s</fxchain>' % (
        effects.count("<effect "), 1 if effects else 0, effects)
    return """
      <track muted="0" type="0" name=%s solo="0">
        <instrumenttrack pan="0" fxch="0" pitchrange="1" pitch="0" basenote="57" vol="100">
          %s
          <eldata fres="0.5" ftype="0" fcut="14000" fwet="0"/>
          <chordcreator chord="0" chordrange="1" chord-enabled="0"/>
          <arpeggiator arp-enabled="0"/>
          <midiport inputcontroller="0" outputcontroller="0" basevelocity="63" outputprogram="1" writable="0"
                    fixedoutputvelocity="-1" inputchannel="0" outputchannel="1" fixedinputvelocity="-1"
                    fixedoutputnote="-1" readable="0"/>
          %s
        </instrumenttrack>
        <pattern muted="0" steps="16" name="" pos="0" len="%d" type="1">
          <note pan="0" key="57" vol="100" pos="0" len="%d"/>
          %s
        </pattern>
      </track>""" % (quote(name), instrument, chain, TICKS_PER_BAR, TICKS_PER_BAR // 2,
                     '<note pan="0" key="64" vol="80" pos="%d" len="%d"/>' % (TICKS_PER_BAR // 2, TICKS_PER_BAR // 4)
                     if "vestige" in instrument else "")


def project(dlls, signal_path, with_parameter):
    player = ('<instrument name="audiofileprocessor"><audiofileprocessor src=%s reversed="0" amp="100" looped="0" '
              'sframe="0" eframe="1" stutter="0" interp="0"/></instrument>' % quote(signal_path))
    tracks = [track("Dry", player)]
    for product in common.PRODUCTS:
        dll = dlls[product]
        effect = ('<effect on="1" wet="1" name="vsteffect" autoquit="1" gate="0">'
                  '<vsteffectcontrols plugin=%s %s/><key><attribute name="file" value=%s/></key></effect>'
                  % (quote(dll), dump(product, with_parameter), quote(dll)))
        tracks.append(track(product, player, effect))
    dll = dlls[common.INSTRUMENT]
    tracks.append(track("Instrument", '<instrument name="vestige"><vestige plugin=%s %s/></instrument>'
                        % (quote(dll), dump(common.INSTRUMENT, with_parameter))))
    # 240 beats a minute: a bar lasts a second.
    return """<?xml version="1.0"?>
<!DOCTYPE lmms-project>
<lmms-project version="1.0" creator="LMMS" creatorversion="1.2.2" type="song">
  <head timesig_numerator="4" mastervol="100" timesig_denominator="4" bpm="240" masterpitch="0"/>
  <song>
    <trackcontainer type="song">%s
    </trackcontainer>
  </song>
</lmms-project>
""" % "".join(tracks)


def config(out):
    """LMMS's configuration: set up already, no sound device, no autosave, VST windows embedded."""
    work = os.path.join(out, "home", "work")
    os.makedirs(work, exist_ok=True)
    path = os.path.join(out, "lmmsrc.xml")
    with open(path, "w") as f:
        f.write("""<?xml version="1.0"?>
<!DOCTYPE lmms-config-file>
<lmms version="1.2.2">
  <app disablebackup="1" configured="1" language="en" nommpz="1" nomsgaftersetup="1" nanhandler="1"
       openlastproject="0" displaydbfs="0"/>
  <mixer framesperaudiobuffer="256" hqaudio="0" audiodev="Dummy (no sound output)" mididev="Dummy (no MIDI support)"/>
  <paths workingdir=%s vstdir=%s artwork="data:/themes/default/" backgroundartwork="" fldir="" gigdir=""
         ladspadir="" laddir="" sf2dir="" stkdir="/usr/share/stk/rawwaves/" defaultsf2=""/>
  <tooltips disabled="1"/>
  <ui vstalwaysontop="0" saveinterval="2" syncvstplugins="1" animateafp="0" printnotelabels="0"
      enableautosave="0" vstembedmethod="xembed" compacttrackbuttons="0" disableautoquit="1"
      oneinstrumenttrackwindow="0" displaydbfs="0" smoothscroll="0" displaywaveform="0"
      enablerunningautosave="0"/>
</lmms>
""" % (quote(work + "/"), quote(out + "/")))
    return path


def lmms_env(out):
    env = dict(os.environ)
    env["HOME"] = os.path.join(out, "home")
    env.setdefault("XDG_RUNTIME_DIR", os.path.join(out, "home"))
    return env


def render(out, rc, mmp, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    command = [LMMS, "--allowroot", "-c", rc, "rendertracks", mmp, "-o", folder + "/", "-f", "wav", "-a"]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=lmms_env(out),
                            timeout=600)
    log = result.stdout.decode(errors="replace")
    with open(folder + ".log", "w") as f:
        f.write(log)
    if result.returncode != 0:
        raise SystemExit("LMMS failed to render %s:\n%s" % (mmp, log[-3000:]))
    files = {}
    for name in os.listdir(folder):
        m = re.match(r"^\d+_(.*)\.wav$", name)
        if m:
            files[m.group(1)] = common.read_wav(os.path.join(folder, name))
    return files, log


def windows(pattern):
    result = subprocess.run(["xdotool", "search", "--name", pattern], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    return result.stdout.split()


def save_in_window(out, rc, mmp):
    """Opens the project in LMMS's window and saves it with the tool bar's save button."""
    before = os.path.getmtime(mmp)
    log = open(mmp + ".gui.log", "w")
    lmms = subprocess.Popen([LMMS, "--allowroot", "-c", rc, mmp], stdout=log, stderr=subprocess.STDOUT,
                            env=lmms_env(out), start_new_session=True)
    title = os.path.splitext(os.path.basename(mmp))[0]
    try:
        deadline = time.time() + 180
        while time.time() < deadline and not windows(re.escape(title) + r".* - LMMS"):
            if lmms.poll() is not None:
                raise SystemExit("LMMS ended before its window showed the project")
            time.sleep(0.5)
        if not windows(re.escape(title) + r".* - LMMS"):
            raise SystemExit("LMMS's window did not show the project in 180 s")
        time.sleep(3)
        # The save button of the tool bar (the fifth), in the window's default place.
        deadline = time.time() + 60
        while time.time() < deadline and os.path.getmtime(mmp) == before:
            subprocess.run(["xdotool", "mousemove", "140", "38", "click", "1"], check=False)
            for _ in range(20):
                if os.path.getmtime(mmp) != before:
                    break
                time.sleep(0.5)
        if os.path.getmtime(mmp) == before:
            subprocess.run(["import", "-window", "root", mmp + ".png"], check=False)
            raise SystemExit("LMMS did not save %s (screen in %s.png)" % (mmp, mmp))
        time.sleep(1)
    finally:
        try:
            os.killpg(lmms.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            lmms.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(lmms.pid, signal.SIGKILL)
            lmms.wait()
        log.close()


def saved_states(mmp):
    """Each plug-in's state in a saved project, decoded from its chunk, in track order."""
    with open(mmp, encoding="utf-8") as f:
        text = f.read()
    states = []
    for m in re.finditer(r'<track [^>]*name="([^"]*)".*?</track>', text, re.S):
        chunk = re.search(r'chunk="([^"]*)"', m.group(0))
        states.append((m.group(1), zlib.decompress(base64.b64decode(chunk.group(1))) if chunk else None))
    return dict(states)


def main():
    out = os.path.abspath(sys.argv[1])
    dlls = {}
    for path in sys.argv[2:]:
        dlls[os.path.splitext(os.path.basename(path))[0]] = os.path.abspath(path)
    missing = [p for p in common.PRODUCTS if p not in dlls]
    if missing:
        raise SystemExit("no DLL for " + ", ".join(missing))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    rc = config(out)
    signal_path = os.path.join(out, "signal.wav")
    common.write_wav16(signal_path, common.test_signal())

    paths = {}
    for kind, with_parameter in (("defaults", False), ("parameter", True)):
        paths[kind] = os.path.join(out, kind + ".mmp")
        with open(paths[kind], "w") as f:
            f.write(project(dlls, signal_path, with_parameter))
    t0 = time.time()
    defaults, log = render(out, rc, paths["defaults"], os.path.join(out, "defaults"))
    parameter, _ = render(out, rc, paths["parameter"], os.path.join(out, "parameter"))
    for kind in ("defaults", "parameter"):
        shutil.copy(paths[kind], paths[kind].replace(".mmp", "-saved.mmp"))
        save_in_window(out, rc, paths[kind].replace(".mmp", "-saved.mmp"))
    restored, _ = render(out, rc, os.path.join(out, "parameter-saved.mmp"), os.path.join(out, "restored"))
    states_default = saved_states(os.path.join(out, "defaults-saved.mmp"))
    states_set = saved_states(os.path.join(out, "parameter-saved.mmp"))
    print("LMMS: renders and saves in %.0f s" % (time.time() - t0))

    failures = []
    known = []
    signal = common.read_wav(signal_path)
    for kind, files in (("defaults", defaults), ("parameter", parameter), ("restored", restored)):
        if files.get("Dry") is None:
            continue
        hole = host_hole(files["Dry"], signal)
        if hole[1] > hole[0]:
            print("LMMS: %s render, frames %d to %d left unwritten by the host" % (kind, hole[0], hole[1] - 1))
        for name in files:
            files[name] = without_hole(files[name], hole)
    dry = defaults.get("Dry")
    if dry is None or common.peak(dry) < 0.1:
        raise SystemExit("the dry track did not render the signal:\n" + log[-3000:])
    tracks = [(p, p) for p in common.PRODUCTS] + [("Instrument", common.INSTRUMENT)]
    for name, product in tracks:
        def fail(text):
            line = "%s (%s): %s" % (product, name, text)
            glitch = text.startswith(("output not finite", "a glitch", "the saved project did not restore"))
            if product in KNOWN_FAULTS and name != "Instrument" and glitch:
                known.append(line + " [known: %s]" % KNOWN_FAULTS[product])
            else:
                failures.append(line)
        a, b, c = defaults.get(name), parameter.get(name), restored.get(name)
        if a is None or b is None or c is None:
            fail("no rendered track")
            continue
        if not all(common.all_finite(x) for x in (a, b, c)):
            fail("output not finite: " + "; ".join("%s %s" % (kind, common.describe_peak(x))
                                                   for kind, x in (("defaults", a), ("parameter", b), ("restored", c))
                                                   if not common.all_finite(x)))
            continue
        if states_default.get(name) is None:
            fail("the saved project holds no state of the plug-in (it did not load)")
        if name == "Instrument":
            # It sounds at the pitch of each note LMMS plays: A3, then E4 (keys 57 and 64 are MIDI
            # notes 57 and 64); without the notes it keeps a pitch of its own.
            for note, start, end in ((57, 0.1, 0.45), (64, 0.55, 0.7)):
                heard = common.zero_crossing_frequency(a[0], int(start * common.RATE), int(end * common.RATE))
                expected = common.note_frequency(note)
                if abs(heard - expected) > 0.03 * expected:
                    fail("plays %.1f Hz during MIDI note %d (%.1f Hz): the notes did not reach it"
                         % (heard, note, expected))
        else:
            changed = common.difference(a, dry)
            if product in common.TRANSPARENT and changed > 1e-4:
                fail("the defaults changed the signal by %.3g" % changed)
            if product not in common.TRANSPARENT and changed < 1e-3:
                fail("the defaults left the signal as it was (largest difference %.3g)" % changed)
        if common.PARAMETERS.get(product) is None:
            continue
        if product != "ZpAnalyzer" and common.difference(a, b) < 1e-3:
            fail("the parameter set through the host did not change the output")
        if states_set.get(name) is None or states_set.get(name) == states_default.get(name):
            fail("the saved state does not hold the parameter set through the host")
        if name == "Instrument":
            # LMMS's VST server reports as the sample position the samples it has processed since
            # it started, stopped or playing (a number of periods before the song starts that
            # differs from run to run, and every earlier render's), so the oscillator starts each
            # render at another phase: the restored output is compared by pitch and level.
            restored_by = 0.0
            for note, start, end in ((57, 0.1, 0.45), (64, 0.55, 0.7)):
                i, j = int(start * common.RATE), int(end * common.RATE)
                fb = common.zero_crossing_frequency(b[0], i, j)
                fc = common.zero_crossing_frequency(c[0], i, j)
                lb, lc = common.rms(b, i, j), common.rms(c, i, j)
                restored_by = max(restored_by, abs(fc - fb) / max(fb, 1e-9), abs(lc - lb) / max(lb, 1e-9))
            limit = 0.03
        else:
            restored_by = common.difference(b, c, PERIOD)
            limit = 1e-4
        if restored_by > limit:
            fail("the saved project did not restore the output (difference %.3g)" % restored_by)
        if common.peak(c) > 4 * common.peak(b) + 0.5:
            fail("a glitch while the saved state loaded: %s where the output peaks at %.3g"
                 % (common.describe_peak(c), common.peak(b)))
        print("%-16s peak %.3f, defaults %.3f from dry, parameter %.3f, restored within %.2g"
              % (name, common.peak(b), common.difference(a, dry) if name != "Instrument" else 0,
                 common.difference(a, b), restored_by))
    if known:
        print("known faults:\n" + "\n".join(known))
    if failures:
        print("\n".join(failures))
        return 1
    print("LMMS: every product loaded, processed, kept its parameter and restored its state")
    return 0


if __name__ == "__main__":
    sys.exit(main())
