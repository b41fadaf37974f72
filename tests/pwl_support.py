"""The values of a piecewise-linear objective term, for the tests that
enumerate models with such terms."""


def pwl_values(xs, ys, x):
    """Every value the piecewise-linear function takes at x (two at a jump),
    the first and last pieces continued beyond the breakpoints; a repeated
    point counts once."""
    points = [p for k, p in enumerate(zip(xs, ys)) if k == 0 or p != (xs[k - 1], ys[k - 1])]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    if len(xs) == 1:
        return [ys[0]]

    def slope(k):
        return (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]) if xs[k + 1] > xs[k] else 0.0
    if x < xs[0]:
        return [ys[0] + slope(0) * (x - xs[0])]
    if x > xs[-1]:
        return [ys[-1] + slope(len(xs) - 2) * (x - xs[-1])]
    found = [y for xk, y in zip(xs, ys) if xk == x]
    if found:
        return [found[0], found[-1]]
    k = max(i for i in range(len(xs)) if xs[i] < x)
    return [ys[k] + slope(k) * (x - xs[k])]
