// Writes, for a fixed set of pages, everything the analysis computes: the tables after every
// stage of both drivers (components with their run lists, blocks, lines, cross points, real and
// RTF cells), what the exported functions hand out (the FormStructure, the FormTables, the cell
// cut-out, the skew), the erased pages' checksums and every message. Two builds that write the
// same text compute the same results; a change that is meant to touch only speed or storage is
// checked by comparing the output before and after it.
//     result_dump [--extended] [--only TEXT] > results.txt
// The pages are those of DumpPages (tests/support/PageSets.h). --extended adds shaded and dotted
// forms, the side-by-side benchmark's pages and the larger hostile pages (minutes on a build with
// quadratic paths); --only keeps the pages whose name contains TEXT. Times go to standard error.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/InterfacePages.h"
#include "support/LineTables.h"
#include "support/PageSets.h"
#include "support/TestPage.h"

namespace {
// FNV-1a over 64 bits, fed field by field so that padding never counts.
struct Hash {
    // The running state of the hash. A fresh Hash starts from this constant, so a table that is
    // missing or empty gives the same digits on every page and in every build.
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void *p, size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i) {
            // The byte goes in before the multiplication, which then spreads it over the higher
            // bits, so swapping two different bytes generally changes the result. The product
            // wraps modulo 2^64, as unsigned arithmetic defines.
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Each value is widened to long long first, so an int and a wider count holding the same
    // number hash alike; -1 feeds eight 0xFF bytes. The bytes go in memory order, so hashes
    // compare only between machines of one byte order.
    void Int(long long v) { Bytes(&v, sizeof v); }
};

// Filled by Collect while the library runs and emptied by TakeMessages. Whoever prints a line must
// take the messages then, or they turn up on the next line.
std::vector<std::string> g_messages;

// Copies the text, so nothing here depends on the pointer once the call returns. A null text
// becomes a visible word, because building a std::string from null is undefined.
void OSTRANE_CALL Collect(const char *pszText, void *)
{
    g_messages.push_back(pszText ? pszText : "(null)");
}

// The messages since the last call, repeated texts folded into "text xN".
std::string TakeMessages()
{
    std::string out;
    // Only neighbours are folded, so the order of the messages survives: A A B A comes out as "A"
    // x2 | "B" | "A". Setting i to j skips the whole group, and j is at least i + 1, so the loop
    // always advances.
    for (size_t i = 0; i < g_messages.size();) {
        size_t j = i;
        while (j < g_messages.size() && g_messages[j] == g_messages[i])
            ++j;
        if (!out.empty())
            out += " | ";
        out += "\"" + g_messages[i] + "\"";
        if (j - i > 1)
            out += " x" + std::to_string(j - i);
        i = j;
    }
    g_messages.clear();
    return "msgs=[" + out + "]";
}

void HashSegment(Hash &h, const LineSegment &s)
{
    // The order of this list is part of the result: moving, adding or dropping a field changes
    // every linehash, and output written before such a change no longer compares.
    const int f[] = {s.nX1,
                     s.nY1,
                     s.nX2,
                     s.nY2,
                     s.nRuleKind,
                     s.nLineWidth,
                     s.nStartJunction,
                     s.nEndJunction,
                     s.nStartCrossSeg,
                     s.nEndCrossSeg,
                     s.nStartCrossLine,
                     s.nEndCrossLine,
                     s.nStartFree,
                     s.nEndFree,
                     s.nSpare};
    for (int v : f)
        h.Int(v);
}

// Takes the record whole, so a field added to CellRecord enters the hash without a change here.
// That works only while the record has no padding, whose bytes would be arbitrary.
void HashCell(Hash &h, const CellRecord &c)
{
    h.Bytes(&c, sizeof c); // eighteen ints, no padding
}

std::string Hex(const Hash &h)
{
    char buf[24];
    // Sixteen digits padded with zeros, so hashes line up and compare as text; with the terminator
    // they need 17 of the 24 bytes.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h.h));
    return buf;
}

std::string DescribeComponents(const CFormAnalyzer &ctx)
{
    Hash h;
    long long nRuns = 0;
    // Without both tables the loop is skipped: the line then shows runs=0 and the hash's starting
    // value next to the component count as it stands.
    if (ctx.n_pComps && ctx.n_ppCompRuns) {
        for (int i = 0; i < ctx.n_nCompNum; ++i) {
            const ComponentRecord &c = ctx.n_pComps[i];
            // The run count is hashed ahead of the runs themselves, which marks where one
            // component's list ends and the next begins.
            const int f[] = {c.nLeft, c.nRight, c.nTop, c.nBottom, c.nRunNum, c.nWidth};
            for (int v : f)
                h.Int(v);
            // A copy of the list, so that the dump leaves the table as the stages would find
            // it: lists no stage has read yet stay unwritten.
            std::vector<CompRun> runs(c.nRunNum);
            ctx.CopyRunList(ctx.n_ppCompRuns[i], c.nRunNum, runs.data());
            for (const CompRun &run : runs) {
                h.Int(run.nX1);
                h.Int(run.nX2);
                h.Int(run.nY);
            }
            nRuns += c.nRunNum;
        }
    }
    return "comps=" + std::to_string(ctx.n_nCompNum) + " runs=" + std::to_string(nRuns) +
           " blocks=" + std::to_string(ctx.n_nBlockNum) + " comphash=" + Hex(h);
}

std::string DescribeLines(const CFormAnalyzer &ctx)
{
    // Both count arrays are needed below, for the loops and for the totals, so a context without
    // them gets a fixed word instead of a hash.
    if (!ctx.n_pnHorLineNum || !ctx.n_pnVerLineNum)
        return "lines=none";
    Hash h;
    long long nHor = 0, nVer = 0, nHorSegs = 0, nVerSegs = 0;
    for (int b = 0; b < ctx.n_nBlockNum; ++b) {
        // Counts go in before what they count. Two blocks with 2 and 1 lines therefore hash
        // differently from two with 1 and 2, even when the segments follow in the same sequence.
        h.Int(ctx.n_pnHorLineNum[b]);
        for (int j = 0; j < ctx.n_pnHorLineNum[b]; ++j) {
            h.Int(ctx.n_ppnHorSegNum[b][j]);
            for (int k = 0; k < ctx.n_ppnHorSegNum[b][j]; ++k)
                HashSegment(h, ctx.n_pppHorLines[b][j][k]);
            nHorSegs += ctx.n_ppnHorSegNum[b][j];
        }
        h.Int(ctx.n_pnVerLineNum[b]);
        for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j) {
            h.Int(ctx.n_ppnVerSegNum[b][j]);
            for (int k = 0; k < ctx.n_ppnVerSegNum[b][j]; ++k)
                HashSegment(h, ctx.n_pppVerLines[b][j][k]);
            nVerSegs += ctx.n_ppnVerSegNum[b][j];
        }
        nHor += ctx.n_pnHorLineNum[b];
        nVer += ctx.n_pnVerLineNum[b];
    }
    // Lines and segments are told apart by the slash: hor=5/7 means five horizontal lines made of
    // seven segments over all blocks.
    return "hor=" + std::to_string(nHor) + "/" + std::to_string(nHorSegs) +
           " ver=" + std::to_string(nVer) + "/" + std::to_string(nVerSegs) +
           " thick=" + std::to_string(ctx.n_nHorThick) + "," + std::to_string(ctx.n_nVerThick) +
           " linehash=" + Hex(h);
}

std::string DescribeCells(const CFormAnalyzer &ctx)
{
    std::string out;
    if (ctx.n_pppCrossPoints) {
        Hash h;
        // The grid has one row per horizontal line and one column per vertical line of the block.
        // The null tests stand in the loop conditions, so a block or row that is not allocated
        // adds nothing rather than being read.
        for (int b = 0; b < ctx.n_nBlockNum; ++b)
            for (int i = 0; ctx.n_pppCrossPoints[b] && i < ctx.n_pnHorLineNum[b]; ++i)
                for (int j = 0; ctx.n_pppCrossPoints[b][i] && j < ctx.n_pnVerLineNum[b]; ++j) {
                    const CrossPoint &cp = ctx.n_pppCrossPoints[b][i][j];
                    h.Int(cp.nCode);
                    h.Int(cp.nHorSeg);
                    h.Int(cp.nVerSeg);
                }
        out += " crosshash=" + Hex(h);
    }
    // Real and RTF cells share one layout: per block, a row of cells for each horizontal line,
    // with its length in ppn. A table that does not exist yields an empty string, so its key is
    // absent from the line and differs visibly from a table with 0 cells.
    auto table = [&ctx](CellRecord ***ppp, int **ppn, const char *name) {
        if (!ppp || !ppn)
            return std::string();
        Hash h;
        long long n = 0;
        for (int b = 0; b < ctx.n_nBlockNum; ++b)
            for (int i = 0; ppp[b] && ppn[b] && i < ctx.n_pnHorLineNum[b]; ++i) {
                h.Int(ppn[b][i]);
                for (int q = 0; q < ppn[b][i]; ++q)
                    HashCell(h, ppp[b][i][q]);
                n += ppn[b][i];
            }
        return " " + std::string(name) + "=" + std::to_string(n) + ":" + Hex(h);
    };
    out += table(ctx.n_pppRealCells, ctx.n_ppnRealCellNum, "real");
    out += table(ctx.n_pppRTFCells, ctx.n_ppnRTFCellNum, "rtf");
    return out;
}

// Gives rows x columns / cells : hash, such as 12x4/40 and then the digits. The cells are counted
// from the row lengths, so merged cells can make the total smaller than rows times columns.
std::string DescribeRecord(const FormStructure &form)
{
    Hash h;
    long long nCells = 0;
    for (int r = 0; r < form.nRowNum; ++r) {
        h.Int(form.pnCellNum[r]);
        for (int q = 0; q < form.pnCellNum[r]; ++q)
            HashCell(h, form.ppCells[r][q]);
        nCells += form.pnCellNum[r];
    }
    return std::to_string(form.nRowNum) + "x" + std::to_string(form.nColNum) + "/" +
           std::to_string(nCells) + ":" + Hex(h);
}

std::string PageHash(const unsigned char *p, size_t n)
{
    Hash h;
    h.Bytes(p, n);
    return Hex(h);
}

using Page = NamedPage;

using Stage = int (CFormAnalyzer::*)();
// DumpStages walks this array from top to bottom for both drivers, so its order is the order of
// execution: each stage works on the tables the one before it left in the context.
const struct {
    const char *name;
    Stage stage;
} BLOCK_STAGES[] = {
    {"ExtractLines", &CFormAnalyzer::ExtractLines},
    {"VerifyLines", &CFormAnalyzer::VerifyLines},
    {"MergeDoubleLines", &CFormAnalyzer::MergeDoubleLines},
    {"MergeCloseLines", &CFormAnalyzer::MergeCloseLines},
    {"ResolveFreeEnds", &CFormAnalyzer::ResolveFreeEnds},
    {"CompleteGrid", &CFormAnalyzer::CompleteGrid},
    {"ExtendCornerLines", &CFormAnalyzer::ExtendCornerLines},
    {"BuildCells", &CFormAnalyzer::BuildCells},
};

// The stages of one driver run one by one on a context of our own, with the tables written out
// after each; it stops where the driver would.
void DumpStages(const Page &p, bool bTables)
{
    const char *driver = bTables ? "tables" : "single";
    CFormAnalyzer ctx;
    // Writes one line from the context's present state. TakeMessages empties the store, so a line
    // carries just the messages raised since the line before it. The temporary strings live until
    // printf returns, which keeps their c_str pointers valid.
    auto line = [&](const char *stage, int ret, const std::string &more) {
        std::printf("%s %s %s ret=%d %s%s %s\n", p.name.c_str(), driver, stage, ret,
                    DescribeComponents(ctx).c_str(), more.c_str(), TakeMessages().c_str());
    };
    int ret = ctx.StartAnalysis(p.page.data(), p.page.width, p.page.height, p.resolution);
    line("Start", ret, "");
    if (!ret)
        return;
    PlatformTakeExhaustion();
    ret = bTables ? ctx.SelectTableBlocks() : ctx.SelectBlocks();
    line(bTables ? "SelectTableBlocks" : "SelectBlocks", ret, "");
    // A page without blocks ends here after two lines, before any stage that needs lines or cells.
    if (!ret || ctx.n_nBlockNum == 0)
        return;
    for (const auto &s : BLOCK_STAGES) {
        ret = (ctx.*s.stage)();
        line(s.name, ret, " " + DescribeLines(ctx) + DescribeCells(ctx));
        // The two drivers stop on different grounds: the table driver ignores the stage's return
        // value, which is only printed, while the single one stops when it is zero or no
        // components are left. The test follows the output, so the stage that ended the run is
        // still recorded.
        const bool bStop = bTables ? (PlatformTakeExhaustion() || ctx.n_nBlockNum == 0)
                                   : (!ret || ctx.n_nCompNum == 0);
        if (bStop)
            return;
    }
}

// The exported functions, each on its own copy of the page.
void DumpInterface(const Page &p)
{
    const int w = p.page.width, h = p.page.height;
    {
        // GetFormStructure erases rulings from the page it is given; working on a copy leaves
        // p.page whole for the calls that follow.
        TestPage copy = p.page;
        FormStructure *pForm = nullptr;
        const int ret = GetFormStructure(copy.data(), w, h, p.resolution, &pForm);
        std::string cut;
        // The tests run left to right: pForm is read only after a result of 1, and the first cell
        // only when the first row has one.
        if (ret == 1 && pForm->nRowNum > 0 && pForm->pnCellNum[0] > 0) {
            const CellRecord &c = pForm->ppCells[0][0];
            FormRect rect = {c.nLeft, c.nTop, c.nRight, c.nBottom};
            unsigned char *pCell = nullptr;
            const int cr = FormCellExtract(&pCell, &rect);
            cut = " cut=" + std::to_string(cr);
            if (cr == 1 && pCell) {
                // The size comes from rect as it stands after the call. Rows are whole bytes, from
                // the one holding the left edge to the one holding the right: left 10 and right 30
                // give 3 - 1 + 1 = 3 bytes, and top 5 to bottom 24 gives 20 rows, so 60 bytes are
                // hashed.
                const size_t n = static_cast<size_t>(rect.nBottom - rect.nTop + 1) *
                                 (rect.nRight / 8 - rect.nLeft / 8 + 1);
                cut += ":" + PageHash(pCell, n);
            }
        }
        // The page hash is taken after the call and so covers the erasures. Messages from the cell
        // cut-out land on this line too.
        std::printf("%s api GetFormStructure ret=%d form=%s page=%s%s %s\n", p.name.c_str(), ret,
                    pForm ? DescribeRecord(*pForm).c_str() : "null",
                    PageHash(copy.data(), copy.bits.size()).c_str(), cut.c_str(),
                    TakeMessages().c_str());
        FreeFormStructure(&pForm);
    }
    {
        TestPage copy = p.page;
        FormTables *pTables = nullptr;
        const int ret = GetFormTables(copy.data(), w, h, p.resolution, &pTables);
        std::string tables = pTables ? std::to_string(pTables->nTableNum) : "null";
        for (int t = 0; pTables && t < pTables->nTableNum; ++t) {
            const FormRect &b = pTables->pBoxes[t];
            tables += " [" + std::to_string(b.nLeft) + "," + std::to_string(b.nTop) + "," +
                      std::to_string(b.nRight) + "," + std::to_string(b.nBottom) + " " +
                      DescribeRecord(pTables->pTables[t]) + "]";
        }
        std::printf("%s api GetFormTables ret=%d tables=%s page=%s %s\n", p.name.c_str(), ret,
                    tables.c_str(), PageHash(copy.data(), copy.bits.size()).c_str(),
                    TakeMessages().c_str());
        FreeFormTables(&pTables);
    }
    {
        // Starting at -1 makes it visible in the output when the call leaves a value unwritten.
        // The page is passed without a copy, as it is only read.
        int nScale = -1, nSkew = -1;
        const int ret = GetFormSkew(p.page.data(), w, h, p.resolution, &nScale, &nSkew);
        std::printf("%s api GetFormSkew ret=%d scale=%d skew=%d %s\n", p.name.c_str(), ret, nScale,
                    nSkew, TakeMessages().c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    bool bExtended = false;
    std::string only;
    // An --only that comes last has no text to take and ends in the usage message, like an unknown
    // argument.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--extended") == 0)
            bExtended = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "usage: result_dump [--extended] [--only TEXT]\n");
            return 2;
        }
    }
    SetFormMessageHandler(Collect, nullptr);
    std::vector<Page> pages;
    std::string missing;
    // A file that cannot be read is named on standard error, and the run goes on with the pages
    // collected in the list.
    if (!DumpPages(bExtended, std::string(OSTRANE_SOURCE_DIR) + "/examples", pages, &missing))
        std::fprintf(stderr, "result_dump: cannot read %s\n", missing.c_str());
    for (const Page &p : pages) {
        if (!only.empty() && p.name.find(only) == std::string::npos)
            continue;
        const auto t0 = std::chrono::steady_clock::now();
        DumpStages(p, false);
        DumpStages(p, true);
        DumpInterface(p);
        // Flushing after each page keeps the finished results even if a later page brings the
        // program down.
        std::fflush(stdout);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "%-32s %5dx%-5d %8.2f s\n", p.name.c_str(), p.page.width,
                     p.page.height, s);
    }
    return 0;
}
