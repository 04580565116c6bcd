#!/usr/bin/env python3
"""Writes the date reference tables of the core tests from Python's datetime module.

datetime_years.txt:   year, days from 0001-01-01 to 1 January of that year, 1 for a leap year.
datetime_samples.txt: random date-times over years 1-9999 with their seconds since 0001-01-01
                      00:00:00, day of the year from 0 and the two text forms.
Run from this folder: python3 make_datetime_reference.py
"""
import calendar
import datetime
import random

EPOCH = datetime.datetime(1, 1, 1)

with open("datetime_years.txt", "w", newline="\n") as out:
    out.write("# year days_to_jan1 leap\n")
    for year in range(1, 10000):
        days = datetime.date(year, 1, 1).toordinal() - 1
        out.write(f"{year} {days} {1 if calendar.isleap(year) else 0}\n")

rng = random.Random(1980)
with open("datetime_samples.txt", "w", newline="\n") as out:
    out.write("# year month day hour minute second microseconds seconds day_of_year text time_with_us\n")
    for i in range(2500):
        year = rng.randint(1, 9999)
        # Month ends and leap days are where day counts go wrong: weigh them.
        month = rng.randint(1, 12)
        last = calendar.monthrange(year, month)[1]
        day = rng.choice([1, last, rng.randint(1, last)])
        value = datetime.datetime(year, month, day, rng.randint(0, 23), rng.randint(0, 59),
                                  rng.randint(0, 59), rng.randint(0, 999999))
        delta = value.replace(microsecond=0) - EPOCH
        seconds = delta.days * 86400 + delta.seconds
        doy = value.timetuple().tm_yday - 1
        text = f"{value.year:04d}-{value.month:02d}-{value.day:02d} {value.hour:02d}:{value.minute:02d}:{value.second:02d}"
        time_us = f"{value.hour:02d}:{value.minute:02d}:{value.second:02d}.{value.microsecond}"
        out.write(f"{year} {month} {day} {value.hour} {value.minute} {value.second} {value.microsecond} "
                  f"{seconds} {doy} {text} {time_us}\n")
