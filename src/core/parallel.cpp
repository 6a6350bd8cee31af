#include "core/parallel.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavo {

int available_threads() {
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

}  // namespace tavo
