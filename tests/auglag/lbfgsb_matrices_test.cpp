// The limited-memory matrices against dense products of the kept pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "auglag/lbfgsb_cauchy.h"
#include "auglag/lbfgsb_matrices.h"
#include "auglag/lbfgsb_types.h"
#include "lbfgsb_driver.h"
#include "linalg/random.h"

using namespace lbfgsb_test;

namespace {

// Checks the limited-memory matrices of a bounded quasi-Newton method by recomputing each one
// densely from the correction pairs. One test pushes five pairs into a memory of three and, after
// each, compares inner products, scaling, triangular factor and middle product. The other changes
// the set of free variables from round to round and rebuilds K from its factors. Each test keeps
// one memory object through its loop, so an error made in an early step shows in later ones too.
// Errors are relative to references above 1 in size and absolute below that.
double rel(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

}  // namespace

TEST(LbfgsbMatrices, PairsShiftOutAndSmallMatricesMatchTheKeptPairs) {
    const int n = 7, m = 3;
    PairMemory mem(n, m, 91);
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        mem.add();
        ASSERT_EQ(mem.c, std::min(step, m));
        // Head stays 0 until the memory is full; then each further pair takes the place of the
        // oldest and head moves on by one, so steps 4 and 5 give 1 and 2.
        EXPECT_EQ(mem.head, step > m ? (step - m) % m : 0);
        const Dense S = mem.pairsS(), Y = mem.pairsY();
        for (int j = 0; j < mem.c; ++j)
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(S(i, j), mem.kept[j][i]);
                EXPECT_EQ(Y(i, j), mem.keptY[j][i]);
            }
        const Dense sy = multiply(transpose(S), Y), ss = multiply(transpose(S), S);
        for (int j = 0; j < mem.c; ++j)
            for (int i = 0; i < mem.c; ++i) {
                // Only the lower triangle of S'Y is compared, because L and D are all that the
                // formulas below take from it. Columns are m apart, not c, even while the memory
                // is filling.
                if (i >= j) {
                    EXPECT_LT(rel(mem.sy[i + size_t(j) * m], sy(i, j)), 1e-13);
                }
                if (i <= j) {
                    EXPECT_LT(rel(mem.ss[i + size_t(j) * m], ss(i, j)), 1e-13);
                }
            }
        const std::vector<double> &s = mem.kept.back(), &y = mem.keptY.back();
        double yy = 0.0, sy1 = 0.0;
        for (int i = 0; i < n; ++i) {
            yy += y[i] * y[i];
            sy1 += s[i] * y[i];
        }
        EXPECT_LT(rel(mem.theta, yy / sy1), 1e-14);

        // T = theta S'S + L D^-1 L' = J J' with J' the stored upper factor.
        const int c = mem.c;
        for (int i = 0; i < c; ++i)
            for (int j = i; j < c; ++j) {
                double t = mem.theta * ss(i, j);
                // L is strictly lower, so the sum stops before min(i, j). For i = 0 it is empty
                // and the first diagonal entry is just theta s's.
                for (int k = 0; k < std::min(i, j); ++k) t += sy(i, k) * sy(j, k) / sy(k, k);
                double jj = 0.0;
                for (int k = 0; k <= i; ++k) jj += mem.T[k + size_t(i) * m] * mem.T[k + size_t(j) * m];
                EXPECT_LT(rel(jj, t), 1e-12);
            }

        // The middle product is the inverse of [[-D, L'], [L, theta S'S]].
        const Dense M = denseMiddle(S, Y, mem.theta);
        std::vector<double> v(2 * c), p(2 * c);
        for (double &e : v) e = randomUniform(&mem.seed) - 0.5;
        ASSERT_EQ(lbfgsbMiddleProduct(nullptr, m, mem.sy.data(), mem.T.data(), c, v.data(),
                                      p.data()),
                  0);
        for (int i = 0; i < 2 * c; ++i) {
            double ref = 0.0;
            for (int j = 0; j < 2 * c; ++j) ref += M(i, j) * v[j];
            EXPECT_LT(rel(p[i], ref), 1e-10);
        }
    }
}

TEST(LbfgsbMatrices, KMatchesItsFormulaAsVariablesEnterAndLeave) {
    const int n = 12, m = 3;
    PairMemory mem(n, m, 2024);
    // Both arrays are 2m by 2m, here 36 entries. The build array is zeroed once and then handed
    // back each round, so it carries state from one call to the next.
    std::vector<double> K(4 * size_t(m) * m), build(4 * size_t(m) * m, 0.0);
    std::vector<int> index(n), enterList(n);
    std::vector<bool> freeNow(n, true);
    int nfree = n;
    for (int i = 0; i < n; ++i) index[i] = i;
    int32_t seed = 5;
    // Each round: maybe a new pair, then a new random free set.
    const bool newPair[] = {true, true, false, true, true, false, true};
    for (int round = 0; round < 7; ++round) {
        SCOPED_TRACE(round);
        if (newPair[round]) mem.add();
        std::vector<bool> freeNext(n);
        for (int i = 0; i < n; ++i) freeNext[i] = randomUniform(&seed) < 0.6;
        int enterCount = 0, leavePos = n;
        if (round > 0) {
            // This must run before index is rebuilt, since it still holds the previous split: free
            // variables first, active ones after. Leaving variables fill enterList from the back
            // and entering ones from the front; the two groups are disjoint, so n entries are
            // enough.
            for (int i = 0; i < nfree; ++i)
                if (!freeNext[index[i]]) enterList[--leavePos] = index[i];
            for (int i = nfree; i < n; ++i)
                if (freeNext[index[i]]) enterList[enterCount++] = index[i];
        }
        nfree = 0;
        int active = n;
        for (int i = 0; i < n; ++i) {
            if (freeNext[i])
                index[nfree++] = i;
            else
                index[--active] = i;
        }
        freeNow = freeNext;
        ASSERT_EQ(lbfgsbFormK(nullptr, n, nfree, index.data(), enterCount, leavePos,
                              enterList.data(), mem.updates, newPair[round], K.data(),
                              build.data(), m, mem.S.data(), mem.Y.data(), mem.sy.data(),
                              mem.theta, mem.c, mem.head),
                  0);

        // Dense K = [[-D - Y'ZZ'Y/theta, L_a' - R_z'], [L_a - R_z, theta S'AA'S]].
        const int c = mem.c;
        const Dense S = mem.pairsS(), Y = mem.pairsY();
        auto dot = [&](const Dense &a, int i, const Dense &b, int j, bool overFree) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                if (freeNow[k] == overFree) sum += a(k, i) * b(k, j);
            return sum;
        };
        Dense ref(2 * c, 2 * c);
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j) {
                ref(i, j) = -dot(Y, i, Y, j, true) / mem.theta;
                // D holds s'y over the whole space, so the free and the active part are added
                // together.
                if (i == j) ref(i, j) -= dot(S, i, Y, i, true) + dot(S, i, Y, i, false);
                ref(c + i, c + j) = mem.theta * dot(S, i, S, j, false);
                // (2,1) block entry (i, j): L_a (i > j) minus R_z (i <= j).
                ref(c + i, j) = i > j ? dot(S, i, Y, j, false) : -dot(S, i, Y, j, true);
                ref(j, c + i) = ref(c + i, j);
            }
        // Rebuild from the factors: K = R' diag(-I, I) R, R upper from the
        // stored triangle.
        const int m2 = 2 * m;
        Dense R(2 * c, 2 * c);
        // Columns of K are 2m apart however few pairs are stored: with c = 1 the second column
        // starts at K[6], not K[2].
        for (int j = 0; j < 2 * c; ++j)
            for (int i = 0; i <= j; ++i) R(i, j) = K[i + size_t(j) * m2];
        Dense ER = R;
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < 2 * c; ++j) ER(i, j) = -R(i, j);
        const Dense rebuilt = multiply(transpose(R), ER);
        for (int i = 0; i < 2 * c; ++i)
            for (int j = 0; j < 2 * c; ++j) EXPECT_LT(rel(rebuilt(i, j), ref(i, j)), 1e-10);
    }
}
