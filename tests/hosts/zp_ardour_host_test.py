"""Every product's native VST 3 bundle and VST 2 library (Release, without sanitizers) in Ardour,
headless through its Lua session tool, as a musician would use it.

For each product and interface a session holds one track: a test signal (a Lua processor that
computes it from the transport position, so every render starts alike) into the product. Ardour
renders it with the defaults, sets one parameter through its own parameter API, renders again and
saves the session; a second Ardour process opens every saved session, reads the parameter back
and renders once more. Checks: the plug-in loads, the output is finite, it differs from the
signal where the defaults change the sound (and equals it where they do not), the parameter
changes the output, and the reopened session holds the value and gives the same output (within
RESTORED, from SETTLE on). The products with LFOs restore it too: at the transport's start they set
their phases from the host's position, so a render gives the same output however long Ardour ran
before it.

Ardour's Lua tool looks plug-ins up in its scan cache only, so the test makes a home of its own:
the bundles linked into its ~/.vst3 and the libraries into a folder named by LXVST_PATH, each
scanned with Ardour's own scanners into that home's cache.

Usage: zp_ardour_host_test.py OUTDIR PLUGIN_FILE=BUNDLE...
"""
import concurrent.futures
import math
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zp_hosts_common as common  # noqa: E402

LIB = os.environ.get("ZP_ARDOUR_LIB", "/usr/lib/ardour7")
LUA = os.environ.get("ZP_ARDOUR_LUA", "ardour7-lua")
PRESET = "5a5e7a52-7a70-4e2b-9c1d-5a7065737431"
FRAMES = 22050
# A parameter set before a render may glide to its value over the first milliseconds.
SETTLE = 512
# The reopened session's output against the one rendered before saving: float rounding only (the
# largest measured, 8.6e-7, is the vibrato's interpolated delay).
RESTORED = 1e-5

SIGNAL_SCRIPT = """ardour {
	["type"]    = "dsp",
	name        = "ZpTestSignal",
	category    = "Utility",
	license     = "MIT",
	author      = "Zephane tests",
	description = [[The real-host tests' signal, from the transport position: sines a fifth apart]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 44100
function dsp_init (r)
	rate = r
end

function dsp_run (ins, outs, n_samples)
	local pos = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	local l = outs[1]:array ()
	local r = outs[2]:array ()
	for i = 1, n_samples do
		local t = (pos + i - 1) / rate
		if rolling then
			l[i] = 0.25 * math.sin (2 * math.pi * 440 * t) + 0.05 * math.sin (2 * math.pi * 1320 * t)
			r[i] = 0.25 * math.sin (2 * math.pi * 660 * t) + 0.05 * math.sin (2 * math.pi * 1980 * t)
		else
			l[i] = 0
			r[i] = 0
		end
	end
end
"""

PRESET_FILE = """<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="%s" name="Zp tests float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
""" % PRESET

LUA_COMMON = """
AudioEngine:set_backend("None (Dummy)", "", "")
-- Now and then the export cannot create its file at the first go: once more then.
local function render(dir, name)
  for attempt = 1, 2 do
    local e = Session:simple_export()
    e:set_preset("%s")
    e:set_folder(dir)
    e:set_name(name)
    e:set_range(0, %d)
    if e:run_export() then
      return true
    end
  end
  return false
end
""" % (PRESET, FRAMES)

LUA_BUILD = LUA_COMMON + """
local function build(dir, product, ptype, index, value)
  create_session(dir, "s", 44100)
  local t = Session:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                                    ARDOUR.TrackMode.Normal, true):front()
  t:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(Session, "ZpTestSignal"), 0, nil, true)
  local p = ARDOUR.LuaAPI.new_plugin(Session, product, ptype, "")
  if p:isnil() or t:add_processor_by_index(p, 1, nil, true) ~= 0 then
    print("ZP", product, dir, "noload")
    close_session()
    return
  end
  render(dir, "defaults")
  local set = "none"
  if index >= 0 then
    set = tostring(ARDOUR.LuaAPI.set_processor_param(p, index, value))
  end
  render(dir, "parameter")
  Session:save_state("", false, false, false, false, false)
  print("ZP", product, dir, "built", set)
  close_session()
end
"""

LUA_RELOAD = LUA_COMMON + """
local function reload(dir, product, index)
  load_session(dir, "s")
  local t = Session:route_by_name("T")
  local p = t:nth_plugin(1)
  if p:isnil() then
    print("ZP", product, dir, "noplugin")
    close_session()
    return
  end
  local v = -1
  if index >= 0 then
    v = ARDOUR.LuaAPI.get_processor_param(p, index, true)
  end
  render(dir, "restored")
  print("ZP", product, dir, "reloaded", string.format("%.9f", v))
  close_session()
end
"""


# Ardour's own routine set, as its FPU flags name them: flush-to-zero 0x1, denormals-are-zero 0x2,
# SSE 0x4, SSE2 0x8, AVX 0x10, FMA 0x40 (0x80 would add AVX-512F).
AVX_FMA_ROUTINES = "95"


def cpu_flags():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("flags"):
                    return set(line.split(":", 1)[1].split())
    except OSError:
        pass
    return set()


def ardour_fpu_env(env):
    """Ardour's AVX and FMA routines where the processor has AVX-512F. On an AVX-512 Xeon the
    sessions' processes aborted at random in glibc's heap checks (SIGSEGV, "corrupted size vs.
    prev_size"), where they never did on processors without it, and Ardour 7.3 then runs its
    AVX-512F mix, copy and peak routines, which it uses nowhere else; every processor with
    AVX-512F has AVX and FMA. ARDOUR_FPU_FLAGS set by the caller stays as it is."""
    if "ARDOUR_FPU_FLAGS" not in env and "avx512f" in cpu_flags():
        env["ARDOUR_FPU_FLAGS"] = AVX_FMA_ROUTINES
    return env


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def scanner(env, tool, path):
    result = subprocess.run([os.path.join(LIB, tool), "-f", "-q", path], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, timeout=120)
    if result.returncode != 0:
        raise SystemExit("%s failed on %s:\n%s" % (tool, path, result.stdout.decode(errors="replace")))


def lua(env, script, log, timeout=900):
    try:
        result = subprocess.run([LUA, script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                                timeout=timeout)
        text, code = result.stdout.decode(errors="replace"), result.returncode
    except subprocess.TimeoutExpired as e:
        text, code = (e.stdout or b"").decode(errors="replace") + "\n(timed out)", -1
    with open(log, "w") as f:
        f.write(text)
    if code != 0:
        print("%s ended with %d; its log: %s" % (script, code, log))
    lines = {}
    for line in text.splitlines():
        parts = line.split()
        if parts and parts[0] == "ZP" and len(parts) >= 4:
            lines[(parts[1], parts[2])] = parts[3:]
    return lines


def main():
    out = os.path.abspath(sys.argv[1])
    files = {}
    for spec in sys.argv[2:]:
        plugin, bundle = spec.split("=")
        files[os.path.splitext(os.path.basename(plugin))[0]] = (os.path.abspath(plugin), os.path.abspath(bundle))
    missing = [p for p in common.PRODUCTS if p not in files]
    if missing:
        raise SystemExit("no plug-in file for " + ", ".join(missing))
    shutil.rmtree(out, ignore_errors=True)
    home = os.path.join(out, "home")
    for d in (".config/ardour7/scripts", ".config/ardour7/export", ".vst3", "lxvst", "sessions"):
        os.makedirs(os.path.join(home, d) if d != "sessions" else os.path.join(out, d))
    lxvst = os.path.join(home, "lxvst")
    with open(os.path.join(home, ".config/ardour7/scripts/zp_test_signal.lua"), "w") as f:
        f.write(SIGNAL_SCRIPT)
    with open(os.path.join(home, ".config/ardour7/export/zp-tests-float.preset"), "w") as f:
        f.write(PRESET_FILE)
    env = dict(os.environ, HOME=home, LXVST_PATH=lxvst, LD_LIBRARY_PATH=LIB)
    env.pop("XDG_CONFIG_HOME", None)
    env.pop("XDG_CACHE_HOME", None)
    t0 = time.time()
    for product in common.PRODUCTS:
        plugin, bundle = files[product]
        link3 = os.path.join(home, ".vst3", product + ".vst3")
        link2 = os.path.join(lxvst, product + ".so")
        os.symlink(bundle, link3)
        os.symlink(plugin, link2)
        scanner(env, "ardour-vst3-scanner", link3)
        scanner(env, "ardour-vst-scanner", link2)
    lua_env = ardour_fpu_env(dict(env))
    lua_env.pop("LD_LIBRARY_PATH")

    jobs = []
    builds, reloads = [[LUA_BUILD] for _ in range(4)], []
    for product in common.PRODUCTS:
        index, value = common.PARAMETERS[product] or (-1, 0.0)
        for iface, ptype in (("vst3", "VST3"), ("vst2", "LXVST")):
            d = os.path.join(out, "sessions", product + "-" + iface)
            jobs.append((product, iface, d, index, value))
            builds[len(jobs) % 4].append("build(%s, %s, ARDOUR.PluginType.%s, %d, %.9f)" % (quote(d), quote(product), ptype, index, value))
            reloads.append((d, LUA_RELOAD + "reload(%s, %s, %d)\n" % (quote(d), quote(product), index)))
    # Four Ardour processes make the sessions side by side; then each saved session opens in a
    # fresh process, as a user reopens a project (the Lua tool does not open a second session
    # reliably in one process), four at a time.
    def run(job):
        script, text, timeout = job
        with open(script, "w") as f:
            f.write(text)
        return lua(lua_env, script, script.replace(".lua", ".log"), timeout)
    built, reloaded = {}, {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for result in pool.map(run, [(os.path.join(out, "build%d.lua" % k), "\n".join(b) + "\n", 600)
                                     for k, b in enumerate(builds)]):
            built.update(result)
        for result in pool.map(run, [(d + "-reload.lua", text, 180) for d, text in reloads]):
            reloaded.update(result)
    print("Ardour: scans, renders and sessions in %.0f s" % (time.time() - t0))

    n = FRAMES
    signal = [[0.25 * math.sin(2 * math.pi * f * i / common.RATE) + 0.05 * math.sin(2 * math.pi * 3 * f * i / common.RATE)
               for i in range(n)] for f in (440, 660)]
    failures = []
    for product, iface, d, index, value in jobs:
        label = "%s %s" % (product, "VST 3" if iface == "vst3" else "VST 2")

        def fail(text):
            failures.append("%s: %s" % (label, text))
        b = built.get((product, d))
        if b is None or b[0] != "built":
            fail("did not load in Ardour (%s)" % (b[0] if b else "no report"))
            continue
        r = reloaded.get((product, d))
        if r is None or r[0] != "reloaded":
            fail("the saved session did not open with the plug-in (%s)" % (r[0] if r else "no report"))
            continue
        try:
            a, p, c = (common.read_wav(os.path.join(d, x + ".wav")) for x in ("defaults", "parameter", "restored"))
        except (OSError, ValueError) as e:
            fail("no render: %s" % e)
            continue
        if not all(common.all_finite(x) for x in (a, p, c)):
            fail("output not finite")
            continue
        changed = common.difference(a, signal)
        if product in common.TRANSPARENT and changed > 1e-4:
            fail("the defaults changed the signal by %.3g" % changed)
        if product not in common.TRANSPARENT and changed < 1e-3:
            fail("the defaults left the signal as it was (largest difference %.3g)" % changed)
        if index < 0:
            continue
        if b[1] != "true":
            fail("Ardour could not set parameter %d" % index)
        if abs(float(r[1]) - value) > 1e-5:
            fail("the reopened session holds %s for parameter %d, not %.6f" % (r[1], index, value))
        if product != "ZpAnalyzer" and common.difference(a, p, SETTLE) < 1e-3:
            fail("the parameter set through Ardour did not change the output")
        restored_by = common.difference(p, c, SETTLE)
        if restored_by > RESTORED:
            fail("the reopened session did not restore the output (difference %.3g)" % restored_by)
        print("%-24s defaults %.3f from the signal, parameter %.3f, reopened %s, output within %.2g"
              % (label, changed, common.difference(a, p, SETTLE), r[1], restored_by))
    if failures:
        print("\n".join(failures))
        return 1
    print("Ardour: every product loaded through both interfaces, kept its parameter and restored its output")
    return 0


if __name__ == "__main__":
    sys.exit(main())
