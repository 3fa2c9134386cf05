#!/usr/bin/env python3
"""Writes the expected calendar steps for random dates of 1900-2099 as C++ table rows, computed with python's
datetime date arithmetic: a day and a week forward and back, the neighbouring months with the day clamped to the
month's length, and the neighbouring years with 29 February going to the 28th. A step that would leave 1900-2099
gives 0.
"""
import calendar
import random
import sys
from datetime import date, timedelta

FIRST, LAST = date(1900, 1, 1), date(2099, 12, 31)


def code(d):
    return d.year * 10000 + d.month * 100 + d.day if d and FIRST <= d <= LAST else 0


def shift_days(d, days):
    try:
        return d + timedelta(days=days)
    except OverflowError:
        return None


def shift_month(d, delta):
    y, m = d.year, d.month + delta
    if m > 12:
        y, m = y + 1, 1
    if m < 1:
        y, m = y - 1, 12
    if y < 1900 or y > 2099:
        return None
    return date(y, m, min(d.day, calendar.monthrange(y, m)[1]))


def shift_year(d, delta):
    y = d.year + delta
    if y < 1900 or y > 2099:
        return None
    return date(y, d.month, min(d.day, calendar.monthrange(y, d.month)[1]))


def main():
    rng = random.Random(72)
    days = (LAST - FIRST).days
    picked = [FIRST, LAST, date(2000, 2, 29), date(1900, 2, 28), date(2099, 12, 25), date(1900, 1, 6)]
    picked += [FIRST + timedelta(days=rng.randrange(days + 1)) for _ in range(400)]
    out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w")
    out.write("// Made by calendar_steps.py: date, then day +1 -1, week +1 -1, month +1 -1, year +1 -1 (0: refused).\n")
    for d in picked:
        row = [code(d), code(shift_days(d, 1)), code(shift_days(d, -1)), code(shift_days(d, 7)),
               code(shift_days(d, -7)), code(shift_month(d, 1)), code(shift_month(d, -1)), code(shift_year(d, 1)),
               code(shift_year(d, -1))]
        out.write("{%s},\n" % ", ".join(str(v) for v in row))


main()
