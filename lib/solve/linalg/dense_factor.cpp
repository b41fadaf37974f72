// The factorisation works a panel of columns at a time, a panel a block at
// a time and a block a group at a time: each finished group updates the
// rest of its block, each finished block the rest of its panel, and each
// finished panel the trailing matrix, which is so read once per panel.  Nearly all the
// multiply-adds are in those updates, C -= P P', which run through a small
// register-blocked kernel over operands packed contiguously, so that they
// are read from cache: on x86-64 a kernel of 512-bit vectors (AVX-512) or
// of 256-bit ones (AVX2 and FMA) is chosen at run time where the processor
// has them, elsewhere one of 128-bit vectors.  An LDL' factorisation runs
// the same way with P D in place of the second P: the columns scaled by
// their pivots are kept aside as they are factorised.
#include "solve/linalg/dense_factor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vdl {
namespace {

constexpr size_t kPanel = 256;       // columns of a panel: the trailing matrix is updated once per panel
constexpr size_t kBlock = 64;        // columns of a block within a panel
constexpr size_t kGroup = 16;        // columns factorised one by one within a block
constexpr size_t kDepth = 256;       // products of an update packed at once
constexpr size_t kRowChunk = 128;    // rows of an update whose packed operand stays in cache
constexpr size_t kSmallUpdate = 24;  // updates with fewer rows than this run in plain loops

// The column-major matrix with leading dimension m.
struct Matrix {
    double* a;
    size_t m;
    double& at(size_t i, size_t j) const { return a[j * m + i]; }
    double* column(size_t j) const { return a + j * m; }
};

// C(0:rows, 0:cols) -= A B' over `depth` products, A packed `rows` values
// and B `cols` values per product: each column of the block is two vectors
// of kLanes doubles, whose sums stay in registers across the products.
template <size_t kLanes, size_t kCols>
struct Kernel {
    typedef double V __attribute__((vector_size(kLanes * sizeof(double)), aligned(8), may_alias));
    static constexpr size_t rows = 2 * kLanes, cols = kCols;
    static inline __attribute__((always_inline)) void run(size_t depth, const double* a, const double* b, double* c,
                                                          size_t ldc) {
        V upper[cols] = {}, lower[cols] = {};
        for (size_t p = 0; p < depth; ++p, a += rows, b += cols) {
            const V a0 = *reinterpret_cast<const V*>(a), a1 = *reinterpret_cast<const V*>(a + kLanes);
#pragma GCC unroll 8
            for (size_t j = 0; j < cols; ++j) {
                const V w = V{} + b[j];
                upper[j] += a0 * w, lower[j] += a1 * w;
            }
        }
#pragma GCC unroll 8
        for (size_t j = 0; j < cols; ++j) {
            *reinterpret_cast<V*>(c + j * ldc) -= upper[j];
            *reinterpret_cast<V*>(c + j * ldc + kLanes) -= lower[j];
        }
    }
};

typedef Kernel<8, 6> WidestKernel;  // 512-bit vectors
typedef Kernel<4, 6> WideKernel;    // 256-bit
typedef Kernel<2, 4> NarrowKernel;  // 128-bit

// Column j's pivot: the column scaled by the root of its diagonal.
struct CholeskyPivots {
    bool semidefinite;
    bool operator()(Matrix a, Matrix, size_t j) const {
        double* c = a.column(j);
        const double d = c[j];
        if (d > 0.0) {
            const double root = std::sqrt(d), inverse = 1.0 / root;
            c[j] = root;
            for (size_t i = j + 1; i < a.m; ++i) c[i] *= inverse;
            return true;
        }
        if (d != 0.0 || !semidefinite) return false;  // negative, or not a number
        return std::all_of(c + j + 1, c + a.m, [](double v) { return v == 0.0; });
    }
};

// Column j's pivot for a semidefinite matrix: one too small is dropped.
struct DroppingPivots {
    double floor;
    bool operator()(Matrix a, Matrix s, size_t j) const {
        double* c = a.column(j);
        if (c[j] > floor) return CholeskyPivots{false}(a, s, j);
        if (!(c[j] >= -10.0 * floor)) return false;
        std::fill(c + j, c + a.m, 0.0);
        return true;
    }
};

// Column j's pivot d_j: the column kept aside as L d_j, then divided by it.
struct LdlPivots {
    const signed char* sign;
    double eps, delta;
    int replaced = 0;
    bool operator()(Matrix a, Matrix scaled, size_t j) {
        double* c = a.column(j);
        double d = c[j];
        if (!(sign[j] * d >= eps) || !std::isfinite(d)) {
            d = sign[j] * delta;
            ++replaced;
        }
        const double inverse = 1.0 / d;
        double* kept = scaled.column(j);
        for (size_t i = j + 1; i < a.m; ++i) {
            kept[i] = c[i];
            c[i] *= inverse;
        }
        c[j] = d;
        return true;
    }
};

// A(i, j) -= sum over q in [q0, q1) of A(i, q) S(j, q) for the rows i >= j
// of column j alone, one column q at a time.
inline __attribute__((always_inline)) void subtractColumns(Matrix a, Matrix s, size_t j, size_t q0, size_t q1) {
    double* cj = a.column(j);
    for (size_t q = q0; q < q1; ++q) {
        const double w = s.at(j, q);
        const double* cq = a.column(q);
        if (w != 0.0)
            for (size_t i = j; i < a.m; ++i) cj[i] -= cq[i] * w;
    }
}

// Lays out the rows [from, to) of columns [q, q + depth) for the kernel:
// `width` rows per strip, one strip after the other, zeros past `to`.
inline __attribute__((always_inline)) void pack(Matrix a, size_t from, size_t to, size_t q, size_t depth,
                                                size_t width, double* out) {
    for (size_t strip = from; strip < to; strip += width) {
        const size_t valid = std::min(width, to - strip);
        for (size_t p = 0; p < depth; ++p, out += width) {
            const double* source = a.column(q + p) + strip;
            size_t r = 0;
            for (; r < valid; ++r) out[r] = source[r];
            for (; r < width; ++r) out[r] = 0.0;
        }
    }
}

// A(i, j) -= sum over q in [q0, q1) of A(i, q) S(j, q), for the columns j
// in [c0, c1) and the rows i >= j (and some above them, in the scratch).
template <class K>
inline __attribute__((always_inline)) void subtractProducts(Matrix a, Matrix s, size_t c0, size_t c1, size_t q0,
                                                            size_t q1, std::vector<double>& left,
                                                            std::vector<double>& right) {
    const size_t rows = a.m - c0, cols = c1 - c0;
    if (rows < kSmallUpdate || cols < K::cols) {
        for (size_t j = c0; j < c1; ++j) subtractColumns(a, s, j, q0, q1);
        return;
    }
    const size_t rowStrips = (rows + K::rows - 1) / K::rows, colStrips = (cols + K::cols - 1) / K::cols;
    for (size_t q = q0; q < q1; q += kDepth) {
        const size_t depth = std::min(kDepth, q1 - q);
        left.resize(rowStrips * K::rows * depth);
        right.resize(colStrips * K::cols * depth);
        pack(a, c0, a.m, q, depth, K::rows, left.data());
        pack(s, c0, c1, q, depth, K::cols, right.data());
        static_assert(kRowChunk % K::rows == 0, "row chunks are whole strips");
        for (size_t ic = 0; ic < rows; ic += kRowChunk) {
            const size_t icEnd = std::min(rows, ic + kRowChunk);
            for (size_t jb = 0; jb < cols && jb < icEnd; jb += K::cols) {
                const double* b = right.data() + (jb / K::cols) * K::cols * depth;
                for (size_t ib = std::max(ic, jb / K::rows * K::rows); ib < icEnd; ib += K::rows) {
                    const double* l = left.data() + (ib / K::rows) * K::rows * depth;
                    double* c = a.column(c0 + jb) + c0 + ib;
                    if (ib + K::rows <= rows && jb + K::cols <= cols) {
                        K::run(depth, l, b, c, a.m);
                        continue;
                    }
                    double edge[K::rows * K::cols] = {};  // a block past the matrix's edge
                    K::run(depth, l, b, edge, K::rows);
                    for (size_t j = 0; j < std::min(K::cols, cols - jb); ++j)
                        for (size_t i = 0; i < std::min(K::rows, rows - ib); ++i)
                            c[j * a.m + i] += edge[j * K::rows + i];
                }
            }
        }
    }
}

// The first k columns factorised with the pivots `pivot` takes; s holds the
// columns as the updates use them (a itself for a Cholesky factor).  The
// columns past k take their update up to column `end` (a.m: all of them;
// k: none, their update left to the caller).
template <class K, class Pivots>
inline __attribute__((always_inline)) bool factorWith(Matrix a, Matrix s, size_t k, size_t end, Pivots& pivot,
                                                      DenseScratch& scratch) {
    std::vector<double>& left = scratch.left;
    std::vector<double>& right = scratch.right;
    for (size_t p0 = 0; p0 < k; p0 += kPanel) {
        const size_t p1 = std::min(k, p0 + kPanel);
        for (size_t b0 = p0; b0 < p1; b0 += kBlock) {
            const size_t b1 = std::min(p1, b0 + kBlock);
            for (size_t g0 = b0; g0 < b1; g0 += kGroup) {
                const size_t g1 = std::min(b1, g0 + kGroup);
                for (size_t j = g0; j < g1; ++j) {
                    subtractColumns(a, s, j, g0, j);
                    if (!pivot(a, s, j)) return false;
                }
                subtractProducts<K>(a, s, g1, b1, g0, g1, left, right);
            }
            subtractProducts<K>(a, s, b1, p1, b0, b1, left, right);
        }
        subtractProducts<K>(a, s, p1, end, p0, p1, left, right);
    }
    return true;
}

// C(pos[i], pos[j]) -= sum over q < k of A(i, q) S(j, q) for the rows
// first <= j <= i < a.m: a factorised front's update of the rows below its
// columns, added where those rows are in another front.  Computed a tile of
// the kernel at a time and scattered.
template <class K>
inline __attribute__((always_inline)) void scatterProducts(Matrix a, Matrix s, size_t k, size_t first,
                                                           const int* pos, Matrix c, DenseScratch& scratch) {
    const size_t rows = a.m - first;
    const size_t rowStrips = (rows + K::rows - 1) / K::rows, colStrips = (rows + K::cols - 1) / K::cols;
    for (size_t q = 0; q < k; q += kDepth) {
        const size_t depth = std::min(kDepth, k - q);
        scratch.left.resize(rowStrips * K::rows * depth);
        scratch.right.resize(colStrips * K::cols * depth);
        pack(a, first, a.m, q, depth, K::rows, scratch.left.data());
        pack(s, first, a.m, q, depth, K::cols, scratch.right.data());
        for (size_t jb = 0; jb < rows; jb += K::cols) {
            const double* b = scratch.right.data() + (jb / K::cols) * K::cols * depth;
            const size_t cols = std::min(K::cols, rows - jb);
            for (size_t ib = jb / K::rows * K::rows; ib < rows; ib += K::rows) {
                double tile[K::rows * K::cols] = {};
                K::run(depth, scratch.left.data() + (ib / K::rows) * K::rows * depth, b, tile, K::rows);
                const size_t height = std::min(K::rows, rows - ib);
                for (size_t j = 0; j < cols; ++j) {
                    double* target = c.column(static_cast<size_t>(pos[first + jb + j]));
                    for (size_t i = jb + j > ib ? jb + j - ib : 0; i < height; ++i)
                        target[pos[first + ib + i]] += tile[j * K::rows + i];
                }
            }
        }
    }
}

template <class Pivots>
bool factorNarrow(Matrix a, Matrix s, size_t k, size_t end, Pivots& pivot, DenseScratch& scratch) {
    return factorWith<NarrowKernel>(a, s, k, end, pivot, scratch);
}

void scatterNarrow(Matrix a, Matrix s, size_t k, size_t first, const int* pos, Matrix c, DenseScratch& scratch) {
    scatterProducts<NarrowKernel>(a, s, k, first, pos, c, scratch);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <class Pivots>
__attribute__((target("avx512f,avx2,fma"))) bool factorWidest(Matrix a, Matrix s, size_t k, size_t end,
                                                              Pivots& pivot, DenseScratch& scratch) {
    return factorWith<WidestKernel>(a, s, k, end, pivot, scratch);
}

template <class Pivots>
__attribute__((target("avx2,fma"))) bool factorWide(Matrix a, Matrix s, size_t k, size_t end, Pivots& pivot,
                                                    DenseScratch& scratch) {
    return factorWith<WideKernel>(a, s, k, end, pivot, scratch);
}

__attribute__((target("avx512f,avx2,fma"))) void scatterWidest(Matrix a, Matrix s, size_t k, size_t first,
                                                               const int* pos, Matrix c, DenseScratch& scratch) {
    scatterProducts<WidestKernel>(a, s, k, first, pos, c, scratch);
}

__attribute__((target("avx2,fma"))) void scatterWide(Matrix a, Matrix s, size_t k, size_t first, const int* pos,
                                                     Matrix c, DenseScratch& scratch) {
    scatterProducts<WideKernel>(a, s, k, first, pos, c, scratch);
}

enum class Vectors { Narrow, Wide, Widest };

Vectors vectorsRun() {
    static const Vectors runs = __builtin_cpu_supports("avx512f")                                     ? Vectors::Widest
                                : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? Vectors::Wide
                                                                                                    : Vectors::Narrow;
    return runs;
}
#endif

// The factorisation on the widest vectors the processor has.
template <class Pivots>
bool factorPartial(Matrix a, Matrix s, size_t k, bool trailing, Pivots& pivot, DenseScratch& scratch) {
    const size_t end = trailing ? a.m : k;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    switch (vectorsRun()) {
        case Vectors::Widest: return factorWidest(a, s, k, end, pivot, scratch);
        case Vectors::Wide: return factorWide(a, s, k, end, pivot, scratch);
        case Vectors::Narrow: break;
    }
#endif
    return factorNarrow(a, s, k, end, pivot, scratch);
}

}  // namespace

bool partialCholesky(double* a, size_t m, size_t k, bool semidefinite, DenseScratch& scratch, bool trailing) {
    CholeskyPivots pivots{semidefinite};
    return factorPartial(Matrix{a, m}, Matrix{a, m}, k, trailing, pivots, scratch);
}

bool partialSemidefiniteCholesky(double* a, size_t m, size_t k, double floor, DenseScratch& scratch,
                                 bool trailing) {
    DroppingPivots pivots{floor};
    return factorPartial(Matrix{a, m}, Matrix{a, m}, k, trailing, pivots, scratch);
}

int partialLdl(double* a, size_t m, size_t k, const signed char* sign, double eps, double delta,
               DenseScratch& scratch, bool trailing) {
    scratch.scaled.resize(m * k);
    LdlPivots pivots{sign, eps, delta};
    factorPartial(Matrix{a, m}, Matrix{scratch.scaled.data(), m}, k, trailing, pivots, scratch);
    return pivots.replaced;
}

void scatterUpdate(const double* a, const double* scaled, size_t m, size_t k, const int* pos, double* c,
                   size_t ldc, DenseScratch& scratch) {
    if (m == k) return;
    const Matrix l{const_cast<double*>(a), m}, s{const_cast<double*>(scaled), m}, target{c, ldc};
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    switch (vectorsRun()) {
        case Vectors::Widest: return scatterWidest(l, s, k, k, pos, target, scratch);
        case Vectors::Wide: return scatterWide(l, s, k, k, pos, target, scratch);
        case Vectors::Narrow: break;
    }
#endif
    scatterNarrow(l, s, k, k, pos, target, scratch);
}

double partialCholeskyWork(size_t m, size_t k) {
    // Column j takes (m - j)(m - j - 1) / 2 multiply-adds of the update.
    auto cube = [](double t) { return t * (t - 1) * (t + 1) / 6; };
    return cube(static_cast<double>(m)) - cube(static_cast<double>(m - k));
}

}  // namespace vdl
