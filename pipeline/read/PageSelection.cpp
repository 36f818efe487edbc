/*
 * Turns a page list into ranges and filters a batch's planned pages with them. PlanSelectedPages
 * plans all files first, parses the list, then lets SelectPages test each task. Ranges count pages
 * from 1 while tasks count from 0, so the filter adds 1 before comparing.
 */
#include "read/PageSelection.h"

#include <algorithm>
#include <cctype>

namespace {
// Reads a page number at `at`; false when there is none or it is out of range.
bool ReadNumber(const std::string &text, size_t &at, int &number)
{
    const size_t start = at;
    long value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at++] - '0');
        // Checked at each digit, so a long run of digits can overflow neither the long nor the
        // int; 1000000 itself still passes.
        if (value > 1000000)
            return false;
    }
    number = static_cast<int>(value);
    return at > start && value >= 1;
}
} // namespace

bool PageSelection::Contains(int page) const
{
    for (const auto &[first, last] : ranges)
        if (page >= first && (last == 0 || page <= last))
            return true;
    return false;
}

std::string ParsePageSelection(const std::string &text, PageSelection &selection)
{
    const std::string bad = "'" + text + "' is not a list of pages such as 1,3-5 or 7-";
    // On failure the ranges parsed before the bad item stay here, so callers must look at the
    // returned string first.
    selection.ranges.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // Without a further comma the count is huge and substr stops at the end of the text. After
        // a trailing comma, as in "1,", the item is empty and is refused.
        const std::string item = text.substr(start, comma - start);
        size_t at = 0;
        int first = 0, last = 0;
        if (!ReadNumber(item, at, first))
            return bad;
        last = first;
        if (at < item.size() && item[at] == '-') {
            ++at;
            // "7-" keeps this 0 as its open end, while "5-3" is refused below.
            last = 0;
            if (at < item.size() && (!ReadNumber(item, at, last) || last < first))
                return bad;
        }
        if (at != item.size())
            return bad;
        selection.ranges.emplace_back(first, last);
        if (comma == std::string::npos)
            return "";
        start = comma + 1;
    }
}

std::vector<PageTask> SelectPages(const std::vector<PageTask> &planned,
                                  const PageSelection &selection)
{
    std::vector<PageTask> kept;
    for (const PageTask &task : planned) {
        if (!task.error.empty()) {
            kept.push_back(task);
            continue;
        }
        if (selection.Contains(task.page + 1))
            kept.push_back(task);
        if (task.page + 1 != task.pageCount)
            continue;
        // After a file's last page, one entry for each range that reaches beyond it.
        for (const auto &[first, last] : selection.ranges) {
            // With 4 pages, 3-6 gives from = 5 and the entry "no pages 5 to 6"; 2-4 gives none, as
            // 4 < 5.
            const int from = std::max(first, task.pageCount + 1);
            if (last == 0 || last < from)
                continue;
            PageTask missing = task;
            missing.page = from - 1;
            missing.error = (from == last ? "no page " + std::to_string(from)
                                          : "no pages " + std::to_string(from) + " to " +
                                                std::to_string(last)) +
                            ": the file has " + std::to_string(task.pageCount) +
                            (task.pageCount == 1 ? " page" : " pages");
            kept.push_back(missing);
        }
    }
    return kept;
}

std::vector<PageTask> PlanSelectedPages(const std::vector<std::string> &files,
                                        const std::string &pageList)
{
    std::vector<PageTask> planned = PlanPages(files);
    PageSelection selection;
    if (pageList.empty() || !ParsePageSelection(pageList, selection).empty())
        return planned;
    return SelectPages(planned, selection);
}
