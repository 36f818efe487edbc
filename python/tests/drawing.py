"""Pages drawn for the tests: ruled grids, spans, multiple rules, a diagonal, writing, several
tables. Pages are bool arrays, True = black."""

import numpy as np


def blank(width, height):
    return np.zeros((height, width), dtype=bool)


def hline(page, x1, x2, y, thickness=3):
    page[y:y + thickness, x1:x2 + 1] = True


def vline(page, x, y1, y2, thickness=3):
    page[y1:y2 + 1, x:x + thickness] = True


def grid(page, xs, ys, thickness=3):
    """Rules at the rows ys spanning xs[0] .. xs[-1] and at the columns xs spanning ys[0] ..
    ys[-1], each `thickness` pixels thick: the corners closed."""
    right, bottom = xs[-1] + thickness - 1, ys[-1] + thickness - 1
    for y in ys:
        hline(page, xs[0], right, y, thickness)
    for x in xs:
        vline(page, x, ys[0], bottom, thickness)


def writing(page, xs, ys, thickness=3, seed=1):
    """Small marks, like handwriting, inside every cell of a grid, clear of its rules."""
    rnd = np.random.default_rng(seed)
    for top, bottom in zip(ys, ys[1:]):
        for left, right in zip(xs, xs[1:]):
            for _ in range(3):
                x = int(rnd.integers(left + thickness + 10, right - 30))
                y = int(rnd.integers(top + thickness + 10, bottom - 30))
                page[y:y + int(rnd.integers(4, 20)), x:x + int(rnd.integers(3, 20))] = True


def stroke(page, x0, y0, x1, y1, thickness=2):
    """A straight stroke, `thickness` rows thick below its centre line."""
    n = max(abs(x1 - x0), abs(y1 - y0)) + 1
    xs = np.rint(np.linspace(x0, x1, n)).astype(int)
    ys = np.rint(np.linspace(y0, y1, n)).astype(int)
    for t in range(thickness):
        page[np.clip(ys + t, 0, page.shape[0] - 1), xs] = True


def simple_form():
    page = blank(1200, 900)
    xs, ys = [100, 300, 500, 700], [200, 300, 400]
    grid(page, xs, ys)
    writing(page, xs, ys)
    return page


def spanning_form():
    """Four columns, four rows; the second row's middle cells are one cell, and the first
    column's lower two rows are one cell spanning two rows."""
    page = blank(1300, 1000)
    xs, ys = [100, 350, 600, 850, 1100], [150, 300, 450, 600, 750]
    t = 3
    for y in ys:
        if y == ys[3]:
            hline(page, xs[1], xs[-1] + t - 1, y, t)  # not across the first column
        else:
            hline(page, xs[0], xs[-1] + t - 1, y, t)
    for x in xs:
        if x == xs[2]:
            vline(page, x, ys[0], ys[1] + t - 1, t)  # not through the second row
            vline(page, x, ys[2], ys[-1] + t - 1, t)
        else:
            vline(page, x, ys[0], ys[-1] + t - 1, t)
    writing(page, xs, ys, seed=2)
    return page


def double_rule_form():
    """A header row closed by a double rule, as forms often draw it, and a diagonal stroke
    in the top-left cell."""
    page = blank(1200, 900)
    xs, ys = [100, 350, 600, 850], [150, 260, 400, 540]
    grid(page, xs, ys, 4)
    hline(page, xs[0], xs[-1] + 3, ys[1] + 4 + 5, 4)
    stroke(page, xs[0] + 6, ys[0] + 6, xs[1] - 3, ys[1] - 3, 3)
    return page


def three_tables():
    """Two tables side by side at the top, one below, and a stray rule of no table."""
    page = blank(1400, 1100)
    grid(page, [750, 950, 1150, 1350], [100, 200, 300])
    grid(page, [100, 300, 500], [120, 220, 320, 420])
    grid(page, [100, 400, 700, 1000, 1300], [600, 700, 800, 900])
    hline(page, 100, 1300, 1000, 3)
    return page


def no_table():
    page = blank(600, 400)
    hline(page, 50, 550, 100, 3)
    page[200:230, 100:121] = True
    return page
