/*
 * Hands out one shared Palette, built on the first call.
 */
#include "kit/Palette.h"

namespace spark
{

const Palette& palette()
{
    static const Palette colours;
    return colours;
}

} // namespace spark
