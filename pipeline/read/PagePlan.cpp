#include "read/PagePlan.h"

std::vector<PageTask> PlanPages(const std::vector<std::string> &files)
{
    std::vector<PageTask> tasks;
    for (const std::string &file : files) {
        PageTask task;
        task.file = file;
        task.error = DetectImageFormat(file, task.format);
        if (task.error.empty())
            task.error = CountImagePages(file, task.format, task.pageCount);
        if (!task.error.empty()) {
            task.pageCount = 1;
            tasks.push_back(task);
            continue;
        }
        for (int p = 0; p < task.pageCount; ++p) {
            task.page = p;
            tasks.push_back(task);
        }
    }
    return tasks;
}
