#!/usr/bin/python3
"""How far to trust irradiance-split's numbers.

Runs the built irradiance-split over generated CSV readings and compares
what it prints with independent references: the sun's geometric altitude
from PyEphem, the published three-piece Erbs diffuse-fraction correlation in
double precision, and the extraterrestrial normal irradiance as the upper
bound of any direct-normal value. Writes docs/accuracy.md and its figures.

    /usr/bin/python3 tools/accuracy_report.py [--split PATH] [--docs DIR]
    /usr/bin/python3 tools/accuracy_report.py --check [--split PATH]
    /usr/bin/python3 tools/accuracy_report.py --check-sites [--split PATH]

--check compares the solar position on a reduced grid only (about a
second) and fails when the largest or the RMS altitude error exceeds the
bound the report states. --check-sites runs the program with the site
options of each of SITES (about two seconds) and fails when any daylight
altitude is further than SITE_BOUND_DEG from the reference's.

Needs Debian's python3-ephem, python3-numpy and python3-matplotlib.
"""

import argparse
import calendar
import csv
import datetime
import io
import math
import os
import subprocess
import sys

import ephem
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

LATITUDE = 36.2     # degrees north
LONGITUDE = 139.26  # degrees east
UTC_OFFSET = datetime.timedelta(hours=9)  # clock time on the 135 degree meridian

YEAR = 2026  # the reference year: a common year, two years after a leap year
CYCLE_YEARS = (2024, 2025, 2026, 2027)

# The largest and the RMS altitude error over every 10 minutes of daylight
# in YEAR (0.2148 and 0.0770 deg), each rounded up to the next hundredth of
# a degree. The report refuses to state them when its own measurement
# exceeds them; --check holds the reduced grid to them, which a broken
# constant or term of the series breaks.
POSITION_BOUND_DEG = 0.22
POSITION_RMS_BOUND_DEG = 0.08

BREAKPOINTS = (0.22, 0.8)
SOLAR_CONSTANT = 1367.0
GUARD_TOTALS = (20, 50, 100, 200)       # W/m2, totals for the direct-normal limit
GUARD_CANDIDATES = (1, 2, 3, 5, 7, 10)  # degrees
RECOMMENDED_MIN_ALTITUDE = 5

# Sites for --latitude/--longitude/--utc-offset: both hemispheres, east and
# west, a half-hour offset, the polar circle, and both ends of the offsets
# at nearly one longitude (Honolulu on its solar day, Kiritimati a day ahead).
SITES = (
    ("the calculator's site", 36.2, 139.26, "+09:00"),
    ("Punta Arenas", -53.16, -70.91, "-03:00"),
    ("Tucson", 32.22969, -110.95534, "-07:00"),
    ("New Delhi", 28.61, 77.21, "+05:30"),
    ("Tromsø", 69.65, 18.96, "+01:00"),
    ("Honolulu", 21.31, -157.86, "-10:00"),
    ("Kiritimati", 1.87, -157.47, "+14:00"),
)
SITE_STEP_MINUTES = 20
SITE_DAY_STEP = 5
# A date's terms describe the sun at one moment of the date, and the later a
# site's sun comes after it in UTC, the more they err: up to 0.375 deg
# (Punta Arenas) on the sites' grid of YEAR, which the program's fixed digits
# give and this bound must leave room for. A site option read with the wrong
# sign or unit moves the sun by degrees. Other years of the leap cycle err
# more (0.56 deg at Honolulu in 2024), so the bound holds YEAR only.
SITE_BOUND_DEG = 0.4

CUMULATIVE_DAYS = (0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334)
MONTH_NAMES = [calendar.month_abbr[m] for m in range(1, 13)]


# ---- the program ----------------------------------------------------------

def run_split(split, header, rows, options=()):
    """Runs irradiance-split over rows (tuples of cells); returns its output
    rows as dicts, one per input row, in order."""
    text = header + "\n" + "".join(",".join(str(c) for c in r) + "\n" for r in rows)
    done = subprocess.run([split, "-q", *options], input=text, capture_output=True, text=True)
    if done.returncode not in (0, 1):
        sys.exit(f"{split} failed (status {done.returncode}): {done.stderr.strip()}")
    out = list(csv.DictReader(io.StringIO(done.stdout)))
    if len(out) != len(rows):
        sys.exit(f"{split} returned {len(out)} rows for {len(rows)}")
    flagged = [r for r in out if r["error"]]
    if flagged:
        sys.exit(f"{split} flagged {len(flagged)} rows, the first: {flagged[0]}")
    return out


def column(out, name):
    return np.array([float(r[name]) for r in out])


def clock_text(minutes):
    return f"{minutes // 60}:{minutes % 60:02d}"


# ---- references -------------------------------------------------------------

def observer(latitude, longitude):
    # Geometric: pressure 0 turns atmospheric refraction off. The altitude is
    # still the apparent one of date (aberration, nutation, light time and the
    # observer's parallax included), for the centre of the sun's disc.
    o = ephem.Observer()
    o.lat = str(latitude)
    o.lon = str(longitude)
    o.elevation = 0
    o.pressure = 0
    return o


def reference_sun(stamps, latitude=LATITUDE, longitude=LONGITUDE, utc_offset=UTC_OFFSET):
    """Altitude, declination and hour angle of the sun (degrees) at the
    given site clock times."""
    o = observer(latitude, longitude)
    sun = ephem.Sun()
    alt, dec, ha = [], [], []
    for t in stamps:
        o.date = ephem.Date(t - utc_offset)
        sun.compute(o)
        alt.append(math.degrees(sun.alt))
        dec.append(math.degrees(sun.dec))
        h = math.degrees(sun.ha)
        ha.append(h - 360.0 if h > 180.0 else h)
    return np.array(alt), np.array(dec), np.array(ha)


def erbs_fraction(kt):
    kt = np.asarray(kt, dtype=float)
    middle = 0.9511 - 0.1604 * kt + 4.388 * kt**2 - 16.638 * kt**3 + 12.366 * kt**4
    return np.where(kt <= 0.22, 1.0 - 0.09 * kt, np.where(kt <= 0.8, middle, 0.165))


def haurwitz(cos_zenith):
    c = np.clip(cos_zenith, 1e-9, None)
    return np.where(cos_zenith > 0, 1098.0 * c * np.exp(-0.057 / c), 0.0)


# The program's day-angle series in double precision: to take its error
# apart and to know the extraterrestrial irradiance it divides by.
def day_angle(day_number):
    return 2.0 * math.pi / 365.0 * np.asarray(day_number, dtype=float)


def series_declination(j):
    return (0.33281 - 22.984 * np.cos(j) - 0.3499 * np.cos(2 * j) - 0.1398 * np.cos(3 * j)
            + 3.7872 * np.sin(j) + 0.0325 * np.sin(2 * j) + 0.07187 * np.sin(3 * j))


def series_equation_of_time(j):  # hours
    return (0.0072 * np.cos(j) - 0.0528 * np.cos(2 * j) - 0.0012 * np.cos(3 * j)
            - 0.1229 * np.sin(j) - 0.1565 * np.sin(2 * j) - 0.0041 * np.sin(3 * j))


def series_normal_irradiance(j):
    return SOLAR_CONSTANT * (1.00011 + 0.034221 * np.cos(j) + 0.00128 * np.sin(j)
                             + 0.000719 * np.cos(2 * j) + 0.000077 * np.sin(2 * j))


def program_day_number(month, day):
    return CUMULATIVE_DAYS[month - 1] + day + 0.5


def series_altitude(dec_deg, clock_hours, eot_hours):
    h = np.radians((clock_hours + (LONGITUDE - 135.0) / 15.0 + eot_hours) * 15.0 - 180.0)
    lat, dec = math.radians(LATITUDE), np.radians(dec_deg)
    return np.degrees(np.arcsin(np.cos(h) * np.cos(lat) * np.cos(dec) + np.sin(lat) * np.sin(dec)))


# ---- 1. solar position ----------------------------------------------------

def year_stamps(year, step_minutes, day_step):
    stamps = []
    start = datetime.datetime(year, 1, 1)
    for d in range(0, 366 if calendar.isleap(year) else 365, day_step):
        day = start + datetime.timedelta(days=d)
        for m in range(step_minutes, 24 * 60, step_minutes):
            stamps.append(day + datetime.timedelta(minutes=m))
    return stamps


class Grid:
    """Daylight readings of a year: every step_minutes of every day_step-th
    day, kept where the reference sun is above the geometric horizon."""

    def __init__(self, year, step_minutes, day_step=1):
        stamps = year_stamps(year, step_minutes, day_step)
        alt, dec, ha = reference_sun(stamps)
        keep = alt > 0
        self.year = year
        self.stamps = [t for t, k in zip(stamps, keep) if k]
        self.ref_alt, self.ref_dec, self.ref_ha = alt[keep], dec[keep], ha[keep]
        self.month = np.array([t.month for t in self.stamps])
        self.day_of_year = np.array([t.timetuple().tm_yday for t in self.stamps])
        self.clock_hours = np.array([t.hour + t.minute / 60.0 for t in self.stamps])

    def run(self, split):
        rows = [(t.month, t.day, clock_text(t.hour * 60 + t.minute), 500) for t in self.stamps]
        out = run_split(split, "month,day,time,total", rows)
        self.alt = column(out, "altitude_deg")
        self.error = self.alt - self.ref_alt
        return self


def error_stats(e):
    return np.mean(e), math.sqrt(np.mean(e * e)), np.max(np.abs(e))


def position_terms(g):
    """Declination and equation-of-time errors of the program's series, and
    the altitude error with each of its simplifications taken away."""
    j = day_angle([program_day_number(t.month, t.day) for t in g.stamps])
    dec = series_declination(j)
    eot = series_equation_of_time(j)
    # The reference's equation of time: true solar time less mean solar time.
    mean_ha = (g.clock_hours - 12.0) * 15.0 + (LONGITUDE - 135.0)
    ref_eot = (g.ref_ha - mean_ha) / 15.0
    ref_eot = (ref_eot + 12.0) % 24.0 - 12.0
    t = {
        "dec_error": dec - g.ref_dec,
        "eot_error_min": (eot - ref_eot) * 60.0,
        "double": series_altitude(dec, g.clock_hours, eot) - g.ref_alt,
        # Each series alone, the other quantity taken from the reference.
        "dec_only": series_altitude(dec, g.clock_hours, ref_eot) - g.ref_alt,
        "eot_only": series_altitude(g.ref_dec, g.clock_hours, eot) - g.ref_alt,
    }
    # The same series with the day angle following the clock through the day
    # (the program holds it at one value per date), then also shifted by the
    # offset that fits the reference best.
    frac = (g.clock_hours - 12.0) / 24.0
    def altitude_error(shift):
        jj = day_angle([program_day_number(s.month, s.day) + f + shift for s, f in zip(g.stamps, frac)])
        return series_altitude(series_declination(jj), g.clock_hours, series_equation_of_time(jj)) - g.ref_alt
    t["continuous"] = altitude_error(0.0)
    shifts = np.arange(-2.0, 2.0001, 0.05)
    rms = [math.sqrt(np.mean(altitude_error(s) ** 2)) for s in shifts]
    t["best_shift"] = float(shifts[int(np.argmin(rms))])
    t["best"] = altitude_error(t["best_shift"])
    return t


def offset_of(text):
    sign = -1 if text.startswith("-") else 1
    hours, minutes = text[1:].split(":")
    return sign * datetime.timedelta(hours=int(hours), minutes=int(minutes))


class SiteGrid:
    """Daylight readings of a year at one of SITES, as timestamps in the
    site's clock, and the program's altitude error there with that site's
    options."""

    def __init__(self, split, site, year=YEAR, utc_offset=None):
        self.name, self.latitude, self.longitude, offset = site
        self.offset = offset if utc_offset is None else utc_offset
        stamps = year_stamps(year, SITE_STEP_MINUTES, SITE_DAY_STEP)
        alt, _, _ = reference_sun(stamps, self.latitude, self.longitude, offset_of(self.offset))
        keep = alt > 0
        self.stamps = [t for t, k in zip(stamps, keep) if k]
        self.ref_alt = alt[keep]
        options = ("--latitude", str(self.latitude), "--longitude", str(self.longitude),
                   "--utc-offset", self.offset)
        out = run_split(split, "timestamp,total", [(f"{t:%Y-%m-%d %H:%M}", 500) for t in self.stamps], options)
        self.error = column(out, "altitude_deg") - self.ref_alt
        self.worst = int(np.argmax(np.abs(self.error)))

    def describe(self):
        return f"{self.name} ({self.latitude}, {self.longitude}, UTC{self.offset})"


def site_table(split):
    """Per site: its grid of YEAR, and its largest error over the leap cycle
    with the year it falls in."""
    rows = []
    for site in SITES:
        grids = {y: SiteGrid(split, site, y) for y in CYCLE_YEARS}
        rows.append((grids[YEAR], max((error_stats(gy.error)[2], y) for y, gy in grids.items())))
    return rows


# ---- 2. the split -----------------------------------------------------------

SWEEP_DATE = (6, 21)
SWEEP_TIME = "12:00"


def split_sweep(split):
    """The program's diffuse fraction over a fine sweep of the clearness
    index at one date and time: the total varies, the sun stays."""
    probe = run_split(split, "month,day,time,total", [(*SWEEP_DATE, SWEEP_TIME, 500)])
    alt = float(probe[0]["altitude_deg"])
    e0 = series_normal_irradiance(day_angle(program_day_number(*SWEEP_DATE))) * math.sin(math.radians(alt))
    targets = np.arange(0.0005, 1.0, 0.0005)
    totals = [f"{k * e0:.4f}" for k in targets]
    out = run_split(split, "month,day,time,total", [(*SWEEP_DATE, SWEEP_TIME, t) for t in totals])
    # The program reads the total as a single; so does this.
    total = np.array([np.float32(t) for t in totals], dtype=float)
    kt = total / e0
    fraction = column(out, "diffuse_w_m2") / total
    return {"alt": alt, "e0": e0, "kt": kt, "fraction": fraction, "erbs": erbs_fraction(kt)}


# ---- 3. clear days ----------------------------------------------------------

def solstice_dates(year):
    found = []
    for start in ((year, 3, 1), (year, 9, 1)):
        utc = ephem.next_solstice(ephem.Date(start)).datetime()
        found.append((utc + UTC_OFFSET).date())
    return found


def clear_day(split, date):
    start = datetime.datetime(date.year, date.month, date.day)
    stamps = [start + datetime.timedelta(minutes=m) for m in range(5, 24 * 60, 5)]
    ref_alt, _, _ = reference_sun(stamps)
    keep = ref_alt > 0
    stamps = [t for t, k in zip(stamps, keep) if k]
    ghi = haurwitz(np.sin(np.radians(ref_alt[keep])))
    rows = [(t.month, t.day, clock_text(t.hour * 60 + t.minute), f"{g:.3f}") for t, g in zip(stamps, ghi)]
    out = run_split(split, "month,day,time,total", rows)
    return {
        "date": date,
        "hours": np.array([t.hour + t.minute / 60.0 for t in stamps]),
        "ghi": ghi,
        "alt": column(out, "altitude_deg"),
        "diffuse": column(out, "diffuse_w_m2"),
        "dni": column(out, "direct_normal_w_m2"),
        "e0n": series_normal_irradiance(day_angle(program_day_number(date.month, date.day))),
    }


# ---- 4. where the direct normal stops being physical ----------------------

def direct_normal_limits(split):
    """For each total: the program's direct normal over a morning in the
    week of aphelion, and the altitude below which it exceeds the
    extraterrestrial normal irradiance."""
    month, day = 7, 4  # aphelion falls on 3 to 6 July
    e0n = float(series_normal_irradiance(day_angle(program_day_number(month, day))))
    e0n_max = float(series_normal_irradiance(day_angle(program_day_number(1, 3))))
    minutes = range(4 * 60, 6 * 60 + 30)
    result = {"e0n": e0n, "e0n_max": e0n_max, "date": (month, day), "curves": []}
    for total in GUARD_TOTALS:
        out = run_split(split, "month,day,time,total", [(month, day, clock_text(m), total) for m in minutes])
        alt = column(out, "altitude_deg")
        dni = column(out, "direct_normal_w_m2")
        if total == 50:
            k = int(np.argmax(alt >= -1.0))  # the first minute of the last degree below the horizon
            result["below_horizon"] = (float(alt[k]), float(column(out, "diffuse_w_m2")[k]), float(dni[k]))
        up = alt > 0
        alt, dni = alt[up], dni[up]
        # Above the upper breakpoint the program keeps 16.5 % as diffuse and
        # divides the rest by sin(altitude): the limit has a closed form.
        limit = math.degrees(math.asin((1 - 0.165) * total / e0n))
        limit_perihelion = math.degrees(math.asin((1 - 0.165) * total / e0n_max))
        over = alt[dni > e0n]
        under = alt[dni <= e0n]
        # The program's own rows must straddle the closed form.
        if over.size and over.max() >= limit or under.size and under.min() < limit:
            sys.exit(f"direct normal limit for {total} W/m2: program rows disagree with {limit:.3f} deg")
        result["curves"].append({"total": total, "alt": alt, "dni": dni, "limit": limit,
                                 "limit_perihelion": limit_perihelion,
                                 "last_over": float(over.max()) if over.size else None,
                                 "first_under": float(under.min()) if under.size else None})
    return result


def guard_table(e0n):
    rows = []
    for a in GUARD_CANDIDATES:
        s = math.sin(math.radians(a))
        rows.append((a, e0n * s / (1 - 0.165), float(haurwitz(np.array(s))), e0n * s))
    return rows


# ---- figures ------------------------------------------------------------------

def figure_style():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    plt.rcParams.update({"font.size": 9, "axes.grid": True, "grid.alpha": 0.3,
                         "figure.dpi": 100, "savefig.dpi": 100, "path.simplify": True})
    return plt


def save(plt, fig, docs, name):
    fig.tight_layout()
    fig.savefig(os.path.join(docs, name), dpi=100, metadata={"Software": None})
    plt.close(fig)


def daily_bands(g, values):
    days = np.unique(g.day_of_year)
    lo = np.array([values[g.day_of_year == d].min() for d in days])
    hi = np.array([values[g.day_of_year == d].max() for d in days])
    mean = np.array([values[g.day_of_year == d].mean() for d in days])
    return days, lo, hi, mean


def month_ticks(ax, year):
    starts = [datetime.date(year, m, 1).timetuple().tm_yday for m in range(1, 13)]
    ax.set_xticks(starts)
    ax.set_xticklabels(MONTH_NAMES)
    ax.set_xlim(1, 366 if calendar.isleap(year) else 365)


def plot_position(plt, docs, g, terms):
    fig, ax = plt.subplots(figsize=(7.5, 3.4))
    days, lo, hi, mean = daily_bands(g, g.error)
    ax.fill_between(days, lo, hi, color="tab:blue", alpha=0.35, lw=0, label="range over the day")
    ax.plot(days, mean, color="tab:blue", lw=1.2, label="daily mean")
    ax.axhline(POSITION_BOUND_DEG, color="tab:red", lw=0.8, ls="--", label="bound checked by the tests")
    ax.axhline(-POSITION_BOUND_DEG, color="tab:red", lw=0.8, ls="--")
    ax.set_ylabel("altitude error (deg)")
    ax.set_title(f"Program's sun altitude less PyEphem's geometric altitude, daylight every 10 min, {g.year}")
    month_ticks(ax, g.year)
    ax.legend(loc="upper center", fontsize=8, ncol=3)
    save(plt, fig, docs, "accuracy-position.png")

    fig, (a1, a2) = plt.subplots(2, 1, figsize=(7.5, 4.2), sharex=True)
    days, lo, hi, mean = daily_bands(g, terms["dec_error"])
    a1.fill_between(days, lo, hi, color="tab:green", alpha=0.35, lw=0)
    a1.plot(days, mean, color="tab:green", lw=1.2)
    a1.set_ylabel("declination\nerror (deg)")
    a1.set_title("Where the altitude error comes from: the two day-angle series against PyEphem")
    days, lo, hi, mean = daily_bands(g, terms["eot_error_min"])
    a2.fill_between(days, lo, hi, color="tab:orange", alpha=0.35, lw=0)
    a2.plot(days, mean, color="tab:orange", lw=1.2)
    a2.set_ylabel("equation of time\nerror (min)")
    month_ticks(a2, g.year)
    save(plt, fig, docs, "accuracy-position-terms.png")


def plot_split(plt, docs, sw):
    fig, (a1, a2) = plt.subplots(2, 1, figsize=(7.5, 5.0), sharex=True, gridspec_kw={"height_ratios": [3, 1.3]})
    fine = np.linspace(0.0, 1.0, 2001)
    a1.plot(fine, erbs_fraction(fine), color="0.3", lw=2.5, alpha=0.5, label="Erbs correlation (double precision)")
    a1.plot(sw["kt"][::8], sw["fraction"][::8], ".", ms=2.5, color="tab:blue", label="program (every 8th sweep point)")
    for b in BREAKPOINTS:
        a1.axvline(b, color="tab:red", lw=0.8, ls="--")
        a2.axvline(b, color="tab:red", lw=0.8, ls="--")
    a1.set_ylabel("diffuse fraction")
    a1.set_title(f"Diffuse fraction against clearness index (breakpoints {BREAKPOINTS[0]} and {BREAKPOINTS[1]})")
    a1.legend(loc="upper right", fontsize=8)
    a2.plot(sw["kt"], (sw["fraction"] - sw["erbs"]) * 1e6, lw=0.6, color="tab:blue")
    a2.set_ylabel("program less\ncorrelation (1e-6)")
    a2.set_xlabel("clearness index kt")
    a2.set_xlim(0, 1)
    save(plt, fig, docs, "accuracy-split.png")


def plot_clear_day(plt, docs, day, name):
    fig, ax = plt.subplots(figsize=(7.5, 3.6))
    ax.plot(day["hours"], day["ghi"], color="0.2", lw=1.4, label="global (Haurwitz clear sky, input)")
    ax.plot(day["hours"], day["diffuse"], color="tab:blue", lw=1.4, label="diffuse (program)")
    ax.plot(day["hours"], day["dni"], color="tab:orange", lw=1.4, label="direct normal (program)")
    ax.axhline(day["e0n"], color="tab:red", lw=0.8, ls="--", label="extraterrestrial normal")
    ax.set_xlabel("clock time (UTC+9), hours")
    ax.set_ylabel("W/m2")
    ax.set_xlim(4, 20)
    ax.set_xticks(range(4, 21, 2))
    ax.set_ylim(0, 1500)
    d = day["date"]
    ax.set_title(f"Clear day, {d.day} {calendar.month_name[d.month]} {d.year}: the program's split of a clear-sky total")
    ax.legend(loc="upper right", fontsize=8)
    save(plt, fig, docs, name)


def plot_limits(plt, docs, lim):
    fig, ax = plt.subplots(figsize=(7.5, 3.8))
    colors = ["tab:blue", "tab:green", "tab:orange", "tab:purple"]
    for c, color in zip(lim["curves"], colors):
        ax.plot(c["alt"], c["dni"], ".-", ms=3, lw=0.8, color=color, label=f"total {c['total']} W/m2")
        ax.axvline(c["limit"], color=color, lw=0.8, ls=":")
    ax.axhline(lim["e0n"], color="tab:red", lw=1.0, ls="--", label="extraterrestrial normal")
    ax.axvline(RECOMMENDED_MIN_ALTITUDE, color="0.2", lw=1.2, label=f"--min-altitude {RECOMMENDED_MIN_ALTITUDE}")
    ax.set_yscale("log")
    ax.set_xlim(0, 15)
    ax.set_ylim(10, 1e5)
    ax.set_xlabel("sun altitude from the program (deg)")
    ax.set_ylabel("direct normal (W/m2)")
    m, d = lim["date"]
    ax.set_title(f"Program's direct normal on a morning near aphelion ({d} {calendar.month_name[m]}), fixed totals")
    ax.legend(loc="upper right", fontsize=8, ncol=2)
    save(plt, fig, docs, "accuracy-direct-normal.png")


# ---- the report --------------------------------------------------------------

def fmt(x, digits=3):
    return f"{x:.{digits}f}"


def write_report(docs, g, terms, cycle, sites, solar_day, sw, days, lim):
    mean, rms, worst = error_stats(g.error)
    i = int(np.argmax(np.abs(g.error)))
    worst_at = g.stamps[i]
    split_diff = np.abs(sw["fraction"] - sw["erbs"])
    near = np.zeros_like(split_diff, dtype=bool)
    for b in BREAKPOINTS:
        near |= np.abs(sw["kt"] - b) < 1e-6
    split_max = float(split_diff[~near].max())
    dec_e, eot_e = terms["dec_error"], terms["eot_error_min"]
    L = []
    w = L.append
    w("# How far to trust the numbers")
    w("")
    w("This page measures the two things that limit the diffuse and direct-normal values")
    w("of `irradiance-split` (and of the calculator, which runs the same statements):")
    w("how well it places the sun, and where its split stops being physical.")
    w("It is generated by `tools/accuracy_report.py` from the built program; run")
    w("`/usr/bin/python3 tools/accuracy_report.py` after a build to write it anew.")
    w("")
    w("In short:")
    w("")
    cycle_worst = max(cycle, key=lambda c: c[1][3])
    w(f"- The sun's altitude is within **{fmt(worst)}°** of PyEphem's geometric altitude")
    w(f"  over every daylight reading of {g.year} (RMS {fmt(rms)}°, mean {fmt(mean, 3)}°); within")
    w(f"  {fmt(cycle_worst[1][3], 2)}° in the least favourable year of the leap cycle ({cycle_worst[0]}).")
    w(f"- The diffuse fraction follows the Erbs correlation to within **{split_max:.1e}**,")
    w("  which is single-precision rounding and the printed digits.")
    w("- The direct-normal value exceeds the extraterrestrial normal irradiance, which no")
    w("  sky can give, below " + ", ".join(f"{fmt(c['limit'], 1)}° for {c['total']} W/m²" for c in lim["curves"]) + ".")
    w(f"  Use `--min-altitude {RECOMMENDED_MIN_ALTITUDE}` for data near sunrise and sunset.")
    w("")

    w("## 1. Solar position")
    w("")
    w(f"Every 10 minutes of every day of {g.year}, site clock time (UTC+9), the program's")
    w("`altitude_deg` against the sun's altitude from PyEphem " + ephem.__version__ + " for 36.2° N, 139.26° E,")
    w("elevation 0, `pressure = 0`. Daylight means the reference sun's centre is above the")
    w(f"geometric horizon: {len(g.stamps)} readings.")
    w("")
    w("*Geometric* here means without atmospheric refraction, which PyEphem leaves out when")
    w("the pressure is 0; refraction lifts the sun by about 0.5° at the horizon, and the")
    w("program does not model it either. The altitude is otherwise PyEphem's apparent")
    w("topocentric one of date (aberration, nutation, light time and the parallax of the")
    w("site included, the `epoch` setting plays no part in it) for the centre of the disc.")
    w(f"{g.year} is a common year, two years after a leap year; the program knows no year.")
    w("")
    w("Error = program less reference, in degrees.")
    w("")
    w("| | readings | mean | RMS | largest |")
    w("|---|---:|---:|---:|---:|")
    w(f"| **year** | {len(g.stamps)} | {fmt(mean, 4)} | {fmt(rms, 4)} | {fmt(worst, 4)} |")
    for m in range(1, 13):
        e = g.error[g.month == m]
        a, b, c = error_stats(e)
        w(f"| {MONTH_NAMES[m - 1]} | {e.size} | {fmt(a, 4)} | {fmt(b, 4)} | {fmt(c, 4)} |")
    w("")
    w(f"The largest error is {fmt(g.error[i], 4)}° on {worst_at:%d %B at %H:%M}, at an altitude of")
    w(f"{fmt(g.ref_alt[i], 1)}°: near sunrise and sunset an error in the hour angle or the declination")
    w("moves the altitude most. The tests hold a coarser grid of the same comparison (every")
    w(f"2 hours of every 5th day of {g.year}) to a largest error of **{POSITION_BOUND_DEG}°** and an RMS error of")
    w(f"**{POSITION_RMS_BOUND_DEG}°**: the year's figures rounded up to the next hundredth of a degree.")
    w("")
    w("![Altitude error over the year](accuracy-position.png)")
    w("")
    w("Where the error comes from. The altitude follows from the declination and the hour")
    w("angle; the program takes both from short Fourier series in a day angle")
    w("J = 2π/365 · (days before the month + day + 0.5):")
    w("")
    def rms_of(e):
        return math.sqrt(np.mean(e ** 2))
    w(f"- The declination series is within {fmt(np.abs(dec_e).max())}° of PyEphem's (RMS {fmt(rms_of(dec_e))}°)")
    w(f"  and the equation-of-time series within {fmt(np.abs(eot_e).max(), 2)} minutes of time (RMS {fmt(rms_of(eot_e), 2)} min),")
    w(f"  that is {fmt(np.abs(eot_e).max() / 4.0)}° of hour angle (figure below). Taken alone, with the other quantity")
    w(f"  from PyEphem, the declination series gives altitude errors up to {fmt(np.abs(terms['dec_only']).max())}° (RMS")
    w(f"  {fmt(rms_of(terms['dec_only']))}°), the equation of time up to {fmt(np.abs(terms['eot_only']).max())}° (RMS {fmt(rms_of(terms['eot_only']))}°).")
    w("- The day number: J is held at one value for the whole date (its `+ 0.5` stands for")
    w("  midday), while the declination moves up to 0.4° a day near the equinoxes; the wide")
    w("  band of the declination error over each day is this. With J following the clock")
    w(f"  through the day, the largest altitude error would be {fmt(np.abs(terms['continuous']).max())}° instead of {fmt(worst)}°.")
    w("- Series truncation: three harmonics each, with fixed coefficients. With J")
    w("  following the clock and also shifted by the offset that fits")
    w(f"  PyEphem best ({terms['best_shift']:+.2f} days), the largest error is still {fmt(np.abs(terms['best']).max())}° (RMS")
    w(f"  {fmt(math.sqrt(np.mean(terms['best'] ** 2)))}°): this is what the series themselves leave, and the larger part.")
    w("- The fixed 365-day year and no leap years: a common year is about 6 hours shorter")
    w("  than the solar year, so each year a calendar date comes about 6 hours earlier")
    w("  relative to the sun until 29 February sets it back; the program cannot even")
    w("  represent that day (2/29 gives the day number of 1 March, and every later date of")
    w("  a leap year that of a common year). The same date and time therefore put the sun at a")
    w("  slightly different place in each year of the leap cycle:")
    w("")
    w("| year | readings | mean | RMS | largest |")
    w("|---|---:|---:|---:|---:|")
    for y, (n, a, b, c) in cycle:
        w(f"| {y}{' (leap)' if calendar.isleap(y) else ''} | {n} | {fmt(a, 4)} | {fmt(b, 4)} | {fmt(c, 4)} |")
    w("")
    w("- Single precision and π = 3.141592 hardly matter: the same statements in double")
    w(f"  precision differ from the printed altitudes by at most {np.abs(terms['double'] - g.error).max():.1e}°.")
    w("")
    w("![Declination and equation-of-time errors](accuracy-position-terms.png)")
    w("")

    w("### Other sites")
    w("")
    # J = days before the month + day + 0.5 stands for the moment the series
    # fit best: the home site's clock noon moved by best_shift, in UTC.
    best_utc = 12.0 - 24.0 * terms["best_shift"] - UTC_OFFSET.total_seconds() / 3600.0
    def culmination(sg):
        """Hours of UTC from that moment of a clock date to the site's mean
        solar noon within the date."""
        off = offset_of(sg.offset).total_seconds() / 3600.0
        return (12.0 + off - sg.longitude / 15.0) % 24.0 - off - best_utc
    w("The program's altitude with each site's `--latitude`, `--longitude` and `--utc-offset`")
    w(f"(north and east positive), every {SITE_STEP_MINUTES} minutes of every {SITE_DAY_STEP}th day of {g.year} in the site's")
    w("clock, against PyEphem's geometric altitude at the same moment (daylight as above;")
    w("error in degrees). The last column is the largest error over the same grid of each")
    w("year of the leap cycle; *culmination* is explained below.")
    w("")
    w(f"| site | latitude | longitude | UTC offset | culmination | readings | mean | RMS | largest | largest, {CYCLE_YEARS[0]}–{CYCLE_YEARS[-1]} |")
    w("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for sg, (c, y) in sites:
        a, b, c_year = error_stats(sg.error)
        w(f"| {sg.name} | {sg.latitude}° | {sg.longitude}° | {sg.offset} | {culmination(sg):+.1f} h | {len(sg.stamps)} | "
          f"{fmt(a, 4)} | {fmt(b, 4)} | {fmt(c_year, 4)} | {fmt(c, 4)} ({y}) |")
    w("")
    worst_site = max(sites, key=lambda r: error_stats(r[0].error)[2])[0]
    worst_cycle = max(sites, key=lambda r: r[1])
    w("A date's terms describe the sun at one moment of that date: with J following the")
    w(f"clock the series fit best {terms['best_shift']:+.2f} days off (above), so a date's J stands for about")
    w(f"{int(best_utc):02d}:{round(best_utc % 1 * 60):02d} UTC of it. *Culmination* is how many hours of UTC after that moment the")
    w("site's sun culminates (mean solar noon) within its clock date. The further off, the")
    w("more the declination and equation of time have moved by the time of the reading;")
    w("how much that moves the altitude depends on the latitude and the height of the sun.")
    w(f"The largest error is {fmt(error_stats(worst_site.error)[2])}° ({worst_site.name}). The tests (`--check-sites`) hold each of")
    w(f"these sites to **{SITE_BOUND_DEG}°** on this grid of {g.year}; a site option read with the wrong sign or unit")
    w("moves the sun by degrees. Other years of the leap cycle err more, as at the")
    w(f"calculator's site: up to {fmt(worst_cycle[1][0])}° ({worst_cycle[0].name}, {worst_cycle[1][1]}).")
    w("")
    kiri = [r[0] for r in sites if r[0].name == "Kiritimati"][0]
    hono = [r[0] for r in sites if r[0].name == "Honolulu"][0]
    w(f"At Kiritimati (UTC{kiri.offset}) the clock date runs a day ahead of the solar day, so every")
    w("daylight reading takes the declination and equation of time of the next date. That")
    w(f"puts its culmination {fmt(-culmination(kiri), 1)} hours before its date's moment, where Honolulu's, on its solar day at")
    w(f"nearly the same longitude, comes {fmt(culmination(hono), 1)} hours after: Kiritimati's largest error is {fmt(error_stats(kiri.error)[2])}°,")
    w(f"Honolulu's {fmt(error_stats(hono.error)[2])}°. Kept on its solar day (UTC{solar_day.offset}), Kiritimati would err up to {fmt(error_stats(solar_day.error)[2])}°.")
    w("")

    w("## 2. The split")
    w("")
    m, d = SWEEP_DATE
    w(f"At {d} {calendar.month_name[m]}, {SWEEP_TIME}, the program's sun is at {sw['alt']}°; the total was swept")
    w(f"from {fmt(sw['kt'][0], 4)} to {fmt(sw['kt'][-1], 4)} times the extraterrestrial horizontal irradiance in steps of")
    w(f"0.0005 ({sw['kt'].size} rows). The extraterrestrial horizontal irradiance,")
    w(f"{fmt(sw['e0'], 2)} W/m², is computed here from the program's documented formula,")
    w("1367 · (Spencer's eccentricity series) · sin(altitude), in double precision with")
    w("the printed altitude; the seven printed digits of the altitude and the program's")
    w("single-precision rounding leave it uncertain by about 1e-7 of its value, far below")
    w("anything visible here. The clearness index of each row is the total, read as a single as the")
    w("program reads it, over that value; the program's diffuse fraction is its printed")
    w("diffuse over the total. The correlation is evaluated in double precision:")
    w("")
    w("- kt ≤ 0.22: 1 − 0.09 kt")
    w("- 0.22 < kt ≤ 0.8: 0.9511 − 0.1604 kt + 4.388 kt² − 16.638 kt³ + 12.366 kt⁴")
    w("- kt > 0.8: 0.165")
    w("")
    w(f"The largest difference is **{split_max:.1e}** (in the fraction), the size of the last")
    w("printed digit; rows within 1e-6 of a breakpoint, where the branch depends on the last")
    w(f"bit, are left out ({int(near.sum())} rows). The correlation itself jumps at the breakpoints, by")
    w(f"{erbs_fraction(0.22) - (0.9511 - 0.1604 * 0.22 + 4.388 * 0.22**2 - 16.638 * 0.22**3 + 12.366 * 0.22**4):+.5f} at 0.22 and "
      f"{0.165 - (0.9511 - 0.1604 * 0.8 + 4.388 * 0.8**2 - 16.638 * 0.8**3 + 12.366 * 0.8**4):+.4f} at 0.8; the program jumps with it.")
    w("")
    w("![Diffuse fraction against clearness index](accuracy-split.png)")
    w("")

    w("## 3. Two clear days")
    w("")
    w("The solstices of the reference year, with a clear-sky total from Haurwitz's model,")
    w("GHI = 1098 cos z · exp(−0.057 / cos z), z the zenith angle of PyEphem's sun,")
    w("every 5 minutes while that sun is up, split by the program:")
    w("")
    w("| date | peak total | peak diffuse | peak direct normal | daily total | daily diffuse |")
    w("|---|---:|---:|---:|---:|---:|")
    for day in days:
        dt = 5.0 / 60.0 / 1000.0  # kWh/m2 per 5-minute reading of 1 W/m2
        w(f"| {day['date']:%d %B %Y} | {fmt(day['ghi'].max(), 0)} W/m² | {fmt(day['diffuse'].max(), 0)} W/m² | "
          f"{fmt(day['dni'].max(), 0)} W/m² | {fmt(day['ghi'].sum() * dt, 2)} kWh/m² | {fmt(day['diffuse'].sum() * dt, 2)} kWh/m² |")
    w("")
    w("A clear-sky total is small at low sun, its clearness index stays low and the")
    w("correlation calls most of it diffuse, so the direct normal stays well-behaved")
    w("here. Measured totals near sunrise and sunset are another matter (section 4).")
    w("")
    w("![June solstice](accuracy-clear-june.png)")
    w("")
    w("![December solstice](accuracy-clear-december.png)")
    w("")

    w("## 4. Where the direct normal stops being physical")
    w("")
    w("The direct normal is (total − diffuse) / sin(altitude). Near the horizon a modest")
    w("total over a small sine gives a clearness index above 0.8, the correlation then calls")
    w("only 16.5 % of the total diffuse, and the quotient grows without bound. It exceeds")
    w("the extraterrestrial normal irradiance E0n (1367 W/m² times the eccentricity factor),")
    w("which no sky can give, when")
    w("")
    w("    sin(altitude) < (1 − 0.165) · total / E0n")
    w("")
    m, d = lim["date"]
    w(f"E0n is smallest near aphelion ({fmt(lim['e0n'], 0)} W/m² on {d} {calendar.month_name[m]}) and largest near")
    w(f"perihelion ({fmt(lim['e0n_max'], 0)} W/m² on 3 January). The program's own rows, one a minute on the morning of")
    w(f"{d} {calendar.month_name[m]}, cross E0n where the formula says:")
    w("")
    w("| total | unphysical below (July) | (January) | program: last row above E0n | first row below |")
    w("|---:|---:|---:|---:|---:|")
    for c in lim["curves"]:
        lo = "—" if c["last_over"] is None else f"{fmt(c['last_over'], 2)}°"
        hi = "—" if c["first_under"] is None else f"{fmt(c['first_under'], 2)}°"
        w(f"| {c['total']} W/m² | {fmt(c['limit'], 2)}° | {fmt(c['limit_perihelion'], 2)}° | {lo} | {hi} |")
    w("")
    w("![Direct normal near sunrise](accuracy-direct-normal.png)")
    w("")
    june = days[0]
    morning = june["hours"] < 12
    clear_dni_2 = float(np.interp(2.0, june["alt"][morning], june["dni"][morning]))
    clear_ghi_2 = float(np.interp(2.0, june["alt"][morning], june["ghi"][morning]))
    c50 = [c for c in lim["curves"] if c["total"] == 50][0]
    dni_50_2 = math.exp(float(np.interp(2.0, c50["alt"], np.log(c50["dni"]))))
    def sine_share(a):
        return math.radians(worst) / math.tan(math.radians(a)) * 100
    w("Totals like these are ordinary at low sun: diffuse twilight light, a pyranometer's")
    w("cosine error, a reading averaged over an interval or stamped a few minutes off all")
    w("put a few tens of W/m² on the horizontal while the sine is tiny. Even below E0n the")
    w("direct normal there is not to be trusted. At 2° the program turns the clear-sky")
    w(f"total of the June day above ({fmt(clear_ghi_2, 0)} W/m²) into {fmt(clear_dni_2, 0)} W/m² of direct normal, and a total of")
    w(f"50 W/m² into {fmt(dni_50_2, 0)} W/m²: at low sun a few W/m² more or less in the total swing the")
    w(f"direct normal by hundreds. And the program's own altitude error of up to {fmt(worst, 2)}°")
    w(f"changes sin(altitude) by up to {fmt(sine_share(1), 0)} % at 1°, {fmt(sine_share(2), 0)} % at 2°, {fmt(sine_share(5), 1)} % at 5°.")
    w("")
    a, dif, dn = lim["below_horizon"]
    w("Below the horizon the program still computes: the clearness index turns negative,")
    w("the first branch of the correlation then makes the diffuse larger than the total,")
    w(f"and the direct normal is a quotient of two negative numbers. At {fmt(a, 2)}° a total of")
    w(f"50 W/m² gives {fmt(dif, 1)} W/m² diffuse and {fmt(dn, 0)} W/m² direct normal.")
    w("")
    w("For each candidate guard, the largest total whose direct normal stays below E0n at")
    w("that altitude (July), against the clear-sky total there:")
    w("")
    w("| --min-altitude | largest physical total | clear-sky total (Haurwitz) | extraterrestrial horizontal |")
    w("|---:|---:|---:|---:|")
    for a, t, h, e in guard_table(lim["e0n"]):
        w(f"| {a}° | {fmt(t, 0)} W/m² | {fmt(h, 0)} W/m² | {fmt(e, 0)} W/m² |")
    w("")
    rec = [r for r in guard_table(lim["e0n"]) if r[0] == RECOMMENDED_MIN_ALTITUDE][0]
    w(f"**Recommendation: `--min-altitude {RECOMMENDED_MIN_ALTITUDE}`.** At {RECOMMENDED_MIN_ALTITUDE}° a total would have to reach")
    w(f"{fmt(rec[1], 0)} W/m², {fmt(rec[1] / rec[2], 1)} times the clear-sky total and more than the")
    w("extraterrestrial horizontal irradiance, before the direct normal becomes")
    w(f"impossible, and the position error is at most {fmt(sine_share(RECOMMENDED_MIN_ALTITUDE), 1)} % of sin(altitude) there. This")
    w("also matches the common practice of leaving out zenith angles above 85°. Rows below")
    w("the guard keep their altitude, have empty diffuse and direct-normal cells, and read")
    w("`below --min-altitude` in an added `note` column. Where sunrise and sunset rows")
    w("matter and the totals are known to be clean, 3° keeps the direct normal physical")
    w(f"up to {fmt(guard_table(lim['e0n'])[2][1], 0)} W/m².")
    w("")
    with open(os.path.join(docs, "accuracy.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(L))


# ---- main ------------------------------------------------------------------------

def check(split):
    g = Grid(YEAR, 120, day_step=5).run(split)
    mean, rms, worst = error_stats(g.error)
    print(f"{len(g.stamps)} daylight rows of {YEAR}: altitude error mean {mean:.4f}, RMS {rms:.4f}, "
          f"largest {worst:.4f} deg; bounds {POSITION_RMS_BOUND_DEG} (RMS) and {POSITION_BOUND_DEG} deg")
    if len(g.stamps) < 300:
        print("too few rows compared")
        return 1
    failed = 0
    if worst > POSITION_BOUND_DEG:
        i = int(np.argmax(np.abs(g.error)))
        print(f"FAILED: {g.error[i]:+.4f} deg at {g.stamps[i]:%m-%d %H:%M} exceeds the bound")
        failed = 1
    if rms > POSITION_RMS_BOUND_DEG:
        print(f"FAILED: RMS error {rms:.4f} deg exceeds its bound {POSITION_RMS_BOUND_DEG} deg")
        failed = 1
    return failed


def check_sites(split):
    failed = 0
    for site in SITES:
        g = SiteGrid(split, site)
        mean, rms, worst = error_stats(g.error)
        i = g.worst
        print(f"{g.describe()}: {len(g.stamps)} daylight rows of {YEAR}, altitude error mean {mean:.4f}, "
              f"RMS {rms:.4f}, largest {worst:.4f} deg")
        if worst > SITE_BOUND_DEG:
            print(f"FAILED: {g.describe()}: {g.error[i]:+.4f} deg at {g.stamps[i]:%Y-%m-%d %H:%M} site clock "
                  f"(reference altitude {g.ref_alt[i]:.2f} deg) exceeds {SITE_BOUND_DEG} deg")
            failed = 1
    return failed


def main():
    ap = argparse.ArgumentParser(description="Accuracy report of irradiance-split against independent references.")
    ap.add_argument("--split", default=os.path.join(ROOT, "build", "irradiance-split"),
                    help="the irradiance-split program (default: build/irradiance-split)")
    ap.add_argument("--docs", default=os.path.join(ROOT, "docs"), help="where accuracy.md and its figures go")
    ap.add_argument("--check", action="store_true", help="only hold the solar position to its bound, on a reduced grid")
    ap.add_argument("--check-sites", action="store_true",
                    help=f"only hold the solar position at each of a few sites to {SITE_BOUND_DEG} deg")
    args = ap.parse_args()
    if not os.access(args.split, os.X_OK):
        sys.exit(f"{args.split}: not found; build it first (cmake --build build --target irradiance-split)")
    if args.check:
        return check(args.split)
    if args.check_sites:
        return check_sites(args.split)

    g = Grid(YEAR, 10).run(args.split)
    _, rms, worst = error_stats(g.error)
    if worst > POSITION_BOUND_DEG or rms > POSITION_RMS_BOUND_DEG:
        sys.exit(f"altitude error (largest {worst:.4f}, RMS {rms:.4f} deg) exceeds the stated bounds "
                 f"{POSITION_BOUND_DEG} and {POSITION_RMS_BOUND_DEG} deg")
    terms = position_terms(g)
    cycle = []
    for y in CYCLE_YEARS:
        gy = g if y == YEAR else Grid(y, 10).run(args.split)
        cycle.append((y, (len(gy.stamps), *error_stats(gy.error))))
    sites = site_table(args.split)
    # The report states that --check-sites holds every site to the bound.
    over = [sg for sg, _ in sites if error_stats(sg.error)[2] > SITE_BOUND_DEG]
    if over:
        sys.exit(f"altitude error at {over[0].describe()} ({error_stats(over[0].error)[2]:.4f} deg) "
                 f"exceeds the stated bound {SITE_BOUND_DEG} deg")
    kiritimati = [s for s in SITES if s[0] == "Kiritimati"][0]
    solar_day = SiteGrid(args.split, kiritimati, utc_offset="-10:00")
    sw = split_sweep(args.split)
    june, december = solstice_dates(YEAR)
    days = [clear_day(args.split, june), clear_day(args.split, december)]
    lim = direct_normal_limits(args.split)

    os.makedirs(args.docs, exist_ok=True)
    plt = figure_style()
    plot_position(plt, args.docs, g, terms)
    plot_split(plt, args.docs, sw)
    plot_clear_day(plt, args.docs, days[0], "accuracy-clear-june.png")
    plot_clear_day(plt, args.docs, days[1], "accuracy-clear-december.png")
    plot_limits(plt, args.docs, lim)
    write_report(args.docs, g, terms, cycle, sites, solar_day, sw, days, lim)
    print(f"wrote {os.path.join(args.docs, 'accuracy.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
