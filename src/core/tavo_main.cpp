#include "core/tavo_main.h"

#include <exception>
#include <iostream>
#include <new>

#include "core/errors.h"
#include "core/model.h"
#include "core/utilitiyroutines.h"
#include "input/input.h"

namespace tavo {

namespace {

void run(Model& m, int argc, const char* const* argv) {
    m.project_dir = argc > 1 ? argv[1] : "C:\\Tavo_test\\";
    write_banner(m);
    read_data(m);
}

}  // namespace

int tavo_main(Model& m, int argc, const char* const* argv) {
    try {
        run(m, argc, argv);
        m.console->flush();
        return 0;
    } catch (const RunError& e) {
        m.console->flush();
        std::cerr << ' ' << m.behaviours.program_name << ": " << e.what() << '\n';
        return e.status();
    } catch (const std::bad_alloc&) {
        m.console->flush();
        std::cerr << ' ' << m.behaviours.program_name << ": out of memory\n";
        return 4;
    } catch (const std::exception& e) {
        m.console->flush();
        std::cerr << ' ' << m.behaviours.program_name << ": internal error: " << e.what() << '\n';
        return 4;
    }
}

}  // namespace tavo
