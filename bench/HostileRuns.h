// What the hostile-page benchmark and its one-page program share: a page's run count, one call of
// an entry point on a page, and the process's memory figures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/LineTables.h"
#include "support/TestPage.h"

// The runs of the page's components.
inline long long CountPageRuns(const TestPage &page, int nResolution)
{
    long long nRuns = 0;
    CFormAnalyzer ctx;
    if (LoadPage(ctx, page, nResolution) && ctx.ExtractComponents())
        for (int i = 0; i < ctx.n_nCompNum; ++i)
            nRuns += ctx.n_pComps[i].nRunNum;
    return nRuns;
}

enum HostileEntry { HOSTILE_STRUCTURE, HOSTILE_TABLES, HOSTILE_SKEW };

// Runs the entry point once on the page (which the structure and tables calls erase) and releases
// what it handed out; returns its result.
inline int CallEntry(HostileEntry entry, TestPage &page, int nResolution)
{
    switch (entry) {
    case HOSTILE_STRUCTURE: {
        FormStructure *pForm = nullptr;
        const int r = GetFormStructure(page.data(), page.width, page.height, nResolution, &pForm);
        FreeFormStructure(&pForm);
        return r;
    }
    case HOSTILE_TABLES: {
        FormTables *pTables = nullptr;
        const int r = GetFormTables(page.data(), page.width, page.height, nResolution, &pTables);
        FreeFormTables(&pTables);
        return r;
    }
    default: {
        int nScale = 0, nSkew = 0;
        return GetFormSkew(page.data(), page.width, page.height, nResolution, &nScale, &nSkew);
    }
    }
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it can't be read.
inline long StatusKb(const char *pszField)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long nKb = -1;
    const size_t n = std::strlen(pszField);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, pszField, n) == 0 && line[n] == ':')
            nKb = std::atol(line + n + 1);
    std::fclose(f);
    return nKb;
}
