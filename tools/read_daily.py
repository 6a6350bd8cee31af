#!/usr/bin/env python3
"""Reads a daily file of a Tavo run into columns.

The daily files (output/cell_<label>*.csv, rch_<label>.csv, res_<name>.csv,
<name>_EmergDisch.csv, CHK_irrigationflows.csv and CHK_irrigationflows2.csv)
hold a header line of column names, each padded with blanks (and cut to 11
characters in the daily files), then one line a day: the date as MM/DD/YYYY
and a blank, then every value in exponent form (0.1500000E+01), the fields
separated by commas. In the daily files a comma ends every line, the last
field included; the check files have none after the last field.

As a module, with Python's standard library only:

    from read_daily import read_daily
    outlet = read_daily("output/rch_outlet.csv")
    outlet["day"]    # the dates, as datetime.date
    outlet["FLOW"]   # the values of a column, as floats

The first column is named as the header names it (`day` in the daily files,
`Date` in the check files); the others by their header names without the
blanks around them.

As a program, it writes the file again as plain comma-separated text (dates
as YYYY-MM-DD, names without blanks, no comma at the end of a line), which
any spreadsheet or plotting tool opens as it is:

    python3 tools/read_daily.py output/rch_outlet.csv > rch_outlet_plain.csv
    python3 tools/read_daily.py output/rch_outlet.csv FLOW STAGE > flow_stage.csv
"""
import csv
import datetime
import sys


def _fields(line):
    """The fields of a line without the blanks around them; the empty field
    after a comma that ends the line is not one."""
    fields = [f.strip() for f in line.rstrip("\r\n").split(",")]
    if len(fields) > 1 and fields[-1] == "":
        fields.pop()
    return fields


def _date(text, where):
    try:
        month, day, year = (int(p) for p in text.split("/"))
        return datetime.date(year, month, day)
    except ValueError:
        raise ValueError("%s: '%s' is not a date written MM/DD/YYYY" % (where, text)) from None


def read_daily(path):
    """The columns of a daily file: a dict from each column name to its
    values, in file order; the first column holds datetime.date values, the
    others floats."""
    with open(path, newline="") as f:
        lines = f.readlines()
    if not lines:
        raise ValueError("%s: the file is empty; a header line was expected" % path)
    names = _fields(lines[0])
    if len(set(names)) != len(names):
        raise ValueError("%s line 1: a column name is given twice: %s" % (path, ", ".join(names)))
    columns = {name: [] for name in names}
    for number, line in enumerate(lines[1:], start=2):
        if not line.strip():
            continue
        where = "%s line %d" % (path, number)
        values = _fields(line)
        if len(values) != len(names):
            raise ValueError("%s: %d values, where the header names %d columns" % (where, len(values), len(names)))
        columns[names[0]].append(_date(values[0], where))
        for name, text in zip(names[1:], values[1:]):
            try:
                columns[name].append(float(text))
            except ValueError:
                raise ValueError("%s: column %s holds '%s', not a number" % (where, name, text)) from None
    return columns


def write_plain(columns, names, out):
    """Writes the chosen columns (the date column first) as plain CSV."""
    first = next(iter(columns))
    chosen = [first] + [n for n in names if n != first]
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(chosen)
    for row in zip(*(columns[n] for n in chosen)):
        writer.writerow([row[0].isoformat()] + [repr(v) for v in row[1:]])


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print("usage: read_daily.py DAILY_FILE [COLUMN ...]  (writes plain CSV to standard output)")
        return 0 if len(argv) >= 2 else 2
    try:
        columns = read_daily(argv[1])
    except (OSError, ValueError) as e:
        print("read_daily.py: %s" % e, file=sys.stderr)
        return 1
    names = argv[2:] or list(columns)
    unknown = [n for n in names if n not in columns]
    if unknown:
        print("read_daily.py: %s has no column %s; its columns: %s"
              % (argv[1], ", ".join(unknown), ", ".join(columns)), file=sys.stderr)
        return 1
    write_plain(columns, names, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
