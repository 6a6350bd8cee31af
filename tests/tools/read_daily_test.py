#!/usr/bin/env python3
"""tools/read_daily.py on the outputs of the bundled example, and the reading
example that docs/outputs.md shows, run as it is written there.

    read_daily_test.py TAVO_EXE

CTest runs it where Python is found. The example is run in a scratch copy of
the repository's layout (tools/ and examples/basin/), so the page's example
finds its files where a reader's checkout has them.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(SOURCE, "tools"))
import read_daily  # noqa: E402

TAVO = None
ROOT = None  # the scratch copy, with the example's outputs


def setUpModule():
    global ROOT
    ROOT = tempfile.mkdtemp(prefix="read_daily_test_")
    os.makedirs(os.path.join(ROOT, "tools"))
    shutil.copy(os.path.join(SOURCE, "tools", "read_daily.py"), os.path.join(ROOT, "tools"))
    basin = os.path.join(ROOT, "examples", "basin")
    shutil.copytree(os.path.join(SOURCE, "examples", "basin"), basin,
                    ignore=shutil.ignore_patterns("output", "check_stage_and_conc.csv"))
    os.makedirs(os.path.join(basin, "output"))
    run = subprocess.run([TAVO, "./"], cwd=basin, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("the example ended with status %d: %s" % (run.returncode, run.stderr))


def tearDownModule():
    shutil.rmtree(ROOT, ignore_errors=True)


def output(name):
    return os.path.join(ROOT, "examples", "basin", "output", name)


def raw_lines(path):
    with open(path) as f:
        return f.read().splitlines()


class ReadsEveryDailyFile(unittest.TestCase):
    DAILY = re.compile(r"^(cell_.*|rch_.*|res_.*|.*_EmergDisch|CHK_irrigationflows2?)\.csv$")

    def test_every_daily_file_of_the_example(self):
        names = sorted(n for n in os.listdir(output("")) if self.DAILY.match(n))
        # Cell, groundwater, canal and irrigation files, reaches, reservoirs,
        # the emergency outlet and the two irrigation check files.
        self.assertEqual(len(names), 14 + 2 + 2 + 1 + 2, names)
        for name in names:
            with self.subTest(file=name):
                lines = raw_lines(output(name))
                columns = read_daily.read_daily(output(name))
                header = [f.strip() for f in lines[0].split(",") if f.strip()]
                self.assertEqual(list(columns), header)
                days = columns[header[0]]
                self.assertEqual(len(days), len(lines) - 1)
                # One line a day, in date order, without a gap.
                self.assertTrue(all((b - a).days == 1 for a, b in zip(days, days[1:])))
                self.assertEqual(days[-1].isoformat(), "2000-03-05")
                # The last value of the last line, as written.
                last = [f for f in lines[-1].split(",") if f.strip()][-1]
                self.assertEqual(columns[header[-1]][-1], float(last))

    def test_start_state_line_and_values(self):
        gw = read_daily.read_daily(output("cell_upland_gw.csv"))
        # The start state is dated the day before the start date.
        self.assertEqual(gw["day"][0].isoformat(), "1999-12-24")
        self.assertEqual(gw["day"][1].isoformat(), "1999-12-25")
        self.assertEqual(gw["area"][0], 250000.0)
        outlet = read_daily.read_daily(output("rch_outlet.csv"))
        self.assertEqual(outlet["day"][0].isoformat(), "1999-12-25")
        self.assertEqual(len(outlet["FLOW"]), 72)

    def test_a_file_of_a_header_alone(self):
        poly = read_daily.read_daily(output("poly_pond.csv"))
        self.assertEqual(list(poly)[:3], ["date", "rain", "irrtot"])
        self.assertTrue(all(v == [] for v in poly.values()))


class RefusesWhatItCannotRead(unittest.TestCase):
    def read(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
            f.write(text)
        try:
            with self.assertRaises(ValueError) as e:
                read_daily.read_daily(f.name)
            return str(e.exception)
        finally:
            os.unlink(f.name)

    def test_cases(self):
        header = " day       ,FLOW       ,STAGE      ,\n"
        good = "12/25/1999 ,  0.1000000E+01,  0.2000000E+01,\n"
        cases = [
            (header + good + "12/26/1999 ,  0.1000000E+01,\n", "line 3: 2 values, where the header names 3"),
            (header + "12/32/1999 ,  0.1000000E+01,  0.2000000E+01,\n", "line 2: '12/32/1999' is not a date"),
            (header + good + "12/26/1999 ,  0.1000000E+01,  *******,\n", "line 3: column STAGE holds '*******'"),
            (" day       ,FLOW       ,FLOW       ,\n", "line 1: a column name is given twice"),
            ("", "the file is empty"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertIn(message, self.read(text))


class ThePagesExample(unittest.TestCase):
    def page(self):
        with open(os.path.join(SOURCE, "docs", "outputs.md")) as f:
            return f.read()

    def test_the_python_example_runs_as_shown(self):
        section = self.page().split("### Reading the daily files", 1)[1]
        code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
        run = subprocess.run([sys.executable, "-c", code], cwd=ROOT, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        outlet = read_daily.read_daily(output("rch_outlet.csv"))
        wettest = max(outlet["FLOW"])
        self.assertEqual(run.stdout.split()[0], "72")
        self.assertIn(repr(wettest), run.stdout)

    def test_the_commands_shown_write_plain_csv(self):
        section = self.page().split("### Reading the daily files", 1)[1]
        commands = re.findall(r"^python3 tools/read_daily\.py .*$", section, re.M)
        self.assertGreaterEqual(len(commands), 2)
        for command in commands:
            with self.subTest(command=command):
                args, target = command.split(" > ")
                run = subprocess.run([sys.executable] + args.split()[1:], cwd=ROOT, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                lines = run.stdout.splitlines()
                source = read_daily.read_daily(os.path.join(ROOT, args.split()[2]))
                chosen = args.split()[3:] or list(source)
                self.assertEqual(lines[0].split(","), ["day"] + [c for c in chosen if c != "day"])
                self.assertEqual(len(lines), 1 + len(source["day"]))
                first = lines[1].split(",")
                self.assertEqual(first[0], source["day"][0].isoformat())
                self.assertEqual(float(first[1]), source[lines[0].split(",")[1]][0])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: read_daily_test.py TAVO_EXE")
    TAVO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
