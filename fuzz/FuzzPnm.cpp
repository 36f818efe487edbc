// Fuzz target of the program's PBM, PGM and PPM reader: the input is the file.
#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzreader::FuzzSinglePageFormat(ImageFormat::Pnm, data, size);
    return 0;
}
