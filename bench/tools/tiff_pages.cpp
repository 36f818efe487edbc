// Reading a multi-page TIFF of many tiny pages as the program does: the file's pages planned,
// then every page loaded in order. The time per page must not grow with the number of pages.
//     tiff_pages [COUNT...]          (default 1000 10000 100000)
//     tiff_pages --write COUNT FILE  (only writes the file, for timing the program on it)
// For each count it prints the time of the plan and of reading every page, from the file by its
// name and from the same bytes held in memory (as standard input is read), and the time per page.
// Each page has its own pattern, checked as it is read.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "prepare/PageLoader.h"
#include "read/PagePlan.h"

namespace {
constexpr int SIDE = 8; // pixels; one byte a row

unsigned char PatternByte(size_t page, int row)
{
    return static_cast<unsigned char>((page * 7 + static_cast<size_t>(row) * 13) & 0xFF);
}

void Put(std::vector<unsigned char> &out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A little-endian TIFF of `count` uncompressed 1-bit pages of SIDE x SIDE, each page's rows
// followed by its directory.
std::vector<unsigned char> TinyPagesTiff(size_t count)
{
    std::vector<unsigned char> out = {'I', 'I', 42, 0};
    Put(out, 8 + SIDE, 4); // the first page's rows come before its directory
    for (size_t p = 0; p < count; ++p) {
        const size_t rows = out.size();
        for (int y = 0; y < SIDE; ++y)
            out.push_back(PatternByte(p, y));
        struct Entry {
            uint16_t tag, type;
            uint32_t value;
        };
        const Entry entries[] = {{256, 3, SIDE}, {257, 3, SIDE}, {258, 3, 1},
                                 {259, 3, 1},    {262, 3, 0},    {273, 4, uint32_t(rows)},
                                 {278, 3, SIDE}, {279, 4, SIDE}};
        Put(out, sizeof entries / sizeof entries[0], 2);
        for (const Entry &e : entries) {
            Put(out, e.tag, 2);
            Put(out, e.type, 2);
            Put(out, 1, 4);
            Put(out, e.value, 4);
        }
        // The next page's rows follow this offset, its directory follows them.
        Put(out, p + 1 < count ? out.size() + 4 + SIDE : 0, 4);
    }
    return out;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Plans the file and loads every page; false when a page is missing or comes out wrong.
bool ReadEveryPage(const std::string &file, size_t count, const ImageSource *held,
                   double &planSeconds, double &readSeconds)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<PageTask> tasks = PlanPages({file});
    if (held)
        for (PageTask &t : tasks) {
            const auto directories = t.source.directories;
            t.source = *held;
            t.source.directories = directories;
        }
    planSeconds = Seconds(start);
    if (tasks.size() != count)
        return false;
    start = std::chrono::steady_clock::now();
    for (const PageTask &t : tasks) {
        LoadedPage loaded;
        if (!t.error.empty() ||
            LoadPage(t.source, t.format, t.page, 0, loaded) != "" || loaded.page.height != SIDE)
            return false;
        for (int y = 0; y < SIDE; ++y)
            if (loaded.page.Row(y)[0] != PatternByte(static_cast<size_t>(t.page), y))
                return false;
    }
    readSeconds = Seconds(start);
    return true;
}

bool WriteFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--write")
        return WriteFile(argv[3], TinyPagesTiff(std::strtoull(argv[2], nullptr, 10))) ? 0 : 1;
    std::vector<size_t> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::strtoull(argv[i], nullptr, 10));
    if (counts.empty())
        counts = {1000, 10000, 100000};
    const std::string path =
        (std::filesystem::temp_directory_path() / "ostrane-tiff-pages.tif").string();
    std::printf("%8s %6s %10s %10s %12s\n", "pages", "from", "plan_s", "read_s", "us_per_page");
    for (const size_t count : counts) {
        const std::vector<unsigned char> bytes = TinyPagesTiff(count);
        if (!WriteFile(path, bytes)) {
            std::fprintf(stderr, "tiff_pages: cannot write %s\n", path.c_str());
            return 1;
        }
        ImageSource memory(path);
        memory.held = std::make_shared<const std::vector<unsigned char>>(bytes);
        const ImageSource *held = &memory;
        for (const ImageSource *from : {static_cast<const ImageSource *>(nullptr), held}) {
            double plan = 0, read = 0;
            if (!ReadEveryPage(path, count, from, plan, read)) {
                std::fprintf(stderr, "tiff_pages: a page of %zu came out wrong\n", count);
                std::remove(path.c_str());
                return 1;
            }
            std::printf("%8zu %6s %10.3f %10.3f %12.2f\n", count, from ? "memory" : "file", plan,
                        read, 1e6 * (plan + read) / static_cast<double>(count));
        }
    }
    std::remove(path.c_str());
    return 0;
}
