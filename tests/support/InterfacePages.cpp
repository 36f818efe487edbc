#include "support/InterfacePages.h"

namespace {
// A grid of rules `thickness` thick at the given columns and rows.
TestPage GridPage(int width, int height, const std::vector<int> &xs, const std::vector<int> &ys,
                  int thickness)
{
    TestPage page(width, height);
    DrawGrid(page, xs, ys, thickness);
    return page;
}
} // namespace

std::vector<NamedPage> InterfacePages()
{
    std::vector<NamedPage> pages;
    const int res300 = PixelsPerMetre(300);

    pages.push_back({"blank", TestPage(640, 480), res300});

    TestPage writing(900, 600);
    for (int word = 0; word < 12; ++word)
        for (int letter = 0; letter < 5; ++letter) {
            const int x = 60 + (word % 4) * 200 + letter * 30;
            const int y = 100 + (word / 4) * 150;
            writing.FillRect(x, y, x + 4, y + 30);
            writing.FillRect(x, y + 26, x + 20, y + 30);
        }
    pages.push_back({"writing", writing, res300});

    TestPage grid = GridPage(1003, 700, {100, 300, 500, 700, 900}, {100, 250, 400, 550}, 3);
    grid.FillRect(150, 150, 200, 200); // writing in two cells
    grid.FillRect(520, 420, 560, 430);
    pages.push_back({"grid", grid, res300});
    pages.push_back({"grid-res0", grid, 0}); // clamped to the default
    pages.push_back({"grid-150dpi", grid, PixelsPerMetre(150)});

    TestPage diagonal = GridPage(800, 600, {80, 380, 700}, {80, 280, 500}, 3);
    diagonal.Line(84, 84, 378, 278, 2);
    pages.push_back({"diagonal", diagonal, res300});

    TestPage rules = GridPage(900, 700, {100, 400, 800}, {100, 300, 600}, 3);
    rules.HLine(100, 802, 308, 3); // a second rule under the middle one
    rules.VLine(400, 100, 602, 9); // the inner vertical rule drawn thick
    pages.push_back({"double-thick", rules, res300});
    return pages;
}
