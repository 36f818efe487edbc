/*
 * Turns file names into one task per page by opening, detecting and listing each file in turn; the
 * first step that fails leaves its reason and skips the rest.
 */
#include "read/PagePlan.h"

std::vector<PageTask> PlanPages(const std::vector<std::string> &files)
{
    std::vector<PageTask> tasks;
    for (const std::string &file : files) {
        PageTask task;
        task.error = OpenImageSource(file, task.source);
        task.file = task.source.path;
        if (task.error.empty())
            task.error = DetectImageFormat(task.source, task.format);
        if (task.error.empty())
            task.error = ListImagePages(task.source, task.format, task.pageCount);
        if (!task.error.empty()) {
            task.pageCount = 1;
            tasks.push_back(task);
            continue;
        }
        for (int p = 0; p < task.pageCount; ++p) {
            task.page = p;
            // The task is copied for each page, and the copies share the held bytes and directory
            // offsets.
            tasks.push_back(task);
        }
    }
    return tasks;
}
