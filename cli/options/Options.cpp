// CLI11 reports parse errors by exceptions; they are caught here and turned into the usage error
// status, so nothing else in the program sees one.
#include "options/Options.h"

#include <CLI/CLI.hpp>
#include <ostrane.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "export/ExportKind.h"
#include "options/OutputPaths.h"
#include "read/PageSelection.h"
#include "text/CellEngine.h"
#include "prepare/PreparePage.h"
#include "write/ImageWriters.h"

namespace {
// Declares the options of both subcommands on a CLI11 parser that writes straight into one
// ProgramOptions, then checks the values against each other. Validators judge single numbers
// during parsing; CheckTextOptions and CheckOutputs run afterwards, when the inputs and output
// names are all known. These checks give -1 to go on or an exit status, which ParseOptions hands
// back unchanged. Values derived from other options, such as JSON on standard output for --jsonl,
// are filled in before the checks that depend on them.
const char FOOTER[] =
    "Pages: PBM, PGM, PPM, PNG, TIFF (every page of a multi-page file), JPEG or PDF (each page\n"
    "rendered at --dpi, default 300); grey and colour pages are binarised (Otsu's threshold\n"
    "unless --threshold). The resolution comes from the file, else --dpi, else 300 dpi.\n"
    "\n"
    "Exports (--output, text recognised): .csv one file per table (NAME-tN.csv), .xlsx one\n"
    "workbook per input file (a sheet per table), .md, .html and .json (schema 2) per page.\n"
    "\n"
    "Output names may hold {dir}, {stem} (the input's directory and name without extension) and\n"
    "{page}; with several input files they need {stem}. A file of several pages gets -N before\n"
    "the extension when the name has no {page}. Two outputs never share a file: inputs of one name\n"
    "in different folders need {dir} too (out/{dir}/{stem}.xlsx), else nothing is read.\n"
    "\n"
    "Output folders are made as needed; - is standard output for any one output of one page.\n"
    "\n"
    "Exit status: 0 when every page was read and analysed (with or without a table), 1 when a\n"
    "page failed or a result could not be written, 2 on a usage error.";

// Checks of a number's value that say what is wrong with it: not a number at all, or out of range
// (NaN and infinities are never in range).
CLI::Validator WholeNumberIn(long low, long high)
{
    // CLI11 takes an empty string as acceptance and any other as the error text, which arrives in
    // ParseOptions as a ParseError. With the range 1 to 255, "12x" is not a whole number, as
    // parsing stops at the x, and "300" is out of range.
    return CLI::Validator(
        [low, high](std::string &text) -> std::string {
            char *end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would reject a good number.
            errno = 0;
            const long value = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno == ERANGE)
                return "'" + text + "' is not a whole number (" + std::to_string(low) + " to " +
                       std::to_string(high) + ")";
            if (value < low || value > high)
                return std::to_string(value) + " is out of range (" + std::to_string(low) + " to " +
                       std::to_string(high) + ")";
            return "";
        },
        "");
}

CLI::Validator NumberIn(double low, double high, const std::string &range)
{
    // The range comes in as ready text because std::to_string would print 0.001 as 0.001000.
    return CLI::Validator(
        [low, high, range](std::string &text) -> std::string {
            char *end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0')
                return "'" + text + "' is not a number (" + range + ")";
            // NaN compares false with both bounds, so the isfinite test is what rejects it. A
            // number too large for a double becomes infinity and is refused here too.
            if (!std::isfinite(value) || value < low || value > high)
                return "'" + text + "' is out of range (" + range + ")";
            return "";
        },
        "");
}

// Called once for each subcommand with the same ProgramOptions. Sharing the fields is harmless
// because a run accepts exactly one subcommand. The lower bounds of --dpi, --threshold and --jobs
// are above 0, so a 0 in these fields can only mean that the option was not given.
void AddCommonOptions(CLI::App &command, ProgramOptions &o)
{
    command.add_option("PAGE", o.pages, "image files")->required()->type_name("");
    command
        .add_option("--dpi", o.dpi, "resolution of the pages (75 to 1200), over what the files say")
        ->check(WholeNumberIn(MIN_ANALYSED_DPI, MAX_ANALYSED_DPI))
        ->type_name("N");
    command
        .add_option("--threshold", o.threshold,
                    "binarise grey and colour pages at this grey, 1 to 255 (below is black)")
        ->check(WholeNumberIn(1, 255))
        ->type_name("N");
    command.add_option("-j,--jobs", o.jobs, "pages worked on at once (default: the cores)")
        ->check(WholeNumberIn(1, 1024))
        ->type_name("N");
    command.add_option("--json", o.json, "write the results as JSON to FILE or - (stdout)")
        ->type_name("FILE");
    command.add_flag("--jsonl", o.jsonl,
                     "JSON Lines: one page object a line (to stdout unless --json)");
    command.add_flag("-q,--quiet", o.quiet,
                     "only failures on stderr: no report on stdout, progress, summary or notes");
}

// Registered for analyze alone: under skew these fields keep their defaults, so the output names
// stay empty and the later checks pass over them.
void AddAnalyzeOptions(CLI::App &command, ProgramOptions &o)
{
    command.add_flag("--single-block", o.singleBlock,
                     "gather every ruling of the page in one table, as GetFormStructure does");
    command.add_flag("--no-shading-filter", o.noShadingFilter,
                     "take dot textures (grey shading) as ink of rulings, as before");
    command.add_flag("--deskew", o.deskew, "turn a page skewed above 0.05 degrees level first");
    command
        .add_option("--erased", o.erased, "write the page without its rulings (.pbm, .png, .tif)")
        ->type_name("OUT");
    command.add_option("--overlay", o.overlay, "write a picture of the analysis (.png)")
        ->type_name("OUT.png");
    command
        .add_option("--overlay-scale", o.overlayScale, "size of the overlay, 0 to 1 (default 1)")
        ->check(NumberIn(0.001, 1.0, "0.001 to 1"))
        ->type_name("F");
    command.add_option("--cells", o.cells, "write each cell's content as DIR/tT-rR-cC.png")
        ->type_name("DIR");
    command.add_option("--html", o.html, "write the tables as an HTML page with the cell images")
        ->type_name("OUT.html");
    command.add_flag("--in-place", o.inPlace, "allow an output to replace its input file");
}

void AddTextOptions(CLI::App &command, ProgramOptions &o)
{
    command.add_flag("--text", o.text, "recognise the text of every cell (JSON schema 2)");
    command.add_option("--lang", o.language, "the text's languages, e.g. eng or eng+deu")
        ->type_name("LANG");
    // A vector option of CLI11 takes several values by default. One value for each --output keeps
    // the input names after it from being read as further exports: in "--output a.csv form.png",
    // form.png stays a PAGE. Repeating the option adds more exports.
    command
        .add_option("--output", o.exports,
                    "export the tables with their text: .csv, .xlsx, .md, .html or .json")
        ->type_name("OUT")
        ->allow_extra_args(false);
    command.add_flag("--output-images", o.exportImages,
                     "show each cell's cut-out beside its text in an .html export");
}

// Keeps the list as text; CheckTextOptions tests its syntax after parsing.
void AddPagesOption(CLI::App &command, ProgramOptions &o)
{
    command
        .add_option("--pages", o.pageList, "pages of multi-page files (PDF, TIFF), e.g. 1,3-5")
        ->type_name("LIST");
}

// The text and export options, checked together.
int CheckTextOptions(ProgramOptions &o)
{
    // Runs after skew as well, where the language is still the default "eng" and there are no
    // exports.
    std::string error = CheckLanguageName(o.language);
    if (!error.empty())
        return UsageError("--lang: " + error);
    // Parsed only to report a bad list as a usage error before any work starts. The result is
    // dropped, and the commands work from the text in pageList.
    PageSelection selection;
    if (!o.pageList.empty() && !(error = ParsePageSelection(o.pageList, selection)).empty())
        return UsageError("--pages: " + error);
    for (const std::string &out : o.exports) {
        if (ExportKindOf(out) == ExportKind::Unknown)
            return UsageError("--output: '" + out +
                              "' should end in .csv, .xlsx, .md, .html or .json");
        // With two inputs, out/all.csv is refused because both would use that name, while
        // out/{stem}.csv passes.
        if (o.pages.size() > 1 && !NamesEachFile(out))
            return UsageError("--output: with several input files the name needs {stem}, e.g. "
                              "out/{stem}.csv");
        // Canonical names are compared so that different spellings of one file, such as a.json and
        // ./a.json, still match.
        for (const std::string &page : o.pages)
            if (!o.inPlace && CanonicalPath(page) == CanonicalPath(out))
                return UsageError("--output: " + out + " would replace the input file " + page +
                                  " (--in-place allows it)");
    }
    // Exports carry the cells' text, so asking for one turns recognition on.
    if (!o.exports.empty())
        o.text = true;
    return -1;
}

// Standard output ("-") takes one output, whole: the JSON, or the erased page (PBM), the overlay
// (PNG) or the HTML page of a single page. The overlay has one format, told by its name.
int StandardOutputCheck(const ProgramOptions &o)
{
    if (o.cells == "-")
        return UsageError("--cells: names a folder of files; standard output (-) cannot take it");
    if (!o.overlay.empty() && o.overlay != "-" && PageFileKindOf(o.overlay) != PageFileKind::Png &&
        !IsDeviceOrFifo(o.overlay))
        return UsageError("--overlay: '" + o.overlay +
                          "' should end in .png (the overlay is a PNG)");
    int onStandardOutput = 0;
    // Each comparison adds 0 or 1. With --jsonl and "--html -", json has already become "-", so
    // the sum is 2 and the run is refused.
    for (const std::string *name : {&o.json, &o.erased, &o.overlay, &o.html})
        onStandardOutput += *name == "-";
    if (onStandardOutput > 1)
        return UsageError("only one output can go to standard output (-)");
    return -1;
}

// Checks that need all options at once.
int CheckOutputs(const ProgramOptions &o)
{
    if (!o.erased.empty() && PageFileKindOf(o.erased) == PageFileKind::Unknown &&
        !IsDeviceOrFifo(o.erased))
        return UsageError("--erased: '" + o.erased + "' should end in .pbm, .png, .tif or .tiff");
    const int standardOutput = StandardOutputCheck(o);
    if (standardOutput >= 0)
        return standardOutput;
    if (!o.json.empty() && o.json != "-" && !o.inPlace)
        for (const std::string &page : o.pages)
            if (CanonicalPath(page) == CanonicalPath(o.json))
                return UsageError("--json: " + o.json + " would replace the input file " + page +
                                  " (--in-place allows it)");
    // --json is not in this list because its single file takes the results of the whole run, so it
    // needs no {stem}.
    if (o.pages.size() > 1) {
        const std::pair<const char *, const std::string *> named[] = {{"--erased", &o.erased},
                                                                      {"--overlay", &o.overlay},
                                                                      {"--cells", &o.cells},
                                                                      {"--html", &o.html}};
        // A device or fifo may take the output of several inputs without {stem}, as it is written
        // to rather than replaced.
        for (const auto &[option, pattern] : named)
            if (*pattern == "-")
                return UsageError(std::string(option) + ": standard output (-) takes the output "
                                                        "of one page only");
            else if (!pattern->empty() && !NamesEachFile(*pattern) && !IsDeviceOrFifo(*pattern))
                return UsageError(std::string(option) + ": with several input files the name "
                                                        "needs {stem}, e.g. out/{stem}.png");
    }
    return -1;
}
} // namespace

int UsageError(const std::string &message)
{
    // The message goes through %s, so a percent sign in a file name is printed as it is.
    std::fprintf(stderr, "ostrane: %s\nRun 'ostrane --help' for more information.\n",
                 message.c_str());
    return USAGE_ERROR;
}

// Expects a ProgramOptions with its default values, since parsing writes only the options given
// and the steps after it read 0 or empty as "not given".
int ParseOptions(int argc, char **argv, ProgramOptions &o)
{
    CLI::App app("ostrane: the ruled tables of scanned form pages", "ostrane");
    app.footer(FOOTER);
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string("ostrane ") + ostrane_version());
    CLI::App *analyze = app.add_subcommand("analyze", "find the tables of each page");
    CLI::App *skew = app.add_subcommand("skew", "measure the skew of each page");
    AddCommonOptions(*analyze, o);
    AddAnalyzeOptions(*analyze, o);
    AddTextOptions(*analyze, o);
    AddPagesOption(*analyze, o);
    AddCommonOptions(*skew, o);
    AddPagesOption(*skew, o);
    // The help and version exceptions derive from ParseError in CLI11, so their handlers must come
    // before the general one; otherwise --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        std::fputs(app.help().c_str(), stdout); // the chosen command's help, when there is one
        return 0;
    } catch (const CLI::CallForAllHelp &) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion &e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError &e) {
        return UsageError(e.what());
    }
    // Exactly one subcommand is required, so if it was not analyze it was skew.
    o.command = analyze->parsed() ? "analyze" : "skew";
    // Must come before CheckOutputs, which counts the outputs going to standard output.
    if (o.jsonl && o.json.empty())
        o.json = "-";
    // hardware_concurrency may return 0 when the number is unknown; the max then gives one job.
    if (o.jobs == 0)
        o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int textStatus = CheckTextOptions(o);
    if (textStatus >= 0)
        return textStatus;
    return CheckOutputs(o);
}
