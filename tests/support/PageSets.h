// The lists of pages that several programs share, each drawn by the generators of tests/support/
// and kept here once: the side-by-side benchmark's pages, the result dump's pages, and the
// Windows interface test's comparison, which takes in both, the stage benchmarks' worn forms and
// the pages that stress what a build's arithmetic can change (writing that touches thick rules,
// multiple rules, shading).
#pragma once

#include <string>
#include <vector>

#include "support/FormPages.h"
#include "support/InterfacePages.h"

// A page of the side-by-side benchmark (bench/tools/write_bench_pages): its file name without
// extension and how it is generated.
struct BenchPageSpec {
    const char *name;
    FormPageOptions options;
};
const std::vector<BenchPageSpec> &SideBySidePages();

// The result dump's pages (bench/tools/result_dump), in its order: generated forms at 150, 300
// and 600 dpi, level and skewed, with and without writing; the dense form at 300 and 600 dpi,
// with and without writing; with bExtended, shaded forms and forms with dotted rules of every
// kind and the side-by-side benchmark's pages; the interface pages; three tables on one page; the
// sample pages of examplesDir; the hostile pages at small sizes, and with bExtended the larger
// ones. False when a sample page could not be read (its name is then in *pMissing and the list
// goes on without it).
bool DumpPages(bool bExtended, const std::string &examplesDir, std::vector<NamedPage> &pages,
               std::string *pMissing = nullptr);

// The Windows interface test's pages: every page of DumpPages (without the extended ones, which
// take minutes), the side-by-side benchmark's and the stage benchmarks' worn forms at both
// resolutions, a skewed low-resolution form, writing that touches and thickens thick rules
// (several rule widths, both resolutions), multiple rules and shaded cells at both resolutions.
// A page whose pixels and resolution repeat an earlier one's is left out. False when a sample
// page could not be read.
bool ComparisonPages(const std::string &examplesDir, std::vector<NamedPage> &pages,
                     std::string *pMissing = nullptr);
