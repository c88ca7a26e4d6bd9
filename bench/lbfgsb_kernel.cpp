// Runs the bounded quasi-Newton iteration on the benchmark problems and
// prints one line per run: iterations, evaluations, final f, projected
// gradient norm, and the wall time with and without the evaluations (and
// without the set-up before the first evaluation).
// Usage: bench_lbfgsb_kernel [max_n] [max_iter] [problem|all] [repeats]
// [platform|builtin] (with repeats, the least kernel time of that many
// identical runs; the BLAS layer on the platform back end by default).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "auglag/lbfgsb_iterate.h"
#include "context/lifecycle.h"
#include "lbfgsb_problems.h"

using namespace lbfgsb_bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFactr = 1e7;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Outcome {
    int iters = 0, evals = 0;
    LbfgsbTask task = LbfgsbTask::START;
    double f = 0.0, pgNorm = 0.0, total = 0.0, kernel = 0.0;
};

Outcome runOnce(ZV_context *zc, const Problem &p, int m, int maxIter) {
    // Each run allocates zeroed work arrays and copies the start point before the clock starts, so
    // p stays unchanged and repeats do identical work.
    std::vector<double> work(size_t(lbfgsbWorkLength(p.n, m)), 0.0), x = p.x0, g(p.n, 0.0);
    std::vector<int> iwork(3 * size_t(p.n) + 1, 0);
    // The split views are built on the vectors' storage, so work and iwork must not be resized or
    // destroyed while the loop runs.
    const LbfgsbWork w = lbfgsbSplitWork(work.data(), p.n, m);
    const LbfgsbIndexWork iw = lbfgsbSplitIndexWork(iwork.data(), p.n);
    LbfgsbState st{};
    LbfgsbTask ls = LbfgsbTask::START;
    Outcome out;
    Clock::duration evalTime{}, setup{};
    const Clock::time_point start = Clock::now();
    // The iteration never calls the objective itself. It returns with a task that asks for f and g
    // at the current x or reports a new iterate, and the loop answers and calls again. Progress is
    // carried in the task, ls, st and the work arrays, so the same objects must go into every
    // call.
    for (;;) {
        lbfgsbIterate(zc, p.n, m, x.data(), p.l.data(), p.u.data(), p.kinds.data(), &out.f,
                      g.data(), kFactr, p.pgtol, w, iw, &out.task, &ls, &st);
        if (out.task == LbfgsbTask::FG_START || out.task == LbfgsbTask::FG_LNSRCH) {
            const Clock::time_point t0 = Clock::now();
            // Taken at the first request only, since evals is raised further down; it covers
            // everything from the start to that point.
            if (out.evals == 0) setup = t0 - start;
            out.f = p.fg(p, x.data(), g.data());
            evalTime += Clock::now() - t0;
            ++out.evals;
        } else if (out.task == LbfgsbTask::NEW_X) {
            // Stopping at the limit leaves NEW_X as the task, which tells such a row from one the
            // iteration ended itself.
            if (++out.iters >= maxIter) break;
        } else {
            // Every other task ends the run, whether it converged or failed; the printed task
            // number shows which.
            break;
        }
    }
    out.total = seconds(Clock::now() - start);
    // With 1.0 s in total, 0.1 s of set-up and 0.6 s of evaluations, the kernel time is 0.3 s.
    out.kernel = out.total - seconds(setup) - seconds(evalTime);
    out.pgNorm = st.pgNorm;
    return out;
}

void run(ZV_context *zc, const Problem &p, int m, int maxIter, int repeats) {
    Outcome best = runOnce(zc, p, m, maxIter);
    for (int rep = 1; rep < repeats; ++rep) {
        const Outcome o = runOnce(zc, p, m, maxIter);
        // The whole outcome is replaced, so the printed total belongs to the run with the least
        // kernel time and need not be the least total.
        if (o.kernel < best.kernel) best = o;
    }
    // The field order must match the header line printed in main.
    std::printf("%s,%d,%d,%d,%d,%d,%.10e,%.3e,%.4f,%.4f,%.3e\n", p.name.c_str(), p.n, m,
                best.iters, best.evals, int(best.task), best.f, best.pgNorm, best.total,
                best.kernel, best.iters > 0 ? best.kernel / best.iters : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    // Text that is not a number becomes 0, and a max_n below 1000 runs no problem at all.
    const int maxN = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int maxIter = argc > 2 ? std::atoi(argv[2]) : 10000;
    std::printf("problem,n,m,iterations,evaluations,task,f,pgnorm,total_s,kernel_s,kernel_s_per_iter\n");
    const std::string only = argc > 3 && std::string(argv[3]) != "all" ? argv[3] : "";
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    const bool builtin = argc > 5 && std::string(argv[5]) == "builtin";
    ZV_context *zc = newContext(nullptr, nullptr, nullptr);
    zc->options.outlev = 0;
    zc->blasSelection = builtin ? 0 : 1;
    zc->blasSetUp = 1;
    for (const char *name : {"rosenbrock", "boxqp", "torsion"}) {
        if (!only.empty() && only != name) continue;
        // Sizes grow tenfold, so max_n = 50000 runs 1000 and 10000. The torsion problem rounds to
        // a square grid: 1000 gives k = 32 and n = 1024.
        for (int n = 1000; n <= maxN; n *= 10)
            for (int m : {5, 10}) run(zc, makeProblem(name, n), m, maxIter, repeats);
    }
    releaseContext(zc);
    return 0;
}
