// One-based (or any lower bound) arrays for the model's tables.
//
// The model's tables are indexed as the hydrologists index them: cells (i, j)
// from 1, months 1..12, water-quality variables 1..nwq, reach 0 for the
// outfall. These templates keep those indices in the code so that nobody has
// to shift an index by hand. With TAVO_BOUNDS_CHECK defined (debug and
// sanitizer builds) every access is checked and a bad index aborts with the
// index and the bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tavo {

namespace detail {
[[noreturn]] inline void bounds_failure(long index, long lo, long hi) {
    std::fprintf(stderr, "array index %ld outside %ld..%ld\n", index, lo, hi);
    std::abort();
}
}  // namespace detail

#ifdef TAVO_BOUNDS_CHECK
#define TAVO_CHECK_INDEX(idx, lo, hi) \
    do {                              \
        if ((idx) < (lo) || (idx) > (hi)) ::tavo::detail::bounds_failure((idx), (lo), (hi)); \
    } while (0)
#else
#define TAVO_CHECK_INDEX(idx, lo, hi) ((void)0)
#endif

// Fixed-size table of N elements indexed 1..N, stored inside its record.
// Zero-filled on construction, like every record field.
template <class T, int N>
struct Fixed1 {
    T v[N]{};

    T& operator()(int i) {
        TAVO_CHECK_INDEX(i, 1, N);
        return v[i - 1];
    }
    const T& operator()(int i) const {
        TAVO_CHECK_INDEX(i, 1, N);
        return v[i - 1];
    }
    static constexpr int size() { return N; }
    void fill(const T& x) { std::fill(std::begin(v), std::end(v), x); }
    bool operator==(const Fixed1&) const = default;
};

// Fixed-size table of N1 x N2 elements indexed (1..N1, 1..N2), first index
// fastest in storage.
template <class T, int N1, int N2>
struct Fixed2 {
    T v[N1 * N2]{};

    T& operator()(int i, int j) {
        TAVO_CHECK_INDEX(i, 1, N1);
        TAVO_CHECK_INDEX(j, 1, N2);
        return v[(i - 1) + N1 * (j - 1)];
    }
    const T& operator()(int i, int j) const {
        TAVO_CHECK_INDEX(i, 1, N1);
        TAVO_CHECK_INDEX(j, 1, N2);
        return v[(i - 1) + N1 * (j - 1)];
    }
    void fill(const T& x) { std::fill(std::begin(v), std::end(v), x); }
    bool operator==(const Fixed2&) const = default;
};

// Run-sized table indexed lo..hi (lo is 1 unless the table has an element 0,
// such as the outfall reach). Elements are value-initialised (zero-filled).
template <class T>
class Array1 {
public:
    Array1() = default;
    explicit Array1(int hi) { allocate(hi); }
    Array1(int lo, int hi) { allocate(lo, hi); }

    void allocate(int hi) { allocate(1, hi); }
    void allocate(int lo, int hi) {
        lo_ = lo;
        hi_ = std::max(hi, lo - 1);
        data_.assign(static_cast<std::size_t>(hi_ - lo_ + 1), T{});
    }

    T& operator()(int i) {
        TAVO_CHECK_INDEX(i, lo_, hi_);
        return data_[static_cast<std::size_t>(i - lo_)];
    }
    const T& operator()(int i) const {
        TAVO_CHECK_INDEX(i, lo_, hi_);
        return data_[static_cast<std::size_t>(i - lo_)];
    }

    int lo() const { return lo_; }
    int hi() const { return hi_; }
    int size() const { return static_cast<int>(data_.size()); }
    bool empty() const { return data_.empty(); }
    void fill(const T& x) { std::fill(data_.begin(), data_.end(), x); }

    // Plain storage access for whole-table operations (fill, copy, I/O of
    // whole records); element order is lo..hi.
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    bool operator==(const Array1&) const = default;

private:
    int lo_ = 1;
    int hi_ = 0;
    std::vector<T> data_;
};

// Run-sized table indexed (1..n1, 1..n2), first index fastest in storage.
template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(int n1, int n2) { allocate(n1, n2); }

    void allocate(int n1, int n2) {
        n1_ = std::max(n1, 0);
        n2_ = std::max(n2, 0);
        data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), T{});
    }

    T& operator()(int i, int j) {
        TAVO_CHECK_INDEX(i, 1, n1_);
        TAVO_CHECK_INDEX(j, 1, n2_);
        return data_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(n1_) * static_cast<std::size_t>(j - 1)];
    }
    const T& operator()(int i, int j) const {
        TAVO_CHECK_INDEX(i, 1, n1_);
        TAVO_CHECK_INDEX(j, 1, n2_);
        return data_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(n1_) * static_cast<std::size_t>(j - 1)];
    }

    int n1() const { return n1_; }
    int n2() const { return n2_; }
    bool empty() const { return data_.empty(); }
    void fill(const T& x) { std::fill(data_.begin(), data_.end(), x); }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    bool operator==(const Array2&) const = default;

private:
    int n1_ = 0;
    int n2_ = 0;
    std::vector<T> data_;
};

}  // namespace tavo
