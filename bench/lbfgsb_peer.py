#!/usr/bin/python3
"""Baseline runs of the quasi-Newton benchmark with SciPy's bound-constrained
limited-memory solver (Debian python3-scipy) on the problems of
lbfgsb_problems.h, with the same m, pgtol and factr. Prints the same columns
as bench_lbfgsb_kernel (task: 10 projected gradient, 11 relative reduction,
3 iteration limit, 0 other). The kernel time leaves out the evaluations and
the set-up before the first evaluation.

Usage: lbfgsb_peer.py [max_n] [max_iter] [problem|all] [repeats]
(with repeats, the least kernel time of that many identical runs).
"""
import sys
import time

import numpy as np
from scipy.optimize import Bounds, minimize

FACTR = 1e7
EPS = np.finfo(float).eps
TORSION_C = 5.0


def rosenbrock(n):
    x0 = np.where(np.arange(n) % 2 == 0, -1.2, 1.0)

    def fg(x):
        xo, xe = x[0::2], x[1::2]
        a = xe - xo * xo
        c = 1.0 - xo
        g = np.empty_like(x)
        g[0::2] = -400.0 * xo * a - 2.0 * c
        g[1::2] = 200.0 * a
        return float(np.sum(100.0 * a * a + c * c)), g

    return x0, None, fg, 1e-5


def tridiag(x):
    ax = 4.0 * x
    ax[1:] -= x[:-1]
    ax[:-1] -= x[1:]
    return ax


def boxqp(n):
    i = np.arange(n)
    r = i % 10
    xs = 0.2 + 0.6 * ((i * 7919) % 1000) / 1000.0
    lam = np.zeros(n)
    xs[r < 3] = 0.0
    lam[r < 3] = 1.0 + (i[r < 3] % 7) / 7.0
    up = (r >= 3) & (r < 6)
    xs[up] = 1.0
    lam[up] = -1.0 - (i[up] % 5) / 5.0
    b = lam - tridiag(xs)

    def fg(x):
        ax = tridiag(x)
        return float(x @ (0.5 * ax + b)), ax + b

    return np.full(n, 0.5), Bounds(np.zeros(n), np.ones(n)), fg, 1e-5


def torsion(n):
    k = int(round(np.sqrt(n)))
    h = 1.0 / (k + 1)
    lin = TORSION_C * h * h
    rr, cc = np.meshgrid(np.arange(k), np.arange(k), indexing="ij")
    d = (np.minimum(np.minimum(rr + 1, cc + 1), np.minimum(k - rr, k - cc)) * h).ravel()

    def fg(x):
        v = x.reshape(k, k)
        p = np.zeros((k + 2, k + 2))
        p[1:-1, 1:-1] = v
        dx = p[1:-1, 1:] - p[1:-1, :-1]  # k x (k+1) horizontal edges
        dy = p[1:, 1:-1] - p[:-1, 1:-1]  # (k+1) x k vertical edges
        f = 0.5 * (np.sum(dx * dx) + np.sum(dy * dy)) - lin * np.sum(v)
        g = 4.0 * v - lin
        g -= p[1:-1, :-2] + p[1:-1, 2:] + p[:-2, 1:-1] + p[2:, 1:-1]
        return float(f), g.ravel()

    return np.zeros(k * k), Bounds(-d, d), fg, 1e-3 * TORSION_C * h * h


def run(name, n, m, max_iter, repeats):
    best = None
    for _ in range(repeats):
        out = run_once(name, n, m, max_iter)
        if best is None or out[-1] < best[-1]:
            best = out
    line, kernel, nit = best[0], best[1], best[2]
    print(f"{line},{kernel:.4f},{kernel / max(nit, 1):.3e}", flush=True)


def run_once(name, n, m, max_iter):
    x0, bounds, fg, pgtol = {"rosenbrock": rosenbrock, "boxqp": boxqp, "torsion": torsion}[name](n)
    spent = [0.0, 0, None]  # evaluation seconds, evaluations, first call

    def fun(x):
        t0 = time.perf_counter()
        if spent[2] is None:
            spent[2] = t0
        out = fg(x)
        spent[0] += time.perf_counter() - t0
        spent[1] += 1
        return out

    t0 = time.perf_counter()
    res = minimize(fun, x0, jac=True, method="L-BFGS-B", bounds=bounds,
                   options={"maxcor": m, "gtol": pgtol, "ftol": FACTR * EPS,
                            "maxiter": max_iter, "maxfun": 10**9, "maxls": 20})
    total = time.perf_counter() - t0
    setup = spent[2] - t0
    msg = res.message if isinstance(res.message, str) else res.message.decode()
    task = 10 if "PROJ" in msg else 11 if "REL_REDUCTION" in msg else 3 if "LIMIT" in msg else 0
    g = fg(res.x)[1]
    lo = bounds.lb if bounds else np.full(x0.size, -np.inf)
    hi = bounds.ub if bounds else np.full(x0.size, np.inf)
    pg = np.where(g < 0, np.maximum(res.x - hi, g), np.minimum(res.x - lo, g))
    kernel = total - setup - spent[0]
    line = (f"{name},{x0.size},{m},{res.nit},{spent[1]},{task},{res.fun:.10e},"
            f"{np.max(np.abs(pg)):.3e},{total:.4f}")
    return line, kernel, res.nit, kernel


def main():
    max_n = int(sys.argv[1]) if len(sys.argv) > 1 else 10**6
    max_iter = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    only = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] != "all" else None
    repeats = max(1, int(sys.argv[4])) if len(sys.argv) > 4 else 1
    print("problem,n,m,iterations,evaluations,task,f,pgnorm,total_s,kernel_s,kernel_s_per_iter")
    for name in ("rosenbrock", "boxqp", "torsion"):
        if only and name != only:
            continue
        n = 1000
        while n <= max_n:
            for m in (5, 10):
                run(name, n, m, max_iter, repeats)
            n *= 10


if __name__ == "__main__":
    main()
