// Complex linear least squares through a singular value decomposition, and the
// influence-coefficient model of rotor balancing built on it.
#pragma once

#include <complex>
#include <vector>

// Collects the equations of A X = B one row at a time and solves the system in
// the least-squares sense with a truncated pseudo-inverse. The owner sets n and
// nrhs, adds equations and reads X, rank and the norms; the flags tell which
// results belong to the current equations.
template <class RealT, class ComplexT> class LinearEquationSolverImplT {
public:
    LinearEquationSolverImplT();
    ~LinearEquationSolverImplT();

    void clear();
    void add_equation(const ComplexT* a, const ComplexT* b);
    void reserve(int k);
    void do_svd();
    void do_solve();
    void set_singular_value_relative_threshold(RealT t);

    int n;
    int nrhs;
    int m;
    int capacity;
    int rank;
    bool svdDone;
    bool svdOk;
    bool solved;
    bool solutionOk;
    std::vector<ComplexT> coefficients;
    std::vector<ComplexT> rhs;
    std::vector<ComplexT> work;
    std::vector<RealT> rwork;
    std::vector<ComplexT> U;
    std::vector<ComplexT> VT;
    std::vector<RealT> S;
    std::vector<ComplexT> X;
    RealT normB;
    RealT normResidual;
    // Scale every column of A to unit norm before the decomposition, so that
    // the rank cut-off does not depend on the units of the variables. S, U
    // and VT then belong to the scaled matrix; X is always in the owner's
    // variables. Set before do_svd; off after construction.
    bool scaleColumns;
    // The factor each column was multiplied with (1 without scaling).
    std::vector<RealT> columnScale;
};

template <class RealT>
class LinearEquationSolverT : public LinearEquationSolverImplT<RealT, std::complex<RealT>> {
public:
    LinearEquationSolverT();
    ~LinearEquationSolverT();
};

// Affine model u = U0 + sum_j v_j K_j between the NV complex vibration values and
// the NU complex unbalance values of a balancing run. (The base class has a member
// S, which would hide a template parameter of that name.) The rows [1, v] join a
// dimensionless column to vibrations in their unit, so the columns are scaled:
// the rank then follows the vibrations' relative change, whatever their unit
// and level.
template <int NV, int NU> class BalancerCalculationT : public LinearEquationSolverT<double> {
public:
    BalancerCalculationT();

    void add_measurement(const std::complex<double>* v, const std::complex<double>* u);
    std::complex<double>* get_unbalance();
    int calculate_unbalance(const std::complex<double>* v, std::complex<double>* u);
    int calculate_new_unbalance(const std::complex<double>* v, std::complex<double>* u);
    int calculate_vibrations(std::complex<double>* v, const std::complex<double>* u);
    double get_relative_defect_of_solution() const;

    double SingularValueRelativeThreshold;

private:
    bool solutionUsable() const;
    void applyModel(const std::complex<double>* v, std::complex<double>* u) const;
};

// The instances live in the library.
extern template class LinearEquationSolverImplT<double, std::complex<double>>;
extern template class LinearEquationSolverT<double>;
extern template class BalancerCalculationT<1, 1>;
extern template class BalancerCalculationT<2, 2>;
