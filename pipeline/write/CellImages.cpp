/*
 * Saves the cells of a page's tables as PNG files. For each record a rectangle is cut from the
 * erased page, named by table, row and left line, and written at the page's resolution. A cell
 * that cannot be cut is passed over, while the first failed write ends the run and leaves the
 * earlier images in place.
 */
#include "write/CellImages.h"

#include <cstring>
#include <filesystem>

#include "analyse/LibraryCalls.h"
#include "write/ImageWriters.h"

bool CutCell(const Bitmap &page, FormRect &rect, Bitmap &cell)
{
    if (rect.nLeft < 0 || rect.nTop < 0 || rect.nRight >= page.width ||
        rect.nBottom >= page.height || rect.nRight < rect.nLeft || rect.nBottom < rect.nTop)
        return false;
    std::vector<unsigned char> bits;
    if (!LibraryCutCell(page.bits.data(), page.width, page.height, page.bytesPerRow, rect, bits))
        return false;
    // Sized only now, as the cut may have widened rect. The copy takes its length from cell, so
    // bits must have the same row layout.
    cell.Allocate(rect.nRight - rect.nLeft + 1, rect.nBottom - rect.nTop + 1);
    std::memcpy(cell.bits.data(), bits.data(), cell.bits.size());
    return true;
}

std::string CellFileName(int table, int row, int column)
{
    return "t" + std::to_string(table) + "-r" + std::to_string(row) + "-c" +
           std::to_string(column) + ".png";
}

std::string WriteCellImages(const std::string &dir, const Bitmap &erased, const PageResult &result)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        return dir + ": cannot create the directory: " + error.message();
    for (size_t t = 0; t < result.tables.size(); ++t) {
        const TableResult &table = result.tables[t];
        for (size_t r = 0; r < table.rows.size(); ++r)
            for (const CellRecord &k : table.rows[r]) {
                // A copy, because CutCell changes the rectangle it is given.
                FormRect rect = {k.nLeft, k.nTop, k.nRight, k.nBottom};
                Bitmap cell;
                if (!CutCell(erased, rect, cell))
                    continue;
                const std::string path =
                    dir + "/" +
                    CellFileName(static_cast<int>(t + 1), static_cast<int>(r), k.nLeftLine);
                const std::string reason = WritePngPage(path, cell, result.ppm);
                if (!reason.empty())
                    return path + ": " + reason;
            }
    }
    return "";
}
