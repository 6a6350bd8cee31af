// The program tavo: the run of the current build on the project directory
// given on the command line.
#include <memory>

#include "core/model.h"
#include "run/tavo_main.h"

int main(int argc, char** argv) {
    auto m = std::make_unique<tavo::Model>(tavo::tavo_behaviours());
    return tavo::tavo_main(*m, argc, argv);
}
