// Threads for the loops whose elements are independent.
//
// A loop runs on the model's threads only when each element writes nothing
// but its own record: results then do not depend on how the elements are
// split. Sums whose result depends on their order are not formed inside such
// a loop; each element writes its own slot and one ordered pass sums the
// slots. With one thread the plain loop runs and no parallel region is
// entered, so a single-threaded run takes exactly the serial code path.
#pragma once

namespace tavo {

// The threads a run uses: OMP_NUM_THREADS when it is set, otherwise every
// core; 1 in a build without OpenMP.
int available_threads();

// body(k) for k = lo..hi, in contiguous blocks of k, one block a thread.
template <class F>
inline void parallel_for(int threads, int lo, int hi, F&& body) {
#ifdef _OPENMP
    if (threads > 1) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int k = lo; k <= hi; ++k) body(k);
        return;
    }
#endif
    for (int k = lo; k <= hi; ++k) body(k);
}

// body(i, j) for every cell of an ni x nj grid: the columns in contiguous
// blocks, one block a thread, each column's cells in storage order (i
// within j). With one thread, the plain double loop.
template <class F>
inline void parallel_for_cells(int threads, int ni, int nj, F&& body) {
    parallel_for(threads, 1, nj, [&](int j) {
        for (int i = 1; i <= ni; ++i) body(i, j);
    });
}

}  // namespace tavo
