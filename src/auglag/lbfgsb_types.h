// Task codes, carried state and caller-owned work layout of the
// bound-constrained limited-memory quasi-Newton iteration. The iteration
// keeps nothing of its own: the caller holds every array and LbfgsbState
// between the reverse-communication calls.
#pragma once

#include <cstdint>

// Task codes passed in and out of lbfgsbIterate; the same numbering is the
// line-search state (START, FG, ERROR, WARNING, CONVERGENCE). Codes 4 and 9
// are not used.
enum class LbfgsbTask : int32_t {
    START = 1,
    FG = 2,                    // line search: f and g wanted at the trial step
    NEW_X = 3,                 // an iterate was accepted
    ERROR = 5,                 // the input failed a check
    WARNING = 6,               // line search: no further progress possible
    FG_LNSRCH = 7,             // evaluate f and g at x (line-search trial)
    FG_START = 8,              // evaluate f and g at the start point
    CONV_PGTOL = 10,           // projected-gradient norm <= pgtol
    CONV_REL_REDUCTION = 11,   // relative reduction of f <= factr * eps
    CONVERGENCE = 12,          // line search: both conditions hold
    ABNORMAL_LNSRCH = 13,      // line search failed with no memory to drop
    RESTART_FROM_LNSRCH = 14,  // memory dropped after a failed search
};

// Bound kinds of a variable.
constexpr int LBFGSB_FREE = 0;
constexpr int LBFGSB_LOWER = 1;
constexpr int LBFGSB_BOTH = 2;
constexpr int LBFGSB_UPPER = 3;

// Position codes of a variable.
constexpr int LBFGSB_UNBOUNDED = -1;   // no bounds, always free
constexpr int LBFGSB_INSIDE = 0;       // free
constexpr int LBFGSB_AT_LOWER = 1;
constexpr int LBFGSB_AT_UPPER = 2;
constexpr int LBFGSB_FIXED = 3;        // equal bounds
constexpr int LBFGSB_ZERO_GRAD = -3;   // inside with a zero gradient entry

// Info codes of a pass.
constexpr int LBFGSB_INFO_K11 = -1;
constexpr int LBFGSB_INFO_K22 = -2;
constexpr int LBFGSB_INFO_T = -3;
constexpr int LBFGSB_INFO_ASCENT = -4;
constexpr int LBFGSB_INFO_REDUCED = -8;

// Job codes of linpackDtrsl on an upper triangle: T x = b and T' x = b.
constexpr int LBFGSB_SOLVE_UPPER = 1;
constexpr int LBFGSB_SOLVE_UPPER_TRANS = 11;

// The doubles and integers of the Moré-Thuente search.
struct LbfgsbLineSearchState {
    int32_t bracketed;
    int32_t stage;
    double ginit, gtest, gx, gy, finit, fx, fy, stx, sty, stmin, stmax, width, width1;
};

// Everything a run carries between calls. The caller zeroes it; START fills
// it. Column indices (head, tail) are 0-based.
struct LbfgsbState {
    int32_t constrained;   // at least one variable has a bound
    int32_t boxed;         // every variable has both bounds
    int32_t updated;       // the last pass stored a new pair
    int32_t backtracks;    // of the last line search
    int32_t head;          // column of the oldest pair
    int32_t pairs;         // stored pairs c
    int32_t tail;          // column of the newest pair
    int32_t iter;          // accepted iterates k
    int32_t updates;       // pairs stored since the last memory reset
    int32_t info;
    int32_t trials;        // evaluations of the current line search
    int32_t nfree;
    int32_t leavePos;      // leaving variables fill enterList[leavePos..n)
    int32_t enterCount;    // entering variables are enterList[0..enterCount)
    double theta;
    double fOld;
    double tol;
    double dNorm;
    double dtd;
    double eps;
    double gd;
    double gdOld;
    double stepBound;
    double pgNorm;         // projected-gradient infinity norm at x
    double alpha;
    LbfgsbLineSearchState ls;
};

// Partitions of the caller's double work array, from its start: S and Y
// (n x m), S'Y, S'S and T (m x m), K and its build block (2m x 2m), z, r, d,
// t, xp (n each) and a scratch block of 8m. All column-major.
struct LbfgsbWork {
    double *s, *y, *sy, *ss, *t, *k, *kBuild;
    double *z, *r, *d, *tv, *xp, *scratch;
};

// Partitions of the caller's int work array of 3n.
struct LbfgsbIndexWork {
    int *index;      // free variables from the front, active from the back
    int *where;      // position codes
    int *enterList;  // entering from the front, leaving from the back
};

// Length of the double work array: 12m^2 + 12m + (2m + 5)n + 1 (the tail
// beyond 2mn + 11m^2 + 5n + 8m is never touched).
inline int64_t lbfgsbWorkLength(int n, int m) {
    const int64_t nn = n, mm = m;
    return 12 * mm * mm + 12 * mm + (2 * mm + 5) * nn + 1;
}

inline LbfgsbWork lbfgsbSplitWork(double *w, int n, int m) {
    const int64_t nm = int64_t(n) * m, m2 = int64_t(m) * m;
    LbfgsbWork p;
    p.s = w;
    p.y = p.s + nm;
    p.sy = p.y + nm;
    p.ss = p.sy + m2;
    p.t = p.ss + m2;
    p.k = p.t + m2;
    p.kBuild = p.k + 4 * m2;
    p.z = p.kBuild + 4 * m2;
    p.r = p.z + n;
    p.d = p.r + n;
    p.tv = p.d + n;
    p.xp = p.tv + n;
    p.scratch = p.xp + n;
    return p;
}

inline LbfgsbIndexWork lbfgsbSplitIndexWork(int *iw, int n) {
    return LbfgsbIndexWork{iw, iw + n, iw + 2 * int64_t(n)};
}

inline bool lbfgsbHasLower(int kind) { return kind == LBFGSB_LOWER || kind == LBFGSB_BOTH; }
inline bool lbfgsbHasUpper(int kind) { return kind == LBFGSB_BOTH || kind == LBFGSB_UPPER; }

// Largest step in [0, bound] from xk along dk that keeps the variable in
// its bounds (0 when it sits on the bound it moves towards).
inline double lbfgsbStepToBound(int kind, double xk, double dk, double lk, double uk,
                                double bound) {
    if (dk < 0.0 && lbfgsbHasLower(kind)) {
        const double gap = lk - xk;
        if (gap >= 0.0) return 0.0;
        if (dk * bound < gap) return gap / dk;
    } else if (dk > 0.0 && lbfgsbHasUpper(kind)) {
        const double gap = uk - xk;
        if (gap <= 0.0) return 0.0;
        if (dk * bound > gap) return gap / dk;
    }
    return bound;
}

// Column pointer after col in the circular storage of m columns.
inline int lbfgsbNextColumn(int col, int m) { return col + 1 == m ? 0 : col + 1; }
