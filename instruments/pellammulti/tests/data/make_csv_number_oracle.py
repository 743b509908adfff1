#!/usr/bin/python3
# Number texts of the storage files' double columns, computed from the exact
# binary values with decimal arithmetic (half away from zero):
#   |v| < 100: 3 decimals, < 1000: 2, < 10000: 1, < 100000: none,
#   else 5 significant digits as d.ddddE+xxxx.
# Writes "value<TAB>text" lines; the value as repr (round trip exact).
import random
from decimal import Decimal, ROUND_HALF_UP


def number_text(v):
    a = abs(v)
    if a < 100000:
        decimals = 3 if a < 100 else 2 if a < 1000 else 1 if a < 10000 else 0
        q = Decimal(v).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
        return format(q, "f")
    d = Decimal(a)
    e = d.adjusted()
    m = d.scaleb(-e).quantize(Decimal("0.0001"), rounding=ROUND_HALF_UP)
    if m >= 10:
        m = (m / 10).quantize(Decimal("0.0001"), rounding=ROUND_HALF_UP)
        e += 1
    sign = "-" if v < 0 else ""
    return "%s%sE%s%04d" % (sign, format(m, "f"), "+" if e >= 0 else "-", abs(e))


values = [0.0, 0.123, 12.345, 1234.56, 99999.4, 123456.0, 0.0625, 2.5, 99.9996, 999.996,
          9999.96, 99999.6, 100000.0, 999995.0, 1e20, -0.5, -123456.0, -1234.56, 1e-3,
          -1e-3, 5e-4, 0.0015]
rng = random.Random(2604)
for _ in range(400):
    exponent = rng.uniform(-4, 9)
    v = 10 ** exponent * rng.choice([1, -1])
    values.append(v)
for v in values:
    t = number_text(v)
    if v != 0 and t.lstrip("-").replace("0", "").replace(".", "") == "":
        continue  # a negative value that rounds to zero: sign rules left aside
    print("%r\t%s" % (v, t))
