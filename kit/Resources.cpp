/*
 * Finds an embedded file by the name it was embedded under, scanning the generated resource tables
 * one entry at a time, and returns its bytes.
 */
#include "kit/Resources.h"

#include <BinaryData.h>

#include <cstring>

namespace spark
{

const char* resource (const char* name, int& size)
{
    // Zeroed first, so every failing path reports a size of 0.
    size = 0;
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp (BinaryData::originalFilenames[i], name) == 0)
            return BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
    return nullptr;
}

} // namespace spark
