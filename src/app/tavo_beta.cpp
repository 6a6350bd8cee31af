// The program tavo-beta: the run of the earlier build, whose behaviours
// differ from the current one's by the flags of core/behaviours.h.
#include <memory>

#include "core/model.h"
#include "run/tavo_main.h"

int main(int argc, char** argv) {
    auto m = std::make_unique<tavo::Model>(tavo::beta_behaviours());
    return tavo::tavo_main(*m, argc, argv);
}
