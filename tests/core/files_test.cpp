// Output files: a write, flush or close that fails ends the run naming the
// file and the system's reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

bool has_full_device() { return std::filesystem::exists("/dev/full"); }

// A device that takes nothing: a little text fails when the file is closed,
// more than the buffer holds fails at the write itself.
TEST(OutputFile, FailedWritesEndTheRun) {
    if (!has_full_device()) GTEST_SKIP() << "no /dev/full";
    {
        OutputFile f = create_output("/dev/full");
        f << "one line\n";
        EXPECT_EQ(test::error_of<OutputError>([&] { f.close(); }),
                  "/dev/full: cannot write the file: no space left on device");
        EXPECT_FALSE(f.is_open());
    }
    {
        OutputFile f = append_output("/dev/full");
        EXPECT_THAT(test::error_of<OutputError>([&] {
                        for (int k = 0; k < 100000; ++k) f << "0123456789\n";
                    }),
                    HasSubstr("/dev/full: cannot write the file: no space left on device"));
        // The failure is told once; closing afterwards adds nothing.
        EXPECT_EQ(test::error_of<OutputError>([&] { f.close(); }), "no error");
    }
    {
        OutputFile f = create_output("/dev/full");
        f << "x";
        EXPECT_THAT(test::error_of<OutputError>([&] { f.flush(); }), HasSubstr("no space left on device"));
    }
}

// What is written arrives whole, through moves and appends; the position
// told is what the file holds.
TEST(OutputFile, WritesAppendsAndMoves) {
    test::TempDir d;
    const std::string path = (d.path() / "a.txt").string();
    OutputFile f = create_output(path);
    f << "first\n";
    OutputFile g = std::move(f);
    EXPECT_FALSE(f.is_open());
    g << std::string(20000, 'x') << '\n';
    g.close();
    OutputFile h;
    h = append_output(path);
    EXPECT_EQ(static_cast<long>(h.tellp()), 6 + 20001);
    h << "last\n";
    h.close();
    EXPECT_EQ(d.read("a.txt"), "first\n" + std::string(20000, 'x') + "\nlast\n");
}

// Every file the model holds open is closed, and every one that fails is
// named.
TEST(OutputFile, ClosingTheRunsFilesNamesEveryFailure) {
    if (!has_full_device()) GTEST_SKIP() << "no /dev/full";
    test::TempDir d;
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    m.daily_files[11] = create_output("/dev/full");
    m.daily_files[12] = create_output((d.path() / "ok.csv").string());
    m.chk_stage = create_output("/dev/full");
    for (auto& [unit, f] : m.daily_files) f << "line\n";
    m.chk_stage << "line\n";
    const std::string e = test::error_of<OutputError>([&] { close_run_outputs(m); });
    EXPECT_EQ(e, "/dev/full: cannot write the file: no space left on device\n"
                 " /dev/full: cannot write the file: no space left on device");
    EXPECT_EQ(d.read("ok.csv"), "line\n");
    EXPECT_FALSE(m.chk_stage.is_open());
}

// The day of a daily file's last line, from the date that begins it;
// trailing blank lines and CRLF line ends do not hide it, and a file
// without a dated last line has none.
TEST(DailyFile, DayOfTheLastLine) {
    test::TempDir d;
    const std::string line = ",  0.1000000E+01,\n";
    const struct {
        const char* text;
        int y, mo, day;  // 0: no day
    } cases[] = {
        {" day       ,flow       ,\n12/31/1999 ,  0.1,\n01/01/2000 ,  0.2,\n", 2000, 1, 1},
        {" day       ,flow       ,\r\n02/29/2000 ,  0.1,\r\n\r\n  \n", 2000, 2, 29},
        {"01/05/2001 ,  0.1,", 2001, 1, 5},
        {" day       ,flow       ,\n", 0, 0, 0},
        {"", 0, 0, 0},
        {"02/30/2000 ,  0.1,\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        d.write("f.csv", c.text);
        EXPECT_EQ(last_line_day((d.path() / "f.csv").string()), c.y == 0 ? 0 : cal_to_jd(c.y, c.mo, c.day))
            << c.text;
    }
    EXPECT_EQ(last_line_day((d.path() / "missing.csv").string()), 0);
    // Only the tail of a long file is read.
    std::string text = " day       ,flow       ,\n";
    for (int k = 0; k < 20000; ++k) text += "03/01/2000 " + line;
    d.write("long.csv", text + "03/02/2000 " + line);
    EXPECT_EQ(last_line_day((d.path() / "long.csv").string()), cal_to_jd(2000, 3, 2));
}

}  // namespace
}  // namespace tavo
