#!/usr/bin/env python3
"""Writes the expected script date texts (Date.prototype.toString) for a few instants in a few zones, computed
with python's zoneinfo, as C++ table rows.

The handset keeps one set of rules for its zone and shows local standard time (no daylight saving), so an instant
shows the standard offset of the zone's present rules, however far off it lies. zoneinfo gives those rules for
any date after the zone's last transition; the Gregorian calendar repeats every 400 years, weekdays included, so
each instant is moved by whole 400-year cycles into the years 2400-2799, looked up there, and moved back.
"""
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

ZONES = ["Asia/Seoul", "America/New_York"]
# Milliseconds: both ends of the engine's range, a date before 1601, 1970, a northern summer and winter.
INSTANTS = [-8.64e15, 8.64e15, -2e13, 0, 1626000000000, 1607900000000]
CYCLE_SECONDS = 146097 * 86400  # 400 Gregorian years
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def year_of(seconds):
    # Years from 1970 at 365.2425 days, enough to pick the number of cycles.
    return 1970 + seconds / (365.2425 * 86400)


def text(zone, ms):
    seconds = int(ms // 1000)
    cycles = 0
    while year_of(seconds + cycles * CYCLE_SECONDS) < 2400:
        cycles += 1
    while year_of(seconds + cycles * CYCLE_SECONDS) >= 2800:
        cycles -= 1
    utc = datetime(1970, 1, 1, tzinfo=timezone.utc) + timedelta(seconds=seconds + cycles * CYCLE_SECONDS)
    there = utc.astimezone(ZoneInfo(zone))
    standard = there.utcoffset() - there.dst()
    local = (utc + standard).replace(tzinfo=None)
    year = local.year - 400 * cycles
    minutes = int(standard.total_seconds() // 60)
    sign = "+" if minutes >= 0 else "-"
    minutes = abs(minutes)
    year_text = ("-" if year < 0 else "") + "%04d" % abs(year)
    return "%s %s %02d %s %02d:%02d:%02d GMT%s%02d%02d (KST)" % (
        DAYS[local.weekday()], MONTHS[local.month - 1], local.day, year_text, local.hour, local.minute,
        local.second, sign, minutes // 60, minutes % 60)


def main():
    out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w")
    out.write("// Made by zone_dates.py from python's zoneinfo: zone, milliseconds, Date.prototype.toString.\n")
    for zone in ZONES:
        for ms in INSTANTS:
            out.write('{"%s", %.17g, "%s"},\n' % (zone, ms, text(zone, ms)))


main()
