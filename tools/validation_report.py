#!/usr/bin/python3
"""irradiance-split against measured irradiance.

Splits the global horizontal irradiance of stations that also measured the
diffuse and the direct normal, and compares the program's two values with
what the instruments saw, beside the same correlation evaluated in double
precision with PyEphem's sun. Writes docs/validation.md and its figures.

    /usr/bin/python3 tools/validation_report.py [--split PATH] [--docs DIR]
    /usr/bin/python3 tools/validation_report.py --check FILE --latitude DEG
        --longitude DEG --utc-offset +HH:MM [--interval N --label end|start|center]
        [--json] [--expect rows=N,dni_mbe=X,...] [--split PATH]

--check prints the statistics for one timestamp,ghi,dni,dhi file. --expect
holds them to given figures, each within half of its last given digit, and
fails otherwise; the page prints the figures to give for its Tucson file.

Needs Debian's python3-ephem, python3-numpy and python3-matplotlib.
"""

import argparse
import csv
import datetime
import io
import json
import math
import os
import re
import subprocess
import sys

import ephem
import numpy as np

# The correlation, the eccentricity series and the figures' style, as the
# accuracy report has them.
from accuracy_report import SOLAR_CONSTANT, erbs_fraction, figure_style, save, series_normal_irradiance

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "docs", "data", "measured")

BREAKPOINTS = (0.22, 0.8)
CUMULATIVE_DAYS = (0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334)

# The rows compared. Below 5 degrees the direct normal is a quotient of small
# numbers (docs/accuracy.md, section 4) and any pyranometer's cosine error is
# large; below 10 W/m2 the relative errors mean nothing; negative diffuse or
# direct normal are instrument offsets, not light.
MIN_ALTITUDE = 5.0
MIN_GHI = 10.0
ALTITUDE_CLASSES = ((5, 15), (15, 30), (30, 60), (60, 90))
# How far dhi + dni cos z may stray from ghi before the page calls the three
# measurements inconsistent: a usual quality-control limit at these altitudes.
CLOSURE_LIMIT = 0.08

COMPONENTS = (("dni", "direct_normal_w_m2", "DNI"), ("dhi", "diffuse_w_m2", "DHI"))
EXPECT_KEYS = ("rows", "dni_mean", "dni_mbe", "dni_rmse", "dhi_mean", "dhi_mbe", "dhi_rmse")


def parse_offset(text):
    m = re.fullmatch(r"([+-])(\d\d):(\d\d)", text)
    if not m:
        raise ValueError(f"not a UTC offset +HH:MM: {text}")
    d = datetime.timedelta(hours=int(m.group(2)), minutes=int(m.group(3)))
    return -d if m.group(1) == "-" else d


def number(cell):
    try:
        return float(cell) if cell.strip() else math.nan
    except ValueError:
        return math.nan


class Site:
    def __init__(self, latitude, longitude, utc_offset, interval=None, label="end"):
        self.latitude = latitude
        self.longitude = longitude
        self.utc_offset_text = utc_offset
        self.utc_offset = parse_offset(utc_offset)
        self.interval = interval
        self.label = label

    def options(self):
        o = ["--latitude", repr(self.latitude), "--longitude", repr(self.longitude),
             "--utc-offset", self.utc_offset_text, "--total-column", "ghi"]
        if self.interval:
            o += ["--interval", str(self.interval), "--label", self.label]
        return o

    def reference_shift(self):
        """From the timestamp to the moment a reading stands for."""
        if not self.interval:
            return datetime.timedelta(0)
        half = datetime.timedelta(minutes=self.interval / 2.0)
        return {"end": -half, "start": half, "center": datetime.timedelta(0)}[self.label]


STATIONS = (
    {"key": "tucson", "name": "Tucson", "place": "Tucson, Arizona (786 m)",
     "file": "tucson-uat-2018-10-18.csv", "site": Site(32.22969, -110.95534, "-07:00"),
     "clock": "UTC−7", "readings": "1-minute instantaneous values", "step_minutes": 1},
    {"key": "golden", "name": "Golden", "place": "Golden, Colorado",
     "file": "golden-rmis-2019-02.csv", "site": Site(39.742, -105.18, "-07:00", 5, "end"),
     "clock": "UTC−7", "readings": "5-minute means stamped at the end", "step_minutes": 5},
)


# ---- the program ----------------------------------------------------------

def run_split(split, path, site):
    """The program's output rows for a file, one per input row, in order."""
    with open(path, newline="", encoding="utf-8") as f:
        count = sum(1 for _ in csv.DictReader(f))
    done = subprocess.run([split, "-q", *site.options(), path], capture_output=True, text=True)
    # 1 only says that some rows were flagged; those rows are left out below.
    if done.returncode not in (0, 1):
        sys.exit(f"{split} failed on {path} (status {done.returncode}): {done.stderr.strip()}")
    out = list(csv.DictReader(io.StringIO(done.stdout)))
    if len(out) != count:
        sys.exit(f"{split} returned {len(out)} rows for the {count} of {path}")
    return out


# ---- the reference -----------------------------------------------------------

def true_day_angle(utc):
    # The day angle at the moment itself, day 1 starting at 0.
    t = utc.timetuple()
    return 2.0 * math.pi / 365.0 * (t.tm_yday - 1 + (utc.hour + utc.minute / 60.0 + utc.second / 3600.0) / 24.0)


def program_day_angle(month, day):
    # What the program uses: one value per date, common years only.
    return 2.0 * math.pi / 365.0 * (CUMULATIVE_DAYS[month - 1] + day + 0.5)


def reference_altitudes(site, moments):
    # Geometric: pressure 0 leaves refraction out, as the program does.
    o = ephem.Observer()
    o.lat, o.lon = str(site.latitude), str(site.longitude)
    o.elevation = 0
    o.pressure = 0
    sun = ephem.Sun()
    alt = []
    for t in moments:
        if t is None:
            alt.append(math.nan)
            continue
        o.date = ephem.Date(t)
        sun.compute(o)
        alt.append(math.degrees(sun.alt))
    return np.array(alt)


def split_exact(ghi, cos_zenith, e0n):
    kt = ghi / (e0n * cos_zenith)
    dhi = erbs_fraction(kt) * ghi
    return kt, dhi, (ghi - dhi) / cos_zenith


# ---- one file -------------------------------------------------------------------

def parse_stamp(text, site):
    """Site clock time and UTC moment of a timestamp (both naive), or None."""
    try:
        t = datetime.datetime.fromisoformat(text.strip())
    except ValueError:
        return None, None
    if t.tzinfo is None:
        return t, t - site.utc_offset
    utc = t.astimezone(datetime.timezone.utc).replace(tzinfo=None)
    return utc + site.utc_offset, utc


def load(split, path, site):
    out = run_split(split, path, site)
    n = len(out)
    s = {"path": path, "site": site}
    for name in ("ghi", "dni", "dhi", "altitude_deg", "diffuse_w_m2", "direct_normal_w_m2"):
        s[name] = np.array([number(r.get(name, "")) for r in out])
    s["flagged"] = np.array([bool(r["error"]) for r in out])
    s["sun_time"] = [r.get("sun_time", "") for r in out]
    local, utc = zip(*(parse_stamp(r["timestamp"], site) for r in out)) if n else ((), ())
    s["local"] = list(local)
    bad = [i for i in range(n) if local[i] is None and not s["flagged"][i]]
    if bad:
        sys.exit(f"{path}: the program took timestamp {out[bad[0]]['timestamp']!r}, this tool cannot read it")
    # The program's moment drops seconds; the reference takes the true one.
    shift = site.reference_shift()
    s["moment"] = [None if u is None else u + shift for u in utc]
    s["ref_alt"] = reference_altitudes(site, s["moment"])

    alt, ghi = s["altitude_deg"], s["ghi"]
    with np.errstate(invalid="ignore"):
        s["used"] = (~s["flagged"] & np.isfinite(ghi) & np.isfinite(s["dni"]) & np.isfinite(s["dhi"])
                     & np.isfinite(alt) & np.isfinite(s["diffuse_w_m2"]) & np.isfinite(s["direct_normal_w_m2"])
                     & (alt >= MIN_ALTITUDE) & (ghi >= MIN_GHI) & (s["dni"] >= 0) & (s["dhi"] >= 0))

    # The reference split, on every row with a total and a sun above the horizon.
    e0n = np.array([math.nan if t is None else float(series_normal_irradiance(true_day_angle(t)))
                    for t in s["moment"]])
    for prefix, alt_ref in (("ref_", s["ref_alt"]), ("minute_", None)):
        if alt_ref is None:
            # The same at the minute the program computes for, seconds dropped:
            # what is left between the two is the program's sun and digits.
            alt_ref = reference_altitudes(site, [None if t is None else t.replace(second=0, microsecond=0)
                                                 for t in s["moment"]])
        cos_z = np.sin(np.radians(alt_ref))
        with np.errstate(invalid="ignore", divide="ignore"):
            cos_z = np.where(cos_z > 0, cos_z, np.nan)
            s[prefix + "kt"], s[prefix + "dhi"], s[prefix + "dni"] = split_exact(ghi, cos_z, e0n)
    # Whether the three instruments agree with each other at all.
    with np.errstate(invalid="ignore", divide="ignore"):
        s["closure"] = (s["dhi"] + s["dni"] * np.sin(np.radians(s["ref_alt"]))) / ghi
    s["day"] = np.array([0 if t is None else t.day for t in s["local"]])
    s["hour"] = np.array([math.nan if t is None else t.hour + t.minute / 60.0 + t.second / 3600.0
                          for t in s["local"]])

    # The clearness index as the program had it: its altitude, its day angle.
    if n and "sun_time" in out[0]:
        dates = [tuple(int(x) for x in r["sun_time"][:5].split("-")) if r["sun_time"] else None for r in out]
    else:
        dates = [None if t is None else (t.month, t.day) for t in s["local"]]
    e0n_program = np.array([math.nan if d is None else float(series_normal_irradiance(program_day_angle(*d)))
                            for d in dates])
    with np.errstate(invalid="ignore", divide="ignore"):
        s["kt"] = ghi / (e0n_program * np.sin(np.radians(alt)))
    return s


# ---- statistics ---------------------------------------------------------------

def stats(measured, modelled):
    if measured.size == 0:
        return {"rows": 0, "mean_measured": math.nan, "mbe": math.nan, "rmse": math.nan}
    d = modelled - measured
    return {"rows": int(measured.size), "mean_measured": float(np.mean(measured)),
            "mbe": float(np.mean(d)), "rmse": float(math.sqrt(np.mean(d * d)))}


ROW_KEYS = ("ghi", "dni", "dhi", "altitude_deg", "diffuse_w_m2", "direct_normal_w_m2",
            "ref_dhi", "ref_dni", "minute_dhi", "minute_dni", "kt", "closure", "hour", "day")


def used_rows(s):
    return {k: s[k][s["used"]] for k in ROW_KEYS}


def pool(used):
    return {k: np.concatenate([u[k] for u in used]) for k in ROW_KEYS}


def summary(u, mask=None):
    """Program and reference statistics of DNI and DHI over used rows u."""
    m = np.ones(u["ghi"].size, dtype=bool) if mask is None else mask
    r = {"rows": int(m.sum())}
    for comp, column, _ in COMPONENTS:
        r[comp] = stats(u[comp][m], u[column][m])
        r["ref_" + comp] = stats(u[comp][m], u["ref_" + comp][m])
    return r


def by_class(u):
    return [((lo, hi), summary(u, (u["altitude_deg"] >= lo) & (u["altitude_deg"] < hi))) for lo, hi in ALTITUDE_CLASSES]


def percent(x, mean):
    return 100.0 * x / mean if mean else math.nan


def fmt(x, digits=1):
    return "—" if x is None or not math.isfinite(x) else f"{x:.{digits}f}"


def expect_text(r):
    """The figures of a summary as the page shows them and --expect takes them."""
    parts = [f"rows={r['rows']}"]
    for comp, _, _ in COMPONENTS:
        for key, name in (("mean_measured", "mean"), ("mbe", "mbe"), ("rmse", "rmse")):
            parts.append(f"{comp}_{name}={fmt(r[comp][key])}")
    return ",".join(parts)


# ---- checking one station --------------------------------------------------------

def parse_expect(text):
    """key=value figures as (key, value, decimals); refuses unknown keys."""
    wanted = []
    for item in text.split(","):
        key, _, value = item.strip().partition("=")
        if key not in EXPECT_KEYS or not re.fullmatch(r"-?\d+(\.\d+)?", value):
            raise ValueError(f"--expect: {item!r} is not one of {', '.join(EXPECT_KEYS)} with a number")
        wanted.append((key, float(value), len(value.partition(".")[2])))
    return wanted


def check_expectations(r, wanted):
    """Compares a summary with the wanted figures, each within half of its
    last given digit. Returns the mismatches as lines."""
    got = {"rows": r["rows"]}
    for comp, _, _ in COMPONENTS:
        got[comp + "_mean"] = r[comp]["mean_measured"]
        got[comp + "_mbe"] = r[comp]["mbe"]
        got[comp + "_rmse"] = r[comp]["rmse"]
    failures = []
    for key, value, decimals in wanted:
        tolerance = 0.5 * 10.0 ** -decimals
        if not abs(got[key] - value) <= tolerance:
            shown = str(got[key]) if key == "rows" else f"{got[key]:.{decimals + 2}f}"
            failures.append(f"{key}: {shown}, expected {value:.{decimals}f} ± {tolerance:g}")
    return failures


def print_table(r, classes):
    print(f"rows used: {r['rows']} (program altitude >= {MIN_ALTITUDE:g} deg, ghi >= {MIN_GHI:g} W/m2, "
          "dni and dhi >= 0, none missing, not flagged)")
    print("W/m2                        measured   program          exact sun")
    print("             altitude  rows     mean    MBE    RMSE     MBE    RMSE")
    rows = [("all", r)] + [(f"{lo}-{hi if hi < 90 else ''}", c) for (lo, hi), c in classes]
    for comp, _, label in COMPONENTS:
        for name, c in rows:
            if not c["rows"]:
                continue
            p, e = c[comp], c["ref_" + comp]
            print(f"{label:4s}         {name:8s} {c['rows']:5d} {fmt(p['mean_measured']):>8s} "
                  f"{fmt(p['mbe']):>6s} {fmt(p['rmse']):>7s} {fmt(e['mbe']):>7s} {fmt(e['rmse']):>7s}")
            label = ""


def check(args, split):
    wanted = parse_expect(args.expect) if args.expect else None
    site = Site(args.latitude, args.longitude, args.utc_offset, args.interval, args.label)
    s = load(split, args.check, site)
    u = used_rows(s)
    r = summary(u)
    if args.json:
        obj = {"rows": r["rows"]}
        for comp, _, _ in COMPONENTS:
            obj[comp] = {k: (round(v, 6) if math.isfinite(v) else None)
                         for k, v in r[comp].items() if k != "rows"}
        print(json.dumps(obj))
    else:
        print_table(r, by_class(u))
    if not r["rows"]:
        print(f"{args.check}: no row qualifies", file=sys.stderr)
        return 1
    if wanted:
        failures = check_expectations(r, wanted)
        for f in failures:
            print(f"FAILED {f}", file=sys.stderr)
        return 1 if failures else 0
    return 0


# ---- the report -------------------------------------------------------------------

def check_program_minute(st, s):
    """The page says which minute the program computes an interval row for;
    its own sun_time column must agree."""
    if not st["site"].interval:
        return
    for t, shown, flagged in zip(s["moment"], s["sun_time"], s["flagged"]):
        if flagged or t is None:
            continue
        expected = (t.replace(second=0, microsecond=0) + st["site"].utc_offset).strftime("%m-%d %H:%M")
        if shown != expected:
            sys.exit(f"{st['file']}: the program computed {shown} for the moment {expected} this page assumes")


def daily_sums(st, s):
    """Sums over each day's rows used, in kWh/m2, and the daylight rows of
    the day (reference sun at least 5 degrees up) that were missing."""
    hours = st["step_minutes"] / 60.0
    dates = [None if t is None else t.date() for t in s["local"]]
    days = []
    for d in sorted({d for d, u in zip(dates, s["used"]) if u}):
        on = np.array([x == d for x in dates])
        m = on & s["used"]
        with np.errstate(invalid="ignore"):
            missing = int((on & (s["ref_alt"] >= MIN_ALTITUDE)
                           & ~(np.isfinite(s["ghi"]) & np.isfinite(s["dni"]) & np.isfinite(s["dhi"]))).sum())
        day = {"date": d, "rows": int(m.sum()), "missing": missing}
        for comp, column, _ in COMPONENTS:
            day[comp] = {"measured": s[comp][m].sum() * hours / 1000.0,
                         "program": s[column][m].sum() * hours / 1000.0,
                         "reference": s["ref_" + comp][m].sum() * hours / 1000.0}
        days.append(day)
    return days


STATION_COLORS = {"tucson": "tab:orange", "golden": "tab:blue"}


def closes(u):
    with np.errstate(invalid="ignore"):
        return np.abs(u["closure"] - 1.0) <= CLOSURE_LIMIT


def plot_days(plt, docs, st):
    s = st["s"]
    up = [i for i, (t, a) in enumerate(zip(s["local"], s["ref_alt"])) if t is not None and a > 0]
    dates = sorted({s["local"][i].date() for i in up})
    hours = s["hour"]
    first = math.floor(min(hours[i] for i in up))
    last = math.ceil(max(hours[i] for i in up))
    n = len(dates)
    fig, axes = plt.subplots(2, n, figsize=(max(7.5, 2.1 * n), 5.6), sharex=True, sharey="row", squeeze=False)
    used = s["used"]
    program_dni = np.where(used, s["direct_normal_w_m2"], np.nan)
    program_dhi = np.where(used, s["diffuse_w_m2"], np.nan)
    step = 2 if n == 1 else 3
    for k, d in enumerate(dates):
        on = np.array([t is not None and t.date() == d for t in s["local"]])
        top, bottom = axes[0][k], axes[1][k]
        x = hours[on]
        top.plot(x, s["ghi"][on], color="0.6", lw=0.9, label="measured global")
        top.plot(x, s["dni"][on], color="k", lw=1.0, label="measured direct normal / diffuse")
        top.plot(x, program_dni[on], color="tab:orange", lw=1.0, label="program's direct normal")
        bottom.plot(x, s["dhi"][on], color="k", lw=1.0)
        bottom.plot(x, program_dhi[on], color="tab:blue", lw=1.0, label="program's diffuse")
        if not np.isfinite(s["ghi"][on & (hours > first) & (hours < last)]).any():
            for ax in (top, bottom):
                ax.text(0.5, 0.5, "no data", transform=ax.transAxes, ha="center", va="center", color="0.4")
        top.set_title(f"{d.day} {d:%B %Y}" if n == 1 else f"{d.day} {d:%b}")
        bottom.set_xlabel(f"clock time ({st['clock']}), hours")
        bottom.set_xticks(range(first - first % step, last + 1, step))
        bottom.set_xlim(first, last)
    axes[0][0].set_ylabel("direct normal, global (W/m2)")
    axes[1][0].set_ylabel("diffuse (W/m2)")
    axes[0][0].set_ylim(0, 1250)
    axes[1][0].set_ylim(0, None)
    handles = axes[0][0].get_lines() + axes[1][0].get_lines()[1:]
    fig.legend(handles, [h.get_label() for h in handles], loc="lower center", ncol=4, fontsize=8, frameon=False)
    fig.suptitle(f"{st['name']}, {st['readings']}: measured and the program's split", fontsize=9)
    fig.tight_layout(rect=(0, 0.05, 1, 1))
    fig.savefig(os.path.join(docs, f"validation-{st['key']}.png"), dpi=100, metadata={"Software": None})
    plt.close(fig)


def plot_scatter(plt, docs, stations):
    fig, axes = plt.subplots(1, 2, figsize=(8.6, 4.4))
    for ax, (comp, column, label) in zip(axes, COMPONENTS):
        top = 0.0
        for st in stations:
            u, color = st["u"], STATION_COLORS[st["key"]]
            ok = closes(u)
            ax.plot(u[comp][ok], u[column][ok], "o", ms=2.2, mew=0, alpha=0.7, color=color,
                    label=f"{st['name']} ({int(ok.sum())} rows)")
            if (~ok).any():
                ax.plot(u[comp][~ok], u[column][~ok], "o", ms=3.2, mew=0.6, mfc="none", color=color,
                        label=f"{st['name']}, not closing ({int((~ok).sum())} rows)")
            top = max(top, u[comp].max(), u[column].max())
        top = 100.0 * math.ceil(top * 1.05 / 100.0)
        ax.plot([0, top], [0, top], color="0.3", lw=0.8, ls="--", label="program = measured")
        ax.set_xlim(0, top)
        ax.set_ylim(0, top)
        ax.set_aspect("equal")
        ax.set_xlabel(f"measured {label} (W/m2)")
        ax.set_ylabel(f"program's {label} (W/m2)")
        ax.set_title({"dni": "Direct normal", "dhi": "Diffuse horizontal"}[comp])
        ax.legend(loc="upper left", fontsize=7, markerscale=2)
    save(plt, fig, docs, "validation-scatter.png")


def plot_fraction(plt, docs, stations):
    fig, axes = plt.subplots(1, len(stations), figsize=(9.0, 4.2), sharey=True)
    fine = np.linspace(0.0, 1.2, 2401)
    highest = max(np.max(st["u"]["dhi"] / st["u"]["ghi"]) for st in stations)
    for ax, st in zip(axes, stations):
        u = st["u"]
        ok = closes(u)
        style = dict(c=u["altitude_deg"], cmap="viridis", vmin=MIN_ALTITUDE, vmax=50)
        dots = ax.scatter(u["kt"][ok], (u["dhi"] / u["ghi"])[ok], s=6, linewidths=0,
                          **{**style, "c": u["altitude_deg"][ok]})
        if (~ok).any():
            ax.scatter(u["kt"][~ok], (u["dhi"] / u["ghi"])[~ok], s=12, facecolors="none", linewidths=0.7,
                       edgecolors=[dots.to_rgba(a) for a in u["altitude_deg"][~ok]],
                       label=f"components not closing within {CLOSURE_LIMIT:.0%}")
        ax.plot(fine, erbs_fraction(fine), color="tab:red", lw=1.6, label="Erbs correlation: the program's split")
        for b in BREAKPOINTS:
            ax.axvline(b, color="tab:red", lw=0.6, ls=":")
        ax.set_xlim(0, 1.2)
        ax.set_ylim(0, max(1.2, math.ceil(highest * 10.0 + 0.5) / 10.0))
        ax.set_xlabel("clearness index kt from the program's sun")
        ax.set_title(f"{st['name']}, {u['ghi'].size} rows used")
        ax.legend(loc="upper right", fontsize=7)
    axes[0].set_ylabel("measured diffuse fraction dhi / ghi")
    fig.colorbar(dots, ax=list(axes), label="program's altitude (deg)", shrink=0.9, pad=0.02)
    fig.savefig(os.path.join(docs, "validation-fraction.png"), dpi=100, metadata={"Software": None})
    plt.close(fig)


def share(x, mean):
    return f"{fmt(x)} ({fmt(percent(x, mean))} %)"


def stat_cells(r, comp):
    p, e = r[comp], r["ref_" + comp]
    m = p["mean_measured"]
    return f"{fmt(m)} | {share(p['mbe'], m)} | {share(p['rmse'], m)} | {share(e['mbe'], m)} | {share(e['rmse'], m)}"


def difference(u, comp, prefix):
    d = u[{"dni": "direct_normal_w_m2", "dhi": "diffuse_w_m2"}[comp]] - u[prefix + comp]
    return float(np.mean(d)), float(math.sqrt(np.mean(d * d))), float(np.max(np.abs(d)))


def pct(r, comp, key):
    return fmt(percent(r[comp][key], r[comp]["mean_measured"]), 0)


def write_report(docs, stations, pooled_r, pooled_classes):
    tucson, golden = stations
    tr, gr = tucson["r"], golden["r"]
    tu, gu = tucson["u"], golden["u"]
    g_ok = closes(gu)
    g_close = summary(gu, g_ok)
    L = []
    w = L.append
    w("# Validation against measured irradiance")
    w("")
    w("[accuracy.md](accuracy.md) shows that `irradiance-split` computes the Erbs correlation")
    w("faithfully; this page asks how close that correlation comes to what instruments")
    w("measure. Two stations measured all three components; the program splits their global")
    w("horizontal irradiance (GHI), and its diffuse (DHI) and direct normal (DNI) are compared")
    w("with the measured ones. Beside each figure of the program stands the same correlation")
    w("in double precision with an accurate sun, to tell the correlation's share of the")
    w("difference from the share of the program's own sun and digits. It is generated by")
    w("`tools/validation_report.py` from the built program; run")
    w("`/usr/bin/python3 tools/validation_report.py` after a build to write it anew.")
    w("")
    w("In short (MBE: mean bias, program less measured; RMSE: root mean square difference;")
    w("% of the mean measured value):")
    w("")
    w(f"- Tucson, a clear October day: the split gives too little direct normal, MBE")
    w(f"  **{fmt(tr['dni']['mbe'])} W/m² ({pct(tr, 'dni', 'mbe')} %)**, and too much diffuse, "
      f"MBE **{fmt(tr['dhi']['mbe'])} W/m² ({pct(tr, 'dhi', 'mbe')} %)**.")
    w(f"- Golden, four winter days, clear and broken cloud: DNI MBE {fmt(gr['dni']['mbe'])} W/m², "
      f"RMSE **{fmt(gr['dni']['rmse'])} W/m² ({pct(gr, 'dni', 'rmse')} %)**;")
    w(f"  DHI MBE {fmt(gr['dhi']['mbe'])} W/m², RMSE **{fmt(gr['dhi']['rmse'])} W/m² ({pct(gr, 'dhi', 'rmse')} %)**. "
      f"Many of its morning rows are")
    w("  inconsistent in themselves (see *Reading*).")
    w(f"- Both, {pooled_r['rows']} rows: DNI MBE {fmt(pooled_r['dni']['mbe'])} W/m², "
      f"RMSE {fmt(pooled_r['dni']['rmse'])} W/m² ({pct(pooled_r, 'dni', 'rmse')} %); "
      f"DHI MBE {fmt(pooled_r['dhi']['mbe'])} W/m², RMSE {fmt(pooled_r['dhi']['rmse'])} W/m² "
      f"({pct(pooled_r, 'dhi', 'rmse')} %).")
    worst = max(abs(x["r"][c]["mbe"] - x["r"]["ref_" + c]["mbe"]) for x in stations for c in ("dni", "dhi"))
    worst_rmse = max(abs(x["r"][c]["rmse"] - x["r"]["ref_" + c]["rmse"]) for x in stations for c in ("dni", "dhi"))
    w(f"- The program's own sun and digits change no MBE by more than {fmt(worst)} W/m² and no RMSE by")
    w(f"  more than {fmt(worst_rmse)} W/m²: the difference is the correlation's, not the program's.")
    w("")

    w("## The data")
    w("")
    w("Copied unchanged into [data/measured/](data/measured/README.md), whose README gives each")
    w("source: one form, `timestamp,ghi,dni,dhi`, in W/m², timestamps with the station's UTC offset.")
    w("")
    w("| station | latitude | longitude | readings | rows | rows used |")
    w("|---|---:|---:|---|---:|---:|")
    for st in stations:
        site, s = st["site"], st["s"]
        d0, d1 = min(t for t in s["local"] if t), max(t for t in s["local"] if t)
        period = f"{d0.day} {d0:%B %Y}" if d0.date() == d1.date() else f"{d0.day}–{d1.day} {d0:%B %Y}"
        w(f"| {st['place']} | {site.latitude}° | {site.longitude}° | {st['readings']}, {period}, "
          f"clock {st['clock']} | {len(s['local'])} | {st['r']['rows']} |")
    w("")
    w("The program runs with each station's site:")
    w("")
    for st in stations:
        w(f"    irradiance-split -q {' '.join(st['site'].options())} \\")
        w(f"        docs/data/measured/{st['file']}")
    w("")
    w(f"**Rows used**: the program's altitude at least {MIN_ALTITUDE:g}°, measured GHI at least "
      f"{MIN_GHI:g} W/m²,")
    w("measured DNI and DHI at least 0, all three present and the row not flagged by the")
    w("program. Golden has no values for 3 February and parts of 2 and 4 February (the")
    w("program flags those rows `empty ghi`); its last row, midnight on 6 February, is night.")
    w("")
    w("**Moments.** Tucson's readings are instantaneous: program and reference take the sun at")
    w("the timestamp. Golden's are 5-minute means stamped at the end: the program, given")
    w("`--interval 5 --label end`, takes the sun at the middle with the seconds dropped (11:57")
    w("for the mean stamped 12:00, as its `sun_time` column shows and this tool checks); the")
    w("reference takes the true middle, 11:57:30.")
    w("")
    w("**Reference**: the same correlation in double precision. The sun's altitude is PyEphem's")
    w(f"({ephem.__version__}), geometric (pressure 0, elevation 0), at that moment converted to UTC;")
    w("E0n = 1367 W/m² times Spencer's eccentricity series with the day angle")
    w("J = 2π/365 · (n − 1 + h/24) of the moment itself (n the UTC day of the year, h the UTC hour);")
    w("kt = GHI / (E0n · cos z); the Erbs diffuse fraction (1 − 0.09 kt up to 0.22, the quartic")
    w("up to 0.8, 0.165 above); DHI = fraction · GHI; DNI = (GHI − DHI) / cos z. The program's")
    w("altitude chooses the rows for both, so that both are measured on the same rows.")
    w("")

    w("## Results")
    w("")
    w("W/m², in brackets % of the mean measured value.")
    w("")
    w("| station | | rows | mean measured | program MBE | program RMSE | reference MBE | reference RMSE |")
    w("|---|---|---:|---:|---:|---:|---:|---:|")
    groups = [(st["name"], st["r"]) for st in stations] + [("**both**", pooled_r)]
    groups.insert(2, (f"Golden, closing within {CLOSURE_LIMIT:.0%}", g_close))
    for name, r in groups:
        for comp, _, label in COMPONENTS:
            w(f"| {name} | {label} | {r['rows']} | {stat_cells(r, comp)} |")
    w("")
    w(f"*Closing*: the measured DHI + DNI · cos z within {CLOSURE_LIMIT:.0%} of the measured GHI (PyEphem's sun),")
    w("a usual quality-control test of three-component data; a row that fails it has at least")
    w("one wrong instrument. The rows-used rule does not apply it; the line shows how much of")
    w("Golden's error such rows carry.")
    w("")
    w("By the program's altitude:")
    w("")
    w("| station | | altitude | rows | mean measured | program MBE | program RMSE | reference MBE | reference RMSE |")
    w("|---|---|---|---:|---:|---:|---:|---:|---:|")
    empty = []
    for name, classes in [(st["name"], st["classes"]) for st in stations] + [("**both**", pooled_classes)]:
        for comp, _, label in COMPONENTS:
            for (lo, hi), c in classes:
                span = f"{lo}–{hi}°" if hi < 90 else f"{lo}° and above"
                if not c["rows"]:
                    if comp == "dni" and name == "**both**":
                        empty.append(span)
                    continue
                w(f"| {name} | {label} | {span} | {c['rows']} | {stat_cells(c, comp)} |")
    w("")
    if empty:
        w(f"No row reached {' or '.join(empty)}: the sun stays lower in October at 32° N and in")
        w("February at 40° N.")
        w("")

    w("### The program's own share")
    w("")
    w("Program less reference on the rows used, W/m²: what the program's sun (within 0.22° of")
    w("PyEphem's, see [accuracy.md](accuracy.md)), its day angle of one value per date, its single")
    w("precision and, at Golden, the 30 seconds it drops make of the split.")
    w("")
    w("| station | reference at | DNI mean | DNI RMS | DNI largest | DHI mean | DHI RMS | DHI largest |")
    w("|---|---|---:|---:|---:|---:|---:|---:|")
    for st in stations:
        moments = [("ref_", "the timestamp" if not st["site"].interval else "the true middle (11:57:30)")]
        if st["site"].interval:
            moments.append(("minute_", "the program's minute (11:57)"))
        for prefix, text in moments:
            cells = []
            for comp in ("dni", "dhi"):
                cells += [fmt(x) for x in difference(st["u"], comp, prefix)]
            w(f"| {st['name']} | {text} | {' | '.join(cells)} |")
    w("")
    gm = difference(gu, "dni", "ref_")[1]
    gmin = difference(gu, "dni", "minute_")[1]
    part = "the smaller" if gmin > gm / 2 else "the larger"
    w(f"The dropped seconds are {part} part: against the reference at the program's own minute")
    w(f"Golden's DNI differs by {fmt(gmin)} W/m² RMS instead of {fmt(gm)}. The rest is mostly the sun's position,")
    w("whose error weighs most at low sun, where the direct normal divides by a small sine.")
    w("Either way it is a few W/m² beside the tens and hundreds by which the correlation misses.")
    w("")

    w("### Daily sums")
    w("")
    w("Sums over each day's rows used, kWh/m², and in brackets the error in % of the measured sum:")
    w("")
    w("| station | date | rows used | DNI measured | program | reference | DHI measured | program | reference |")
    w("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    for st in stations:
        for d in st["days"]:
            note = f" ({d['missing']} daylight rows missing)" if d["missing"] else ""
            cells = []
            for comp in ("dni", "dhi"):
                m, p, e = d[comp]["measured"], d[comp]["program"], d[comp]["reference"]
                cells += [fmt(m, 2), f"{fmt(p, 2)} ({percent(p - m, m):+.0f} %)", f"{fmt(e, 2)} ({percent(e - m, m):+.0f} %)"]
            w(f"| {st['name']} | {d['date'].day} {d['date']:%b}{note} | {d['rows']} | {' | '.join(cells)} |")
    w("")

    w("## Figures")
    w("")
    w("The program's values are drawn on the rows used only; gaps in the measured lines are")
    w("missing values.")
    w("")
    w("![Tucson over the day](validation-tucson.png)")
    w("")
    w("![Golden over five days](validation-golden.png)")
    w("")
    w(f"Open circles: rows whose measured components do not close within {CLOSURE_LIMIT:.0%}.")
    w("")
    w("![Measured against the program](validation-scatter.png)")
    w("")
    w("The diffuse fraction the instruments saw, against the clearness index the program had:")
    w("kt = GHI / (E0n · sin(altitude)) with the program's printed altitude and its E0n (1367 W/m²")
    w("times the eccentricity series at its day angle of the date). The red curve is the only")
    w("diffuse fraction the program can give for a kt; the vertical distance of a point from it")
    w("is the program's error in the diffuse fraction of that row.")
    w("")
    w("![Diffuse fraction against clearness index](validation-fraction.png)")
    w("")
    reading(w, stations, g_close)

    w("## Checking your own station")
    w("")
    w("For a file of the same form, `timestamp,ghi,dni,dhi` (timestamps in site clock time, or")
    w("with a UTC offset), the same rows-used rule and statistics:")
    w("")
    w("    /usr/bin/python3 tools/validation_report.py --check FILE --latitude DEG --longitude DEG \\")
    w("        --utc-offset +HH:MM [--interval N --label end|start|center] [--json] [--split PATH]")
    w("")
    w("Give `--interval` and `--label` when the values are means over intervals, as for the")
    w("program. `--json` prints one object, `{\"rows\": n, \"dni\": {\"mean_measured\": .., \"mbe\": ..,")
    w("\"rmse\": ..}, \"dhi\": {...}}`, in W/m².")
    w("")
    w("The tests (`ctest -L accuracy`) run this check on the Tucson file and hold it, with")
    w("`--expect`, to the figures of this page, each within half of its last digit: a change to")
    w("the split, the sun, the site options or the rows-used rule shows there. After a")
    w("deliberate change, write the page anew and give the test the new figures:")
    w("")
    w(f"    --expect {expect_text(tr)}")
    w("")
    with open(os.path.join(docs, "validation.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(L))


def reading(w, stations, g_close):
    tucson, golden = stations
    tu, gu = tucson["u"], golden["u"]
    t_frac = tu["dhi"] / tu["ghi"]
    t_prog = tu["diffuse_w_m2"] / tu["ghi"]
    noon = int(np.argmax(tu["altitude_deg"]))
    low = tu["altitude_deg"] < 15
    g_ok = closes(gu)
    morning = gu["hour"] < 11
    bad = ~g_ok
    over = gu["kt"] > 1
    t_day = tucson["days"][0]
    g_clear = golden["days"][0]
    w("## Reading")
    w("")
    w("**Clear skies.** Tucson's day is cloudless: the measured diffuse fraction falls from")
    w(f"{fmt(t_frac[low].max(), 2)} at low sun to {fmt(t_frac[noon], 2)} at noon, while the correlation gives "
      f"{fmt(t_prog[low].max(), 2)} and {fmt(t_prog[noon], 2)}.")
    w(f"The clearness index never reaches 0.8 there (at most {fmt(tu['kt'].max(), 2)}, at noon): the quartic")
    w("middle piece, fitted to skies of every kind, reads a kt of 0.7 as a partly cloudy sky")
    w("with a good deal of diffuse light. Under a clean, dry sky it is not, so the diffuse")
    w(f"comes out {fmt(t_day['dhi']['program'] / t_day['dhi']['measured'], 1)} times too large "
      f"over the day and the direct normal {fmt(-percent(t_day['dni']['program'] - t_day['dni']['measured'], t_day['dni']['measured']), 0)} % too small")
    w(f"(at noon {fmt(tu['direct_normal_w_m2'][noon], 0)} W/m² against {fmt(tu['dni'][noon], 0)} measured). "
      f"Golden's clear 1 February shows the same")
    w(f"(DNI {percent(g_clear['dni']['program'] - g_clear['dni']['measured'], g_clear['dni']['measured']):+.0f} % over that day). "
      "Even above kt 0.8 the correlation keeps 16.5 % of")
    w("the total as diffuse, where these clear skies give about a tenth. A clear day at a dry")
    w("or high site is therefore the correlation's weakest case for the direct normal, and the")
    w("error is a bias: it does not average out over a day.")
    w("")
    w("**Low sun.** The clearness index of a clear sky falls with the air mass, so at low sun")
    w("a clear sky reads as a cloudy one and the split calls most of it diffuse. Tucson's DNI")
    lo = tucson["classes"][0][1]
    w(f"is {fmt(-percent(lo['dni']['mbe'], lo['dni']['mean_measured']), 0)} % too small between 5° and 15°. "
      "Below 5° the rows-used rule leaves the rows out; there the")
    w("direct normal is a quotient of small numbers (see [accuracy.md](accuracy.md), section 4).")
    w("")
    cloudy = np.isin(gu["day"], (2, 4)) & g_ok
    k = int(np.argmax(np.where(cloudy, gu["kt"], -1.0)))
    w("**Broken clouds.** On 2 and 4 February clouds pass the sun, and the points scatter on")
    w("both sides of the curve. With the sun free between bright clouds the total exceeds the")
    w("clear-sky value while much of it is diffuse light from the cloud edges (on "
      f"{int(gu['day'][k])} February at {clock(gu['hour'][k])}")
    w(f"kt was {fmt(gu['kt'][k], 2)} with {fmt(100 * gu['dhi'][k] / gu['ghi'][k], 0)} % diffuse): "
      "the split calls 16.5 % of it diffuse and the direct normal")
    w(f"comes out {fmt(gu['direct_normal_w_m2'][k], 0)} W/m² against {fmt(gu['dni'][k], 0)} measured. "
      "With the sun seen through thin cloud the total is")
    w("moderate but much of it direct, and the split calls it diffuse. One variable cannot")
    w("tell these skies apart. The 5-minute means already miss by hundreds of W/m² in single")
    w("rows (the scatter plot's outliers); 1-minute values, which resolve each cloud edge,")
    w("scatter more, hourly means less. Over a day the errors partly cancel (2 February: a DNI")
    d2 = [d for d in golden["days"] if d["date"].day == 2][0]
    w(f"RMSE of {fmt(summary_of_day(golden, 2)['dni']['rmse'], 0)} W/m² over its rows, but a daily sum within "
      f"{abs(percent(d2['dni']['program'] - d2['dni']['measured'], d2['dni']['measured'])):.0f} %).")
    w("")
    w(f"**Golden's mornings.** Of Golden's {gu['ghi'].size} rows used, {int(bad.sum())} do not close within "
      f"{CLOSURE_LIMIT:.0%}, {int((bad & morning).sum())} of them")
    w("before 11:00: on clear mornings the measured diffuse has a hump that the direct normal")
    w(f"and the total do not account for (DHI + DNI · cos z up to {fmt(gu['closure'].max(), 2)} times the GHI), and on the")
    w("morning of 5 February the measured total even exceeds the extraterrestrial horizontal")
    w(f"irradiance ({int((over & (gu['day'] == 5) & morning).sum())} rows with kt above 1). "
      "No split of the total can follow such rows. Without them")
    w(f"Golden's DNI RMSE is {fmt(g_close['dni']['rmse'])} W/m² instead of {fmt(golden['r']['dni']['rmse'])}, "
      f"its DHI RMSE {fmt(g_close['dhi']['rmse'])} instead of {fmt(golden['r']['dhi']['rmse'])}; check the")
    w("closure of your own station's data before blaming the split.")
    w("")
    w("**What it means for a user.** The program computes the correlation exactly enough")
    w("(its own share is a few W/m²); the correlation itself is the limit. Expect, from these")
    w("data:")
    w("")
    worst_day = max(abs(percent(d["dni"]["program"] - d["dni"]["measured"], d["dni"]["measured"]))
                    for st in stations for d in st["days"])
    w(f"- daily sums of the direct normal within about {worst_day:.0f} % (these days), biased low on clear")
    w("  days at dry sites; of the diffuse only within tens of % (the small component, so its")
    w(f"  relative error is large: {fmt(t_day['dhi']['program'] / t_day['dhi']['measured'], 1)} times the measured on Tucson's clear day);")
    w("- single rows under broken clouds off by hundreds of W/m² in the direct normal, in")
    w("  either direction;")
    w("- the largest relative errors at low sun; keep `--min-altitude 5` or leave such rows")
    w("  out of any comparison.")
    w("")
    w("Where the measured diffuse or direct normal is available, use it; the split is for")
    w("stations that only measure the total, and for totals, not for single minutes.")
    w("")


def clock(hours):
    m = int(round(hours * 60))
    return f"{m // 60}:{m % 60:02d}"


def summary_of_day(st, day):
    s = st["s"]
    on = np.array([t is not None and t.day == day for t in s["local"]]) & s["used"]
    return summary({k: s[k][on] for k in ROW_KEYS})


def report(split, docs):
    stations = []
    for st in STATIONS:
        s = load(split, os.path.join(DATA, st["file"]), st["site"])
        check_program_minute(st, s)
        u = used_rows(s)
        if not u["ghi"].size:
            sys.exit(f"{st['file']}: no row qualifies")
        stations.append({**st, "s": s, "u": u, "r": summary(u), "classes": by_class(u), "days": daily_sums(st, s)})
    pooled = pool([st["u"] for st in stations])
    os.makedirs(docs, exist_ok=True)
    plt = figure_style()
    for st in stations:
        plot_days(plt, docs, st)
    plot_scatter(plt, docs, stations)
    plot_fraction(plt, docs, stations)
    write_report(docs, stations, summary(pooled), by_class(pooled))
    print(f"wrote {os.path.join(docs, 'validation.md')}")
    return 0


# ---- the command line ------------------------------------------------------------

VALUE_OPTIONS = ("--check", "--latitude", "--longitude", "--utc-offset", "--interval", "--label",
                 "--split", "--docs", "--expect")


def join_values(argv):
    # argparse would take "-07:00" or "-110.9" after an option for an option
    # of its own; joined as --opt=value they stay the option's value.
    out, i = [], 0
    while i < len(argv):
        if argv[i] in VALUE_OPTIONS and i + 1 < len(argv):
            out.append(f"{argv[i]}={argv[i + 1]}")
            i += 2
        else:
            out.append(argv[i])
            i += 1
    return out


def main(argv):
    ap = argparse.ArgumentParser(description="irradiance-split against measured diffuse and direct normal irradiance.")
    ap.add_argument("--split", default=os.path.join(ROOT, "build", "irradiance-split"),
                    help="the irradiance-split program (default: build/irradiance-split)")
    ap.add_argument("--docs", default=os.path.join(ROOT, "docs"), help="where validation.md and its figures go")
    ap.add_argument("--check", metavar="FILE", help="only print the statistics of one timestamp,ghi,dni,dhi file")
    ap.add_argument("--latitude", type=float, help="with --check: degrees, north positive")
    ap.add_argument("--longitude", type=float, help="with --check: degrees, east positive")
    ap.add_argument("--utc-offset", help="with --check: the clock's offset, +HH:MM")
    ap.add_argument("--interval", type=int, help="with --check: minutes each row stands for")
    ap.add_argument("--label", choices=("end", "start", "center"), default="end",
                    help="with --interval: what the timestamp marks (default: end)")
    ap.add_argument("--json", action="store_true", help="with --check: one JSON object")
    ap.add_argument("--expect", metavar="KEY=VALUE,...",
                    help=f"with --check: fail unless the figures match ({', '.join(EXPECT_KEYS)})")
    args = ap.parse_args(join_values(argv))
    if not os.access(args.split, os.X_OK):
        sys.exit(f"{args.split}: not found; build it first (cmake --build build --target irradiance-split)")
    if args.check:
        if args.latitude is None or args.longitude is None or args.utc_offset is None:
            ap.error("--check needs --latitude, --longitude and --utc-offset")
        try:
            parse_offset(args.utc_offset)
        except ValueError as e:
            ap.error(str(e))
        if args.interval is not None and args.interval <= 0:
            ap.error("--interval must be a positive number of minutes")
        try:
            return check(args, args.split)
        except ValueError as e:
            ap.error(str(e))
    if args.expect or args.json:
        ap.error("--json and --expect go with --check")
    return report(args.split, args.docs)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
