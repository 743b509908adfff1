#!/usr/bin/python3
"""Expected record statistics of the scope channel, from numpy.

A gated sample stream of T samples is cut into records of L samples; a memory
of R records keeps the newest ones, the last of them possibly only partly
refilled (f = T mod L samples). Per record position p the newest samples are
those of the partial record below f and of the last complete record above
it; mean, minimum and maximum run over the newest R records of the stream
(fewer before the memory is full). The evaluation blocks run over the records
as the memory holds them, from position `offset` on.

Run: /usr/bin/python3 record_statistics.py > record_statistics.txt
"""
import numpy as np

SCENARIOS = [
    # name, R, L, T, offset of the evaluation block
    ("first_partial", 1, 16, 5, 4),
    ("single_refill", 1, 16, 16 + 7, 4),
    ("stats_partial_first", 3, 16, 9, 6),
    ("stats_one_complete", 3, 16, 16 + 5, 6),
    ("stats_two_complete", 3, 16, 32 + 11, 6),
    ("stats_exactly_full", 3, 16, 48, 6),
    ("stats_full_refill", 3, 16, 48 + 7, 6),
    ("stats_wrapped_twice", 4, 12, 7 * 12 + 5, 3),
]


def fmt(a):
    return " ".join("%.9g" % v for v in a)


def main():
    rng = np.random.default_rng(20261217)
    print("# Written by record_statistics.py (numpy %s); do not edit." % np.__version__)
    for name, R, L, T, offset in SCENARIOS:
        x = rng.normal(0.0, 1.0, T).astype(np.float32)
        k, f = divmod(T, L)
        chunks = [x[i * L:(i + 1) * L] for i in range(k)]
        partial = np.zeros(L, np.float32)
        partial[:f] = x[k * L:]
        p = np.arange(L)
        below = p < f
        prev = chunks[-1] if k else np.zeros(L, np.float32)
        latest = np.where(below, partial, prev)
        if k == 0:
            mean = mn = mx = latest
        else:
            old = np.stack(chunks[max(0, k - R):k])          # complete records above f
            new = np.stack(chunks[max(0, k - R + 1):k] + [partial])  # below f
            mean = np.where(below, new.astype(np.float64).mean(0), old.astype(np.float64).mean(0))
            mn = np.where(below, new.min(0), old.min(0))
            mx = np.where(below, new.max(0), old.max(0))
        print("scenario %s %d %d %d %d" % (name, R, L, T, offset))
        print("samples " + fmt(x))
        print("latest " + fmt(latest))
        print("mean " + fmt(mean))
        print("min " + fmt(mn))
        print("max " + fmt(mx))
        if k:
            # The memory's records: with R or more complete records the one
            # being refilled holds new samples below f and old ones above.
            held = chunks[max(0, k - R):k]
            if k >= R:
                held[0] = np.where(below, partial, held[0])
            held = np.stack(held)
            print("lastblock " + fmt(held[-1][offset:]))
            print("meanblock " + fmt(held.astype(np.float64).mean(0)[offset:]))
            print("minblock " + fmt(held.min(0)[offset:]))
            print("maxblock " + fmt(held.max(0)[offset:]))


if __name__ == "__main__":
    main()
