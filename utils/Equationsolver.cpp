/*
 * Solves complex linear systems A * X = B in the least-squares sense through a singular value
 * decomposition, and fits a model to measurements with it. Equations are appended row by row;
 * do_svd decomposes them, the threshold call may lower the rank, and do_solve computes X and the
 * residual norms. The flags svdDone and solved spare repeated work until add_equation or clear
 * resets them. BalancerCalculationT fits a constant and linear factors between v and u, and gets
 * from u back to v by solving a second small system made of the fitted values.
 */
#include "Equationsolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

// LAPACKE takes std::complex directly when told so before its header.
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapacke.h>

namespace {

// Thin wrappers over the double-precision routines, all on row-major storage.
// Every caller passes valid dimensions: the reference CBLAS ends the process on
// a bad argument instead of returning an error.

int gesvd(int m, int n, std::complex<double>* a, double* s, std::complex<double>* u,
          std::complex<double>* vt, std::complex<double>* work, int lwork, double* rwork) {
    // 'A' asks for the full square factors, U of m x m and VT of n x n, for which do_svd sizes its
    // buffers. Leading dimensions are row lengths, as the storage is row-major.
    return LAPACKE_zgesvd_work(LAPACK_ROW_MAJOR, 'A', 'A', m, n, a, n, s, u, m, vt, n, work, lwork,
                               rwork);
}

// c = op(a) * b with op(a) of rows x inner and b of inner x cols.
void gemm(CBLAS_TRANSPOSE transA, int rows, int cols, int inner, const std::complex<double>* a,
          int lda, const std::complex<double>* b, int ldb, std::complex<double>* c, int ldc) {
    const std::complex<double> one(1.0, 0.0);
    const std::complex<double> zero(0.0, 0.0);
    cblas_zgemm(CblasRowMajor, transA, CblasNoTrans, rows, cols, inner, &one, a, lda, b, ldb, &zero,
                c, ldc);
}

void scal(int count, std::complex<double> factor, std::complex<double>* x) {
    cblas_zscal(count, &factor, x, 1);
}

// Euclidean norm over the interleaved real and imaginary parts.
double nrm2(std::size_t count, const std::complex<double>* x) {
    return cblas_dnrm2(static_cast<int>(2 * count), reinterpret_cast<const double*>(x), 1);
}

// Euclidean norm of count complex values stride apart (a column of a
// row-major matrix), summed without overflow.
double columnNorm(int count, const std::complex<double>* x, int stride) {
    return cblas_dznrm2(count, x, stride);
}

template <class ComplexT> bool allFinite(const ComplexT* x, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(x[i].real()) || !std::isfinite(x[i].imag()))
            return false;
    }
    return true;
}

} // namespace

template <class RealT, class ComplexT>
LinearEquationSolverImplT<RealT, ComplexT>::LinearEquationSolverImplT()
    : n(0), nrhs(0), m(0), capacity(0), rank(0), svdDone(false), svdOk(false), solved(false),
      solutionOk(false), normB(0), normResidual(0), scaleColumns(false) {}

template <class RealT, class ComplexT>
LinearEquationSolverImplT<RealT, ComplexT>::~LinearEquationSolverImplT() = default;

template <class RealT, class ComplexT> void LinearEquationSolverImplT<RealT, ComplexT>::clear() {
    m = 0;
    svdDone = false;
    svdOk = false;
    solved = false;
    solutionOk = false;
    coefficients.clear();
    rhs.clear();
}

template <class RealT, class ComplexT>
void LinearEquationSolverImplT<RealT, ComplexT>::add_equation(const ComplexT* a,
                                                              const ComplexT* b) {
    if (n < 0 || nrhs < 0 || (n > 0 && a == nullptr) || (nrhs > 0 && b == nullptr))
        return;
    if (capacity == m)
        ++capacity;
    coefficients.insert(coefficients.end(), a, a + n);
    rhs.insert(rhs.end(), b, b + nrhs);
    ++m;
    svdDone = false;
    svdOk = false;
    solved = false;
    solutionOk = false;
}

template <class RealT, class ComplexT>
void LinearEquationSolverImplT<RealT, ComplexT>::reserve(int k) {
    if (k <= capacity)
        return;
    capacity = k;
    if (n > 0)
        coefficients.reserve(static_cast<std::size_t>(k) * n);
    if (nrhs > 0)
        rhs.reserve(static_cast<std::size_t>(k) * nrhs);
}

template <class RealT, class ComplexT> void LinearEquationSolverImplT<RealT, ComplexT>::do_svd() {
    if (svdDone)
        return;
    svdOk = false;
    if (m < 1 || n < 1)
        return;
    const std::size_t rows = m;
    const std::size_t cols = n;
    const std::size_t size = rows * cols;
    // n changed while equations were being collected: the rows do not fit together.
    if (coefficients.size() != size)
        return;

    const int k = std::min(m, n);
    U.resize(rows * rows);
    VT.resize(cols * cols);
    S.resize(k);
    rwork.resize(5 * static_cast<std::size_t>(k));
    if (work.size() < size)
        work.resize(size);

    // Set before the checks below, so a failed decomposition is not tried again until add_equation
    // or clear resets the flag. The shape mismatch above returns earlier and leaves it unset.
    svdDone = true;
    rank = 0;
    // Non-finite coefficients have no decomposition; keep them away from LAPACK.
    if (!allFinite(coefficients.data(), size))
        return;

    // A workspace length of -1 makes LAPACK only report the size it would like, in query. The
    // routine's minimum is the floor: a 3 x 2 matrix needs at least 2 * 2 + 3 = 7. The scratch
    // space lies in work behind the copy of the matrix.
    ComplexT query(0, 0);
    if (gesvd(m, n, work.data(), S.data(), U.data(), VT.data(), &query, -1, rwork.data()) != 0)
        return;
    const std::size_t minimum = 2 * static_cast<std::size_t>(k) + std::max(m, n);
    const std::size_t lwork =
        std::max(minimum, static_cast<std::size_t>(std::max<RealT>(query.real(), 0)));
    if (work.size() < size + lwork)
        work.resize(size + lwork);
    // The decomposition overwrites its input.
    std::copy(coefficients.begin(), coefficients.end(), work.begin());
    // A column of zeros stays as it is: its singular value is 0 and cut.
    columnScale.assign(cols, RealT(1));
    if (scaleColumns) {
        for (int j = 0; j < n; ++j) {
            // A norm of 1000 gives the scale 0.001. For a norm as small as 1e-310 the reciprocal
            // is infinite, and the column keeps the scale 1.
            const RealT norm = columnNorm(m, coefficients.data() + j, n);
            const RealT scale = RealT(1) / norm;
            if (norm > 0 && std::isfinite(scale))
                columnScale[j] = scale;
        }
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j)
                work[i * cols + j] *= columnScale[j];
    }
    const int info = gesvd(m, n, work.data(), S.data(), U.data(), VT.data(), work.data() + size,
                           static_cast<int>(lwork), rwork.data());
    svdOk = info == 0;
    if (!svdOk)
        return;
    // The threshold call can only lower the rank, so the full rank has to be in place first.
    rank = k;
    set_singular_value_relative_threshold(std::max(m, n) * std::numeric_limits<RealT>::epsilon());
}

// LAPACK delivers S in descending order, so counting stops at the first value not above the limit.
// With S = {4, 1, 0.001} and t = 0.01 the limit is 0.04 and the rank becomes 2. A smaller t later
// does not bring values back; that takes a new decomposition.
template <class RealT, class ComplexT>
void LinearEquationSolverImplT<RealT, ComplexT>::set_singular_value_relative_threshold(RealT t) {
    if (!svdDone || !svdOk || S.empty() || std::isnan(t))
        return;
    const RealT limit = t * S[0];
    int count = 0;
    while (count < static_cast<int>(S.size()) && S[count] > limit)
        ++count;
    if (count < rank) {
        rank = count;
        solved = false;
    }
}

template <class RealT, class ComplexT> void LinearEquationSolverImplT<RealT, ComplexT>::do_solve() {
    if (solved)
        return;
    solutionOk = false;
    do_svd();
    solved = true;
    if (!svdOk)
        return;

    const std::size_t rows = m;
    const std::size_t cols = n;
    // The owner may have changed the dimensions since the decomposition.
    if (nrhs < 1 || coefficients.size() != rows * cols || U.size() != rows * rows ||
        VT.size() != cols * cols || S.size() != std::min(rows, cols) || columnScale.size() != cols)
        return;
    const std::size_t outputs = nrhs;
    if (rhs.size() != rows * outputs || !allFinite(rhs.data(), rhs.size()))
        return;

    const int r = std::clamp(rank, 0, static_cast<int>(S.size()));
    // One row per unknown, one column per right-hand side. With rank 0 it stays all zeros, which
    // counts as a solution.
    X.assign(cols * outputs, ComplexT(0, 0));
    if (work.size() < rows * outputs)
        work.resize(rows * outputs);
    if (r > 0) {
        // X = V * inv(Sigma_r) * U^H * B, with the product U^H B in the scratch buffer.
        gemm(CblasConjTrans, m, nrhs, m, U.data(), m, rhs.data(), nrhs, work.data(), nrhs);
        for (int i = 0; i < r; ++i)
            scal(nrhs, ComplexT(RealT(1) / S[i], 0), work.data() + i * outputs);
        // Only the first r rows of VT and of the scratch product are read, which drops the
        // directions whose singular values were cut. Where several solutions fit equally well,
        // this gives the one of smallest norm in the scaled variables.
        gemm(CblasConjTrans, n, nrhs, r, VT.data(), n, work.data(), nrhs, X.data(), nrhs);
        // Back from the scaled columns' variables to the owner's.
        for (std::size_t k = 0; k < cols; ++k)
            if (columnScale[k] != RealT(1))
                scal(nrhs, ComplexT(columnScale[k], 0), X.data() + k * outputs);
    }
    // A tiny retained singular value can still overflow the solution.
    solutionOk = allFinite(X.data(), X.size());

    gemm(CblasNoTrans, m, nrhs, n, coefficients.data(), n, X.data(), nrhs, work.data(), nrhs);
    for (std::size_t i = 0; i < rows * outputs; ++i)
        work[i] -= rhs[i];
    normResidual = nrm2(rows * outputs, work.data());
    normB = nrm2(rows * outputs, rhs.data());
}

template <class RealT> LinearEquationSolverT<RealT>::LinearEquationSolverT() = default;

template <class RealT> LinearEquationSolverT<RealT>::~LinearEquationSolverT() = default;

template <int NV, int NU>
BalancerCalculationT<NV, NU>::BalancerCalculationT() : SingularValueRelativeThreshold(0) {
    // Brings the columns to length 1 before the decomposition, so the rank cut does not depend on
    // how large the measured values are beside the column of ones.
    scaleColumns = true;
    n = NV + 1;
    nrhs = NU;
    m = 0;
    capacity = 0;
    clear();
}

template <int NV, int NU>
void BalancerCalculationT<NV, NU>::add_measurement(const std::complex<double>* v,
                                                   const std::complex<double>* u) {
    if (v == nullptr || u == nullptr)
        return;
    // For NV = 2 the row is [1, v[0], v[1]], so row 0 of X becomes the constant and row j + 1
    // holds the factors of v[j].
    std::complex<double> a[NV + 1];
    a[0] = 1.0;
    for (int j = 0; j < NV; ++j)
        a[j + 1] = v[j];
    add_equation(a, u);
}

// The threshold belongs between the two steps: it needs an existing decomposition, and a lowered
// rank makes do_solve compute again. The pointer leads into X, (NV + 1) * NU values that this
// object owns and the next solve overwrites.
template <int NV, int NU> std::complex<double>* BalancerCalculationT<NV, NU>::get_unbalance() {
    do_svd();
    set_singular_value_relative_threshold(SingularValueRelativeThreshold);
    do_solve();
    return solutionUsable() ? X.data() : nullptr;
}

template <int NV, int NU>
int BalancerCalculationT<NV, NU>::calculate_unbalance(const std::complex<double>* v,
                                                      std::complex<double>* u) {
    if (v == nullptr || u == nullptr)
        return -105;
    if (get_unbalance() == nullptr || !allFinite(v, NV))
        return -105;
    applyModel(v, u);
    return 0;
}

// Does not apply SingularValueRelativeThreshold itself, unlike calculate_unbalance: the rank stays
// as earlier calls left it, or at the default cut after a new decomposition.
template <int NV, int NU>
int BalancerCalculationT<NV, NU>::calculate_new_unbalance(const std::complex<double>* v,
                                                          std::complex<double>* u) {
    if (v == nullptr || u == nullptr)
        return -1;
    do_solve();
    if (!solutionUsable() || !allFinite(v, NV))
        return -1;
    applyModel(v, u);
    return 0;
}

template <int NV, int NU>
int BalancerCalculationT<NV, NU>::calculate_vibrations(std::complex<double>* v,
                                                       const std::complex<double>* u) {
    if (v == nullptr || u == nullptr)
        return -1;
    do_solve();
    if (!solutionUsable())
        return -1;
    // u may share storage with v, which is written after every pass.
    std::complex<double> target[NU];
    std::copy(u, u + NU, target);

    LinearEquationSolverT<double> inverse;
    inverse.n = NV;
    inverse.nrhs = 1;
    inverse.clear();
    // Each output adds one equation for v. With NV = NU = 1, X = {1, 2} and u = 5 it reads 2 * v =
    // 5 - 1, so v = 2. When a later pass fails, v keeps the result of the pass before.
    for (int i = 0; i < NU; ++i) {
        std::complex<double> a[NV];
        for (int j = 0; j < NV; ++j)
            a[j] = X[(j + 1) * NU + i];
        const std::complex<double> b = target[i] - X[i];
        inverse.add_equation(a, &b);
        inverse.do_svd();
        inverse.set_singular_value_relative_threshold(SingularValueRelativeThreshold);
        inverse.do_solve();
        if (!inverse.solutionOk)
            return -105;
        std::copy(inverse.X.begin(), inverse.X.begin() + NV, v);
    }
    return 0;
}

// A residual norm of 0.5 against a right-hand side of norm 10 gives 0.05. With a right-hand side
// of zero there is nothing to divide by, so a non-zero residual yields the largest double.
template <int NV, int NU>
double BalancerCalculationT<NV, NU>::get_relative_defect_of_solution() const {
    if (normB != 0)
        return normResidual / normB;
    if (normResidual != 0)
        return std::numeric_limits<double>::max();
    return 0;
}

// The solution must also still have the model's shape (n and nrhs are public).
template <int NV, int NU> bool BalancerCalculationT<NV, NU>::solutionUsable() const {
    return solutionOk && X.size() == static_cast<std::size_t>((NV + 1) * NU);
}

template <int NV, int NU>
void BalancerCalculationT<NV, NU>::applyModel(const std::complex<double>* v,
                                              std::complex<double>* u) const {
    // Collected in a local array, so that u may be the same storage as v.
    std::complex<double> result[NU];
    for (int i = 0; i < NU; ++i) {
        std::complex<double> sum(0, 0);
        for (int j = 0; j < NV; ++j)
            sum += X[(j + 1) * NU + i] * v[j];
        result[i] = sum;
    }
    std::copy(result, result + NU, u);
}

// The member templates are defined in this source file, so another model size has to be
// instantiated here before other files can link with it.
template class LinearEquationSolverImplT<double, std::complex<double>>;
template class LinearEquationSolverT<double>;
template class BalancerCalculationT<1, 1>;
template class BalancerCalculationT<2, 2>;
