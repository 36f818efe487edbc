/*
 * Builds lists of named pages for benchmarks and result comparisons. SideBySidePages holds only
 * the options to generate each page from, while DumpPages and ComparisonPages append finished
 * bitmaps, each with a resolution in pixels per metre. ComparisonPages collects the shorter
 * DumpPages list, adds the side-by-side pages and further worn, touching, multiple-rule and shaded
 * forms, and hands over those whose pixels and resolution the caller's list does not hold yet.
 * Both return false if an example file could not be read, yet still deliver the other pages.
 */
#include "support/PageSets.h"

#include <cstdio>
#include <utility>

#include "support/HostilePages.h"
#include "support/PbmPages.h"
#include "support/RuledPages.h"

namespace {
// The braces fill the first four members in order: dpi, text, slope and seed. dense is the last
// member, so it is set by name rather than by spelling out the extra, density and dither before
// it.
FormPageOptions DenseForm(int dpi, bool text)
{
    FormPageOptions options{dpi, text, 0.0, 1};
    options.dense = true;
    return options;
}
} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference and call this inside a loop at no cost. The entries hold options, not pixels: whoever
// uses one has to run MakeFormPage on it.
const std::vector<BenchPageSpec> &SideBySidePages()
{
    // The options are given by position: dpi, text, slope, seed, then extra and density. Members
    // left out keep their defaults, so the shaded pages use the ordered dither. Reordering the
    // members of FormPageOptions could change these pages without a compile error.
    static const std::vector<BenchPageSpec> pages = {
        // The three pages of the speed comparison: a clean grid, a form with writing, the same
        // form at twice the resolution.
        {"grid-300", FormPageOptions{300, false, 0.0, 1}},
        {"text-300", FormPageOptions{300, true, 0.0, 1}},
        {"text-600", FormPageOptions{600, true, 0.0, 1}},
        // Skewed pages for the skew comparison, both directions and both resolutions.
        {"skew-300-p005", FormPageOptions{300, true, 0.005, 1}},
        {"skew-300-m015", FormPageOptions{300, true, -0.015, 1}},
        {"skew-300-p012", FormPageOptions{300, true, 0.012, 2}},
        {"skew-600-p005", FormPageOptions{600, true, 0.005, 1}},
        // Shaded and dotted forms, where the per-table analysis's shading mode has work to do.
        {"shade-300", FormPageOptions{300, true, 0.0, 1, FormExtra::ShadedBands, 0.35}},
        {"shade-600", FormPageOptions{600, true, 0.0, 1, FormExtra::ShadedHeader, 0.35}},
        {"dark-300", FormPageOptions{300, true, 0.0, 2, FormExtra::DarkHeader, 0.8}},
        {"dotted-300", FormPageOptions{300, true, 0.0, 1, FormExtra::FillInRules}},
        {"dotted-600", FormPageOptions{600, true, 0.0, 1, FormExtra::FillInRules}},
        // A dense form whose writing is most of its runs, and the same form without its writing,
        // at both resolutions.
        {"dense-300", DenseForm(300, true)},
        {"dense-bare-300", DenseForm(300, false)},
        {"dense-600", DenseForm(600, true)},
        {"dense-bare-600", DenseForm(600, false)},
    };
    return pages;
}

// Appends to pages and leaves what is already there. Without bExtended the shading kinds, the
// side-by-side pages and the largest hostile pages are skipped. Repeated pages are not filtered
// out here; ComparisonPages does that for its own list.
bool DumpPages(bool bExtended, const std::string &examplesDir, std::vector<NamedPage> &pages,
               std::string *pMissing)
{
    // The resolution is stated beside the pixels and does not change them. Several pages below are
    // added with the same pixels at both values, so that every length in millimetres comes out
    // four times as large at 75 dpi.
    const int res300 = PixelsPerMetre(300), res75 = PixelsPerMetre(75);
    bool bAll = true;

    // Generated A4 forms: three resolutions, level and skewed both ways, with and without writing.
    for (int dpi : {150, 300, 600})
        for (double slope : {0.0, 0.005, -0.015})
            for (bool text : {true, false}) {
                // std::to_string writes six decimals, so a name reads
                // form-300dpi-slope0.005000-text. A slope of 0.005 lowers a row by 5 pixels over
                // 1000 columns.
                const std::string name = "form-" + std::to_string(dpi) + "dpi-slope" +
                                         std::to_string(slope) + (text ? "-text" : "-bare");
                // The dpi goes in twice, once to draw the form and once as the stated resolution;
                // the two must agree for the form to keep its size in millimetres.
                pages.push_back({name, MakeFormPage(FormPageOptions{dpi, text, slope, 1}),
                                 PixelsPerMetre(dpi)});
            }
    // Seed 1 is used by the forms above, so the further seeds start at 2.
    for (unsigned seed : {2u, 3u, 4u})
        pages.push_back({"form-300dpi-seed" + std::to_string(seed),
                         MakeFormPage(FormPageOptions{300, true, 0.002, seed}), res300});
    // The dense form, with and without its writing.
    for (int dpi : {300, 600})
        for (bool text : {true, false})
            pages.push_back({"dense-" + std::to_string(dpi) + "dpi" + (text ? "-text" : "-bare"),
                             MakeFormPage(DenseForm(dpi, text)), PixelsPerMetre(dpi)});

    // With bExtended, what real documents add, where the shading mode of the per-table analysis
    // has work to do: every kind of shading and of dotted rule at 300 dpi, in ordered and random
    // dots from light to dark, each kind also at 150 and 600 dpi, and the side-by-side
    // benchmark's pages.
    const struct {
        FormExtra extra;
        const char *name;
    } extras[] = {
        {FormExtra::ShadedHeader, "shaded-header"}, {FormExtra::ShadedBands, "shaded-bands"},
        {FormExtra::ShadedCells, "shaded-cells"},   {FormExtra::DarkHeader, "dark-header"},
        {FormExtra::DottedFrame, "dotted-frame"},   {FormExtra::FillInRules, "fill-in-rules"},
    };
    for (const auto &e : extras) {
        if (!bExtended)
            break;
        // Two dithers by four densities give eight pages for each kind, and the loop over dpi
        // below adds two more.
        for (Dither dither : {Dither::Ordered, Dither::Random})
            for (int pct : {15, 35, 60, 80}) {
                FormPageOptions o;
                o.extra = e.extra;
                o.dither = dither;
                o.density = pct / 100.0;
                pages.push_back({std::string(e.name) + "-300dpi-" +
                                     (dither == Dither::Ordered ? "ordered-" : "random-") +
                                     std::to_string(pct) + "pct",
                                 MakeFormPage(o), res300});
            }
        for (int dpi : {150, 600}) {
            // Density and dither keep their defaults here, 0.35 and ordered, so the name carries
            // only the kind and the dpi.
            FormPageOptions o;
            o.dpi = dpi;
            o.extra = e.extra;
            pages.push_back({std::string(e.name) + "-" + std::to_string(dpi) + "dpi",
                             MakeFormPage(o), PixelsPerMetre(dpi)});
        }
    }
    // Some of these repeat pages from above under another name: bench-grid-300 has the same
    // options as the level 300 dpi form without writing.
    for (size_t i = 0; bExtended && i < SideBySidePages().size(); ++i) {
        const BenchPageSpec &b = SideBySidePages()[i];
        pages.push_back({std::string("bench-") + b.name, MakeFormPage(b.options),
                         PixelsPerMetre(b.options.dpi)});
    }

    // Small drawn pages of the interface tests.
    for (NamedPage &p : InterfacePages())
        pages.push_back(std::move(p));
    // Two tables side by side above a wide one. The right one starts at row 100 and the left one
    // at row 120, so ordering the tables from the top and ordering them from the left give
    // different results.
    TestPage three(1400, 1000);
    DrawGrid(three, {750, 950, 1150, 1350}, {100, 200, 300}, 3);
    DrawGrid(three, {100, 300, 500}, {120, 220, 320, 420}, 3);
    DrawGrid(three, {100, 400, 700, 1000, 1300}, {600, 700, 800, 900}, 3);
    pages.push_back({"three-tables", three, res300});

    for (const char *name : {"form", "skewed"}) {
        // The 1 x 1 page is only a placeholder for ReadPbmPage to fill.
        TestPage page(1, 1);
        const std::string path = examplesDir + "/" + name + ".pbm";
        if (ReadPbmPage(path, page)) {
            // The example is entered at 300 dpi whatever its size.
            pages.push_back({std::string("example-") + name, page, res300});
        } else {
            // A missing example does not stop the run. If both are missing, pMissing ends up with
            // the path of the second; if none is, it is left untouched.
            if (pMissing)
                *pMissing = path;
            bAll = false;
        }
    }

    // Hostile pages at small sizes, several seeds of noise, three resolutions.
    for (int pct : {1, 10, 50}) {
        // The number after the percentage is the page side in pixels, not a dpi.
        for (unsigned seed = 1; seed <= 4; ++seed)
            pages.push_back({"noise" + std::to_string(pct) + "-300-s" + std::to_string(seed),
                             MakeNoisePage(300, 300, pct, seed), res300});
        for (int side : {700, 1000})
            pages.push_back({"noise" + std::to_string(pct) + "-" + std::to_string(side),
                             MakeNoisePage(side, side, pct, 1), res300});
        // The same side at two extreme resolutions: 600 pixels are 203 mm at 75 dpi but 12.7 mm at
        // 1200 dpi.
        pages.push_back(
            {"noise" + std::to_string(pct) + "-600-75dpi", MakeNoisePage(600, 600, pct, 7), res75});
        pages.push_back({"noise" + std::to_string(pct) + "-600-1200dpi",
                         MakeNoisePage(600, 600, pct, 8), PixelsPerMetre(1200)});
    }
    // Sparse noise over a form: rulings with specks on them.
    {
        TestPage page = MakeFormPage(FormPageOptions{150, true, 0.0, 1});
        // The noise must have the form's exact width and height, so that byte i covers the same
        // pixels in both pages. The OR below can only add black: rules gain specks but no holes.
        const TestPage noise = MakeNoisePage(page.width, page.height, 2, 9);
        for (size_t i = 0; i < page.bits.size(); ++i)
            page.bits[i] |= noise.bits[i];
        pages.push_back({"form-150dpi-specks", page, PixelsPerMetre(150)});
    }
    for (int side : {300, 1000})
        pages.push_back({"black-" + std::to_string(side), MakeBlackPage(side, side), res300});
    // 997 is not a multiple of 8: a row is 124 full bytes and 5 pixels, and the bits after them
    // are black too.
    pages.push_back({"black-997x613", MakeBlackPage(997, 613), res300});
    for (int side : {300, 1000, 2000})
        pages.push_back({"stripes-" + std::to_string(side), MakeStripesPage(side, side), res300});
    pages.push_back({"stripes-1000-75dpi", MakeStripesPage(1000, 1000), res75});
    for (int side : {300, 1000, 2000})
        pages.push_back({"dashes-" + std::to_string(side), MakeDashedGridPage(side, side), res300});
    pages.push_back({"dashes-1000-75dpi", MakeDashedGridPage(1000, 1000), res75});
    pages.push_back({"tables-8x5", MakeTinyTablesPage(8, 5), res300});
    pages.push_back({"tables-40x25", MakeTinyTablesPage(40, 25), res300});
    for (int cells : {20, 100, 200}) {
        // A pitch of 9 pixels is about 0.76 mm at 300 dpi and 3 mm at 75 dpi, so the same grid is
        // tested with tiny cells and with cells of a more ordinary size.
        pages.push_back({"cellgrid-" + std::to_string(cells), MakeCellGridPage(cells, 9), res300});
        pages.push_back(
            {"cellgrid-" + std::to_string(cells) + "-75dpi", MakeCellGridPage(cells, 9), res75});
    }
    for (int cells : {30, 100, 200})
        for (int pct : {5, 20, 50}) {
            const std::string name =
                "broken-" + std::to_string(cells) + "-" + std::to_string(pct) + "pct";
            // The seed cells + pct differs for each of the nine combinations, and both resolutions
            // use the same one, so a pair differs in nothing but its resolution.
            pages.push_back({name, MakeBrokenGridPage(cells, 9, pct, cells + pct), res300});
            pages.push_back(
                {name + "-75dpi", MakeBrokenGridPage(cells, 9, pct, cells + pct), res75});
        }
    for (int teeth : {50, 400})
        pages.push_back({"comb-" + std::to_string(teeth), MakeCombPage(teeth), res300});
    for (int side : {400, 1500})
        pages.push_back(
            {"doomed-" + std::to_string(side), MakeDoomedTablesPage(side, side), res300});
    // At pitch 170 the bands of specks between the shapes are 30 pixels wide instead of 10, and 8
    // x 8 shapes fit on the page instead of 9 x 9.
    pages.push_back({"doomed-1500-pitch170", MakeDoomedTablesPage(1500, 1500, 170), res300});
    for (int cells : {20, 100})
        for (int pitch : {23, 30}) {
            const std::string name =
                "staggered-" + std::to_string(cells) + "-pitch" + std::to_string(pitch);
            pages.push_back({name, MakeStaggeredGridPage(cells, pitch), res300});
            pages.push_back({name + "-75dpi", MakeStaggeredGridPage(cells, pitch), res75});
        }
    // These are kept out of the shorter list for their size: cellgrid-1000 alone is 9001 pixels
    // square, about 10 MB at one bit a pixel, and every page stays in memory in the list.
    if (bExtended) {
        for (int pct : {1, 10, 50})
            pages.push_back({"noise" + std::to_string(pct) + "-2000",
                             MakeNoisePage(2000, 2000, pct, 1), res300});
        pages.push_back({"black-4000", MakeBlackPage(4000, 4000), res300});
        pages.push_back({"stripes-4000", MakeStripesPage(4000, 4000), res300});
        pages.push_back({"dashes-4000", MakeDashedGridPage(4000, 4000), res300});
        pages.push_back({"cellgrid-400-75dpi", MakeCellGridPage(400, 9), res75});
        pages.push_back({"cellgrid-1000", MakeCellGridPage(1000, 9), res300});
        pages.push_back({"broken-400-20pct-75dpi", MakeBrokenGridPage(400, 9, 20, 1), res75});
        pages.push_back({"comb-1900", MakeCombPage(1900), res300});
    }
    return bAll;
}

namespace {
// Whether an earlier page of the list has the same pixels at the same resolution.
bool Repeats(const std::vector<NamedPage> &pages, const NamedPage &p)
{
    // The cheap comparisons come first, so the bitmaps are compared only for pages of equal size
    // and resolution. Width and height are needed because bitmaps of different shapes can have the
    // same number of bytes. Names are ignored.
    for (const NamedPage &q : pages)
        if (q.resolution == p.resolution && q.page.width == p.page.width &&
            q.page.height == p.page.height && q.page.bits == p.page.bits)
            return true;
    return false;
}
} // namespace

bool ComparisonPages(const std::string &examplesDir, std::vector<NamedPage> &pages,
                     std::string *pMissing)
{
    std::vector<NamedPage> all;
    // Passing false also leaves out the side-by-side pages, which are added just below instead.
    const bool bAll = DumpPages(false, examplesDir, all, pMissing);
    for (const BenchPageSpec &b : SideBySidePages())
        all.push_back({std::string("bench-") + b.name, MakeFormPage(b.options),
                       PixelsPerMetre(b.options.dpi)});
    for (int dpi : {300, 600})
        all.push_back(
            {"worn-" + std::to_string(dpi) + "dpi", MakeWornFormPage(dpi), PixelsPerMetre(dpi)});
    // It differs from the 150 dpi form of the same slope in DumpPages only by its seed.
    all.push_back({"form-150dpi-skewed", MakeFormPage(FormPageOptions{150, true, -0.015, 5}),
                   PixelsPerMetre(150)});

    // Writing that stands on thick rules: the rule's band grows, and thickness trimming, whose
    // cut falls on whole pixels, narrows it again.
    const struct {
        int dpi;
        double ruleMM;
        unsigned seed;
    } touching[] = {{300, 0.75, 1}, {300, 0.75, 2}, {300, 0.5, 3}, {300, 1.0, 4},
                    {600, 0.75, 1}, {600, 0.5, 5},  {150, 0.75, 6}};
    // 0.75 mm is 8.86 pixels at 300 dpi, 17.7 at 600 and 4.4 at 150, so the rule thickness falls
    // between whole pixels at each resolution.
    for (const auto &t : touching) {
        // The longest name here, such as touching-300dpi-rule0.75mm-seed1, has 32 characters. The
        // buffer is copied into the page's string, so the next round may overwrite it.
        char name[64];
        std::snprintf(name, sizeof name, "touching-%ddpi-rule%.2fmm-seed%u", t.dpi, t.ruleMM,
                      t.seed);
        all.push_back({name, MakeTouchingFormPage(TouchingPageOptions{t.dpi, t.ruleMM, t.seed}),
                       PixelsPerMetre(t.dpi)});
    }
    for (int dpi : {300, 600})
        all.push_back({"multiple-rules-" + std::to_string(dpi) + "dpi", MakeMultipleRulesPage(dpi),
                       PixelsPerMetre(dpi)});
    for (int pct : {25, 50})
        all.push_back({"shaded-300dpi-" + std::to_string(pct) + "pct", MakeShadedFormPage(300, pct),
                       PixelsPerMetre(300)});
    all.push_back({"shaded-600dpi-25pct", MakeShadedFormPage(600, 25), PixelsPerMetre(600)});

    // Each page is checked against the growing list, so the first of several equal pages wins and
    // keeps its name: bench-grid-300 is dropped in favour of form-300dpi-slope0.000000-bare. Pages
    // the caller passed in count as well.
    for (NamedPage &p : all)
        if (!Repeats(pages, p))
            pages.push_back(std::move(p));
    return bAll;
}
